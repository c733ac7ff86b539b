// The default part of a Linux link: the fixed library order with its switches, what the
// platform keys and "-nodefaultlibs" leave, the pieces that appear twice, the sanitizer runtimes
// and the end objects.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "commands/default_libs.h"
#include "commands/perf_libs.h"
#include "commands/runtime_libs.h"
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

// A 64-bit C link in the LLVM family that runs the linker itself, with the GNU C++ library kind,
// the PGO and decimal libraries required and the support library allowed; no GNU driver, so
// the end objects are looked up in the directories of the scratch folder. One user object.
struct link_pass {
  scratch_dir dir;
  link_pass(driver_family_kind family = DRIVER_FAMILY_KIND_LLVM) {
    fresh_command_pass(family);
    pcfg_free_all();
    dir.write("crtend.o", "");
    dir.write("crtn.o", "");
    opt_cxxlib = CXXLIB_KIND_GNU;
    opt_i_no_use_gcc = 0;
    g_link_cxx_runtime = 0;
    g_pgo_lib_required = 1;
    g_decimal_lib_required = 1;
    g_support_lib_allowed = 1;
    g_link_default_libs = 1;
    g_link_start_files = 1;
    g_link_init_object = 1;
    g_compiler_lib_dir = du_strdup("/cl");
    g_gcc_lib_dir = du_strdup(dir.path.c_str());
    g_crt_dir = du_strdup(dir.path.c_str());
    g_crt_dir_fixed = 0;
    g_crtend_file = du_strdup("crtend.o");
    g_gcc_dashv_line = nullptr;
    av_free(&g_link_inputs);
    av_push(&g_link_inputs, "u.o", INPUT_KIND_OBJECT);
  }
  ~link_pass() {
    av_free(&g_link_inputs);
    g_gcc_lib_dir = nullptr;
    pcfg_free_all();
  }
  std::string path(const char* name) const { return dir.path + "/" + name; }
};

strings default_libs() {
  argvec cmd{};
  av_push(&cmd, "ld", INPUT_KIND_ARG);
  td_push_default_libs(&cmd);
  strings out = items_of(cmd);
  av_free(&cmd);
  return out;
}

// The items after the user's object.
strings after_inputs(const strings& all) {
  const auto at = std::find(all.begin(), all.end(), "u.o");
  EXPECT_NE(at, all.end());
  return strings(at == all.end() ? all.end() : at + 1, all.end());
}

long count(const strings& items, const std::string& item) {
  return std::count(items.begin(), items.end(), item);
}

TEST(default_libs, order_of_a_c_link) {
  link_pass p;
  const strings got = after_inputs(default_libs());
  const strings expected = {"-Bdynamic", "-lkvmf",  "-Bstatic", "-ltesvar", "-lkvrng", "-Bdynamic",
                            "-Bstatic",  "-lkvpgo", "-ldecimal", "-Bdynamic", "-lgcc", "-lgcc_s",
                            "-Bstatic",  "-lkvrc",  "-ltesvar", "-Bdynamic", "-lc",    "-lgcc",
                            "-lgcc_s",   "-Bstatic", "-lkvrc_s", "-Bdynamic", "-ldl",   "-lc",
                            p.path("crtend.o"), p.path("crtn.o")};
  EXPECT_EQ(got, expected) << joined(got);
  // The library directories come first: the compiler's, then gcc's fallbacks.
  expect_command(default_libs(), {{{"-L/cl"}, {"-L" + p.dir.path}, {"u.o"}}, {}}, "directories");
}

TEST(default_libs, nodefaultlibs_keeps_the_rest) {
  link_pass p;
  g_link_default_libs = 0;
  opt_ql = 1;
  g_sanitizer_kind = 3;
  opt_vequan = 2;
  g_data_model = DATA_MODEL_KIND_LP64;
  av_push(&g_link_inputs, k_vequan_placeholder, INPUT_KIND_DRIVER_OPTION);
  const strings got = default_libs();
  expect_command(got,
                 {{{"-lprof", "-lelf"},
                   {"-L/cl"},
                   {"--whole-archive", "-l:libclang_rt.tsan.a", "--no-whole-archive",
                    "--dynamic-list=libclang_rt.tsan.a.syms"},
                   {"u.o", "--start-group", "-lvequan_korva_lp64"},
                   {"--end-group", "-Bdynamic", p.path("crtend.o"), p.path("crtn.o")}},
                  {"-lc", "-lkvrc_s", "-lkvmf", "-lgcc", "-ldl"}},
                 "-nodefaultlibs");
  EXPECT_EQ(got.back(), p.path("crtn.o"));
}

TEST(default_libs, empty_default_libs_key) {
  link_pass p;
  pcfg_define("link_default_libs", "");
  const strings got = after_inputs(default_libs());
  // The numeric group's restore and the support library stay; no built-in library does.
  EXPECT_EQ(got, (strings{"-Bdynamic", "-Bstatic", "-lkvrc_s", p.path("crtend.o"), p.path("crtn.o")}))
      << joined(got);
  pcfg_define("link_default_libs", "-lmine -lother");
  pcfg_define("link_end_files", "\"/e/my end.o\" /e/last.o");
  EXPECT_EQ(after_inputs(default_libs()), (strings{"-lmine", "-lother", "-Bdynamic", "-Bstatic",
                                                   "-lkvrc_s", "/e/my end.o", "/e/last.o"}));
}

TEST(default_libs, pieces_that_come_twice) {
  {
    // A C++ link with the GNU library: its runtime after the suite's math and support libraries
    // and again before the first libgcc; libc and tesvar twice.
    link_pass p;
    g_link_cxx_runtime = 1;
    const strings got = after_inputs(default_libs());
    EXPECT_EQ(count(got, "-lstdc++"), 2) << joined(got);
    EXPECT_EQ(count(got, "-lc"), 2) << joined(got);
    EXPECT_EQ(count(got, "-ltesvar"), 2) << joined(got);
    EXPECT_EQ(count(got, "-lkvrc"), 1) << joined(got);
  }
  {
    // The maker's C++ library kind: the intrinsics library after its C++ support libraries and
    // again after its unwinder, and those support libraries themselves.
    link_pass p;
    opt_cxxlib = CXXLIB_KIND_MAKER;
    g_link_cxx_runtime = 1;
    const strings got = after_inputs(default_libs());
    EXPECT_EQ(count(got, "-lkvrc"), 2) << joined(got);
    expect_command(got, {{{"-lcprts"}, {"-lcxa"}, {"-lunwind"}}, {}}, "maker's C++ library");
  }
  {
    // 32-bit: once, after libgcc and before the second tesvar.
    link_pass p;
    g_target_word_size = WORD_SIZE_KIND_32;
    const strings got = after_inputs(default_libs());
    EXPECT_EQ(count(got, "-lkvrc"), 1) << joined(got);
    expect_command(got, {{{"-lgcc_s"}, {"-lkvrc"}, {"-ltesvar"}, {"-lc"}}, {}}, "32-bit");
  }
}

TEST(default_libs, soft_core_adds_none_of_the_suites_libraries) {
  link_pass p;
  g_embedded_target_flags = k_embedded_softcore_r1;
  const strings got = after_inputs(default_libs());
  for (const char* lib : {"-lkvmf", "-ltesvar", "-lkvrng", "-lkvpgo", "-ldecimal", "-lkvrc_s", "-ldl"})
    EXPECT_EQ(count(got, lib), 0) << lib << " in " << joined(got);
  // The C library comes only in the soft-core group, and the tail adds none.
  expect_command(got, {{{"--start-group"}, {"-lc"}, {"-lgcc", "-lnosys", "-lstack", "--end-group"}}, {}},
                 "soft-core");
  EXPECT_EQ(count(got, "-lc"), 1);
  // Without a start-file run there are no end objects on a soft-core target.
  EXPECT_EQ(count(got, p.path("crtend.o")), 0);
}

TEST(default_libs, incompatible_openmp_link_reports_and_links_on) {
  link_pass p;
  opt_parallel = 1;
  opt_static = 1;
  opt_openmp_link = 2;
  strings got;
  const std::string err = messages_of([&] { got = after_inputs(default_libs()); });
  EXPECT_NE(err.find("fatal use of incompatible switches -static and -openmp-link dynamic"),
            std::string::npos)
      << err;
  EXPECT_EQ(count(got, "-lkvomp5"), 1) << joined(got);
  EXPECT_EQ(count(got, "-lpthread"), 1) << joined(got);
}

TEST(default_libs, sanitizer_runtimes) {
  struct san_case {
    const char* what;
    int kind;
    bool memory, cxx, ld, runtime_dir;
    strings items;
  };
  const san_case cases[] = {
      {"address", 1, false, false, true, false,
       {"--whole-archive", "-l:libclang_rt.asan_static.a", "-l:libclang_rt.asan.a",
        "--no-whole-archive", "--dynamic-list=libclang_rt.asan.a.syms"}},
      {"thread through gcc", 3, false, false, false, false,
       {"-Xlinker", "--whole-archive", "-l:libclang_rt.tsan.a", "-Xlinker", "--no-whole-archive",
        "-Xlinker", "--dynamic-list=libclang_rt.tsan.a.syms"}},
      {"memory", 0, true, false, true, false,
       {"--whole-archive", "-lclang_rt.msan", "--no-whole-archive", "--export-dynamic"}},
      {"memory, C++, runtime directory", 0, true, true, true, true,
       {"--whole-archive", "/rt/libclang_rt.msan.a", "/rt/libclang_rt.msan_cxx.a",
        "--no-whole-archive", "--export-dynamic"}},
  };
  for (const san_case& c : cases) {
    link_pass p;
    g_link_default_libs = 0;
    g_link_start_files = 0;
    g_sanitizer_kind = c.kind;
    opt_fsanitize = c.memory ? 1 : 255;
    g_cxx_memory_sanitizer = c.memory;
    g_link_cxx_runtime = c.cxx;
    opt_use_ld = c.ld;
    g_clang_runtime_lib_dir = c.runtime_dir ? du_strdup("/rt") : nullptr;
    strings got = default_libs();
    const auto first = std::find_if(got.begin(), got.end(), [](const std::string& s) {
      return s == "-Xlinker" || s == "--whole-archive";
    });
    EXPECT_EQ(strings(first, got.end() - 1), c.items) << c.what << ": " << joined(got);
    EXPECT_EQ(got.back(), "u.o") << c.what;
    g_clang_runtime_lib_dir = nullptr;
  }
}

TEST(default_libs, library_directories) {
  {
    // A platform key names the directories; QNX also gets them as the run-time link path.
    link_pass p;
    g_link_default_libs = 0;
    g_link_start_files = 0;
    pcfg_define("link_lib_path", "/a:/b");
    g_target_os_kind = TARGET_OS_KIND_QNX;
    EXPECT_EQ(default_libs(), (strings{"ld", "-L/a", "-L/b", "-L/cl", "-rpath-link=/a:/b", "u.o"}));
  }
  {
    // Through the GNU driver only the suite's directories: gcc adds its own.
    link_pass p;
    g_link_default_libs = 0;
    g_link_start_files = 0;
    opt_use_ld = 0;
    EXPECT_EQ(default_libs(), (strings{"ld", "-L/cl", "u.o"}));
    // Another C++ library kind than the GNU one: only the default library directory.
    opt_use_ld = 1;
    opt_cxxlib = CXXLIB_KIND_MAKER;
    g_default_lib_dir_option = du_strdup("-L/usr/lib64");
    EXPECT_EQ(default_libs(), (strings{"ld", "-L/cl", "-L/usr/lib64", "u.o"}));
  }
}

// The items that a piece appends to a command that holds only the linker.
strings piece(void (*push)(argvec*)) {
  strings all = built([push](argvec* cmd) {
    av_push(cmd, "ld", INPUT_KIND_ARG);
    push(cmd);
  });
  return strings(all.begin() + 1, all.end());
}

TEST(default_libs, pieces) {
  link_pass p;
  // libgcc_s framed by "--as-needed" on 32-bit, where libgcc_s_32.so is looked for.
  g_target_word_size = WORD_SIZE_KIND_32;
  p.dir.write("libgcc_s_32.so", "");
  EXPECT_EQ(piece(td_push_libgcc_s),
            (strings{"--as-needed", "-lgcc_s_32", "--no-as-needed"}));
  g_target_word_size = WORD_SIZE_KIND_64;
  EXPECT_EQ(piece(td_push_libgcc_s), strings{"-lgcc_s"});
  // The intrinsics library: medium code model keeps it shared, gold wants the C library first.
  opt_mcmodel = 3;
  EXPECT_EQ(piece(td_push_intrinsics_libs), strings{"-lkvcrt"});
  g_ld_is_gold = 1;
  EXPECT_EQ(piece(td_push_intrinsics_libs), (strings{"-lc", "-lkvcrt"}));
  g_ld_is_gold = 0;
  opt_mcmodel = 0;
  opt_use_libkvrc = 1;
  opt_shared = 1;
  EXPECT_EQ(piece(td_push_intrinsics_libs), strings{"-lkvrc"});
  opt_i_use_libkvrc = 0;
  EXPECT_EQ(piece(td_push_intrinsics_libs), strings{});
  // The C++ runtime: safe C++, no standard library, libc++ with its ABI library.
  opt_i_use_safe_cxx = 1;
  EXPECT_EQ(piece(td_push_cxx_runtime_libs),
            (strings{"-lc++_ad", "-lc++abi_ad", "-lunwind_ad"}));
  opt_i_use_safe_cxx = 255;
  opt_cxxlib_nostd = 1;
  EXPECT_EQ(piece(td_push_cxx_runtime_libs), strings{"-lsupc++"});
  opt_cxxlib_nostd = 0;
  opt_stdlib = 2;
  opt_static_libstdc = 1;
  EXPECT_EQ(piece(td_push_cxx_runtime_libs),
            (strings{"-Bstatic", "-lc++", "-lc++abi"}));
}

}  // namespace
