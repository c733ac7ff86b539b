// The host tool runners: where a device tool is found, the exact command and argument file of
// each runner, the runs through "llvm-foreach" and their failure, the GPU offline compiler's
// probe and warning, real llvm-link and llc runs, the precompiled-header stub, the host hooks,
// and GNU Fortran through the staged gfortran stand-in.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "driver/recorded_tools.h"
#include "driver/settings_fixture.h"
#include "driver/test_helpers.h"
#include "options/offload.h"
#include "options/options.h"
#include "support/run.h"
#include "support/state.h"
#include "support/temp.h"
#include "support/text.h"
#include "toolchain/host_setup.h"
#include "toolchain/host_tools.h"
#include "toolchain/setup.h"

namespace {

const auto* g_env = ::testing::AddGlobalTestEnvironment(new driver_env);

// A host-pass setting of the driver's state that the runners read: the LLVM family, the driver
// in dir/bin, commands run, no SPIR-V target and no split.
void fresh_runner_state(const std::string& dir) {
  g_driver_family = DRIVER_FAMILY_KIND_LLVM;
  g_bin_dir = du_strdup((dir + "/bin").c_str());
  g_echo_mode = ECHO_MODE_KIND_RUN;
  g_target = target_triple{};
  opt_fsycl_device_code_split = 0;
  opt_fopenmp_max_parallel_link_jobs = 0;
  av_free(&g_openmp_split_targets);
}

void spirv_target(int32_t offload_kind) {
  g_target = target_triple{};
  g_target.arch = TRIPLE_ARCH_KIND_SPIR64;
  g_target.offload_kind = offload_kind;
}

std::string file_text(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(host_tools, file_table_mode) {
  struct row {
    const char* what;
    bool spirv;
    int32_t offload_kind;
    int32_t split;
    const char* openmp_split;  // null: none named
    bool expected;
  };
  const row rows[] = {
      {"SYCL SPIR-V, split auto", true, OFFLOAD_KIND_SYCL, 2, nullptr, true},
      {"SYCL SPIR-V, per_kernel", true, OFFLOAD_KIND_SYCL, 4, nullptr, true},
      {"SYCL SPIR-V, split off", true, OFFLOAD_KIND_SYCL, 1, "all", false},
      {"SYCL SPIR-V, no split option", true, OFFLOAD_KIND_SYCL, 0, nullptr, false},
      {"OpenMP SPIR-V, split targets named", true, OFFLOAD_KIND_OPENMP, 4, "spir64", true},
      {"OpenMP SPIR-V, none named", true, OFFLOAD_KIND_OPENMP, 4, nullptr, false},
      {"x86-64 SYCL, split but none named", false, OFFLOAD_KIND_SYCL, 4, nullptr, false},
      {"x86-64, all named", false, OFFLOAD_KIND_OPENMP, 0, "all", true},
  };
  scratch_dir d;
  for (const row& r : rows) {
    fresh_runner_state(d.path);
    if (r.spirv) spirv_target(r.offload_kind);
    g_target.offload_kind = r.offload_kind;
    opt_fsycl_device_code_split = r.split;
    if (r.openmp_split != nullptr) av_push(&g_openmp_split_targets, r.openmp_split, INPUT_KIND_ARG);
    EXPECT_EQ(hd_file_table_mode(), r.expected) << r.what;
  }
  av_free(&g_openmp_split_targets);
}

TEST(host_tools, device_tool_path) {
  tool_recorder rec;
  const std::string dir = rec.dir.path;
  rec.tool("bin/compiler/in-compiler");
  rec.tool("bin/in-bin");
  rec.tool("bin/compiler/both");
  rec.tool("bin/both");
  rec.tool("elsewhere/in-elsewhere");
  rec.tool("elsewhere/in-bin");
  struct row {
    driver_family_kind family;
    const char* name;
    const char* dir;  // relative to the scratch folder; null: none
    std::string expected;
  };
  const driver_family_kind LLVM = DRIVER_FAMILY_KIND_LLVM;
  const driver_family_kind CLASSIC = DRIVER_FAMILY_KIND_CLASSIC;
  const row rows[] = {
      {LLVM, "in-compiler", nullptr, "in-compiler"},
      {LLVM, "in-compiler", "bin", dir + "/bin/compiler/in-compiler"},
      {LLVM, "in-bin", "bin", dir + "/bin/in-bin"},
      {LLVM, "both", "bin", dir + "/bin/compiler/both"},
      // Only on PATH (or nowhere): the bare name, for the runner's PATH search.
      {LLVM, "sh", "bin", "sh"},
      {LLVM, "nowhere-at-all", "bin", "nowhere-at-all"},
      // The LLVM family looks beside the driver whatever directory it is given.
      {LLVM, "in-bin", "elsewhere", dir + "/bin/in-bin"},
      {CLASSIC, "in-elsewhere", "elsewhere", dir + "/elsewhere/in-elsewhere"},
      {CLASSIC, "in-compiler", "bin", "in-compiler"},
      {CLASSIC, "both", "bin", dir + "/bin/both"},
  };
  for (const row& r : rows) {
    fresh_runner_state(dir);
    g_driver_family = r.family;
    const std::string given = r.dir != nullptr ? dir + "/" + r.dir : "";
    EXPECT_EQ(take(hd_device_tool_path(r.name, r.dir != nullptr ? given.c_str() : nullptr)),
              r.expected)
        << r.name << " in " << str(r.dir) << (r.family == CLASSIC ? " (classic)" : "");
  }
}

// Each runner's exact command outside file-table mode: the program found for it, its items in
// order, and whether they went in an argument file.
TEST(host_tools, runner_commands) {
  tool_recorder rec;
  const std::string dir = rec.dir.path;
  const std::string compiler = dir + "/bin/compiler/";
  for (const char* tool : {"clang-offload-bundler", "clang-offload-deps", "llvm-link",
                           "clang-offload-wrapper", "llc", "sycl-post-link", "file-table-tform",
                           "llvm-foreach", "spirv-to-ir-wrapper", "llvm-spirv"})
    rec.tool(std::string("bin/compiler/") + tool);
  rec.tool("path/opencl-aot");
  rec.tool("path/pesmardol");
  path_led_by path(dir + "/path");

  argvec two = vec({"-a", "-b"});
  argvec one = vec({"-c"});
  struct row {
    const char* what;
    std::function<int()> run;
    std::string program;
    strings items;
    bool argfile;
  };
  const std::vector<row> rows = {
      {"bundler", [&] { return hd_run_offload_bundler(&two); }, compiler + "clang-offload-bundler",
       {"-a", "-b"}, false},
      {"deps", [&] { return hd_run_offload_deps(&two); }, compiler + "clang-offload-deps",
       {"-a", "-b"}, false},
      {"llvm-link", [&] { return hd_run_llvm_link(&two, &one, "out.bc"); }, compiler + "llvm-link",
       {"-a", "-b", "-c", "-o", "out.bc", "--suppress-warnings"}, false},
      {"llvm-link without an output", [&] { return hd_run_llvm_link(&one, nullptr, nullptr); },
       compiler + "llvm-link", {"-c", "--suppress-warnings"}, false},
      {"wrapper", [&] { return hd_run_offload_wrapper(&two, "w.bc"); },
       compiler + "clang-offload-wrapper", {"-o=w.bc", "-a", "-b"}, false},
      {"llc", [&] { return hd_run_llc("in.bc", &one, "out.o"); }, compiler + "llc",
       {"-filetype=obj", "-c", "-o", "out.o", "in.bc"}, false},
      {"post-link", [&] { return hd_run_sycl_post_link("in.bc", &two, "table"); },
       compiler + "sycl-post-link", {"-a", "-b", "in.bc", "-o", "table"}, true},
      {"table transform", [&] { return hd_run_file_table_tform(&two, &one, "list.txt"); },
       compiler + "file-table-tform", {"-c", "-o", "list.txt", "-a", "-b"}, true},
      {"spirv-to-ir", [&] { return hd_run_spirv_to_ir("in.spv", INPUT_KIND_OTHER_FILE, &one, "o.bc"); },
       compiler + "spirv-to-ir-wrapper", {"in.spv", "-o", "o.bc", "-c"}, false},
      {"spirv-to-ir without an input",
       [&] { return hd_run_spirv_to_ir(nullptr, INPUT_KIND_OTHER_FILE, &one, "o.bc"); },
       compiler + "spirv-to-ir-wrapper", {"-o", "o.bc", "-c"}, false},
      {"translator", [&] { return hd_run_llvm_spirv("in.bc", &two, "out.spv"); },
       compiler + "llvm-spirv", {"in.bc", "-o", "out.spv", "-a", "-b"}, true},
      {"cpu compiler", [&] { return hd_run_opencl_aot("in.spv", &one, "out.bin"); },
       dir + "/path/opencl-aot",
       {"--device=cpu", "-o=out.bin", "in.spv", "-c"}, false},
  };
  for (const row& r : rows) {
    fresh_runner_state(dir);
    rec.clear();
    EXPECT_EQ(r.run(), 0) << r.what;
    const std::vector<recorded_run> runs = rec.runs();
    ASSERT_EQ(runs.size(), 1u) << r.what;
    EXPECT_EQ(runs[0].program, r.program) << r.what;
    EXPECT_EQ(runs[0].items, r.items) << r.what;
    EXPECT_EQ(runs[0].argfile, r.argfile) << r.what;
  }

  // The GPU offline compiler is found through PATH, after a probe with "--help".
  fresh_runner_state(dir);
  rec.clear();
  EXPECT_EQ(hd_run_gpu_offline_compiler("in.spv", &one, "out"), 0);
  const std::vector<recorded_run> runs = rec.runs();
  ASSERT_EQ(runs.size(), 2u);
  EXPECT_EQ(runs[0].program, dir + "/path/pesmardol");
  EXPECT_EQ(runs[0].items, strings{"--help"});
  EXPECT_EQ(runs[1].program, dir + "/path/pesmardol");
  EXPECT_EQ(runs[1].items,
            (strings{"-file", "in.spv", "-output_no_suffix", "-spirv_input", "-output", "out", "-c"}));
  EXPECT_FALSE(runs[1].argfile);
}

TEST(host_tools, runner_status_is_the_tools) {
  tool_recorder rec;
  fresh_runner_state(rec.dir.path);
  rec.set_status(rec.tool("bin/compiler/llc"), 3);
  rec.set_status(rec.tool("bin/compiler/sycl-post-link"), 5);
  EXPECT_EQ(hd_run_llc("in.bc", nullptr, "o.o"), 3);
  EXPECT_EQ(hd_run_sycl_post_link("in.bc", nullptr, "t"), 5);
}

// Over list files, the tool's whole command follows "--" of one "llvm-foreach" run, whose lists
// are the runner's input and output.
TEST(host_tools, per_listed_file_runs) {
  tool_recorder rec;
  const std::string dir = rec.dir.path;
  const std::string compiler = dir + "/bin/compiler/";
  for (const char* tool : {"llvm-foreach", "spirv-to-ir-wrapper", "llvm-spirv"})
    rec.tool(std::string("bin/compiler/") + tool);
  rec.tool("path/opencl-aot");
  rec.tool("path/pesmardol");
  path_led_by path(dir + "/path");
  argvec one = vec({"-c"});

  struct row {
    const char* what;
    std::function<void()> setting;
    std::function<int()> run;
    int32_t jobs;
    strings after_lists;  // the items after the list items and the temporary folder
  };
  const auto sycl_split = [] {
    spirv_target(OFFLOAD_KIND_SYCL);
    opt_fsycl_device_code_split = 4;
  };
  const auto openmp_split = [] { av_push(&g_openmp_split_targets, "all", INPUT_KIND_ARG); };
  const std::vector<row> rows = {
      {"translator, SYCL per kernel", sycl_split,
       [&] { return hd_run_llvm_spirv("in.lst", &one, "out.lst"); }, 0,
       {"--out-ext=spv", "--", compiler + "llvm-spirv", "in.lst", "-o", "out.lst", "-c"}},
      {"translator, OpenMP split, two jobs", openmp_split,
       [&] { return hd_run_llvm_spirv("in.lst", &one, "out.lst"); }, 2,
       {"--jobs=2", "--out-ext=spv", "--", compiler + "llvm-spirv", "in.lst", "-o", "out.lst",
        "-c"}},
      {"list file to IR", [] {},
       [&] { return hd_run_spirv_to_ir("in.lst", INPUT_KIND_FILE_LIST, &one, "out.lst"); }, 0,
       {"--out-ext=bc", "--", compiler + "spirv-to-ir-wrapper", "in.lst", "-o", "out.lst", "-c"}},
      {"cpu compiler", sycl_split, [&] { return hd_run_opencl_aot("in.lst", &one, "out.lst"); }, 0,
       {"--out-ext=out", "--", "opencl-aot", "--device=cpu", "-o=out.lst", "in.lst", "-c"}},
  };
  for (const row& r : rows) {
    fresh_runner_state(dir);
    r.setting();
    opt_fopenmp_max_parallel_link_jobs = r.jobs;
    rec.clear();
    EXPECT_EQ(r.run(), 0) << r.what;
    const std::vector<recorded_run> runs = rec.runs();
    ASSERT_EQ(runs.size(), 1u) << r.what;
    EXPECT_EQ(runs[0].program, compiler + "llvm-foreach") << r.what;
    EXPECT_TRUE(runs[0].argfile) << r.what;
    strings expected = {"--in-file-list=in.lst", "--in-replace=in.lst", "--out-file-list=out.lst",
                        "--out-replace=out.lst", std::string("--out-dir=") + hu_temp_dir()};
    expected.insert(expected.end(), r.after_lists.begin(), r.after_lists.end());
    EXPECT_EQ(runs[0].items, expected) << r.what;
  }
  av_free(&g_openmp_split_targets);

  // The GPU compiler is probed by itself first, then runs per listed file.
  fresh_runner_state(dir);
  sycl_split();
  rec.clear();
  EXPECT_EQ(hd_run_gpu_offline_compiler("in.lst", &one, "out.lst"), 0);
  const std::vector<recorded_run> runs = rec.runs();
  ASSERT_EQ(runs.size(), 2u);
  EXPECT_EQ(runs[0].program, dir + "/path/pesmardol");
  EXPECT_EQ(runs[1].program, compiler + "llvm-foreach");
  const strings tail(runs[1].items.end() - 10, runs[1].items.end());
  EXPECT_EQ(tail, (strings{"--out-ext=out", "--", "pesmardol", "-file", "in.lst",
                           "-output_no_suffix", "-spirv_input", "-output", "out.lst", "-c"}));
}

// A failing "llvm-foreach" is #10401 and ends the run with status 1; a failing tool outside
// file-table mode is only the caller's to report.
TEST(host_tools, per_listed_file_failure_ends_the_run) {
  tool_recorder rec;
  const std::string dir = rec.dir.path;
  rec.set_status(rec.tool("bin/compiler/llvm-foreach"), 1);
  rec.set_status(rec.tool("bin/compiler/llvm-spirv"), 1);
  fresh_runner_state(dir);
  EXPECT_EQ(messages_of([] { EXPECT_EQ(hd_run_llvm_spirv("in.bc", nullptr, "out.spv"), 1); }), "");
  EXPECT_EXIT(
      {
        fresh_runner_state(dir);
        spirv_target(OFFLOAD_KIND_SYCL);
        opt_fsycl_device_code_split = 2;
        hd_run_llvm_spirv("in.lst", nullptr, "out.lst");
      },
      ::testing::ExitedWithCode(1), "error #10401: error running 'llvm-foreach'");
  EXPECT_EXIT(
      {
        fresh_runner_state(dir);
        hd_run_spirv_to_ir("in.lst", INPUT_KIND_FILE_LIST, nullptr, "out.lst");
      },
      ::testing::ExitedWithCode(1), "error running 'llvm-foreach'");
}

// The GPU offline compiler that cannot print its help gets warning #10441 with the documentation
// address after the stored text, and still runs.
TEST(host_tools, offline_compiler_probe) {
  tool_recorder rec;
  const std::string dir = rec.dir.path;
  const std::string compiler = rec.tool("path/pesmardol");
  path_led_by path(dir + "/path");
  fresh_runner_state(dir);
  const std::string quiet = messages_of([] { hd_run_gpu_offline_compiler("a.spv", nullptr, "a"); });
  EXPECT_EQ(quiet, "");

  rec.set_status(compiler, 2);
  rec.clear();
  int status = -1;
  const std::string warned =
      messages_of([&] { status = hd_run_gpu_offline_compiler("a.spv", nullptr, "a"); });
  EXPECT_EQ(status, 2);
  EXPECT_EQ(rec.runs().size(), 2u);
  EXPECT_TRUE(std::regex_match(
      warned, std::regex("kvc: warning #10441: The OpenCL offline compiler could not be found and "
                         "is required for AOT compilation\\.See[^ ]+ for more information\\.\n")))
      << warned;
  // The probe's output is a temporary of the run.
  bool listed = false;
  for (uint32_t i = 0; i < g_temp_files.count; ++i)
    listed |= std::string(g_temp_files.items[i]).find("pesmardolhelp") != std::string::npos;
  EXPECT_TRUE(listed);
}

// llvm-link and llc of this machine, found through PATH, make an object of two modules that a C
// program calls.
TEST(host_tools, real_link_and_object) {
  scratch_dir d;
  fresh_runner_state(d.path);  // no tools beside the driver: their bare names
  const std::string triple = "target triple = \"x86_64-unknown-linux-gnu\"\n";
  const std::string six = d.write("six.ll", triple + "define i32 @six() {\n  ret i32 6\n}\n");
  const std::string answer =
      d.write("answer.ll", triple +
                               "declare i32 @six()\n"
                               "define i32 @answer() {\n  %s = call i32 @six()\n"
                               "  %r = mul i32 %s, 7\n  ret i32 %r\n}\n");
  argvec first = vec({answer});
  argvec second = vec({six});
  const std::string linked = d.path + "/linked.bc";
  const std::string object = d.path + "/linked.o";
  ASSERT_EQ(hd_run_llvm_link(&first, &second, linked.c_str()), 0);
  argvec pic = vec({"-relocation-model=pic"});
  ASSERT_EQ(hd_run_llc(linked.c_str(), &pic, object.c_str()), 0);
  const std::string main_c = d.write("main.c",
                                     "#include <stdio.h>\nint answer(void);\n"
                                     "int main(void) { printf(\"%d\\n\", answer()); return 0; }\n");
  EXPECT_EQ(shell_output("cd " + d.path + " && gcc main.c linked.o -o prog && ./prog"), "42");
}

TEST(host_tools, hdrstop_stub) {
  scratch_dir d;
  const std::string stub = d.path + "/stub.c";
  EXPECT_EQ(hd_write_hdrstop_stub(stub.c_str()), 0);
  EXPECT_EQ(file_text(stub), "#pragma hdrstop\n");
  // Written again over an older stub: the same single line.
  EXPECT_EQ(hd_write_hdrstop_stub(stub.c_str()), 0);
  EXPECT_EQ(file_text(stub), "#pragma hdrstop\n");

  // Not created (no such folder; a planted link, which is never followed), not written out (the
  // line is lost when the file is closed on a full device): each is a failure.
  const std::string target = d.write("target", "kept\n");
  const std::string link = d.path + "/link.c";
  ASSERT_EQ(symlink(target.c_str(), link.c_str()), 0);
  for (const std::string& bad : {d.path + "/no/such/dir/stub.c", link, std::string("/dev/full")}) {
    EXPECT_NE(hd_write_hdrstop_stub(bad.c_str()), 0) << bad;
  }
  EXPECT_EQ(file_text(target), "kept\n");
}

TEST(host_tools, host_hooks_answer_zero) {
  EXPECT_EQ(hd_always_zero(), 0);
  EXPECT_EQ(td_env_number(), 0);
  EXPECT_EQ(hd_tool_step_hook("clang", "a.c", INPUT_KIND_C), 0);
  // A Windows target takes its default job count from the host's answer.
  td_init_target(TARGET_KIND_WINDOWS);
  EXPECT_EQ(g_default_parallel_jobs, 0);
  td_init_target(TARGET_KIND_LINUX);
}

TEST(host_tools, echo_of_a_source_name) {
  struct row {
    echo_mode_kind mode;
    const char* expected;
  };
  const row rows[] = {
      {ECHO_MODE_KIND_RUN, "a.c\n"},
      {ECHO_MODE_KIND_ECHO, "echo a.c\n"},
      {ECHO_MODE_KIND_ECHO_RUN, "echo a.c\na.c\n"},
  };
  td_init_target(TARGET_KIND_LINUX);
  for (const row& r : rows) {
    g_echo_mode = r.mode;
    EXPECT_EQ(messages_of([] { hd_echo_command("a.c"); }), r.expected) << r.mode;
  }
  g_echo_mode = ECHO_MODE_KIND_RUN;
}

// The loop's GNU Fortran command through the staged stand-in: a bind(c) function becomes bitcode
// that clang 14 compiles as IR and a C program links with.
TEST(host_tools, gfortran_to_bitcode) {
  if (shell_output("command -v gfortran").empty()) GTEST_SKIP() << "no gfortran on this machine";
  scratch_dir d;
  fresh_runner_state(d.path);
  path_led_by path(KVC_STAGE_DIR "/standins/gfortran");
  const std::string log = d.path + "/log";
  setenv("KVC_STANDIN_LOG", log.c_str(), 1);
  const std::string source = d.write("answer.f90",
                                     "function answer() bind(c, name=\"answer\") result(r)\n"
                                     "  use iso_c_binding\n"
                                     "  integer(c_int) :: r\n"
                                     "  r = 42\n"
                                     "end function answer\n");
  const std::string bitcode = d.path + "/answer.bc";
  argvec args = vec({"-m64", "-c", "-mfpmath=sse", "-Ofast", "-funroll-loops",
                     "-fplugin=/opt/none/plugin.so", "-fplugin-arg-dragonegg-llvm-ir-optimize=0",
                     "-fplugin-arg-dragonegg-emit-ir", "-fplugin-arg-dragonegg-korva-target=avx2",
                     "-S"});
  EXPECT_EQ(hd_run_gfortran(source.c_str(), INPUT_KIND_FORTRAN_FREE, bitcode.c_str(), &args), 0);
  unsetenv("KVC_STANDIN_LOG");
  // The stand-in saw the command as the runner built it: the arguments, the source, "-o".
  EXPECT_NE(file_text(log).find("\"-S\",\"" + source + "\",\"-o\",\"" + bitcode + "\"]"),
            std::string::npos)
      << file_text(log);
  d.write("main.c",
          "#include <stdio.h>\nint answer(void);\n"
          "int main(void) { printf(\"%d\\n\", answer()); return 0; }\n");
  EXPECT_EQ(shell_output("cd " + d.path +
                         " && clang-14 -cc1 -triple x86_64-unknown-linux-gnu -emit-obj -x ir "
                         "answer.bc -o answer.o && gcc main.c answer.o -o prog && ./prog"),
            "42");

  // On request it fails and writes nothing.
  std::filesystem::remove(bitcode);
  setenv("KVC_STANDIN_FAIL", "gfortran", 1);
  EXPECT_NE(hd_run_gfortran(source.c_str(), INPUT_KIND_FORTRAN_FREE, bitcode.c_str(), &args), 0);
  unsetenv("KVC_STANDIN_FAIL");
  EXPECT_FALSE(std::filesystem::exists(bitcode));
}

// A Fortran source read from standard input is given as "-", and no output name follows.
TEST(host_tools, gfortran_command) {
  tool_recorder rec;
  rec.tool("path/gfortran");
  path_led_by path(rec.dir.path + "/path");
  fresh_runner_state(rec.dir.path);
  argvec args = vec({"-m64", "-S"});
  EXPECT_EQ(hd_run_gfortran("a.f90", INPUT_KIND_FORTRAN_FREE, "a.bc", &args), 0);
  EXPECT_EQ(hd_run_gfortran("-", INPUT_KIND_STDIN, "a.bc", &args), 0);
  const std::vector<recorded_run> runs = rec.runs();
  ASSERT_EQ(runs.size(), 2u);
  EXPECT_EQ(runs[0].program, rec.dir.path + "/path/gfortran");
  EXPECT_EQ(runs[0].items, (strings{"-m64", "-S", "a.f90", "-o", "a.bc"}));
  EXPECT_EQ(runs[1].items, (strings{"-m64", "-S", "-"}));
  EXPECT_FALSE(runs[0].argfile);
}

}  // namespace
