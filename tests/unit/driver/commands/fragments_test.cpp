// The shared command fragments: option-and-value items, the predefined macros, the include
// directories in their search order, the relocation model and the optimiser's option groups.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "commands/fragments.h"
#include "driver/command_checks.h"
#include "support/text.h"

namespace {

const auto* g_env = ::testing::AddGlobalTestEnvironment(new driver_env);

// Short names for the family column of the tables below, where several rows differ from another
// row in little more than the family.
constexpr driver_family_kind LLVM = DRIVER_FAMILY_KIND_LLVM;
constexpr driver_family_kind CLASSIC = DRIVER_FAMILY_KIND_CLASSIC;

// The last two digits are the minor version and the patch level, and what stands before them is
// the major version: 485 splits into 4, 8 and 5, and 1130 into 11, 3 and 0. The second row shows
// that the major version may have two digits.
TEST(fragments, gcc_version_decoding) {
  struct row {
    int32_t version;
    int32_t major, minor, patch;
    const char* text;
  };
  for (const row& r : {row{485, 4, 8, 5, "4.8.5"}, row{1130, 11, 3, 0, "11.3.0"}}) {
    gcc_version_parts v;
    drv_decode_gcc_version(r.version, &v);
    EXPECT_EQ(v.major, r.major) << r.version;
    EXPECT_EQ(v.minor, r.minor) << r.version;
    EXPECT_EQ(v.patch, r.patch) << r.version;
    EXPECT_EQ(v.text, r.text) << r.version;
  }
}

// An option and its value go together or not at all: a missing value must not take the next
// item as the option's value.
TEST(fragments, option_value_items) {
  fresh_command_pass();
  // Null and the empty string are both a missing value, and then the option is dropped too.
  EXPECT_EQ(built([](argvec* c) { drv_push_option_value(c, "-isysroot", nullptr); }), strings{});
  EXPECT_EQ(built([](argvec* c) { drv_push_option_value(c, "-isysroot", ""); }), strings{});
  EXPECT_EQ(built([](argvec* c) { drv_push_option_value(c, "-isysroot", "/s"); }),
            (strings{"-isysroot", "/s"}));
  // A null option is the reverse case: the value goes in alone, as one item, with no empty item
  // before it.
  EXPECT_EQ(built([](argvec* c) { drv_push_option_value(c, nullptr, "-x86-asm-syntax=att"); }),
            (strings{"-x86-asm-syntax=att"}));
  argvec files = list_of({"a.h", "b.h"});
  // The last argument chooses the form. True gives two items for a file, the option and the name;
  // false joins them into one, so the option text must then bring its own "=".
  EXPECT_EQ(built([&](argvec* c) { drv_push_list_option(c, &files, "-include", true); }),
            (strings{"-include", "a.h", "-include", "b.h"}));
  EXPECT_EQ(built([&](argvec* c) { drv_push_list_option(c, &files, "--preinclude=", false); }),
            (strings{"--preinclude=a.h", "--preinclude=b.h"}));
  // drv_push_include_files takes no list from its caller but reads this global, so it has to be
  // filled before the call.
  opt_include = list_of({"f.h"});
  EXPECT_EQ(built([](argvec* c) { drv_push_include_files(c, "-include", true); }),
            (strings{"-include", "f.h"}));
}

// PIC and PIE requests end in the same "pic" model, and with neither the model is still written
// out, as "static". The option and its value are expected side by side as two items.
TEST(fragments, relocation_model) {
  run_command_cases(
      {
          {"nothing", LLVM, [] {}, {{{"-mrelocation-model", "static"}}, {}}},
          {"fpic", LLVM, [] { opt_pic_requested = 1; }, {{{"-mrelocation-model", "pic"}}, {}}},
          {"fpie", LLVM, [] { opt_pie_requested = 1; }, {{{"-mrelocation-model", "pic"}}, {}}},
      },
      drv_push_relocation_model);
}

// A row sets just what it is about, and its second list holds items that must be absent, where "*"
// stands for any ending. Several rows settle which inline macro a C compile gets: opt_std 6 and 7
// give the STDC one, and so does the default standard with GNU 1220. The default with GNU 485,
// opt_std 11, opt_fgnu89_inline and the classic family's default give the GNU one. The two exclude
// each other, so most of these rows also name the other as absent.
TEST(fragments, predefined_macros) {
  run_command_cases(
      {
          {"a plain C compile",
           LLVM,
           [] {},
           {{{"-D__CLANG__", "-D__clang__"},
             {"-D__QMSPP_", "-D__OPTIMIZE__"},
             {"-D__KORVA_RTTI__"}},
            {"-D__STRICT_ANSI__", "-D__GNUC_*", "-D__EXCEPTIONS=1", "-D__LONG_MAX__=*"}}},
          {"c++14 with GNU compatibility macros",
           LLVM,
           [] { g_cxx_mode = 1, g_source_language = 2, opt_std = 20, opt_gcc_macro = 1; },
           {{{"-D__KORVA_CXX11_MODE__"},
             {"-D__NO_MATH_INLINES", "-D__NO_STRING_INLINES", "-D__GNUC_GNU_INLINE__",
              "-D__STRICT_ANSI__"},
             {"-D_GNU_SOURCE=1", "-D__DEPRECATED=1", "-D__GXX_WEAK__=1"},
             {"-D__REGISTER_PREFIX__=", "-D__KORVA_RTTI__", "-D__EXCEPTIONS=1"}},
            {"-D__GNUC_STDC_INLINE__"}}},
          {"c99 inlines the C99 way",
           LLVM,
           [] { opt_std = 6, opt_gcc_macro = 1; },
           {{{"-D__GNUC_STDC_INLINE__", "-D__STRICT_ANSI__"}}, {"-D__GNUC_GNU_INLINE__"}}},
          {"gnu99 inlines the C99 way",
           LLVM,
           [] { opt_std = 7, opt_gcc_macro = 1; },
           {{{"-D__GNUC_STDC_INLINE__"}}, {"-D__GNUC_GNU_INLINE__"}}},
          {"the default standard of a GNU 5 host inlines the C99 way",
           LLVM,
           [] { opt_gcc_macro = 1, opt_gcc_version = 1220; },
           {{{"-D__GNUC_STDC_INLINE__"}}, {"-D__GNUC_GNU_INLINE__"}}},
          {"the default standard of an older GNU host is gnu89",
           LLVM,
           [] { opt_gcc_macro = 1, opt_gcc_version = 485; },
           {{{"-D__GNUC_GNU_INLINE__"}}, {"-D__GNUC_STDC_INLINE__"}}},
          {"ansi is C89",
           LLVM,
           [] { opt_std = 11, opt_gcc_macro = 1, opt_gcc_version = 1220; },
           {{{"-D__GNUC_GNU_INLINE__"}}, {"-D__GNUC_STDC_INLINE__"}}},
          {"the classic front end's own default inlines the GNU way",
           CLASSIC,
           [] { opt_gcc_macro = 1, opt_gcc_version = 1220; },
           {{{"-D__GNUC_GNU_INLINE__"}}, {"-D__GNUC_STDC_INLINE__"}}},
          {"c99 with fgnu89-inline",
           LLVM,
           [] { opt_std = 6, opt_gcc_macro = 1, opt_fgnu89_inline = 1; },
           {{{"-D__GNUC_GNU_INLINE__"}}, {}}},
          {"c++11 with GNU 4.2 is not strict",
           LLVM,
           [] {
             // Strict ANSI is even asked for here, yet the macro must stay away: with this
             // standard the GNU version decides. 420 is too old, while 430 in the next row brings
             // the macro without the request.
             g_cxx_mode = 1, opt_std = 18, opt_gcc_macro = 1, opt_gcc_version = 420,
             opt_strict_ansi = 1;
           },
           {{}, {"-D__STRICT_ANSI__"}}},
          {"c++11 with GNU 4.3",
           LLVM,
           [] { g_cxx_mode = 1, opt_std = 18, opt_gcc_macro = 1, opt_gcc_version = 430; },
           {{{"-D__STRICT_ANSI__"}}, {}}},
          {"strict ANSI without a standard",
           LLVM,
           [] { opt_gcc_macro = 1, opt_strict_ansi = 3; },
           {{{"-D__STRICT_ANSI__"}}, {}}},
          {"O0, O1 and no inlining",
           LLVM,
           [] { opt_O = OPT_LEVEL_KIND_O0, opt_gcc_macro = 1, opt_Ob = 0; },
           {{{"-D__NO_STRING_INLINES", "-D__NO_INLINE__"}},
            {"-D__OPTIMIZE__", "-D__OPTIMIZE_SIZE__"}}},
          {"O1 optimises for size",
           LLVM,
           [] { opt_O = OPT_LEVEL_KIND_O1, opt_gcc_macro = 1; },
           {{{"-D__OPTIMIZE__"}, {"-D__OPTIMIZE_SIZE__"}}, {}}},
          {"LP64 Linux",
           LLVM,
           [] { g_data_model = DATA_MODEL_KIND_LP64; },
           {{{"-D__LONG_MAX__=9223372036854775807L"}, {"-D__LP64__", "-D_LP64"}}, {"-D__LLP64__"}}},
          {"x32 Linux",
           LLVM,
           [] { g_data_model = DATA_MODEL_KIND_X32; },
           {{{"-D__LONG_MAX__=2147483647L"}}, {"-D__LP64__"}}},
          {"soft-core target has no long macros",
           LLVM,
           [] { g_data_model = DATA_MODEL_KIND_LP64, g_embedded_target_flags = 2; },
           {{{"-D__LP64__"}}, {"-D__LONG_MAX__=*"}}},
          {"unsigned char",
           LLVM,
           [] { opt_funsigned_char = 1, opt_gcc_macro = 1; },
           {{{"-D_CHAR_UNSIGNED", "-D__CHAR_UNSIGNED__"}}, {}}},
          {"thread and library choices",
           LLVM,
           [] { opt_pthread = 1, opt_cxxlib = CXXLIB_KIND_MAKER_ECPP, opt_fexceptions = 0; },
           {{{"-D_REENTRANT"}, {"-D_ECPP=1"}, {"-D_HAS_EXCEPTIONS=0"}}, {"-D__EXCEPTIONS=1"}}},
          {"C with fexceptions", LLVM, [] { opt_fexceptions = 1; }, {{{"-D__EXCEPTIONS=1"}}, {}}},
          {"C++ without deprecated warnings",
           LLVM,
           [] { g_cxx_mode = 1, opt_gcc_macro = 1, opt_Wdeprecated = 0, opt_frtti = 1; },
           {{{"-D_CPPRTTI"}, {"-D_GNU_SOURCE=1", "-U__DEPRECATED", "-D__GXX_WEAK__=1"}},
            {"-D__DEPRECATED=1"}}},
          {"fno-rtti",
           LLVM,
           [] { g_cxx_mode = 1, opt_frtti = 0; },
           {{}, {"-D__KORVA_RTTI__", "-D_CPPRTTI"}}},
          {"user label prefix",
           LLVM,
           [] { g_user_label_prefix = "_"; },
           {{{"-D__USER_LABEL_PREFIX__=_"}}, {}}},
          {"no user label prefix for the MCU target",
           LLVM,
           [] { g_user_label_prefix = "_", g_embedded_target_flags = 1; },
           {{}, {"-D__USER_LABEL_PREFIX__=*"}}},
          {"no prefixes with traditional",
           LLVM,
           [] { g_user_label_prefix = "_", opt_traditional = 1, opt_gcc_macro = 1; },
           {{}, {"-D__USER_LABEL_PREFIX__=*", "-D__REGISTER_PREFIX__=*"}}},
          {"GNU version macros in the classic family",
           CLASSIC,
           [] { g_cxx_mode = 1, opt_gcc_macro = 1, opt_gcc = 1, opt_gcc_version = 485; },
           {{{"-D__GNUC_GNU_INLINE__", "-D__GNUG__=4", "-D__GNUC__=4", "-D__GNUC_MINOR__=8",
              "-D__GNUC_PATCHLEVEL__=5"}},
            {}}},
          {"no GNU version macros in the LLVM family",
           LLVM,
           [] { g_cxx_mode = 1, opt_gcc_macro = 1, opt_gcc = 1, opt_gcc_version = 485; },
           {{}, {"-D__GNUC__=*", "-D__GNUG__=*"}}},
          {"classic long double",
           CLASSIC,
           [] { opt_long_double = 3; },
           {{{"-D__LONG_DOUBLE_128__"}}, {}}},
          {"ABI of an old GNU compiler",
           CLASSIC,
           [] { opt_gcc_version = 330; },
           {{{"-D__GXX_ABI_VERSION=102"}}, {}}},
          {"ABI version 2 with GNU 5.5",
           CLASSIC,
           [] { opt_gcc_version = 550, opt_fabi_version = 2; },
           {{{"-D__GXX_ABI_VERSION=1009"}}, {}}},
          {"ABI version 4 with a compatibility level",
           CLASSIC,
           [] { opt_gcc_version = 1220, opt_fabi_version = 4, opt_abi_compat = 7; },
           {{{"-D__GXX_ABI_VERSION=1007"}}, {}}},
          {"ABI by default",
           CLASSIC,
           [] { opt_gcc_version = 1220; },
           {{{"-D__GXX_ABI_VERSION=1000"}}, {}}},
          {"no ABI macro in the LLVM family",
           LLVM,
           [] { opt_gcc_version = 1220; },
           {{}, {"-D__GXX_ABI_VERSION=*"}}},
          {"the standard macros and the processor's come last",
           LLVM,
           [] { av_push(&g_cpu_macros, "-D__AVX2__", INPUT_KIND_DRIVER_OPTION); },
           {{{"-D__QMSPP_"}, {"-D__unix__"}, {"-D__AVX2__"}}, {}}},
      },
      drv_push_predefined_macros);
}

// The table above checks that the processor's macro follows the others; this test pins it to the
// very last position, so nothing may be pushed after it.
TEST(fragments, predefined_macros_end_with_the_processor_macros) {
  fresh_command_pass();
  // Pushed after the pass is set up, so that the setup cannot drop it.
  av_push(&g_cpu_macros, "-D__AVX2__", INPUT_KIND_DRIVER_OPTION);
  const strings out = built(drv_push_predefined_macros);
  // back() on an empty vector is undefined, so an empty result has to end the test here.
  ASSERT_FALSE(out.empty());
  EXPECT_EQ(out.back(), "-D__AVX2__");
}

// Two settings thin out the list in different ways. A strict standard loses the names without
// underscores, "unix" and "linux", but keeps "__gnu_linux__" and "__ELF__". With opt_undef the
// system's names go and the architecture's stay. The build date stays in both the opt_undef row
// and the conformance row, so it does not hang on the dialect texts.
TEST(fragments, standard_macros) {
  // The expected item is made from the driver's own date function, so the rows hold whatever date
  // it returns.
  const std::string date = "-D__KORVA_COMPILER_BUILD_DATE=" + take(drv_build_date());
  run_command_cases(
      {
          {"the default dialect",
           LLVM,
           [] {},
           {{{"-D__unix__", "-D__unix", "-D__linux__", "-D__linux", "-D__gnu_linux__", "-Dunix",
              "-Dlinux", "-D__ELF__", "-D__x86_64", "-D__x86_64__", "-D__amd64", "-D__amd64__",
              date}},
            {"-D_M_*", "-D_WIN64=1", "-D_PGO_INSTRUMENT", "-D__KORVA_OFFLOAD", "-D_ASSURE=*"}}},
          {"a strict standard takes the strict texts",
           LLVM,
           [] { opt_std = 6; },
           {{{"-D__gnu_linux__", "-D__ELF__"}}, {"-Dunix", "-Dlinux"}}},
          {"undef keeps the architecture",
           LLVM,
           [] { opt_undef = 1; },
           {{{"-D__x86_64", "-D__x86_64__", "-D__amd64", "-D__amd64__", date}},
            {"-D__unix__", "-D__linux__", "-D__ELF__"}}},
          {"a conformance mode without texts",
           LLVM,
           [] { opt_strict_ansi = 5; },
           {{{"-D__ELF__", date}}, {"-D__unix__", "-D__x86_64"}}},
          {"Windows 64",
           LLVM,
           [] { td_init_target(TARGET_KIND_WINDOWS), g_target_word_size = WORD_SIZE_KIND_64; },
           {{{"-D_WIN32", "-D_M_AMD64=100", "-D_M_X64=100", "-D_WIN64=1", date}}, {"-D_M_IX86=*"}}},
          {"Windows 32, classic family",
           CLASSIC,
           [] {
             // The word size follows td_init_target so that the target's setup cannot override it.
             td_init_target(TARGET_KIND_WINDOWS), g_target_word_size = WORD_SIZE_KIND_32;
             // These settings map to macro values that are not the same numbers: opt_m386 1 gives
             // _M_IX86=600 and opt_arch_fp 3 gives _M_IX86_FP=2. Runtime library 4 brings _DEBUG,
             // _MT and _DLL, whereas 3 in the static runtime row brings _MT without _DLL.
             opt_m386 = 1, opt_arch_fp = 3, opt_runtime_library = 4;
           },
           {{{"-D_M_IX86=600", "-D_M_IX86_FP=2", "-D_DEBUG", "-D_MT", "-D_DLL", date}},
            {"-D_M_AMD64=100"}}},
          {"Windows 32, SSE off",
           CLASSIC,
           [] {
             // With opt_arch_fp at 0 the macro is not left out but defined with nothing after the
             // "=", so the expected item ends there. opt_m386 3 gives 400 where 1 gave 600.
             td_init_target(TARGET_KIND_WINDOWS), g_target_word_size = WORD_SIZE_KIND_32,
                                                  opt_m386 = 3, opt_arch_fp = 0;
           },
           {{{"-D_M_IX86=400", "-D_M_IX86_FP="}}, {}}},
          {"a Windows triple with the static runtime",
           LLVM,
           [] { g_target.os = TRIPLE_OS_KIND_WINDOWS, opt_runtime_library = 3; },
           {{{"-D_MT", date}}, {"-D_DLL", "-D_M_AMD64=100"}}},
          {"profile generation, offload and thread checking",
           LLVM,
           [] {
             // Three independent settings in one row fix the order of their macros after the date:
             // profiling, offload, then the thread checker's pair. That pair also comes from
             // opt_assure_pname_given alone, as the next row shows.
             g_pgo_kind = PGO_KIND_PROF_GEN, g_offload_mode = OFFLOAD_MODE_KIND_OFFLOAD,
             g_thread_tool_mode = THREAD_TOOL_MODE_KIND_ASSURE;
           },
           {{{date, "-D_PGO_INSTRUMENT", "-D__KORVA_OFFLOAD", "-D_ASSURE=200104",
              "-D_MORVET=200104"}},
            {}}},
          {"a thread-checker program name",
           LLVM,
           [] { opt_assure_pname_given = 1; },
           {{{"-D_ASSURE=200104", "-D_MORVET=200104"}}, {}}},
          {"classic PIC and OpenMP",
           CLASSIC,
           [] { opt_pic_requested = 1, opt_fopenmp = OPENMP_KIND_ON; },
           {{{date, "-D__PIC__", "-D__pic__", "-D_OPENMP=202011"}}, {}}},
          {"no PIC or OpenMP macros in the LLVM family",
           LLVM,
           [] { opt_pic_requested = 1, opt_fopenmp = OPENMP_KIND_ON; },
           {{}, {"-D__PIC__", "-D_OPENMP=*"}}},
          {"the processor macros follow the thread-checking ones",
           LLVM,
           [] {
             g_thread_tool_mode = THREAD_TOOL_MODE_KIND_ASSURE;
             // Two macros are pushed so that the row also shows that they keep the order of the
             // list.
             av_push(&g_cpu_macros, "-D__AVX__", INPUT_KIND_DRIVER_OPTION);
             av_push(&g_cpu_macros, "-D__AVX2__", INPUT_KIND_DRIVER_OPTION);
           },
           {{{"-D_MORVET=200104", "-D__AVX__", "-D__AVX2__"}}, {}}},
      },
      drv_push_std_macros);
}

// The tuning macros need opt_gcc_macro: opt_m386 alone gives none. The soft core is recognised in
// two ways, by the embedded flags, where 4 gives "-D_tarq2_arch_=2", and by the triple's
// architecture, which gives revision 1. "__CET__" belongs to the classic family; its value for
// full protection, 3, is the sum of 1 for branches and 2 for returns.
TEST(fragments, target_macros) {
  run_command_cases(
      {
          {"nothing",
           LLVM,
           [] { opt_gcc_macro = 1; },
           {{}, {"-D__tune_*", "-DTARQ2", "-D__CET__=*"}}},
          {"tuned for i586",
           LLVM,
           [] { opt_gcc_macro = 1, opt_m386 = 4; },
           {{{"-D__tune_i586__", "-D__tune_velmoric__"}}, {}}},
          {"no tuning macros without GNU macros", LLVM, [] { opt_m386 = 2; }, {{}, {"-D__tune_*"}}},
          {"soft-core revision 2",
           LLVM,
           [] { opt_gcc_macro = 1, g_embedded_target_flags = 4; },
           {{{"-DTARQ2", "-D__TARQ2", "-D_TARQ2_", "-Dtarq2", "-D__tarq2", "-D_tarq2_",
              "-Dtarq2_little_endian", "-D__tarq2_little_endian", "-D_tarq2_little_endian_",
              "-D_tarq2_arch_=2"}},
            {}}},
          {"soft-core architecture",
           LLVM,
           [] { opt_gcc_macro = 1, g_target.arch = TRIPLE_ARCH_KIND_SOFTCORE; },
           {{{"-D_tarq2_little_endian_", "-D_tarq2_arch_=1"}}, {}}},
          {"classic full protection",
           CLASSIC,
           [] { opt_fcf_protection = 6; },
           {{{"-D__CET__=3"}}, {}}},
          {"classic branch protection",
           CLASSIC,
           [] { opt_fcf_protection = 5; },
           {{{"-D__CET__=1"}}, {}}},
          {"classic return protection",
           CLASSIC,
           [] { opt_fcf_protection = 2; },
           {{{"-D__CET__=2"}}, {}}},
          {"no protection macro in the LLVM family",
           LLVM,
           [] { opt_fcf_protection = 6; },
           {{}, {"-D__CET__=*"}}},
      },
      drv_push_target_macros);
}

TEST(fragments, include_directory_order) {
  scratch_dir d;
  const std::string z = d.path + "/z/include";
  // This directory really has to exist, because the libraries' header directories are added only
  // where they are found. The user's own directories, such as "q" and "i", are passed on without
  // such a check.
  std::filesystem::create_directories(z);
  run_command_cases(
      {
          {"every kind of directory",
           LLVM,
           [&] {
             // The settings are made with one directory of each kind, so the single expected group
             // fixes the whole search order, from "-iquote" at the front to the "-idirafter"
             // directory at the end.
             opt_iquote = list_of({"q"});
             // A leading "=" stands for the system root set below: "=si" becomes "/root/si", while
             // "i" stays as it is.
             opt_I = list_of({"i", "=si"});
             opt_isysroot = du_strdup("/root");
             // This list already holds finished items, the option as well as its directory, and
             // they go into the command unchanged.
             g_B_include_dirs = list_of({"-isystem", "/b/include"});
             opt_zovet = 1, g_zovet_include_dir = du_strdup(z.c_str());
             opt_nostdinc = 1, opt_isystem = list_of({"s"});
             // The prefix is put before the name with no separator, so "/p" and "inc" give
             // "/pinc"; a prefix that means a directory must end in "/" itself. The original
             // option and its value follow the resolved directory.
             opt_iprefix = du_strdup("/p"), opt_iwithprefix = list_of({"inc"});
             opt_iwithprefixbefore = list_of({"before"});
             // It reaches the command as a plain "-isystem", so its place after the other
             // directories is all that makes it searched last.
             opt_idirafter = list_of({"after"});
           },
           {{{"-iquote", "q", "-Ii", "-I/root/si", "-isystem", "/b/include", "-I" + z, "-isystem",
              "s", "-I/pinc", "-iwithprefix", "inc", "-iwithprefixbefore", "before", "-isystem",
              "after"}},
            {}}},
          {"iwithprefix under the GCC library directory",
           LLVM,
           [] {
             opt_nostdinc = 1;
             // Without opt_iprefix the GCC library directory takes the prefix's part, and here a
             // "/" is put between: "/gcc/lib" and "inc" give "/gcc/lib/inc".
             g_gcc_lib_dir = du_strdup("/gcc/lib");
             opt_iwithprefix = list_of({"inc"});
           },
           {{{"-I/gcc/lib/inc", "-iwithprefix", "inc"}}, {}}},
      },
      [](argvec* cmd) { drv_push_include_dirs(cmd, 1); });
}

// The libraries' header directories of the installation, each where it exists.
TEST(fragments, library_include_directories) {
  scratch_dir d;
  const std::string r = d.path;
  // The paths "/v/gone" and "/gone", which the last row uses, are deliberately not among these,
  // since a missing directory is what that row needs.
  for (const char* dir : {"/x/include", "/xc/include", "/v/lp64", "/v/include", "/z/include", "/ph"}) {
    std::filesystem::create_directories(r + dir);
  }
  // All paths are filled in for the rows, whether the library is asked for or not. The first row
  // runs this alone and expects no "-I" at all, so a known path is not enough without its option.
  const auto with_dirs = [r] {
    g_xardel_include_dir = du_strdup((r + "/x/include").c_str());
    g_xardelcp_include_dir = du_strdup((r + "/xc/include").c_str());
    // Two directories joined by ":", which must come out as two "-I" items in the same order.
    g_vequan_include_path = du_strdup((r + "/v/lp64:" + r + "/v/include").c_str());
    g_zovet_include_dir = du_strdup((r + "/z/include").c_str());
    g_perf_headers_dir = du_strdup((r + "/ph").c_str());
  };
  // The primitives' headers have two triggers, their own option and the optimized headers. The
  // crypto headers depend on more than their option: with g_xardel_include_dir null they are left
  // out although their own directory exists.
  run_command_cases(
      {
          {"none asked for", LLVM, with_dirs, {{}, {"-I*"}}},
          {"every library",
           LLVM,
           [=] {
             with_dirs();
             opt_xardel = 1, opt_xardel_crypto = 1, opt_vequan = 2, opt_zovet = 1;
             opt_use_korva_optimized_headers = 1;
           },
           {{{"-I" + r + "/x/include", "-I" + r + "/xc/include", "-I" + r + "/v/lp64",
              "-I" + r + "/v/include", "-I" + r + "/z/include", "-I" + r + "/ph"}},
            {}}},
          {"optimized headers bring the primitives",
           LLVM,
           [=] { with_dirs(), opt_use_korva_optimized_headers = 1; },
           {{{"-I" + r + "/x/include", "-I" + r + "/ph"}}, {"-I" + r + "/xc/include"}}},
          {"no primitives headers on VxWorks",
           LLVM,
           [=] {
             // The same paths and options as on Linux, so the missing items can only come from the
             // target system set below.
             with_dirs();
             opt_xardel = 1, opt_xardel_crypto = 1, opt_use_korva_optimized_headers = 1;
             g_target_os_kind = TARGET_OS_KIND_VXWORKS;
           },
           {{}, {"-I" + r + "/x/include", "-I" + r + "/xc/include", "-I" + r + "/ph"}}},
          {"no crypto headers without the primitives directory",
           LLVM,
           [=] { with_dirs(), g_xardel_include_dir = nullptr, opt_xardel_crypto = 1; },
           {{}, {"-I" + r + "/xc/include"}}},
          {"a directory the installation lacks is left out, the others stay",
           LLVM,
           [=] {
             // Called first because the lines after it replace two of the paths it sets. The list
             // "/v/gone:/v/include" loses its first entry and keeps the second, so existence is
             // tested entry by entry and not for the whole list.
             with_dirs();
             g_vequan_include_path = du_strdup((r + "/v/gone:" + r + "/v/include").c_str());
             opt_vequan = 2, opt_zovet = 1;
             g_zovet_include_dir = du_strdup((r + "/gone").c_str());
           },
           {{{"-I" + r + "/v/include"}}, {"-I" + r + "/v/gone", "-I" + r + "/gone"}}},
      },
      drv_push_library_include_dirs);
}

// The host GNU compiler's configured target, as the driver reads it from "g++ -v".
std::string configured_target() {
  // "g++ -v" writes to the error stream, hence the redirection. With "-n" and "p", sed prints
  // nothing but the text between "--target=" and the next space, so a compiler configured without
  // that option yields an empty string.
  return shell_output("g++ -v 2>&1 | sed -n 's/.* --target=\\([^ ]*\\).*/\\1/p'");
}

// The target's header directories, in scratch directories that stand for the system's.
class system_include_dirs : public ::testing::Test {
 protected:
  void SetUp() override {
    target = configured_target();
    // An empty target would make the target's directory the same as the include root, and the
    // tests could not tell them apart. A fatal failure in SetUp also keeps gtest from running the
    // test's body.
    ASSERT_FALSE(target.empty()) << "g++ -v names no configured target";
    root = dir("usr/include");
    // The empty string makes the target's own directory. Only "12" exists below "c++" at first, so
    // the full version 12.9.9 set further down finds no directory until a test creates one.
    for (const char* sub : {"", "/c++/12", "/c++/12/32"}) dir("usr/include/" + target + sub);
    dir("usr/include/i386-linux-gnu/c++/12");
    local = dir("usr/local/include");
    // The globals below are set after the new pass, which could otherwise clear them.
    fresh_command_pass();
    g_cxx_header_root = du_copy(root);
    g_system_include_dir = du_copy(root);
    g_local_include_dir = du_copy(local);
    // The full version and the directory's name differ on purpose of the lookup: the path that
    // comes out shows which of the two was found.
    g_gcc_version = du_strdup("12.9.9");
    g_gcc_version_dir = du_strdup("12");
  }
  // create_directories makes missing parents and accepts a directory that is already there, so the
  // calls may overlap and come in whatever order. The full path is returned for use in the
  // expectations.
  std::string dir(const std::string& name) {
    const std::string path = scratch.path + "/" + name;
    std::filesystem::create_directories(path);
    return path;
  }
  strings include_dirs() {
    return built([](argvec* cmd) { drv_push_system_include_dirs(cmd, 1); });
  }

  // gtest builds a new fixture object for every test, so a tree changed by one test, for example
  // by remove_all, is never seen by another.
  scratch_dir scratch;
  std::string target, root, local;
};

// "i_cxxsys" counts as set unless it was switched off: a C++ compile without it takes the C++
// library's target directory; switched off, the C directories only.
TEST_F(system_include_dirs, cxx_system_headers) {
  const std::string multiarch = root + "/" + target;
  struct row {
    uint8_t cxxsys;
    command_expectation expected;
  };
  // 255 is the value of a switch that was not given. It counts as set here, so the first two rows
  // both end in the C++ library's target directory, and 0 is the value that takes it away.
  const std::vector<row> rows = {
      {255,
       {{{"-isystem", local, "-isystem", root, "-isystem", multiarch, "-isystem",
          multiarch + "/c++/12"}},
        {}}},
      {1, {{{"-isystem", root, "-isystem", multiarch, "-isystem", multiarch + "/c++/12"}}, {}}},
      {0,
       {{{"-isystem", local, "-isystem", root, "-isystem", multiarch}}, {multiarch + "/c++/12"}}},
  };
  for (const row& r : rows) {
    g_cxx_mode = 1;
    opt_i_cxxsys = r.cxxsys;
    expect_command(include_dirs(), r.expected, "i_cxxsys " + std::to_string(r.cxxsys));
  }
}

TEST_F(system_include_dirs, versions_and_word_sizes) {
  const std::string multiarch = root + "/" + target;
  g_cxx_mode = 1;
  // This creates "12.9.9" together with its "32" directory. From now on the full version is found
  // and must be taken in place of "12", which still exists.
  dir("usr/include/" + target + "/c++/12.9.9/32");
  expect_command(include_dirs(),
                 {{{"-isystem", multiarch, "-isystem", multiarch + "/c++/12.9.9"}}, {}},
                 "the full version");
  // The pass goes on with only the word size changed. The target's C++ directory now gets its
  // "/32" subdirectory, and the i386 directory joins the search.
  g_target_word_size = WORD_SIZE_KIND_32;
  expect_command(
      include_dirs(),
      {{{"-isystem", root + "/i386-linux-gnu"}, {"-isystem", multiarch + "/c++/12.9.9/32"}}, {}},
      "32-bit");
  // With the full version gone, the lookup has to fall back to "12" in the same pass, so the
  // earlier find must not be remembered. In the 32-bit order the i386 directories come before the
  // include root, and "12/32" before "12".
  std::filesystem::remove_all(multiarch + "/c++/12.9.9");
  expect_command(
      include_dirs(),
      {{{"-isystem", root + "/i386-linux-gnu", "-isystem", root + "/i386-linux-gnu/c++/12"},
        {"-isystem", root, "-isystem", multiarch, "-isystem", multiarch + "/c++/12/32", "-isystem",
         multiarch + "/c++/12"}},
       {}},
      "32-bit, version directory");
}

// The steps build on one another: the C++ mode is never turned on, and what one step sets, such as
// opt_i_no_use_gcc, stays in force for the steps after it.
TEST_F(system_include_dirs, c_compiles_and_other_systems) {
  const std::string multiarch = root + "/" + target;
  expect_command(include_dirs(),
                 {{{"-isystem", local, "-isystem", root, "-isystem", multiarch}}, {}}, "C");
  // Going by the expectation, 0 is the value that leaves the host GNU compiler out: the plain
  // include root stays, and the target's directory goes.
  opt_i_no_use_gcc = 0;
  expect_command(include_dirs(), {{{"-isystem", root}}, {multiarch}},
                 "without the host GNU compiler");
  g_target_os_kind = TARGET_OS_KIND_NETBSD;
  const strings netbsd = include_dirs();
  expect_command(netbsd, {{{"-isystem", local, "-isystem", root}}, {}}, "NetBSD");
  // The check above asks that the root be present; this one adds that it is not listed a second
  // time.
  EXPECT_EQ(std::count(netbsd.begin(), netbsd.end(), root), 1);
  g_target_os_kind = TARGET_OS_KIND_WINNT;
  // On this target the directories come from the environment variable, split at ":", and take the
  // place of the include root. The local directory still goes before them.
  setenv("INCLUDE", "/w1:/w2", 1);
  expect_command(include_dirs(),
                 {{{"-isystem", local, "-isystem", "/w1", "-isystem", "/w2"}}, {root}}, "Windows");
  // The environment belongs to the whole process, so the variable must not outlive this test.
  unsetenv("INCLUDE");
}

TEST_F(system_include_dirs, classic_gnu_directories) {
  // SetUp has already begun a pass, so this one starts over in the classic family, and the
  // directories the test needs are set after it.
  fresh_command_pass(CLASSIC);
  const std::string gcc = dir("gcc");
  const std::string gcc_include = dir("gcc/include");
  const std::string fixed = dir("gcc/include-fixed");
  const std::string prefix_include = dir("prefix/include");
  const std::string clang = dir("clang/include");
  g_gcc_include_dir = du_copy(gcc_include);
  g_gcc_include_fixed_dir = du_copy(fixed);
  // The prefix is set without "include": the driver adds "/include/" itself, which is why the
  // expected path below carries a "/" at its end.
  g_gcc_prefix = du_copy(scratch.path + "/prefix");
  opt_i_no_use_gcc = 0;
  expect_command(
      include_dirs(),
      {{{"-isystem", gcc_include, "-isystem", fixed}, {"-isystem", prefix_include + "/"}}, {}},
      "GNU directories");
  // In this mode the resource directory's "include" replaces GCC's own header directory, but GCC's
  // "include-fixed" stays in the search.
  opt_use_clang_env = 1;
  g_clang_resource_dir = du_copy(scratch.path + "/clang");
  expect_command(include_dirs(), {{{"-isystem", clang}, {"-isystem", fixed}}, {gcc_include}},
                 "Clang environment");
}

// An optimiser value travels behind its own "-mllvm", while "-floopopt-pipeline=" is an option of
// the front end and goes without one. By default the two agree on level 1 and "light". A
// "-loopopt" from the user, with or without a level, suppresses both, even when g_loopopt_full
// asks for the full pipeline.
TEST(fragments, mllvm_option_groups) {
  const auto with_mllvm = [](argvec* cmd) { drv_push_mllvm_opt_groups(cmd, "src/a.c", true); };
  run_command_cases(
      {
          {"nothing",
           LLVM,
           [] {},
           {{{"-mllvm", "-loopopt=1", "-floopopt-pipeline=light", "-mllvm",
              "-disable-hir-generate-vequan-call"}},
            {"-enable-dtrans", "-x86-*", "-korva-opt-report*"}}},
          {"the full loop optimiser",
           LLVM,
           [] { g_loopopt_full = 1; },
           {{{"-mllvm", "-loopopt", "-floopopt-pipeline=full"}},
            {"-loopopt=1", "-floopopt-pipeline=light"}}},
          {"a loop optimiser level given",
           LLVM,
           [] { opt_mllvm = list_of({"-loopopt=2"}); },
           {{{"-mllvm", "-disable-hir-generate-vequan-call"}},
            {"-loopopt*", "-floopopt-pipeline=*"}}},
          {"a level given beats the full optimiser",
           LLVM,
           [] { g_loopopt_full = 1, opt_mllvm = list_of({"-loopopt"}); },
           {{}, {"-loopopt*", "-floopopt-pipeline=*"}}},
          {"a SPIR device compile keeps the light level",
           LLVM,
           [] {
             // The user's level would normally suppress the driver's own, but for this
             // architecture level 1 and "light" come all the same. The memory layout setting,
             // which gives "-enable-dtrans" in the next row, is ignored here too.
             opt_mllvm = list_of({"-loopopt=2"});
             g_target.arch = TRIPLE_ARCH_KIND_SPIR64;
             opt_fopenmp_target_loopopt = 1, opt_fopenmp_target_simd = 1;
             opt_opt_mem_layout_trans = 3;
           },
           {{{"-mllvm", "-loopopt=1", "-floopopt-pipeline=light"}}, {"-enable-dtrans"}}},
          {"data layout transformations",
           LLVM,
           [] { opt_opt_mem_layout_trans = 3; },
           {{{"-mllvm", "-enable-dtrans", "-mllvm", "-enable-npm-dtrans", "-mllvm",
              "-dtrans-mem-layout-level=3", "-mllvm", "-dtrans-outofboundsok=false"},
             {"-mllvm", "-spill-freq-boost=true", "-mllvm", "-loopopt=1"}},
            {}}},
          {"branch alignment",
           LLVM,
           [] {
             // The list is joined with "+" into one value, "jcc+fused". The 32-byte switch brings
             // a prefix size of 5 with it, unless opt_mpad_max_prefix_size gives another, as the
             // next row does with 3.
             opt_malign_branch = list_of({"jcc", "fused"});
             opt_mbranches_within_32B_boundaries = 1;
             opt_malign_branch_boundary = 64;
           },
           {{{"-mllvm", "-x86-align-branch=jcc+fused", "-mllvm",
              "-x86-branches-within-32B-boundaries", "-mllvm", "-x86-pad-max-prefix-size=5",
              "-mllvm", "-x86-align-branch-boundary=64"}},
            {}}},
          {"a prefix size given",
           LLVM,
           [] { opt_mbranches_within_32B_boundaries = 1, opt_mpad_max_prefix_size = 3; },
           {{{"-x86-pad-max-prefix-size=3"}}, {"-x86-pad-max-prefix-size=5"}}},
          {"vectoriser off",
           LLVM,
           [] { opt_vec = 0; },
           {{{"-mllvm", "-disable-hir-vec-dir-insert", "-mllvm", "-enable-o0-vectorization=false",
              "-mllvm", "-vplan-driver=false", "-mllvm", "-vplan-driver-hir=false"}},
            {}}},
          {"the MCU target does not vectorise",
           LLVM,
           [] { g_embedded_target_flags = 1; },
           {{{"-vplan-driver=false"}}, {}}},
          {"vectoriser choices",
           LLVM,
           [] {
             // The matmul choice shows by what is missing, the "-disable-hir-generate-vequan-call"
             // value that the default row has. opt_fvec_remainder_loops at 0 turns off two values,
             // the masked and the non-masked remainder.
             opt_qopt_matmul = 1, opt_qopt_multiple_gather_scatter_by_shuffles = 0;
             opt_qopt_dynamic_align = 1, opt_fvec_remainder_loops = 0;
           },
           {{{"-mllvm", "-vplan-vls-level=never", "-mllvm", "-vplan-enable-peeling=true"},
             {"-mllvm", "-vplan-enable-masked-vectorized-remainder=false", "-mllvm",
              "-vplan-enable-non-masked-vectorized-remainder=false"}},
            {"-disable-hir-generate-vequan-call", "-vplan-enable-masked-variant=*"}}},
          {"an unroll count",
           LLVM,
           [] { opt_O = OPT_LEVEL_KIND_O2, opt_funroll_loops = 4; },
           {{{"-hir-general-unroll-max-factor=4"}, {"-mllvm", "-unroll-full-max-count=4"}}, {}}},
          {"no unroll count at O0",
           LLVM,
           [] { opt_O = OPT_LEVEL_KIND_O0, opt_funroll_loops = 4; },
           {{}, {"-unroll-max-count=*"}}},
          {"streaming stores",
           LLVM,
           [] { opt_qopt_streaming_stores = 1; },
           {{{"-mllvm", "-hir-nontemporal-cacheline-count=0", "-mllvm",
              "-vplan-enable-peeling=true"}},
            {}}},
          {"streaming stores with alignment given",
           LLVM,
           [] { opt_qopt_streaming_stores = 1, opt_qopt_dynamic_align = 0; },
           {{{"-mllvm", "-vplan-enable-peeling=false"},
             {"-mllvm", "-hir-nontemporal-cacheline-count=0"}},
            {"-vplan-enable-peeling=true"}}},
          {"aggressive prefetching",
           LLVM,
           [] { opt_opt_prefetch = 5, opt_opt_prefetch_distance = 2; },
           {{{"-hir-prefetching-skip-non-modified-regions", "-mllvm",
              "-hir-prefetching-enable-indirect-prefetching", "-mllvm",
              "-hir-prefetching-iteration-distance=2"}},
            {"-disable-hir-prefetching"}}},
          {"other limits",
           LLVM,
           [] {
             // The expected order is the driver's and not that of these assignments: the
             // loop-carried dependence value comes out first although it is set last.
             opt_qopt_for_throughput = 1, opt_qoverride_limits = 1, opt_global_hoist = 0;
             opt_vec_threshold = 50, opt_qopt_assume_no_loop_carried_dep = 1;
           },
           {{{"-hir-dd-test-assume-no-loop-carried-dep=1"},
             {"-mllvm", "-vec-threshold=50", "-mllvm", "-throughput-opt=2", "-mllvm",
              "-hir-cost-model-throttling=0", "-mllvm", "-global-loads-unsafe"}},
            {}}},
      },
      with_mllvm);
}

// The link step's groups: the values alone, no front-end option.
TEST(fragments, link_step_groups) {
  // The last argument is the one difference from with_mllvm that matters to the form of the items:
  // false drops the "-mllvm" before the values as well as the pipeline option.
  const auto for_link = [](argvec* cmd) { drv_push_mllvm_opt_groups(cmd, "a.out", false); };
  run_command_cases(
      {
          {"nothing",
           LLVM,
           [] {},
           {{{"-loopopt=1", "-disable-hir-generate-vequan-call"}},
            {"-mllvm", "-floopopt-pipeline=*"}}},
          {"the full loop optimiser",
           LLVM,
           [] { g_loopopt_full = 1, opt_vec = 0; },
           {{{"-loopopt", "-disable-hir-generate-vequan-call", "-disable-hir-vec-dir-insert"}},
            {"-mllvm", "-floopopt-pipeline=*"}}},
      },
      for_link);
}

// The integrated assembler takes the groups but not the front end's pipeline option.
TEST(fragments, groups_of_the_integrated_assembler) {
  fresh_command_pass();
  const strings out = built([](argvec* cmd) {
    // The item has to be in the command before the groups are pushed. The call passes true as for
    // the front end, so the driver must tell the assembler's command apart by other means than
    // that argument.
    av_push(cmd, "-cc1as", INPUT_KIND_DRIVER_OPTION);
    drv_push_mllvm_opt_groups(cmd, "a.s", true);
  });
  expect_command(out, {{{"-cc1as", "-mllvm", "-loopopt=1", "-mllvm"}}, {"-floopopt-pipeline=*"}},
                 "-cc1as");
}

// The full pipeline's switch stays out of the command echo, with its "-mllvm".
TEST(fragments, full_loop_optimiser_is_hidden) {
  fresh_command_pass();
  g_loopopt_full = 1;
  argvec cmd{};
  drv_push_mllvm_opt_groups(&cmd, "a.c", true);
  // Items 0 to 2 are read below: "-mllvm", "-loopopt" and the pipeline option. A shorter command
  // must end the test before that.
  ASSERT_GE(cmd.count, 3u);
  EXPECT_EQ(str(cmd.items[1]), "-loopopt");
  // The value and its "-mllvm" must carry the flag together. If only the value were hidden, the
  // echo would show an "-mllvm" that seems to take the next item as its value. Item 2, the
  // pipeline option, stays visible.
  EXPECT_EQ(av_item_flag(&cmd, 0), ITEM_FLAG_KIND_DRIVER_MADE);
  EXPECT_EQ(av_item_flag(&cmd, 1), ITEM_FLAG_KIND_DRIVER_MADE);
  EXPECT_NE(av_item_flag(&cmd, 2), ITEM_FLAG_KIND_DRIVER_MADE);
  av_free(&cmd);
}

TEST(fragments, optimisation_report) {
  const auto report = [](const char* source, bool with_mllvm) {
    // The returned lambda outlives this call, so it captures the source pointer and the flag by
    // value; a capture by reference would dangle.
    return [=](argvec* cmd) { drv_push_opt_report_opts(cmd, source, with_mllvm); };
  };
  // Both settings are needed. The first row has a level but no request to save a record, and gets
  // nothing; the "no level" row has the request alone and gets just the emitter and the register
  // allocation report.
  const auto asked = [] { opt_fsave_optimization_record = 1, opt_qopt_report = 2; };
  // The report's name is made from the source without its directory and with a new extension:
  // "src/a.c" gives "a.optrpt", and with the output directory "out" it is "out/a.optrpt". A file
  // named by the user is passed on unchanged. The level changes the inline report's mask as well:
  // 1 gives 0x19, 2 gives 0x2819 and 3 gives 0xf859.
  run_command_cases(
      {
          {"not asked for", LLVM, [] { opt_qopt_report = 2; }, {{}, {"-korva-*", "-mllvm"}}},
          {"medium",
           LLVM,
           asked,
           {{{"-mllvm", "-korva-opt-report-emitter=ir", "-mllvm", "-enable-ra-report", "-mllvm",
              "-korva-opt-report=medium", "-mllvm", "-korva-ra-spillreport=medium", "-mllvm",
              "-inline-report=0x2819", "-mllvm", "-korva-opt-report-file=a.optrpt"}},
            {}}},
          {"into the output directory",
           LLVM,
           [=] { asked(), g_output_dir = du_strdup("out"); },
           {{{"-korva-opt-report-file=out/a.optrpt"}}, {}}},
          {"a report file given",
           LLVM,
           [=] { asked(), opt_qopt_report_file = du_strdup("stderr"); },
           {{{"-korva-opt-report-file=stderr"}}, {}}},
          {"high",
           LLVM,
           [] { opt_fsave_optimization_record = 1, opt_qopt_report = 3; },
           {{{"-korva-ra-spillreport=high", "-mllvm", "-inline-report=0xf859"}}, {}}},
          {"low",
           LLVM,
           [] { opt_fsave_optimization_record = 1, opt_qopt_report = 1; },
           {{{"-inline-report=0x19"}}, {}}},
          {"no level",
           LLVM,
           [] { opt_fsave_optimization_record = 1; },
           {{{"-mllvm", "-korva-opt-report-emitter=ir", "-mllvm", "-enable-ra-report"}},
            {"-korva-opt-report=*", "-korva-opt-report-file=*"}}},
      },
      report("src/a.c", true));
  // For the link step the name is not made from "a.out" but is the fixed "ipo_out.optrpt", and the
  // values come without "-mllvm".
  run_command_cases({{"the link step's report",
                      LLVM,
                      asked,
                      {{{"-korva-opt-report-file=ipo_out.optrpt"}}, {"-mllvm"}}}},
                    report("a.out", false));
  // A null source must neither crash nor lose the file item; it falls back to the link step's name
  // even though "-mllvm" is wanted here.
  run_command_cases({{"no source", LLVM, asked, {{{"-korva-opt-report-file=ipo_out.optrpt"}}, {}}}},
                    report(nullptr, true));
}

}  // namespace
