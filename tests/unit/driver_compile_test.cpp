// The per-input loop's language step: which inputs compile as C++, standard input without a
// language, and the dependency options that a preprocessed input goes without.
#include "pipeline/driver_compile.h"

#include <gtest/gtest.h>

#include "cmdline_test.h"
#include "commands/driver_fragments.h"
#include "driver_settings_test.h"
#include "options/options.h"
#include "support/drvutils.h"
#include "target/hostdep.h"

namespace {

// Calls the language step with one input kind at a time and checks what it leaves in shared
// options and globals. fresh_pass starts each scenario; within the dependency test the order of
// calls matters, because one input's effect must be undone for the next.
const auto* g_env = ::testing::AddGlobalTestEnvironment(new driver_env);

TEST(LanguageMode, CxxKindsAndTheCxxDriverName) {
  const struct {
    const char* program;
    int32_t x;
    input_kind kind;
    int32_t language;  // g_source_language after the step (starting at 1)
  } cases[] = {
      {"kvc", X_LANGUAGE_KIND_NONE, INPUT_KIND_C, 1},
      {"kvc", X_LANGUAGE_KIND_NONE, INPUT_KIND_CXX, 2},
      {"kvc", X_LANGUAGE_KIND_NONE, INPUT_KIND_STDIN_CXX_PREPROCESSED, 2},
      {"kvcpp", X_LANGUAGE_KIND_NONE, INPUT_KIND_C, 2},
      {"kvcpp", X_LANGUAGE_KIND_C, INPUT_KIND_C, 1},
      {"kvcpp", X_LANGUAGE_KIND_NONE, INPUT_KIND_ASM_CPP, 1},
  };
  for (const auto& c : cases) {
    fresh_pass();
    // The name alone turns a C input into C++ for "kvcpp"; an explicit opt_x of C or an assembly
    // input keeps language 1.
    g_program_name = du_strdup(c.program);
    opt_x = c.x;
    g_source_language = 1;
    g_cxx_mode = 0;
    drv_language_mode_for_input(c.kind);
    EXPECT_EQ(g_source_language, c.language) << c.program << " kind " << c.kind;
    EXPECT_EQ(g_cxx_mode, c.language == 2 ? 1 : 0) << c.program << " kind " << c.kind;
  }
  // Later tests would otherwise inherit "kvcpp" and its C++ treatment of C inputs.
  g_program_name = du_strdup("kvc");
}

TEST(LanguageMode, PreprocessedInputsGoWithoutDependencyFiles) {
  fresh_pass();
  opt_MD = 1;
  opt_MP = 1;
  drv_language_mode_for_input(INPUT_KIND_C_PREPROCESSED);
  EXPECT_EQ(opt_MD, 0);
  EXPECT_EQ(opt_MP, 0);
  // A second preprocessed input in a row must not replace the remembered settings with the zeros
  // left by the first.
  drv_language_mode_for_input(INPUT_KIND_CXX_PREPROCESSED);
  EXPECT_EQ(opt_MD, 0);
  // The next source gets them back.
  drv_language_mode_for_input(INPUT_KIND_C);
  EXPECT_EQ(opt_MD, 1);
  EXPECT_EQ(opt_MP, 1);
}

TEST(LanguageMode, StandardInputNeedsAPreprocessingPhase) {
  fresh_pass();
  // With this last phase the call returns; the same input exits once the last phase is the object.
  g_last_phase = PHASE_KIND_PREPROCESS;
  drv_language_mode_for_input(INPUT_KIND_STDIN);
  g_last_phase = PHASE_KIND_OBJECT;
  EXPECT_EXIT(drv_language_mode_for_input(INPUT_KIND_STDIN), ::testing::ExitedWithCode(1),
              "error #10195: preprocessing option required when input is from standard input");
}

}  // namespace
