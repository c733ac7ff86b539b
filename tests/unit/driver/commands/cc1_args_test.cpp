// The argument groups of the front end's "-cc1" command: dependent libraries, the action, the
// compatibility and diagnostics arguments, target features, dependency files, the math-library
// attributes, optimisation, sanitizers, the input language and the standard.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "commands/cc1_args.h"
#include "driver/command_checks.h"
#include "support/text.h"

namespace {

// Checks the builders of the front end's arguments one at a time, without starting a program. Most
// tests hand run_command_cases a table whose rows hold a name, a driver family, a change of
// settings, the items expected in groups and the patterns that must be absent. Tests that need the
// exact output, or a look at a global afterwards, loop over their own rows: fresh pass, change,
// build, compare. The settings are globals read by the builders, so a change only counts when it
// is made after the reset and before the build.
const auto* g_env = ::testing::AddGlobalTestEnvironment(new driver_env);

// Short names for the family column of the tables below.
constexpr driver_family_kind LLVM = DRIVER_FAMILY_KIND_LLVM;
constexpr driver_family_kind CLASSIC = DRIVER_FAMILY_KIND_CLASSIC;

// Called first in a row's change, so that the options after it are set on a pass already prepared
// for Windows.
void windows_target() { td_init_target(TARGET_KIND_WINDOWS); }

TEST(cc1_args, dependent_libraries) {
  // The number of the runtime picks the names: 3 gives libcmt and libmmt, 1 gives msvcrt and
  // libmmd, 8 gives msvcrtd. The support library libkvrcmt needs g_support_lib_allowed as well.
  // With no runtime chosen "oldnames" is still asked for, and the absent pattern, which has no
  // star, guards against an option with nothing after the equals sign.
  run_command_cases(
      {
          {"not for Linux", LLVM, [] { opt_runtime_library = 3; }, {{}, {"--dependent-lib=*"}}},
          {"the static runtime",
           LLVM,
           [] { windows_target(), opt_runtime_library = 3; },
           {{{"--dependent-lib=libcmt", "--dependent-lib=libmmt", "--dependent-lib=oldnames",
              "--dependent-lib=tesvar_dispmt", "--dependent-lib=libdecimal",
              "--dependent-lib=tendrakrts"}},
            {"--dependent-lib=libkvrc*", "--dependent-lib=libmatmul"}}},
          {"the static runtime with the support library",
           LLVM,
           [] { windows_target(), opt_runtime_library = 3, g_support_lib_allowed = 1; },
           {{{"--dependent-lib=libcmt", "--dependent-lib=libkvrcmt", "--dependent-lib=libmmt",
              "--dependent-lib=oldnames", "--dependent-lib=tesvar_dispmt"}},
            {}}},
          {"the debug DLL runtime without the compiler's libraries",
           LLVM,
           [] {
             // The support library is allowed here, so its absence must come from the exclusions
             // on the next line.
             windows_target(), opt_runtime_library = 8, g_support_lib_allowed = 1;
             // The exclusions are bits and can be combined. Together they remove the libkvrc, libm
             // and tesvar_ names, while msvcrtd, oldnames and libdecimal stay.
             opt_no_korva_lib =
                 NO_KORVA_LIB_KIND_KVRC | NO_KORVA_LIB_KIND_KVMF | NO_KORVA_LIB_KIND_TESVAR,
             opt_i_tendrak = 0;
           },
           {{{"--dependent-lib=msvcrtd", "--dependent-lib=oldnames", "--dependent-lib=libdecimal"}},
            {"--dependent-lib=libkvrc*", "--dependent-lib=libm*", "--dependent-lib=tesvar_*",
             "--dependent-lib=tendrakrts"}}},
          {"OpenMP and matrix multiply",
           LLVM,
           [] {
             // OpenMP adds libkvomp5md and the matrix option adds libmatmul, which the first
             // Windows row expects to be absent. With opt_i_no_veclib at 0 no tesvar_ library is
             // expected.
             windows_target(), opt_runtime_library = 1, opt_fopenmp = OPENMP_KIND_ON, opt_qopt_matmul = 1,
                               opt_i_no_veclib = 0;
           },
           {{{"--dependent-lib=msvcrt", "--dependent-lib=libmmd", "--dependent-lib=oldnames",
              "--dependent-lib=libdecimal", "--dependent-lib=libkvomp5md",
              "--dependent-lib=tendrakrts", "--dependent-lib=libmatmul"}},
            {"--dependent-lib=tesvar_*"}}},
          {"no runtime chosen",
           LLVM,
           [] { windows_target(); },
           {{{"--dependent-lib=oldnames"}}, {"--dependent-lib="}}},
      },
      drv_push_dependent_libs);
}

// Compares the full output of the builder, so each row also proves that no second action is added.
TEST(cc1_args, action) {
  struct row {
    const char* what;
    std::function<void()> given;
    // The kind of the input can outweigh the phase: assembler source that needs preprocessing
    // gives "-E" even when an object is wanted.
    input_kind kind;
    strings expected;
  };
  // Several rows set two things to show which one wins. Verifying a precompiled header beats
  // creating one, and opt_use_asm turns an object compile into "-S". With LTO the output becomes
  // IR, as text for an assembly request and as bitcode for an object. The unbundling pass asks for
  // bitcode with use lists even though the request was for text.
  const std::vector<row> rows = {
      {"object", [] {}, INPUT_KIND_C, {"-emit-obj"}},
      {"verify a precompiled header",
       [] { opt_verify_pch = 1, opt_pch = 1; },
       INPUT_KIND_C,
       {"-verify-pch"}},
      {"create a precompiled header", [] { opt_pch = 1; }, INPUT_KIND_C_HEADER, {"-emit-pch"}},
      {"dependencies only", [] { g_last_phase = PHASE_KIND_DEPENDENCIES; }, INPUT_KIND_C,
       {"-Eonly"}},
      {"preprocess without line markers",
       [] { g_last_phase = PHASE_KIND_PREPROCESS, opt_EP = 1; },
       INPUT_KIND_C,
       {"-E", "-P"}},
      {"assembler source to an object", [] {}, INPUT_KIND_ASM_CPP, {"-E"}},
      {"standard input assembler source", [] {}, INPUT_KIND_STDIN_ASM_CPP, {"-E"}},
      {"IR text", [] { g_last_phase = PHASE_KIND_ASSEMBLY, opt_emit_llvm = 1; }, INPUT_KIND_C,
       {"-emit-llvm"}},
      {"IR text in the unbundling pass",
       [] { g_last_phase = PHASE_KIND_ASSEMBLY, opt_emit_llvm = 1, g_pass_state = 1; },
       INPUT_KIND_C,
       {"-emit-llvm-bc", "-emit-llvm-uselists"}},
      {"device IR",
       [] { g_device_ir_compile = 1; },
       INPUT_KIND_C,
       {"-emit-llvm-bc", "-emit-llvm-uselists"}},
      {"assembly", [] { g_last_phase = PHASE_KIND_ASSEMBLY; }, INPUT_KIND_C, {"-S"}},
      {"assembly through use-asm", [] { opt_use_asm = 1; }, INPUT_KIND_C, {"-S"}},
      {"assembly with LTO", [] { g_last_phase = PHASE_KIND_ASSEMBLY, opt_flto = LTO_KIND_FULL; },
       INPUT_KIND_C, {"-emit-llvm"}},
      {"syntax only", [] { g_last_phase = PHASE_KIND_SYNTAX_ONLY; }, INPUT_KIND_C,
       {"-fsyntax-only"}},
      {"object with LTO", [] { opt_flto = LTO_KIND_THIN; }, INPUT_KIND_C, {"-emit-llvm-bc"}},
  };
  for (const row& r : rows) {
    fresh_command_pass();
    r.given();
    EXPECT_EQ(built([&](argvec* cmd) { drv_push_cc1_action(cmd, r.kind); }), r.expected) << r.what;
  }
}

TEST(cc1_args, compatibility_options) {
  // The object name shows up again in "-fms-debug-info-obj-file=" in the Windows rows, unless an
  // output name given by the user takes its place.
  const auto compat = [](argvec* cmd) { drv_push_compat_options(cmd, "obj/a.o"); };
  // A GNU version is stored as major times 100, plus minor times 10, plus patch, and written with
  // two digits each for minor and patch. So 1220 is 12.2.0 and becomes 120200 in the classic
  // family. The largest 32-bit value splits into 21474836, 4 and 7 and becomes 214748360407, which
  // no longer fits in 32 bits. The LLVM family writes 40201 for 1220, and nothing for 310, which
  // is 3.1.0.
  run_command_cases(
      {
          {"a plain C compile",
           LLVM,
           [] { opt_gcc_version = 1220; },
           {{{"-fkorva-compatibility", "--gnu_version=40201", "-fgnuc-version=4.2.1",
              "-fheinous-gnu-extensions", "-mconstructor-aliases", "-funwind-tables=2",
              "-nostdsysteminc", "-nobuiltininc", "-fobjc-runtime=gcc"},
             {"-ferror-limit", "19"}},
            {"-fexceptions", "-fcxx-exceptions", "-fno-rtti", "-pedantic", "-fms-*",
             "-fdefault-calling-conv=*"}}},
          {"no GNU version before 3.2",
           LLVM,
           [] { opt_gcc_version = 310; },
           {{{"-fkorva-compatibility", "-fgnuc-version=4.2.1"}}, {"--gnu_version=*"}}},
          {"the GNU version in the classic family",
           CLASSIC,
           [] { opt_gcc_version = 1220; },
           {{{"--gnu_version=120200"}}, {}}},
          {"a GNU version too large for 32 bits",
           CLASSIC,
           [] { opt_gcc_version = 2147483647; },
           {{{"--gnu_version=214748360407"}}, {}}},
          {"a GNU compatibility version given",
           LLVM,
           [] { opt_fgnuc_version = du_strdup("5.1"); },
           {{{"-fgnuc-version=5.1"}}, {"-fgnuc-version=4.2.1"}}},
          {"C++ without RTTI and exceptions",
           LLVM,
           [] { g_cxx_mode = 1, g_source_language = 2, opt_frtti = 0, opt_fexceptions = 0; },
           {{{"-nobuiltininc", "-fno-rtti", "-fobjc-runtime=gcc"}},
            {"-fexceptions", "-fcxx-exceptions"}}},
          {"C++ by default",
           LLVM,
           [] { g_cxx_mode = 1, g_source_language = 2; },
           {{{"-nobuiltininc", "-fcxx-exceptions", "-fexceptions", "-fobjc-runtime=gcc"}},
            {"-fno-rtti"}}},
          {"C++ with fexceptions",
           LLVM,
           [] { g_cxx_mode = 1, g_source_language = 2, opt_fexceptions = 1; },
           {{{"-nobuiltininc", "-fexceptions", "-fcxx-exceptions", "-fobjc-runtime=gcc"}}, {}}},
          {"C with C++ exception handling",
           LLVM,
           [] { g_cxx_mode = 1, g_source_language = 1; },
           {{{"-nobuiltininc", "-fobjc-runtime=gcc"}}, {"-fcxx-exceptions"}}},
          {"language options",
           LLVM,
           [] {
             // Switching asynchronous unwind tables off removes "-funwind-tables=2", which the
             // plain compile has.
             opt_fpermissive = 1, opt_ggnu_pubnames = 1, opt_fasynchronous_unwind_tables = 0;
             opt_strict_ansi = 1, opt_funsigned_char = 1, opt_fmerge_all_constants = 1;
             // With opt_nostdinc set, the row expects both "-nostdsysteminc" and "-nobuiltininc"
             // to be gone, although the plain compile has them.
             opt_foperator_names = 0, opt_nostdinc = 1, opt_nostdincxx = 1;
             opt_faligned_allocation = 0, opt_trigraphs = 1, opt_fkeep_static_consts = 1;
             // The value 9 selects the regcall convention as the default one; the plain compile
             // has no "-fdefault-calling-conv" at all.
             opt_fassume_sane_operator_new = 0, opt_regcall = 9;
           },
           {{{"-gnu-permissive", "-fheinous-gnu-extensions", "-ggnu-pubnames",
              "-mconstructor-aliases", "-pedantic", "-fno-signed-char", "-fmerge-all-constants",
              "-fno-operator-names", "-nostdinc++", "-fno-aligned-allocation",
              "-fobjc-runtime=gcc"},
             {"-ftrigraphs", "-fdefault-calling-conv=regcall", "-fkeep-static-consts",
              "-fno-assume-sane-operator-new"}},
            {"-funwind-tables=2", "-nostdsysteminc", "-nobuiltininc"}}},
          {"diagnostics",
           LLVM,
           [] {
             // Some of these options are numbers that become words or values: category 2 is
             // written as "id" and format 3 as "vi", each as an item of its own after the option.
             opt_fdiagnostics_show_option = 0, opt_fcolor_diagnostics = 1;
             opt_fdiagnostics_show_category = 2, opt_fdiagnostics_format = 3, opt_falias = 1;
             // A short wchar_t is also made unsigned, and the next row shows the opposite pair,
             // int and signed.
             opt_fshort_wchar = 1, opt_fshow_column = 0, opt_ftemplate_depth = 500,
             opt_fmax_errors = 5;
             opt_fms_compatibility = 1, opt_fuse_line_directives = 1;
           },
           {{{"-fobjc-runtime=gcc", "-fno-diagnostics-show-option", "-fcolor-diagnostics",
              "-fdiagnostics-show-category", "id", "-fdiagnostics-format", "vi",
              "-fargument-noalias", "-fwchar-type=short", "-fno-signed-wchar", "-fno-show-column",
              "-ftemplate-depth", "500", "-ferror-limit", "5", "-fms-compatibility",
              "-fuse-line-directives"}},
            {}}},
          {"wide characters as int, no colours",
           LLVM,
           [] { opt_fshort_wchar = 0, opt_fcolor_diagnostics = 0; },
           {{{"-fwchar-type=int", "-fsigned-wchar"}}, {"-fcolor-diagnostics"}}},
          {"a Windows C++ compile",
           LLVM,
           [] {
             // The compatibility version is a code: 9 is written as 19.00 and 8, in the next row,
             // as 18.00. A code without a name, such as 12 further down, gives no version option,
             // while the other Microsoft options remain.
             windows_target(), g_cxx_mode = 1, g_source_language = 2;
             // On Windows, switching RTTI off gives "-fno-rtti-data"; the plain "-fno-rtti" must
             // not appear.
             opt_frtti = 0, opt_msvc_version = 9, opt_g = 1, opt_EH_externc = 1;
           },
           {{{"-fkorva-compatibility", "-Wno-c++11-narrowing"},
             {"-D_HAS_EXCEPTIONS=1", "-nostdsysteminc"},
             {"-fno-rtti-data", "-fcxx-exceptions", "-fexceptions", "-fexternc-nounwind"},
             {"-ferror-limit", "19", "-fdeprecated-macro", "-fms-extensions",
              "-fms-compatibility-version=19.00", "-fdelayed-template-parsing",
              "-fms-debug-info-file-type=pdb", "-fms-debug-info-obj-file=obj/a.o"}},
            {"-fgnuc-version=*", "-fno-threadsafe-statics", "-fno-rtti"}}},
          {"an older Windows compatibility version",
           LLVM,
           [] {
             // Version 8 brings "-fno-threadsafe-statics", which version 9 must not have, and
             // strict ANSI takes "-fms-extensions" away. The output name "o/" replaces the object
             // name passed by the caller.
             windows_target(), opt_msvc_version = 8, opt_strict_ansi = 1,
                               opt_Fo_kind = OUTPUT_NAME_KIND_FILE, opt_Fo = du_strdup("o/");
           },
           {{{"-fms-compatibility-version=18.00", "-fno-threadsafe-statics"},
             {"-fms-debug-info-obj-file=o/"}},
            {"-fms-extensions", "-D_HAS_EXCEPTIONS=1"}}},
          {"_HAS_EXCEPTIONS defined on the command line",
           LLVM,
           [] {
             // When the user has already defined the macro, the driver must not add its own
             // definition beside it.
             windows_target(), g_cxx_mode = 1, opt_msvc_version = 9, g_has_exceptions_defined = 1;
           },
           {{}, {"-D_HAS_EXCEPTIONS=1"}}},
          {"a Windows compatibility version without a name",
           LLVM,
           [] { windows_target(), opt_msvc_version = 12; },
           {{{"-fdeprecated-macro", "-fms-extensions", "-fdelayed-template-parsing"}},
            {"-fms-compatibility-version=*"}}},
      },
      compat);
}

// The install root is a global prepared outside this test, so the test replaces it for two builds
// and then puts it back.
TEST(cc1_args, header_base_path_needs_the_install_root) {
  fresh_command_pass();
  windows_target();
  // Only the pointer is kept. The string it points to must stay allocated, because it is put back
  // at the end.
  char* saved = g_install_root;
  g_install_root = du_strdup("/opt/k");
  // The object name may be null in this call; only the header path is of interest.
  expect_command(built([](argvec* cmd) { drv_push_compat_options(cmd, nullptr); }),
                 {{{"-header-base-path", "/opt/k"}}, {}}, "install root known");
  g_install_root = nullptr;
  expect_command(built([](argvec* cmd) { drv_push_compat_options(cmd, nullptr); }),
                 {{}, {"-header-base-path"}}, "install root not known");
  // Later tests in the same process rely on the real install root.
  g_install_root = saved;
}

// A malformed version is reported and the build of the command still completes, which is why both
// the message and the items can be examined.
TEST(cc1_args, invalid_gnu_compatibility_version) {
  fresh_command_pass();
  opt_fgnuc_version = du_strdup("abc");
  // Declared outside, because the inner function runs while messages are being captured and its
  // result is needed afterwards.
  strings out;
  const std::string err =
      messages_of([&] { out = built([](argvec* cmd) { drv_push_compat_options(cmd, nullptr); }); });
  EXPECT_NE(err.find("invalid argument for option '-fgnuc-version'"), std::string::npos) << err;
  // The option is left out altogether: the default 4.2.1 does not replace the bad value.
  expect_command(out, {{}, {"-fgnuc-version=*"}}, "invalid version");
}

TEST(cc1_args, target_features) {
  fresh_command_pass();
  // The sign is part of the feature's name, so it has to come through unchanged, with a
  // "-target-feature" of its own before each entry.
  argvec features = list_of({"+avx2", "-sse"});
  EXPECT_EQ(built([&](argvec* cmd) { drv_push_target_features(cmd, &features); }),
            (strings{"-target-feature", "+avx2", "-target-feature", "-sse"}));
}

TEST(cc1_args, dependency_files) {
  // Answers a builder for one dependency name. The name is captured by value because the returned
  // function is called after this one has ended.
  const auto deps = [](const char* dep_name) {
    return [=](argvec* cmd) { drv_push_dependency_file_opts(cmd, "src/a.c", dep_name); };
  };
  // With a null dependency name the file and target names come from the source: "src/a.c" gives
  // the target "a.o" and, for MD, the file "a.d", both without the folder. When only dependencies
  // are wanted and no file is named, they go to standard output, written as "-".
  run_command_cases(
      {
          {"not asked for", LLVM, [] {}, {{}, {"-dependency-file", "-MT"}}},
          {"dependencies only, to standard output",
           LLVM,
           [] { g_last_phase = PHASE_KIND_DEPENDENCIES; },
           {{{"-dependency-file", "-", "-MT", "a.o", "-sys-header-deps"}}, {"-MG", "-MP"}}},
          {"targets of MQ and MT",
           LLVM,
           [] {
             // Targets given by the user replace the default "a.o", and those of MQ come before
             // those of MT.
             g_last_phase = PHASE_KIND_DEPENDENCIES, opt_MQ = list_of({"a"}), opt_MT = list_of({"b"});
           },
           {{{"-dependency-file", "-", "-MT", "a", "-MT", "b", "-sys-header-deps"}}, {"a.o"}}},
          {"a named dependency file",
           LLVM,
           [] {
             // opt_MM leaves system headers out, so "-sys-header-deps" must be missing here,
             // unlike in the rows around it.
             g_last_phase = PHASE_KIND_DEPENDENCIES, opt_MF = du_strdup("x.d"), opt_MM = 1, opt_MG = 1,
             opt_MP = 1;
           },
           {{{"-dependency-file", "x.d", "-MT", "a.o", "-MG", "-MP"}}, {"-sys-header-deps"}}},
          {"MD beside the object",
           LLVM,
           [] { opt_MD = 1; },
           {{{"-dependency-file", "a.d", "-MT", "a.o", "-sys-header-deps"}}, {}}},
      },
      deps(nullptr));
  // With a name from the compile, MD uses "out/a.d" both as the file and as the "-MT" target. When
  // only dependencies are wanted, the name is just the file, and the target stays "a.o".
  run_command_cases(
      {
          {"MD with the compile's dependency name",
           LLVM,
           [] { opt_MD = 1; },
           {{{"-dependency-file", "out/a.d", "-MT", "out/a.d"}}, {}}},
          {"dependencies only into the output name",
           LLVM,
           [] { g_last_phase = PHASE_KIND_DEPENDENCIES; },
           {{{"-dependency-file", "out/a.d", "-MT", "a.o"}}, {}}},
      },
      deps("out/a.d"));
}

TEST(cc1_args, math_library_attributes) {
  // Everything ends up in a single item. The user's attributes come first, then a blank, then the
  // short-vector part, which ends in "true" for the plain option or in the function names when a
  // list is given.
  run_command_cases(
      {
          {"nothing", LLVM, [] {}, {{}, {"-mGLOB_kvmf_attr=*"}}},
          {"attributes",
           LLVM,
           [] { opt_fkvmf_attr = du_strdup("max-error=1"); },
           {{{"-mGLOB_kvmf_attr=max-error=1"}}, {}}},
          {"the short-vector library",
           LLVM,
           [] { opt_fkvmf_use_tesvar = 1; },
           {{{"-mGLOB_kvmf_attr=use-tesvar:true"}}, {}}},
          {"attributes and a function list",
           LLVM,
           [] {
             opt_fkvmf_attr = du_strdup("max-error=1"),
             opt_fkvmf_use_tesvar_list = du_strdup("sin,cos");
           },
           {{{"-mGLOB_kvmf_attr=max-error=1 use-tesvar:sin,cos"}}, {}}},
      },
      drv_push_math_attr_opts);
}

TEST(cc1_args, optimisation_options) {
  // The source name is the same for all rows; only the settings vary.
  const auto optimisation = [](argvec* cmd) { drv_push_optimization_opts(cmd, "a.c"); };
  // The level is a code and not the number after "-O": 1 gives "-O0", 3 gives "-O1", 7 gives "-O2"
  // and 8 gives "-O3". Function alignment is passed as a power of two, rounded down: 64 is 2 to
  // the 6th and gives 6, while 24 lies between 16 and 32 and gives 4.
  run_command_cases(
      {
          {"nothing",
           LLVM,
           [] {},
           {{{"-mllvm", "-loopopt=1"}},
            {"-O*", "-vectorize-*", "-flto*", "-fveclib=*", "-fno-inline*"}}},
          {"O2 with the short-vector library",
           LLVM,
           [] { opt_llvm_opt_level = 7, opt_fveclib = du_strdup("TESVAR"); },
           {{{"-O2", "-vectorize-loops", "-vectorize-slp", "-fveclib=TESVAR", "-mllvm",
              "-loopopt=1"}},
            {}}},
          {"no vectoriser",
           LLVM,
           [] {
             // Even at the highest level shown, opt_vec at 0 removes both vectoriser options, and
             // the row expects no "-fveclib=" although a library is named.
             opt_llvm_opt_level = 8, opt_vec = 0, opt_fveclib = du_strdup("TESVAR"),
             opt_i_no_veclib = 0;
           },
           {{{"-O3", "-mllvm"}}, {"-vectorize-*", "-fveclib=*"}}},
          {"O1 does not vectorise",
           LLVM,
           [] { opt_llvm_opt_level = 3; },
           {{{"-O1"}}, {"-vectorize-*"}}},
          {"thin LTO",
           LLVM,
           [] { opt_flto = LTO_KIND_THIN, opt_ansi_alias = 0; },
           {{{"-flto=thin", "-flto-unit", "-relaxed-aliasing"}}, {}}},
          {"no LTO for a SPIR target",
           LLVM,
           [] { opt_flto = LTO_KIND_FULL, g_target.arch = TRIPLE_ARCH_KIND_SPIR; },
           {{}, {"-flto*"}}},
          {"inlining",
           LLVM,
           [] { opt_Ob = 0, opt_finline_functions = 0; },
           {{{"-fno-inline", "-fno-inline-functions"}}, {"-finline-*"}}},
          {"inline hinted functions",
           LLVM,
           [] { opt_Ob = 1; },
           {{{"-finline-hint-functions"}}, {"-fno-inline"}}},
          {"profiles and coverage",
           LLVM,
           [] {
             // Instrumentation by the front end is written as "clang", while opt_fprofile_generate
             // in the next row is written as "llvm".
             opt_advanced_optim = 1, opt_fcoverage_mapping = 1, opt_fprofile_instr_generate = 1;
             // A path to a file is passed on as it is. A folder is extended instead: "counts"
             // becomes "counts/default_%m.profraw" for writing and "." becomes
             // "./default.profdata" for reading.
             opt_fprofile_instr_generate_path = du_strdup("p"),
             opt_fprofile_use = du_strdup("u.prof");
             opt_fjump_tables = 3, opt_fprofile_arcs = 1, opt_ftest_coverage = 1,
             opt_ffunction_sections = 1;
             // The value -2 still asks for unrolling; only the 0 in a later row gives the negative
             // option.
             opt_pg = 1, opt_funroll_loops = -2;
           },
           {{{"-fkorva-advanced-optim", "-fcoverage-mapping", "-fprofile-instrument=clang",
              "-fprofile-instrument-path=p", "-fprofile-instrument-use-path=u.prof",
              "-fno-jump-tables", "-femit-coverage-data", "-femit-coverage-notes",
              "-ffunction-sections", "-pg", "-funroll-loops"}},
            {}}},
          {"a profile folder",
           LLVM,
           [] { opt_fprofile_generate = 1, opt_fprofile_generate_path = du_strdup("counts"); },
           {{{"-fprofile-instrument=llvm", "-fprofile-instrument-path=counts/default_%m.profraw"}},
            {}}},
          {"counts read from a folder",
           LLVM,
           [] { opt_fprofile_use = du_strdup("."); },
           {{{"-fprofile-instrument-use-path=./default.profdata"}}, {}}},
          {"no unrolling",
           LLVM,
           [] { opt_funroll_loops = 0; },
           {{{"-fno-unroll-loops"}}, {"-funroll-loops"}}},
          {"function alignment",
           LLVM,
           [] { opt_falign_functions = 64; },
           {{{"-function-alignment", "6"}}, {}}},
          {"an alignment that is no power of two",
           LLVM,
           [] { opt_falign_functions = 24; },
           {{{"-function-alignment", "4"}}, {}}},
          {"vector width and automatic dispatch",
           LLVM,
           [] {
             opt_fwhole_program_vtables = 1, opt_qopt_zmm_usage = 1;
             // The list is joined with commas into one item, in the order given. The next row
             // shows the same list under another option name when g_ax_as_mauto_arch is set.
             g_cpu_ax_list = list_of({"vurn-avx2", "vendrasil"});
           },
           {{{"-fwhole-program-vtables", "-mprefer-vector-width=512", "-ax=vurn-avx2,vendrasil",
              "-mllvm"}},
            {}}},
          {"the auto-arch spelling",
           LLVM,
           [] { g_cpu_ax_list = list_of({"vendrasil"}), g_ax_as_mauto_arch = 1; },
           {{{"-mauto-arch=vendrasil"}}, {"-ax=*"}}},
          {"a device pass at O0 has no groups",
           LLVM,
           [] {
             av_push(&g_offload_targets, "sycl-spir64", INPUT_KIND_DRIVER_OPTION);
             // State 3 is the device pass. At "-O0" it must have no "-mllvm" groups at all,
             // although the default pass has them even without a level.
             g_pass_state = 3, opt_llvm_opt_level = 1;
           },
           {{{"-O0"}}, {"-mllvm"}}},
          {"a host pass at O0 has them",
           LLVM,
           [] {
             av_push(&g_offload_targets, "sycl-spir64", INPUT_KIND_DRIVER_OPTION);
             // Same target list and same level as the row before, with only the pass state
             // changed, so the state alone accounts for the groups being kept.
             g_pass_state = 2, opt_llvm_opt_level = 1;
           },
           {{{"-O0", "-mllvm", "-loopopt=1"}}, {}}},
      },
      optimisation);
}

// Every input of a pass gets the same alignment: the option is not changed.
TEST(cc1_args, function_alignment_for_every_input) {
  fresh_command_pass();
  opt_falign_functions = 64;
  // There is deliberately no reset between the two builds: if the first one stored the exponent 6
  // back into the option, the second would work from 6 and not from 64.
  for (int input = 0; input < 2; ++input) {
    expect_command(built([](argvec* cmd) { drv_push_optimization_opts(cmd, "a.c"); }),
                   {{{"-function-alignment", "6"}}, {}}, "input " + std::to_string(input));
  }
  EXPECT_EQ(opt_falign_functions, 64);
}

TEST(cc1_args, sanitizer_options) {
  // opt_fsanitize is the main switch. In the last row the memory sanitizer is still set, but with
  // the main switch at 0 nothing is written.
  run_command_cases(
      {
          {"nothing", LLVM, [] {}, {{}, {"-fsanitize*"}}},
          {"memory",
           LLVM,
           [] {
             opt_fsanitize = 1, opt_fsanitize_memory = 1, opt_fsanitize_memory_use_after_dtor = 1,
             opt_fsanitize_memory_track_origins = 2;
           },
           {{{"-fsanitize=memory", "-fsanitize-memory-use-after-dtor",
              "-fsanitize-memory-track-origins=2"}},
            {}}},
          {"switched off",
           LLVM,
           [] { opt_fsanitize = 0, opt_fsanitize_memory = 1; },
           {{}, {"-fsanitize*"}}},
      },
      drv_push_sanitizer_opts);
}

TEST(cc1_args, input_language) {
  struct row {
    input_kind kind;
    const char* c;    // in a C compile
    const char* cxx;  // in a C++ compile
  };
  // Kinds that are C++ already keep their name in both modes, and C kinds are raised to their C++
  // form when the compile is C++. Assembler source and bitcode do not depend on the mode, and
  // reading from standard input does not change the name.
  const std::vector<row> rows = {
      {INPUT_KIND_C_PREPROCESSED, "cpp-output", "c++-cpp-output"},
      {INPUT_KIND_CXX_PREPROCESSED, "c++-cpp-output", "c++-cpp-output"},
      {INPUT_KIND_C_HEADER, "c-header", "c++-header"},
      {INPUT_KIND_C, "c", "c++"},
      {INPUT_KIND_CXX_HEADER, "c++-header", "c++-header"},
      {INPUT_KIND_CXX, "c++", "c++"},
      {INPUT_KIND_STDIN_C_PREPROCESSED, "cpp-output", "c++-cpp-output"},
      {INPUT_KIND_STDIN_CXX_PREPROCESSED, "c++-cpp-output", "c++-cpp-output"},
      {INPUT_KIND_STDIN_C, "c", "c++"},
      {INPUT_KIND_STDIN_CXX, "c++", "c++"},
      {INPUT_KIND_ASM_CPP, "assembler-with-cpp", "assembler-with-cpp"},
      {INPUT_KIND_STDIN_ASM_CPP, "assembler-with-cpp", "assembler-with-cpp"},
      {INPUT_KIND_BITCODE, "ir", "ir"},
  };
  for (const row& r : rows) {
    for (const uint8_t cxx : {0, 1}) {
      fresh_command_pass();
      // Set after the reset, since the mode is what distinguishes the two rounds for each kind.
      g_cxx_mode = cxx;
      EXPECT_EQ(built([&](argvec* cmd) { drv_push_x_language(cmd, r.kind); }),
                (strings{"-x", cxx ? r.cxx : r.c}))
          << "kind " << r.kind << (cxx ? ", C++" : ", C");
    }
  }
}

TEST(cc1_args, language_standard) {
  struct row {
    const char* what;
    std::function<void()> given;
    strings expected;
    // The value of opt_std once the option has been built. The builder stores a default it picks,
    // so later readers see the same standard; 0 means that none was picked.
    int32_t std_after;
  };
  // Without a given standard, the GNU version and the language decide on Linux: 4.8.5 gives gnu89
  // for C and gnu++98 for C++, while 7.3.0 gives gnu11 and 12.2.0 gives gnu++14. Code 11, the ansi
  // option, is written as c89 or c++98 depending on the language and stays 11. On Windows C gets
  // no option whatever the GNU version, and C++ follows the compatibility version, with nothing
  // for version 6.
  const std::vector<row> rows = {
      {"C with GNU 4.8.5", [] { opt_gcc_version = 485; }, {"-std=gnu89"}, 5},
      {"C with GNU 7.3.0", [] { opt_gcc_version = 730; }, {"-std=gnu11"}, 15},
      {"C++ with GNU 4.8.5", [] { g_cxx_mode = 1, opt_gcc_version = 485; }, {"-std=gnu++98"}, 12},
      {"C++ with GNU 12.2.0", [] { g_cxx_mode = 1, opt_gcc_version = 1220; }, {"-std=gnu++14"}, 21},
      {"strict ANSI C", [] { opt_strict_ansi = 1, opt_gcc_version = 1220; }, {"-std=c89"}, 3},
      {"strict ANSI C++", [] { g_cxx_mode = 1, opt_strict_ansi = 1; }, {"-std=c++98"}, 13},
      {"ansi in C++", [] { g_cxx_mode = 1, opt_std = 11; }, {"-std=c++98"}, 11},
      {"ansi in C", [] { opt_std = 11; }, {"-std=c89"}, 11},
      {"given", [] { opt_std = 6; }, {"-std=c99"}, 6},
      {"no name", [] { g_cxx_mode = 1, opt_std = 1; }, {}, 1},
      {"Windows C", [] { windows_target(), opt_gcc_version = 1220; }, {}, 0},
      {"Windows C++, version 9",
       [] { windows_target(), g_cxx_mode = 1, opt_msvc_version = 9; },
       {"-std=c++14"},
       20},
      {"Windows C++, version 7",
       [] { windows_target(), g_cxx_mode = 1, opt_msvc_version = 7; },
       {"-std=c++11"},
       18},
      {"Windows C++, version 6",
       [] { windows_target(), g_cxx_mode = 1, opt_msvc_version = 6; },
       {},
       0},
  };
  for (const row& r : rows) {
    fresh_command_pass();
    r.given();
    EXPECT_EQ(built(drv_push_std), r.expected) << r.what;
    // Has to come after the build above, which is what may change the option.
    EXPECT_EQ(opt_std, r.std_after) << r.what;
  }
}

}  // namespace
