// The processor and architecture handlers: code paths ("x", "ax") with their refusals and legacy
// letters, "march" in both families, the soft-core and MCU targets seen through the target
// triple and CPU name, "mkv32", the feature options, and the CPU-name routines.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "driver/option_calls.h"
#include "driver/test_helpers.h"
#include "glob_cpu_info_drv.h"
#include "options/cpu.h"
#include "options/options.h"
#include "support/host_cpu.h"
#include "support/state.h"
#include "support/text.h"
#include "toolchain/llvm_triple.h"
#include "toolchain/setup.h"

namespace {

// Runs the handlers that choose a processor and checks the names, lists, numbers and flags they
// leave in shared globals, along with the routines that look these names up. The choices compete:
// a code path, a "march" name and an embedded target can cancel one another, so many tests run
// options in sequence and look at what remains. The fixture's family function gives a clean start
// between cases, and it has to run before a case seeds its own values. Tests that ask for the host
// replace the processor probe with a prepared answer, so their results do not depend on the
// machine.
std::string str(const char* text) { return text != nullptr ? text : "(null)"; }

// Processor answers for the host probes.
hd_cpuid_words g_answer;
// Takes the place of hd_read_cpuid_words. The probe has no parameters, so a test hands over the
// words through g_answer, which may be changed between two calls.
hd_cpuid_words given_answer() { return g_answer; }
// The vendor must have at least 12 characters. They are stored in the register order of CPUID leaf
// 0, EBX, EDX, ECX: "GenuineKorva" becomes "Genu", "ineK" and "orva".
hd_cpuid_words answer(const char* vendor, uint32_t ecx1, uint32_t edx1, uint32_t ebx7) {
  hd_cpuid_words w;
  // Higher than 7, so that the leaf 7 word below belongs to a leaf this processor reports.
  w.max_leaf = 13;
  std::memcpy(&w.vendor_ebx, vendor, 4);
  std::memcpy(&w.vendor_edx, vendor + 4, 4);
  std::memcpy(&w.vendor_ecx, vendor + 8, 4);
  w.leaf1_ecx = ecx1;
  w.leaf1_edx = edx1;
  w.leaf7_ebx = ebx7;
  return w;
}

constexpr driver_family_kind LLVM = DRIVER_FAMILY_KIND_LLVM;
constexpr driver_family_kind CLASSIC = DRIVER_FAMILY_KIND_CLASSIC;

// Works like the other handler fixture but also cleans up after itself, because it changes the
// processor probe, which later tests in the same program would otherwise inherit.
class Cpu : public ::testing::Test {
 protected:
  void SetUp() override {
    // Set by the first test to run and kept; the check saves a new copy for the tests after it.
    if (g_program_name == nullptr) g_program_name = du_strdup("kvc");
    // Some tests go on to ask for the target triple and CPU name, which need a target platform.
    td_init_target(TARGET_KIND_LINUX);
    family(LLVM);
  }
  void TearDown() override {
    // The real probe comes back here and not in family, so within a test the prepared answer
    // survives a change of family.
    g_hd_cpuid_source = hd_read_cpuid_words;
    g_pass_state = PASS_STATE_KIND_INITIAL;
    g_platform_mask = 0;
    g_embedded_target_flags = 0;
    g_cpu_generic32 = 0;
    g_cpu_x_given = 0;
  }
  // Every option variable back to its reset value, in the given family.
  static void family(driver_family_kind f) {
    opt_reset_defaults();  // resets the family to LLVM
    g_driver_family = f;
    // Cleared by hand because it is not in the option registry, as RegistryKindsAndPassRepeat
    // checks. Left over, it would carry an embedded target into the next case.
    g_embedded_target_flags = 0;
    g_cpu_generic32 = 0;
    g_pass_state = PASS_STATE_KIND_INITIAL;
    g_platform_mask = 0;
  }
};

// "x" and "ax" share one handler, which tells them apart by the row number it is given. Passing
// the wrong row would test the wrong option without an error.
int x_row() { return row_of("x", "", opt_h_code_path); }
int ax_row() { return row_of("ax", "", opt_h_code_path); }

// "x" takes one processor and stores its name, "ax" takes a list. A value that is not a processor
// name may still be read as old one-letter codes.
TEST_F(Cpu, CodePathItems) {
  // Both results are checked in each case, so a value meant for "x" must also leave the "ax" list
  // empty, and the other way round.
  struct path_case {
    const char* what;
    driver_family_kind fam;
    word_size_kind word_size;
    bool list;      // "ax"
    const char* value;
    option_handler_status status;
    const char* x_name;   // g_cpu_x_name after the call
    strings ax;           // g_cpu_ax_list after the call
    std::vector<const char*> messages;  // pieces of the diagnostics, in order
  };
  const auto W = OPTION_HANDLER_STATUS_WARNING_GIVEN;
  const auto R = OPTION_HANDLER_STATUS_REMARK_GIVEN;
  const auto OK = OPTION_HANDLER_STATUS_OK;
  // As letters, "GP" gives vurni7-avx and orvide, and "BiG" warns about B and i but still takes G.
  // In "velmoric3,vurn2" the refusal of the first item carries over: both items warn and the list
  // stays empty. "velmoric3,host" likewise warns twice, although "host" alone in this option ends
  // the run.
  const path_case cases[] = {
      {"one processor", LLVM, WORD_SIZE_KIND_64, false, "vurn-avx2", OK, "vurn-avx2", {}, {}},
      {"a list for ax, by architecture name", LLVM, WORD_SIZE_KIND_64, true, "vurn-avx2,vendrasil",
       OK, "(null)", {"vurn-avx2", "vendrasil"}, {}},
      {"aliases become architecture names", LLVM, WORD_SIZE_KIND_64, true, "avx2,sse3", OK,
       "(null)", {"vurn-avx2", "orvide"}, {}},
      {"classic ax keeps the names given", CLASSIC, WORD_SIZE_KIND_64, true, "avx2,vendrasil", OK,
       "(null)", {"avx2", "vendrasil"}, {}},
      {"velmoric3 on a 64-bit target", LLVM, WORD_SIZE_KIND_64, false, "velmoric3", W, "(null)", {},
       {"warning #10152: option '-xvelmoric3' not supported"}},
      {"velmoric3 on a 32-bit target", LLVM, WORD_SIZE_KIND_32, false, "velmoric3", OK, "velmoric3",
       {}, {}},
      {"velmoric3 in ax warns for every item after it", LLVM, WORD_SIZE_KIND_64, true,
       "velmoric3,vurn2", W, "(null)", {},
       {"#10152: option '-axvelmoric3,vurn2' not supported", "#10152: option '-axvelmoric3,vurn2' not supported"}},
      {"velmoric4 in the LLVM family", LLVM, WORD_SIZE_KIND_64, false, "velmoric4", W, "(null)", {},
       {"#10152: option '-xvelmoric4'"}},
      {"velmoric4 in the classic family", CLASSIC, WORD_SIZE_KIND_64, false, "velmoric4", OK,
       "velmoric4", {}, {}},
      {"a refusal after a warning refusal is a warning", LLVM, WORD_SIZE_KIND_64, true,
       "velmoric3,host", W, "(null)", {}, {"#10152", "#10152"}},
      {"unknown items of a list warn", LLVM, WORD_SIZE_KIND_64, true, "vurn2,bogus", W, "(null)",
       {"vurn2"}, {"warning #10034: Unrecognized keyword 'bogus' for option '-ax'"}},
      {"felmarik is deprecated", LLVM, WORD_SIZE_KIND_64, false, "felmarik", R, "felmarik", {},
       {"remark #10411: argument 'felmarik' for option '-x' is deprecated"}},
      {"in any case", LLVM, WORD_SIZE_KIND_64, false, "FELMARIK", R, "FELMARIK", {}, {"#10411"}},
      {"felmarik-client is not", LLVM, WORD_SIZE_KIND_64, false, "felmarik-client", OK,
       "felmarik-client", {}, {}},
      {"legacy G", LLVM, WORD_SIZE_KIND_64, false, "G", R, "vurni7-avx", {},
       {"remark #10279: option '-xG' is deprecated and will be removed in a future release. See '-help deprecated'"}},
      {"legacy GP in a list", LLVM, WORD_SIZE_KIND_64, true, "GP", R, "(null)",
       {"vurni7-avx", "orvide"}, {"#10279: option '-axG'", "#10279: option '-axP'"}},
      {"legacy O and P", CLASSIC, WORD_SIZE_KIND_64, false, "O", R, "sse3", {},
       {"#10279: option '-xO'"}},
      {"legacy A on a 64-bit target", LLVM, WORD_SIZE_KIND_64, false, "A", W, "(null)", {},
       {"warning #10130: unknown extension 'A' ignored in option '-x'"}},
      {"legacy A on a 32-bit target", LLVM, WORD_SIZE_KIND_32, false, "A", OK, "kv32", {}, {}},
      {"unsupported letters", LLVM, WORD_SIZE_KIND_64, true, "BiG", W, "(null)", {"vurni7-avx"},
       {"warning #10131: extension 'B' not supported ignored in option '-ax'", "#10131: extension 'i'", "#10279"}},
      {"unknown letter", LLVM, WORD_SIZE_KIND_64, false, "Z", W, "(null)", {},
       {"#10130: unknown extension 'Z'"}},
      {"L without the small-core platform is skipped", LLVM, WORD_SIZE_KIND_64, false, "L", OK,
       "(null)", {}, {}},
  };
  for (const path_case& c : cases) {
    SCOPED_TRACE(c.what);
    family(c.fam);
    // Set after family, and decisive for some cases: velmoric3 and the letter A are accepted for
    // 32 bits and refused for 64.
    g_target_word_size = c.word_size;
    const call_result r = run(c.list ? ax_row() : x_row(), c.value);
    EXPECT_EQ(r.status, c.status) << r.diagnostics;
    EXPECT_EQ(str(g_cpu_x_name), c.x_name);
    EXPECT_EQ(items_of(g_cpu_ax_list), c.ax);
    // The search moves forward, so the pieces have to appear in the order listed. Stepping one
    // past a match makes a repeated piece need a second occurrence, as for "velmoric3,vurn2".
    size_t at = 0;
    for (const char* m : c.messages) {
      at = r.diagnostics.find(m, at);
      ASSERT_NE(at, std::string::npos) << m << " in\n" << r.diagnostics;
      ++at;
    }
    if (c.messages.empty()) {
      EXPECT_EQ(r.diagnostics, "");
    }
    // The spelling is recorded even when the value was refused: "xvelmoric3" is kept while the
    // name stays null. "x" writes the variable it shares with "march", and "ax" has its own.
    EXPECT_STREQ(c.list ? opt_ax_spelling : opt_march_spelling, (std::string(c.list ? "ax" : "x") + c.value).c_str());
  }
}

// The calls that end the run happen in child processes, so the later accepted call for ozrel still
// begins without an earlier code path and returns OK.
TEST_F(Cpu, CodePathFatalRefusals) {
  EXPECT_EXIT(invoke(x_row(), "vurn-avx2,vendrasil"), ::testing::ExitedWithCode(1),
              "command line error: multiple settings not allowed for '-x'");
  EXPECT_EXIT(invoke(ax_row(), "host"), ::testing::ExitedWithCode(1), "error.*option '-axhost' not supported");
  // Several letters are accepted for "ax" alone; for "x" the same text is treated as an unknown
  // name.
  EXPECT_EXIT(invoke(x_row(), "GP"), ::testing::ExitedWithCode(1), "Unrecognized keyword 'GP' for option '-x'");
  EXPECT_EXIT(invoke(x_row(), "bogus"), ::testing::ExitedWithCode(1), "Unrecognized keyword 'bogus' for option '-x'");
  // The small core needs its platform bit, and a single code path.
  EXPECT_EXIT(invoke(x_row(), "ozrel"), ::testing::ExitedWithCode(1), "option '-xozrel' not supported");
  // With the bit set, the list option must still refuse ozrel while the single code path takes it.
  // The two checks below differ in nothing but the row.
  g_platform_mask = 0x40;
  EXPECT_EXIT(invoke(ax_row(), "ozrel"), ::testing::ExitedWithCode(1), "option '-axozrel' not supported");
  EXPECT_EQ(run(x_row(), "ozrel").status, OPTION_HANDLER_STATUS_OK);
  EXPECT_STREQ(g_cpu_x_name, "ozrel");
  // With the platform bit the letter L selects the small core.
  family(LLVM);
  // Needed again because family has just cleared the mask; without the bit, L is skipped in
  // silence.
  g_platform_mask = 0x40;
  EXPECT_EQ(run(x_row(), "L").status, OPTION_HANDLER_STATUS_REMARK_GIVEN);
  EXPECT_STREQ(g_cpu_x_name, opt_movbe_cpu_name());
}

TEST_F(Cpu, CodePathInADevicePass) {
  // Comes after SetUp, which puts the pass state back to its initial value. The refusals keep
  // their severity but are worded for an offload option, and the warning has its own number.
  g_pass_state = PASS_STATE_KIND_DEVICE;
  const call_result r = run(x_row(), "velmoric3");
  EXPECT_EQ(r.status, OPTION_HANDLER_STATUS_WARNING_GIVEN);
  EXPECT_NE(r.diagnostics.find("#10361: offload option '-xvelmoric3' not supported"), std::string::npos)
      << r.diagnostics;
  EXPECT_EXIT(invoke(ax_row(), "host"), ::testing::ExitedWithCode(1), "error: offload option '-axhost' not supported");
}

// Follows the shared state through a run of choices. Up to the first change of family nothing is
// reset, so the order of the calls matters.
TEST_F(Cpu, CodePathOverridesAndSideEffects) {
  run(x_row(), "vurn2");
  call_result r = run(x_row(), "vurn-avx2");
  EXPECT_EQ(r.status, OPTION_HANDLER_STATUS_WARNING_GIVEN);
  EXPECT_NE(r.diagnostics.find("#10121: overriding '-xvurn2' with '-xvurn-avx2'"), std::string::npos) << r.diagnostics;
  // The tuning number follows the latest code path, here vurn-avx2 and not vurn2.
  EXPECT_EQ(g_cpu_tune_id, cpu_march_id_by_name("vurn-avx2"));
  EXPECT_EQ(opt_advanced_optim, 1);
  // A refusal with a warning does not also warn about the override.
  r = run(x_row(), "velmoric3");
  EXPECT_EQ(r.diagnostics.find("#10121"), std::string::npos) << r.diagnostics;
  // "ax" replaces its list, and its own spelling decides the override warning.
  run(ax_row(), "vurn2");
  // Quoted against the earlier "ax" value although "x" options came before it, since the list
  // option compares with its own spelling.
  r = run(ax_row(), "vurn-avx2");
  EXPECT_NE(r.diagnostics.find("overriding '-axvurn2' with '-axvurn-avx2'"), std::string::npos) << r.diagnostics;
  EXPECT_EQ(items_of(g_cpu_ax_list), strings{"vurn-avx2"});
  // The flag that mauto-arch sets to 1. A plain "ax" must take it back, or the list would go on
  // being treated as that option's.
  g_ax_as_mauto_arch = 1;
  run(ax_row(), "vurn2");
  EXPECT_EQ(g_ax_as_mauto_arch, 0);

  // A chosen code path ends the MCU target and the "march" choice.
  family(LLVM);
  // An MCU target and a "march" name are planted directly, so that their removal can be put down
  // to the code path alone.
  g_embedded_target_flags = k_embedded_mcu;
  g_cpu_march_name = du_strdup("vurn2");
  run(x_row(), "vurn-avx2");
  EXPECT_EQ(g_embedded_target_flags, 0u);
  EXPECT_EQ(g_cpu_march_name, nullptr);
  // The soft-core revisions stay.
  g_embedded_target_flags = k_embedded_softcore_r2;
  run(x_row(), "vurn2");
  EXPECT_EQ(g_embedded_target_flags, k_embedded_softcore_r2);

  // Classic velmoric4 is taken, without processor-specific optimisation.
  family(CLASSIC);
  run(x_row(), "velmoric4");
  EXPECT_EQ(opt_advanced_optim, 0);
  run(x_row(), "vurn2");
  EXPECT_EQ(opt_advanced_optim, 1);
  // O clears it too.
  run(x_row(), "O");
  EXPECT_EQ(opt_advanced_optim, 0);
}

// With "x" the name stays "host" or "native" as written and the real processor shows in the tuning
// number. "march" differs: it stores the name of the processor found.
TEST_F(Cpu, CodePathHost) {
  g_hd_cpuid_source = given_answer;
  // The bits are AVX in leaf 1 ECX, SSE2 in leaf 1 EDX and AVX2 in leaf 7 EBX. They lead to the
  // level 0x4000 that is passed to opt_host_cpu_id below.
  g_answer = answer("GenuineKorva", 1u << 28, 1u << 26, 1u << 5);  // AVX2 level
  EXPECT_EQ(run(x_row(), "host").status, OPTION_HANDLER_STATUS_OK);
  EXPECT_STREQ(g_cpu_x_name, "host");
  EXPECT_EQ(g_cpu_tune_id, opt_host_cpu_id(0x4000));
  EXPECT_EQ(opt_advanced_optim, 1);
  family(LLVM);
  // Another vendor with SSE2 alone: the level drops to 0x8 and opt_advanced_optim is off.
  g_answer = answer("OtherVendor0", 0, 1u << 26, 0);
  run(x_row(), "native");
  EXPECT_STREQ(g_cpu_x_name, "native");
  EXPECT_EQ(g_cpu_tune_id, opt_host_cpu_id(0x8));
  EXPECT_EQ(opt_advanced_optim, 0);
}

// Choosing velmoricpro changes the older processor option to 5 and rewrites its spelling, with a
// warning. OldProcessorOptionCancelsVelmoricproCodePath covers the opposite order.
TEST_F(Cpu, Tpp6) {
  opt_m386 = 2;
  call_result r = run(x_row(), "velmoricpro");
  EXPECT_EQ(r.status, OPTION_HANDLER_STATUS_WARNING_GIVEN);
  EXPECT_NE(r.diagnostics.find("#10124: '-xvelmoricpro' enables '-tpp6'"), std::string::npos) << r.diagnostics;
  EXPECT_EQ(opt_m386, 5);
  EXPECT_STREQ(opt_m386_spelling, "tpp6");
  // Once tpp6 (5) is chosen, or with the codes 1 and 6, nothing more happens.
  for (int m386 : {1, 5, 6}) {
    family(LLVM);
    opt_m386 = m386;
    r = run(x_row(), "velmoricpro");
    EXPECT_EQ(r.diagnostics, "") << m386;
    EXPECT_EQ(opt_m386, m386);
  }
  family(LLVM);
  // Starting from 2 again, another processor must not trigger the change. The "march" step after
  // it relies on the value still being 2.
  opt_m386 = 2;
  EXPECT_FALSE(opt_check_tpp6(cpu_march_id_by_name("vurn2")));
  // "march" checks the same, with its own spelling.
  r = run(row_of("march", "", opt_h_march), "velmoricpro", '=');
  EXPECT_NE(r.diagnostics.find("#10124: '-march=velmoricpro' enables '-tpp6'"), std::string::npos) << r.diagnostics;
}

// The table checks single calls in both families; the steps after it check what a "march" name
// does to an earlier code path, an earlier "march" and an MCU target.
TEST_F(Cpu, March) {
  const int march = row_of("march", "", opt_h_march);
  struct march_case {
    const char* what;
    driver_family_kind fam;
    const char* value;
    option_handler_status status;
    const char* march_name;
    const char* message;
  };
  // "zorblax" is in no table: the LLVM family stores it without a word, while the classic family
  // warns and stores nothing. For a known name both families behave alike.
  const march_case cases[] = {
      {"unknown, LLVM: kept as given", LLVM, "zorblax", OPTION_HANDLER_STATUS_OK, "zorblax", ""},
      {"unknown, classic: refused", CLASSIC, "zorblax", OPTION_HANDLER_STATUS_WARNING_GIVEN, "(null)",
       "warning #10148: option '-march=zorblax' not supported"},
      {"known, LLVM", LLVM, "vurn-avx2", OPTION_HANDLER_STATUS_OK, "vurn-avx2", ""},
      {"known, classic", CLASSIC, "vurn-avx2", OPTION_HANDLER_STATUS_OK, "vurn-avx2", ""},
  };
  for (const march_case& c : cases) {
    SCOPED_TRACE(c.what);
    family(c.fam);
    // The LLVM family drops a code path silently (the classic one warns, below).
    if (c.fam == LLVM) g_cpu_x_name = du_strdup("vurn2");
    // Seeded with 1, since a code path can clear this variable and "march" must not.
    opt_advanced_optim = 1;
    const call_result r = run(march, c.value, '=');
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(str(g_cpu_march_name), c.march_name);
    EXPECT_EQ(g_cpu_x_name, nullptr);
    if (c.message[0] == '\0')
      EXPECT_EQ(r.diagnostics, "");
    else
      EXPECT_NE(r.diagnostics.find(c.message), std::string::npos) << r.diagnostics;
    // The processor-specific optimisation stays as it was.
    EXPECT_EQ(opt_advanced_optim, 1);
  }
  // Classic: a known name after a code path overrides it.
  family(CLASSIC);
  // Goes through the handler this time, which records the spelling that the override warning
  // quotes.
  run(x_row(), "vurn2");
  call_result r = run(march, "vurn-avx2", '=');
  EXPECT_EQ(r.status, OPTION_HANDLER_STATUS_WARNING_GIVEN);
  EXPECT_NE(r.diagnostics.find("#10121: overriding '-xvurn2' with '-march=vurn-avx2'"), std::string::npos);
  EXPECT_EQ(g_cpu_x_name, nullptr);
  EXPECT_STREQ(opt_march_spelling, "march=vurn-avx2");
  // LLVM: the tune id follows; a second "march" warns and ends the MCU target.
  family(LLVM);
  run(march, "vurn-avx2", '=');
  EXPECT_EQ(g_cpu_tune_id, cpu_processor_id("vurn-avx2"));
  EXPECT_EQ(g_cpu_generic32, 0);
  g_embedded_target_flags = k_embedded_mcu;
  r = run(march, "vurn2", '=');
  EXPECT_NE(r.diagnostics.find("#10121: overriding '-march=vurn-avx2' with '-march=vurn2'"), std::string::npos);
  EXPECT_EQ(g_embedded_target_flags, 0u);
  // The host: its name and id.
  family(LLVM);
  g_hd_cpuid_source = given_answer;
  g_answer = answer("OtherVendor0", 0, 1u << 26, 0);
  // The detected processor's own name, velmoric4, is stored in place of "native", along with the
  // number for the level 0x8.
  run(march, "native", '=');
  EXPECT_STREQ(g_cpu_march_name, "velmoric4");
  EXPECT_EQ(g_cpu_tune_id, opt_host_cpu_id(0x8));
  // An empty value breaks what the handler expects from its caller and is reported as an internal
  // error, not as a mistake on the command line.
  EXPECT_EXIT(invoke(march, "", '='), ::testing::ExitedWithCode(1), "internal error");
}

// i386 and velmoric both choose the generic 32-bit path in the LLVM family, but i386 alone sets
// opt_simd to 0. In the classic family i386 leaves it at 255, its reset value.
TEST_F(Cpu, MarchGeneric32) {
  const int i386 = row_of("march", "i386", opt_h_march);
  const int velmoric = row_of("march", "velmoric", opt_h_march);
  g_target_word_size = WORD_SIZE_KIND_32;
  run(i386, "i386", '=');
  EXPECT_EQ(g_cpu_generic32, 1);
  EXPECT_EQ(opt_simd, 0);
  EXPECT_STREQ(td_target_cpu_name(), "i386");
  family(LLVM);
  g_target_word_size = WORD_SIZE_KIND_32;
  run(velmoric, "velmoric", '=');
  EXPECT_EQ(g_cpu_generic32, 1);
  EXPECT_EQ(opt_simd, 255);
  family(CLASSIC);
  run(i386, "i386", '=');
  EXPECT_EQ(opt_simd, 255);
  // Any other name ends the generic path.
  run(row_of("march", "", opt_h_march), "vurn2", '=');
  EXPECT_EQ(g_cpu_generic32, 0);
}

// Checks the handler's flags together with the triple and CPU name that the target layer derives
// from them, so a change on one side alone is noticed.
TEST_F(Cpu, EmbeddedTargetsThroughTheTargetLayer) {
  struct target_case {
    const char* keyword;
    uint32_t flags;
    const char* triple;
    const char* cpu;
    word_size_kind word_size;
  };
  // Several keywords share a flag: tarq2, tarq2r1 and r1 are revision 1, tarq2r2 and r2 revision
  // 2. The two revisions have the same triple and differ in the CPU name. The MCU keywords choose
  // 32 bits, the others 64.
  const target_case cases[] = {
      {"mcu", k_embedded_mcu, "i586-korva-elfkvmcu", "tredalvin", WORD_SIZE_KIND_32},
      {"mcu+387", k_embedded_mcu, "i586-korva-elfkvmcu", "tredalvin", WORD_SIZE_KIND_32},
      {"tarq2", k_embedded_softcore_r1, "tarq2-korva-elftarq2", "tarq2r1", WORD_SIZE_KIND_64},
      {"tarq2r1", k_embedded_softcore_r1, "tarq2-korva-elftarq2", "tarq2r1", WORD_SIZE_KIND_64},
      {"r1", k_embedded_softcore_r1, "tarq2-korva-elftarq2", "tarq2r1", WORD_SIZE_KIND_64},
      {"tarq2r2", k_embedded_softcore_r2, "tarq2-korva-elftarq2", "tarq2r2", WORD_SIZE_KIND_64},
      {"r2", k_embedded_softcore_r2, "tarq2-korva-elftarq2", "tarq2r2", WORD_SIZE_KIND_64},
  };
  for (const target_case& c : cases) {
    SCOPED_TRACE(c.keyword);
    family(LLVM);
    opt_advanced_optim = 1;
    const call_result r = run(row_of("march", c.keyword, opt_h_embedded_target), c.keyword, '=');
    EXPECT_EQ(r.status, OPTION_HANDLER_STATUS_OK) << r.diagnostics;
    EXPECT_EQ(g_embedded_target_flags, c.flags);
    EXPECT_EQ(g_target_word_size, c.word_size);
    EXPECT_EQ(opt_advanced_optim, 0);
    // The spelling is kept twice, once for the embedded target and once in the variable shared
    // with "march" and "x". The second lets a later code path name what it overrides.
    EXPECT_EQ(str(g_embedded_target_spelling), std::string("march=") + c.keyword);
    EXPECT_EQ(str(opt_march_spelling), std::string("march=") + c.keyword);
    char* triple = td_target_triple(false);
    EXPECT_STREQ(triple, c.triple);
    // The triple is a string handed to the caller, who has to free it; the CPU name below is not
    // freed.
    du_free(triple);
    EXPECT_STREQ(td_target_cpu_name(), c.cpu);
  }
  // A change of target warns; the same code does not.
  family(LLVM);
  // r1 followed by tarq2 is silent because both mean the same target, but the spelling moves on,
  // so the warning for r2 quotes tarq2 and not r1.
  run(row_of("march", "r1", opt_h_embedded_target), "r1", '=');
  EXPECT_EQ(run(row_of("march", "tarq2", opt_h_embedded_target), "tarq2", '=').diagnostics, "");
  call_result r = run(row_of("march", "r2", opt_h_embedded_target), "r2", '=');
  // The spelling is the latest one of the same code.
  EXPECT_NE(r.diagnostics.find("#10121: overriding '-march=tarq2' with '-march=r2'"), std::string::npos) << r.diagnostics;
  // After a known code path.
  family(LLVM);
  run(x_row(), "vurn2");
  r = run(row_of("march", "mcu", opt_h_embedded_target), "mcu", '=');
  EXPECT_NE(r.diagnostics.find("#10121: overriding '-xvurn2' with '-march=mcu'"), std::string::npos) << r.diagnostics;
  // A later code path ends the MCU target, not a soft-core one.
  run(x_row(), "vurn-avx2");
  EXPECT_EQ(g_embedded_target_flags, 0u);
}

// These options do in one step what several choices could have set up: they fix the word size and
// generic path and clear the code path, the "march" name and the processor-specific optimisation.
TEST_F(Cpu, McuRows) {
  for (const char* name : {"mkvmcu", "mkvmcu+387", "mmcu", "mmcu+387"}) {
    SCOPED_TRACE(name);
    family(LLVM);
    // The names are planted without their spellings, and the status stays OK: the override warning
    // goes by a recorded option, not by a stored name.
    g_cpu_x_name = du_strdup("vurn2");
    g_cpu_march_name = du_strdup("vurn2");
    opt_advanced_optim = 1;
    EXPECT_EQ(run(row_of(name, "", opt_h_mcu), nullptr).status, OPTION_HANDLER_STATUS_OK);
    // The "+387" ending makes no difference to the target flags; it shows in this variable alone.
    EXPECT_EQ(opt_mmcu_387, std::strstr(name, "+387") != nullptr ? 1 : 0);
    EXPECT_EQ(g_target_word_size, WORD_SIZE_KIND_32);
    EXPECT_EQ(g_cpu_generic32, 1);
    EXPECT_EQ(g_cpu_x_name, nullptr);
    EXPECT_EQ(g_cpu_march_name, nullptr);
    EXPECT_EQ(opt_advanced_optim, 0);
    EXPECT_EQ(g_embedded_target_flags, k_embedded_mcu);
    EXPECT_STREQ(g_embedded_target_spelling, name);
    EXPECT_STREQ(td_target_cpu_name(), "tredalvin");
  }
  family(LLVM);
  run(row_of("march", "r1", opt_h_embedded_target), "r1", '=');
  // An option without a value reports its override under number 10120, where those with a value
  // use 10121.
  const call_result r = run(row_of("mmcu+387", "", opt_h_mcu), nullptr);
  EXPECT_EQ(r.status, OPTION_HANDLER_STATUS_WARNING_GIVEN);
  EXPECT_NE(r.diagnostics.find("#10120: overriding '-march=r1' with '-mmcu+387'"), std::string::npos) << r.diagnostics;
}

// mkv32 acts as a code path of its own: it stores the name kv32, turns on the generic path and
// ends an MCU target. Both families must agree, including opt_simd at 0, which "march=i386" clears
// in the LLVM family alone.
TEST_F(Cpu, Mkv32) {
  for (driver_family_kind f : {LLVM, CLASSIC}) {
    family(f);
    g_target_word_size = WORD_SIZE_KIND_32;
    // This and the next two seeds are values the option has to undo; the checks for 0 and null
    // below would otherwise pass without it doing anything.
    g_embedded_target_flags = k_embedded_mcu;
    opt_advanced_optim = 1;
    g_cpu_march_name = du_strdup("vurn2");
    EXPECT_EQ(run(row_of("mkv32", "", opt_h_mkv32), nullptr).status, OPTION_HANDLER_STATUS_OK);
    EXPECT_STREQ(g_cpu_x_name, "kv32");
    EXPECT_EQ(g_cpu_march_name, nullptr);
    EXPECT_EQ(g_cpu_generic32, 1);
    EXPECT_EQ(g_embedded_target_flags, 0u);
    EXPECT_EQ(opt_simd, 0);
    EXPECT_EQ(g_skip_registry_libs, 1);
    EXPECT_EQ(opt_advanced_optim, 0);
    EXPECT_STREQ(opt_march_spelling, "mkv32");
  }
  family(LLVM);
  run(x_row(), "vurn2");
  const call_result r = run(row_of("mkv32", "", opt_h_mkv32), nullptr);
  EXPECT_EQ(r.status, OPTION_HANDLER_STATUS_WARNING_GIVEN);
  EXPECT_NE(r.diagnostics.find("#10120: overriding '-xvurn2' with '-mkv32'"), std::string::npos) << r.diagnostics;
  // A code path after it keeps the generic path's flag and the spelling's override warning.
  g_target_word_size = WORD_SIZE_KIND_32;
  const call_result again = run(x_row(), "vurn2");
  EXPECT_NE(again.diagnostics.find("overriding '-mkv32' with '-xvurn2'"), std::string::npos) << again.diagnostics;
}

// In the LLVM family a feature becomes an item with '+' or '-' in opt_m, and setting one form
// removes the opposite form from the list.
TEST_F(Cpu, FeatureOptionsLlvm) {
  const int m = row_of("m", "", opt_h_m);
  struct m_case {
    const char* what;
    std::vector<const char*> values;
    strings features;
    const char* message;  // of the last call
  };
  // After avx2, avx2, no-avx2 both "+avx2" items are gone and one "-avx2" remains, while the same
  // form given twice stays twice. The new item goes to the end, so "+sse2" comes before "-avx2".
  // sse4 is stored as sse4.2, and retpoline as two features.
  const m_case cases[] = {
      {"no-avx2 after two avx2", {"avx2", "avx2", "no-avx2"}, {"-avx2"}, ""},
      {"setting a form twice lists it twice", {"no-avx2", "no-avx2"}, {"-avx2", "-avx2"}, ""},
      {"the opposite form goes wherever it stands", {"avx2", "sse2", "avx2", "no-avx2"}, {"+sse2", "-avx2"}, ""},
      {"sse4 stands for sse4.2", {"sse4"}, {"+sse4.2"}, ""},
      {"sse4.1 as it is", {"no-sse4.1"}, {"-sse4.1"}, ""},
      {"retpoline", {"retpoline"}, {"+retpoline-indirect-calls", "+retpoline-indirect-branches"}, ""},
      {"no-retpoline", {"retpoline", "no-retpoline"}, {"-retpoline-indirect-calls", "-retpoline-indirect-branches"}, ""},
      {"unknown", {"foo"}, {}, "warning #10006: ignoring unknown option '-mfoo'"},
      {"case matters", {"AVX2"}, {}, "#10006: ignoring unknown option '-mAVX2'"},
      {"no- alone", {"no-"}, {}, "#10006: ignoring unknown option '-mno-'"},
      {"nothing", {""}, {}, "#10006: ignoring unknown option '-m'"},
      {"soft-core features", {"hw-div", "no-cdx"}, {"+hw-div", "-cdx"}, ""},
  };
  for (const m_case& c : cases) {
    SCOPED_TRACE(c.what);
    // Once per case, so that the values of a case act on the same list.
    family(LLVM);
    call_result r{};
    for (const char* v : c.values) r = run(m, v);
    EXPECT_EQ(items_of(opt_m), c.features);
    EXPECT_EQ(r.status, c.message[0] == '\0' ? OPTION_HANDLER_STATUS_OK : OPTION_HANDLER_STATUS_WARNING_GIVEN);
    if (c.message[0] == '\0')
      EXPECT_EQ(r.diagnostics, "");
    else
      EXPECT_NE(r.diagnostics.find(c.message), std::string::npos) << r.diagnostics;
  }
  // Every item is an argument item.
  family(LLVM);
  run(m, "avx2");
  EXPECT_EQ(opt_m.kinds[0], static_cast<uint32_t>(INPUT_KIND_ARG));
}

// The classic family keeps the names as written in g_cpu_feature_options and leaves opt_m empty.
// Opposite forms stay side by side there; for sse the current state is kept in opt_mno_sse.
TEST_F(Cpu, FeatureOptionsClassic) {
  const int m = row_of("m", "", opt_h_m);
  family(CLASSIC);
  // Seeded so that a feature option can be seen ending the generic path.
  g_cpu_generic32 = 1;
  EXPECT_EQ(run(m, "sse3").status, OPTION_HANDLER_STATUS_OK);
  EXPECT_EQ(run(m, "no-sse").status, OPTION_HANDLER_STATUS_OK);
  EXPECT_EQ(items_of(g_cpu_feature_options), (strings{"sse3", "no-sse"}));
  EXPECT_EQ(g_cpu_generic32, 0);
  EXPECT_EQ(opt_mno_sse, 1);
  run(m, "sse");
  EXPECT_EQ(opt_mno_sse, 0);
  EXPECT_EQ(opt_m.count, 0u);
  const call_result r = run(m, "retpoline");
  EXPECT_EQ(r.status, OPTION_HANDLER_STATUS_WARNING_GIVEN);
  EXPECT_NE(r.diagnostics.find("#10006: ignoring unknown option '-mretpoline'"), std::string::npos) << r.diagnostics;
  // The three are sse3, no-sse and sse; the unknown retpoline was not added.
  EXPECT_EQ(g_cpu_feature_options.count, 3u);
}

// A comma list becomes one feature per item, under the same rule about opposite forms: after "ndd"
// is turned off, "+ndd" has left the list and "-ndd" stands at its end.
TEST_F(Cpu, ApxFeatures) {
  EXPECT_EQ(run(row_of("mapx-features", "", opt_h_apx_features), "egpr,ndd,ccmp", '=').status,
            OPTION_HANDLER_STATUS_OK);
  EXPECT_EQ(items_of(opt_m), (strings{"+egpr", "+ndd", "+ccmp"}));
  run(row_of("mno-apx-features", "", opt_h_apx_features), "ndd", '=');
  EXPECT_EQ(items_of(opt_m), (strings{"+egpr", "+ccmp", "-ndd"}));
  // Item names are taken as they stand.
  run(row_of("mapx-features", "", opt_h_apx_features), "whatever", '=');
  // "+egpr", "+ccmp" and "-ndd" from before, plus the new item, which is not checked against a
  // table of names.
  EXPECT_EQ(opt_m.count, 4u);
  family(LLVM);
  // Stands for a fixed set of four features, without ccmp, which has to be asked for by name.
  run(row_of("mapxf", "", opt_h_mapxf), nullptr);
  EXPECT_EQ(items_of(opt_m), (strings{"+egpr", "+push2pop2", "+ppx", "+ndd"}));
}

// These options write the feature list and also two flags, and the two do not move together in all
// cases.
TEST_F(Cpu, SoftCoreMultiply) {
  struct mul_case {
    std::vector<const char*> rows;
    strings features;
    uint8_t mul, mulx;
  };
  // Turning hw-mul off clears both flags, although "+hw-mulx" stays in the list. Turning hw-mulx
  // off clears its own flag and leaves hw-mul at 1.
  const mul_case cases[] = {
      {{"mhw-mul"}, {"+hw-mul"}, 1, 0},
      {{"mhw-mulx"}, {"+hw-mulx"}, 0, 1},
      {{"mhw-mul", "mhw-mulx", "mno-hw-mul"}, {"+hw-mulx", "-hw-mul"}, 0, 0},
      {{"mhw-mulx", "mno-hw-mulx"}, {"-hw-mulx"}, 0, 0},
      // The trailing '-' spellings are off forms.
      {{"mhw-mul", "mhw-mulx", "mhw-mul-"}, {"+hw-mulx", "-hw-mul"}, 0, 0},
      {{"mhw-mul", "mhw-mulx", "mhw-mulx-"}, {"+hw-mul", "-hw-mulx"}, 1, 0},
  };
  for (const mul_case& c : cases) {
    family(LLVM);
    std::string trace;
    for (const char* name : c.rows) {
      trace += std::string(" ") + name;
      EXPECT_EQ(run(row_of(name, "", opt_h_hw_mul), nullptr).status, OPTION_HANDLER_STATUS_OK);
    }
    SCOPED_TRACE(trace);
    EXPECT_EQ(items_of(opt_m), c.features);
    EXPECT_EQ(g_tarq_hw_mul, c.mul);
    EXPECT_EQ(g_tarq_hw_mulx, c.mulx);
  }
}

// One configuration name expands to 18 features. The lists are compared as a whole, so their order
// counts too.
TEST_F(Cpu, CustomFpuConfiguration) {
  const strings fph2 = {"custom-fdivs",  "custom-fsubs",   "custom-fadds",   "custom-fmuls",   "custom-fsqrts",
                        "custom-floatis", "custom-fixsi",   "custom-round",   "custom-fmaxs",   "custom-fmins",
                        "custom-fabss",  "custom-fcmplts", "custom-fcmples", "custom-fcmpgts", "custom-fcmpges",
                        "custom-fcmpeqs", "custom-fcmpnes", "custom-fnegs"};
  strings on, off;
  // The off forms use the same names in the same order, so both expected lists come from one
  // source.
  for (const std::string& f : fph2) {
    on.push_back("+" + f);
    off.push_back("-" + f);
  }
  EXPECT_EQ(run(row_of("mcustom-fpu-cfg", "", opt_h_custom_fpu_cfg), "fph2", '=').status, OPTION_HANDLER_STATUS_OK);
  EXPECT_EQ(items_of(opt_m), on);
  for (const char* name : {"mcustom-fpu-cfg-", "mno-custom-fpu-cfg"}) {
    family(LLVM);
    // Turned on first, to prove that the off form replaces the 18 items; if it merely added its
    // own, there would be 36.
    run(row_of("mcustom-fpu-cfg", "", opt_h_custom_fpu_cfg), "fph2", '=');
    EXPECT_EQ(run(row_of(name, "", opt_h_custom_fpu_cfg), "fph2", '=').status, OPTION_HANDLER_STATUS_OK);
    EXPECT_EQ(items_of(opt_m), off) << name;
  }
  // An unknown configuration is refused alike by the on and off rows, and the message quotes the
  // spelling of the row used, with its trailing '-' if it has one.
  for (const char* name : {"mcustom-fpu-cfg", "mcustom-fpu-cfg-", "mno-custom-fpu-cfg"}) {
    family(LLVM);
    const call_result r = run(row_of(name, "", opt_h_custom_fpu_cfg), "fph1", '=');
    EXPECT_EQ(r.status, OPTION_HANDLER_STATUS_WARNING_GIVEN);
    EXPECT_NE(r.diagnostics.find(std::string("#10034: Unrecognized keyword 'fph1' for option '-") + name + "'"),
              std::string::npos)
        << r.diagnostics;
    EXPECT_EQ(opt_m.count, 0u);
  }
}

TEST_F(Cpu, EmitClassDebugAndParam) {
  struct debug_case {
    driver_family_kind fam;
    const char* row;
    uint8_t emit;
    int32_t standalone;
  };
  // The same option lands in different variables: LLVM writes opt_fstandalone_debug, 1 for on and
  // 2 for off, and leaves the other at 255; classic writes 1 or 0 to opt_femit_class_debug_always
  // and leaves the first at -1.
  const debug_case cases[] = {
      {LLVM, "femit-class-debug-always", 255, 1},
      {LLVM, "femit-class-debug-always-", 255, 2},
      {LLVM, "fno-emit-class-debug-always", 255, 2},
      {CLASSIC, "femit-class-debug-always", 1, -1},
      {CLASSIC, "fno-emit-class-debug-always", 0, -1},
  };
  for (const debug_case& c : cases) {
    family(c.fam);
    EXPECT_EQ(run(row_of(c.row, "", opt_h_emit_class_debug), nullptr).status, OPTION_HANDLER_STATUS_OK);
    EXPECT_EQ(opt_femit_class_debug_always, c.emit) << c.row;
    EXPECT_EQ(opt_fstandalone_debug, c.standalone) << c.row;
  }
  const int param = row_of("-param", "", opt_h_param);
  run(param, "case-values-threshold=8", '=');
  EXPECT_STREQ(opt_switch_case_threshold, "8");
  // A parameter with another name, and then the right name without a value, must both leave the
  // stored "8" alone. The steps share one state for this reason.
  run(param, "max-unroll=3", '=');
  run(param, "case-values-threshold", ' ');
  EXPECT_STREQ(opt_switch_case_threshold, "8");
  // The parameter name is the text before the last '='.
  run(param, "case-values-threshold=4=5", '=');
  EXPECT_STREQ(opt_switch_case_threshold, "8");
  run(param, "case-values-threshold=", '=');
  // An empty text after the '=' is a value and replaces the "8".
  EXPECT_STREQ(opt_switch_case_threshold, "");
}

// Slot and processor numbers use 0 for "none", so the lookups return 0 for empty, null or unknown
// names and real entries start at 1.
TEST_F(Cpu, NameRoutines) {
  EXPECT_STREQ(g_llvm_feature_table[0], "");
  EXPECT_STREQ(g_llvm_feature_table[1], "adx");
  EXPECT_STREQ(g_llvm_feature_table[175], "hw-mul");
  EXPECT_STREQ(g_llvm_feature_table[176], "hw-mulx");
  EXPECT_EQ(opt_llvm_feature_slot("sse4"), 88);
  EXPECT_EQ(opt_llvm_feature_slot("egpr"), 106);
  // Going from slot to name and back finds a gap in the table as well as a name entered twice,
  // since a repeated name can lead back to one slot only.
  for (int slot = 1; slot < k_llvm_feature_slots; ++slot) {
    ASSERT_NE(g_llvm_feature_table[slot], nullptr) << slot;
    EXPECT_EQ(opt_llvm_feature_slot(g_llvm_feature_table[slot]), slot) << g_llvm_feature_table[slot];
  }
  EXPECT_EQ(opt_llvm_feature_slot(""), 0);
  EXPECT_EQ(opt_llvm_feature_slot("Adx"), 0);
  EXPECT_EQ(opt_movbe_cpu_name(), std::string("ozrel"));
  EXPECT_EQ(opt_cpu_code_or_zero(nullptr), 0);
  EXPECT_EQ(opt_cpu_code_or_zero(""), 0);

  // Asked before a list exists and again with two items in it: the number 0 must not match in
  // either state.
  EXPECT_FALSE(opt_ax_list_has_cpu(0));
  run(ax_row(), "vurn2,vurn-avx2");
  EXPECT_TRUE(opt_ax_list_has_cpu(cpu_march_id_by_name("vurn-avx2")));
  EXPECT_FALSE(opt_ax_list_has_cpu(cpu_march_id_by_name("vendrasil")));
  EXPECT_FALSE(opt_ax_list_has_cpu(0));

  // Here 0 does match, meaning that no code path is chosen; once vurn2 is selected it no longer
  // does.
  EXPECT_TRUE(opt_selected_cpu_is(0));
  run(x_row(), "vurn2");
  EXPECT_TRUE(opt_selected_cpu_is(cpu_march_id_by_name("vurn2")));
  EXPECT_FALSE(opt_selected_cpu_is(0));
}

// A variable missing from the registry, or listed under the wrong kind, would not be put back
// properly between passes.
TEST_F(Cpu, RegistryKindsAndPassRepeat) {
  struct kind_case {
    const void* variable;
    option_var_kind kind;
  };
  const kind_case kinds[] = {
      {&g_cpu_ax_list, OPTION_VAR_KIND_ARGVEC},         {&g_cpu_feature_options, OPTION_VAR_KIND_ARGVEC},
      {&g_ax_as_mauto_arch, OPTION_VAR_KIND_BOOL},      {&g_skip_registry_libs, OPTION_VAR_KIND_BOOL},
      {&g_tarq_hw_mul, OPTION_VAR_KIND_BOOL},           {&g_tarq_hw_mulx, OPTION_VAR_KIND_BOOL},
      {&g_embedded_target_spelling, OPTION_VAR_KIND_STRING}, {&g_cpu_x_name, OPTION_VAR_KIND_STRING},
      {&g_cpu_march_name, OPTION_VAR_KIND_STRING},      {&g_cpu_tune_id, OPTION_VAR_KIND_INT},
      {&opt_simd, OPTION_VAR_KIND_TRISTATE},
  };
  // The whole registry is searched without stopping at a match, so that a variable entered twice
  // is noticed.
  for (const kind_case& k : kinds) {
    int found = 0;
    for (int i = 0; i < g_option_var_count; ++i)
      if (g_option_var_registry[i].variable == k.variable) {
        ++found;
        EXPECT_EQ(g_option_var_registry[i].kind, k.kind) << i;
      }
    EXPECT_EQ(found, 1);
  }
  // The prescan's flags are no registry variable.
  for (int i = 0; i < g_option_var_count; ++i) EXPECT_NE(g_option_var_registry[i].variable, &g_embedded_target_flags);
  EXPECT_EQ(opt_simd, 255);

  // Two passes with the reset between them leave one copy.
  for (int pass = 0; pass < 2; ++pass) {
    opt_reset_defaults();
    run(ax_row(), "vurn2");
    run(row_of("m", "", opt_h_m), "avx2");
  }
  EXPECT_EQ(items_of(g_cpu_ax_list), strings{"vurn2"});
  EXPECT_EQ(items_of(opt_m), strings{"+avx2"});
}

// Here the older processor option comes after the code path and cancels it, the reverse of Tpp6.
// The state is planted by hand so that opt_after_choice is tested without the handlers.
TEST_F(Cpu, OldProcessorOptionCancelsVelmoricproCodePath) {
  g_driver_family = DRIVER_FAMILY_KIND_LLVM;
  g_cpu_x_name = du_strdup("velmoricpro");
  opt_march_spelling = du_strdup("march=velmoricpro");
  opt_m386_spelling = du_strdup("m486");
  opt_m386 = 3;
  ::testing::internal::CaptureStderr();
  // The argument is the address of the variable that was just chosen, which is how the routine
  // knows what changed. With the code 3 it drops both the code path and its spelling and sets
  // g_old_cpu_option.
  opt_after_choice(&opt_m386);
  const std::string diagnostics = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(diagnostics.find("#10125: '-m486' disables '-march=velmoricpro'"), std::string::npos) << diagnostics;
  EXPECT_EQ(g_cpu_x_name, nullptr);
  EXPECT_EQ(opt_march_spelling, nullptr);
  EXPECT_EQ(g_old_cpu_option, 1);

  // Cleared by hand because the step above set it; the code 1 and then an unrelated variable must
  // both leave it at 0.
  g_old_cpu_option = 0;
  opt_m386 = 1;
  opt_after_choice(&opt_m386);
  EXPECT_EQ(g_old_cpu_option, 0);
  opt_after_choice(&opt_mcmodel);  // other choices are not its business
  EXPECT_EQ(g_old_cpu_option, 0);
}

}  // namespace
