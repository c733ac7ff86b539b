// The floating-point, math-library, language-standard, input-language and R/W handlers, called
// the way the option loop calls them, in both families.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "driver/option_calls.h"
#include "options/options.h"
#include "options/passthrough.h"
#include "support/state.h"

namespace {

// One option as the option loop would hand it over. A plain flag needs the row alone, since the
// other members default to no keyword, no value and no separator.
struct step {
  // The option name without its first dash, so "std" stands for -std and "-std" for --std.
  const char* row;
  const char* keyword = "";  // the keyword of a keyword row, which is also its value
  // Null means no value was given. An empty string is a value that was given but is empty, as in
  // the bare -R step, and it still reaches the handler as a non-null pointer. Ignored when keyword
  // is set.
  const char* value = nullptr;
  // The character between name and value, such as '=', ':' or ' '. It is dropped when the step has
  // no value.
  char separator = 0;
};

// Runs the steps in order; the worst status and every message.
call_result run(const std::vector<step>& steps) {
  // Status starts at OK and is only ever raised, so a warning from an early step survives later
  // steps that succeed. This relies on the status values growing with severity.
  call_result out{OPTION_HANDLER_STATUS_OK, ""};
  ::testing::internal::CaptureStderr();
  // State is not reset between steps, because many cases check how a later option changes what an
  // earlier one set.
  for (const step& s : steps) {
    const char* value = s.keyword[0] != '\0' ? s.keyword : s.value;
    // The last argument tells the lookup whether a value is present, so the same name with and
    // without a value can be told apart.
    const int row = row_of(s.row, s.keyword, nullptr, value != nullptr);
    // Handlers read the separator from this global and not from a parameter, so it must be set
    // before the call. It is zeroed for steps without a value, which keeps the previous step's
    // separator from leaking in.
    g_option_separator = value != nullptr ? s.separator : 0;
    const option_handler_status st = g_option_table[row].handler(value, row);
    if (st > out.status) out.status = st;
  }
  out.diagnostics = ::testing::internal::GetCapturedStderr();
  return out;
}

// Building a std::string from a null pointer is undefined, so an unset option becomes the visible
// marker "(null)". That also keeps unset distinct from set to an empty string.
std::string text(const char* s) { return s != nullptr ? s : "(null)"; }

// Builds the trace label for a failing case, for example " -std=c++17 -std=gnu++14". It shows
// keywords but not free values, and it always joins with '=' whatever separator the step uses.
std::string describe(const std::vector<step>& steps) {
  std::string d;
  for (const step& s : steps) d += std::string(" -") + s.row + (s.keyword[0] ? std::string("=") + s.keyword : "");
  return d;
}

// Copies the entries into strings so that lists compare by content and order, not by pointer.
std::vector<std::string> items(const argvec& v) {
  std::vector<std::string> out;
  for (uint32_t i = 0; i < v.count; ++i) out.emplace_back(v.items[i]);
  return out;
}

// The handlers write to process-wide globals, so each test starts from defaults in the LLVM
// family. Table-driven tests call reset again for a case that needs a clean start or another
// family.
class Lang : public ::testing::Test {
 protected:
  void SetUp() override { reset(DRIVER_FAMILY_KIND_LLVM); }
  // The input-language test changes the pass. Putting it back here keeps that from affecting
  // whatever runs next in the same process.
  void TearDown() override { g_pass_state = PASS_STATE_KIND_INITIAL; }
  static void reset(driver_family_kind family) {
    opt_reset_defaults();
    g_driver_family = family;
    g_pass_state = PASS_STATE_KIND_INITIAL;
    // The warning list accumulates entries, so it is emptied here. The pass-through test compares
    // the whole list and would fail on leftovers.
    av_free(&g_gnu_warning_options);
  }
};

// Every floating-point switch the front-end builder reads, as one comparable record.
struct fp_state {
  int32_t model;
  std::string model_text;
  uint8_t infinities, nans, math_errno, associative, reciprocal, signed_zeros, strict, rounding;
  int32_t contract;
  std::string denormal;
  bool operator==(const fp_state&) const = default;
};

// The values are matched to fp_state by position, so the order here must follow the member order.
// Swapping two uint8_t neighbours would still compile.
fp_state current_fp() {
  return {opt_fp_model,          text(opt_fp_model_spelling), opt_fhonor_infinities, opt_fhonor_nans,
          opt_fmath_errno,       opt_fassociative_math,       opt_freciprocal_math,  g_fp_signed_zeros,
          g_fp_strict,           g_fp_rounding_math,          opt_ffp_contract,      text(opt_fdenormal_fp_math)};
}

// Lets the test framework print a readable record when a comparison fails. The int casts are
// needed because a uint8_t would be streamed as a character.
std::ostream& operator<<(std::ostream& os, const fp_state& s) {
  return os << "model " << s.model << " '" << s.model_text << "' inf " << int(s.infinities) << " nans "
            << int(s.nans) << " errno " << int(s.math_errno) << " assoc " << int(s.associative) << " recip "
            << int(s.reciprocal) << " zeros " << int(s.signed_zeros) << " strict " << int(s.strict)
            << " rounding " << int(s.rounding) << " contract " << s.contract << " denormal " << s.denormal;
}

constexpr uint8_t U = 255;  // a tri-state not given

// Each case compares the whole record, so a switch that changes by accident fails too. Undoing
// fast math in the LLVM family does not lead back to the untouched state: infinities and NaNs end
// as an explicit 1, while math errno returns to not given.
TEST_F(Lang, FastMathOnAndOffInBothFamilies) {
  const fp_state untouched{0, "(null)", U, U, U, U, U, U, U, U, 0, "(null)"};
  const fp_state llvm_fast{3, "ffast-math", 0, 0, 0, 1, 1, 0, 0, 0, 1, "preserve-sign,preserve-sign"};
  // Undoing fast math restores the precise switches; the model text stays behind.
  const fp_state llvm_undone{0, "ffast-math", 1, 1, U, 0, 0, 1, 0, 0, 0, "(null)"};
  // Here the classic family records just the model and its text. The single switches stay at U,
  // unlike the LLVM record above.
  const fp_state classic_fast{3, "ffast-math", U, U, U, U, U, U, U, U, 0, "(null)"};
  // In the classic family -fsigned-zeros selects model 1 and leaves the signed-zeros switch itself
  // alone.
  const fp_state precise{1, "fsigned-zeros", U, U, U, U, U, U, U, U, 0, "(null)"};
  struct fast_case {
    driver_family_kind family;
    std::vector<step> steps;
    fp_state expected;
  };
  // -fno-fast-math on its own must leave everything untouched in both families. It acts only on a
  // fast model chosen earlier, so it does not write explicit precise values by itself.
  const fast_case cases[] = {
      {DRIVER_FAMILY_KIND_LLVM, {{"ffast-math"}}, llvm_fast},
      {DRIVER_FAMILY_KIND_LLVM, {{"ffast-math"}, {"fno-fast-math"}}, llvm_undone},
      {DRIVER_FAMILY_KIND_LLVM, {{"fno-fast-math"}}, untouched},
      {DRIVER_FAMILY_KIND_CLASSIC, {{"ffast-math"}}, classic_fast},
      // The classic family only drops the fast model, text and all.
      {DRIVER_FAMILY_KIND_CLASSIC, {{"ffast-math"}, {"fno-fast-math"}}, untouched},
      {DRIVER_FAMILY_KIND_CLASSIC, {{"fno-fast-math"}}, untouched},
      // Another model is not fast math, so turning fast math off leaves it.
      {DRIVER_FAMILY_KIND_CLASSIC, {{"fsigned-zeros"}, {"fno-fast-math"}}, precise},
  };
  for (const fast_case& c : cases) {
    reset(c.family);
    SCOPED_TRACE(std::string(c.family == DRIVER_FAMILY_KIND_LLVM ? "llvm" : "classic") + describe(c.steps));
    const call_result r = run(c.steps);
    EXPECT_EQ(r.status, OPTION_HANDLER_STATUS_OK);
    EXPECT_EQ(r.diagnostics, "");
    EXPECT_EQ(current_fp(), c.expected);
  }
}

TEST_F(Lang, TrappingSignedZerosContractionAndUnsafeMath) {
  // The rows below fill these members by position. For example -ftrapping-math in the LLVM family
  // reads as strict 1, four switches not given, exception behavior 3, contract 0, model 0 and no
  // texts.
  struct fp_case {
    driver_family_kind family;
    std::vector<step> steps;
    uint8_t strict, signed_zeros, fma, associative, reciprocal;
    int32_t exception_behavior, contract, model;
    std::string trapping_text, denormal;
  };
  constexpr auto L = DRIVER_FAMILY_KIND_LLVM;
  constexpr auto C = DRIVER_FAMILY_KIND_CLASSIC;
  const std::string none = "(null)";
  // The families differ in where a choice lands. LLVM trapping sets the strict switch and behavior
  // 3 or 1, while classic sets behavior 2 or 1 and keeps the spelling. -fma also moves contraction
  // to 1, and its negative forms to 2, in the LLVM family only. After -ffast-math,
  // -fno-unsafe-math-optimizations clears the denormal mode, yet contract 1 and model 3 remain.
  const fp_case cases[] = {
      {L, {{"ftrapping-math"}}, 1, U, U, U, U, 3, 0, 0, none, none},
      {L, {{"fno_trapping_math"}}, 0, U, U, U, U, 1, 0, 0, none, none},
      {C, {{"ftrapping_math"}}, U, U, U, U, U, 2, 0, 0, "ftrapping_math", none},
      {C, {{"fno-trapping-math"}}, U, U, U, U, U, 1, 0, 0, "fno-trapping-math", none},
      {L, {{"fsigned-zeros"}}, U, 1, U, U, U, 0, 0, 0, none, none},
      {L, {{"fsigned-zeros"}, {"fno-signed-zeros"}}, U, 0, U, U, U, 0, 0, 0, none, none},
      {C, {{"fno-signed-zeros"}}, U, U, U, U, U, 0, 0, 0, none, none},
      {C, {{"fsigned-zeros"}}, U, U, U, U, U, 0, 0, 1, none, none},
      {L, {{"fma"}}, U, U, 1, U, U, 0, 1, 0, none, none},
      {L, {{"fma"}, {"fma-"}}, U, U, 0, U, U, 0, 2, 0, none, none},
      {L, {{"no-fma"}}, U, U, 0, U, U, 0, 2, 0, none, none},
      {C, {{"fma"}}, U, U, 1, U, U, 0, 0, 0, none, none},
      {C, {{"no-fma"}}, U, U, 0, U, U, 0, 0, 0, none, none},
      {L, {{"funsafe-math-optimizations"}}, 0, 0, U, 1, 1, 0, 0, 0, none, none},
      {C, {{"funsafe-math-optimizations"}}, 0, 0, U, 1, 1, 0, 0, 0, none, none},
      // The negative forms make exceptions strict and drop the denormal mode fast math chose.
      {L, {{"ffast-math"}, {"fno-unsafe-math-optimizations"}}, 1, 1, U, 0, 0, 3, 1, 3, none, none},
      {L, {{"funsafe-math-optimizations"}, {"funsafe-math-optimizations-"}}, 1, 1, U, 0, 0, 3, 0, 0, none, none},
  };
  for (const fp_case& c : cases) {
    reset(c.family);
    SCOPED_TRACE(std::string(c.family == L ? "llvm" : "classic") + describe(c.steps));
    const call_result r = run(c.steps);
    EXPECT_EQ(r.status, OPTION_HANDLER_STATUS_OK);
    EXPECT_EQ(r.diagnostics, "");
    EXPECT_EQ(g_fp_strict, c.strict);
    EXPECT_EQ(g_fp_signed_zeros, c.signed_zeros);
    EXPECT_EQ(opt_fma, c.fma);
    EXPECT_EQ(opt_fassociative_math, c.associative);
    EXPECT_EQ(opt_freciprocal_math, c.reciprocal);
    EXPECT_EQ(opt_ffp_exception_behavior, c.exception_behavior);
    EXPECT_EQ(opt_ffp_contract, c.contract);
    EXPECT_EQ(opt_fp_model, c.model);
    EXPECT_EQ(text(opt_ftrapping_math_spelling), c.trapping_text);
    EXPECT_EQ(text(opt_fdenormal_fp_math), c.denormal);
  }
}

// The later option still takes effect: behavior ends at 1, not the 2 that -ftrapping-math sets.
// The override is reported through both the status and the message, and run keeps the worst status
// of the two steps.
TEST_F(Lang, ClassicTrappingChoiceWarnsWhenOverridden) {
  reset(DRIVER_FAMILY_KIND_CLASSIC);
  const call_result r = run({{"ftrapping-math"}, {"fno-trapping-math"}});
  EXPECT_EQ(r.status, OPTION_HANDLER_STATUS_WARNING_GIVEN);
  EXPECT_NE(r.diagnostics.find("overriding '-ftrapping-math' with '-fno-trapping-math'"), std::string::npos)
      << r.diagnostics;
  EXPECT_EQ(opt_ffp_exception_behavior, 1);
}

TEST_F(Lang, MathLibraryAttributes) {
  struct attr_case {
    std::vector<step> steps;
    std::string attributes, diagnostics;
  };
  // Each option adds "name:value" to one space-separated text, with the "fkvmf-" or "kvmf-" prefix
  // removed. The colon is part of that format, so '=' and ':' on the command line give the same
  // result.
  const attr_case cases[] = {
      {{{"fkvmf-precision", "", "high", '='}, {"fkvmf-max-error", "", "1.0", '='}},
       "precision:high max-error:1.0", ""},
      {{{"fkvmf-absolute-error", "", "0.5", ':'},
        {"kvmf-accuracy-bits", "", "11", '='},
        {"fkvmf-arch-consistency", "", "true", '='},
        {"kvmf-domain-exclusion", "", "15", '='}},
       "absolute-error:0.5 accuracy-bits:11 arch-consistency:true domain-exclusion:15", ""},
      // The attribute text is kept, unbalanced quote and all, after a warning.
      {{{"kvmf-precision", "", "a\"b", '='}},
       "precision:a\"b",
       "argument contains unbalanced quote ('precision:a\"b')"},
      // The accuracy option is only checked.
      {{{"ffp-accuracy", "", "high", '='}}, "(null)", ""},
      {{{"ffp-accuracy", "", "\"high", '='}}, "(null)", "argument contains unbalanced quote ('\"high')"},
  };
  for (const attr_case& c : cases) {
    // The attribute text grows with each option, so without this reset a case would also see the
    // attributes of the case before it.
    reset(DRIVER_FAMILY_KIND_LLVM);
    SCOPED_TRACE(describe(c.steps));
    const call_result r = run(c.steps);
    // An unbalanced quote leaves the status at OK, so the warning shows up in the captured text
    // alone.
    EXPECT_EQ(r.status, OPTION_HANDLER_STATUS_OK);
    EXPECT_EQ(text(opt_fkvmf_attr), c.attributes);
    // An empty expectation needs an exact comparison, because searching for an empty string
    // succeeds in any output and would hide an unexpected message.
    if (c.diagnostics.empty())
      EXPECT_EQ(r.diagnostics, "");
    else
      EXPECT_NE(r.diagnostics.find(c.diagnostics), std::string::npos) << r.diagnostics;
  }
}

TEST_F(Lang, LanguageStandardLastOneWinsSilently) {
  struct std_case {
    std::vector<step> steps;
    int32_t code;
    std::string spelling;
  };
  // The stored spelling includes the separator as typed: '=' gives "std=gnu++14" and a space gives
  // "std c11". The "-std" row keeps its extra dash, which is how code 1 and code 13 differ for the
  // same keyword. -ansi takes part in the same last-wins rule and replaces an earlier -std.
  const std_case cases[] = {
      {{{"std", "c++17", nullptr, '='}, {"std", "gnu++14", nullptr, '='}}, 21, "std=gnu++14"},
      {{{"std", "c11", nullptr, ' '}}, 8, "std c11"},
      {{{"std", "iso9899:1990", nullptr, '='}}, 3, "std=iso9899:1990"},
      {{{"std", "c9x", nullptr, '='}}, 6, "std=c9x"},
      {{{"std", "gnu1x", nullptr, '='}}, 15, "std=gnu1x"},
      {{{"std", "c++2a", nullptr, '='}}, 24, "std=c++2a"},
      // "--std=c++98" and "-std=c++98" are different standards; "c++0x" is "c++11" either way.
      {{{"-std", "c++98", nullptr, '='}}, 1, "-std=c++98"},
      {{{"std", "c++98", nullptr, '='}}, 13, "std=c++98"},
      {{{"-std", "c++0x", nullptr, '='}, {"std", "c++11", nullptr, '='}}, 18, "std=c++11"},
      {{{"std", "gnu++2a", nullptr, '='}, {"ansi"}}, 11, "ansi"},
  };
  // Both families must give the same codes and spellings, so one table serves for both.
  for (const driver_family_kind family : {DRIVER_FAMILY_KIND_LLVM, DRIVER_FAMILY_KIND_CLASSIC}) {
    for (const std_case& c : cases) {
      reset(family);
      SCOPED_TRACE(describe(c.steps));
      const call_result r = run(c.steps);
      EXPECT_EQ(r.status, OPTION_HANDLER_STATUS_OK);
      EXPECT_EQ(r.diagnostics, "");
      EXPECT_EQ(opt_std, c.code);
      EXPECT_EQ(text(opt_std_spelling), c.spelling);
    }
  }
}

TEST_F(Lang, InputLanguageIsLeftToTheFrontEndInTheHostAndFinalPasses) {
  struct x_case {
    driver_family_kind family;
    pass_state_kind pass;
    int32_t language;
  };
  // Only the LLVM family skips the option, and only in the host and final passes. The classic host
  // case shows that the pass alone does not decide it.
  const x_case cases[] = {
      {DRIVER_FAMILY_KIND_LLVM, PASS_STATE_KIND_HOST, X_LANGUAGE_KIND_NONE},
      {DRIVER_FAMILY_KIND_LLVM, PASS_STATE_KIND_FINAL, X_LANGUAGE_KIND_NONE},
      {DRIVER_FAMILY_KIND_LLVM, PASS_STATE_KIND_DEVICE, X_LANGUAGE_KIND_CXX},
      {DRIVER_FAMILY_KIND_LLVM, PASS_STATE_KIND_INITIAL, X_LANGUAGE_KIND_CXX},
      {DRIVER_FAMILY_KIND_CLASSIC, PASS_STATE_KIND_HOST, X_LANGUAGE_KIND_CXX},
  };
  for (const x_case& c : cases) {
    reset(c.family);
    // This has to follow reset, which puts the pass back to the initial one.
    g_pass_state = c.pass;
    SCOPED_TRACE(std::to_string(c.family) + " pass " + std::to_string(c.pass));
    const call_result r = run({{"x", "c++", nullptr, ' '}});
    // Where the option is skipped it is skipped silently, so opt_x is the only sign of it.
    EXPECT_EQ(r.status, OPTION_HANDLER_STATUS_OK);
    EXPECT_EQ(r.diagnostics, "");
    EXPECT_EQ(opt_x, c.language);
  }
}

TEST_F(Lang, CanonicalSystemHeadersIsNotSupported) {
  struct canon_case {
    const char* row;
    option_handler_status status;
    std::string diagnostics;
  };
  // The positive form warns, while both negative spellings are accepted without a word. The
  // message is compared in full, including its number and the final newline.
  const canon_case cases[] = {
      {"fcanonical-system-headers", OPTION_HANDLER_STATUS_WARNING_GIVEN,
       "command line warning #10148: option '-fcanonical-system-headers' not supported\n"},
      {"fcanonical-system-headers-", OPTION_HANDLER_STATUS_OK, ""},
      {"fno-canonical-system-headers", OPTION_HANDLER_STATUS_OK, ""},
  };
  for (const canon_case& c : cases) {
    // Each call captures its own stderr, so the warning from the first case cannot appear in the
    // later ones.
    const call_result r = run({{c.row}});
    EXPECT_EQ(r.status, c.status) << c.row;
    EXPECT_EQ(r.diagnostics, c.diagnostics) << c.row;
  }
}

TEST_F(Lang, GnuWarningPassThrough) {
  // The '=' that the matcher reports as the separator stands inside the value: it stays there.
  const call_result r = run({{"W", "", "unused-thing"}, {"R", "", "/opt/lib"}, {"R", "", ""},
                             {"W", "", "frame-larger-than=16", '='}, {"R", "", "pass=inline", '='}});
  EXPECT_EQ(r.status, OPTION_HANDLER_STATUS_OK);
  EXPECT_EQ(r.diagnostics, "");
  // An empty value still yields an entry, the bare "-R". The extra parentheses keep the commas
  // inside the braces from being read as macro arguments.
  EXPECT_EQ(items(g_gnu_warning_options), (std::vector<std::string>{"-Wunused-thing", "-R/opt/lib", "-R",
                                                                     "-Wframe-larger-than=16", "-Rpass=inline"}));
  // The kinds array runs parallel to items, so every entry needs its matching kind at the same
  // index.
  for (uint32_t i = 0; i < g_gnu_warning_options.count; ++i)
    EXPECT_EQ(g_gnu_warning_options.kinds[i], static_cast<uint32_t>(INPUT_KIND_DRIVER_OPTION));
}

}  // namespace
