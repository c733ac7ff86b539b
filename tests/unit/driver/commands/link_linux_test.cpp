// The Linux link command: its layouts against what this machine's gcc links, the GNU driver's
// link line taken whole, the store of that line, the multi-file optimisation gate, the
// device-code script, the LTO plug-in, and real links of C and OpenMP objects that then run.
#include <gtest/gtest.h>

#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>

#include "commands/default_libs.h"
#include "commands/link_linux.h"
#include "driver/command_checks.h"
#include "driver/settings_fixture.h"
#include "driver/test_helpers.h"
#include "options/inputs.h"
#include "options/options.h"
#include "support/text.h"
#include "toolchain/gcc_toolchain.h"
#include "toolchain/install_roots.h"
#include "toolchain/llvm_triple.h"
#include "toolchain/platform_config.h"
#include "toolchain/probes.h"
#include "toolchain/setup.h"

namespace {

const auto* g_env = ::testing::AddGlobalTestEnvironment(new driver_env);

// A 64-bit Linux link of one object to a.out with gcc in use: the probe that the target set-up
// runs for a link has filled the loader and gcc's link line, after the given settings.
void link_pass(const std::function<void()>& given = [] {}) {
  fresh_command_pass();
  pcfg_free_all();
  g_probe_cache_flags = 0;
  opt_cxxlib = CXXLIB_KIND_GNU;
  g_link_init_object = 1;
  g_support_lib_allowed = 1;
  opt_gcc_version = td_gcc_version_number();
  g_crt_dir = du_strdup("/usr/lib64");
  g_crt_dir_fixed = 0;
  opt_o = du_strdup("a.out");
  av_free(&g_link_inputs);
  av_push(&g_link_inputs, "u.o", INPUT_KIND_OBJECT);
  given();
  g_last_phase = PHASE_KIND_LINK;
  g_gcc_lib_dir = td_gcc_libgcc_dir();
  g_gcc_dynamic_linker = td_probe_dynamic_linker();
}

strings link_args() {
  argvec cmd{};
  int from_line = -1;
  td_build_gnu_link_args(&cmd, &from_line);
  EXPECT_EQ(from_line, opt_use_ld ? 0 : 1);
  strings out = items_of(cmd);
  av_free(&cmd);
  return out;
}

// The start and end objects of gcc's own link line for the same kind of link.
strings gcc_objects(const std::string& extra) {
  scratch_dir d;
  const std::string src = d.write("x.c", "int main(void){return 0;}\n");
  const std::string line =
      shell_output("env -u LIBRARY_PATH gcc -### " + extra + " " + src + " 2>&1 | grep collect2");
  return gcc_line_start_end_objects(line);
}

TEST(link_linux, layouts) {
  const std::string loader = shell_output(
      "env -u LIBRARY_PATH gcc -### -x c /dev/null 2>&1 | grep -o -- '-dynamic-linker [^ ]*' | cut -d' ' -f2");
  const strings plain = gcc_objects("");
  const strings stat = gcc_objects("-static");
  const strings shared = gcc_objects("-shared");
  ASSERT_EQ(plain.size(), 5u);
  ASSERT_EQ(stat.size(), 5u);
  ASSERT_EQ(shared.size(), 4u);
  struct layout_case {
    const char* what;
    std::function<void()> given;
    command_expectation expected;
  };
  const layout_case cases[] = {
      {"dynamic", [] {},
       {{{plain[0], plain[1], plain[2], "--eh-frame-hdr", "--build-id", "-dynamic-linker", loader, "-m",
          "elf_x86_64", "-o", "a.out"},
         {"u.o"},
         {plain[3], plain[4]}},
        {"-static", "-shared", "-pie"}}},
      {"-static", [] { opt_static = 1; },
       {{{stat[0], stat[1], stat[2], "--build-id", "-static", "-m", "elf_x86_64", "-o"},
         {stat[3], stat[4]}},
        {"-dynamic-linker", "--eh-frame-hdr"}}},
      {"-static with threads", [] { opt_static = 1; opt_parallel = 1; },
       {{{"--build-id", "-dynamic-linker", loader, "-m", "elf_x86_64", "-Bstatic", "-o"}}, {"-static"}}},
      {"-shared", [] { opt_shared = 1; },
       {{{shared[0], shared[1], "--eh-frame-hdr", "--build-id", "--hash-style=both", "-shared", "-m",
          "elf_x86_64", "-o"},
         {shared[2], shared[3]}},
        {"-dynamic-linker", plain[0]}}},
      {"-pie", [] { opt_pie = 1; }, {{{plain[0]}, {"-m", "elf_x86_64", "-pie", "-o"}}, {}}},
      {"-rdynamic", [] { opt_rdynamic = 1; }, {{{"-export-dynamic", "--eh-frame-hdr"}}, {}}},
      {"-dynamic-linker x", [] { opt_dynamic_linker = du_strdup("/x/ld.so"); },
       {{{"-dynamic-linker", "/x/ld.so", "-m"}}, {}}},
      {"32-bit", [] { g_target_word_size = WORD_SIZE_KIND_32; g_gcc_dynamic_linker = nullptr; },
       {{{"-m", "elf_i386"}}, {}}},
      {"-nostdlib", [] { opt_nostdlib = 1; },
       {{{"--eh-frame-hdr"}, {"u.o"}}, {plain[0], plain[3], "-lc", "-lkvrc_s"}}},
  };
  for (const layout_case& c : cases) {
    link_pass(c.given);
    if (std::string(c.what) == "32-bit") {
      g_gcc_dynamic_linker = nullptr;
      expect_command(link_args(), {{{"-dynamic-linker", "/lib/ld-linux.so.2", "-m", "elf_i386"}}, {}},
                     c.what);
      continue;
    }
    expect_command(link_args(), c.expected, c.what);
  }
  // A defined but empty "link_start_files" removes every start object.
  link_pass();
  pcfg_define("link_start_files", "");
  const strings got = link_args();
  EXPECT_EQ(got.front(), "--eh-frame-hdr") << joined(got);
  pcfg_free_all();
}

TEST(link_linux, gnu_driver_line_taken_whole) {
  // A gcc that answers every "-###" with the listing this machine's gcc 12 gives for a link.
  scratch_dir d;
  const std::string listing =
      shell_output("cd " + d.path + " && env -u LIBRARY_PATH gcc -### -o a.out u.o 2>&1");
  d.write("listing.txt", listing + "\n");
  const std::string gcc = d.script("gcc", "cat " + d.path + "/listing.txt >&2");
  link_pass([&] {
    opt_use_ld = 0;
    opt_gcc_name = du_strdup(gcc.c_str());
  });
  const strings got = link_args();
  // The words after "collect2" with the shell's quote removal; nothing is dropped.
  const std::string split = shell_output("cd " + d.path + " && eval \"set -- $(grep collect2 listing.txt | "
                                         "sed 's/^ *[^ ]*collect2 //')\"; for w; do echo \"$w\"; done");
  strings words;
  std::istringstream in(split);
  for (std::string w; std::getline(in, w);) words.push_back(w);
  ASSERT_GT(words.size(), 10u);
  EXPECT_EQ(got, words);
  // gcc quotes only some words; the first is "-plugin" and the last the last end object, whole.
  EXPECT_EQ(got.front(), "-plugin");
  EXPECT_TRUE(got.back().ends_with("crtn.o")) << got.back();
  EXPECT_EQ(std::count(got.begin(), got.end(), "--hash-style=gnu"), 1) << joined(got);
}

TEST(link_linux, line_store_pairings) {
  fresh_command_pass();
  g_gcc_dashv_line = du_strdup("first\n");
  td_tool_path_stack(0);
  g_gcc_dashv_line = du_strdup("second\n");
  td_tool_path_stack(0);
  g_gcc_dashv_line = du_strdup("third\n");
  td_tool_path_stack(1);
  EXPECT_STREQ(g_gcc_dashv_line, "second\n");
  td_tool_path_stack(1);
  EXPECT_STREQ(g_gcc_dashv_line, "first\n");
  // A restore with nothing saved keeps the line (a second link start in one pass).
  td_tool_path_stack(1);
  EXPECT_STREQ(g_gcc_dashv_line, "first\n");
  // In an offload run only the final host pass keeps the store.
  av_push(&g_offload_targets, "spir64", INPUT_KIND_DRIVER_OPTION);
  g_pass_state = PASS_STATE_KIND_HOST;
  for (int i = 0; i < 6; ++i) td_tool_path_stack(0);
  av_free(&g_offload_targets);
  g_pass_state = PASS_STATE_KIND_INITIAL;
  // A fifth save is a faulty caller.
  EXPECT_EXIT(
      {
        for (int i = 0; i < 5; ++i) td_tool_path_stack(0);
      },
      ::testing::ExitedWithCode(1), "Assertion failed \\(gcc_toolchain\\.cpp, line [0-9]+\\)");
  g_gcc_dashv_line = nullptr;
}

TEST(link_linux, multi_file_optimisation_gate) {
  // Classic "ipo" with "ipo-c" and an old linker: the warning, status 0, no link.
  fresh_command_pass(DRIVER_FAMILY_KIND_CLASSIC);
  opt_ipo_wp = 1;
  opt_ipo_c = 3;
  g_ld_version_override = du_strdup("2.10");
  EXPECT_EXIT(
      {
        argvec cmd{};
        av_push(&cmd, "ld", INPUT_KIND_ARG);
        td_push_ld_version_options(&cmd);
      },
      ::testing::ExitedWithCode(0), "multi-file optimization \\.o file produced; no link");
  opt_ipo_c = 0;
  opt_ipo_S = 1;
  EXPECT_EXIT(
      {
        argvec cmd{};
        av_push(&cmd, "ld", INPUT_KIND_ARG);
        td_push_ld_version_options(&cmd);
      },
      ::testing::ExitedWithCode(0), "multi-file optimization \\.s file produced; no link");
  // Sorting by function order with a recent linker; through gcc behind "-Xlinker".
  fresh_command_pass();
  g_ld_version_override = du_strdup("2.40");
  opt_prof_func_order = 1;
  EXPECT_EQ(built([](argvec* cmd) {
              av_push(cmd, "ld", INPUT_KIND_ARG);
              td_push_ld_version_options(cmd);
            }),
            (strings{"ld", "--sort-section", "name"}));
  opt_use_ld = 0;
  EXPECT_EQ(built([](argvec* cmd) {
              av_push(cmd, "gcc", INPUT_KIND_ARG);
              td_push_ld_version_options(cmd);
            }),
            (strings{"gcc", "-Xlinker", "--sort-section", "-Xlinker", "name"}));
  // An unknown linker version counts as old: no sorting.
  g_ld_version_override = nullptr;
  g_force_ld_version = 0;
  g_probe_cache_flags = 0;
  g_linker_tool = "/nonexistent/ld";
  EXPECT_EQ(built([](argvec* cmd) {
              av_push(cmd, "gcc", INPUT_KIND_ARG);
              td_push_ld_version_options(cmd);
            }),
            strings{"gcc"});
  g_probe_cache_flags = 0;
}

TEST(link_linux, device_code_script) {
  scratch_dir d;
  char cwd[4096];
  ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
  ASSERT_EQ(chdir(d.path.c_str()), 0);
  fresh_command_pass();
  opt_save_temps_korva = 1;
  opt_o = du_strdup("/elsewhere/prog.out");
  EXPECT_EQ(built(td_write_device_code_script), strings{"-Tprog.ld"});
  std::ifstream in(d.path + "/prog.ld", std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(text,
            "/*\n"
            " * This linker script allows huge (>3GB) device code\n"
            " * sections. It has been auto-generated by the driver.\n"
            " */\n"
            "SECTIONS\n"
            "{\n"
            "  . = SEGMENT_START(\"offload-device-code\", .);\n"
            "  OFFLOAD_DEVICE_CODE ALIGN(CONSTANT (MAXPAGESIZE)) + (. & (CONSTANT (MAXPAGESIZE) - 1)) :\n"
            "  {\n"
            "    *(__CLANG_OFFLOAD_BUNDLE__*)\n"
            "  }\n"
            "}\n"
            "INSERT AFTER .bss\n");
  // The script goes on the link only in the final host pass of an offload run that asks for it.
  fresh_command_pass();
  opt_save_temps_korva = 1;
  opt_o = du_strdup("prog.out");
  av_push(&g_offload_targets, "spir64", INPUT_KIND_DRIVER_OPTION);
  g_pass_state = PASS_STATE_KIND_FINAL;
  opt_flink_huge_device_code = 1;
  EXPECT_EQ(built(td_push_offload_runtime_libs), strings{"-Tprog.ld"});
  av_free(&g_offload_targets);
  g_pass_state = PASS_STATE_KIND_INITIAL;
  // A folder that cannot take the file ends the run.
  scratch_dir gone;
  ASSERT_EQ(chdir(gone.path.c_str()), 0);
  rmdir(gone.path.c_str());
  EXPECT_EXIT(built(td_write_device_code_script), ::testing::ExitedWithCode(1),
              "could not write to 'prog.ld', check disk space and permissions");
  ASSERT_EQ(chdir(cwd), 0);
}

TEST(link_linux, lto_plugin) {
  scratch_dir lib, fe;
  link_pass([&] {
    opt_flto = LTO_KIND_FULL;
    g_root_lib_dir = nullptr;
    g_frontend_dir = du_strdup(fe.path.c_str());
  });
  std::string err;
  strings got;
  err = messages_of([&] { got = link_args(); });
  EXPECT_NE(err.find("File not found: 'kvc-lto.so'"), std::string::npos) << err;
  expect_command(got, {{{"-plugin", "kvc-lto.so", "-plugin-opt=mcpu=x86-64"}}, {"-plugin-opt=thinlto"}},
                 "missing plug-in");
  // Found in the root library directory; thin LTO, the optimiser's groups and "-mllvm" values.
  const std::string plugin = lib.write("kvc-lto.so", "");
  link_pass([&] {
    opt_flto = LTO_KIND_THIN;
    g_root_lib_dir = du_strdup(lib.path.c_str());
    opt_mcmodel = 3;
    av_push(&g_link_codegen_options, "-loopopt=1", INPUT_KIND_DRIVER_OPTION);
    av_push(&opt_mllvm, "-x86-pad-max-prefix-size=5", INPUT_KIND_DRIVER_OPTION);
    av_push(&g_lto_plugin_options, "O2", INPUT_KIND_DRIVER_OPTION);
  });
  got = link_args();
  expect_command(got,
                 {{{"-plugin", plugin, "-plugin-opt=mcpu=x86-64", "-plugin-opt=thinlto"},
                   {"-plugin-opt=fkorva-libkvrc-allowed", "-plugin-opt=O2",
                    "-plugin-opt=-code-model=medium", "-plugin-opt=-loopopt=1",
                    "-plugin-opt=-x86-pad-max-prefix-size=5", "-o"}},
                  {}},
                 "found plug-in");
  g_root_lib_dir = nullptr;
  g_frontend_dir = nullptr;
}

// Real links through td_link_linux with the suite's libraries as stand-ins in a scratch library
// folder: the math library naming the system's, the others empty archives.
TEST(link_linux, real_links_run) {
  const std::string omp_dir = "/usr/lib/llvm-14/lib";
  if (shell_output("ls " + omp_dir + "/libomp.so 2>/dev/null").empty()) GTEST_SKIP() << "no libomp";
  scratch_dir d;
  d.write("libkvmf.a", "INPUT(-lm)\n");
  for (const char* lib : {"tesvar", "kvrng", "kvpgo", "decimal", "kvrc", "kvrc_s", "kvompstubs5"})
    d.write(std::string("lib") + lib + ".a", "!<arch>\n");
  d.write("libkvomp5.so", "INPUT(" + omp_dir + "/libomp.so)\n");
  const std::string c_src = d.write("hello.c", "#include <stdio.h>\n#include <math.h>\n"
                                               "int main(void){printf(\"%d\\n\", (int)sqrt(49.0));return 0;}\n");
  const std::string omp_src = d.write(
      "omp.c", "#include <stdio.h>\nint main(void){int n=0;\n#pragma omp parallel for reduction(+:n)\n"
               "for(int i=0;i<4;++i) n+=i;\nprintf(\"%d\\n\", n);return 0;}\n");
  ASSERT_EQ(shell_output("cd " + d.path + " && clang-14 -c hello.c && clang-14 -fopenmp -c omp.c && echo ok"),
            "ok");
  struct run_case {
    const char* object;
    openmp_kind fopenmp;
    bool ld;
    const char* printed;
  };
  const run_case cases[] = {
      {"hello.o", OPENMP_KIND_NOT_GIVEN, true, "7"},
      {"hello.o", OPENMP_KIND_NOT_GIVEN, false, "7"},
      {"omp.o", OPENMP_KIND_ON, true, "6"},
  };
  for (const run_case& c : cases) {
    link_pass([&] {
      g_compiler_lib_dir = du_strdup(d.path.c_str());
      opt_fopenmp = c.fopenmp;
      opt_use_ld = c.ld;
      opt_o = du_strdup((d.path + "/prog").c_str());
      av_free(&g_link_inputs);
      av_push(&g_link_inputs, du_strdup((d.path + "/" + c.object).c_str()), INPUT_KIND_OBJECT);
      // The program uses sqrt: the user's "-lm" after it.
      av_push(&g_link_inputs, "-lm", INPUT_KIND_LIBRARY);
    });
    unsetenv("LIBRARY_PATH");
    EXPECT_EQ(td_link_linux(), 0) << c.object;
    EXPECT_EQ(shell_output("LD_LIBRARY_PATH=" + omp_dir + " " + d.path + "/prog"), c.printed) << c.object;
    std::remove((d.path + "/prog").c_str());
  }
  // An undefined symbol: the linker's status comes back.
  link_pass([&] {
    g_compiler_lib_dir = du_strdup(d.path.c_str());
    opt_o = du_strdup((d.path + "/prog").c_str());
    av_free(&g_link_inputs);
    av_push(&g_link_inputs, du_strdup((d.path + "/omp.o").c_str()), INPUT_KIND_OBJECT);
  });
  const std::string err = messages_of([] { EXPECT_NE(td_link_linux(), 0); });
  EXPECT_NE(err.find("__kmpc"), std::string::npos) << err;
}

// A help request's link shows the linker's own help ("--help" right after the tool, whether ld
// or the GNU driver links): status 0, no program, even with an object that does not exist.
TEST(link_linux, tool_help) {
  scratch_dir d;
  for (const bool ld : {true, false}) {
    link_pass([&] {
      opt_use_ld = ld;
      opt_o = du_strdup((d.path + "/prog").c_str());
      av_free(&g_link_inputs);
      av_push(&g_link_inputs, du_strdup((d.path + "/missing.o").c_str()), INPUT_KIND_OBJECT);
    });
    g_tool_help = 1;
    ::testing::internal::CaptureStdout();
    EXPECT_EQ(td_link_linux(), 0) << ld;
    const std::string out = ::testing::internal::GetCapturedStdout();
    g_tool_help = 0;
    EXPECT_NE(out.find("Usage:"), std::string::npos) << ld;
    EXPECT_FALSE(std::ifstream(d.path + "/prog").good()) << ld;
  }
}

TEST(IpoLayout, NeverMakesAScript) {
  argvec link{};
  EXPECT_FALSE(drv_make_ipo_layout_script(&link, true));
  EXPECT_EQ(link.count, 0u);
}

}  // namespace
