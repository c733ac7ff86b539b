// Runtime libraries in a link command: the static/dynamic decision of each library kind with its
// switches, the static-mode scan, the OpenMP runtime choice and the profile runtime.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "commands/runtime_libs.h"
#include "driver/command_checks.h"
#include "driver/settings_fixture.h"
#include "driver/test_helpers.h"
#include "options/inputs.h"
#include "options/options.h"
#include "support/text.h"
#include "toolchain/install_roots.h"
#include "toolchain/llvm_triple.h"

namespace {

// Runs each library pusher on a scratch command and compares only the items it adds. The
// option-driven tables start every row with fresh_command_pass, set the global options of that
// row, then call the pusher through appended. The first argument of appended holds the items
// already on the command, and it matters as much as the options: the pushers read the current link
// mode from those items and add a switch only when the mode has to change.
const auto* g_env = ::testing::AddGlobalTestEnvironment(new driver_env);

TEST(runtime_libs, descriptor_table) {
  // Rows are also read by position here, so a row added or removed shifts these checks; with 58
  // rows, index 57 below is the last one.
  EXPECT_EQ(LIB_DESC_COUNT, 58);
  // The shared intrinsics library's static form is the intrinsics archive.
  EXPECT_STREQ(g_lib_desc_table[0].link_option, "-lkvcrt");
  EXPECT_STREQ(g_lib_desc_table[0].static_archive, "libkvrc.a");
  EXPECT_STREQ(td_lib(LIB_DESC_ID_KVCAF)->static_archive, "");
  EXPECT_STREQ(td_lib(LIB_DESC_ID_VEQUAN_SYCL)->windows_static_name, "vequan_sycl.lib");
  EXPECT_STREQ(td_lib(LIB_DESC_ID_KVRNG)->link_option, "-lkvrng");
  EXPECT_STREQ(g_lib_desc_table[57].link_option, "-lkvrng");
  // Two rows share "-lvequan_korva"; both are in the registry, which holds rows by identity.
  EXPECT_STREQ(td_lib(LIB_DESC_ID_VEQUAN_KORVA_S)->link_option, "-lvequan_korva");
  int korva_rows = 0;
  // The option is wrapped in std::string so that == compares text; on bare char pointers it would
  // compare addresses.
  for (const lib_desc* d : g_lib_registry)
    if (std::string(d->link_option) == "-lvequan_korva") ++korva_rows;
  EXPECT_EQ(korva_rows, 2);
  // Compares pointers, not names: the OpenMP table has to refer to the very rows that td_lib
  // returns.
  EXPECT_EQ(g_openmp_lib_descs[0], td_lib(LIB_DESC_ID_KVOMP5));
  EXPECT_EQ(g_openmp_lib_descs[3], td_lib(LIB_DESC_ID_KVOMPSTUBS5));
  // The C runtime tables are installed at start-up; model 0 names no library.
  ASSERT_NE(g_crt_math_libs, nullptr);
  EXPECT_STREQ(g_crt_math_libs[0], "");
  EXPECT_STREQ(g_crt_math_libs[1], "-lm");
  EXPECT_STREQ(g_crt_math_libs[9], "");
  EXPECT_STREQ(g_crt_lib_tables->math[3], "libmmt.lib");
  EXPECT_STREQ(g_crt_lib_tables->intrinsics[2], "libkvrc.lib");
}

TEST(runtime_libs, static_mode_scan) {
  struct scan_case {
    strings items;
    bool is_static;
  };
  // The last mode switch on the command decides, and other items leave the mode alone. In
  // "-Bstatic -lx -dy" the scan goes static, passes the library, and ends dynamic.
  const scan_case cases[] = {
      {{}, false},
      {{"-Bstatic"}, true},
      {{"-static", "a.o"}, true},
      {{"-Bstatic", "-lx", "-dy"}, false},
      {{"-shared", "-Bstatic"}, true},
      {{"-dn", "-call_shared"}, false},
      {{"-non_shared"}, true},
      {{"-Xlinker", "-Bstatic"}, true},
  };
  for (const scan_case& c : cases) {
    // command_with puts "ld" in front, so the items of the row start at index 1, where switches
    // count.
    argvec cmd = command_with(c.items);
    EXPECT_EQ(td_link_is_static_mode(&cmd), c.is_static) << joined(c.items);
    av_free(&cmd);
  }
  // Item 0 is the program, never a switch.
  argvec cmd{};
  // Pushed straight into an empty vector, without command_with, so that the switch itself lands at
  // index 0.
  av_push(&cmd, "-Bstatic", INPUT_KIND_ARG);
  EXPECT_FALSE(td_link_is_static_mode(&cmd));
  av_free(&cmd);
}

TEST(runtime_libs, runtime_lib_decision) {
  // S: the command is static on entry; SK/SH: "static-korva"/"shared-korva"; P: "-shared";
  // ST: "-static"; ld: the linker runs directly.
  struct lib_case {
    // A link kind (0, 1, 3, 4 or 5 in this table), with the PIC and performance tag bits or-ed
    // onto it.
    uint32_t type;
    bool s, sk, sh, p, st, ld;
    // Goes to opt_openmp_link; the one row with 1 shows kind 5 turning static with no other option
    // given.
    int openmp_link;
    strings pushed;
  };
  const uint32_t pic = LIB_TYPE_PIC_VARIANT;
  // The "_pic" name needs three things at once: the PIC bit, "-shared" and a static result. Kind 0
  // with the bit under "-shared" gives "-lkvrc" on a dynamic command, "-lkvrc_pic" on a static
  // one, and "-Bstatic -lkvrc_pic" when "static-korva" forces the switch.
  const lib_case cases[] = {
      // Static by default: static for a program, the current mode otherwise.
      {0, false, false, false, false, false, true, 0, {"-Bstatic", "-lkvrc"}},
      {0, true, false, false, false, false, true, 0, {"-lkvrc"}},
      {0, false, false, true, false, false, true, 0, {"-lkvrc"}},
      {0 | pic, false, false, false, true, false, true, 0, {"-lkvrc"}},
      {0 | pic, true, false, false, true, false, true, 0, {"-lkvrc_pic"}},
      {0 | pic, false, true, false, true, false, true, 0, {"-Bstatic", "-lkvrc_pic"}},
      {0 | pic, false, false, false, false, false, true, 0, {"-Bstatic", "-lkvrc"}},
      {0, false, false, false, false, true, true, 0, {"-Bstatic", "-lkvrc"}},
      // Dynamic by default: static only when asked, never a "_pic" name dynamically.
      {1, false, false, false, false, false, true, 0, {"-lkvrc"}},
      {1 | pic, true, false, false, true, false, true, 0, {"-Bdynamic", "-lkvrc"}},
      {1, false, false, false, false, true, true, 0, {"-Bstatic", "-lkvrc"}},
      {1, false, true, false, false, false, true, 0, {"-Bstatic", "-lkvrc"}},
      {1, true, true, false, false, false, true, 0, {"-lkvrc"}},
      // Always static.
      {3, false, false, true, true, false, true, 0, {"-Bstatic", "-lkvrc"}},
      {3 | pic, true, false, false, true, false, true, 0, {"-lkvrc_pic"}},
      // No static form.
      {4, true, false, false, false, false, true, 0, {"-Bdynamic", "-lkvrc"}},
      {4, false, false, false, false, true, true, 0, {"-lkvrc"}},
      // The OpenMP rule: "static-korva" alone keeps it dynamic.
      {5, false, true, false, false, false, true, 0, {"-lkvrc"}},
      {5, true, true, false, false, false, true, 0, {"-Bdynamic", "-lkvrc"}},
      {5, false, false, false, false, false, true, 1, {"-Bstatic", "-lkvrc"}},
      {5, false, false, false, false, true, true, 0, {"-Bstatic", "-lkvrc"}},
      // Through the GNU compiler driver the switches go behind "-Xlinker".
      {0, false, false, false, false, false, false, 0, {"-Xlinker", "-Bstatic", "-lkvrc"}},
      {1, true, false, false, false, false, false, 0, {"-Xlinker", "-Bdynamic", "-lkvrc"}},
      // The tag bits of the performance libraries change nothing.
      {1 | LIB_TYPE_PERF_MATH | LIB_TYPE_PERF_ANALYTICS, false, false, false, false, false, true, 0,
       {"-lkvrc"}},
  };
  for (const lib_case& c : cases) {
    fresh_command_pass();
    // One option carries both requests: 1 is "static-korva", 2 is "shared-korva", 0 is neither. A
    // row that set both flags would count as static.
    opt_shared_korva = c.sk ? 1 : c.sh ? 2 : 0;
    opt_shared = c.p;
    opt_static = c.st;
    opt_use_ld = c.ld;
    opt_openmp_link = c.openmp_link;
    // The entry mode is given as an item, not an option. For kind 1 with S set, the pusher finds
    // "-Bstatic", wants dynamic, and so adds "-Bdynamic" before the name.
    const strings start = c.s ? strings{"-Bstatic"} : strings{};
    EXPECT_EQ(appended(start, [&](argvec* cmd) { td_push_runtime_lib(cmd, td_lib(LIB_DESC_ID_KVRC), c.type); }),
              c.pushed)
        << "type " << c.type << " S" << c.s << " SK" << c.sk << " SH" << c.sh << " P" << c.p
        << " ST" << c.st << " ld" << c.ld;
  }
}

TEST(runtime_libs, runtime_lib_left_out) {
  struct none_case {
    const char* what;
    std::function<void()> given;
    lib_desc_id lib;
    strings pushed;
  };
  // The last two rows differ only in the library: under the same g_cpu_generic32 and type 0, KVMF
  // is dropped and KVRC stays, so registry membership decides.
  const none_case cases[] = {
      {"GNU default libraries left to the driver", [] { opt_gnudefaultlibs = 1; }, LIB_DESC_ID_KVRC, {}},
      {"MCU target", [] { g_embedded_target_flags = k_embedded_mcu; }, LIB_DESC_ID_KVRC, {}},
      {"soft-core target", [] { g_embedded_target_flags = k_embedded_softcore_r2; }, LIB_DESC_ID_KVRC, {}},
      {"registry member after -mkv32", [] { g_cpu_generic32 = 1; }, LIB_DESC_ID_KVMF, {}},
      {"other library after -mkv32", [] { g_cpu_generic32 = 1; }, LIB_DESC_ID_KVRC, {"-Bstatic", "-lkvrc"}},
  };
  for (const none_case& c : cases) {
    fresh_command_pass();
    // Has to follow the fresh pass; the rows rely on that pass to clear what the row before them
    // set.
    c.given();
    EXPECT_EQ(appended({}, [&](argvec* cmd) { td_push_runtime_lib(cmd, td_lib(c.lib), 0); }), c.pushed)
        << c.what;
  }
}

TEST(runtime_libs, no_static_form_warns_per_library) {
  fresh_command_pass();
  opt_shared_korva = 1;
  // Filled inside the capture, so the items and the messages come from the same run.
  strings pushed;
  const std::string err = messages_of([&] {
    pushed = appended({"-Bstatic"}, [](argvec* cmd) {
      td_push_runtime_lib(cmd, td_lib(LIB_DESC_ID_CHKP), LIB_LINK_KIND_DYNAMIC_ONLY);
      td_push_runtime_lib(cmd, td_lib(LIB_DESC_ID_MPX), LIB_LINK_KIND_DYNAMIC_ONLY);
    });
  });
  // One "-Bdynamic" serves both libraries, since the second push already finds the command
  // dynamic; the warning is still given for each.
  EXPECT_EQ(pushed, (strings{"-Bdynamic", "-lchkp", "-lmpx"}));
  EXPECT_EQ(occurrences(err, "linked in dynamically, static library not available"), 2) << err;
  EXPECT_EQ(occurrences(err, "-lchkp linked in dynamically"), 1) << err;
}

TEST(runtime_libs, faulty_callers_are_internal_errors) {
  fresh_command_pass();
  // Kind 2 is not a valid link kind. EXPECT_EXIT runs the call in a child process, so the failed
  // assertion ends only that child, and the pattern accepts whatever line number is printed.
  EXPECT_EXIT(appended({}, [](argvec* cmd) { td_push_runtime_lib(cmd, td_lib(LIB_DESC_ID_KVRC), 2); }),
              ::testing::ExitedWithCode(1), "Assertion failed \\(runtime_libs\\.cpp, line [0-9]+\\)");
  EXPECT_EXIT(appended({}, [](argvec* cmd) { td_push_link_mode(cmd, 2); }),
              ::testing::ExitedWithCode(1), "Assertion failed \\(runtime_libs\\.cpp, line [0-9]+\\)");
}

TEST(runtime_libs, system_and_maker_libraries) {
  struct sys_case {
    bool s, st, ld, gnudefaultlibs;
    // 1 asks for dynamic, 0 for static; "-static" overrides a 1, which then gives "-Bstatic -lx"
    // on a dynamic command.
    int kind;
    bool conditional;  // the "_if" pusher
    strings pushed;
  };
  const sys_case cases[] = {
      {false, false, true, false, 1, false, {"-lx"}},
      {true, false, true, false, 1, false, {"-Bdynamic", "-lx"}},
      {true, true, true, false, 1, false, {"-lx"}},
      {false, true, true, false, 1, false, {"-Bstatic", "-lx"}},
      {false, false, true, false, 0, false, {"-Bstatic", "-lx"}},
      {true, false, true, false, 0, false, {"-lx"}},
      {false, false, false, false, 0, false, {"-Xlinker", "-Bstatic", "-lx"}},
      {false, false, true, false, 1, true, {"-lx"}},
      {false, false, false, false, 1, true, {}},
      {false, false, true, true, 1, true, {}},
  };
  for (const sys_case& c : cases) {
    fresh_command_pass();
    opt_static = c.st;
    opt_use_ld = c.ld;
    opt_gnudefaultlibs = c.gnudefaultlibs;
    const strings got = appended(c.s ? strings{"-Bstatic"} : strings{}, [&](argvec* cmd) {
      // The plain pusher still works through the GNU driver, with its switch behind "-Xlinker".
      // The conditional one adds nothing there, nor when the GNU default libraries are left to the
      // driver.
      if (c.conditional) {
        td_push_system_lib_if(cmd, "-lx", c.kind);
      } else {
        td_push_system_lib(cmd, "-lx", c.kind);
      }
    });
    EXPECT_EQ(got, c.pushed) << "S" << c.s << " ST" << c.st << " ld" << c.ld << " kind " << c.kind;
  }
  // The maker's library items: the switch of the decision, then the name; nothing when the GNU
  // default libraries are left to the driver.
  fresh_command_pass();
  EXPECT_EQ(appended({}, [](argvec* cmd) { td_push_korva_lib_item(cmd, "-lcxa", 0); }),
            (strings{"-Bstatic", "-lcxa"}));
  // Set on top of the same pass, but on a new empty command: a static-by-default library keeps the
  // current mode in a shared object, so no switch appears.
  opt_shared = 1;
  EXPECT_EQ(appended({}, [](argvec* cmd) { td_push_korva_lib_item(cmd, "-lcxa", 0); }),
            (strings{"-lcxa"}));
  opt_gnudefaultlibs = 1;
  EXPECT_EQ(appended({}, [](argvec* cmd) { td_push_korva_lib_item(cmd, "-lcxa", 0); }), strings{});
}

TEST(runtime_libs, openmp_runtime_choice) {
  struct omp_case {
    driver_family_kind family;
    int runtime;
    bool ld;
    strings pushed;
  };
  // The classic family gets "-lkvomp5" even with runtime 2. In the LLVM family 0 and 1 give
  // "-lkvomp5" with or without a direct linker run, 2 and 3 name their library only when the
  // linker runs directly, and 4 adds nothing.
  const omp_case cases[] = {
      {DRIVER_FAMILY_KIND_CLASSIC, 2, true, {"-lkvomp5"}},
      {DRIVER_FAMILY_KIND_LLVM, 0, true, {"-lkvomp5"}},
      {DRIVER_FAMILY_KIND_LLVM, 1, false, {"-lkvomp5"}},
      {DRIVER_FAMILY_KIND_LLVM, 2, true, {"-lgomp"}},
      {DRIVER_FAMILY_KIND_LLVM, 3, true, {"-lomp"}},
      {DRIVER_FAMILY_KIND_LLVM, 2, false, {}},
      {DRIVER_FAMILY_KIND_LLVM, 3, false, {}},
      {DRIVER_FAMILY_KIND_LLVM, 4, true, {}},
  };
  for (const omp_case& c : cases) {
    fresh_command_pass(c.family);
    opt_fopenmp_runtime = c.runtime;
    opt_use_ld = c.ld;
    EXPECT_EQ(appended({}, td_push_openmp_libs), c.pushed) << c.family << " " << c.runtime << " " << c.ld;
  }
}

TEST(ProfileRuntime, ArchiveInRuntimeDirElseLibraryOption) {
  argvec link{};
  // No fresh pass runs in this test, so the directory is cleared by hand to reach the "-l" form
  // first.
  g_clang_runtime_lib_dir = nullptr;
  drv_push_profile_runtime(&link);
  g_clang_runtime_lib_dir = du_strdup("/rt/lib");
  drv_push_profile_runtime(&link);
  // Put back to null so that "/rt/lib" does not reach a later test in the same process.
  g_clang_runtime_lib_dir = nullptr;
  EXPECT_EQ(items_of(link), (strings{"-lclang_rt.profile", "/rt/lib/libclang_rt.profile.a"}));
  // The vector has no program item, so index 0 is the first push. An archive given by path is
  // marked as a library too, just like the "-l" form.
  EXPECT_EQ(link.kinds[0], INPUT_KIND_LIBRARY);
  EXPECT_EQ(link.kinds[1], INPUT_KIND_LIBRARY);
  av_free(&link);
}

}  // namespace
