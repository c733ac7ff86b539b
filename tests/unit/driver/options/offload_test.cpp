// The platform, target, offload-target, OpenMP and device-library handlers, called the way the
// option loop calls them.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "cmdline/cmdline.h"
#include "driver/option_calls.h"
#include "options/options.h"
#include "options/offload.h"
#include "support/text.h"
#include "support/state.h"

namespace {

// Finds the table row by option name and forwards it with the value and separator to the global
// `run`. The leading `::` is required, because inside this namespace the plain name finds this
// three-argument wrapper instead. Status and diagnostic text come back in one call_result, so a
// test can check both from a single call. Options whose value is a separate word pass ' ' in place
// of the default '='.
call_result run(const char* name, const char* value, char separator = '=') {
  return ::run(row_of(name), value, separator);
}

// Calls the handler straight from the table for cases that end the process. EXPECT_EXIT matches
// its pattern against the child's stderr, so the message must not be collected into a call_result.
// Going round `run` means the separator has to be set by hand first.
void run_uncaptured(const char* name, const char* value) {
  const int row = row_of(name);
  g_option_separator = '=';
  g_option_table[row].handler(value, row);
}

// Copies the counted entries into strings, so that lists compare by text and not by pointer.
std::vector<std::string> items(const argvec& v) {
  std::vector<std::string> out;
  for (uint32_t i = 0; i < v.count; ++i) out.emplace_back(v.items[i]);
  return out;
}

using list = std::vector<std::string>;

// The platform definitions a test hands to the platform handler.
std::map<std::string, std::string> g_definitions;
// Returns a pointer into the string held by g_definitions, so it is good only until that entry is
// changed or the map is reassigned. A name with no definition gives null, not an empty string.
const char* expand_definition(const char* name) {
  const auto it = g_definitions.find(name);
  return it != g_definitions.end() ? it->second.c_str() : nullptr;
}

class Offload : public ::testing::Test {
 protected:
  // The table tests also call this at the top of every row, so one row's options cannot leak into
  // the next. Family, pass or target must therefore be set after the call, never before.
  void SetUp() override {
    g_driver_family = DRIVER_FAMILY_KIND_LLVM;
    opt_reset_defaults();
    g_pass_state = PASS_STATE_KIND_INITIAL;
    g_target = target_triple{};
    g_target_os_kind = TARGET_OS_KIND_SVR4;
    // Both lists are compared whole, so a target or option left from an earlier case would break
    // the next comparison.
    av_free(&g_offload_targets);
    av_free(&g_offload_target_options);
    g_sycl_targets_given = 0;
    g_triple_parser = cmdl_parse_triple;
    g_platform_expand = expand_definition;
    g_definitions.clear();
  }
  // A row may leave the host or device pass set; going back to the initial pass keeps that from
  // reaching other suites in the same process.
  void TearDown() override { g_pass_state = PASS_STATE_KIND_INITIAL; }
};

// SYCL names get a "sycl-" prefix and unknown vendor and system parts, while OpenMP names get only
// "openmp-". Duplicates are found after completion: spir64-unknown-unknown followed by spir64
// leaves one entry. The prefix keeps the same device for the two models apart.
TEST_F(Offload, TargetListsAreCompletedAndKeptOnce) {
  struct targets_case {
    std::vector<std::pair<const char*, const char*>> steps;
    pass_state_kind pass;
    list targets, options;
    // Set by the SYCL option being given at all, so it is 1 even when the value is empty and no
    // target is added.
    uint8_t sycl_given;
  };
  const targets_case cases[] = {
      {{{"fsycl-targets", "spir64,spir64_gen"}, {"fsycl-targets", "spir64_gen,spir64"}},
       PASS_STATE_KIND_INITIAL,
       {"sycl-spir64-unknown-unknown", "sycl-spir64_gen-unknown-unknown"},
       {},
       1},
      {{{"fsycl-targets", "spir64-unknown-unknown"}, {"fsycl-targets", "spir64"}},
       PASS_STATE_KIND_INITIAL,
       {"sycl-spir64-unknown-unknown"},
       {},
       1},
      {{{"fopenmp-targets", "spir64,x86_64"}}, PASS_STATE_KIND_INITIAL, {"openmp-spir64", "openmp-x86_64"}, {}, 0},
      {{{"fopenmp-targets", "spir64"}, {"fsycl-targets", "spir64"}},
       PASS_STATE_KIND_INITIAL,
       {"openmp-spir64", "sycl-spir64-unknown-unknown"},
       {},
       1},
      // The option text goes to the device passes once per target word, collected in the host pass.
      {{{"fsycl-targets", "spir64=-g"}}, PASS_STATE_KIND_HOST, {"sycl-spir64-unknown-unknown"}, {"-g"}, 1},
      {{{"fsycl-targets", "spir64,spir64_gen=-O1 -g"}},
       PASS_STATE_KIND_HOST,
       {"sycl-spir64-unknown-unknown", "sycl-spir64_gen-unknown-unknown"},
       {"-O1 -g", "-O1 -g"},
       1},
      {{{"fsycl-targets", "spir64=EmPtY"}}, PASS_STATE_KIND_HOST, {"sycl-spir64-unknown-unknown"}, {}, 1},
      {{{"fsycl-targets", "spir64=-g"}}, PASS_STATE_KIND_DEVICE, {"sycl-spir64-unknown-unknown"}, {}, 1},
      {{{"fsycl-targets", ""}}, PASS_STATE_KIND_INITIAL, {}, {}, 1},
  };
  for (const targets_case& c : cases) {
    SetUp();
    // Has to follow SetUp, which puts the pass back to initial.
    g_pass_state = c.pass;
    SCOPED_TRACE(c.steps[0].second);
    for (const auto& [row, value] : c.steps) EXPECT_EQ(run(row, value).status, OPTION_HANDLER_STATUS_OK);
    EXPECT_EQ(items(g_offload_targets), c.targets);
    // Text after '=' is kept as one item, spaces included: two targets with "-O1 -g" give that
    // string twice. EmPtY adds nothing, and the device pass still lists the target but collects no
    // options.
    EXPECT_EQ(items(g_offload_target_options), c.options);
    EXPECT_EQ(g_sycl_targets_given, c.sycl_given);
  }
}

// On a SPIR target plain -fopenmp draws a warning, yet it still turns OpenMP on and still stores
// the runtime: libomp gives 3 beside the warning. A Windows triple changes only the suggested
// spelling, to -Qiopenmp.
TEST_F(Offload, OpenmpRuntimeAndSpirTargets) {
  struct openmp_case {
    driver_family_kind family;
    const char* target;  // null: none
    bool force;          // i_force-openmp given
    const char* row;
    const char* value;
    option_handler_status status;
    const char* message;  // a part of what is reported, "" for nothing
    // The names map to libkvomp5 1, libgomp 2 and libomp 3, in either letter case. It stays 0
    // without a value, after an unknown name, and in the classic family, which ignores the
    // argument with a remark.
    int32_t runtime;
    uint8_t iopenmp;
  };
  constexpr auto L = DRIVER_FAMILY_KIND_LLVM;
  constexpr auto C = DRIVER_FAMILY_KIND_CLASSIC;
  constexpr auto OK = OPTION_HANDLER_STATUS_OK;
  constexpr auto WARN = OPTION_HANDLER_STATUS_WARNING_GIVEN;
  const openmp_case cases[] = {
      {L, nullptr, false, "fopenmp", "libgomp", OK, "", 2, 0},
      {L, nullptr, false, "fopenmp", "libkvomp5", OK, "", 1, 0},
      {L, nullptr, false, "fopenmp", "LIBOMP", OK, "", 3, 0},
      {L, nullptr, false, "fopenmp", "libfoo", WARN, "#10034: Unrecognized keyword 'libfoo' for option '-fopenmp'", 0,
       0},
      {C, nullptr, false, "fopenmp", "libgomp", OPTION_HANDLER_STATUS_REMARK_GIVEN,
       "#10403: additional argument 'libgomp' not expected for option '-fopenmp'; ignoring", 0, 0},
      {C, nullptr, false, "qopenmp", nullptr, OK, "", 0, 1},
      {L, "spir64", false, "fopenmp", nullptr, WARN,
       "#10438: Use of '-fopenmp' with 'spir64' target not supported, use recommended '-fiopenmp'", 0, 0},
      {L, "spir-unknown-unknown", false, "fopenmp", "libomp", WARN,
       "with 'spir-unknown-unknown' target not supported, use recommended '-fiopenmp'", 3, 0},
      {L, "spir64-pc-windows-msvc", false, "fopenmp", nullptr, WARN, "use recommended '-Qiopenmp'", 0, 0},
      {L, "spir64", false, "fiopenmp", nullptr, OK, "", 0, 1},
      {L, "spir64", false, "qopenmp", nullptr, OK, "", 0, 1},
      {L, "spir64", true, "fopenmp", nullptr, OK, "", 0, 0},
      {L, "x86_64-unknown-linux-gnu", false, "fopenmp", nullptr, OK, "", 0, 0},
  };
  for (const openmp_case& c : cases) {
    SetUp();
    g_driver_family = c.family;
    // A null target leaves the cleared triple from SetUp, which draws no SPIR warning.
    if (c.target != nullptr) cmdl_parse_triple(c.target, &g_target);
    if (c.force) opt_i_force_openmp = 1;
    SCOPED_TRACE(std::string(c.row) + " " + (c.value ? c.value : "") + " " + (c.target ? c.target : ""));
    const call_result r = run(c.row, c.value);
    EXPECT_EQ(r.status, c.status);
    // An empty expectation needs an exact comparison, because searching for "" succeeds in every
    // string and would hide an unwanted message.
    if (c.message[0] == '\0')
      EXPECT_EQ(r.diagnostics, "");
    else
      EXPECT_NE(r.diagnostics.find(c.message), std::string::npos) << r.diagnostics;
    // Holds for every row, including those that warn or ignore the value.
    EXPECT_EQ(opt_fopenmp, OPENMP_KIND_ON);
    EXPECT_EQ(opt_fopenmp_runtime, c.runtime);
    EXPECT_EQ(g_iopenmp_given, c.iopenmp);
    EXPECT_EQ(opt_fiopenmp, c.iopenmp);
  }
}

TEST_F(Offload, OpenmpOffSpellings) {
  run("fiopenmp", nullptr);
  // The generic spelling turns OpenMP off but leaves the maker spelling's mark.
  run("fno-openmp", nullptr);
  EXPECT_EQ(opt_fopenmp, OPENMP_KIND_OFF);
  EXPECT_EQ(g_iopenmp_given, 1);
  // Unlike the generic spelling, this one also clears the mark and opt_fiopenmp. The recorded
  // spelling is the last option's name without its dash.
  run("qno-openmp", nullptr);
  EXPECT_EQ(g_iopenmp_given, 0);
  EXPECT_EQ(opt_fiopenmp, 0);
  EXPECT_STREQ(opt_fopenmp_spelling, "qno-openmp");
}

TEST_F(Offload, OpenmpSimdSwitches) {
  struct simd_case {
    driver_family_kind family;
    const char* row;
    // Both classic rows expect 255 here, whether the switch turns SIMD on or off, so in that
    // family only fopenmp_simd tells the two apart. A trailing '-' on the name means off.
    uint8_t fiopenmp_simd, fopenmp_simd;
  };
  const simd_case cases[] = {
      {DRIVER_FAMILY_KIND_LLVM, "fiopenmp-simd", 1, 1},   {DRIVER_FAMILY_KIND_LLVM, "qno-openmp-simd", 0, 0},
      {DRIVER_FAMILY_KIND_LLVM, "fno-iopenmp-simd", 0, 0}, {DRIVER_FAMILY_KIND_LLVM, "qopenmp-simd-", 0, 0},
      {DRIVER_FAMILY_KIND_CLASSIC, "qopenmp-simd", 255, 1}, {DRIVER_FAMILY_KIND_CLASSIC, "fiopenmp-simd-", 255, 0},
  };
  for (const simd_case& c : cases) {
    SetUp();
    g_driver_family = c.family;
    EXPECT_EQ(run(c.row, nullptr).status, OPTION_HANDLER_STATUS_OK);
    EXPECT_EQ(opt_fiopenmp_simd, c.fiopenmp_simd) << c.row;
    EXPECT_EQ(opt_fopenmp_simd, c.fopenmp_simd) << c.row;
  }
}

// The -paropt argument is read for its number and also kept in the list, so the later stage still
// gets it in order. Other arguments leave the given flag at 0.
TEST_F(Offload, MllvmArgumentsAndParopt) {
  run("mllvm", "-inline-threshold=9", ' ');
  EXPECT_EQ(opt_mllvm_paropt_given, 0);
  run("mllvm", "-paropt=31", ' ');
  EXPECT_EQ(items(opt_mllvm), (list{"-inline-threshold=9", "-paropt=31"}));
  EXPECT_EQ(opt_mllvm_paropt, 31);
  EXPECT_EQ(opt_mllvm_paropt_given, 1);
  EXPECT_EQ(opt_mllvm.kinds[1], static_cast<uint32_t>(INPUT_KIND_DRIVER_OPTION));
}

TEST_F(Offload, DeviceLibraryMasks) {
  struct mask_case {
    std::vector<std::pair<const char*, const char*>> steps;
    // Bits are fp32 1, fp64 2 and libc 4, so the default is 7. Removing libc gives 7 - 4 = 3;
    // removing libm_fp32 and libc gives 7 - 1 - 4 = 2. The OpenMP and device-math options change
    // the same math mask, while the SYCL options have their own.
    int32_t sycl, math;
  };
  const mask_case cases[] = {
      {{}, 7, 7},
      {{{"fno-sycl-device-lib", "libc"}}, 3, 7},
      {{{"fno-sycl-device-lib", "all"}, {"fsycl-device-lib", "libm-fp64"}}, 2, 7},
      {{{"fno-sycl-device-lib", "all"}, {"fsycl-device-lib", "all"}}, 7, 7},
      {{{"fno-openmp-device-lib", "libm_fp32,libc"}}, 7, 2},
      {{{"no-device-math-lib", "fp32,fp64"}, {"device-math-lib", "fp64"}}, 7, 6},  // the libc bit stays
      {{{"no-device-math-lib", "fp64"}, {"fopenmp-device-lib", "libc"}}, 7, 5},
  };
  for (const mask_case& c : cases) {
    SetUp();
    for (const auto& [row, value] : c.steps) EXPECT_EQ(run(row, value).status, OPTION_HANDLER_STATUS_OK);
    EXPECT_EQ(opt_fsycl_device_lib, c.sycl);
    EXPECT_EQ(opt_device_math_lib, c.math);
  }
  // An abbreviation that fits both libm names is refused rather than resolved to one of them.
  EXPECT_EXIT(run_uncaptured("fsycl-device-lib", "libm"), ::testing::ExitedWithCode(1), "is ambiguous");
  // A valid first word does not save the list: the unknown second word still ends the run with
  // status 1.
  EXPECT_EXIT(run_uncaptured("fsycl-device-lib", "libc,libx"), ::testing::ExitedWithCode(1),
              "Unrecognized keyword 'libx' for option '-fsycl-device-lib'");
  EXPECT_EXIT(run_uncaptured("device-math-lib", "fp16"), ::testing::ExitedWithCode(1),
              "Unrecognized keyword 'fp16' for option '-device-math-lib'");
}

// A bare per_kernel value is stored as the target "all", and a longer word such as per_kernel_x
// counts too. With a target in front, that target is stored instead. A doubled '=' or text after a
// further '=' changes nothing, while off and per_source add no entry.
TEST_F(Offload, DeviceCodeSplitTargets) {
  struct split_case {
    std::vector<const char*> values;
    list targets;
  };
  const split_case cases[] = {
      {{"per_kernel"}, {"all"}},
      {{"per_kernel_x"}, {"all"}},
      {{"off", "per_source"}, {}},
      {{"spir64=per_kernel", "x86_64=off"}, {"spir64"}},
      {{"spir64==per_kernel"}, {"spir64"}},
      {{"spir64=per_kernel=extra"}, {"spir64"}},
  };
  for (const split_case& c : cases) {
    SetUp();
    for (const char* v : c.values) EXPECT_EQ(run("fopenmp-device-code-split", v).status, OPTION_HANDLER_STATUS_OK);
    EXPECT_EQ(items(g_openmp_split_targets), c.targets) << c.values[0];
  }
  // Either side of '=' being empty ends the run, unlike the surplus '=' accepted above.
  for (const char* bad : {"spir64=", "=per_kernel", "="})
    EXPECT_EXIT(run_uncaptured("fopenmp-device-code-split", bad), ::testing::ExitedWithCode(1),
                "for option '-fopenmp-device-code-split'")
        << bad;
}

TEST_F(Offload, StaticLibrariesAreLibraryInputs) {
  run("foffload-static-lib", "/x/liba.a");
  run("foffload-static-lib", "/x/libb.a");
  EXPECT_EQ(items(opt_foffload_static_lib), (list{"/x/liba.a", "/x/libb.a"}));
  // The kind is stored beside each item at the same index, and marks the path as a library.
  EXPECT_EQ(opt_foffload_static_lib.kinds[0], static_cast<uint32_t>(INPUT_KIND_LIBRARY));
}

TEST_F(Offload, SimdLengthIsAPowerOfTwoFromEightToSixtyFour) {
  EXPECT_EQ(opt_fopenmp_target_simdlen, 16);
  for (const char* len : {"8", "16", "32", "64"}) {
    EXPECT_EQ(run("fopenmp-target-simdlen", len).status, OPTION_HANDLER_STATUS_OK);
    EXPECT_EQ(opt_fopenmp_target_simdlen, std::stoi(len));
  }
  // The text itself must match: "016" is refused although it reads as 16, and so is "8x" with its
  // valid leading digit.
  for (const char* bad : {"12", "4", "128", "016", "8x", ""})
    EXPECT_EXIT(run_uncaptured("fopenmp-target-simdlen", bad), ::testing::ExitedWithCode(1),
                "invalid argument for option '-fopenmp-target-simdlen'")
        << bad;
}

TEST_F(Offload, PlatformSetsTheSysrootOnce) {
  g_definitions = {{"sysroot", "/opt/root"}};
  EXPECT_EQ(run("platform", "board", ' ').status, OPTION_HANDLER_STATUS_OK);
  EXPECT_STREQ(opt_platform, "board");
  EXPECT_STREQ(opt_sysroot, "/opt/root");
  // A sysroot already in force stays.
  g_definitions = {{"sysroot", "/other"}};
  run("platform", "board2", ' ');
  EXPECT_STREQ(opt_sysroot, "/opt/root");
  // Gives the prefix a value of its own, so that the null check after "default" proves it was
  // cleared along with the platform and sysroot.
  opt_gnu_prefix = du_strdup("arm-");
  run("platform", "default", ' ');
  EXPECT_EQ(opt_platform, nullptr);
  EXPECT_EQ(opt_sysroot, nullptr);
  EXPECT_EQ(opt_gnu_prefix, nullptr);

  // This map replaces the earlier one, so no sysroot is defined and none may appear; the
  // android_api name alone brings the message.
  g_definitions = {{"android_api", "21"}};
  const call_result r = run("platform", "phone", ' ');
  EXPECT_NE(r.diagnostics.find("#10434: Android* target is not supported"), std::string::npos) << r.diagnostics;
  EXPECT_EQ(opt_sysroot, nullptr);
}

TEST_F(Offload, TargetParsesTheTriple) {
  EXPECT_EQ(run("target", "spir64-unknown-unknown", ' ').status, OPTION_HANDLER_STATUS_OK);
  // The triple is kept both as a parsed architecture and as the text that was given.
  EXPECT_EQ(g_target.arch, TRIPLE_ARCH_KIND_SPIR64);
  EXPECT_STREQ(g_target.text, "spir64-unknown-unknown");
}

}  // namespace
