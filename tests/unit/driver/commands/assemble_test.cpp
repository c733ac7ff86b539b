// The assemble steps: the exact command of GNU as, of the integrated assembler and of the macro
// assembler with the settings that change them, the "-msse2avx" choice and its linker probe, the
// tool's status as the step's result, which step each assembler choice installs, and the
// target's switches of the classic tools and its default libraries.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>

#include "commands/assemble.h"
#include "commands/fragments.h"
#include "driver/command_checks.h"
#include "driver/settings_fixture.h"
#include "driver/test_helpers.h"
#include "options/options.h"
#include "options/passthrough.h"
#include "options/target_settings.h"
#include "support/run.h"
#include "support/state.h"
#include "support/text.h"
#include "toolchain/assembler_choice.h"
#include "toolchain/host_setup.h"
#include "toolchain/llvm_triple.h"
#include "toolchain/os_switches.h"
#include "toolchain/probes.h"
#include "toolchain/setup.h"

namespace {

// Drives each assemble step against a shell script that records its arguments, then compares the
// whole recorded vector with an expected list, so a missing, extra or misplaced item fails.
// Settings are process-wide globals: a row starts from a fresh pass, applies its own change on
// top, and only then runs the step. The command for the integrated assembler is checked partly
// against the output of the shared push functions, the rest against literal text. Other tests
// start no assembler and look at the installed step pointer or at the items one push function
// adds. Because globals outlive a test, those that switch target go back to Linux at the end.
const auto* g_env = ::testing::AddGlobalTestEnvironment(new driver_env);

// A program in place of the assembler and the front end: it writes its argument vector, one item
// per line, to the log and ends with $REC_STATUS.
class AssembleSteps : public ::testing::Test {
 protected:
  // The script and its log live in the fixture's scratch directory, so each test has its own pair.
  void SetUp() override {
    log_ = dir_.path + "/argv";
    // The shell's printf reuses its format for each argument, which puts one item on each line,
    // with the program's own path from $0 first. That is why expected lists start with tool_. The
    // redirection truncates the log, so it holds the last run only. An unset or empty REC_STATUS
    // ends the script with 0.
    tool_ = dir_.script("tool", "printf '%s\\n' \"$0\" \"$@\" > '" + log_ + "'\nexit ${REC_STATUS:-0}");
    // A value inherited from the caller's environment would otherwise become the status of the
    // recorded runs.
    unsetenv("REC_STATUS");
  }
  // These globals would carry over into the next test in the same process. A version override left
  // in place, for instance, would keep a later test from reaching the linker probe.
  void TearDown() override {
    unsetenv("REC_STATUS");
    g_asm_from_stdin = 0;
    g_tool_help = 0;
    g_ld_version_override = nullptr;
  }

  // A 64-bit Linux pass of the LLVM family with the program in place of both tools and a linker
  // version that needs no probe.
  void fresh() {
    // The general reset comes first, so that the assignments below stand on top of whatever it
    // sets.
    fresh_command_pass();
    // The step has to start the program for real, because the log written by the script is the
    // only evidence the tests read.
    g_echo_mode = ECHO_MODE_KIND_RUN;
    // Both globals borrow the characters of tool_. The string must stay alive and unchanged as
    // long as a step can run.
    g_assembler_tool = tool_.c_str();
    g_frontend_tool = tool_.c_str();
    // 2.40 lies above the 2.19 limit for adding "-msse2avx", so a row about an older linker has to
    // replace it after this function has run.
    g_ld_version_override = du_strdup("2.40");
    g_asm_from_stdin = 0;
    g_tool_help = 0;
  }

  // Runs the step and answers the argument vector the program received.
  strings run(td_post_compile_fn step, const char* source, int* status = nullptr) {
    // Without the removal, a step that never started the program would appear to have received the
    // items of the run before. With it, such a step answers an empty vector.
    std::remove(log_.c_str());
    // The assembler source and the object have fixed names, which is why "x.s" and "x.o" turn up
    // in the expected lists. The source parameter is the main source file, a separate thing that
    // may be null.
    const int s = step(source, "x.s", "x.o");
    if (status != nullptr) *status = s;
    strings items;
    // If the program did not run there is no log, the stream fails to open, and the loop below
    // adds nothing.
    std::ifstream in(log_);
    for (std::string line; std::getline(in, line);) items.push_back(line);
    return items;
  }

  scratch_dir dir_;
  std::string log_;
  // Owns the script's path, which serves both as the tool setting and as the first expected item.
  std::string tool_;
};

// The rows pin the order of the command: the help switches, "-g" and the target's flag words stand
// before "-o"; the word size or data model follows the object; then comes "-march=" or
// "-msse2avx", then the user's own options, and the source is last.
TEST_F(AssembleSteps, GnuAsCommand) {
  struct gnu_case {
    const char* what;
    // Run after fresh(), so it needs to name only the settings that differ from the default pass.
    std::function<void()> given;
    strings args;  // after the program
  };
  // Some rows show a rule by contrast. Two blanks in "--noexecstack  -W" still give two items,
  // with no empty one between them. "-g" disappears once opt_use_asm is set. Processor code 23
  // gets "-msse2avx" with linker 2.19 but not with 2.18.50, and an explicit 0 keeps it out even
  // with linker 2.40. With standard input the source name is left off, so the user's options end
  // the command.
  const gnu_case cases[] = {
      {"default", [] {}, {"-o", "x.o", "--64", "x.s"}},
      {"debug information", [] { opt_g = 1; }, {"-g", "-o", "x.o", "--64", "x.s"}},
      {"debug information through use-asm", [] { opt_g = 1, opt_use_asm = 1; }, {"-o", "x.o", "--64", "x.s"}},
      {"tool help", [] { g_tool_help = 1, opt_g = 1; }, {"-V", "--help", "-g", "-o", "x.o", "--64", "x.s"}},
      {"target flag words", [] { g_asm_flags = "--noexecstack  -W"; },
       {"--noexecstack", "-W", "-o", "x.o", "--64", "x.s"}},
      {"32-bit", [] { g_target_word_size = WORD_SIZE_KIND_32; }, {"-o", "x.o", "-32", "x.s"}},
      {"x32 data model", [] { g_data_model = DATA_MODEL_KIND_X32; }, {"-o", "x.o", "--x32", "x.s"}},
      {"LP64 data model", [] { g_data_model = DATA_MODEL_KIND_LP64; }, {"-o", "x.o", "--64", "x.s"}},
      {"soft-core r1", [] { g_embedded_target_flags = k_embedded_softcore_r1; }, {"-o", "x.o", "-march=r1", "x.s"}},
      {"soft-core r2", [] { g_embedded_target_flags = k_embedded_softcore_r2; }, {"-o", "x.o", "-march=r2", "x.s"}},
      {"MCU",
       [] { g_embedded_target_flags = k_embedded_mcu, g_target_word_size = WORD_SIZE_KIND_32; },
       {"-o", "x.o", "-32", "-march=kvmcu", "x.s"}},
      {"MCU with x87",
       [] { g_embedded_target_flags = k_embedded_mcu, g_target_word_size = WORD_SIZE_KIND_32, opt_mmcu_387 = 1; },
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
    // Has to follow fresh(), which would undo part of the row's change, such as its linker
    // version.
    c.given();
    strings expected{tool_};
    expected.insert(expected.end(), c.args.begin(), c.args.end());
    EXPECT_EQ(run(td_assemble_gnu_as, "x.c"), expected) << c.what;
    // The processor name and the option list are cleared by hand after each row, so that the last
    // row leaves neither of them to the next test.
    g_cpu_x_name = nullptr;
    av_free(&g_tool_options_asm);
  }
}

// The expected command is put together from three parts: a fixed head up to "obj", the optimiser
// groups as the shared function builds them, and the row's own tail. A change inside a shared
// fragment therefore does not break this test, while a change of its place does.
TEST_F(AssembleSteps, IntegratedAssemblerCommand) {
  struct integrated_case {
    const char* what;
    std::function<void()> given;
    // Null stands for a compile without a main source; the command then has no "-main-file-name"
    // pair.
    const char* source;
    strings before_groups;  // after the program, "-cc1as" and the target
    // "@cpu" is a marker and never a real item: the loop below puts the target processor's items
    // in its place.
    strings after_groups;
  };
  // In these rows the DWARF version is opt_gdwarf plus one: 1 gives 2, 3 gives 4, 4 gives 5. In
  // the last row "--gdwarf-5" adds a second "-dwarf-version" after the first, "-al" is dropped,
  // and "-mnoexecstack" follows the debug items although its option was given first. PIC and PIE
  // both end up as the relocation model "pic".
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
      {"assembler options in its spelling, a later DWARF version winning",
       [] { g_tool_options_asm = vec({"--noexecstack", "-al", "--gdwarf-5"}); }, "x.S", {},
       {"-main-file-name", "x.S", "@cpu", "-dwarf-version=4", "-mrelocation-model", "static",
        "-debug-info-kind=constructor", "-dwarf-version=5", "-mnoexecstack", "-o", "x.o", "x.s"}},
  };
  for (const integrated_case& c : cases) {
    fresh();
    // Set before the row's own change, so that a row about DWARF can replace it.
    opt_gdwarf = 3;  // finalisation's default, DWARF 4
    c.given();
    // The option groups and the target are the shared fragments' (tested with them); here their
    // place in the command counts. The groups are those of a "-cc1as" command.
    char* triple = td_target_triple(false);
    // The strings copy the triple's characters, which is why the triple can be released on the
    // next line.
    strings expected{tool_, "-cc1as", "-triple", triple, "-filetype", "obj"};
    du_free(triple);
    // The command starts with "-cc1as" while the groups are built, as the real one does after the
    // program, so the function sees the kind of command it is adding to.
    const strings groups = built([&](argvec* cmd) {
      av_push(cmd, "-cc1as", INPUT_KIND_DRIVER_OPTION);
      drv_push_mllvm_opt_groups(cmd, c.source, true);
    });
    // Skips the "-cc1as" pushed above, which the fixed head already contains. The offset is valid
    // because that item is always present.
    expected.insert(expected.end(), groups.begin() + 1, groups.end());
    for (const std::string& item : c.after_groups) {
      if (item != "@cpu") {
        expected.push_back(item);
        continue;
      }
      // Asking the shared function keeps the row independent of which processor the default pass
      // targets.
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
  // Stops the test before items[3] could be read past the end. The first four items are the
  // program, "-cc1as", "-triple" and the triple.
  ASSERT_GT(items.size(), 3u);
  EXPECT_EQ(items[3], "x86_64-unknown-linux-gnu");
  // Compares whole items, so a longer option that merely contains the text does not count.
  const auto has = [&](const std::string& item) { return std::find(items.begin(), items.end(), item) != items.end(); };
  EXPECT_TRUE(has("-target-cpu"));
  EXPECT_TRUE(has("-mllvm"));
  EXPECT_FALSE(has("-floopopt-pipeline=light"));
}

// The assembler options in the integrated assembler's spelling, as clang maps them; the items it
// has no spelling for are handed back for the warning, in their order.
TEST(IntegratedAssemblerOptions, SpellingsAndLeftovers) {
  struct option_case {
    const char* what;
    strings given;
    // What the command receives, in order. Items handed back through the second list must not
    // appear here.
    strings understood;
    strings ignored;
  };
  // Most options are translated where they stand, so asking twice for debug information gives the
  // item twice. "--noexecstack" and the relaxed relocations act as switches instead: they are
  // remembered and written once after the rest, and for relocations a later "=no" cancels an
  // earlier "=yes". That is why the last row starts with "-msave-temp-labels", although "-L" was
  // its third option. An option the function does not know goes back whole, as "--defsym" and its
  // separate "X=1" do.
  const option_case cases[] = {
      {"no executable stack, once however often asked", {"--noexecstack", "--noexecstack"},
       {"-mnoexecstack"}, {}},
      {"labels and warnings", {"-L", "--fatal-warnings", "--no-warn", "-W"},
       {"-msave-temp-labels", "-massembler-fatal-warnings", "-massembler-no-warn",
        "-massembler-no-warn"},
       {}},
      {"include directories, attached and as the next item", {"-Iinc", "-I", "dir"},
       {"-Iinc", "-I", "dir"}, {}},
      {"an include option without its directory", {"-I"}, {}, {"-I"}},
      {"compression", {"--compress-debug-sections", "-compress-debug-sections=zlib"},
       {"--compress-debug-sections", "-compress-debug-sections=zlib"}, {}},
      {"spellings near compression", {"--nocompress-debug-sections", "--compress-debug-sectionsx"},
       {}, {"--nocompress-debug-sections", "--compress-debug-sectionsx"}},
      {"relaxed relocations", {"-mrelax-relocations=yes"}, {"--mrelax-relocations"}, {}},
      {"relaxed relocations, the last decides", {"--mrelax-relocations=yes", "-mrelax-relocations=no"},
       {}, {}},
      {"debug information", {"-g", "--gen-debug"},
       {"-debug-info-kind=constructor", "-debug-info-kind=constructor"}, {}},
      {"DWARF versions", {"-gdwarf-5", "--gdwarf-2"},
       {"-debug-info-kind=constructor", "-dwarf-version=5", "-debug-info-kind=constructor",
        "-dwarf-version=2"},
       {}},
      {"no DWARF version", {"--gdwarf-6", "-gdwarf-1", "--gdwarf-sections"}, {},
       {"--gdwarf-6", "-gdwarf-1", "--gdwarf-sections"}},
      {"GNU as only", {"-al", "--64", "--defsym", "X=1"}, {}, {"-al", "--64", "--defsym", "X=1"}},
      {"the switches after the other items",
       {"--noexecstack", "--mrelax-relocations=yes", "-L", "-al"},
       {"-msave-temp-labels", "--mrelax-relocations", "-mnoexecstack"}, {"-al"}},
  };
  for (const option_case& c : cases) {
    // The function takes its input from this global and not from a parameter.
    g_tool_options_asm = vec(c.given);
    argvec ignored{};
    EXPECT_EQ(built([&](argvec* cmd) { td_push_integrated_asm_options(cmd, &ignored); }),
              c.understood)
        << c.what;
    EXPECT_EQ(items_of(ignored), c.ignored) << c.what;
    // The second call shows that the list for leftovers may be null, and that the first call left
    // the global options as they were: the result has to be the same.
    EXPECT_EQ(built([](argvec* cmd) { td_push_integrated_asm_options(cmd, nullptr); }),
              c.understood)
        << c.what;
    av_free(&ignored);
    av_free(&g_tool_options_asm);
  }
}

// Given, "-msse2avx" decides; not given, a processor of code 23 or more with a linker of 2.19 or
// later adds it, and a linker whose version is unknown counts as older. The linker is asked for
// its version on the first GNU assemble of a pass, and only then.
TEST_F(AssembleSteps, Sse2avxChoice) {
  // Each linker script appends one line to this file when it runs, so its number of lines is the
  // number of probes.
  const std::string probes = dir_.path + "/ld-runs";
  // The two version lines differ in form, one with a name in brackets before the number and one
  // with the word "version", so both forms have to be read correctly.
  const std::string ld_240 = dir_.script("ld-240", "echo run >> '" + probes + "'\necho 'GNU ld (GNU Binutils) 2.40'");
  const std::string ld_218 = dir_.script("ld-218", "echo run >> '" + probes + "'\necho 'GNU ld version 2.18.50'");
  // Prints nothing and still succeeds, which leaves the linker's version unknown.
  const std::string ld_none = dir_.script("ld-none", "echo run >> '" + probes + "'");
  // A file that does not exist reads as zero lines, so a pass without a probe counts as 0.
  const auto probe_count = [&] {
    std::ifstream in(probes);
    int n = 0;
    for (std::string line; std::getline(in, line);) n++;
    return n;
  };
  struct linker {
    // Points at one of the strings above. Copies of the struct keep that address, which the
    // comparison with &ld_none further down relies on.
    const std::string* tool;
    bool recent;
  };
  // 1 is the option given, 0 its negative form, and 255 means not given. With two processors and
  // three linkers this makes 18 combinations, each starting from a pass that has not asked the
  // linker yet.
  for (const uint8_t given : {uint8_t{1}, uint8_t{0}, uint8_t{255}}) {
    for (const char* cpu : {"brelmatov", "marovesk"}) {  // processor codes 22 and 23
      for (const linker ld : {linker{&ld_none, false}, linker{&ld_218, false}, linker{&ld_240, true}}) {
        fresh();
        // fresh() sets a version, and with it the linker would not be asked. The override, the
        // remembered version and the cache flags all have to go for the probe to happen again.
        g_ld_version_override = nullptr;
        g_probe_ld_version = nullptr;
        g_probe_cache_flags = 0;
        g_linker_tool = ld.tool->c_str();
        opt_msse2avx = given;
        g_cpu_x_name = du_strdup(cpu);
        // Starts the count of this combination at zero.
        std::remove(probes.c_str());
        // With 255, "marovesk" and ld-240 the switch is wanted; change the linker to ld-218 or the
        // processor to "brelmatov" and it is not. With 1 or 0 neither of them matters.
        const bool wanted = given == 1 || (given == 255 && std::string(cpu) == "marovesk" && ld.recent);
        const std::string what = std::to_string(given) + " " + cpu + " " + *ld.tool;
        const strings items = run(td_assemble_gnu_as, "x.c");
        // Counting, where a search would do for presence, also catches the switch being added
        // twice.
        EXPECT_EQ(std::count(items.begin(), items.end(), "-msse2avx"), wanted ? 1 : 0) << what;
        // The linker is asked once in all combinations, even where the option is given and its
        // answer cannot change the result.
        EXPECT_EQ(probe_count(), 1) << what;
        // The silent linker is left out because it yields no version to remember; how often it is
        // asked on a second assemble is not fixed here.
        if (ld.tool != &ld_none) {
          // The version found is the pass's: a second assemble does not ask again.
          EXPECT_EQ(run(td_assemble_gnu_as, "x.c"), items) << what;
          EXPECT_EQ(probe_count(), 1) << what;
        }
        g_cpu_x_name = nullptr;
      }
    }
  }
  // The setting points into a string local to this test, which is about to go away.
  g_linker_tool = nullptr;
}

// The object name is joined to its switch, "/Fo" and "x.o" making "/Fox.o", the user's options
// follow it, and the source comes last. Unlike the GNU step, this one names the source even when
// standard input is set.
TEST_F(AssembleSteps, MacroAssemblerCommand) {
  struct masm_case {
    const char* what;
    std::function<void()> given;
    strings args;  // after the program
  };
  const masm_case cases[] = {
      {"Windows flag words", [] {}, {"/c", "/coff", "/Cp", "/nologo", "/Fox.o", "x.s"}},
      {"assembler options", [] { g_tool_options_asm = vec({"/Zi", "/W3"}); },
       {"/c", "/coff", "/Cp", "/nologo", "/Fox.o", "/Zi", "/W3", "x.s"}},
      {"standard input still names the file", [] { g_asm_from_stdin = 1; },
       {"/c", "/coff", "/Cp", "/nologo", "/Fox.o", "x.s"}},
      {"none of the GNU assembler's settings", [] { opt_g = 1, g_tool_help = 1, opt_msse2avx = 1; },
       {"/c", "/coff", "/Cp", "/nologo", "/Fox.o", "x.s"}},
  };
  for (const masm_case& c : cases) {
    fresh();
    // Done after fresh(), which prepares a Linux pass. The assembler is then named again, so that
    // the recording script is the tool whatever the change of target selects.
    td_init_target(TARGET_KIND_WINDOWS);
    g_assembler_tool = tool_.c_str();
    c.given();
    strings expected{tool_};
    expected.insert(expected.end(), c.args.begin(), c.args.end());
    // The macro assembler's command does not depend on the main source, so null is passed for it.
    EXPECT_EQ(run(td_assemble_masm, nullptr), expected) << c.what;
    av_free(&g_tool_options_asm);
  }
  td_init_target(TARGET_KIND_LINUX);
}

TEST_F(AssembleSteps, ToolStatusIsTheResult) {
  // The three steps share one signature and run under the same Linux pass, since only the status
  // counts here.
  for (td_post_compile_fn step : {td_assemble_gnu_as, td_assemble_integrated, td_assemble_masm}) {
    fresh();
    setenv("REC_STATUS", "3", 1);
    // Neither of the statuses expected below, so a step whose result was not stored cannot pass.
    int status = -1;
    // A log with items proves that the program ran, so the 3 comes from it and not from a failure
    // to start it.
    EXPECT_FALSE(run(step, "x.c", &status).empty());
    EXPECT_EQ(status, 3);
    unsetenv("REC_STATUS");
    // Runs again without a fresh pass: the 0 shows that the earlier failure does not stick.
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
  // Only the target's own choice depends on the target, giving GNU as on Linux and the macro
  // assembler on Windows. The other two choices give the same step on both.
  const install_case cases[] = {
      {TARGET_KIND_LINUX, ASSEMBLER_KIND_TARGET, td_assemble_gnu_as},
      {TARGET_KIND_LINUX, ASSEMBLER_KIND_GNU, td_assemble_gnu_as},
      {TARGET_KIND_LINUX, ASSEMBLER_KIND_INTEGRATED, td_assemble_integrated},
      {TARGET_KIND_WINDOWS, ASSEMBLER_KIND_TARGET, td_assemble_masm},
      {TARGET_KIND_WINDOWS, ASSEMBLER_KIND_GNU, td_assemble_gnu_as},
      {TARGET_KIND_WINDOWS, ASSEMBLER_KIND_INTEGRATED, td_assemble_integrated},
  };
  for (const install_case& c : cases) {
    g_target_kind = c.target;
    g_assembler_choice = c.choice;
    // Starts from a step other than the expected one, so an install that did nothing would fail
    // the row.
    g_post_compile_step = td_assemble_integrated == c.step ? td_assemble_gnu_as : td_assemble_integrated;
    td_install_assembler();
    EXPECT_EQ(g_post_compile_step, c.step) << int(c.target) << " " << int(c.choice);
  }
  g_target_kind = TARGET_KIND_LINUX;
}

// The pass's choice: the integrated assembler unless "fno-integrated-as" is given, which keeps
// the target's own (GNU as on Linux, also for the tools' own help; the macro assembler on a
// Windows target); GNU as when asked for.
TEST(AssemblerInstall, PassChoiceByTarget) {
  struct choice_case {
    target_kind target;
    // 255 stands for the option not being given, which has the same result as 1 in these rows.
    uint8_t integrated_as;
    int use_gnu;
    td_post_compile_fn step;
  };
  const choice_case cases[] = {
      {TARGET_KIND_WINDOWS, 255, 0, td_assemble_integrated},
      {TARGET_KIND_WINDOWS, 1, 0, td_assemble_integrated},
      {TARGET_KIND_WINDOWS, 0, 0, td_assemble_masm},
      {TARGET_KIND_WINDOWS, 0, 1, td_assemble_gnu_as},
      {TARGET_KIND_LINUX, 255, 0, td_assemble_integrated},
      {TARGET_KIND_LINUX, 0, 0, td_assemble_gnu_as},
  };
  for (const choice_case& c : cases) {
    fresh_pass();
    td_init_target(c.target);
    // Selecting changes this global, so the choice of the row before must not be the starting
    // point of this one.
    g_assembler_choice = ASSEMBLER_KIND_TARGET;
    opt_fintegrated_as = c.integrated_as;
    // Selecting only records the choice and installing turns it into a step, so the two calls have
    // to come in this order.
    td_select_assembler(c.use_gnu);
    td_install_assembler();
    EXPECT_EQ(g_post_compile_step, c.step) << int(c.target) << " " << int(c.integrated_as) << " " << c.use_gnu;
  }
  td_init_target(TARGET_KIND_LINUX);
  g_assembler_choice = ASSEMBLER_KIND_TARGET;
}

TEST(TargetSwitches, ByTargetAndMode) {
  struct switch_case {
    const char* what;
    target_kind target;
    std::function<void()> given;
    // The one function under test in the row; rows of different switches share the loop this way.
    void (*emit)(argvec*);
    strings expected;
  };
  // For function splitting, 1 gives the switch on Linux, while 5 gives it only on 32-bit Windows;
  // 0 and -1 give nothing there. Read-only strings are stated as TRUE or FALSE on Windows, with
  // TRUE for mode 3, whereas Linux says nothing unless writable strings are asked for.
  const switch_case cases[] = {
      {"-_p on Windows", TARGET_KIND_WINDOWS, [] {}, td_push_fe_p_switch, {"-_p"}},
      {"no -_p on Linux", TARGET_KIND_LINUX, [] {}, td_push_fe_p_switch, {}},
      {"read-only strings, Windows mode 3", TARGET_KIND_WINDOWS, [] { g_code_output_mode = 3; },
       td_push_read_only_strings_switch, {"-mP2OPT_gen_read_only_strings=TRUE"}},
      {"read-only strings, Windows other mode", TARGET_KIND_WINDOWS, [] { g_code_output_mode = 1; },
       td_push_read_only_strings_switch, {"-mP2OPT_gen_read_only_strings=FALSE"}},
      {"read-only strings, Linux", TARGET_KIND_LINUX, [] { g_code_output_mode = 3; },
       td_push_read_only_strings_switch, {}},
      {"writable strings, Linux", TARGET_KIND_LINUX, [] { opt_fwritable_strings = 1; },
       td_push_read_only_strings_switch, {"-mP2OPT_gen_read_only_strings=FALSE"}},
      {"fnsplit 1", TARGET_KIND_LINUX, [] { opt_fnsplit = 1; }, td_push_split_functions_switch,
       {"-mGLOB_split_functions=1"}},
      {"fnsplit 5, Linux", TARGET_KIND_LINUX, [] { opt_fnsplit = 5; }, td_push_split_functions_switch, {}},
      {"fnsplit 5, 64-bit Windows", TARGET_KIND_WINDOWS, [] { opt_fnsplit = 5; }, td_push_split_functions_switch, {}},
      {"fnsplit 5, 32-bit Windows", TARGET_KIND_WINDOWS,
       [] { opt_fnsplit = 5, g_target_word_size = WORD_SIZE_KIND_32; },
       td_push_split_functions_switch, {"-mGLOB_split_functions=1"}},
      {"fnsplit not given, 32-bit Windows", TARGET_KIND_WINDOWS,
       [] { opt_fnsplit = -1, g_target_word_size = WORD_SIZE_KIND_32; },
       td_push_split_functions_switch, {}},
      {"fnsplit 0, 32-bit Windows", TARGET_KIND_WINDOWS,
       [] { opt_fnsplit = 0, g_target_word_size = WORD_SIZE_KIND_32; },
       td_push_split_functions_switch, {}},
      {"freorder-blocks-and-partition", TARGET_KIND_LINUX, [] { opt_freorder_blocks_and_partition = 1; },
       td_push_split_functions_switch, {"-mGLOB_split_functions=1"}},
  };
  for (const switch_case& c : cases) {
    fresh_pass();
    td_init_target(c.target);
    // Comes after the target is set up, so that a row's word size or output mode is the one in
    // force when the items are built.
    c.given();
    EXPECT_EQ(built(c.emit), c.expected) << c.what;
  }
  td_init_target(TARGET_KIND_LINUX);
}

TEST(TargetSwitches, DefaultLibraries) {
  fresh_pass();
  // Both functions are called while the list is built, under the Linux target, before the first
  // comparison.
  for (const auto& [got, option] : {std::pair{td_default_libm(), "-lm"}, std::pair{td_default_libc(), "-lc"}}) {
    EXPECT_EQ(got.dir_option, nullptr);
    EXPECT_STREQ(got.lib_option, option);
  }
  td_init_target(TARGET_KIND_WINDOWS);
  // The call runs in a child process, which is expected to end with status 1 and the message on
  // standard error. The test itself goes on, and its own globals are untouched.
  EXPECT_EXIT(td_default_libm(), testing::ExitedWithCode(1), "internal error: Assertion failed");
  EXPECT_EXIT(td_default_libc(), testing::ExitedWithCode(1), "internal error: Assertion failed");
  td_init_target(TARGET_KIND_LINUX);
}

}  // namespace
