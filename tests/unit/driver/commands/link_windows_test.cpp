// The Windows link command: its items by option, the default libraries of the C runtime model,
// the multi-file optimisation stops, and the run through a quoted argument file without a
// byte-order mark, against a recording program in the linker's place.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "commands/link_linux.h"
#include "commands/link_windows.h"
#include "commands/runtime_libs.h"
#include "driver/command_checks.h"
#include "driver/recorded_tools.h"
#include "driver/settings_fixture.h"
#include "driver/test_helpers.h"
#include "options/inputs.h"
#include "options/options.h"
#include "options/target_settings.h"
#include "support/run.h"
#include "support/text.h"
#include "toolchain/install_roots.h"
#include "toolchain/setup.h"

namespace {

// Builds Windows link commands from chosen driver settings and checks what reaches the linker.
// Most tests first call windows_pass, which resets the global settings to a known base and then
// applies one case's changes; run_link then performs the link and hands back the recorded items
// and status. The settings are process-wide globals, so that order matters and a pass has to come
// before each link. Links that stop early exit the process, so those tests run them as death tests
// without the recorder.
const auto* g_env = ::testing::AddGlobalTestEnvironment(new driver_env);

// A 64-bit Windows link of w.obj to w.exe in the LLVM family with "-nologo", after the given
// settings.
void windows_pass(const std::function<void()>& given = [] {}) {
  fresh_command_pass();
  td_init_target(TARGET_KIND_WINDOWS);
  g_target_word_size = WORD_SIZE_KIND_64;
  opt_reset_defaults();
  opt_word_size_defaults();
  opt_family_defaults();
  opt_V = 0;
  opt_o = du_strdup("w.exe");
  // Emptied before w.obj goes in, so that what a case pushes onto these lists is not mixed with
  // items of an earlier case.
  av_free(&g_link_inputs);
  av_free(&g_linker_list);
  av_free(&opt_mllvm);
  av_free(&g_link_codegen_options);
  av_push(&g_link_inputs, "w.obj", INPUT_KIND_OBJECT);
  g_clang_runtime_lib_dir = nullptr;
  // Runs last so that a case wins over the base: with opt_V = 1 set any earlier, the assignment of
  // 0 above would undo it.
  given();
}

// The items that the linker got from one td_link_windows run (the argument file's lines), with
// the link's status.
struct link_run {
  // Kept as written in the argument file, so an item with a blank still has its quotes here.
  strings items;
  int status;
};

link_run run_link(const tool_recorder& rec) {
  // Copied because the path string is a temporary that dies at the end of this statement, while
  // the global is read later by the link.
  g_linker_tool = du_strdup(rec.tool("bin/link").c_str());
  g_echo_mode = ECHO_MODE_KIND_RUN;
  // One recorder serves many cases; without this the count below would include the runs of earlier
  // ones.
  rec.clear();
  const int status = td_link_windows();
  const std::vector<recorded_run> runs = rec.runs();
  EXPECT_EQ(runs.size(), 1u);
  // EXPECT_EQ does not leave the function, so a link that never started the linker must return
  // here before runs[0] is read.
  if (runs.empty()) return {{}, status};
  EXPECT_TRUE(runs[0].argfile);
  return {runs[0].items, status};
}

// The first part of the expectation lists the items wanted, in order; the second lists those that
// must be absent, where a trailing star stands for any ending.
struct win_case {
  const char* what;
  std::function<void()> given;
  command_expectation expected;
};

TEST(link_windows, command_by_option) {
  const strings nodefault_vcomp = {"-nodefaultlib:vcomp.lib", "-nodefaultlib:vcompd.lib"};
  const std::vector<win_case> cases = {
      {"plain", [] {},
       {{{"-out:w.exe", "-nologo", "w.obj"}},
        {"-debug", "-pdb:*", "-mllvm:*", "-opt:*", "oldnames.lib"}}},
      {"linker-only items before the inputs",
       [] { av_push(&g_linker_list, "-def:w.def", INPUT_KIND_DRIVER_OPTION); },
       {{{"-out:w.exe", "-nologo", "-def:w.def", "w.obj"}}, {}}},
      {"banner on: no -nologo", [] { opt_V = 1; }, {{{"-out:w.exe", "w.obj"}}, {"-nologo"}}},
      {"auto-ilp32 and traceback", [] {
         opt_auto_ilp32 = 1;
         opt_traceback = 1;
       },
       {{{"-out:w.exe", "-LARGEADDRESSAWARE:NO", "-nologo", "-incremental:no", "w.obj"}}, {}}},
      {"auto-ilp32 on a 32-bit target", [] {
         // The word size changes after the 64-bit defaults were taken, so the link must look at
         // the target itself to leave the item out.
         opt_auto_ilp32 = 1;
         g_target_word_size = WORD_SIZE_KIND_32;
       },
       {{{"-out:w.exe", "-nologo", "w.obj"}}, {"-LARGEADDRESSAWARE:NO"}}},
      {"debug information: the program database beside the output", [] {
         // The output has folders so that a database name built from the base name alone would
         // fail: only the extension changes, out/dir/w.exe to out/dir/w.pdb.
         opt_g = 1;
         opt_o = du_strdup("out/dir/w.exe");
       },
       {{{"-out:out/dir/w.exe", "-debug", "-pdb:out/dir/w.pdb", "-nologo", "w.obj"}}, {}}},
      {"OpenMP", [] { opt_fopenmp = OPENMP_KIND_ON; },
       {{{"-nologo", "-defaultlib:libkvomp5md.lib", "-nodefaultlib:vcomp.lib",
          "-nodefaultlib:vcompd.lib", "w.obj"}},
        {}}},
      {"OpenMP under a thread tool", [] {
         // A thread tool drops only the default OpenMP library; the two vcomp exclusions stay, as
         // they do with OpenMP off. Stubs drop both kinds.
         opt_fopenmp = OPENMP_KIND_ON;
         g_thread_tool_mode = THREAD_TOOL_MODE_KIND_VORURA_2;
       },
       {{{"-nologo", "-nodefaultlib:vcomp.lib", "-nodefaultlib:vcompd.lib", "w.obj"}},
        {"-defaultlib:*"}}},
      {"OpenMP off", [] { opt_fopenmp = OPENMP_KIND_OFF; },
       {{{"-nologo", "-nodefaultlib:vcomp.lib", "-nodefaultlib:vcompd.lib", "w.obj"}},
        {"-defaultlib:*"}}},
      {"OpenMP stubs", [] { opt_fopenmp = OPENMP_KIND_STUBS; },
       {{{"-nologo", "w.obj"}}, {"-defaultlib:*", "-nodefaultlib:*"}}},
      {"a list file is read by the linker",
       [] { av_push(&g_link_inputs, "objs.txt", INPUT_KIND_FILE_LIST); },
       {{{"w.obj", "@objs.txt"}}, {"objs.txt"}}},
      {"address sanitizer: the static archive first", [] {
         // The folder is joined with a slash, giving /rt/clang_rt...; the next case has none and
         // expects the bare file name, without a leading slash.
         g_sanitizer_kind = 1;
         g_clang_runtime_lib_dir = du_strdup("/rt");
       },
       {{{"w.obj", "/wholearchive:/rt/clang_rt.asan_static-x86_64.lib",
          "/wholearchive:/rt/clang_rt.asan-x86_64.lib"}},
        {}}},
      {"address sanitizer without a runtime folder", [] { g_sanitizer_kind = 1; },
       {{{"w.obj", "/wholearchive:clang_rt.asan_static-x86_64.lib",
          "/wholearchive:clang_rt.asan-x86_64.lib"}},
        {}}},
      {"LTO", [] {
         // Values pushed on the plug-in list come out behind "-opt:" and those on opt_mllvm behind
         // "-mllvm:", so lldlto=2 becomes -opt:lldlto=2. Model 3 becomes the medium code model.
         opt_flto = LTO_KIND_FULL;
         opt_advanced_optim = 1;
         g_support_lib_allowed = 1;
         opt_i_use_libkvrc = 1;
         opt_mcmodel = 3;
         av_push(&g_lto_plugin_options, "lldlto=2", INPUT_KIND_DRIVER_OPTION);
         av_push(&opt_mllvm, "-x86-pad-max-prefix-size=5", INPUT_KIND_DRIVER_OPTION);
       },
       {{{"-out:w.exe", "-mllvm:-mcpu=x86-64", "-mllvm:-enable-korva-advanced-opts",
          "-opt:lldlto=2", "-opt:fkorva-libkvrc-allowed", "-mllvm:-enable-npm-multiversioning",
          "-mllvm:-code-model=medium", "-mllvm:-x86-pad-max-prefix-size=5", "-nologo", "w.obj"}},
        {}}},
      {"LTO without the support library", [] { opt_flto = LTO_KIND_THIN; },
       {{{"-out:w.exe", "-mllvm:-mcpu=x86-64", "-nologo"}}, {"-opt:*"}}},
      {"no LTO items in the classic family", [] {
         // Both LTO and an opt_mllvm value are given, so the absence of their items shows that the
         // family alone holds them back.
         g_driver_family = DRIVER_FAMILY_KIND_CLASSIC;
         opt_flto = LTO_KIND_FULL;
         av_push(&opt_mllvm, "-x86-pad-max-prefix-size=5", INPUT_KIND_DRIVER_OPTION);
       },
       {{{"-out:w.exe", "-nologo", "w.obj"}}, {"-mllvm:*", "-opt:*"}}},
  };
  tool_recorder rec;
  for (const win_case& c : cases) {
    windows_pass(c.given);
    const link_run run = run_link(rec);
    EXPECT_EQ(run.status, 0) << c.what;
    expect_command(run.items, c.expected, c.what);
  }
}

// The default libraries follow "use-asm" and the C runtime model; the model is 0 (no library)
// unless a test sets it.
TEST(link_windows, default_libraries) {
  // Unlike win_case, the full item list is compared, so a surplus library fails just as a missing
  // one does.
  struct lib_case {
    const char* what;
    std::function<void()> given;
    strings tail;  // the items after w.obj
  };
  const std::vector<lib_case> cases = {
      {"without use-asm none", [] { g_crt_model = 3; }, {}},
      {"use-asm, model 0", [] { opt_use_asm = 1; }, {"oldnames.lib"}},
      {"use-asm, strict ANSI", [] {
         opt_use_asm = 1;
         opt_strict_ansi = 1;
       },
       {}},
      {"use-asm, i_tendrak", [] {
         opt_use_asm = 1;
         opt_i_tendrak = 1;
       },
       {"oldnames.lib", "tendrakrts.lib"}},
      {"use-asm, model 3 with the support library", [] {
         // Fixes the order as well: the support and math libraries come before oldnames.lib and
         // the C runtime after it.
         opt_use_asm = 1;
         g_crt_model = 3;
         g_support_lib_allowed = 1;
         opt_i_use_libkvrc = 1;
       },
       {"libkvrcmt.lib", "libmmt.lib", "oldnames.lib", "libcmt.lib"}},
      {"use-asm, model 5 without the support and math libraries", [] {
         opt_use_asm = 1;
         g_crt_model = 5;
         opt_no_korva_lib = NO_KORVA_LIB_KIND_KVMF;
       },
       {"oldnames.lib", "libcd.lib"}},
  };
  tool_recorder rec;
  for (const lib_case& c : cases) {
    windows_pass(c.given);
    const link_run run = run_link(rec);
    // An empty tail therefore means exactly these three items; a tail of oldnames.lib means four.
    strings expected = {"-out:w.exe", "-nologo", "w.obj"};
    expected.insert(expected.end(), c.tail.begin(), c.tail.end());
    EXPECT_EQ(run.items, expected) << c.what;
  }
  g_crt_model = 0;
  // Model 6 also keeps the C++ library of the CRT out.
  windows_pass([] { g_crt_model = 6; });
  // Calls the one builder directly on an empty command, so no linker runs and its single item is
  // the whole result.
  EXPECT_EQ(built(td_push_windows_link_debug), strings{"-nodefaultlib:libcpmt"});
  // The model is a global that outlives this test, so it is put back to no library.
  g_crt_model = 0;
}

// One argument file, quoted where an item has a blank, without a byte-order mark; the linker's
// status is the link's.
TEST(link_windows, argument_file_and_status) {
  tool_recorder rec;
  windows_pass([] {
    opt_o = du_strdup("my prog.exe");
    av_free(&g_link_inputs);
    av_push(&g_link_inputs, "a b.obj", INPUT_KIND_OBJECT);
  });
  link_run run = run_link(rec);
  // The quotes go round the whole item, option name included, and an item without a blank stays
  // bare.
  EXPECT_EQ(run.items, (strings{"\"-out:my prog.exe\"", "-nologo", "\"a b.obj\""}));
  EXPECT_EQ(run.status, 0);
  // Set between the two links so that one recorder shows both outcomes: 0 above, then 3, passed on
  // unchanged and not reduced to a general failure value.
  rec.set_status(rec.dir.path + "/bin/link", 3);
  windows_pass();
  run = run_link(rec);
  EXPECT_EQ(run.status, 3);
}

TEST(link_windows, multi_file_optimisation_stops) {
  windows_pass([] { opt_ipo_S = 1; });
  // The exit happens in a child process, so the test goes on afterwards. The pattern is matched
  // against standard error.
  EXPECT_EXIT(td_link_windows(), ::testing::ExitedWithCode(0),
              "multi-file optimization \\.asm file produced; no link");
  windows_pass([] { opt_ipo_c = 3; });
  EXPECT_EXIT(td_link_windows(), ::testing::ExitedWithCode(0),
              "multi-file optimization \\.obj file produced; no link");
  // An "ipo" stop with "guide" ends the run without a word.
  windows_pass([] {
    opt_ipo_c = 1;
    opt_guide = 0;
  });
  // The anchored empty pattern demands that standard error holds nothing at all; an empty pattern
  // without anchors would match any message.
  EXPECT_EXIT(td_link_windows(), ::testing::ExitedWithCode(0), "^$");
}

TEST(link_windows, installed_for_the_windows_kind) {
  // The target kind must be set before the install, which chooses the step by it. Doing Windows
  // and then Linux also shows that a second install replaces the first.
  td_init_target(TARGET_KIND_WINDOWS);
  td_install_link_step();
  EXPECT_EQ(g_link_step, td_link_windows);
  td_init_target(TARGET_KIND_LINUX);
  td_install_link_step();
  EXPECT_EQ(g_link_step, td_link_linux);
}

}  // namespace
