// The generic option handlers: integers, choices, optimisation levels, keyword lookups, texts,
// "fast" over given processor answers, and the host processor probes they use; the parallel-jobs
// and self-check handlers built on them.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "cmdline/cmdline.h"
#include "driver/option_calls.h"
#include "driver/test_helpers.h"
#include "glob_cpu_info_drv.h"
#include "options/cpu.h"
#include "options/inputs.h"
#include "options/options.h"
#include "support/host_cpu.h"
#include "support/process.h"
#include "support/state.h"
#include "support/temp.h"
#include "support/text.h"
#include "toolchain/host_defaults.h"
#include "toolchain/host_setup.h"
#include "toolchain/setup.h"

namespace {

// The handlers write their results to globals that outlast a test, so each test starts by
// returning to the LLVM family and the default option values. Globals set by hand in a test, such
// as hooks, directories and the link input list, need their own clean-up there.
class Handlers : public ::testing::Test {
 protected:
  void SetUp() override {
    g_driver_family = DRIVER_FAMILY_KIND_LLVM;
    opt_reset_defaults();
  }
};

// Each row goes through the integer handler, and the stored value, the status and the diagnostic
// are checked together. Out of range "101" falls back to 10, and an empty or null value stores the
// row's default silently. Trailing text depends on the row: "50x" is rejected in favour of 10,
// while "300abc" keeps 300.
TEST_F(Handlers, IntegerBoundsDefaultsAndExtraText) {
  struct int_case {
    const char* row;
    const char* value;
    int32_t stored;
    option_handler_status status;
    const char* message;  // a piece of the expected diagnostic, "" for none
  };
  // Entries for the same row build on each other, since nothing is reset between them. "101" runs
  // after 100 was stored, so the 10 shows that the fallback is really written. Prefixes pick the
  // base: "0x3" is 3, while "010" is octal 8 and exceeds what "mregparm=" takes, which is why the
  // message quotes '8'.
  const int_case cases[] = {
      {"vec-threshold", "100", 100, OPTION_HANDLER_STATUS_OK, ""},
      {"vec-threshold", "101", 10, OPTION_HANDLER_STATUS_WARNING_GIVEN,
       "#10126: invalid value '101' for '-vec-threshold'; assuming '10'"},
      {"vec-threshold", "50x", 10, OPTION_HANDLER_STATUS_WARNING_GIVEN,
       "#10127: invalid value 'x' for '-vec-threshold'; assuming '10'"},
      {"vec-threshold", "", 10, OPTION_HANDLER_STATUS_OK, ""},
      {"fbracket-depth", "300abc", 300, OPTION_HANDLER_STATUS_WARNING_GIVEN,
       "#10119: extra text 'abc' ignored in option '-fbracket-depth'"},
      {"fbracket-depth", "-1", 0, OPTION_HANDLER_STATUS_WARNING_GIVEN,
       "#10126: invalid value '-1' for '-fbracket-depth'; assuming '0'"},
      {"mregparm=", "4", 0, OPTION_HANDLER_STATUS_WARNING_GIVEN, "#10126"},
      {"mregparm=", "0x3", 3, OPTION_HANDLER_STATUS_OK, ""},
      {"mregparm=", "010", 0, OPTION_HANDLER_STATUS_WARNING_GIVEN, "#10126: invalid value '8'"},
      {"Wextra", nullptr, 2, OPTION_HANDLER_STATUS_OK, ""},
      {"fsanitize-memory-track-origins", "", 2, OPTION_HANDLER_STATUS_OK, ""},
  };
  for (const int_case& c : cases) {
    SCOPED_TRACE(std::string(c.row) + " " + (c.value ? c.value : "(null)"));
    const int row = row_of(c.row, "", opt_h_int);
    const call_result r = run(row, c.value);
    EXPECT_EQ(r.status, c.status);
    // The cast presumes that a row listed here stores its value in an int32_t; a row backed by a
    // narrower variable must not be added to this table.
    EXPECT_EQ(*static_cast<int32_t*>(g_option_table[row].primary_var), c.stored);
    // An empty message needs its own branch because find("") succeeds in any text. Here it must
    // mean that nothing at all was printed.
    if (c.message[0] == '\0')
      EXPECT_EQ(r.diagnostics, "");
    else
      EXPECT_NE(r.diagnostics.find(c.message), std::string::npos) << r.diagnostics;
  }
}

// The integer handler parses first and the power-of-two check follows, so there are two outcomes
// for bad input: a wrong number ends the process with code 1, while extra text only warns.
TEST_F(Handlers, AlignBranchBoundaryMustBeAPowerOfTwoFromSixteen) {
  const int row = row_of("malign-branch-boundary");
  for (const char* ok : {"32", "16", "4096"}) {
    EXPECT_EQ(run(row, ok).status, OPTION_HANDLER_STATUS_OK);
    EXPECT_EQ(opt_malign_branch_boundary, std::atoi(ok));
  }
  // 15 is just below the minimum, 24 is large enough but no power of two, and 0 has no bit set at
  // all. The death test runs the handler in a child process and matches its stderr, so this
  // process keeps the value stored last.
  for (const char* bad : {"15", "24", "0"})
    EXPECT_EXIT(invoke(row, bad), ::testing::ExitedWithCode(1), "invalid argument for option '-malign-branch-boundary'")
        << bad;
  // A warning of the integer handler is returned as it is.
  EXPECT_EQ(run(row, "32x").status, OPTION_HANDLER_STATUS_WARNING_GIVEN);
}

// The value is split at commas and each piece is matched without regard to case, yet the list
// keeps the user's spelling: "JMP" is stored as typed. Bad pieces end the process instead of being
// dropped.
TEST_F(Handlers, AlignBranchKeywords) {
  const int row = row_of("malign-branch");
  EXPECT_EQ(run(row, "jcc,JMP").status, OPTION_HANDLER_STATUS_OK);
  // The count is asserted, not just expected, because the next lines index the list.
  ASSERT_EQ(opt_malign_branch.count, 2u);
  EXPECT_STREQ(opt_malign_branch.items[0], "jcc");
  EXPECT_STREQ(opt_malign_branch.items[1], "JMP");
  // "j" begins both jcc and jmp, so the abbreviation cannot be settled and is fatal. In the next
  // case "fused" is accepted first, and the message names just the piece that failed.
  EXPECT_EXIT(invoke(row, "j"), ::testing::ExitedWithCode(1), "argument 'j' for option '-malign-branch' is ambiguous");
  EXPECT_EXIT(invoke(row, "fused,nope"), ::testing::ExitedWithCode(1),
              "Unrecognized keyword 'nope' for option '-malign-branch'");
}

// A text matches an entry when it is equal to it or begins it, ignoring case and treating '-' and
// '_' alike: "per-kernel" finds "per_kernel", and "au" finds "auto". Unknown text gives -1 without
// ending the process.
TEST_F(Handlers, KeywordIndex) {
  // The null at index 0 is skipped but still counts, so "per_kernel" is 1. "off" has to stand
  // before "offset": the exact word then wins with 4, although it also begins entry 5.
  static const char* const list[] = {nullptr, "per_kernel", "per_source", "auto", "off", "offset"};
  const int row = row_of("malign-branch");
  struct kw_case {
    const char* text;
    int index;
  };
  for (const kw_case& c : {kw_case{"per-kernel", 1}, kw_case{"PER_SOURCE", 2}, kw_case{"au", 3}, kw_case{"off", 4},
                           kw_case{"offs", 5}, kw_case{"none", -1}})
    EXPECT_EQ(opt_keyword_index(c.text, row, list, 6), c.index) << c.text;
  // With a count of 0 no entry is considered, so even a word that is in the list gives -1.
  EXPECT_EQ(opt_keyword_index("auto", row, list, 0), -1);
  // An exact match wins only when it is the first entry the text names.
  static const char* const later_exact[] = {"offset", "off"};
  // Here "off" meets "offset" first as an abbreviation, and the exact entry behind it no longer
  // settles the matter. The pattern is an alternation, so either the message number or its wording
  // satisfies it.
  EXPECT_EXIT(opt_keyword_index("off", row, later_exact, 2), ::testing::ExitedWithCode(1), "#10008|is ambiguous");
}

// Rows of one option share a code and a spelling. The handler compares the new code with the
// stored one and warns on a difference, taking the old half of the message from the stored
// spelling.
TEST_F(Handlers, ChoicesWarnWhenTheCodeChanges) {
  const int small = row_of("mcmodel", "small");
  const int large = row_of("mcmodel", "large");
  EXPECT_EQ(run(small, "small", '=').status, OPTION_HANDLER_STATUS_OK);
  EXPECT_EQ(run(small, "small", '=').status, OPTION_HANDLER_STATUS_OK);  // same code: silent
  // The override warns but still takes effect: code and spelling both move to the later choice.
  // The spelling is kept without its leading dash and with the separator, as "mcmodel=large", and
  // the dash is added when a message quotes it.
  const call_result r = run(large, "large", '=');
  EXPECT_EQ(r.status, OPTION_HANDLER_STATUS_WARNING_GIVEN);
  EXPECT_NE(r.diagnostics.find("#10121: overriding '-mcmodel=small' with '-mcmodel=large'"), std::string::npos)
      << r.diagnostics;
  EXPECT_EQ(opt_mcmodel, 4);
  EXPECT_STREQ(opt_mcmodel_spelling, "mcmodel=large");

  // A row without a value keeps its plain name as the choice text.
  EXPECT_EQ(run(row_of("fstack-protector-strong"), nullptr).status, OPTION_HANDLER_STATUS_OK);
  EXPECT_EQ(opt_fstack_protector, 5);
  EXPECT_STREQ(opt_fstack_protector_spelling, "fstack-protector-strong");
}

// Levels are given as a sequence of rows, because a later one is judged against what is already
// stored. Two results are kept: the level itself and a separate number for LLVM, which is not the
// digit of the option; O2 gives 7 and O3 gives 8.
TEST_F(Handlers, OptimisationLevels) {
  struct level_case {
    std::vector<const char*> rows;
    opt_level_kind code;
    int32_t llvm_level;
    option_handler_status last_status;
  };
  // "Ox" yields to "O2" in either order and without a message, so both pairs end at O2 with 7;
  // alone it stays OX with 6. Going from O1 to O3 draws a remark, not a warning. A bare "O" counts
  // as O2.
  const level_case cases[] = {
      {{"O2", "Ox"}, OPT_LEVEL_KIND_O2, 7, OPTION_HANDLER_STATUS_OK},
      {{"Ox", "O2"}, OPT_LEVEL_KIND_O2, 7, OPTION_HANDLER_STATUS_OK},
      {{"O1", "O3"}, OPT_LEVEL_KIND_O3, 8, OPTION_HANDLER_STATUS_REMARK_GIVEN},
      {{"O0"}, OPT_LEVEL_KIND_O0, 1, OPTION_HANDLER_STATUS_OK},
      {{"Ox"}, OPT_LEVEL_KIND_OX, 6, OPTION_HANDLER_STATUS_OK},
      {{"O"}, OPT_LEVEL_KIND_O2, 7, OPTION_HANDLER_STATUS_OK},
  };
  for (const level_case& c : cases) {
    // Without this reset the level left by the previous case would count as an earlier option and
    // could add a remark or change the outcome.
    opt_reset_defaults();
    option_handler_status status = OPTION_HANDLER_STATUS_OK;
    // Each pass overwrites the status, so the value compared below belongs to the last row of the
    // sequence.
    for (const char* name : c.rows) status = run(row_of(name), nullptr).status;
    EXPECT_EQ(opt_O, c.code) << c.rows.back();
    EXPECT_EQ(opt_llvm_opt_level, c.llvm_level) << c.rows.back();
    EXPECT_EQ(status, c.last_status) << c.rows.back();
  }
  opt_reset_defaults();
  // "Os" sets a flag of its own and gives LLVM the number 2. The reset before it keeps the levels
  // of the table out of the result.
  run(row_of("Os"), nullptr);
  EXPECT_EQ(opt_Os, 1);
  EXPECT_EQ(opt_llvm_opt_level, 2);

  opt_reset_defaults();
  g_driver_family = DRIVER_FAMILY_KIND_CLASSIC;
  // The classic family records the level but has no use for the LLVM number, which ends at -1
  // where the LLVM family would have 8.
  run(row_of("O3"), nullptr);
  EXPECT_EQ(opt_O, OPT_LEVEL_KIND_O3);
  EXPECT_EQ(opt_llvm_opt_level, -1);
  g_driver_family = DRIVER_FAMILY_KIND_LLVM;
}

// Repeating the same kind is silent. The stored kind decides whether a warning is due, and the
// stored option name supplies its text, so the two must be kept in step by the handler.
TEST_F(Handlers, ProfileChoiceOverridesAnotherKind) {
  const int row = row_of("gen-feedback");
  EXPECT_EQ(run(row, nullptr).status, OPTION_HANDLER_STATUS_OK);
  EXPECT_EQ(g_pgo_kind, PGO_KIND_PROF_GEN);
  EXPECT_EQ(run(row, nullptr).status, OPTION_HANDLER_STATUS_OK);
  // The kind is changed by hand while the name from the earlier run stays. That is why the warning
  // still quotes '-gen-feedback' as the overridden option, though the new row asks for the kind
  // that this option had set.
  g_pgo_kind = PGO_KIND_PROF_GEN_KEYWORD;
  const call_result r = run(row_of("gen_feedback"), nullptr);
  EXPECT_EQ(r.status, OPTION_HANDLER_STATUS_WARNING_GIVEN);
  EXPECT_NE(r.diagnostics.find("#10120: overriding '-gen-feedback' with '-gen_feedback'"), std::string::npos);
  EXPECT_EQ(g_pgo_kind, PGO_KIND_PROF_GEN);
  EXPECT_STREQ(opt_pgo_choice, "gen_feedback");
}

// Small handlers are exercised in turn on the same global state. The third argument of run is the
// separator that stood before the value, and it decides how a leading '=' is read.
TEST_F(Handlers, TextsTogglesAndSmallHandlers) {
  // With '=' as separator the value still carries that character, and the handler drops it before
  // storing "myclang".
  run(row_of("clang-name"), "=myclang", '=');
  EXPECT_STREQ(opt_clang_name, "myclang");
  run(row_of("MF"), "deps.d", ' ');
  EXPECT_STREQ(opt_MF, "deps.d");
  run(row_of("MF"), "=kept", ' ');  // a separate value keeps a leading '='
  EXPECT_STREQ(opt_MF, "=kept");

  // An empty value switches the option on and leaves the path null; a path is stored when one is
  // joined with '='.
  const int gen = row_of("fprofile-generate");
  run(gen, "");
  EXPECT_EQ(opt_fprofile_generate, 1);
  EXPECT_EQ(opt_fprofile_generate_path, nullptr);
  run(gen, "=/tmp/prof", '=');
  EXPECT_STREQ(opt_fprofile_generate_path, "/tmp/prof");

  // One row serves both directions: no text turns the option on, a trailing '-' turns it off. Text
  // after the dash is ignored with a warning, but the switch still happens.
  const int toggle = row_of("i_show_filename");
  EXPECT_EQ(run(toggle, "").status, OPTION_HANDLER_STATUS_OK);
  EXPECT_EQ(opt_i_show_filename, 1);
  EXPECT_EQ(run(toggle, "-").status, OPTION_HANDLER_STATUS_OK);
  EXPECT_EQ(opt_i_show_filename, 0);
  // Set back to 1 so that the 0 below proves that "-more" turned the option off; it was already 0
  // from the call before.
  opt_i_show_filename = 1;
  const call_result extra = run(toggle, "-more");
  EXPECT_EQ(extra.status, OPTION_HANDLER_STATUS_WARNING_GIVEN);
  EXPECT_EQ(opt_i_show_filename, 0);
  EXPECT_NE(extra.diagnostics.find("#10118: extra text ignored after '-i_show_filename-'"), std::string::npos);

  // "false" turns the option off; other texts turn it on and are collected. Each run adds its text
  // after a space and leaves commas as they are, so "sin,cos" and then "exp" give "sin,cos exp".
  const int tesvar = row_of("fkvmf-use-tesvar");
  run(tesvar, "false");
  EXPECT_EQ(opt_fkvmf_use_tesvar, 0);
  run(tesvar, "sin,cos");
  run(tesvar, "exp");
  EXPECT_EQ(opt_fkvmf_use_tesvar, 1);
  EXPECT_STREQ(opt_fkvmf_use_tesvar_list, "sin,cos exp");

  // One model touches several settings: its own flag, the model code, fused multiply-add, which
  // goes off, and an attribute text for later use.
  run(row_of("fp-model", "consistent"), "consistent", ' ');
  EXPECT_EQ(opt_fp_model_consistent, 1);
  EXPECT_EQ(opt_fp_model, 1);
  EXPECT_EQ(opt_fma, 0);
  EXPECT_STREQ(opt_fkvmf_attr, "arch-consistency:true");

  // The positive and negative rows write the same variable, so the last one wins. "fwrapv" is
  // stored inverted: asking for wrapping sets strict overflow to 0, and "fno-wrapv" sets it to 1.
  run(row_of("fexceptions"), nullptr);
  run(row_of("fno-exceptions"), nullptr);
  EXPECT_EQ(opt_fexceptions, 0);
  run(row_of("fwrapv"), nullptr);
  EXPECT_EQ(opt_fstrict_overflow, 0);
  run(row_of("fno-wrapv"), nullptr);
  EXPECT_EQ(opt_fstrict_overflow, 1);
  // This spelling has no variable of its own here; its choice lands in the variable of the colour
  // diagnostics option.
  run(row_of("fdiagnostics-color", "never"), "never", '=');
  EXPECT_EQ(opt_fcolor_diagnostics, 0);
}

// The option may stand without a number, and then the default depends on the target: 2 for Linux
// and 0 for Windows. A number is parsed as by the integer handler, so "0x10" is 16, "4k" keeps 4
// with a warning and "-3" is replaced by 0.
TEST_F(Handlers, ParallelJobsWithAndWithoutANumber) {
  struct jobs_case {
    target_kind target;
    const char* value;
    int32_t stored;
    option_handler_status status;
    const char* message;  // a piece of the expected diagnostic, "" for none
  };
  const jobs_case cases[] = {
      {TARGET_KIND_LINUX, "", 2, OPTION_HANDLER_STATUS_OK, ""},
      {TARGET_KIND_LINUX, nullptr, 2, OPTION_HANDLER_STATUS_OK, ""},
      {TARGET_KIND_LINUX, "8", 8, OPTION_HANDLER_STATUS_OK, ""},
      {TARGET_KIND_LINUX, "0x10", 16, OPTION_HANDLER_STATUS_OK, ""},
      {TARGET_KIND_LINUX, "4k", 4, OPTION_HANDLER_STATUS_WARNING_GIVEN,
       "#10119: extra text 'k' ignored in option '-multiple-processes'"},
      {TARGET_KIND_LINUX, "-3", 0, OPTION_HANDLER_STATUS_WARNING_GIVEN,
       "#10126: invalid value '-3' for '-multiple-processes'; assuming '0'"},
      // A Windows target's default comes from the host hook, which answers 0.
      {TARGET_KIND_WINDOWS, "", 0, OPTION_HANDLER_STATUS_OK, ""},
      {TARGET_KIND_WINDOWS, "3", 3, OPTION_HANDLER_STATUS_OK, ""},
  };
  const int row = row_of("multiple-processes");
  for (const jobs_case& c : cases) {
    SCOPED_TRACE(std::to_string(c.target) + " " + (c.value ? c.value : "(null)"));
    // The target has to be in place before the handler runs, because the default for a missing
    // number is taken from it.
    td_init_target(c.target);
    opt_reset_defaults();
    EXPECT_EQ(g_parallel_jobs, 0);  // not given: no parallel jobs
    const call_result r = run(row, c.value);
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(g_parallel_jobs, c.stored);
    if (c.message[0] == '\0')
      EXPECT_EQ(r.diagnostics, "");
    else
      EXPECT_NE(r.diagnostics.find(c.message), std::string::npos) << r.diagnostics;
  }
  // The target is global and the fixture does not restore it, so the last Windows case would
  // otherwise carry over into later tests.
  td_init_target(TARGET_KIND_LINUX);
}

// Both spellings feed the same flag and the same tool name. A separator of '=' or ':' is removed
// from the front of the value; with separator 0 the text is kept whole, so "tool=x" is stored with
// its inner '='.
TEST_F(Handlers, SelfCheckBothSpellings) {
  struct self_check_case {
    const char* row;
    const char* value;
    char separator;
    const char* tool;  // null: none named
  };
  // Keep the "tool=x" entry last. The reset is at the top of the loop, so the state of the last
  // case survives it, and the check after the loop relies on finding that name.
  const self_check_case cases[] = {
      {"i_self-check", "", 0, nullptr},        {"i_self_check", nullptr, 0, nullptr},
      {"i_self-check", "=cmp", '=', "cmp"},    {"i_self_check", "=cmp", '=', "cmp"},
      {"i_self-check", ":diff", ':', "diff"},  {"i_self_check", "tool=x", 0, "tool=x"},
  };
  for (const self_check_case& c : cases) {
    SCOPED_TRACE(std::string(c.row) + " " + (c.value ? c.value : "(null)"));
    opt_reset_defaults();
    EXPECT_EQ(opt_i_self_check, 0);
    const call_result r = run(row_of(c.row), c.value, c.separator);
    EXPECT_EQ(r.status, OPTION_HANDLER_STATUS_OK);
    EXPECT_EQ(r.diagnostics, "");
    EXPECT_EQ(opt_i_self_check, 1);
    EXPECT_EQ(str(opt_i_self_check_value), str(c.tool));
  }
  // A later spelling without a tool keeps the tool named before.
  run(row_of("i_self_check"), "");
  EXPECT_STREQ(opt_i_self_check_value, "tool=x");
}

// A known but unsupported keyword gives a warning, not an exit. The separator is needed to spell
// the option back as it was given: '=' yields '-march=velmoricii', a space yields '-x
// objective-c'.
TEST_F(Handlers, UnsupportedValues) {
  struct unsupported_case {
    const char* name;
    const char* keyword;
    char separator;
    const char* message;
  };
  const unsupported_case cases[] = {
      {"march", "velmoricii", '=', "#10152: option '-march=velmoricii' not supported"},
      {"x", "objective-c", ' ', "#10152: option '-x objective-c' not supported"},
  };
  for (const unsupported_case& c : cases) {
    const call_result r = run(row_of(c.name, c.keyword), c.keyword, c.separator);
    EXPECT_EQ(r.status, OPTION_HANDLER_STATUS_WARNING_GIVEN);
    EXPECT_NE(r.diagnostics.find(c.message), std::string::npos) << r.diagnostics;
  }
}

// Processor answers: vendor words and feature words as the identification instruction gives them.
hd_cpuid_words answer(const char* vendor, uint32_t ecx1, uint32_t edx1, uint32_t ebx7) {
  hd_cpuid_words w;
  // A highest leaf of 13 covers leaf 7, so the feature word taken from that leaf counts as
  // answered.
  w.max_leaf = 13;
  // The instruction spreads the twelve vendor characters over EBX, EDX and ECX, in that order:
  // "GenuineKorva" becomes "Genu", "ineK" and "orva". The copies do not look for an end, so a
  // vendor text needs at least twelve characters.
  std::memcpy(&w.vendor_ebx, vendor, 4);
  std::memcpy(&w.vendor_edx, vendor + 4, 4);
  std::memcpy(&w.vendor_ecx, vendor + 8, 4);
  w.leaf1_ecx = ecx1;
  w.leaf1_edx = edx1;
  w.leaf7_ebx = ebx7;
  return w;
}

// The replacement source takes no arguments, so the wanted answer reaches it through this global.
// A test must fill it before it runs a handler that probes the processor.
hd_cpuid_words g_answer;
hd_cpuid_words given_answer() { return g_answer; }

// Level and maker are derived independently from the same words. A foreign vendor still gets a
// level, and the maker's processor can have level 0. "GenuineKorvb" differs in the last letter
// alone and is refused, so all twelve characters count.
TEST(HostProbe, LevelAndMakerFromAnswerWords) {
  struct probe_case {
    const char* vendor;
    uint32_t ecx1, edx1, ebx7;
    int level;
    int maker;
  };
  // The result is the highest level found, not a sum of features: the fourth entry sets three
  // feature bits and gives just 0x400. Lower features are not demanded either, as the third entry
  // reaches 0x10000 with both words of leaf 1 at zero.
  const probe_case cases[] = {
      {"GenuineKorva", 1u << 28, 1u << 26, 1u << 5, 0x4000, 1},  // AVX2, no AVX-512
      {"OtherVendor0", 0, 1u << 26, 0, 0x8, 0},                    // SSE2 only
      {"GenuineKorva", 0, 0, (1u << 16) | (1u << 27), 0x10000, 1},
      {"GenuineKorva", (1u << 20) | 1u, 1u << 25, 0, 0x400, 1},
      {"GenuineKorvb", 1u << 9, 0, 0, 0x80, 0},
      {"GenuineKorva", 0, 0, 0, 0, 1},
  };
  for (const probe_case& c : cases) {
    const hd_cpuid_words w = answer(c.vendor, c.ecx1, c.edx1, c.ebx7);
    EXPECT_EQ(hd_isa_level_of(w), c.level) << c.vendor;
    EXPECT_EQ(hd_is_maker_vendor(w), c.maker) << c.vendor;
  }
  hd_cpuid_words none = answer("GenuineKorva", 0, 0, 0);
  // A highest leaf of 0 means that no feature leaf can be asked for, so even the right vendor text
  // does not make it the maker's processor.
  none.max_leaf = 0;
  EXPECT_EQ(hd_is_maker_vendor(none), 0);
  // The thin layer answers for this machine without failing.
  EXPECT_GE(hd_host_isa_level(0), 0);
}

// Adds a scripted processor to the base fixture, so that the outcome of "fast" does not depend on
// the machine running the tests. Tests fill g_answer and then run the row.
class Fast : public Handlers {
 protected:
  void SetUp() override {
    // This override replaces the base SetUp, so it has to call it; without the call, options from
    // the previous test would remain.
    Handlers::SetUp();
    g_hd_cpuid_source = given_answer;
    // Cleared so that null names and a tuning id of 0 after a run mean that the handler chose
    // nothing, and not that an earlier test did.
    g_cpu_x_name = nullptr;
    g_cpu_march_name = nullptr;
    g_cpu_tune_id = 0;
  }
  // The source is global; the real reader must return, or later probes would keep answering with
  // the last scripted words.
  void TearDown() override { g_hd_cpuid_source = hd_read_cpuid_words; }
};

// With the maker's vendor and a known level, "fast" expands into the whole set: O3, full link-time
// optimisation, static linking, fast floating point and the host processor. The processor goes
// into the "x" name, and the "march" name stays null.
TEST_F(Fast, MakersProcessorIsChosenAsHost) {
  g_answer = answer("GenuineKorva", 1u << 28, 1u << 26, 1u << 5);
  EXPECT_EQ(run(row_of("fast"), nullptr).status, OPTION_HANDLER_STATUS_OK);
  EXPECT_EQ(opt_fast, 1);
  EXPECT_EQ(opt_O, OPT_LEVEL_KIND_O3);
  EXPECT_EQ(opt_llvm_opt_level, 8);
  EXPECT_EQ(opt_flto, LTO_KIND_FULL);
  EXPECT_EQ(opt_static, 1);
  // The flag is down once a processor has been chosen; NoLevelChoosesNoProcessor shows it still up
  // when none was.
  EXPECT_EQ(opt_fast_given, 0);
  EXPECT_EQ(opt_advanced_optim, 1);
  EXPECT_STREQ(g_cpu_x_name, "host");
  EXPECT_EQ(g_cpu_march_name, nullptr);
  EXPECT_EQ(g_cpu_tune_id, cpu_processor_id("vurn-avx2"));
  // Guards the comparison above: if the name lookup found nothing and gave 0, it would equal an id
  // that was never set.
  EXPECT_NE(g_cpu_tune_id, 0);
  EXPECT_EQ(g_prec_div, 0);
  EXPECT_EQ(opt_fp_model, 3);
  EXPECT_EQ(opt_fassociative_math, 1);
  EXPECT_EQ(opt_ffp_contract, 1);
  EXPECT_STREQ(opt_fdenormal_fp_math, "preserve-sign,preserve-sign");
  EXPECT_STREQ(g_fp_fast_level, "2");
}

// On a Windows target "fast" also picks the linker, and takes its directory from the front end
// unless the user gave one. Level 0 in the answer keeps the processor choice out of this test.
TEST_F(Fast, WindowsTargetLinksWithLld) {
  g_answer = answer("GenuineKorva", 0, 0, 0);
  const triple_os_kind saved = g_target.os;
  g_target.os = TRIPLE_OS_KIND_WINDOWS;
  char* const saved_frontend_dir = g_frontend_dir;
  g_frontend_dir = du_strdup("/fe/bin");
  // Both values matter: the directory is empty so that there is something to fill in, and the flag
  // says that the user did not name one.
  g_linker_dir = nullptr;
  g_linker_dir_given = 0;
  run(row_of("fast"), nullptr);
  EXPECT_EQ(opt_fuse_ld, 4);
  EXPECT_STREQ(g_linker_tool, "lld-link");
  EXPECT_STREQ(g_linker_dir, "/fe/bin");
  // A linker directory given on the command line stays.
  g_linker_dir = du_strdup("/given");
  // The flag marks the directory as the user's own, so the second run must leave "/given" in
  // place.
  g_linker_dir_given = 1;
  run(row_of("fast"), nullptr);
  EXPECT_STREQ(g_linker_dir, "/given");
  g_linker_dir = nullptr;
  g_linker_dir_given = 0;
  g_frontend_dir = saved_frontend_dir;
  g_target.os = saved;
  // The Windows runs left the linker choice at 4. It has to be cleared before the last run, which
  // shows that the original target gets no linker choice from "fast".
  opt_reset_defaults();
  run(row_of("fast"), nullptr);
  EXPECT_EQ(opt_fuse_ld, 0);
}

// A processor of another maker is described by the "march" name "native" rather than by "host".
// The tuning id follows from the level alone: the SSE2 bit gives 0x8, and the same level is looked
// up for comparison.
TEST_F(Fast, OtherProcessorIsNative) {
  g_answer = answer("OtherVendor0", 0, 1u << 26, 0);
  run(row_of("fast"), nullptr);
  EXPECT_EQ(opt_advanced_optim, 0);
  EXPECT_EQ(g_cpu_x_name, nullptr);
  EXPECT_STREQ(g_cpu_march_name, "native");
  EXPECT_EQ(g_cpu_tune_id, opt_host_cpu_id(0x8));
}

// The vendor is the maker's but no feature bit is set, so the level is 0. Neither processor name
// is filled, and the given flag stays at 1.
TEST_F(Fast, NoLevelChoosesNoProcessor) {
  g_answer = answer("GenuineKorva", 0, 0, 0);
  run(row_of("fast"), nullptr);
  EXPECT_EQ(opt_fast_given, 1);
  EXPECT_EQ(g_cpu_x_name, nullptr);
  EXPECT_EQ(g_cpu_march_name, nullptr);
}

// The answer is one for which "fast" would choose the host processor, so the null name shows that
// "Ofast" does not act on it. It shares O3 and the fast floating-point model, but is recorded as 2
// instead of 1.
TEST_F(Fast, OfastLeavesLinkAndProcessorAlone) {
  g_answer = answer("GenuineKorva", 1u << 28, 1u << 26, 1u << 5);
  // Preset to 1 because "fast" stores 0 here; finding 1 afterwards shows that "Ofast" leaves the
  // division setting alone.
  g_prec_div = 1;
  run(row_of("Ofast"), nullptr);
  EXPECT_EQ(opt_fast, 2);
  EXPECT_EQ(opt_O, OPT_LEVEL_KIND_O3);
  EXPECT_EQ(opt_static, 0);
  EXPECT_EQ(opt_flto, LTO_KIND_NOT_GIVEN);
  EXPECT_EQ(g_cpu_x_name, nullptr);
  EXPECT_EQ(g_prec_div, 1);
  EXPECT_EQ(opt_fp_model, 3);
}

// The classic family expresses whole-program work through its own interprocedural option in place
// of link-time optimisation, and the LLVM level number stays at -1.
TEST_F(Fast, ClassicFamilyAsksForWholeProgramIpo) {
  g_driver_family = DRIVER_FAMILY_KIND_CLASSIC;
  g_answer = answer("GenuineKorva", 0, 0, 0);
  run(row_of("fast"), nullptr);
  EXPECT_EQ(opt_ipo_wp, 1);
  EXPECT_EQ(opt_flto, LTO_KIND_NOT_GIVEN);
  EXPECT_EQ(opt_llvm_opt_level, -1);
  EXPECT_EQ(opt_fassociative_math, 255);  // fast floating-point settings are the LLVM family's
  g_driver_family = DRIVER_FAMILY_KIND_LLVM;
}

TEST_F(Handlers, FastFloatingPointOff) {
  // The setter is called directly, without an option row. With these arguments it stores no
  // denormal text, whereas a run of "fast" ends with "preserve-sign,preserve-sign".
  opt_set_fast_fp_math(true, false);
  EXPECT_EQ(opt_fdenormal_fp_math, nullptr);
  // No reset stands between the two calls, so this one works on what the first left behind and has
  // to write the precise values itself: infinities and signed zeros honoured, contraction off.
  opt_set_fast_fp_math(false, false);
  EXPECT_EQ(opt_fhonor_infinities, 1);
  EXPECT_EQ(opt_fmath_errno, 255);
  EXPECT_EQ(g_fp_signed_zeros, 1);
  EXPECT_EQ(opt_ffp_contract, 0);
}

}  // namespace

// "-x" then a lone '-': standard input gets the kind of the language, under a private temporary
// name that goes at exit; header languages and "none" read as standard input without a language.
TEST_F(Handlers, StandardInputFollowsTheLanguage) {
  struct registered {
    std::string path;
    input_kind kind;
  };
  // Static so that the lambda installed as input sink can reach it without a capture. It therefore
  // outlives an iteration and is cleared for each case.
  static std::vector<registered> inputs;
  scratch_dir temps_dir;
  // The override wants a writable, terminated string, so the path is copied into a vector that
  // owns it. The pointer is set back to null at the end, before the vector goes away.
  std::vector<char> temp_dir(temps_dir.path.begin(), temps_dir.path.end());
  temp_dir.push_back('\0');
  g_temp_dir_override = temp_dir.data();
  if (g_program_name == nullptr) g_program_name = du_strdup("kvc");
  const input_sink_fn saved = g_input_sink;
  // Replaces the real registration and notes what the handler would have added. The path is copied
  // into a string, so it does not depend on the caller's buffer.
  g_input_sink = [](const char* path, input_kind kind) { inputs.push_back({path, kind}); };
  struct stdin_case {
    const char* language;  // "" for no "-x"
    input_kind kind;
    bool warns;
  };
  const stdin_case cases[] = {
      {"", INPUT_KIND_STDIN, false},
      {"none", INPUT_KIND_STDIN, false},
      {"c", INPUT_KIND_STDIN_C, false},
      {"c++", INPUT_KIND_STDIN_CXX, false},
      {"ir", INPUT_KIND_BITCODE, false},
      {"cpp-output", INPUT_KIND_STDIN_C_PREPROCESSED, false},
      {"c++-cpp-output", INPUT_KIND_STDIN_CXX_PREPROCESSED, false},
      {"assembler", INPUT_KIND_STDIN_ASM, false},
      {"assembler-with-cpp", INPUT_KIND_STDIN_ASM_CPP, false},
      {"c-header", INPUT_KIND_STDIN, true},
      {"c++-header", INPUT_KIND_STDIN, true},
  };
  g_pass_state = PASS_STATE_KIND_INITIAL;
  for (const stdin_case& c : cases) {
    SCOPED_TRACE(c.language);
    // Clears the language of the previous case; otherwise the entry without "-x" would inherit
    // one.
    opt_reset_defaults();
    inputs.clear();
    if (c.language[0] != '\0') {
      const call_result x = run(row_of("x", c.language), c.language);
      EXPECT_EQ(x.status, OPTION_HANDLER_STATUS_OK);
      EXPECT_EQ(x.diagnostics, "");
    }
    // The count before the run is also the index at which the new temporary name must appear, so
    // the path handed to the sink can be compared with the registered one.
    const uint32_t temps = g_temp_files.count;
    const call_result r = run(row_of("sTdIn"), nullptr);
    EXPECT_EQ(r.status, c.warns ? OPTION_HANDLER_STATUS_WARNING_GIVEN : OPTION_HANDLER_STATUS_OK);
    // Comparing the search result with the expected flag checks both directions: the message must
    // appear for header languages and be absent for the others. The "x" row itself stayed silent;
    // the complaint comes when standard input is read.
    EXPECT_EQ(r.diagnostics.find("#10196: source type not supported for input from stdin, "
                                 "reverting to 'none'") != std::string::npos,
              c.warns)
        << r.diagnostics;
    ASSERT_EQ(inputs.size(), 1u);
    EXPECT_EQ(inputs[0].kind, c.kind);
    // Exactly one name may be added, and the next line indexes it, so a wrong count has to stop
    // the test here.
    ASSERT_EQ(g_temp_files.count, temps + 1);
    EXPECT_EQ(inputs[0].path, g_temp_files.items[temps]);
    EXPECT_NE(inputs[0].path.find("sTdIn"), std::string::npos);
  }
  // The LLVM family's host and final passes leave the language to the front end.
  for (const int32_t pass : {PASS_STATE_KIND_HOST, PASS_STATE_KIND_FINAL}) {
    // Clears the language first, so that NONE afterwards reflects what the "x" row did in this
    // pass.
    opt_reset_defaults();
    g_pass_state = pass;
    run(row_of("x", "c++"), "c++");
    EXPECT_EQ(opt_x, X_LANGUAGE_KIND_NONE);
  }
  g_pass_state = PASS_STATE_KIND_INITIAL;
  // The sink must be put back, since the lambda would go on collecting inputs for later tests
  // instead of registering them.
  g_input_sink = saved;
  g_temp_dir_override = nullptr;
}

// "-l" and "-l:" join the link inputs where they stand, "-L" and "-L=" the library directories;
// the LLVM family looks each library up for host offload code.
TEST_F(Handlers, LibrariesAndTheirDirectories) {
  // Static for the same reason as any state of a hook without captures: the lambda below has to
  // reach it.
  static std::vector<std::string> looked_up;
  const library_note_fn saved = g_library_bundle_check;
  g_library_bundle_check = [](const char* name, bool) { looked_up.push_back(name); };
  // The whole lists are compared below, so entries from earlier tests must go first.
  av_free(&g_link_inputs);
  av_free(&g_lib_dir_options);
  g_linker_option_given = 0;
  av_push(&g_link_inputs, "first.o", INPUT_KIND_OBJECT);
  EXPECT_EQ(run(row_of("l"), "greet").status, OPTION_HANDLER_STATUS_OK);
  // Object files are pushed by hand between the option runs to show that a library keeps its place
  // among them; linkers search in that order.
  av_push(&g_link_inputs, "second.o", INPUT_KIND_OBJECT);
  EXPECT_EQ(run(row_of("l:"), "libcalc.a").status, OPTION_HANDLER_STATUS_OK);
  // The directory contains a space and must stay a single entry, "-Llib dir", not be split into
  // two arguments.
  EXPECT_EQ(run(row_of("L"), "lib dir").status, OPTION_HANDLER_STATUS_OK);
  EXPECT_EQ(run(row_of("L="), "/usr/lib64").status, OPTION_HANDLER_STATUS_OK);
  EXPECT_EQ(g_linker_option_given, 1);
  const strings inputs(g_link_inputs.items, g_link_inputs.items + g_link_inputs.count);
  EXPECT_EQ(inputs, (strings{"first.o", "-lgreet", "second.o", "-l:libcalc.a"}));
  EXPECT_EQ(g_link_inputs.kinds[1], INPUT_KIND_DRIVER_OPTION);  // an option: only a link opens it
  const strings dirs(g_lib_dir_options.items, g_lib_dir_options.items + g_lib_dir_options.count);
  EXPECT_EQ(dirs, (strings{"-Llib dir", "-L=/usr/lib64"}));
  // The lookup gets the bare name without "-l" or "-l:", while the link input above keeps the full
  // option text.
  EXPECT_EQ(looked_up, (std::vector<std::string>{"greet", "libcalc.a"}));

  // The classic family has no offload bundles to look for.
  looked_up.clear();
  // The list was emptied just before, so any entry now would come from the classic run.
  g_driver_family = DRIVER_FAMILY_KIND_CLASSIC;
  run(row_of("l"), "m");
  EXPECT_TRUE(looked_up.empty());
  g_library_bundle_check = saved;
  av_free(&g_link_inputs);
  av_free(&g_lib_dir_options);
  g_linker_option_given = 0;
}

// A category may be shortened as long as it is unique: "compo" and "compa" each select one bit,
// while "comp" fits both and falls back to all categories. Empty, null and unknown words do the
// same, without an error. Case matters: "rep" gives 0x20000, "Rep" gives everything.
TEST_F(Handlers, HelpRowsAndCategories) {
  struct help_case {
    const char* row;
    const char* keyword;
    int32_t code;
    uint32_t bits;
  };
  const help_case cases[] = {
      {"help", "cod", 1, 0x2},          {"help", "compo", 1, 0x8},       {"help", "compa", 1, 0x4},
      {"help", "comp", 1, 0xFFFFFFFFu}, {"help", "", 1, 0xFFFFFFFFu},    {"help", nullptr, 1, 0xFFFFFFFFu},
      {"-help", "rep", 2, 0x20000},     {"-help", "hx", 2, 0x40000},     {"fhelp", "deprecated", 2, 0x80000},
      {"fhelp", "off", 2, 0x1000000},   {"-help", "openmp", 2, 0x1000},  {"-help", "optimize", 2, 0x2000},
      {"-help", "Rep", 2, 0xFFFFFFFFu},
  };
  for (const help_case& c : cases) {
    // Categories accumulate across calls, so they are cleared for each case. The phase is set to a
    // later one so that the change to the help phase can be seen.
    g_help_categories = 0;
    g_last_phase = PHASE_KIND_OBJECT;
    EXPECT_EQ(invoke(row_of(c.row), c.keyword), OPTION_HANDLER_STATUS_OK);
    EXPECT_EQ(opt_help, c.code) << c.row;
    EXPECT_EQ(g_help_categories, c.bits) << c.row << " " << str(c.keyword);
    EXPECT_EQ(g_last_phase, PHASE_KIND_HELP) << c.row;
  }
  // Categories add up; the help phase stays the earliest stop.
  g_help_categories = 0;
  invoke(row_of("-help"), "rep");
  invoke(row_of("help"), "cod");
  // Both requests remain: 0x20000 from "rep" joined with 0x2 from "cod".
  EXPECT_EQ(g_help_categories, 0x20002u);
  g_last_phase = PHASE_KIND_PREPROCESS;
  invoke(row_of("help"), "");
  EXPECT_EQ(g_last_phase, PHASE_KIND_HELP);
  g_help_categories = 0;
}

// The families treat the same option differently. The classic one stores just a known word, raises
// the given flag and refuses the underscore spelling. The LLVM one stores even an unknown word
// after warning about it, leaves the flag at 0, and warns when a second, different value replaces
// the first.
TEST_F(Handlers, OffloadArchitectureInBothFamilies) {
  struct arch_case {
    int32_t family;
    const char* row;
    std::vector<const char*> values;
    const char* stored;  // nullptr: nothing stored
    uint8_t given;
    const char* message;  // a piece of the expected diagnostics, "" for none
  };
  // "zvk,x" is dropped without a word in the classic family, while colons separate extra items:
  // "zvk:a:b" keeps "zvk" and complains about the rest. The override message joins name and value
  // directly, as in '-i_offload-archzasp2', because no separator was given.
  const arch_case cases[] = {
      {DRIVER_FAMILY_KIND_CLASSIC, "i_offload-arch", {"zvk,x"}, nullptr, 0, ""},
      {DRIVER_FAMILY_KIND_CLASSIC, "i_offload-arch", {"zvk"}, "zvk", 1, ""},
      {DRIVER_FAMILY_KIND_CLASSIC, "i_offload_arch", {"zvk"}, nullptr, 0,
       "#10293: argument 'zvk' is not supported for option '-i_offload_arch'"},
      {DRIVER_FAMILY_KIND_CLASSIC, "i_offload-arch", {"zvk:a:b"}, "zvk", 1,
       "additional argument 'a' not expected for option '-i_offload-arch'; ignoring"},
      {DRIVER_FAMILY_KIND_CLASSIC, "i_offload-arch", {"nope"}, nullptr, 0, "#10034: Unrecognized keyword 'nope'"},
      {DRIVER_FAMILY_KIND_LLVM, "i_offload-arch", {"zasp2"}, "zasp2", 0, ""},
      {DRIVER_FAMILY_KIND_LLVM, "i_offload-arch", {"other"}, "other", 0,
       "#10034: Unrecognized keyword 'other' for option '-i_offload-arch'"},
      {DRIVER_FAMILY_KIND_LLVM, "i_offload-arch", {"zasp2", "zasp"}, "zasp", 0,
       "#10122: overriding '-i_offload-archzasp2' with '-i_offload-archzasp'"},
  };
  for (const arch_case& c : cases) {
    SCOPED_TRACE(std::string(c.row) + " " + c.values.back());
    opt_reset_defaults();
    g_driver_family = c.family;
    // Lowered by hand for each case, so that a 1 left by an earlier classic case cannot pass for a
    // result.
    g_offload_arch_given = 0;
    const int row = row_of(c.row, "", opt_h_i_offload_arch);
    std::string diagnostics;
    option_handler_status status = OPTION_HANDLER_STATUS_OK;
    for (const char* v : c.values) {
      // Diagnostics are gathered over all values, but the status is that of the last one; in the
      // two-value case that is the run that overrides.
      const call_result r = run(row, v);
      diagnostics += r.diagnostics;
      status = r.status;
    }
    if (c.stored == nullptr) {
      EXPECT_EQ(opt_i_offload_arch, nullptr);
    } else {
      EXPECT_STREQ(opt_i_offload_arch, c.stored);
    }
    EXPECT_EQ(g_offload_arch_given, c.given);
    EXPECT_EQ(status, c.message[0] ? OPTION_HANDLER_STATUS_WARNING_GIVEN : OPTION_HANDLER_STATUS_OK);
    EXPECT_NE(diagnostics.find(c.message), std::string::npos) << diagnostics;
    // The search above accepts an empty message anywhere, so silence has to be checked separately.
    if (c.message[0] == '\0') {
      EXPECT_EQ(diagnostics, "");
    }
  }
  // Two further items warn once each.
  opt_reset_defaults();
  g_driver_family = DRIVER_FAMILY_KIND_CLASSIC;
  const call_result r = run(row_of("i_offload-arch", "", opt_h_i_offload_arch), "zvk:a:b");
  EXPECT_NE(r.diagnostics.find("'b' not expected"), std::string::npos) << r.diagnostics;
}

// Unlike opt_keyword_index, this lookup takes no abbreviations: "nonpic" begins an entry and still
// gives -1. Case and the choice between '-' and '_' are ignored here too.
TEST_F(Handlers, KeywordIndexQuietTakesWholeWordsOnly) {
  // The null stands before the words that are looked for, so the search has to step over it. The
  // empty first entry is a real one, and an empty text finds it at 0.
  const char* const list[] = {"", nullptr, "nonpic_crypto", "zvk"};
  EXPECT_EQ(opt_keyword_index_quiet("ZVK", list, 4), 3);
  EXPECT_EQ(opt_keyword_index_quiet("nonpic-crypto", list, 4), 2);
  EXPECT_EQ(opt_keyword_index_quiet("nonpic", list, 4), -1);
  EXPECT_EQ(opt_keyword_index_quiet("zvk", list, 0), -1);
  EXPECT_EQ(opt_keyword_index_quiet("", list, 4), 0);
}

// This handler accepts negative numbers, which the plain integer handler replaces. Rows without a
// value bring their own: both "Wno" rows store -1 in the variable of "Wall".
TEST_F(Handlers, SignedIntegers) {
  struct signed_case {
    const char* row;
    const char* value;
    int32_t* var;
    int32_t stored;
    const char* message;
  };
  const signed_case cases[] = {
      {"Wno-all", nullptr, &opt_Wall, -1, ""},
      {"Wno-extra", nullptr, &opt_Wall, -1, ""},
      {"i_debug=", "0x10", &opt_i_debug, 16, ""},
      {"i_debug=", "-3", &opt_i_debug, -3, ""},
      {"i_debug=", "12ab", &opt_i_debug, 12, "#10119: extra text 'ab' ignored in option '-i_debug='"},
  };
  for (const signed_case& c : cases) {
    SCOPED_TRACE(std::string(c.row) + " " + (c.value ? c.value : "(null)"));
    const call_result r = run(row_of(c.row, "", opt_h_int_signed), c.value);
    EXPECT_EQ(*c.var, c.stored);
    // An empty message is found in any text, so for the silent cases it is the status check below
    // that carries the proof.
    EXPECT_NE(r.diagnostics.find(c.message), std::string::npos) << r.diagnostics;
    EXPECT_EQ(r.status, c.message[0] ? OPTION_HANDLER_STATUS_WARNING_GIVEN : OPTION_HANDLER_STATUS_OK);
  }
}

// The stored spelling keeps the whole text as typed, even when the count is rejected: "3x" leaves
// a count of 0 but the spelling "ipo3x". That spelling is what a later override would quote.
TEST_F(Handlers, ClassicIpoCountAndOverride) {
  g_driver_family = DRIVER_FAMILY_KIND_CLASSIC;
  const int row = row_of("ipo", "", opt_h_ipo);
  call_result r = run(row, "3x");
  EXPECT_EQ(opt_ipo_count, 0);
  EXPECT_STREQ(opt_ipo_spelling, "ipo3x");
  EXPECT_EQ(opt_ipo_wp, 1);
  EXPECT_NE(r.diagnostics.find("#10127"), std::string::npos) << r.diagnostics;
  // Clears "ipo3x"; otherwise the next run would already count as an override. The pair 3 and then
  // 2 gives the warning, and the later count wins.
  opt_reset_defaults();
  g_driver_family = DRIVER_FAMILY_KIND_CLASSIC;
  run(row, "3");
  r = run(row, "2");
  EXPECT_NE(r.diagnostics.find("#10121: overriding '-ipo3' with '-ipo2'"), std::string::npos) << r.diagnostics;
  EXPECT_EQ(opt_ipo_count, 2);
  EXPECT_EQ(r.status, OPTION_HANDLER_STATUS_WARNING_GIVEN);
}

// Each model rewrites a group of floating-point settings, and the runs share state on purpose:
// "precise" must bring signed zeros back to 1 after "fast" set them to 0, and "strict" must warn
// because another model is in force.
TEST_F(Handlers, FloatingPointModels) {
  const int fast = row_of("fp-model", "fast", opt_h_fp_model_fast);
  EXPECT_EQ(run(fast, "fast=3", ' ').status, OPTION_HANDLER_STATUS_OK);
  EXPECT_STREQ(g_fp_fast_level, "3");
  EXPECT_EQ(opt_fp_model, 3);
  EXPECT_EQ(g_fp_signed_zeros, 0);
  // The level after "fast=" is kept as text and must be one digit: "12" is too long and "a" is no
  // digit. Both end the process.
  for (const char* bad : {"fast=12", "fast=a"})
    EXPECT_EXIT(invoke(fast, bad, ' '), ::testing::ExitedWithCode(1), "FP model fast only allows a single digit argument");
  run(row_of("fp-model", "precise", opt_h_fp_model), "precise", ' ');
  EXPECT_EQ(opt_ffp_contract, 1);
  EXPECT_EQ(g_fp_strict, 0);
  EXPECT_EQ(g_fp_signed_zeros, 1);
  const call_result r = run(row_of("fp-model", "strict", opt_h_fp_model), "strict", ' ');
  EXPECT_NE(r.diagnostics.find("#10121"), std::string::npos) << r.diagnostics;
  EXPECT_EQ(opt_ffp_contract, 0);
  EXPECT_EQ(g_fp_strict, 1);
  EXPECT_EQ(g_fp_rounding_math, 1);
  EXPECT_EQ(opt_ffp_exception_behavior, 3);
  // "fno-rounding-math" undoes what the strict model set, but not an exception behaviour chosen
  // after it.
  const int no_rounding = row_of("fno-rounding-math", "", opt_h_fno_rounding_math);
  // After "strict" the exception behaviour was 3 and came from the model, so it is withdrawn
  // together with the rounding and strict flags.
  run(no_rounding, nullptr);
  EXPECT_EQ(opt_fp_model, 0);
  EXPECT_EQ(g_fp_rounding_math, 0);
  EXPECT_EQ(opt_ffp_exception_behavior, 0);
  EXPECT_EQ(g_fp_strict, 0);
  run(row_of("frounding-math", "", opt_h_fp_model), nullptr);
  // This choice comes after the model and stores 2. The final run clears the rounding flag again
  // but has to leave that 2, as it belongs to the user.
  run(row_of("ffp-exception-behavior", "maytrap", opt_h_choice), "maytrap", '=');
  run(no_rounding, nullptr);
  EXPECT_EQ(g_fp_rounding_math, 0);
  EXPECT_EQ(opt_ffp_exception_behavior, 2);
}

// A library option does not add the library at once; it puts a placeholder in the link inputs to
// hold its position. The device pass adds none and leaves the data model alone, and "qzovet" adds
// none where "zovet" does.
TEST_F(Handlers, PerformanceLibrariesLeavePlaceholders) {
  struct lib_case {
    const char* row;
    const char* keyword;
    int32_t pass;
    data_model_kind data_model;
    const char* placeholder;  // nullptr: none
  };
  // The keyword can change the placeholder: "nonpic_crypto" has a different one from "common". The
  // "ilp64" row sets that data model, while plain "qvequan" takes the default one.
  const lib_case cases[] = {
      {"qvequan-ilp64", "parallel", PASS_STATE_KIND_INITIAL, DATA_MODEL_KIND_ILP64, k_vequan_placeholder},
      {"qvequan", "", PASS_STATE_KIND_INITIAL, DATA_MODEL_KIND_LP64, k_vequan_placeholder},
      {"qvequan-ilp64", "parallel", PASS_STATE_KIND_DEVICE, DATA_MODEL_KIND_NONE, nullptr},
      {"xardel", "nonpic_crypto", PASS_STATE_KIND_INITIAL, DATA_MODEL_KIND_NONE, k_xardelcp_placeholder},
      {"qxardel", "common", PASS_STATE_KIND_INITIAL, DATA_MODEL_KIND_NONE, k_xardel_placeholder},
      {"wozel", "sequential", PASS_STATE_KIND_INITIAL, DATA_MODEL_KIND_NONE, k_wozel_placeholder},
      {"zovet", "", PASS_STATE_KIND_INITIAL, DATA_MODEL_KIND_NONE, k_zovet_placeholder},
      {"qzovet", "", PASS_STATE_KIND_INITIAL, DATA_MODEL_KIND_NONE, nullptr},
  };
  for (const lib_case& c : cases) {
    SCOPED_TRACE(std::string(c.row) + " " + c.keyword);
    av_free(&g_link_inputs);
    av_init(&g_link_inputs);
    g_pass_state = c.pass;
    // Starts at NONE so that a row which does not touch the data model can be told from one that
    // sets it. The default is given a different value, so that its use by "qvequan" shows.
    g_data_model = DATA_MODEL_KIND_NONE;
    g_default_data_model = DATA_MODEL_KIND_LP64;
    const int row = row_of(c.row, c.keyword);
    invoke(row, c.keyword[0] ? c.keyword : nullptr, ' ');
    EXPECT_EQ(g_data_model, c.data_model);
    // Cases without a placeholder demand an empty list, and the others need the entry to exist
    // before it is read.
    ASSERT_EQ(g_link_inputs.count, c.placeholder ? 1u : 0u);
    if (c.placeholder) {
      EXPECT_STREQ(g_link_inputs.items[0], c.placeholder);
    }
  }
  g_pass_state = PASS_STATE_KIND_INITIAL;
  av_free(&g_link_inputs);
  av_init(&g_link_inputs);
}

// The level variable holds a code, not the digit of the option: "g1" stores 3 and "g0" stores 2.
// Whether debug information is wanted at all is kept apart, in opt_g.
TEST_F(Handlers, DebugLevelsAndDwarfVersions) {
  invoke(row_of("g1", "", opt_h_debug_level), nullptr);
  EXPECT_EQ(opt_g_level, 3);
  EXPECT_EQ(opt_g, 1);
  EXPECT_EQ(opt_gline_tables_only, 1);
  EXPECT_EQ(g_debug_inline_info, 1);
  invoke(row_of("g0", "", opt_h_debug_level), nullptr);
  EXPECT_EQ(opt_g, 0);
  // The negative forms change nothing.
  invoke(row_of("fno-limit-debug-info", "", opt_h_debug_level), nullptr);
  EXPECT_EQ(opt_g_level, 2);
  EXPECT_EQ(opt_g, 0);
  opt_reset_defaults();
  g_driver_family = DRIVER_FAMILY_KIND_CLASSIC;
  g_debug_format = 0;
  // In the classic family "gdwarf-5" is noted as a choice but neither turns debugging on nor sets
  // a format. "gdwarf-3" does both, and the format is the version number itself.
  invoke(row_of("gdwarf-5", "", opt_h_gdwarf), nullptr);
  EXPECT_EQ(opt_gdwarf, 4);
  EXPECT_EQ(opt_g, 0);
  EXPECT_EQ(g_dwarf_version_given, 0);
  EXPECT_EQ(g_debug_format, 0u);
  invoke(row_of("gdwarf-3", "", opt_h_gdwarf), nullptr);
  EXPECT_EQ(g_debug_format, 3u);
  EXPECT_EQ(opt_g, 1);
}

// "lld" and "ld" are turned into tool names, the second through the default linker, and the
// directory comes from the front end. The second half covers a numbered option that may be given
// just one value.
TEST_F(Handlers, LinkerChoiceAndQoLevels) {
  g_default_linker = "ld";
  g_frontend_dir = const_cast<char*>("/fe");
  g_linker_dir = nullptr;
  invoke(row_of("fuse-ld", "lld", opt_h_fuse_ld), "lld", '=');
  EXPECT_STREQ(g_linker_tool, "ld.lld");
  invoke(row_of("fuse-ld", "ld", opt_h_fuse_ld), "ld", '=');
  EXPECT_STREQ(g_linker_tool, "ld");
  EXPECT_STREQ(g_linker_dir, "/fe");
  g_frontend_dir = nullptr;
  g_linker_dir = nullptr;

  const int qo = row_of("QO", "", opt_h_qo);
  g_qcfg_given = 0;
  // The number is read with base prefixes, so "010" is 8; this is why the conflict message below
  // says '-QO8'. Repeating the same value is allowed.
  EXPECT_EQ(run(qo, "010").status, OPTION_HANDLER_STATUS_OK);
  EXPECT_EQ(run(qo, "010").status, OPTION_HANDLER_STATUS_OK);
  EXPECT_EQ(opt_QO, 8);
  EXPECT_EXIT(invoke(qo, "2"), ::testing::ExitedWithCode(1), "-QO8 and -QO2 seen; one -QO<n> option allowed");
  // The death test ran in a child process, so 8 is still stored here. It has to be cleared, or the
  // conflict with 3 would be reported before the missing "-Qcfg", which 8 did not need.
  opt_QO = 0;
  EXPECT_EXIT(invoke(qo, "3"), ::testing::ExitedWithCode(1), "-QO3 requires -Qcfg<filename>");
}

TEST_F(Handlers, ListsLimitsListingsAndLinkKinds) {
  // Values are appended in the order given, and the list belongs to the row: "imacros" uses the
  // same handler and fills a list of its own.
  const int werror = row_of("Werror", "", opt_h_list_append);
  invoke(werror, "x");
  invoke(werror, "y");
  ASSERT_EQ(opt_Werror_values.count, 2u);
  EXPECT_STREQ(opt_Werror_values.items[1], "y");
  invoke(row_of("imacros", "", opt_h_list_append), "m.h", ' ');
  ASSERT_EQ(opt_imacros.count, 1u);

  const int limit = row_of("fmax-errors", "", opt_h_error_limit);
  // An empty value is accepted and still marks the limit as given; a number then sets the limit
  // itself.
  EXPECT_EQ(run(limit, "").status, OPTION_HANDLER_STATUS_OK);
  EXPECT_EQ(opt_fmax_errors_given, 1);
  run(limit, "7");
  EXPECT_EQ(opt_fmax_errors, 7);

  // A known starting value: from 1 the listing row arrives at 5, and the negative row clears
  // everything to 0.
  opt_fverbose_asm = 1;
  invoke(row_of("fverbose-asm", "", opt_h_asm_listing), nullptr);
  EXPECT_EQ(opt_fverbose_asm, 5);
  invoke(row_of("fno-verbose-asm", "", opt_h_asm_listing), nullptr);
  EXPECT_EQ(opt_fverbose_asm, 0);

  const int link = row_of("qxardel-link", "static", opt_h_xardel_link);
  // Order on the command line matters: the link kind takes effect when the library option has been
  // seen already. Otherwise the row warns and stores nothing, so the same call is repeated with
  // the flag raised.
  g_xardel_seen = 0;
  call_result r = run(link, "static", '=');
  EXPECT_EQ(r.status, OPTION_HANDLER_STATUS_WARNING_GIVEN);
  EXPECT_NE(r.diagnostics.find("#10134: '-qxardel-link' has no effect without '-xardel' specified"), std::string::npos)
      << r.diagnostics;
  EXPECT_EQ(opt_xardel_link, 0);
  g_xardel_seen = 1;
  r = run(link, "static", '=');
  EXPECT_EQ(r.status, OPTION_HANDLER_STATUS_OK);
  EXPECT_EQ(opt_xardel_link, 1);
  g_xardel_seen = 0;
}
