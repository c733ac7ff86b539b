// The per-input loop: the language step (which inputs compile as C++, standard input without a
// language, the dependency options that a preprocessed input goes without), the header-compile
// state, failed outputs and their message, the copy of a file to standard output, the order of a
// multi-file compile's groups, and a Fortran source compiled through GNU Fortran's bitcode and the
// staged front end.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "commands/fragments.h"
#include "driver/command_checks.h"
#include "driver/recorded_tools.h"
#include "driver/settings_fixture.h"
#include "driver/test_helpers.h"
#include "options/inputs.h"
#include "options/options.h"
#include "pipeline/compile.h"
#include "pipeline/outputs.h"
#include "support/process.h"
#include "support/run.h"
#include "support/state.h"
#include "support/temp.h"
#include "support/text.h"
#include "toolchain/host_setup.h"

namespace {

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
    g_program_name = du_strdup(c.program);
    opt_x = c.x;
    g_source_language = 1;
    g_cxx_mode = 0;
    drv_language_mode_for_input(c.kind);
    EXPECT_EQ(g_source_language, c.language) << c.program << " kind " << c.kind;
    EXPECT_EQ(g_cxx_mode, c.language == 2 ? 1 : 0) << c.program << " kind " << c.kind;
  }
  g_program_name = du_strdup("kvc");
}

TEST(LanguageMode, PreprocessedInputsGoWithoutDependencyFiles) {
  fresh_pass();
  opt_MD = 1;
  opt_MP = 1;
  drv_language_mode_for_input(INPUT_KIND_C_PREPROCESSED);
  EXPECT_EQ(opt_MD, 0);
  EXPECT_EQ(opt_MP, 0);
  drv_language_mode_for_input(INPUT_KIND_CXX_PREPROCESSED);
  EXPECT_EQ(opt_MD, 0);
  // The next source gets them back.
  drv_language_mode_for_input(INPUT_KIND_C);
  EXPECT_EQ(opt_MD, 1);
  EXPECT_EQ(opt_MP, 1);
}

TEST(LanguageMode, StandardInputNeedsAPreprocessingPhase) {
  fresh_pass();
  g_last_phase = PHASE_KIND_PREPROCESS;
  drv_language_mode_for_input(INPUT_KIND_STDIN);
  g_last_phase = PHASE_KIND_OBJECT;
  EXPECT_EXIT(drv_language_mode_for_input(INPUT_KIND_STDIN), ::testing::ExitedWithCode(1),
              "error #10195: preprocessing option required when input is from standard input");
}

TEST(HeaderCompile, AHeaderIsCompiledIntoItsPrecompiledHeaderForThatInputOnly) {
  fresh_pass();
  g_last_phase = PHASE_KIND_OBJECT;
  g_phase_output_name = nullptr;
  opt_Fo = nullptr;
  input_kind kind = INPUT_KIND_C_HEADER;
  drv_pch_state("inc/h.h", &kind);
  EXPECT_EQ(g_last_phase, PHASE_KIND_SYNTAX_ONLY);
  EXPECT_EQ(opt_pch, 1);
  EXPECT_EQ(str(opt_pch_file), "inc/h.h.gch");
  EXPECT_EQ(g_pch_header_compile, 1);
  // The next input gets the settings back.
  kind = INPUT_KIND_C;
  drv_pch_state("a.c", &kind);
  EXPECT_EQ(g_last_phase, PHASE_KIND_OBJECT);
  EXPECT_EQ(opt_pch, 0);
  EXPECT_EQ(opt_pch_file, nullptr);
  EXPECT_EQ(g_pch_header_compile, 0);
  // An "-o" name names the precompiled header.
  g_phase_output_name = du_strdup("out.pch");
  kind = INPUT_KIND_CXX_HEADER;
  drv_pch_state("h.hpp", &kind);
  EXPECT_EQ(str(opt_pch_file), "out.pch");
  kind = INPUT_KIND_C;
  drv_pch_state("a.c", &kind);
  g_phase_output_name = nullptr;
  // So does the "-o" name of a linking run, which only the name as given holds.
  g_last_phase = PHASE_KIND_LINK;
  g_given_output_name = du_strdup("my.pch");
  kind = INPUT_KIND_C_HEADER;
  drv_pch_state("h.h", &kind);
  EXPECT_EQ(str(opt_pch_file), "my.pch");
  kind = INPUT_KIND_C;
  drv_pch_state("a.c", &kind);
  g_given_output_name = nullptr;
}

TEST(FailedCompile, OutputRemovedAndReported) {
  scratch_dir dir;
  fresh_pass();
  g_last_phase = PHASE_KIND_OBJECT;
  const std::string object = dir.write("bad.o", "stale");
  opt_ipo_wp = 1;
  const std::string il = dir.write("bad.il", "stale");
  drv_remove_failed_outputs(object.c_str(), nullptr);
  EXPECT_FALSE(std::ifstream(object).good());
  EXPECT_FALSE(std::ifstream(il).good());
  // Below the compile phases nothing is removed.
  const std::string kept = dir.write("kept.i", "text");
  g_last_phase = PHASE_KIND_PREPROCESS_FILE;
  drv_remove_failed_outputs(kept.c_str(), nullptr);
  EXPECT_TRUE(std::ifstream(kept).good());
  EXPECT_EQ(messages_of([] { drv_report_compile_aborted("bad.c", 3); }),
            "compilation aborted for bad.c (code 3)\n");
}

TEST(PrintFile, CopiesEveryByte) {
  scratch_dir dir;
  // A line longer than any line buffer, and no newline at the end.
  const std::string bytes = "\t.asciz \"" + std::string(5000, 'x') + "\"\nlast line";
  const std::string file = dir.write("long.s", bytes);
  testing::internal::CaptureStdout();
  drv_print_file(file.c_str());
  EXPECT_EQ(testing::internal::GetCapturedStdout(), bytes);
}

TEST(MultiFile, GroupsCompileCxxThenCThenBitcode) {
  fresh_command_pass();
  g_last_phase = PHASE_KIND_OBJECT;
  g_frontend_tool = "front-end";
  g_echo_mode = ECHO_MODE_KIND_ECHO;
  opt_i_multisrc = 1;
  av_free(&g_link_inputs);
  av_free(&g_multisrc_group);
  // The lists hold pointers only: the object names live as long as the test.
  const char* const objects[] = {"a.c.o", "b.cpp.o", "c.bc.o", "d.c.o"};
  const char* const* object_name = objects;
  for (const auto& [name, kind] : {std::pair{"a.c", INPUT_KIND_C}, std::pair{"b.cpp", INPUT_KIND_CXX},
                                   std::pair{"c.bc", INPUT_KIND_BITCODE}, std::pair{"d.c", INPUT_KIND_C}}) {
    av_push(&g_link_inputs, *object_name++, INPUT_KIND_OBJECT);
    av_push(&g_multisrc_group, name, kind);
    av_set_last_tag(&g_multisrc_group, static_cast<int32_t>(g_link_inputs.count - 1));
  }
  char* object = nullptr;
  const std::string echoed = messages_of([&] { drv_compile_or_batch("d.c", INPUT_KIND_C, &object, "d.c.o", -1); });
  const size_t cxx = echoed.find("b.cpp");
  const size_t c = echoed.find("a.c");
  const size_t c2 = echoed.find("d.c", c);
  const size_t bitcode = echoed.find("c.bc");
  ASSERT_NE(cxx, std::string::npos) << echoed;
  ASSERT_NE(c, std::string::npos) << echoed;
  ASSERT_NE(bitcode, std::string::npos) << echoed;
  EXPECT_LT(cxx, c);
  EXPECT_LT(c, c2);
  EXPECT_LT(c2, bitcode);
  g_echo_mode = ECHO_MODE_KIND_RUN;
  av_free(&g_multisrc_group);
  av_free(&g_link_inputs);
  opt_i_multisrc = 0;
}

// A Fortran source with an AVX2 code path: GNU Fortran's bitcode (the stand-in on PATH) is compiled
// by the front end as bitcode, and the object links with a C main that prints its value. Without
// such a code path the run ends with #10047.
TEST(Fortran, BitcodeOfGnuFortranCompilesAndLinks) {
  if (shell_output("command -v gfortran").empty()) GTEST_SKIP() << "no gfortran on this machine";
  scratch_dir dir;
  const std::string source = dir.write(
      "answer.f90",
      "integer(c_int) function answer() bind(c)\n  use iso_c_binding\n  answer = 42\nend function\n");
  const std::string main_c =
      dir.write("main.c", "#include <stdio.h>\nint answer(void);\nint main(void) { printf(\"%d\\n\", answer()); }\n");
  const std::string object = dir.path + "/answer.o";
  path_led_by path(KVC_STAGE_DIR "/standins/gfortran");
  fresh_command_pass();
  g_temp_dir_override = du_strdup(dir.path.c_str());
  g_last_phase = PHASE_KIND_OBJECT;
  g_frontend_tool = KVC_STAGE_DIR "/bin/compiler/clang";
  g_cpu_x_name = du_strdup("vurn-avx2");
  ASSERT_EQ(opt_selected_cpu_code(), 25);
  av_free(&g_source_list);
  av_free(&g_link_inputs);
  av_push(&g_link_inputs, object.c_str(), INPUT_KIND_OBJECT);
  av_push(&g_source_list, source.c_str(), INPUT_KIND_FORTRAN_FREE);
  av_set_last_tag(&g_source_list, 0);
  EXPECT_EQ(drv_compile_inputs(), 0);
  const std::string program = dir.path + "/answer";
  ASSERT_EQ(std::system(("gcc -no-pie " + main_c + " " + object + " -o " + program).c_str()), 0);
  EXPECT_EQ(shell_output(program), "42");

  g_cpu_x_name = nullptr;
  EXPECT_EXIT(drv_compile_inputs(),
              ::testing::ExitedWithCode(1), "#10047: -xAVX2 or -x\\*-AVX512 required for Fortran workaround");
  g_temp_dir_override = nullptr;
  av_free(&g_source_list);
  av_free(&g_link_inputs);
}

}  // namespace
