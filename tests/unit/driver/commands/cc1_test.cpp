// The front end's "-cc1" command of one input: the language mode, the per-input standard
// adjustments and their once-per-run warnings, the rows the option variables select, the output
// name and the bookkeeping of the offload passes; and the invariants every command keeps.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <fstream>
#include <string>

#include "cmdline/matcher.h"
#include "commands/cc1.h"
#include "commands/fragments.h"
#include "driver/command_checks.h"
#include "driver/settings_fixture.h"
#include "driver/test_helpers.h"
#include "options/offload.h"
#include "options/options.h"
#include "options/passthrough.h"
#include "support/process.h"
#include "support/run.h"
#include "support/state.h"
#include "support/temp.h"
#include "support/text.h"
#include "toolchain/host_setup.h"
#include "toolchain/output_names.h"
#include "toolchain/setup.h"

namespace {

const auto* g_env = ::testing::AddGlobalTestEnvironment(new driver_env);

// A compile pass of the LLVM family as finalisation leaves it, on the Linux target, with no
// offload and no output chosen yet.
void fresh_cc1_pass() {
  fresh_command_pass();
  g_program_name = du_strdup("kvc");
  g_last_phase = PHASE_KIND_OBJECT;
  g_echo_mode = ECHO_MODE_KIND_RUN;
  g_warned_cxx_std_for_c = g_warned_c_std_for_cxx = g_warned_std_ignored = 0;
  g_saved_std = -1;
  g_host_ir_index = 0;
  g_device_object_count = 0;
  g_offload_target_index = 0;
  g_pch_with_object = g_self_check_active = 0;
  g_asm_to_stdout = 0;
  for (argvec* v : {&g_unbundle_outputs, &g_host_bundle_pairs, &g_device_objects, &g_spirv_device_outputs,
                    &g_host_ir_files, &g_unbundled_inputs, &g_gnu_warning_options})
    av_free(v);
  g_fp_signed_zeros = 255;
  g_fp_strict = 255;
  g_fp_rounding_math = 255;
  opt_cxxlib = CXXLIB_KIND_MAKER;  // the own C++ library: no search for the GNU one's headers
}

// The command of one input, without the program and the input.
strings build(const char* source, input_kind kind, char* aux = nullptr, char* object = nullptr,
              char** out_name = nullptr) {
  argvec cmd{};
  char* asm_name = nullptr;
  drv_build_cc1_command(&cmd, source, kind, aux, object, out_name != nullptr ? out_name : &asm_name);
  strings items = items_of(cmd);
  av_free(&cmd);
  return items;
}

// Whether the items hold `run` as consecutive items.
bool has_run(const strings& items, const strings& run) {
  return std::search(items.begin(), items.end(), run.begin(), run.end()) != items.end();
}
bool has(const strings& items, const std::string& item) {
  return std::find(items.begin(), items.end(), item) != items.end();
}
size_t index_of(const strings& items, const std::string& item) {
  return static_cast<size_t>(std::find(items.begin(), items.end(), item) - items.begin());
}
bool has_prefix(const strings& items, const std::string& prefix) {
  return std::any_of(items.begin(), items.end(), [&](const std::string& s) { return s.rfind(prefix, 0) == 0; });
}

// What every command keeps: no empty item, every "-mllvm" and every option that takes a separate
// value followed by one, at most one "-o".
void expect_well_formed(const strings& items) {
  static const strings takes_value = {"-mllvm", "-o", "-triple", "-aux-triple", "-main-file-name",
                                      "-mrelocation-model", "-pic-level", "-target-cpu", "-isysroot",
                                      "-include", "-imacros", "-include-pch", "-split-dwarf-file",
                                      "-fdebug-compilation-dir", "-dwarf-debug-flags", "-target-linker-version",
                                      "-x", "-opt-record-file", "-fopenmp-host-ir-file-path"};
  int outputs = 0;
  for (size_t i = 0; i < items.size(); ++i) {
    EXPECT_FALSE(items[i].empty()) << "empty item at " << i;
    if (items[i] == "-o") outputs++;
    if (std::find(takes_value.begin(), takes_value.end(), items[i]) != takes_value.end()) {
      ASSERT_LT(i + 1, items.size()) << items[i] << " ends the command";
      // Values of "-mllvm" are options of the optimiser, and "-o -" is standard output.
      const bool dash_value = items[i] == "-mllvm" || items[i] == "-o";
      EXPECT_TRUE(dash_value ? items[i + 1] != items[i] : items[i + 1][0] != '-')
          << items[i] << " is followed by " << items[i + 1];
    }
  }
  EXPECT_LE(outputs, 1);
}

class Cc1Test : public ::testing::Test {
 protected:
  void SetUp() override { fresh_cc1_pass(); }
};

TEST_F(Cc1Test, LanguageModeFollowsTheKindAndTheDriverName) {
  struct row {
    const char* program;
    int32_t x;
    input_kind kind;
    uint8_t cxx;
  };
  const row rows[] = {
      {"kvc", X_LANGUAGE_KIND_NONE, INPUT_KIND_C, 0},
      {"kvcpp", X_LANGUAGE_KIND_NONE, INPUT_KIND_C, 1},
      {"kvcpp", X_LANGUAGE_KIND_C, INPUT_KIND_C, 0},
      {"kvc", X_LANGUAGE_KIND_NONE, INPUT_KIND_C_PREPROCESSED, 0},
      {"kvc", X_LANGUAGE_KIND_NONE, INPUT_KIND_CXX, 1},
      {"kvc", X_LANGUAGE_KIND_NONE, INPUT_KIND_STDIN_CXX, 1},
      {"kvcpp", X_LANGUAGE_KIND_NONE, INPUT_KIND_ASM_CPP, 0},
  };
  for (const row& r : rows) {
    fresh_cc1_pass();
    g_program_name = du_strdup(r.program);
    opt_x = r.x;
    const strings items = build("a.c", r.kind, nullptr, du_strdup("a.o"));
    EXPECT_EQ(g_cxx_mode, r.cxx) << r.program << " kind " << r.kind;
    expect_well_formed(items);
  }
  g_program_name = du_strdup("kvc");
}

TEST_F(Cc1Test, FixedHeadAndTailInTheirOrder) {
  const strings items = build("dir/a.c", INPUT_KIND_C, nullptr, du_strdup("a.o"));
  ASSERT_GE(items.size(), 4u);
  EXPECT_EQ(items[0], "-cc1");
  EXPECT_EQ(items[1], "-triple");
  EXPECT_TRUE(has_run(items, {"-disable-free", "-disable-llvm-verifier"}));
  EXPECT_TRUE(has_run(items, {"-main-file-name", "dir/a.c"}));
  EXPECT_TRUE(has_run(items, {"-o", "a.o"}));
  EXPECT_LT(index_of(items, "-disable-free"), index_of(items, "-main-file-name"));
  EXPECT_LT(index_of(items, "-main-file-name"), index_of(items, "-o"));
  EXPECT_LT(index_of(items, "-o"), index_of(items, "-x"));
  EXPECT_TRUE(has_prefix(items, "-fmessage-length="));
  EXPECT_TRUE(has(items, "-fdebug-compilation-dir"));
  // The default floating-point state asks for no signed-zero or rounding switch.
  EXPECT_FALSE(has(items, "-fno-signed-zeros"));
  EXPECT_FALSE(has(items, "-frounding-math"));
  EXPECT_FALSE(has(items, "-fno-rounding-math"));
  EXPECT_FALSE(has(items, "-aux-triple"));
  expect_well_formed(items);
}

// One case: option variables set, items that must appear (as a run) and items that must not.
struct row_case {
  const char* name;
  void (*set)();
  strings present;
  strings absent;
};

TEST_F(Cc1Test, RowsThatTheOptionsSelect) {
  const row_case cases[] = {
      {"fpic", [] { opt_pic_requested = 1; opt_fpic = 2; }, {"-pic-level", "1"}, {"-pic-is-pie"}},
      {"fPIE", [] { opt_pie_requested = 1; opt_fpic = 5; }, {"-pic-level", "2", "-pic-is-pie"}, {}},
      {"fpie", [] { opt_pie_requested = 1; opt_fpic = 4; }, {"-pic-level", "1", "-pic-is-pie"}, {}},
      {"no pic asked", [] { opt_fpic = 5; }, {}, {"-pic-level"}},
      {"fno-verbose-asm", [] { opt_fverbose_asm = 0; }, {"-fno-verbose-asm"}, {}},
      {"fverbose-asm last", [] { opt_fverbose_asm = 1; }, {}, {"-fno-verbose-asm"}},
      {"fno-builtin-memcpy", [] { opt_fbuiltin = 255; av_push(&opt_fno_builtin, "memcpy", INPUT_KIND_ARG); },
       {"-fno-builtin-memcpy"}, {"-fno-builtin"}},
      {"fno-builtin", [] { opt_fbuiltin = 0; av_push(&opt_fno_builtin, "memcpy", INPUT_KIND_ARG); },
       {"-fno-builtin"}, {"-fno-builtin-memcpy"}},
      {"negative message length", [] { opt_fmessage_length = -5; }, {"-fmessage-length=80"}, {}},
      {"message length", [] { opt_fmessage_length = 132; }, {"-fmessage-length=132"}, {"-fmessage-length=80"}},
      {"signed zeros off", [] { g_fp_signed_zeros = 0; }, {"-fno-signed-zeros"}, {}},
      {"rounding math", [] { g_fp_rounding_math = 1; }, {"-frounding-math"}, {"-fno-rounding-math"}},
      {"stack protector strong", [] { opt_fstack_protector = 5; }, {"-stack-protector", "2"}, {}},
      {"stack protector all", [] { opt_fstack_protector = 6; }, {"-stack-protector", "3"}, {}},
      {"fp contract on", [] { opt_ffp_contract = 3; }, {"-ffp-contract=on"}, {}},
      {"fast math", [] { opt_fp_model = 3; opt_freciprocal_math = 1; }, {"-ffast-math"}, {"-fmath-errno"}},
      {"math errno", [] { opt_fmath_errno = 1; }, {"-fmath-errno"}, {"-ffast-math"}},
      {"omit leaf frame pointer", [] { opt_momit_leaf_frame_pointer = 1; opt_fomit_frame_pointer = 0; },
       {"-mframe-pointer=non-leaf"}, {"-mframe-pointer=all"}},
      {"keep frame pointer", [] { opt_fomit_frame_pointer = 0; }, {"-mframe-pointer=all"}, {}},
      {"merge debug strings", [] { opt_fmerge_debug_strings = 1; }, {"-mllvm", "-dwarf-inlined-strings=Disable"}, {}},
      {"asm syntax", [] { opt_masm = 1; }, {"-mllvm", "-x86-asm-syntax=att"}, {}},
      {"visibility", [] { opt_fvisibility = 2; }, {"-fvisibility", "hidden"}, {}},
      {"constexpr depth", [] { opt_fconstexpr_depth = 0; }, {"-fconstexpr-depth", "0"}, {}},
      {"O3", [] { opt_O = OPT_LEVEL_KIND_O3; }, {"-mllvm", "-enable-gvn-hoist"}, {}},
      {"mllvm values", [] { av_push(&opt_mllvm, "-a=1", INPUT_KIND_ARG); av_push(&opt_mllvm, "-b", INPUT_KIND_ARG); },
       {"-mllvm", "-a=1", "-mllvm", "-b"}, {}},
      {"no warnings", [] { opt_Wall = 0; }, {"-w"}, {}},
      {"sysroot", [] { opt_isysroot = du_strdup("/sr"); }, {"-isysroot", "/sr"}, {}},
      {"empty sysroot", [] { opt_isysroot = du_strdup(""); }, {}, {"-isysroot"}},
      {"defines after assertions", [] { opt_A = du_strdup("-Afoo=bar"); av_push(&opt_D, "-DX=1", INPUT_KIND_ARG); },
       {"-Afoo=bar", "-DX=1"}, {}},
      {"forced includes", [] { av_push(&opt_include, "pre.h", INPUT_KIND_ARG); }, {"-include", "pre.h"}, {}},
      {"imacros", [] { av_push(&opt_imacros, "m.h", INPUT_KIND_ARG); }, {"-imacros", "m.h"}, {}},
      {"pthread", [] { opt_pthread = 1; }, {"-pthread"}, {}},
      {"cf protection", [] { opt_fcf_protection = 6; }, {"-fcf-protection=full"}, {}},
      {"tls model", [] { opt_ftls_model = 3; }, {"-ftls-model=initial-exec"}, {}},
      {"features", [] { opt_mno_sse = 1; av_push(&opt_m, "+avx2", INPUT_KIND_ARG); opt_mno_gather = 0; },
       {"-target-feature", "-sse", "-target-feature", "+avx2", "-target-feature", "+prefer-no-gather"}, {}},
      {"traceback", [] { opt_traceback = 1; }, {"-traceback"}, {}},
      {"H", [] { opt_H = 1; }, {"-H", "-sys-header-deps"}, {}},
      {"dM", [] { opt_dM = 1; }, {"-dM"}, {}},
      {"openmp region", [] { opt_fiopenmp = 1; opt_fiopenmp_offload = 255; },
       {"-fno-korva-openmp-offload", "-mllvm", "-vpo-paropt-use-offload-metadata=false", "-mllvm", "-paropt=31",
        "-fkorva-openmp-region", "-fopenmp-threadprivate-legacy"},
       {}},
      {"paropt given", [] { opt_fiopenmp = 1; opt_fiopenmp_offload = 1; opt_mllvm_paropt_given = 1; opt_mllvm_paropt = 7; },
       {"-mllvm", "-paropt=7", "-fkorva-openmp-region"}, {"-fno-korva-openmp-offload"}},
  };
  for (const row_case& c : cases) {
    fresh_cc1_pass();
    c.set();
    const strings items = build("a.c", INPUT_KIND_C, nullptr, du_strdup("a.o"));
    expect_command(items, {c.present.empty() ? std::vector<strings>{} : std::vector<strings>{c.present}, c.absent},
                   c.name);
    expect_well_formed(items);
  }
}

TEST_F(Cc1Test, DebugInformation) {
  opt_g = 1;
  opt_fstandalone_debug = 2;
  opt_gdwarf = 3;
  strings items = build("a.c", INPUT_KIND_C, nullptr, du_strdup("a.o"));
  EXPECT_TRUE(has_run(items, {"-debug-info-kind=limited", "-dwarf-version=4"}));

  // Debug information that "traceback" alone turned on names no DWARF version.
  fresh_cc1_pass();
  opt_g = 1;
  opt_traceback = 1;
  opt_fstandalone_debug = 3;
  g_debug_for_traceback = 1;
  items = build("a.c", INPUT_KIND_C, nullptr, du_strdup("a.o"));
  EXPECT_LT(index_of(items, "-traceback"), index_of(items, "-debug-info-kind=line-tables-only"));
  EXPECT_FALSE(has_prefix(items, "-dwarf-version="));

  // The ".dwo" of a split-debug object lies beside it; a linking run's object is a temporary,
  // so its ".dwo" is named after the source, in the current directory.
  fresh_cc1_pass();
  opt_g = 1;
  opt_gsplit_dwarf = 1;
  items = build("src/a.c", INPUT_KIND_C, nullptr, du_strdup("out/x.o"));
  EXPECT_TRUE(has_run(items, {"-split-dwarf-file", "out/x.dwo"}));
  EXPECT_EQ(str(g_split_dwarf_file), "out/x.dwo");
  expect_well_formed(items);
  fresh_cc1_pass();
  opt_g = 1;
  opt_gsplit_dwarf = 1;
  g_last_phase = PHASE_KIND_LINK;
  items = build("src/a.c", INPUT_KIND_C, nullptr, du_strdup("/tmp/kvc1/kvcAbc.o"));
  EXPECT_TRUE(has_run(items, {"-split-dwarf-file", "a.dwo"}));
}

TEST_F(Cc1Test, NoOutputForDependenciesAndSyntaxOnly) {
  for (phase_kind phase : {PHASE_KIND_DEPENDENCIES, PHASE_KIND_SYNTAX_ONLY}) {
    fresh_cc1_pass();
    g_last_phase = phase;
    const strings items = build("a.c", INPUT_KIND_C);
    EXPECT_FALSE(has(items, "-o")) << phase;
    expect_well_formed(items);
  }
  // Preprocessing to standard output names "-"; to a file names the file.
  g_last_phase = PHASE_KIND_PREPROCESS;
  EXPECT_TRUE(has_run(build("a.c", INPUT_KIND_C), {"-o", "-"}));
  EXPECT_TRUE(has_run(build("a.c", INPUT_KIND_C, du_strdup("a.i")), {"-o", "a.i"}));
  // The "help-pragma" phase has no output at all: no "-o" either.
  g_last_phase = PHASE_KIND_HELP_PRAGMA;
  const strings items = build("a.c", INPUT_KIND_C);
  EXPECT_FALSE(has(items, "-o"));
  expect_well_formed(items);
}

TEST_F(Cc1Test, AssemblyOutputName) {
  scratch_dir dir;
  g_last_phase = PHASE_KIND_ASSEMBLY;
  char* out = nullptr;
  strings items = build("src/a.c", INPUT_KIND_C, nullptr, nullptr, &out);
  // The listing lands in the current directory with the target's assembly suffix.
  EXPECT_TRUE(has_run(items, {"-o", "a.s"}));
  EXPECT_EQ(str(out), "a.s");
  EXPECT_EQ(str(g_asm_output_name), "a.s");

  // "-S -o -": a temporary that the loop copies to standard output.
  fresh_cc1_pass();
  g_last_phase = PHASE_KIND_ASSEMBLY;
  g_asm_to_stdout = 1;
  const uint32_t temps = g_temp_files.count;
  out = nullptr;
  items = build("a.c", INPUT_KIND_C, nullptr, nullptr, &out);
  ASSERT_NE(out, nullptr);
  EXPECT_NE(str(out), "a.s");
  EXPECT_TRUE(has_run(items, {"-o", out}));
  EXPECT_EQ(g_temp_files.count, temps + 1);

  // An object compile without use-asm has no assembly output.
  fresh_cc1_pass();
  out = du_strdup("stale");
  items = build("a.c", INPUT_KIND_C, nullptr, du_strdup("a.o"), &out);
  EXPECT_EQ(out, nullptr);
  EXPECT_TRUE(has_run(items, {"-o", "a.o"}));
}

TEST_F(Cc1Test, StandardAdjustmentsLastForTheirInputAndWarnOnce) {
  // "std=c++17" on C and C++ inputs: one warning for the run; the C inputs lose the standard,
  // the C++ input keeps it; the setting is back after every build.
  opt_std = STD_KIND_CXX17;
  opt_std_spelling = du_strdup("std=c++17");
  const std::string err = messages_of([] {
    for (int i = 0; i < 2; ++i) {
      build("a.c", INPUT_KIND_C, nullptr, du_strdup("a.o"));
      EXPECT_EQ(opt_std, STD_KIND_CXX17);
    }
    const strings cxx = build("b.cpp", INPUT_KIND_CXX, nullptr, du_strdup("b.o"));
    EXPECT_TRUE(has(cxx, "-std=c++17"));
  });
  EXPECT_EQ(occurrences(err, "#10370"), 1) << err;
  EXPECT_EQ(occurrences(err, "option '-std=c++17' is not valid for C compilations"), 1) << err;

  // A C standard on C++ inputs.
  fresh_cc1_pass();
  opt_std = STD_KIND_C11;
  opt_std_spelling = du_strdup("std=c11");
  const std::string err2 = messages_of([] {
    const strings first = build("a.cpp", INPUT_KIND_CXX, nullptr, du_strdup("a.o"));
    EXPECT_FALSE(has(first, "-std=c11"));
    build("b.cpp", INPUT_KIND_CXX, nullptr, du_strdup("b.o"));
    const strings c = build("c.c", INPUT_KIND_C, nullptr, du_strdup("c.o"));
    EXPECT_TRUE(has(c, "-std=c11"));
  });
  EXPECT_EQ(occurrences(err2, "#10381"), 1) << err2;

  // "std=c99" sets restrict and drops decimal floating point for its own input only.
  fresh_cc1_pass();
  opt_std = STD_KIND_C99;
  opt_restrict = 0;
  opt_dfp = 1;
  drv_cc1_std_save_restore(0);
  EXPECT_EQ(opt_restrict, 1);
  EXPECT_EQ(opt_dfp, 0);
  drv_cc1_std_save_restore(1);
  EXPECT_EQ(opt_restrict, 0);
  EXPECT_EQ(opt_dfp, 1);
  EXPECT_EQ(opt_std, STD_KIND_C99);

  // Windows C++ with an old standard and a recent MSVC version: ignored, once.
  fresh_cc1_pass();
  g_target_os_kind = TARGET_OS_KIND_WINNT;
  g_cxx_mode = 1;
  opt_std = STD_KIND_CXX11;
  opt_msvc_version = 9;
  const std::string err3 = messages_of([] {
    for (int i = 0; i < 3; ++i) {
      drv_cc1_std_save_restore(0);
      EXPECT_EQ(opt_std, STD_KIND_NONE);
      drv_cc1_std_save_restore(1);
      EXPECT_EQ(opt_std, STD_KIND_CXX11);
    }
  });
  g_target_os_kind = static_cast<target_os_kind>(0);
  EXPECT_EQ(occurrences(err3, "option '-std=c++11' ignored"), 1) << err3;
}

TEST_F(Cc1Test, McuTargetSettingsComeBack) {
  g_embedded_target_flags = 1;
  g_cxx_mode = 1;
  opt_frtti = 255;
  opt_fexceptions = 1;
  opt_nostdincxx = 0;
  drv_cc1_std_save_restore(0);
  EXPECT_EQ(opt_frtti, 0);
  EXPECT_EQ(opt_fexceptions, 1);
  EXPECT_EQ(opt_nostdincxx, 1);
  drv_cc1_std_save_restore(1);
  EXPECT_EQ(opt_frtti, 255);
  EXPECT_EQ(opt_nostdincxx, 0);
  g_embedded_target_flags = 0;
}

// An offload run with one target: the unbundling pass names the host IR files, the host pass
// pairs its outputs with the unbundled inputs, the device pass reads the host IR files in turn.
class Cc1OffloadTest : public Cc1Test {
 protected:
  void SetUp() override {
    Cc1Test::SetUp();
    av_push(&g_offload_targets, "openmp-x86_64-unknown-linux-gnu", INPUT_KIND_ARG);
    opt_save_temps_korva = 1;  // names in the current directory, not temporaries
    previous_ = getcwd(nullptr, 0);
    ASSERT_EQ(chdir(dir_.path.c_str()), 0);
  }
  void TearDown() override {
    if (previous_ != nullptr) {
      EXPECT_EQ(chdir(previous_), 0);
    }
    free(previous_);
  }
  scratch_dir dir_;
  char* previous_ = nullptr;
};

TEST_F(Cc1OffloadTest, PassesRecordTheirFilesInTheLists) {
  // Unbundling pass: IR compile, one host IR file per source.
  g_pass_state = PASS_STATE_KIND_UNBUNDLE;
  g_device_ir_compile = 1;
  strings items = build("a.c", INPUT_KIND_C, nullptr, du_strdup("a.o"));
  EXPECT_TRUE(has(items, "-disable-llvm-passes"));
  EXPECT_TRUE(has(items, "-fopenmp-targets=x86_64-unknown-linux-gnu"));
  ASSERT_EQ(g_host_ir_files.count, 1u);
  EXPECT_EQ(str(g_host_ir_files.items[0]), "a.bc");
  EXPECT_EQ(str(g_host_ir_name), "a.bc");
  ASSERT_EQ(g_unbundle_outputs.count, 1u);
  EXPECT_EQ(str(g_unbundle_outputs.items[0]), "a.o");
  EXPECT_EQ(g_unbundle_entry_kind, UNBUNDLE_ENTRY_KIND_OBJECT);
  expect_well_formed(items);

  // Host pass: the source's host IR entries advance the index; the pair names the unbundled input.
  fresh_cc1_pass();
  av_push(&g_offload_targets, "openmp-x86_64-unknown-linux-gnu", INPUT_KIND_ARG);
  opt_save_temps_korva = 1;
  av_push(&g_host_ir_files, "a.c", INPUT_KIND_OTHER_FILE);
  av_push(&g_unbundled_inputs, "a-host.c", INPUT_KIND_OTHER_FILE);
  g_pass_state = PASS_STATE_KIND_HOST;
  items = build("a.c", INPUT_KIND_C, nullptr, du_strdup("a.o"));
  EXPECT_EQ(g_host_ir_index, 1u);
  ASSERT_EQ(g_host_bundle_pairs.count, 2u);
  EXPECT_EQ(str(g_host_bundle_pairs.items[0]), "a-host.c");
  EXPECT_EQ(g_device_object_count, 1);
  // A second source that no host IR entry names pairs with the placeholder.
  g_host_ir_index = 0;
  build("b.c", INPUT_KIND_C, nullptr, du_strdup("b.o"));
  ASSERT_EQ(g_host_bundle_pairs.count, 4u);
  EXPECT_EQ(str(g_host_bundle_pairs.items[2]), "EmPtY");
  EXPECT_EQ(g_device_object_count, 2);

  // Device pass: each compile reads the next host IR file and records its object.
  fresh_cc1_pass();
  av_push(&g_offload_targets, "openmp-x86_64-unknown-linux-gnu", INPUT_KIND_ARG);
  opt_save_temps_korva = 1;
  av_push(&g_host_ir_files, "a.bc", INPUT_KIND_OTHER_FILE);
  g_pass_state = PASS_STATE_KIND_DEVICE;
  items = build("a.c", INPUT_KIND_C, nullptr, du_strdup("a.o"));
  EXPECT_TRUE(has_run(items, {"-fopenmp-is-device", "-fopenmp-host-ir-file-path", "a.bc"}));
  EXPECT_TRUE(has_run(items, {"-triple", "x86_64-unknown-linux-gnu", "-aux-triple"}));
  EXPECT_FALSE(has(items, "-target-linker-version"));
  EXPECT_EQ(g_host_ir_index, 1u);
  EXPECT_EQ(g_device_objects.count, 1u);
  EXPECT_EQ(g_device_object_count, 1);
  // The index has passed the list: no host IR file for the next compile.
  items = build("b.c", INPUT_KIND_C, nullptr, du_strdup("b.o"));
  EXPECT_FALSE(has(items, "-fopenmp-host-ir-file-path"));
  EXPECT_EQ(g_device_objects.count, 2u);
  expect_well_formed(items);

  // A spir device compile records its target and output.
  fresh_cc1_pass();
  av_push(&g_offload_targets, "sycl-spir64-unknown-unknown", INPUT_KIND_ARG);
  g_pass_state = PASS_STATE_KIND_DEVICE;
  g_target.arch = TRIPLE_ARCH_KIND_SPIR64;
  g_target.text = du_strdup("spir64-unknown-unknown");
  g_device_ir_compile = 1;
  items = build("a.c", INPUT_KIND_C, nullptr, du_strdup("a-spir.bc"));
  EXPECT_TRUE(has(items, "-disable-lifetime-markers"));
  ASSERT_EQ(g_spirv_device_outputs.count, 2u);
  EXPECT_EQ(str(g_spirv_device_outputs.items[0]), "spir64-unknown-unknown");
  EXPECT_EQ(str(g_spirv_device_outputs.items[1]), "a-spir.bc");
  EXPECT_TRUE(has_run(items, {"-o", "a-spir.bc"}));
  g_target = target_triple{};
}

TEST_F(Cc1OffloadTest, DryRunCreatesMissingHostIrFilesOnly) {
  g_pass_state = PASS_STATE_KIND_UNBUNDLE;
  g_device_ir_compile = 1;
  g_echo_mode = ECHO_MODE_KIND_ECHO;
  {
    std::ofstream("b.bc") << "kept";
  }
  build("a.c", INPUT_KIND_C, nullptr, du_strdup("a.o"));
  build("b.c", INPUT_KIND_C, nullptr, du_strdup("b.o"));
  struct stat st {};
  ASSERT_EQ(stat("a.bc", &st), 0);
  EXPECT_EQ(st.st_size, 0);
  std::ifstream kept("b.bc");
  std::string text;
  kept >> text;
  EXPECT_EQ(text, "kept");
  // A running mode leaves the file to the front end.
  g_echo_mode = ECHO_MODE_KIND_RUN;
  build("c.c", INPUT_KIND_C, nullptr, du_strdup("c.o"));
  EXPECT_NE(stat("c.bc", &st), 0);
}

TEST_F(Cc1OffloadTest, UnbundlingIrCompileWithoutIrNameIsAnInternalError) {
  EXPECT_EXIT(
      {
        g_pass_state = PASS_STATE_KIND_UNBUNDLE;
        g_device_ir_compile = 1;
        opt_emit_llvm = 1;
        g_last_phase = PHASE_KIND_LINK;
        build("a.c", INPUT_KIND_C, nullptr, du_strdup("a.o"));
      },
      ::testing::ExitedWithCode(1), "Assertion failed \\(driver, line");
}

}  // namespace
