// The assemble steps: the exact command of GNU as and of the integrated assembler with the
// settings that change them, the tool's status as the step's result, and which step each
// assembler choice installs.
#include "commands/targdep_assemble.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>

#include "cmdline_test.h"
#include "command_test.h"
#include "commands/driver_fragments.h"
#include "driver_settings_test.h"
#include "options/options.h"
#include "options/options_passthrough.h"
#include "options/options_target.h"
#include "support/drvutils_state.h"
#include "support/hostutil_run.h"
#include "target/hostdep.h"
#include "target/hostutil_toolchain.h"
#include "target/targdep_asm.h"
#include "target/targdep_setup.h"
#include "target/targdep_triple.h"

namespace {

const auto* g_env = ::testing::AddGlobalTestEnvironment(new driver_env);

// A program in place of the assembler and the front end: it writes its argument vector, one item
// per line, to the log and ends with $REC_STATUS.
class AssembleSteps : public ::testing::Test {
 protected:
  void SetUp() override {
    log_ = dir_.path + "/argv";
    tool_ = dir_.script("tool", "printf '%s\\n' \"$0\" \"$@\" > '" + log_ + "'\nexit ${REC_STATUS:-0}");
    unsetenv("REC_STATUS");
  }
  void TearDown() override {
    unsetenv("REC_STATUS");
    g_asm_from_stdin = 0;
    g_tool_help = 0;
    g_ld_version_override = nullptr;
  }

  // A 64-bit Linux pass of the LLVM family with the program in place of both tools and a linker
  // version that needs no probe.
  void fresh() {
    fresh_command_pass();
    g_echo_mode = ECHO_MODE_KIND_RUN;
    g_assembler_tool = tool_.c_str();
    g_frontend_tool = tool_.c_str();
    g_ld_version_override = du_strdup("2.40");
    g_asm_from_stdin = 0;
    g_tool_help = 0;
  }

  // Runs the step and answers the argument vector the program received.
  strings run(td_post_compile_fn step, const char* source, int* status = nullptr) {
    std::remove(log_.c_str());
    const int s = step(source, "x.s", "x.o");
    if (status != nullptr) *status = s;
    strings items;
    std::ifstream in(log_);
    for (std::string line; std::getline(in, line);) items.push_back(line);
    return items;
  }

  scratch_dir dir_;
  std::string log_;
  std::string tool_;
};

TEST_F(AssembleSteps, GnuAsCommand) {
  struct gnu_case {
    const char* what;
    std::function<void()> given;
    strings args;  // after the program
  };
  const gnu_case cases[] = {
      {"default", [] {}, {"-o", "x.o", "--64", "x.s"}},
      {"debug information", [] { opt_g = 1; }, {"-g", "-o", "x.o", "--64", "x.s"}},
      {"debug information through use-asm", [] { opt_g = 1, opt_use_asm = 1; }, {"-o", "x.o", "--64", "x.s"}},
      {"tool help", [] { g_tool_help = 1, opt_g = 1; }, {"-V", "--help", "-g", "-o", "x.o", "--64", "x.s"}},
      {"target flag words", [] { g_asm_flags = "--noexecstack  -W"; },
       {"--noexecstack", "-W", "-o", "x.o", "--64", "x.s"}},
      {"32-bit", [] { g_target_word_size = 2; }, {"-o", "x.o", "-32", "x.s"}},
      {"x32 data model", [] { g_data_model = 1; }, {"-o", "x.o", "--x32", "x.s"}},
      {"LP64 data model", [] { g_data_model = 3; }, {"-o", "x.o", "--64", "x.s"}},
      {"soft-core r1", [] { g_embedded_target_flags = k_embedded_softcore_r1; }, {"-o", "x.o", "-march=r1", "x.s"}},
      {"soft-core r2", [] { g_embedded_target_flags = k_embedded_softcore_r2; }, {"-o", "x.o", "-march=r2", "x.s"}},
      {"MCU", [] { g_embedded_target_flags = k_embedded_mcu, g_target_word_size = 2; },
       {"-o", "x.o", "-32", "-march=kvmcu", "x.s"}},
      {"MCU with x87", [] { g_embedded_target_flags = k_embedded_mcu, g_target_word_size = 2, opt_mmcu_387 = 1; },
       {"-o", "x.o", "-32", "-march=kvmcu+387", "x.s"}},
      {"msse2avx", [] { opt_msse2avx = 1; }, {"-o", "x.o", "--64", "-msse2avx", "x.s"}},
      {"mno-sse2avx on a processor that would want it", [] { opt_msse2avx = 0, g_cpu_x_name = du_strdup("marovesk"); },
       {"-o", "x.o", "--64", "x.s"}},
      {"processor code 23, linker 2.19", [] { g_cpu_x_name = du_strdup("marovesk"), g_ld_version_override = du_strdup("2.19"); },
       {"-o", "x.o", "--64", "-msse2avx", "x.s"}},
      {"processor code 23, linker 2.18", [] { g_cpu_x_name = du_strdup("marovesk"), g_ld_version_override = du_strdup("2.18.50"); },
       {"-o", "x.o", "--64", "x.s"}},
      {"processor code 22", [] { g_cpu_x_name = du_strdup("brelmatov"); }, {"-o", "x.o", "--64", "x.s"}},
      {"assembler options", [] { g_tool_options_asm = vec({"--noexecstack", "-al"}); },
       {"-o", "x.o", "--64", "--noexecstack", "-al", "x.s"}},
      {"standard input", [] { g_asm_from_stdin = 1, g_tool_options_asm = vec({"-al"}); }, {"-o", "x.o", "--64", "-al"}},
  };
  for (const gnu_case& c : cases) {
    fresh();
    c.given();
    strings expected{tool_};
    expected.insert(expected.end(), c.args.begin(), c.args.end());
    EXPECT_EQ(run(td_assemble_gnu_as, "x.c"), expected) << c.what;
    g_cpu_x_name = nullptr;
    av_free(&g_tool_options_asm);
  }
}

TEST_F(AssembleSteps, IntegratedAssemblerCommand) {
  struct integrated_case {
    const char* what;
    std::function<void()> given;
    const char* source;
    strings before_groups;  // after the program, "-cc1as" and the target
    strings after_groups;
  };
  const integrated_case cases[] = {
      {"default", [] {}, "x.c", {}, {"-main-file-name", "x.c", "@cpu", "-dwarf-version=4", "-mrelocation-model", "static", "-o", "x.o", "x.s"}},
      {"assembler input without a main source", [] {}, nullptr, {}, {"@cpu", "-dwarf-version=4", "-mrelocation-model", "static", "-o", "x.o", "x.s"}},
      {"PIC and DWARF 2", [] { opt_pic_requested = 1, opt_gdwarf = 1; }, "x.c", {},
       {"-main-file-name", "x.c", "@cpu", "-dwarf-version=2", "-mrelocation-model", "pic", "-o", "x.o", "x.s"}},
      {"PIE and DWARF 5", [] { opt_pie_requested = 1, opt_gdwarf = 4; }, "x.c", {},
       {"-main-file-name", "x.c", "@cpu", "-dwarf-version=5", "-mrelocation-model", "pic", "-o", "x.o", "x.s"}},
      {"standard input ends with the object", [] { g_asm_from_stdin = 1; }, "x.c", {},
       {"-main-file-name", "x.c", "@cpu", "-dwarf-version=4", "-mrelocation-model", "static", "-o", "x.o"}},
      {"the GNU assembler's settings do not reach it",
       [] { opt_g = 1, g_tool_help = 1, g_tool_options_asm = vec({"-al"}), opt_msse2avx = 1; }, "x.c", {},
       {"-main-file-name", "x.c", "@cpu", "-dwarf-version=4", "-mrelocation-model", "static", "-o", "x.o", "x.s"}},
  };
  for (const integrated_case& c : cases) {
    fresh();
    opt_gdwarf = 3;  // finalisation's default, DWARF 4
    c.given();
    // The option groups and the target are the shared fragments' (tested with them); here their
    // place in the command counts. The groups are those of a "-cc1as" command.
    char* triple = td_target_triple(false);
    strings expected{tool_, "-cc1as", "-triple", triple, "-filetype", "obj"};
    du_free(triple);
    const strings groups = built([&](argvec* cmd) {
      av_push(cmd, "-cc1as", INPUT_KIND_DRIVER_OPTION);
      drv_push_mllvm_opt_groups(cmd, c.source, true);
    });
    expected.insert(expected.end(), groups.begin() + 1, groups.end());
    for (const std::string& item : c.after_groups) {
      if (item != "@cpu") {
        expected.push_back(item);
        continue;
      }
      for (const std::string& cpu : built(td_push_target_cpu)) expected.push_back(cpu);
    }
    EXPECT_EQ(run(td_assemble_integrated, c.source), expected) << c.what;
    av_free(&g_tool_options_asm);
  }
  // In a default pass: the target's triple and processor, the optimiser's groups after "-mllvm",
  // and none of the plain front-end options that go with a group.
  fresh();
  opt_gdwarf = 3;
  const strings items = run(td_assemble_integrated, "x.c");
  ASSERT_GT(items.size(), 3u);
  EXPECT_EQ(items[3], "x86_64-unknown-linux-gnu");
  const auto has = [&](const std::string& item) { return std::find(items.begin(), items.end(), item) != items.end(); };
  EXPECT_TRUE(has("-target-cpu"));
  EXPECT_TRUE(has("-mllvm"));
  EXPECT_FALSE(has("-floopopt-pipeline=light"));
}

TEST_F(AssembleSteps, ToolStatusIsTheResult) {
  for (td_post_compile_fn step : {td_assemble_gnu_as, td_assemble_integrated}) {
    fresh();
    setenv("REC_STATUS", "3", 1);
    int status = -1;
    EXPECT_FALSE(run(step, "x.c", &status).empty());
    EXPECT_EQ(status, 3);
    unsetenv("REC_STATUS");
    EXPECT_FALSE(run(step, "x.c", &status).empty());
    EXPECT_EQ(status, 0);
  }
}

TEST(AssemblerInstall, StepOfEachChoice) {
  struct install_case {
    target_kind target;
    assembler_kind choice;
    td_post_compile_fn step;
  };
  const install_case cases[] = {
      {TARGET_KIND_LINUX, ASSEMBLER_KIND_TARGET, td_assemble_gnu_as},
      {TARGET_KIND_LINUX, ASSEMBLER_KIND_GNU, td_assemble_gnu_as},
      {TARGET_KIND_LINUX, ASSEMBLER_KIND_INTEGRATED, td_assemble_integrated},
      // The Windows target's own step, the macro assembler's, is not there yet.
      {TARGET_KIND_WINDOWS, ASSEMBLER_KIND_TARGET, nullptr},
      {TARGET_KIND_WINDOWS, ASSEMBLER_KIND_GNU, td_assemble_gnu_as},
      {TARGET_KIND_WINDOWS, ASSEMBLER_KIND_INTEGRATED, td_assemble_integrated},
  };
  for (const install_case& c : cases) {
    g_target_kind = c.target;
    g_assembler_choice = c.choice;
    g_post_compile_step = td_assemble_integrated == c.step ? td_assemble_gnu_as : td_assemble_integrated;
    td_install_assembler();
    EXPECT_EQ(g_post_compile_step, c.step) << int(c.target) << " " << int(c.choice);
  }
  g_target_kind = TARGET_KIND_LINUX;
}

}  // namespace
