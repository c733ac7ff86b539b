// The code-generation defaults (precision word, exception behaviour, the level's defaults for the
// options not given, inlining, prefetching, argument registers, their warnings) and the settings
// of the LLVM family's tools (the mllvm deny list, "-emit-llvm", device, embedded and Windows
// targets, debug information, message length, link-time optimisation, forced precompiled
// includes, the assembler choice).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cstdlib>
#include <functional>
#include <string>

#include "driver/settings_fixture.h"
#include "pipeline/codegen_defaults.h"
#include "support/text.h"
#include "toolchain/assembler_choice.h"

namespace {

// The initialiser runs while the program starts, so driver_env is registered before the first test
// and GoogleTest sets it up once for the whole run. GoogleTest takes ownership of the pointer, so
// nothing here may delete it; the variable exists only to give the call a place at namespace
// scope.
const auto* g_env = ::testing::AddGlobalTestEnvironment(new driver_env);

constexpr driver_family_kind LLVM = DRIVER_FAMILY_KIND_LLVM;
constexpr driver_family_kind CLASSIC = DRIVER_FAMILY_KIND_CLASSIC;

// One setting after a step: what was given, and the value the step leaves.
struct value_case {
  // Printed when a check fails; the rows share one loop, so this text is the way to tell which of
  // them broke.
  const char* what;
  driver_family_kind family;
  opt_level_kind level;  // opt_O as given
  // Runs after fresh_pass and after opt_O is set, so it sees a new pass and may replace whatever
  // that set up, the target included.
  std::function<void()> given;
  // A callable and not a number, because the setting has to be read after the step has run and not
  // while the table is being built.
  std::function<int64_t()> value;
  // The wide signed type keeps an 8-bit 255 apart from a 32-bit -1. Both appear in the tables for
  // an option that nobody gave and that the step left alone.
  int64_t expected;
};

// Takes a half-open range and one settling step. A row goes through fresh_pass, the level, its own
// options, the step and then the checks, in that order. A row that should produce a message cannot
// go in these tables, because any output fails it.
void run_value_cases(const value_case* begin, const value_case* end, void (*step)()) {
  for (const value_case* c = begin; c != end; ++c) {
    fresh_pass(c->family);
    opt_O = c->level;
    c->given();
    // The step runs inside this call, so the value may be read only after it.
    const std::string err = messages_of(step);
    EXPECT_EQ(c->value(), c->expected) << c->what;
    // Silence is part of what a row claims: a right value that comes with an unexpected warning
    // still fails.
    EXPECT_EQ(err, "") << c->what;
  }
}

TEST(codegen_defaults, precision_word) {
  const auto mp1 = [] { return int64_t(opt_mp1); };
  // The word is a set of bits: 8 for precise division, 16 for precise square root. mieee-fp sets
  // all bits (-1), and an imprecise choice clears its own: -1 without 8 is -9, -1 without 16 is
  // -17. A given word is edited in the same way: 24 is 8 plus 16, so imprecise division leaves 16
  // and imprecise square root leaves 8.
  const value_case cases[] = {
      {"nothing", LLVM, OPT_LEVEL_KIND_NOT_GIVEN, [] {}, mp1, 0},
      {"mieee-fp", LLVM, OPT_LEVEL_KIND_NOT_GIVEN, [] { opt_mieee_fp = 1; }, mp1, -1},
      {"mieee-fp, imprecise division", LLVM, OPT_LEVEL_KIND_NOT_GIVEN,
       [] { opt_mieee_fp = 1, g_prec_div = 0; }, mp1, -9},
      {"mieee-fp, imprecise square root", LLVM, OPT_LEVEL_KIND_NOT_GIVEN,
       [] { opt_mieee_fp = 1, opt_prec_sqrt = 0; }, mp1, -17},
      {"precise division", LLVM, OPT_LEVEL_KIND_NOT_GIVEN, [] { g_prec_div = 1; }, mp1, 8},
      {"precise square root", LLVM, OPT_LEVEL_KIND_NOT_GIVEN, [] { opt_prec_sqrt = 1; }, mp1, 16},
      {"both", LLVM, OPT_LEVEL_KIND_NOT_GIVEN, [] { g_prec_div = 1, opt_prec_sqrt = 1; }, mp1, 24},
      {"mp1 given, imprecise division", LLVM, OPT_LEVEL_KIND_NOT_GIVEN,
       [] { opt_mp1 = 24, g_prec_div = 0; }, mp1, 16},
      {"mp1 given, imprecise square root", LLVM, OPT_LEVEL_KIND_NOT_GIVEN,
       [] { opt_mp1 = 24, opt_prec_sqrt = 0; }, mp1, 8},
      {"mp1 given alone", LLVM, OPT_LEVEL_KIND_NOT_GIVEN, [] { opt_mp1 = 24; }, mp1, 24},
      {"mieee-fp not given becomes off", LLVM, OPT_LEVEL_KIND_NOT_GIVEN, [] {},
       [] { return int64_t(opt_mieee_fp); }, 0},
  };
  run_value_cases(std::begin(cases), std::end(cases), drv_settle_codegen_defaults);
}

TEST(codegen_defaults, exception_behaviour) {
  const auto behaviour = [] { return int64_t(opt_ffp_exception_behavior); };
  // The rows fix an order of precedence. A behaviour that was given (1) stays even with ftrapuv,
  // ftrapuv (4) wins over mieee-fp (2) when both are on, and 0 is left when none of them is
  // present.
  const value_case cases[] = {
      {"nothing", LLVM, OPT_LEVEL_KIND_NOT_GIVEN, [] {}, behaviour, 0},
      {"ftrapuv", LLVM, OPT_LEVEL_KIND_NOT_GIVEN, [] { opt_ftrapuv = 1; }, behaviour, 4},
      {"mieee-fp", LLVM, OPT_LEVEL_KIND_NOT_GIVEN, [] { opt_mieee_fp = 1; }, behaviour, 2},
      {"ftrapuv and mieee-fp", LLVM, OPT_LEVEL_KIND_NOT_GIVEN,
       [] { opt_ftrapuv = 1, opt_mieee_fp = 1; }, behaviour, 4},
      {"given", LLVM, OPT_LEVEL_KIND_NOT_GIVEN,
       [] { opt_ffp_exception_behavior = 1, opt_ftrapuv = 1; }, behaviour, 1},
  };
  run_value_cases(std::begin(cases), std::end(cases), drv_settle_codegen_defaults);
}

// The level's defaults reach only the options that were not given.
TEST(codegen_defaults, level_defaults) {
  // Generic because the options differ in width. The inner lambda keeps the address and reads
  // through it when called; capturing the value here would freeze what the option held before the
  // step.
  const auto v = [](auto* var) { return [var] { return int64_t(*var); }; };
  // Most options come in pairs, one row with the level's default and one with a given value that
  // must survive. For the frame pointer, pg turns omission off at O2 (0), but mfentry beside pg,
  // or an omission given explicitly, keeps it at 1. A 255 in the last column means that the step
  // left the option for someone else to decide. Strict ANSI picks model 1 only when no model was
  // given, so a given 2 stays.
  const value_case cases[] = {
      {"float-store at O0", LLVM, OPT_LEVEL_KIND_O0, [] {}, v(&opt_ffloat_store), 1},
      {"float-store given at O0", LLVM, OPT_LEVEL_KIND_O0, [] { opt_ffloat_store = 0; },
       v(&opt_ffloat_store), 0},
      {"float-store at O2", LLVM, OPT_LEVEL_KIND_O2, [] {}, v(&opt_ffloat_store), 255},
      {"builtin at O2", LLVM, OPT_LEVEL_KIND_O2, [] {}, v(&opt_fbuiltin), 1},
      {"builtin given at O2", LLVM, OPT_LEVEL_KIND_O2, [] { opt_fbuiltin = 0; }, v(&opt_fbuiltin),
       0},
      {"builtin at O1, classic", CLASSIC, OPT_LEVEL_KIND_O1, [] {}, v(&opt_fbuiltin), 0},
      {"implied at O0", LLVM, OPT_LEVEL_KIND_O0, [] {}, v(&g_opt_implied), 0},
      {"implied at O2", LLVM, OPT_LEVEL_KIND_O2, [] {}, v(&g_opt_implied), 1},
      {"frame pointer at O2", LLVM, OPT_LEVEL_KIND_O2, [] {}, v(&opt_fomit_frame_pointer), 1},
      {"frame pointer at O2, classic, leaf option given", CLASSIC, OPT_LEVEL_KIND_O2,
       [] { opt_momit_leaf_frame_pointer = 1; }, v(&opt_fomit_frame_pointer), 0},
      {"frame pointer at O2, LLVM, leaf option given", LLVM, OPT_LEVEL_KIND_O2,
       [] { opt_momit_leaf_frame_pointer = 0; }, v(&opt_fomit_frame_pointer), 1},
      {"frame pointer given at O2", LLVM, OPT_LEVEL_KIND_O2, [] { opt_fomit_frame_pointer = 0; },
       v(&opt_fomit_frame_pointer), 0},
      {"frame pointer at O2, pg", LLVM, OPT_LEVEL_KIND_O2, [] { opt_pg = 1; },
       v(&opt_fomit_frame_pointer), 0},
      {"frame pointer at O2, pg with mfentry", LLVM, OPT_LEVEL_KIND_O2,
       [] { opt_pg = 1, opt_mfentry = 1; }, v(&opt_fomit_frame_pointer), 1},
      {"frame pointer omission given at O2, pg", LLVM, OPT_LEVEL_KIND_O2,
       [] { opt_pg = 1, opt_fomit_frame_pointer = 1; }, v(&opt_fomit_frame_pointer), 1},
      {"function sections at O2", LLVM, OPT_LEVEL_KIND_O2, [] {}, v(&opt_ffunction_sections), 0},
      {"function sections at O2, classic Windows", CLASSIC, OPT_LEVEL_KIND_O2,
       [] { td_init_target(TARGET_KIND_WINDOWS); }, v(&opt_ffunction_sections), 1},
      {"function sections given", LLVM, OPT_LEVEL_KIND_O2, [] { opt_ffunction_sections = 1; },
       v(&opt_ffunction_sections), 1},
      {"code output at O2", LLVM, OPT_LEVEL_KIND_O2, [] {}, v(&g_code_output_mode), 3},
      {"code output at O0", LLVM, OPT_LEVEL_KIND_O0, [] {}, v(&g_code_output_mode), 1},
      {"code output given", LLVM, OPT_LEVEL_KIND_O2, [] { g_code_output_mode = 2; },
       v(&g_code_output_mode), 2},
      {"size level at O2", LLVM, OPT_LEVEL_KIND_O2, [] {}, v(&opt_Os), 2},
      {"size level at O1", LLVM, OPT_LEVEL_KIND_O1, [] {}, v(&opt_Os), 1},
      {"size level given", LLVM, OPT_LEVEL_KIND_O2, [] { opt_Os = 1; }, v(&opt_Os), 1},
      {"hlo at O3", LLVM, OPT_LEVEL_KIND_O3, [] {}, v(&opt_hlo), 3},
      {"hlo given", LLVM, OPT_LEVEL_KIND_O3, [] { opt_hlo = 1; }, v(&opt_hlo), 1},
      {"merge constants at O0", LLVM, OPT_LEVEL_KIND_O0, [] {}, v(&opt_fmerge_constants), 0},
      {"merge constants at O1", LLVM, OPT_LEVEL_KIND_O1, [] {}, v(&opt_fmerge_constants), 255},
      {"merge constants given at O0", LLVM, OPT_LEVEL_KIND_O0, [] { opt_fmerge_constants = 1; },
       v(&opt_fmerge_constants), 1},
      {"ftz with a precise model", LLVM, OPT_LEVEL_KIND_O2, [] { opt_fp_model = 1; }, v(&opt_ftz),
       0},
      {"ftz with a strict model", LLVM, OPT_LEVEL_KIND_O2, [] { opt_fp_model = 2; }, v(&opt_ftz),
       0},
      {"ftz without a model", LLVM, OPT_LEVEL_KIND_O2, [] {}, v(&opt_ftz), 255},
      {"strict ANSI: evaluation method", LLVM, OPT_LEVEL_KIND_O2, [] { opt_strict_ansi = 1; },
       v(&opt_fp_model_eval), 6},
      {"strict ANSI: model", LLVM, OPT_LEVEL_KIND_O2, [] { opt_strict_ansi = 1; }, v(&opt_fp_model),
       1},
      {"strict ANSI, model given", LLVM, OPT_LEVEL_KIND_O2,
       [] { opt_strict_ansi = 1, opt_fp_model = 2; }, v(&opt_fp_model), 2},
      // The level's IP default is applied later; an inline level or IPO turns IP on here.
      {"ip at O2", LLVM, OPT_LEVEL_KIND_O2, [] {}, v(&opt_ip), 255},
      {"ip with an inline level", LLVM, OPT_LEVEL_KIND_O2, [] { opt_Ob = 2; }, v(&opt_ip), 1},
      {"ip with IPO", LLVM, OPT_LEVEL_KIND_O2, [] { opt_ipo_wp = 1; }, v(&opt_ip), 1},
  };
  run_value_cases(std::begin(cases), std::end(cases), drv_settle_codegen_defaults);
}

TEST(codegen_defaults, inlining) {
  // The first four fields go into the options, the last three are what the step must leave. 255 in
  // the 8-bit fields and -1 in inline_level mean not given.
  struct inline_case {
    opt_level_kind level;
    uint8_t finline, finline_functions;
    int32_t inline_level;
    // level_given is compared with g_inline_level_given. It is 1 as soon as one of the three
    // inline options was given, and also at O0 with none of them.
    uint8_t finline_after, finline_functions_after, level_given;
  };
  // The two switches fill in differently. With finline 1 alone at O2, finline_functions stays 255.
  // With finline_functions 0 alone, finline still becomes 1. An Ob level of 2 turns both on, and
  // at O0 two switches given as 1 are not pulled down to 0.
  const inline_case cases[] = {
      {OPT_LEVEL_KIND_O2, 255, 255, -1, 1, 1, 0},  // O2: both on, the level not chosen
      {OPT_LEVEL_KIND_O3, 255, 255, -1, 1, 1, 0},
      {OPT_LEVEL_KIND_O1, 255, 255, -1, 1, 0, 0},  // O1: no inlining of functions not marked inline
      {OPT_LEVEL_KIND_O0, 255, 255, -1, 0, 0, 1},  // O0: off, and the level counts as chosen
      // "finline" alone leaves "finline-functions" unset
      {OPT_LEVEL_KIND_O2, 1, 255, -1, 1, 255, 1},
      {OPT_LEVEL_KIND_O2, 255, 0, -1, 1, 0, 1},
      {OPT_LEVEL_KIND_O2, 255, 255, 2, 1, 1, 1},  // an "Ob" level
      {OPT_LEVEL_KIND_O0, 1, 1, -1, 1, 1, 1},
  };
  for (const inline_case& c : cases) {
    fresh_pass();
    opt_O = c.level, opt_finline = c.finline, opt_finline_functions = c.finline_functions;
    opt_Ob = c.inline_level;
    drv_settle_codegen_defaults();
    // std::to_string prints the 8-bit fields as numbers; sent straight to a stream they would come
    // out as single characters.
    const std::string what = std::to_string(c.level) + " " + std::to_string(c.finline) + " " +
                             std::to_string(c.finline_functions) + " " +
                             std::to_string(c.inline_level);
    EXPECT_EQ(opt_finline, c.finline_after) << what;
    EXPECT_EQ(opt_finline_functions, c.finline_functions_after) << what;
    EXPECT_EQ(g_inline_level_given, c.level_given) << what;
  }
}

// A user's "opt-args-in-regs" choice gives way to 1 (none) where IP or the dispatch list needs it.
TEST(codegen_defaults, args_in_regs) {
  const auto regs = [] { return int64_t(opt_opt_args_in_regs); };
  // Rows that call this capture it by reference, so it must be declared before the table and
  // outlive it. The push has to happen inside the row's own set-up, after fresh_pass, to count for
  // that row.
  const auto ax = [] { av_push(&g_cpu_ax_list, "vurn2", INPUT_KIND_ARG); };
  // IP works in both directions here. At O0 it brings a given 3 down to 1, while at O2 with a
  // dispatch list it is what keeps the 3, and an inline level of 2 does the same. pg gives 1 at
  // O2, but at O0 without IP it changes nothing.
  const value_case cases[] = {
      {"O2", LLVM, OPT_LEVEL_KIND_O2, [] { opt_opt_args_in_regs = 3; }, regs, 3},
      {"O2 with pg", LLVM, OPT_LEVEL_KIND_O2, [] { opt_opt_args_in_regs = 3, opt_pg = 1; }, regs,
       1},
      {"O0", LLVM, OPT_LEVEL_KIND_O0, [] { opt_opt_args_in_regs = 3; }, regs, 3},
      {"O0 with ip", LLVM, OPT_LEVEL_KIND_O0, [] { opt_opt_args_in_regs = 3, opt_ip = 1; }, regs,
       1},
      {"O0 with pg, without ip", LLVM, OPT_LEVEL_KIND_O0,
       [] { opt_opt_args_in_regs = 3, opt_pg = 1; }, regs, 3},
      {"dispatch list", LLVM, OPT_LEVEL_KIND_O2, [&] { opt_opt_args_in_regs = 3, ax(); }, regs, 1},
      {"dispatch list with ip", LLVM, OPT_LEVEL_KIND_O2,
       [&] { opt_opt_args_in_regs = 3, opt_ip = 1, ax(); }, regs, 3},
      {"dispatch list with an inline level", LLVM, OPT_LEVEL_KIND_O2,
       [&] { opt_opt_args_in_regs = 3, opt_Ob = 2, ax(); }, regs, 3},
  };
  run_value_cases(std::begin(cases), std::end(cases), drv_settle_codegen_defaults);
}

TEST(codegen_defaults, warnings) {
  // Separate from value_case because these rows expect text, and one check covers both the message
  // and the state the option is left in.
  struct warning_case {
    const char* what;
    opt_level_kind level;
    std::function<void()> given;
    const char* message;  // "" for none
    // Needed because a warning does not tell what became of the option. matmul and the dynamic
    // math target are reset to 0 after theirs, whereas vec and mfpmath keep the given value and
    // are only reported.
    std::function<bool()> effect;
  };
  // Warning rows stand beside a silent one from across the boundary: vec is reported at O2 and not
  // at O1, matmul the other way round at O1 and not at O3. On the generic 32-bit path mfpmath 2 is
  // reported and 1 is not, and the dynamic target is reported only together with the safety mode.
  const warning_case cases[] = {
      {"vec at O2", OPT_LEVEL_KIND_O2, [] { opt_vec = 1; },
       "warning #10193: -vec is default; use -x and -ax to configure vectorization",
       [] { return opt_vec == 1; }},
      {"vec at O1", OPT_LEVEL_KIND_O1, [] { opt_vec = 1; }, "", [] { return opt_vec == 1; }},
      {"matmul at O1", OPT_LEVEL_KIND_O1, [] { opt_qopt_matmul = 1; },
       "warning #10316: option '-qopt-matmul' not supported at optimization levels less than '-O2'",
       [] { return opt_qopt_matmul == 0; }},
      {"matmul at O3", OPT_LEVEL_KIND_O3, [] { opt_qopt_matmul = 1; }, "",
       [] { return opt_qopt_matmul == 1; }},
      {"SSE math on the generic 32-bit path", OPT_LEVEL_KIND_O2,
       [] { opt_mfpmath = 2, g_cpu_generic32 = 1; },
       "warning #10347: SSE instructions are disabled, use of -mfpmath=sse ignored",
       [] { return opt_mfpmath == 2; }},
      {"x87 math on the generic 32-bit path", OPT_LEVEL_KIND_O2,
       [] { opt_mfpmath = 1, g_cpu_generic32 = 1; }, "", [] { return opt_mfpmath == 1; }},
      {"safety mode with a dynamic math target", OPT_LEVEL_KIND_O2,
       [] { opt_i_fusa = 1, opt_fkvmf_force_dynamic_target = 1; },
       "command line warning #10388: option '-fkvmf-force-dynamic-target' ignored",
       [] { return opt_fkvmf_force_dynamic_target == 0; }},
      {"a dynamic math target", OPT_LEVEL_KIND_O2, [] { opt_fkvmf_force_dynamic_target = 1; }, "",
       [] { return opt_fkvmf_force_dynamic_target == 1; }},
  };
  for (const warning_case& c : cases) {
    fresh_pass();
    opt_O = c.level;
    c.given();
    const std::string err = messages_of(drv_settle_codegen_defaults);
    // The whole output is compared, with the program prefix and the line end, so a second message
    // fails the row as well. An empty message asks for no output at all.
    EXPECT_EQ(err, *c.message != '\0' ? "kvc: " + std::string(c.message) + "\n" : "") << c.what;
    EXPECT_TRUE(c.effect()) << c.what;
  }
}

// Classic family: the prefetch switch and level against the code-path processor (processor codes:
// "ssse3" 11, "kosmerid" 20, "ozrel" 13, "sse2" 7).
TEST(codegen_defaults, prefetch) {
  // Four inputs beside the level, then the two values left behind. 255 and -1 again mean that the
  // switch or the level was not given.
  struct prefetch_case {
    uint8_t prefetch;
    int32_t prefetch_level;
    const char* cpu;
    opt_level_kind level;
    uint8_t advanced;
    uint8_t prefetch_after;
    int32_t level_after;
  };
  // Level 0 turns the switch to 0 in all rows that have it, and switch 0 turns a given level 3 to
  // 0. With the switch on, "ssse3" at O3 ends at level 2 from both -1 and 3, while "kosmerid"
  // keeps its 3. With the switch not given it is reversed: "ssse3" keeps 3, and "kosmerid" and
  // "sse2" fall back to -1.
  const prefetch_case cases[] = {
      {0, 3, "ssse3", OPT_LEVEL_KIND_O3, 1, 0, 0},
      {1, -1, "ssse3", OPT_LEVEL_KIND_O3, 1, 1, 2},
      {1, 3, "ssse3", OPT_LEVEL_KIND_O3, 1, 1, 2},
      {1, 0, "kosmerid", OPT_LEVEL_KIND_O3, 1, 0, 0},
      {1, 3, "kosmerid", OPT_LEVEL_KIND_O3, 1, 1, 3},
      {1, 0, "ozrel", OPT_LEVEL_KIND_O3, 1, 0, 0},
      {1, -1, "ssse3", OPT_LEVEL_KIND_O2, 1, 1, -1},  // O2 does not qualify
      // nor does a processor without advanced optimisation
      {1, 0, "ssse3", OPT_LEVEL_KIND_O3, 0, 0, 0},
      {255, 3, "ssse3", OPT_LEVEL_KIND_O3, 1, 255, 3},
      {255, 0, "ssse3", OPT_LEVEL_KIND_O3, 1, 0, 0},
      {255, 3, "kosmerid", OPT_LEVEL_KIND_O3, 1, 255, -1},
      {255, 3, "sse2", OPT_LEVEL_KIND_O3, 1, 255, -1},
      {255, 0, "sse2", OPT_LEVEL_KIND_O3, 1, 0, 0},
      {255, -1, "sse2", OPT_LEVEL_KIND_O3, 1, 255, -1},
  };
  for (const prefetch_case& c : cases) {
    fresh_pass(CLASSIC);
    opt_prefetch = c.prefetch, opt_opt_prefetch = c.prefetch_level, opt_O = c.level;
    // Must be set along with the level, since O3 alone does not bring in the rules for the
    // processor.
    opt_advanced_optim = c.advanced;
    g_cpu_x_name = du_strdup(c.cpu);
    drv_settle_codegen_defaults();
    const std::string what = std::to_string(c.prefetch) + " " + std::to_string(c.prefetch_level) +
                             " " + c.cpu + " O" + std::to_string(c.level) + " " +
                             std::to_string(c.advanced);
    EXPECT_EQ(opt_prefetch, c.prefetch_after) << what;
    EXPECT_EQ(opt_opt_prefetch, c.level_after) << what;
  }
  // The LLVM family has no prefetch rule.
  fresh_pass(LLVM);
  // For the classic family a switch of 1 with level 0 ends as 0 in the table above. The switch
  // staying 1 here therefore shows that the rule was not applied.
  opt_prefetch = 1, opt_opt_prefetch = 0, opt_O = OPT_LEVEL_KIND_O3;
  drv_settle_codegen_defaults();
  EXPECT_EQ(opt_prefetch, 1);
}

TEST(codegen_defaults, mllvm_deny_list) {
  // The match is on the whole argument and not on its beginning. "-print-after" is refused but
  // "-print-after=x" passes, "-loopopt=1" is refused but plain "-loopopt" passes, and "-help-list"
  // passes although it starts with "-help".
  const strings denied = {"-print-after",      "-print-after-all", "-print-before",
                          "-print-before-all", "-debug-pass",      "-help",
                          "-help-hidden",      "-loopopt=1",       "-loopopt=2"};
  strings given = {"-print-after=x", "-loopopt"};
  // The nine refused items sit in one run between accepted ones. A removal loop that steps over
  // the element after an erased one would leave some of them behind and fail here.
  given.insert(given.begin() + 1, denied.begin(), denied.end());
  given.push_back("-help-list");
  fresh_pass();
  opt_mllvm = vec(given);
  const std::string err = messages_of(drv_settle_llvm_settings);
  std::string expected;
  // One warning is expected for a refused item, in the order given, and the text is compared as a
  // whole; reordering the removal would therefore break the test.
  for (const std::string& item : denied) {
    expected +=
        "kvc: warning #10293: argument '" + item + "' is not supported for option '-mllvm'\n";
  }
  EXPECT_EQ(err, expected);
  EXPECT_EQ(items_of(opt_mllvm), (strings{"-print-after=x", "-loopopt", "-help-list"}));
}

TEST(codegen_defaults, emit_llvm) {
  fresh_pass();
  // The same argument is placed first in one tool's list and last in the other's, and the driver's
  // own switch is set too. That makes three reports: two for the lists and one for the switch.
  g_tool_options_cpp = vec({"-emit-llvm", "-DX"});
  g_tool_options_frontend = vec({"-O2", "-emit-llvm"});
  opt_emit_llvm = 1;
  const std::string err = messages_of(drv_settle_llvm_settings);
  const std::string dropped =
      "warning #10293: argument '-emit-llvm' is not supported for option 'pass-through'\n";
  // Counted as substrings, so neither the program prefix nor the order of the three messages
  // matters here.
  EXPECT_EQ(occurrences(err, dropped), 2) << err;
  EXPECT_EQ(occurrences(err, "warning #10148: option '-emit-llvm' not supported\n"), 1) << err;
  // Only the refused argument goes; what stood beside it stays in its list.
  EXPECT_EQ(items_of(g_tool_options_cpp), strings{"-DX"});
  EXPECT_EQ(items_of(g_tool_options_frontend), strings{"-O2"});
  EXPECT_EQ(opt_emit_llvm, 0);
}

TEST(codegen_defaults, target_defaults) {
  // As in level_defaults, the address is captured and read after the step.
  const auto v = [](auto* var) { return [var] { return int64_t(*var); }; };
  // Sets just the architecture, so the remaining target fields stay as fresh_pass made them.
  const auto spir = [] { g_target.arch = TRIPLE_ARCH_KIND_SPIR64; };
  // The rows treat flag 1 as MCU and flag 4 as soft-core; the assembler test uses 2 for soft-core.
  const auto mcu = [] { g_embedded_target_flags = 1; };
  // Sets the system alone and leaves the word size, so the 32-bit rows have to change that
  // themselves. Another row reaches the same PIC code 3 through td_init_target, which shows that
  // both ways of choosing Windows count.
  const auto windows = [] { g_target.os = TRIPLE_OS_KIND_WINDOWS; };
  // relax-all becomes 1 at O0 only if the run neither stops at assembly nor goes through it by
  // opt_use_asm. Whole-program vtables need full LTO with layout level 3; level 2 leaves 255.
  // Windows asks for PIC code 3 only when the word size is 64 bits. The vector library rows
  // compare strings, so their expected 1 means that the text matched.
  const value_case cases[] = {
      {"spir: vectoriser", LLVM, OPT_LEVEL_KIND_O2, spir, v(&opt_fvectorize), 0},
      {"spir: SLP vectoriser", LLVM, OPT_LEVEL_KIND_O2, spir, v(&opt_fslp_vectorize), 0},
      {"spir: exceptions", LLVM, OPT_LEVEL_KIND_O2, spir, v(&opt_fexceptions), 0},
      {"spir: exceptions given", LLVM, OPT_LEVEL_KIND_O2, [&] { spir(), opt_fexceptions = 1; },
       v(&opt_fexceptions), 1},
      {"spir: long double", LLVM, OPT_LEVEL_KIND_O2, spir, v(&opt_long_double), 1},
      {"spir: device IR", LLVM, OPT_LEVEL_KIND_O2, spir, v(&g_device_ir_compile), 1},
      {"x86-64: exceptions", LLVM, OPT_LEVEL_KIND_O2, [] {}, v(&opt_fexceptions), 255},
      {"O0: relax-all", LLVM, OPT_LEVEL_KIND_O0, [] {}, v(&opt_mrelax_all), 1},
      {"O0 to assembly: relax-all", LLVM, OPT_LEVEL_KIND_O0,
       [] { g_last_phase = PHASE_KIND_ASSEMBLY; }, v(&opt_mrelax_all), 255},
      {"O0 through assembly: relax-all", LLVM, OPT_LEVEL_KIND_O0, [] { opt_use_asm = 1; },
       v(&opt_mrelax_all), 255},
      {"O0: leaf frame pointer", LLVM, OPT_LEVEL_KIND_O0, [] {}, v(&opt_momit_leaf_frame_pointer),
       255},
      {"O2: relax-all", LLVM, OPT_LEVEL_KIND_O2, [] {}, v(&opt_mrelax_all), 255},
      {"O2: leaf frame pointer", LLVM, OPT_LEVEL_KIND_O2, [] {}, v(&opt_momit_leaf_frame_pointer),
       1},
      {"O2 without frame pointers: leaf", LLVM, OPT_LEVEL_KIND_O2,
       [] { opt_fomit_frame_pointer = 1; }, v(&opt_momit_leaf_frame_pointer), 255},
      {"MCU: LLVM level", LLVM, OPT_LEVEL_KIND_O2, mcu, v(&opt_llvm_opt_level), 0},
      {"MCU: LLVM level given", LLVM, OPT_LEVEL_KIND_O2, [&] { mcu(), opt_llvm_opt_level = 7; },
       v(&opt_llvm_opt_level), 7},
      {"MCU: stack alignment", LLVM, OPT_LEVEL_KIND_O2, mcu, v(&opt_mstack_alignment), 4},
      {"MCU: stack alignment given", LLVM, OPT_LEVEL_KIND_O2,
       [&] { mcu(), opt_mstack_alignment = 8; }, v(&opt_mstack_alignment), 8},
      {"MCU: support library", LLVM, OPT_LEVEL_KIND_O2, mcu, v(&g_support_lib_allowed), 0},
      {"MCU: gcc include directory", LLVM, OPT_LEVEL_KIND_O2, mcu, v(&opt_gcc_include_dir), 0},
      {"Linux: support library", LLVM, OPT_LEVEL_KIND_O2, [] {}, v(&g_support_lib_allowed), 1},
      {"soft-core: support library", LLVM, OPT_LEVEL_KIND_O2, [] { g_embedded_target_flags = 4; },
       v(&g_support_lib_allowed), 0},
      {"libc++: system C++ headers", LLVM, OPT_LEVEL_KIND_O2, [] { opt_stdlib = 2; },
       v(&opt_i_cxxsys), 0},
      {"libstdc++: system C++ headers", LLVM, OPT_LEVEL_KIND_O2, [] { opt_stdlib = 1; },
       v(&opt_i_cxxsys), 255},
      {"64-bit Windows: PIC", LLVM, OPT_LEVEL_KIND_O2, windows, v(&opt_pic_requested), 1},
      {"64-bit Windows: PIC code", LLVM, OPT_LEVEL_KIND_O2, windows, v(&opt_fpic), 3},
      {"64-bit Windows target kind: PIC code", LLVM, OPT_LEVEL_KIND_O2,
       [] { td_init_target(TARGET_KIND_WINDOWS); }, v(&opt_fpic), 3},
      {"32-bit Windows: PIC", LLVM, OPT_LEVEL_KIND_O2,
       [&] { windows(), g_target_word_size = WORD_SIZE_KIND_32; }, v(&opt_pic_requested), 255},
      {"32-bit Windows: PIC code", LLVM, OPT_LEVEL_KIND_O2,
       [&] { windows(), g_target_word_size = WORD_SIZE_KIND_32; }, v(&opt_fpic), -1},
      {"Windows: -fms-compatibility", LLVM, OPT_LEVEL_KIND_O2, windows,
       v(&opt_fms_compatibility), 1},
      {"Windows: line directives", LLVM, OPT_LEVEL_KIND_O2, windows, v(&opt_fuse_line_directives),
       1},
      {"Linux: PIC", LLVM, OPT_LEVEL_KIND_O2, [] {}, v(&opt_pic_requested), 255},
      {"Linux: -fms-compatibility", LLVM, OPT_LEVEL_KIND_O2, [] {}, v(&opt_fms_compatibility),
       255},
      {"vector library", LLVM, OPT_LEVEL_KIND_O2, [] {},
       [] { return int64_t(str(opt_fveclib) == "TESVAR"); }, 1},
      {"vector library given", LLVM, OPT_LEVEL_KIND_O2, [] { opt_fveclib = du_strdup("X"); },
       [] { return int64_t(str(opt_fveclib) == "X"); }, 1},
      {"coverage: arcs", LLVM, OPT_LEVEL_KIND_O2, [] { opt_coverage = 1; }, v(&opt_fprofile_arcs),
       1},
      {"coverage: notes", LLVM, OPT_LEVEL_KIND_O2, [] { opt_coverage = 1; }, v(&opt_ftest_coverage),
       1},
      {"precise division: reciprocal math", LLVM, OPT_LEVEL_KIND_O2, [] { g_prec_div = 1; },
       v(&opt_freciprocal_math), 0},
      {"strict exceptions", LLVM, OPT_LEVEL_KIND_O2, [] { opt_ffp_exception_behavior = 3; },
       v(&g_fp_strict), 1},
      {"full LTO: whole-program vtables", LLVM, OPT_LEVEL_KIND_O2,
       [] { opt_flto = LTO_KIND_FULL, opt_opt_mem_layout_trans = 3; }, v(&opt_fwhole_program_vtables), 1},
      {"full LTO, layout level 2: whole-program vtables", LLVM, OPT_LEVEL_KIND_O2,
       [] { opt_flto = LTO_KIND_FULL, opt_opt_mem_layout_trans = 2; }, v(&opt_fwhole_program_vtables), 255},
      {"O2: dead arguments", LLVM, OPT_LEVEL_KIND_O2, [] {}, v(&opt_fsycl_dead_args_optimization),
       1},
      {"O1: dead arguments", LLVM, OPT_LEVEL_KIND_O1, [] {}, v(&opt_fsycl_dead_args_optimization),
       255},
  };
  // The table calls this step by itself, without drv_settle_codegen_defaults first. A row that
  // depends on an earlier default has to set it, as the one with opt_fomit_frame_pointer at 1 does
  // to keep the leaf option at 255.
  run_value_cases(std::begin(cases), std::end(cases), drv_settle_llvm_settings);
}

TEST(codegen_defaults, assembler) {
  // The step settles two related results, whether to go through assembly text and which assembler
  // to use. They are listed apart because one does not follow from the other.
  struct asm_case {
    const char* what;
    std::function<void()> given;
    uint8_t use_asm;
    assembler_kind choice;
    int ignored;  // warnings for the assembler's pass-through options
  };
  // ASSEMBLER_KIND_TARGET appears with opt_use_asm both 0 (MCU) and 1 (not integrated, soft-core).
  // Giving the integrated assembler on a soft-core architecture wins and leaves opt_use_asm at 0.
  // Warnings go with the integrated choice: 2 there and 0 otherwise.
  const asm_case cases[] = {
      {"not given", [] {}, 0, ASSEMBLER_KIND_INTEGRATED, 2},
      {"integrated", [] { opt_fintegrated_as = 1; }, 0, ASSEMBLER_KIND_INTEGRATED, 2},
      {"not integrated", [] { opt_fintegrated_as = 0; }, 1, ASSEMBLER_KIND_TARGET, 0},
      {"MCU", [] { g_embedded_target_flags = 1; }, 0, ASSEMBLER_KIND_TARGET, 0},
      {"soft-core", [] { g_embedded_target_flags = 2; }, 1, ASSEMBLER_KIND_TARGET, 0},
      {"soft-core, integrated",
       [] { g_target.arch = TRIPLE_ARCH_KIND_SOFTCORE, opt_fintegrated_as = 1; }, 0,
       ASSEMBLER_KIND_INTEGRATED, 2},
  };
  for (const asm_case& c : cases) {
    fresh_pass();
    opt_O = OPT_LEVEL_KIND_O2;
    // The integrated assembler takes "--noexecstack" in its own spelling, and has none for the
    // listings.
    g_tool_options_asm = vec({"--noexecstack", "-al", "-g", "-ah"});
    c.given();
    const std::string err = messages_of(drv_settle_llvm_settings);
    EXPECT_EQ(opt_use_asm, c.use_asm) << c.what;
    EXPECT_EQ(g_assembler_choice, c.choice) << c.what;
    EXPECT_EQ(occurrences(err, "command line warning #10388: option '-al' ignored\n") +
                  occurrences(err, "command line warning #10388: option '-ah' ignored\n"),
              c.ignored)
        << c.what;
    // Counts the warning number alone. Being equal to the sum above, it shows that neither
    // "--noexecstack" nor "-g" was reported.
    EXPECT_EQ(occurrences(err, "#10388"), c.ignored) << c.what;
    // An ignored option is reported but stays in the list, unlike a refused -mllvm argument, which
    // is removed.
    EXPECT_EQ(g_tool_options_asm.count, 4u) << c.what;
  }
}

TEST(codegen_defaults, select_assembler) {
  // Calls the selection by itself, with the starting choice set by hand, because the result can
  // depend on what was chosen before.
  struct select_case {
    uint8_t integrated_as;
    int flag;
    assembler_kind before;
    assembler_kind after;
  };
  // A non-zero flag gives the GNU assembler even when the integrated one was asked for. With flag
  // 0, both 1 and 255 give the integrated one, and 0 keeps the earlier choice: target stays target
  // and GNU stays GNU.
  const select_case cases[] = {
      {255, 0, ASSEMBLER_KIND_TARGET, ASSEMBLER_KIND_INTEGRATED},
      {1, 0, ASSEMBLER_KIND_TARGET, ASSEMBLER_KIND_INTEGRATED},
      {0, 0, ASSEMBLER_KIND_TARGET, ASSEMBLER_KIND_TARGET},
      {0, 0, ASSEMBLER_KIND_GNU, ASSEMBLER_KIND_GNU},
      {1, 1, ASSEMBLER_KIND_INTEGRATED, ASSEMBLER_KIND_GNU},
      {0, 1, ASSEMBLER_KIND_TARGET, ASSEMBLER_KIND_GNU},
  };
  for (const select_case& c : cases) {
    fresh_pass();
    opt_fintegrated_as = c.integrated_as;
    g_assembler_choice = c.before;
    td_select_assembler(c.flag);
    // The cast makes the 8-bit option print as a number and not as a character.
    EXPECT_EQ(g_assembler_choice, c.after) << int(c.integrated_as) << " " << c.flag;
  }
  // A new target set-up starts from the target's own assembler.
  td_init_target(TARGET_KIND_LINUX);
  EXPECT_EQ(g_assembler_choice, ASSEMBLER_KIND_TARGET);
}

TEST(codegen_defaults, debug_information) {
  // A row checks all five debug settings, so a change meant for one of them shows up when it moves
  // another.
  struct debug_case {
    const char* what;
    std::function<void()> given;
    uint8_t g, for_traceback;
    int32_t standalone, dwarf, line_version;
  };
  // Shared by the rows that stop at an object file. The link rows do not set g_last_phase and so
  // depend on fresh_pass leaving a run that goes on to the link.
  const auto split_object = [] { opt_gsplit_dwarf = 1, g_last_phase = PHASE_KIND_OBJECT; };
  // Traceback turns g on and marks it as its own only when g was not given; only then does
  // standalone go from 2 to 3, and a given 1 stays. Split DWARF raises the line version from 2 to
  // 4 for an object or a link, but not for assembly. With IPO the object row stays at 2 while the
  // link row still gets 4, and a given 3 is kept.
  const debug_case cases[] = {
      {"nothing", [] {}, 0, 0, 2, 3, 2},
      {"traceback", [] { opt_traceback = 1; }, 1, 1, 3, 3, 2},
      {"traceback with g", [] { opt_traceback = 1, opt_g = 1; }, 1, 0, 2, 3, 2},
      {"optimisation record", [] { opt_fsave_optimization_record = 1; }, 1, 0, 2, 3, 2},
      {"standalone given", [] { opt_traceback = 1, opt_fstandalone_debug = 1; }, 1, 1, 1, 3, 2},
      {"DWARF given", [] { opt_gdwarf = 4; }, 0, 0, 2, 4, 2},
      {"split DWARF, object", split_object, 0, 0, 2, 3, 4},
      {"split DWARF, link", [] { opt_gsplit_dwarf = 1; }, 0, 0, 2, 3, 4},
      {"split DWARF, assembly", [] { opt_gsplit_dwarf = 1, g_last_phase = PHASE_KIND_ASSEMBLY; }, 0,
       0, 2, 3, 2},
      {"split DWARF, IPO object", [&] { split_object(), opt_ipo_wp = 1; }, 0, 0, 2, 3, 2},
      {"split DWARF, IPO link", [] { opt_gsplit_dwarf = 1, opt_ipo_wp = 1; }, 0, 0, 2, 3, 4},
      {"line version given", [&] { split_object(), opt_mdebug_line_version = 3; }, 0, 0, 2, 3, 3},
  };
  for (const debug_case& c : cases) {
    fresh_pass();
    opt_O = OPT_LEVEL_KIND_O2;
    c.given();
    drv_settle_llvm_settings();
    EXPECT_EQ(opt_g, c.g) << c.what;
    EXPECT_EQ(g_debug_for_traceback, c.for_traceback) << c.what;
    EXPECT_EQ(opt_fstandalone_debug, c.standalone) << c.what;
    EXPECT_EQ(opt_gdwarf, c.dwarf) << c.what;
    EXPECT_EQ(opt_mdebug_line_version, c.line_version) << c.what;
  }
}

// The terminal part needs a child process because it replaces descriptors 1 and 2 with a
// pseudo-terminal. An exit status carries only eight bits, so the chosen width must stay below
// 256. It must also differ from 200 and 201, which report a failed set-up.
TEST(codegen_defaults, message_length) {
  // Standard error to a file or a pipe: no line length.
  fresh_pass();
  messages_of(drv_settle_llvm_settings);
  EXPECT_EQ(opt_fmessage_length, 0);
  fresh_pass();
  // The conditions are the same as those that gave 0 above, so a 72 that survives shows that a
  // given length is not overwritten.
  opt_fmessage_length = 72;
  messages_of(drv_settle_llvm_settings);
  EXPECT_EQ(opt_fmessage_length, 72);

  // On a terminal: its width (the exit status carries it out of the child, which ends through
  // exit so that the driver's clean-up removes the private folder that the child made).
  EXPECT_EXIT(
      {
        const int master = posix_openpt(O_RDWR | O_NOCTTY);
        if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) std::exit(200);
        const int terminal = open(ptsname(master), O_RDWR | O_NOCTTY);
        winsize size{};
        size.ws_col = 123;
        if (terminal < 0 || ioctl(terminal, TIOCSWINSZ, &size) != 0) std::exit(201);
        dup2(terminal, 1);
        dup2(terminal, 2);
        fresh_pass();
        drv_settle_llvm_settings();
        std::exit(opt_fmessage_length);
      },
      ::testing::ExitedWithCode(123), "");
}

TEST(codegen_defaults, windows_lto_without_lld) {
  // Some rows end the process and others return, so the table says which kind of check a row
  // needs.
  struct lto_case {
    const char* what;
    std::function<void()> given;
    bool ends;
  };
  // Sets system and LTO kind together; rows that need another LTO kind must assign it after this
  // call, or it would be overwritten.
  const auto windows_lto = [] { g_target.os = TRIPLE_OS_KIND_WINDOWS, opt_flto = LTO_KIND_FULL; };
  // Three conditions must meet for the error: a Windows target, LTO full or thin, and a run that
  // reaches the link. Even then opt_fuse_ld 4, the lld row, avoids it. The rows that return take
  // away one of these or add lld.
  const lto_case cases[] = {
      {"full LTO", windows_lto, true},
      {"thin LTO", [&] { windows_lto(), opt_flto = LTO_KIND_THIN; }, true},
      {"Windows target kind", [] { td_init_target(TARGET_KIND_WINDOWS), opt_flto = LTO_KIND_FULL; }, true},
      {"with lld", [&] { windows_lto(), opt_fuse_ld = 4; }, false},
      {"without a link", [&] { windows_lto(), g_last_phase = PHASE_KIND_OBJECT; }, false},
      {"LTO off", [&] { windows_lto(), opt_flto = LTO_KIND_OFF; }, false},
      {"Linux", [] { opt_flto = LTO_KIND_FULL; }, false},
  };
  for (const lto_case& c : cases) {
    fresh_pass();
    c.given();
    // The step leaves through exit with status 1, which would stop the whole test program.
    // EXPECT_EXIT runs it in a child and matches its standard error; the dollar sign requires the
    // message to come last.
    if (c.ends) {
      EXPECT_EXIT(drv_settle_llvm_settings(), ::testing::ExitedWithCode(1),
                  "error #10426: option '-flto' requires '-fuse-ld=lld'\n$")
          << c.what;
    } else {
      EXPECT_EQ(messages_of(drv_settle_llvm_settings), "") << c.what;
    }
  }
}

TEST(codegen_defaults, lto_plugin_options) {
  // Both arrays are indexed by level minus one. The names repeat, since levels 2 and 7 both give
  // "O2" and levels 3 and 4 both give "O1", while the letters are all different. Level 2 is thus
  // "O2" on Linux but "lldlto=s" on Windows.
  const char* const names[] = {"O0", "O2", "O1", "O1", "Ot", "Ox", "O2", "O3"};
  const char* const letters[] = {"0", "s", "1", "g", "t", "x", "2", "3"};
  // The bounds match the eight entries of the arrays; another level needs an entry in both.
  for (int level = 1; level <= 8; level++) {
    for (bool windows : {false, true}) {
      fresh_pass();
      opt_llvm_opt_level = level;
      // opt_flto is not set, so the demand for lld tested in windows_lto_without_lld does not end
      // the process here.
      if (windows) g_target.os = TRIPLE_OS_KIND_WINDOWS;
      drv_settle_llvm_settings();
      const std::string expected =
          windows ? std::string("lldlto=") + letters[level - 1] : names[level - 1];
      EXPECT_EQ(items_of(g_lto_plugin_options), strings{expected}) << level << " " << windows;
    }
  }
  // Neither value selects a level, and the linker plug-in must then get no option at all, not an
  // "O0".
  for (int level : {-1, 0}) {
    fresh_pass();
    opt_llvm_opt_level = level;
    drv_settle_llvm_settings();
    EXPECT_EQ(g_lto_plugin_options.count, 0u) << level;
  }
}

TEST(codegen_defaults, device_passes) {
  // Pairs the state of the offload run with the target architecture, since the settings checked
  // follow from the two together.
  struct device_case {
    const char* what;
    bool offload;
    int32_t pass_state;
    triple_arch_kind arch;
    uint8_t ir_compile;
    uint8_t shared;
    uint8_t pic;
    int32_t split;
  };
  // Device IR is made for a spir architecture and, in the unbundling pass, even for x86-64. A
  // device pass for x86-64 builds a shared, position-independent image instead. The code split
  // becomes 2 in all offload rows, the host pass included, and stays -1 without offload.
  const device_case cases[] = {
      {"device pass, spir64", true, PASS_STATE_KIND_DEVICE, TRIPLE_ARCH_KIND_SPIR64, 1, 0, 255, 2},
      {"device pass, spir", true, PASS_STATE_KIND_DEVICE, TRIPLE_ARCH_KIND_SPIR, 1, 0, 255, 2},
      {"device pass, x86-64", true, PASS_STATE_KIND_DEVICE, TRIPLE_ARCH_KIND_X86_64, 0, 1, 1, 2},
      {"unbundling pass", true, PASS_STATE_KIND_UNBUNDLE, TRIPLE_ARCH_KIND_X86_64, 1, 0, 255, 2},
      {"host pass", true, PASS_STATE_KIND_HOST, TRIPLE_ARCH_KIND_X86_64, 0, 0, 255, 2},
      {"no offload, spir64", false, PASS_STATE_KIND_INITIAL, TRIPLE_ARCH_KIND_SPIR64, 1, 0, 255,
       -1},
      {"no offload, x86-64", false, PASS_STATE_KIND_INITIAL, TRIPLE_ARCH_KIND_X86_64, 0, 0, 255,
       -1},
  };
  for (const device_case& c : cases) {
    fresh_pass();
    // The entry is the same in all offload rows, even with an x86-64 architecture. It only makes
    // this an offload run; the architecture is set separately below.
    if (c.offload) av_push(&g_offload_targets, "sycl-spir64", INPUT_KIND_ARG);
    g_pass_state = c.pass_state;
    g_target.arch = c.arch;
    drv_settle_llvm_settings();
    EXPECT_EQ(g_device_ir_compile, c.ir_compile) << c.what;
    EXPECT_EQ(opt_shared, c.shared) << c.what;
    EXPECT_EQ(opt_pic_requested, c.pic) << c.what;
    // The PIC code is derived from the request: 3 goes with a request of 1, and -1 means that it
    // was left unset.
    EXPECT_EQ(opt_fpic, c.pic == 1 ? 3 : -1) << c.what;
    EXPECT_EQ(opt_fsycl_device_code_split, c.split) << c.what;
  }

  // A soft-core device: the board-support library, start file and small C library.
  struct softcore_case {
    const char* bsp;
    std::function<void()> given;
    strings libs;
    const char* crt0;
  };
  // The start file's path is built from the board directory. Without a directory the library
  // default still applies, but the start file is expected as "(null)". A library and a start file
  // that were given replace the defaults entirely, so "hal_bsp" is not added beside "mine".
  const softcore_case softcore[] = {
      {"/bsp", [] {}, {"hal_bsp"}, "/bsp/obj/HAL/src/crt0.o"},
      {nullptr, [] {}, {"hal_bsp"}, "(null)"},
      {"/bsp",
       [] {
         av_push(&opt_msys_lib, "mine", INPUT_KIND_DRIVER_OPTION), opt_msys_crt0 = du_strdup("c.o");
       },
       {"mine"},
       "c.o"},
  };
  for (const softcore_case& c : softcore) {
    fresh_pass();
    av_push(&g_offload_targets, "sycl-tarq2", INPUT_KIND_ARG);
    g_pass_state = PASS_STATE_KIND_DEVICE;
    g_target.arch = TRIPLE_ARCH_KIND_SOFTCORE;
    // A null directory is passed on as null and never reaches du_strdup.
    g_bsp_dir = c.bsp != nullptr ? du_strdup(c.bsp) : nullptr;
    c.given();
    drv_settle_llvm_settings();
    EXPECT_EQ(items_of(opt_msys_lib), c.libs) << str(c.bsp);
    EXPECT_EQ(str(opt_msys_crt0), c.crt0) << str(c.bsp);
    EXPECT_EQ(opt_msmallc, 1) << str(c.bsp);
    // This and the next check set soft-core apart from the other device passes, which end either
    // with a shared image (x86-64) or with device IR (spir).
    EXPECT_EQ(opt_shared, 0) << str(c.bsp);
    EXPECT_EQ(g_device_ir_compile, 0) << str(c.bsp);
  }
}

TEST(codegen_defaults, precompiled_includes) {
  scratch_dir d;
  // The files are empty, so only their presence can count. c.h is written without a precompiled
  // partner, and e.h and p.h.gch are not written at all.
  for (const char* name : {"a.h", "a.h.gch", "b.h", "b.h.gch", "c.h", "d.h", "d.h.gch"})
    d.write(name, "");
  // Prefixes the names with the scratch directory, so that the lists given and the lists expected
  // are spelled the same way.
  const auto in_dir = [&](const strings& names) {
    strings out;
    for (const std::string& n : names) out.push_back(d.path + "/" + n);
    return out;
  };
  fresh_pass();
  opt_include = vec(in_dir({"a.h", "b.h", "c.h", "d.h", "e.h"}), INPUT_KIND_OTHER_FILE);
  opt_include_pch = vec(in_dir({"p.h.gch"}), INPUT_KIND_OTHER_FILE);
  drv_settle_llvm_settings();
  // a.h, b.h and d.h leave this list because a file with ".gch" added to the name lies beside
  // them. c.h has none and e.h does not exist, so both stay as ordinary includes, in their order.
  EXPECT_EQ(items_of(opt_include), in_dir({"c.h", "e.h"}));
  // The entry given by the user stays first, though no such file was written, and the converted
  // ones follow in command-line order.
  EXPECT_EQ(items_of(opt_include_pch), in_dir({"p.h.gch", "a.h.gch", "b.h.gch", "d.h.gch"}));
}

TEST(codegen_defaults, loop_optimisation) {
  // The tuning code sits beside the processor name because it takes the name's place in one case,
  // the host processor.
  struct loopopt_case {
    driver_family_kind family;
    const char* cpu;
    int32_t tune;
    uint8_t full;
  };
  // The limit lies between codes 9 and 10: "sse3" (10) and "ssse3" (11) qualify, "sse2" (7) does
  // not. The tuning code counts only with the name "native", where 10 qualifies and 9 does not;
  // without a name even 12 gives 0. The classic rows give the same results as the LLVM ones.
  const loopopt_case cases[] = {
      {LLVM, "ssse3", 0, 1},    // code 11
      {LLVM, "sse3", 0, 1},     // code 10
      {LLVM, "sse2", 0, 0},     // code 7
      {LLVM, "native", 10, 1},  // the host processor, tuned for code 10
      {LLVM, "native", 9, 0},   {LLVM, nullptr, 12, 0},
      {CLASSIC, "ssse3", 0, 1}, {CLASSIC, "sse2", 0, 0},
  };
  for (const loopopt_case& c : cases) {
    fresh_pass(c.family);
    g_cpu_x_name = c.cpu != nullptr ? du_strdup(c.cpu) : nullptr;
    g_cpu_tune_id = c.tune;
    drv_settle_llvm_settings();
    EXPECT_EQ(g_loopopt_full, c.full) << str(c.cpu) << " " << c.tune;
  }
}

}  // namespace
