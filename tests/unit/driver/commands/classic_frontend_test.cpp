// The classic front end's part of the classic compiler's command: the language and C++ mode, the
// standard, dialect, strict-ANSI and packing switches, the rows the option variables select, the
// phase switches, the warning options as diagnostic ids with their records for the back end, and
// the invariants every command keeps.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <regex>
#include <string>

#include "cmdline/cmdline.h"
#include "commands/cc1.h"
#include "commands/classic_backend.h"
#include "commands/classic_frontend.h"
#include "driver/command_checks.h"
#include "options/offload.h"
#include "options/options.h"
#include "options/passthrough.h"
#include "pipeline/finalize.h"
#include "support/process.h"
#include "support/state.h"
#include "support/text.h"
#include "toolchain/host_setup.h"
#include "toolchain/setup.h"

namespace {

// Checks the item list that drv_build_classic_fe_command makes from global option variables. A
// test resets those globals, sets the few it is about, builds the command into a list of strings
// and compares runs of items, absent items and the ids left in g_fe_diag_items. The order matters:
// the reset comes first because it overwrites the settings, and the records are read before the
// next reset empties them. Most tests are tables whose rows start from the same reset, so a row
// does not depend on the one before it. GoogleTest owns the environment registered here and runs
// its set-up before the tests.
const auto* g_env = ::testing::AddGlobalTestEnvironment(new driver_env);

// A classic compile pass on the 64-bit Linux target with every option at its registry default,
// under the C driver, compiling to an object.
void fresh_classic_pass() {
  av_free(&g_fe_target_switch_list);  // as the pass reset empties it before the target set-up
  // The generic reset runs first and the assignments below it come afterwards, so they hold
  // whatever it leaves in the same globals. A test has to set its own options after this function
  // returns, or they are lost.
  fresh_command_pass(DRIVER_FAMILY_KIND_CLASSIC);
  g_program_name = du_strdup("kvc");
  g_last_phase = PHASE_KIND_OBJECT;
  // The saved standard and the three warned flags are state that a build can leave behind.
  // Starting them afresh keeps a row that sets a standard from influencing the next row.
  g_saved_std = -1;
  g_warned_cxx_std_for_c = g_warned_c_std_for_cxx = g_warned_std_ignored = 0;
  g_temp_stem = nullptr;
  g_platform_mask = 0;
  // With this at 1, opt_V produces "-v"; the case that clears it expects no "-v", so the start
  // value is part of what the tables rely on.
  g_fe_verbose_logo = 1;
  // Both directories start as null, which is what lets a test choose the one used for the prolog
  // and epilog paths, or show that the rule is left out when neither is set.
  g_compiler_include_dir = nullptr;
  g_compiler_include_dir2 = nullptr;
  // av_push appends, so these lists would otherwise carry the items of one table row into the
  // next. Emptying g_fe_diag_items matters most: the checks compare the whole list with the
  // switches of one build.
  for (argvec* v : {&g_fe_diag_items, &g_system_preincludes, &g_read_option_files, &opt_include})
    av_free(v);
}

// The source name stays "x.c" for C++, bitcode and assembler kinds too, so the kind passed here is
// what varies between rows, not the file's extension. The last argument is null here; the one test
// that needs a value for it calls the builder directly.
strings build(input_kind kind = INPUT_KIND_C, const char* pp_output = nullptr) {
  return built([&](argvec* cmd) { drv_build_classic_fe_command(cmd, "x.c", kind, pp_output, nullptr); });
}

bool has(const strings& items, const std::string& item) {
  return std::find(items.begin(), items.end(), item) != items.end();
}
// rfind with position 0 can match only at the start of the string, so this is a starts-with test
// that does not search the rest of a long item.
bool has_prefix(const strings& items, const std::string& prefix) {
  return std::any_of(items.begin(), items.end(), [&](const std::string& s) { return s.rfind(prefix, 0) == 0; });
}
// Used where presence is not enough, because a switch may have to appear exactly once, or twice on
// purpose. The cast turns the signed difference type of std::count into the int that the expected
// values have.
int count_of(const strings& items, const std::string& item) {
  return static_cast<int>(std::count(items.begin(), items.end(), item));
}

// The fixed diagnostic switches of the diagnostic groups and the OpenMP stubs: pushed as they
// are, without records.
bool is_unrecorded_group_switch(const std::string& item) {
  // The whole item is compared, not its prefix. A switch that holds one of these ids next to
  // others is therefore still expected to have records.
  return item == "--diag_warning=1710,1711,1712" || item == "--diag_warning=2583,2584" ||
         item == "--diag_suppress=3180";
}

// What every command keeps: no empty item, and the records for the back end hold exactly the
// ids of the "--diag_*" switches the builder made (in order; "E:" for enabled, "D:" for
// suppressed), apart from the fixed group switches and the collected diagnostic options.
void expect_invariants(const strings& items, const std::string& what) {
  // This runs on the list as built, and normalised() later depends on it, since it looks at the
  // first character of each item.
  for (size_t i = 0; i < items.size(); ++i) EXPECT_FALSE(items[i].empty()) << what << ": empty item " << i;
  // Collected options are copied into the command as they were given and leave no records. They
  // are looked up by their full text, so "--diag_suppress=7" from the user is skipped below
  // instead of being expected as "D:7".
  const strings collected = items_of(g_fe_diag_options);
  strings from_switches;
  for (const std::string& item : items) {
    if (is_unrecorded_group_switch(item) || std::find(collected.begin(), collected.end(), item) != collected.end())
      continue;
    // An empty tag means that no id-carrying prefix was found. Both variables are declared inside
    // the loop, so an item without such a prefix cannot inherit the tag of the item before it.
    std::string tag;
    std::string ids;
    // Warnings and errors share the tag "E:", since the record tells only that the id is enabled.
    // "--diag_warning=279" and "--diag_error=279" both give "E:279".
    for (const char* prefix : {"--diag_warning=", "--diag_error="})
      if (item.rfind(prefix, 0) == 0) tag = "E:", ids = item.substr(std::string(prefix).size());
    // 16 is the length of "--diag_suppress=", so substr leaves just the ids. The number has to
    // change together with the prefix.
    if (item.rfind("--diag_suppress=", 0) == 0) tag = "D:", ids = item.substr(16);
    // Ordinary switches leave here, and so does "--diag_remark=", which has no tag of its own.
    if (tag.empty()) continue;
    size_t start = 0;
    // Cuts the list at its commas. "--diag_warning=177,593,869" gives "E:177" and "E:593" in this
    // loop; find then returns npos and ends it with start at the 8 of 869.
    for (size_t comma; (comma = ids.find(',', start)) != std::string::npos; start = comma + 1)
      from_switches.push_back(tag + ids.substr(start, comma - start));
    // The last id has no comma after it and is pushed here, "E:869" in the example. A switch with
    // a single id skips the loop and is handled by this line alone, as start is still 0.
    from_switches.push_back(tag + ids.substr(start));
  }
  // Joining both lists makes the comparison strict about order, repeats and missing entries, and a
  // failure shows the two lists in full.
  EXPECT_EQ(joined(items_of(g_fe_diag_items)), joined(from_switches)) << what;
}

// Gives each TEST_F a reset before its body. Tests that go through a table reset again for every
// row, because SetUp runs once per test and not once per row.
class ClassicFeTest : public ::testing::Test {
 protected:
  void SetUp() override { fresh_classic_pass(); }
};

// One case: option variables and globals in, runs of items that must appear in order and items
// that must not.
struct fe_case {
  const char* what;
  // Runs after the reset and before the build. It is a function, not a set of values, so that a
  // case can change several globals and push to lists at the moment its turn comes.
  std::function<void()> given;
  // The first inner list holds the runs that must be present and the second the items that must be
  // absent. "{{}, {...}}" is a case that checks absence alone.
  command_expectation expected;
  // Last and with a default, so that the C cases can leave it out and just the C++ ones name a
  // kind.
  input_kind kind = INPUT_KIND_C;
};

// Walks the cases in a fixed cycle of reset, set, build and check. Besides the case's own
// expectation it applies the common invariants, so a case that names no diagnostics still fails
// when a switch and its records disagree.
void run_cases(const std::vector<fe_case>& cases) {
  for (const fe_case& c : cases) {
    fresh_classic_pass();
    c.given();
    const strings items = build(c.kind);
    expect_command(items, c.expected, c.what);
    // Has to come before the next round's reset, as it reads g_fe_diag_items and g_fe_diag_options
    // as this build left them.
    expect_invariants(items, c.what);
  }
}

// A row gives the driver name, the "-x" language and the input kind, and expects one "--lang="
// switch and the C++ mode. With "kvcpp" and no "-x", INPUT_KIND_C gives "--lang=c++" and mode 1;
// with X_LANGUAGE_KIND_C the same input gives "--lang=c" and mode 0. Assembler and object kinds
// get no language switch, under the C++ driver as well for preprocessed assembler.
TEST_F(ClassicFeTest, LanguageNameAndCxxModeFollowTheKindAndTheDriver) {
  const struct {
    const char* program;
    int32_t x;
    input_kind kind;
    const char* lang;  // null: no "--lang=" switch
    // The value expected in g_cxx_mode, which the build sets as a side effect. The test reads it
    // afterwards.
    uint8_t cxx;
  } rows[] = {
      {"kvc", X_LANGUAGE_KIND_NONE, INPUT_KIND_C, "--lang=c", 0},
      {"kvc", X_LANGUAGE_KIND_NONE, INPUT_KIND_C_PREPROCESSED, "--lang=cpp-output", 0},
      {"kvc", X_LANGUAGE_KIND_NONE, INPUT_KIND_STDIN_C_PREPROCESSED, "--lang=cpp-output", 0},
      {"kvc", X_LANGUAGE_KIND_NONE, INPUT_KIND_CXX_PREPROCESSED, "--lang=c++-cpp-output", 1},
      {"kvc", X_LANGUAGE_KIND_NONE, INPUT_KIND_STDIN_CXX_PREPROCESSED, "--lang=c++-cpp-output", 1},
      {"kvc", X_LANGUAGE_KIND_NONE, INPUT_KIND_C_HEADER, "--lang=c-header", 0},
      {"kvc", X_LANGUAGE_KIND_NONE, INPUT_KIND_CXX_HEADER, "--lang=c++-header", 1},
      {"kvc", X_LANGUAGE_KIND_NONE, INPUT_KIND_STDIN_C, "--lang=c", 0},
      {"kvc", X_LANGUAGE_KIND_NONE, INPUT_KIND_CXX, "--lang=c++", 1},
      {"kvc", X_LANGUAGE_KIND_NONE, INPUT_KIND_STDIN_CXX, "--lang=c++", 1},
      {"kvc", X_LANGUAGE_KIND_NONE, INPUT_KIND_BITCODE, "--lang=ir", 0},
      {"kvc", X_LANGUAGE_KIND_NONE, INPUT_KIND_ASM_CPP, nullptr, 0},
      {"kvc", X_LANGUAGE_KIND_NONE, INPUT_KIND_ASM, nullptr, 0},
      {"kvc", X_LANGUAGE_KIND_NONE, INPUT_KIND_STDIN_ASM_CPP, nullptr, 0},
      {"kvc", X_LANGUAGE_KIND_NONE, INPUT_KIND_STDIN_ASM, nullptr, 0},
      {"kvc", X_LANGUAGE_KIND_NONE, INPUT_KIND_OBJECT, nullptr, 0},
      // The C++ driver compiles C as C++ unless "-x" names the language.
      {"kvcpp", X_LANGUAGE_KIND_NONE, INPUT_KIND_C, "--lang=c++", 1},
      {"kvcpp", X_LANGUAGE_KIND_NONE, INPUT_KIND_C_PREPROCESSED, "--lang=c++-cpp-output", 1},
      {"kvcpp", X_LANGUAGE_KIND_NONE, INPUT_KIND_C_HEADER, "--lang=c++-header", 1},
      {"kvcpp", X_LANGUAGE_KIND_NONE, INPUT_KIND_STDIN_C, "--lang=c++", 1},
      {"kvcpp", X_LANGUAGE_KIND_C, INPUT_KIND_C, "--lang=c", 0},
      {"kvcpp", X_LANGUAGE_KIND_NONE, INPUT_KIND_ASM_CPP, nullptr, 0},
  };
  for (const auto& r : rows) {
    fresh_classic_pass();
    // Replaces the "kvc" that the reset has just stored, so it has to stay below the reset.
    g_program_name = du_strdup(r.program);
    opt_x = r.x;
    const strings items = build(r.kind);
    const std::string what = std::string(r.program) + " kind " + std::to_string(r.kind);
    // Valid only after build(), since the mode is worked out while the command is being made.
    EXPECT_EQ(g_cxx_mode, r.cxx) << what;
    if (r.lang != nullptr) {
      // Counts instead of searching, so a second copy of the language switch would fail too.
      EXPECT_EQ(count_of(items, r.lang), 1) << what << ": " << joined(items);
    } else {
      // Tests the prefix, so that any language name counts as a failure and not just the likely
      // ones.
      EXPECT_FALSE(has_prefix(items, "--lang=")) << what;
    }
    // The C++ rows come with the C++ mode, whatever the source's own kind.
    const bool cxx_rows = has(items, "-p") && has(items, "-tused");
    // Compares in both directions: "-p" and "-tused" must be there in C++ mode, and must not both
    // be there otherwise.
    EXPECT_EQ(cxx_rows, r.cxx == 1) << what;
    expect_invariants(items, what);
  }
  // The last row ran under "kvcpp", so the C driver's name is put back for whatever runs next in
  // this process.
  g_program_name = du_strdup("kvc");
}

// The same standard value can give different switches for C and C++: STD_KIND_ANSI is "--c89" for
// one and "--c++98" for the other. Some rows expect no standard switch at all, among them C17,
// C++03 and a value past the known ones, while GNU17 still expects "--gnu_std" alone.
TEST_F(ClassicFeTest, StandardAndGnuDialectSwitches) {
  const struct {
    input_kind kind;
    int32_t std;
    const char* expected;  // the standard switch, null for none
    bool gnu;
  } rows[] = {
      {INPUT_KIND_C, STD_KIND_C89, "--c89", false},       {INPUT_KIND_C, STD_KIND_GNU89, "--c89", true},
      {INPUT_KIND_C, STD_KIND_ANSI, "--c89", false},      {INPUT_KIND_C, STD_KIND_C99, "--c99", false},
      {INPUT_KIND_C, STD_KIND_GNU99, "--c99", true},      {INPUT_KIND_C, STD_KIND_C11, "--c11", false},
      {INPUT_KIND_C, STD_KIND_GNU11, "--c11", true},      {INPUT_KIND_C, STD_KIND_C18, "--c18", false},
      {INPUT_KIND_C, STD_KIND_GNU18, "--c18", true},      {INPUT_KIND_C, STD_KIND_C17, nullptr, false},
      {INPUT_KIND_C, STD_KIND_GNU17, nullptr, true},      {INPUT_KIND_C, STD_KIND_NONE, nullptr, false},
      {INPUT_KIND_C, STD_KIND_UNNAMED, nullptr, false},   {INPUT_KIND_CXX, STD_KIND_ANSI, "--c++98", false},
      {INPUT_KIND_CXX, STD_KIND_GNUXX98, "--c++98", true}, {INPUT_KIND_CXX, STD_KIND_CXX98, "--c++98", false},
      {INPUT_KIND_CXX, STD_KIND_CXX03, nullptr, false},   {INPUT_KIND_CXX, STD_KIND_CXX11, "--c++0x", false},
      {INPUT_KIND_CXX, STD_KIND_GNUXX11, "--c++0x", true}, {INPUT_KIND_CXX, STD_KIND_CXX14, "--c++14", false},
      {INPUT_KIND_CXX, STD_KIND_GNUXX14, "--c++14", true}, {INPUT_KIND_CXX, STD_KIND_CXX17, "--c++17", false},
      {INPUT_KIND_CXX, STD_KIND_GNUXX17, "--c++17", true}, {INPUT_KIND_CXX, STD_KIND_CXX20, "--c++20", false},
      {INPUT_KIND_CXX, STD_KIND_GNUXX20, "--c++20", true}, {INPUT_KIND_CXX, STD_KIND_GNUXX98 + 100, nullptr, false},
  };
  // The full set of standard switches that the rows use. Checking all nine in each row shows that
  // the expected one appears once and that no other standard slips in beside it.
  const strings all_switches = {"--c89", "--c99", "--c11", "--c18", "--c++98", "--c++0x", "--c++14", "--c++17", "--c++20"};
  for (const auto& r : rows) {
    fresh_classic_pass();
    opt_std = r.std;
    const strings items = build(r.kind);
    const std::string what = "std " + std::to_string(r.std) + " kind " + std::to_string(r.kind);
    // The null test stands first so that a row without a switch never compares a string with a
    // null pointer. Such a row expects a count of 0 for all nine.
    for (const std::string& s : all_switches)
      EXPECT_EQ(count_of(items, s), r.expected != nullptr && s == r.expected ? 1 : 0) << what << " " << s;
    EXPECT_EQ(count_of(items, "--gnu_std"), r.gnu ? 1 : 0) << what;
    // Checks the order as well as the presence: "--gnu_std" comes after the standard. A GNU row
    // without a standard switch, such as GNU17, has nothing to be placed after and relies on the
    // count above.
    if (r.expected != nullptr && r.gnu) expect_command(items, {{{r.expected, "--gnu_std"}}, {}}, what);
    // The standard is the option's again after the build.
    EXPECT_EQ(opt_std, r.std) << what;
  }
}

// The two switches are derived from the standard, while the option variables for them must look
// untouched after the build. Otherwise the next input, perhaps with another standard, would
// inherit them.
TEST_F(ClassicFeTest, C99AsksForRestrictAndNoDecimalFloatingPointForThisInputOnly) {
  opt_std = STD_KIND_C99;
  const strings items = build();
  EXPECT_TRUE(has(items, "--restrict"));
  EXPECT_TRUE(has(items, "--no_decimal_floating_point"));
  // The command carried "--restrict", yet the variable still has its start value of 0; likewise
  // opt_dfp is still 255 on the next line.
  EXPECT_EQ(opt_restrict, 0);
  EXPECT_EQ(opt_dfp, 255);
  // There is no reset before this second build on purpose. If the first had left its decimal
  // floating-point setting in opt_dfp, "--no_decimal_floating_point" would show up here, where
  // GNU99 must not ask for it.
  opt_std = STD_KIND_GNU99;
  const strings gnu = build();
  EXPECT_TRUE(has(gnu, "--restrict"));
  EXPECT_FALSE(has_prefix(gnu, "--no_decimal_floating_point"));
}

// The packing value n from 1 to 5 stands for 2 to the power n-1: 3 gives "-_P4" and 5 gives
// "-_P16". Value 6 gives nothing, and neither do the strict-ANSI values 2 and 6; those rows go
// from "-_b" directly to "--multibyte_chars". When both options are set, the strict-ANSI switches
// come before the packing one.
TEST_F(ClassicFeTest, StrictAnsiAndPackingSwitchesFollowTheCharType) {
  const struct {
    int32_t strict_ansi;
    int32_t zp;
    strings run;  // after "-_b"
  } rows[] = {
      {1, 0, {"-_b", "-a"}},           {2, 0, {"-_b", "--multibyte_chars"}},
      {3, 0, {"-_b", "--gnu_ansi"}},   {4, 0, {"-_b", "-_t", "-K"}},
      {5, 0, {"-_b", "-K"}},           {6, 0, {"-_b", "--multibyte_chars"}},
      {0, 1, {"-_b", "-_P1"}},         {0, 2, {"-_b", "-_P2"}},
      {0, 3, {"-_b", "-_P4"}},         {0, 4, {"-_b", "-_P8"}},
      {0, 5, {"-_b", "-_P16"}},        {0, 6, {"-_b", "--multibyte_chars"}},
      {5, 3, {"-_b", "-K", "-_P4"}},   {4, 5, {"-_b", "-_t", "-K", "-_P16"}},
  };
  for (const auto& r : rows) {
    fresh_classic_pass();
    opt_strict_ansi = r.strict_ansi;
    opt_Zp = r.zp;
    const strings items = build();
    const std::string what = "strict-ansi " + std::to_string(r.strict_ansi) + " Zp " + std::to_string(r.zp);
    expect_command(items, {{r.run}, {}}, what);
    expect_invariants(items, what);
  }
}

TEST_F(ClassicFeTest, RowsThatTheOptionsSelect) {
  // Several cases come in pairs, one with the condition met and one without it, and the pair shows
  // what a row really depends on. The offload cases show a mapping that is easy to misread: with
  // no offload option the switch is "--offload_mode=1", g_offload_mode 1 or 2 both give
  // "--offload_mode=0", and the device pass gives "--offload_mode=2" with the temporary stem as
  // its unique string.
  run_cases({
      {"64-bit target", [] {}, {{{"--target_wul2", "--lang=c"}, {"-_k"}}, {"-_3", "--define_precise=3"}}},
      {"32-bit target", [] { g_target_word_size = WORD_SIZE_KIND_32; },
       {{{"-_3"}, {"--define_precise=3"}}, {"--target_wul2", "-_k"}}},
      {"32-bit target without alignment",
       [] { g_target_word_size = WORD_SIZE_KIND_32; opt_align = 0; }, {{{"-_a"}}, {"-_3"}}},
      {"x32 data model", [] { g_data_model = DATA_MODEL_KIND_X32; },
       {{{"-_K", "--has_new_stdarg_support"}}, {"-_k"}}},
      {"data model 3", [] { g_data_model = DATA_MODEL_KIND_LP64; }, {{{"-_k", "-_8"}}, {}}},
      {"data model 5", [] { g_data_model = DATA_MODEL_KIND_LLP64; }, {{{"-_k", "-_9", "-_49"}}, {}}},
      {"80-bit long double unaligned", [] { opt_long_double = 2; opt_align = 0; },
       {{{"-_l"}, {"--has_new_stdarg_support", "-_a", "-_b"}}, {"-_N", "-_Q"}}},
      {"80-bit long double aligned", [] { opt_long_double = 2; }, {{}, {"-_l", "-_a"}}},
      {"64-bit long double", [] { opt_long_double = 1; }, {{{"-_N", "-_b"}}, {"-_Q"}}},
      {"128-bit long double", [] { opt_long_double = 3; }, {{{"-_Q", "-_b"}}, {"-_N"}}},
      {"stdcall", [] { opt_regcall = CALL_CONVENTION_KIND_MS_STDCALL; }, {{{"-_C3", "--has_new_stdarg_support"}}, {}}},
      {"fastcall", [] { opt_regcall = CALL_CONVENTION_KIND_MS_FASTCALL; }, {{{"-_C2"}}, {}}},
      {"vectorcall", [] { opt_regcall = CALL_CONVENTION_KIND_MS_VECTCALL; }, {{{"-_C4"}}, {}}},
      {"regcall", [] { opt_regcall = CALL_CONVENTION_KIND_REGCALL; }, {{}, {"-_C*"}}},
      {"compatibility macros, split into words",
       [] {
         // With this set, "-D__PURE_SYS_C99_HEADERS__" must be missing; the next case clears it
         // and expects that macro.
         opt_kvlc = 1;
         // One string with a blank in it has to come out as two items, "-D__A=1" and "-D__B".
         // Passed on whole, it would reach the front end as a single odd macro.
         g_compiler_macro = du_strdup("-D__A=1 -D__B");
         // The three strings are added in the order compiler, LLVM compiler, update, so D__C
         // stands before D__D in the expected run.
         g_llvm_compiler_macro = du_strdup("-D__C=2");
         g_llvm_compiler_update_macro = du_strdup("-D__D=3");
       },
       {{{"-mP3OPT_inline_alloca", "-D__A=1", "-D__B", "-D__C=2", "-D__D=3"}}, {"-D__PURE_SYS_C99_HEADERS__"}}},
      {"no-kvlc", [] { opt_kvlc = 0; }, {{{"-mP3OPT_inline_alloca", "-D__PURE_SYS_C99_HEADERS__"}}, {}}},
      {"GNU version 12.2.0", [] { opt_gcc_version = 1220; }, {{{"-_b", "--gnu_version=120200"}}, {"--no_gcc"}}},
      {"GNU version 3.2.0", [] { opt_gcc_version = 320; }, {{{"--gnu_version=30200"}}, {}}},
      {"GNU version below 3.2", [] { opt_gcc_version = 319; opt_korva_freestanding = 1; },
       {{}, {"--gnu_version=*", "--no_gcc", "--no_g++"}}},
      {"freestanding without GNU version", [] { opt_korva_freestanding = 1; }, {{{"-_b", "--no_gcc"}}, {"--no_g++"}}},
      {"freestanding C++ without GNU version", [] { opt_korva_freestanding = 1; }, {{{"--no_g++"}}, {"--no_gcc"}},
       INPUT_KIND_CXX},
      {"wchar_t and wint_t switches", [] { g_wchar_fe_switch = "-_W5"; g_wint_fe_switch = "-_W7"; },
       {{{"-_b", "-_W5", "-_W7", "--multibyte_chars"}}, {}}},
      {"GNU and language rows",
       [] {
         // Each option here leads to one item, and the run fixes their order, which follows the
         // builder and not these assignments by necessity. Zero is a real choice for some of them:
         // opt_fgnu_keywords at 0 gives "--gnu_no_keywords".
         opt_fgnu_keywords = 0;
         opt_foperator_names = 0;
         opt_Wabi = 1;
         // Zero gives the negative form "--no_warn_abi_tag"; a separate case sets 1 and expects
         // the positive one.
         opt_Wabi_tag = 0;
         opt_freg_struct_return = 1;
         opt_fpermissive = 1;
         opt_fgnu89_inline = 1;
         // The level is not copied through: 5 is expected as "--dm=3".
         opt_g_level = 5;
         opt_fvisibility_inlines_hidden = 1;
         // The number goes into the switch, "--regparm=3". A value of 0 gives no such switch, as a
         // later case shows.
         opt_mregparm = 3;
         opt_mms_bitfields = 1;
         opt_fdollars_in_identifiers = 0;
         opt_fbuild_runtime = 1;
         opt_qopenmp_threadprivate = 2;
       },
       {{{"--gnu_no_keywords", "--no_alternative_tokens", "--gnu_abi_warnings", "--no_warn_abi_tag",
          "--gnu_reg_struct_return", "--gnu_permissive", "--gcc89_inlining", "--dm=3", "--visibility-inlines-hidden",
          "--regparm=3", "--mms-bitfields", "--no_dollar", "--building_runtime", "--threadprivate_compat"}},
        {"--gpp_compat32"}}},
      {"ABI warning tag", [] { opt_Wabi_tag = 1; }, {{{"--warn_abi_tag"}}, {"--no_warn_abi_tag"}}},
      {"no register parameters", [] { opt_mregparm = 0; }, {{}, {"--regparm=*"}}},
      {"GNU 3.2 ABI in C++", [] { opt_fabi_version = 3; }, {{{"--gpp_compat32", "-p", "--bool", "-tused"}}, {}},
       INPUT_KIND_CXX},
      {"GNU 3.2 ABI in C", [] { opt_fabi_version = 3; }, {{}, {"--gpp_compat32", "-p", "-tused"}}},
      {"C++ with exceptions", [] {}, {{{"-p", "--bool", "-tused", "-x"}}, {"--no_exceptions", "-_E", "--c_exceptions"}},
       INPUT_KIND_CXX},
      {"C++ with extern C exceptions", [] { opt_EH_externc = 1; }, {{{"-tused", "-x", "-_E"}}, {}}, INPUT_KIND_CXX},
      {"C++ without exceptions", [] { opt_fexceptions = 0; opt_EH_externc = 1; },
       {{{"-tused", "--no_exceptions"}}, {"-x", "-_E"}}, INPUT_KIND_CXX},
      {"C++ RTTI on", [] { opt_frtti = 1; }, {{{"--rtti"}}, {"--no_rtti"}}, INPUT_KIND_CXX},
      {"C++ RTTI off, no bool type", [] { opt_frtti = 0; g_fe_no_bool = 1; }, {{{"-x", "--no_rtti", "--no_bool"}}, {}},
       INPUT_KIND_CXX},
      {"C source under the C++ driver",
       [] {
         // Overrides the reset's "kvc". The input is still INPUT_KIND_C, so it is the driver's
         // name that turns on the C++ rows here.
         g_program_name = du_strdup("kvcpp");
         // A C++ standard is accepted for this C input because the driver compiles it as C++;
         // "--c++14" is expected.
         opt_std = STD_KIND_CXX14;
       },
       {{{"--lang=c++"}, {"-p", "--bool", "-tused", "-x"}, {"--c++14"}}, {"--lang=c", "--c_exceptions"}}},
      {"C RTTI and bool settings ignored", [] { opt_frtti = 0; g_fe_no_bool = 1; }, {{}, {"--no_rtti", "--no_bool"}}},
      {"C with exceptions", [] { opt_fexceptions = 1; }, {{{"--c_exceptions"}}, {"-x"}}},
      {"OpenMP", [] { opt_fopenmp = OPENMP_KIND_ON; },
       {{{"--openmp", "--openmp_tasks", "--openmp_simd", "--openmp_offload"}}, {"--noopenmp_simd"}}},
      {"OpenMP without SIMD", [] { opt_fopenmp = OPENMP_KIND_ON; opt_fopenmp_simd = 0; },
       {{{"--openmp", "--openmp_tasks", "--noopenmp_simd", "--openmp_offload"}}, {"--openmp_simd"}}},
      {"OpenMP SIMD alone", [] { opt_fopenmp_simd = 1; }, {{{"--openmp_simd"}}, {"--openmp", "--openmp_offload"}}},
      {"OpenMP stubs", [] { opt_fopenmp = OPENMP_KIND_STUBS; },
       {{{"--diag_suppress=3180"}}, {"--openmp", "--openmp_simd"}}},
      {"language and code rows",
       [] {
         opt_fasm_blocks = 1;
         opt_fcommon = 0;
         // One option, two places: "--check_new" is expected after "--no_common" and again after
         // "-mGLOB_diag_suppress_sys". At 0, "--no_check_new" takes its place.
         opt_fcheck_new = 1;
         opt_fprotect_parens = 1;
       },
       {{{"--use_msasm"}, {"--no_common", "--check_new", "--fence"}, {"-mGLOB_diag_suppress_sys", "--check_new"}},
        {"--no_check_new"}}},
      {"no check of new", [] { opt_fcheck_new = 0; }, {{{"--no_check_new"}}, {"--check_new"}}},
      {"dependency rows",
       [] {
         opt_MM = 1;
         // The switch and the file name are two separate items. An empty name drops both the
         // switch and its value, which the case after this one covers.
         opt_MF = du_strdup("x.d");
         opt_MD = 1;
         opt_MG = 1;
         // The quoted list has its own switch. As opt_MT is empty here, the unquoted
         // "--dependency_target_name" must not appear.
         av_push(&opt_MQ, "$(o)", INPUT_KIND_ARG);
         opt_MP = 1;
         opt_H = 1;
       },
       {{{"-_d", "--dependency_file_name", "x.d", "--compile_dependencies", "--dependencies_are_generated",
          "--quoted_dependency_target_name", "$(o)", "--phony_dependencies", "-H"}},
        {"--dependency_target_name"}}},
      {"empty dependency file name", [] { opt_MF = du_strdup(""); }, {{}, {"--dependency_file_name"}}},
      {"Werror", [] { opt_Werror = 1; opt_Werror_all = 1; }, {{{"-_x"}}, {"-_xa"}}},
      {"Werror-all", [] { opt_Werror_all = 1; }, {{{"-_xa"}}, {"-_x"}}},
      {"late rows",
       [] {
         opt_fshort_enums = 1;
         // Turning this option off is what produces an item, "--use_atexit".
         opt_fuse_cxa_atexit = 0;
         opt_funsigned_char = 1;
         opt_dD = 1;
         opt_dM = 1;
         opt_Wshorten_64_to_32 = 1;
         opt_C = 1;
         // Gives "-v" here because the reset left g_fe_verbose_logo at 1.
         opt_V = 1;
         opt_fno_for_scope = 1;
         opt_fpascal_strings = 1;
         opt_trigraphs = 1;
         opt_check_conversions = 1;
       },
       {{{"--fshort-enums", "--use_atexit", "-u", "--dD", "--dM", "-_G", "-C", "-v", "--old_for_init",
          "--pascal_strings", "--trigraphs", "--checkconversions"}},
        {"-_p"}}},
      {"version without verbose logo", [] { opt_V = 1; g_fe_verbose_logo = 0; }, {{}, {"-v"}}},
      {"Windows target", [] { g_target_kind = TARGET_KIND_WINDOWS; opt_inline_assembly = 1; },
       {{{"-_p"}, {"--inline_assembly"}}, {}}},
      {"Windows target writing no code", [] { g_target_kind = TARGET_KIND_WINDOWS; g_code_output_mode = 1; },
       {{}, {"-_p"}}},
      {"inline assembly on Linux", [] { opt_inline_assembly = 1; }, {{}, {"--inline_assembly"}}},
      {"non-standard formats", [] { g_platform_mask = 1; opt_Wformat_ios = 1; opt_Wformat = 1; },
       {{{"--non_std_formats", "--multibyte_chars"}}, {}}},
      {"non-standard formats need the platform", [] { opt_Wformat_ios = 1; opt_Wformat = 1; },
       {{}, {"--non_std_formats"}}},
      {"macro files and template depth",
       [] {
         // Each macro file gets its own "--preinclude_macros" in front of it, in the order of the
         // pushes.
         av_push(&opt_imacros, "m1.h", INPUT_KIND_ARG);
         av_push(&opt_imacros, "m2.h", INPUT_KIND_ARG);
         // Zero is a depth like any other and is written out as "0". The value for no depth is -1,
         // so a plain test for nonzero would lose this case.
         opt_ftemplate_depth = 0;
       },
       {{{"--preinclude_macros", "m1.h", "--preinclude_macros", "m2.h", "--pending_instantiations", "0",
          "--multibyte_chars"}},
        {}}},
      {"no template depth", [] { opt_ftemplate_depth = -1; }, {{}, {"--pending_instantiations"}}},
      {"no expression positions with debug information", [] { opt_debug_expr_source_pos = 0; opt_g = 1; },
       {{{"--multibyte_chars", "--no_expr_source_pos"}}, {}}},
      {"no expression positions without debug information", [] { opt_debug_expr_source_pos = 0; },
       {{}, {"--no_expr_source_pos"}}},
      {"self check", [] { opt_i_self_check = 1; }, {{{"--no_time_stamp"}}, {}}},
      {"decimal floating point", [] { opt_dfp = 1; }, {{{"--decimal_floating_point"}}, {"--no_decimal_floating_point"}}},
      {"macros, preincludes and include directories in order",
       [] {
         // Defines and undefines share one list, which keeps their order on the command line.
         // Splitting them into two groups would change the meaning of a "-D" followed by a "-U" of
         // the same name.
         av_push(&opt_D, "-DA=1", INPUT_KIND_ARG);
         av_push(&opt_D, "-UB", INPUT_KIND_ARG);
         // Comes out before the user's "inc.h", with a switch of its own, so that the system
         // header is read first.
         av_push(&g_system_preincludes, "sys.h", INPUT_KIND_ARG);
         av_push(&opt_include, "inc.h", INPUT_KIND_ARG);
         // Stored without its letter; the builder joins the two into the single item "-Idir".
         av_push(&opt_I, "dir", INPUT_KIND_ARG);
       },
       {{{"-DA=1", "-UB", "--system_preinclude", "sys.h", "--preinclude", "inc.h"}, {"-Idir"}, {"-isystem"}}, {}}},
      {"no thread-safe statics, no array sections, no SIMD",
       [] {
         opt_fthreadsafe_statics = 0;
         opt_farray_notation = 0;
         // Drops two items at once, "--simd" and "--simd_func". The case after this one shows both
         // with the option at its default.
         opt_simd = 0;
       },
       {{{"--no_threadsafe_statics", "--no_array_section", "--offload_mode=1"}}, {"--simd", "--simd_func"}}},
      {"no offload option", [] {}, {{{"--simd", "--simd_func", "--offload_mode=1"}}, {"--offload_unique_string=*"}}},
      {"no-offload", [] { g_offload_mode = 2; }, {{{"--offload_mode=0"}}, {"--offload_mode=1"}}},
      {"offload mode 1", [] { g_offload_mode = 1; }, {{{"--offload_mode=0"}}, {}}},
      {"device pass", [] { g_pass_state = 3; g_temp_stem = du_strdup("st1"); },
       {{{"--offload_mode=2", "--offload_unique_string=st1"}}, {}}},
      {"target OS rows",
       [] {
         opt_use_clang_env = 1;
         g_target_os_kind = TARGET_OS_KIND_MACH;
         // Gives two items in different places, the suppression of 269 among the diagnostics and
         // "--freestanding" later on.
         opt_ffreestanding = 1;
         opt_ffinite_math_only = 1;
       },
       {{{"--diag_suppress=269"}, {"--clang_extensions", "--freestanding", "--ieee_nan_compares=0"}}, {}}},
      {"VxWorks", [] { g_target_os_kind = TARGET_OS_KIND_VXWORKS; opt_mrtp = 1; },
       {{{"--target_os_vxworks", "--rtp_mode"}}, {"--target_os_qnx"}}},
      {"QNX", [] { g_target_os_kind = TARGET_OS_KIND_QNX; opt_mrtp = 1; },
       {{{"--target_os_qnx"}}, {"--target_os_vxworks", "--rtp_mode"}}},
      {"use a precompiled header", [] { opt_pch = 2; opt_pch_file = du_strdup("x.pchi"); },
       {{{"--lang=c", "--use_pch", "x.pchi", "-_g"}}, {"--create_pch"}}},
      {"create a precompiled header", [] { opt_pch = 1; opt_pch_file = du_strdup("x.pchi"); },
       {{{"--lang=c", "--create_pch", "x.pchi"}}, {"--use_pch"}}},
      {"precompiled header without a file", [] { opt_pch = 2; }, {{}, {"--use_pch", "--create_pch"}}},
  });
}

// Pins the start of the command on the default target. "-D__CLANG__" follows
// "-mP3OPT_inline_alloca" here, whereas in the snapshot at the end, built after finalisation,
// three numbered macros stand between them.
TEST_F(ClassicFeTest, TargetSwitchesAfterTheLanguage) {
  const strings items = build();
  expect_command(items, {{{"--target_wul2", "--lang=c", "-_g", "-mP3OPT_inline_alloca", "-D__CLANG__"}}, {}},
                 "Linux target");
}

// The name "-" is dropped when the phase is plain preprocessing but kept as "-o-" when it is
// preprocessing to a file. Other names are joined to the switch whatever the phase, as with "x.d"
// in the object phase, and a null name gives no item.
TEST_F(ClassicFeTest, PreprocessingOutputName) {
  const struct {
    phase_kind phase;
    const char* pp_output;
    const char* expected;  // null: no "-o" item
  } rows[] = {
      {PHASE_KIND_PREPROCESS, "-", nullptr},
      {PHASE_KIND_PREPROCESS, "x.i", "-ox.i"},
      {PHASE_KIND_PREPROCESS_FILE, "-", "-o-"},
      {PHASE_KIND_OBJECT, "x.d", "-ox.d"},
      {PHASE_KIND_OBJECT, nullptr, nullptr},
  };
  for (const auto& r : rows) {
    fresh_classic_pass();
    g_last_phase = r.phase;
    const strings items = build(INPUT_KIND_C, r.pp_output);
    const std::string what = "phase " + std::to_string(r.phase) + " " + str(r.pp_output);
    if (r.expected != nullptr) {
      // Also fixes the place of the item, between the language and "-_g".
      expect_command(items, {{{"--lang=c", r.expected, "-_g"}}, {}}, what);
    } else {
      // The prefix is "-o" with a single dash, so long switches such as "--openmp" or
      // "--offload_mode=1" do not count as matches.
      EXPECT_FALSE(has_prefix(items, "-o")) << what << ": " << joined(items);
    }
  }
}

TEST_F(ClassicFeTest, PhaseSwitchAndVersionPrintSwitch) {
  const struct {
    phase_kind phase;
    strings phase_switch;
    bool quiet_version;
  } rows[] = {
      {PHASE_KIND_DEPENDENCIES, {"-M"}, true},
      {PHASE_KIND_PREPROCESS, {"-E"}, true},
      {PHASE_KIND_PREPROCESS_FILE, {"-P"}, true},
      {PHASE_KIND_SYNTAX_ONLY, {"-n"}, true},
      {PHASE_KIND_ASSEMBLY, {}, false},
      {PHASE_KIND_OBJECT, {}, false},
      {PHASE_KIND_LINK, {}, false},
  };
  for (const auto& r : rows) {
    fresh_classic_pass();
    g_last_phase = r.phase;
    const strings items = build();
    const std::string what = "phase " + std::to_string(r.phase);
    // The run is put together per row. Without a phase switch it shrinks to "-_b" and
    // "--multibyte_chars"; in the preprocessing row it becomes "-_b", "-E", "--multibyte_chars".
    strings run = {"-_b"};
    run.insert(run.end(), r.phase_switch.begin(), r.phase_switch.end());
    run.push_back("--multibyte_chars");
    expect_command(items, {{run}, {}}, what);
    // Tested in both directions, so the phases that go on to make code must not carry this item.
    EXPECT_EQ(has(items, "-mP1OPT_print_version=FALSE"), r.quiet_version) << what;
  }
}

// Two switches are meant to appear twice in a C++ command, and the exact counts guard against
// someone removing what looks like a repeat. The tool options have to be the last items, in the
// order they were given.
TEST_F(ClassicFeTest, DocumentedDuplicatesAndTheToolOptionsLast) {
  opt_fcheck_new = 1;
  av_push(&g_tool_options_cpp, "-DTOOL", INPUT_KIND_ARG);
  av_push(&g_tool_options_cpp, "-UTOOL2", INPUT_KIND_ARG);
  const strings items = built([](argvec* cmd) {
    // Calls the builder directly because build() always passes null as the last argument and "x.c"
    // as the source.
    drv_build_classic_fe_command(cmd, "y.cpp", INPUT_KIND_CXX, nullptr, "obj/y.o");
  });
  EXPECT_EQ(count_of(items, "--bool"), 2);
  EXPECT_EQ(count_of(items, "--check_new"), 2);
  // An ASSERT and not an EXPECT: it ends the test when the list is too short, as size() - 2 would
  // wrap round to a huge index below.
  ASSERT_GE(items.size(), 2u);
  EXPECT_EQ(items[items.size() - 2], "-DTOOL");
  EXPECT_EQ(items.back(), "-UTOOL2");
  expect_invariants(items, "C++ duplicates");
}

// ---- Diagnostics ------------------------------------------------------------------------------

struct diag_case {
  const char* what;
  std::function<void()> given;
  // Has the same layout as in fe_case. The records are kept apart because some switches, such as
  // "--shadowwarnings", have none, and a case must be able to state that.
  command_expectation expected;
  strings records;  // g_fe_diag_items after the build
  input_kind kind = INPUT_KIND_C;
};

// Works like run_cases but also compares the records with a list written out by hand. The
// invariants derive their expectation from the switches themselves, so an id missing from both the
// switch and the records would pass there and is caught here.
void run_diag_cases(const std::vector<diag_case>& cases) {
  for (const diag_case& c : cases) {
    fresh_classic_pass();
    c.given();
    const strings items = build(c.kind);
    expect_command(items, c.expected, c.what);
    EXPECT_EQ(joined(items_of(g_fe_diag_items)), joined(c.records)) << c.what;
    expect_invariants(items, c.what);
  }
}

TEST_F(ClassicFeTest, WarningOptionsAsDiagnosticIds) {
  // As a rule 1 turns an option's ids into "--diag_warning=" and 0 turns the same ids into
  // "--diag_suppress=": opt_Wunused gives "E:177", "E:593", "E:869" or the same with "D:". Some
  // options give a plain switch in one direction and nothing in the other. "Werror=address" gives
  // a warning switch, and becomes "--diag_error=279" just when opt_Werror is set too, with the
  // same record in both cases.
  run_diag_cases({
      {"nothing given", [] {}, {{{"--multibyte_chars", "-mGLOB_diag_suppress_sys", "-isystem"}}, {"--diag_*"}}, {}},
      {"Wunused Wno-comment", [] { opt_Wunused = 1; opt_Wcomments = 0; },
       {{{"--diag_warning=177,593,869"}, {"--diag_suppress=9"}}, {}},
       {"E:177", "E:593", "E:869", "D:9"}},
      {"Wno-write-strings", [] { opt_Wwrite_strings = 0; }, {{{"--diag_suppress=144,556,3179"}}, {}},
       {"D:144", "D:556", "D:3179"}},
      {"Wstrict-prototypes then Wunused", [] { opt_Wstrict_prototypes = 1; opt_Wunused = 0; },
       {{{"--diag_warning=2959", "--diag_suppress=177,593,869"}}, {}},
       {"E:2959", "D:177", "D:593", "D:869"}},
      {"Wstrict-aliasing", [] { opt_Wstrict_aliasing = 1; }, {{{"-mP2OPT_check_ansi_alias"}}, {}}, {}},
      {"Wstrict-aliasing=2", [] { opt_Wstrict_aliasing_level = 2; }, {{{"-mP2OPT_check_ansi_alias"}}, {}}, {}},
      {"Wno-strict-aliasing", [] { opt_Wstrict_aliasing = 0; }, {{}, {"-mP2OPT_check_ansi_alias"}}, {}},
      {"Wformat", [] { opt_Wformat = 1; },
       {{{"--diag_warning=181,267,268,269,1608,1609,1610,1881", "--diag_warning=3635", "--noformat_signedness"}}, {}},
       {"E:181", "E:267", "E:268", "E:269", "E:1608", "E:1609", "E:1610", "E:1881", "E:3635"}},
      {"Wformat with its sub-options",
       [] {
         // The main option decides whether the sub-options below count. The next case turns it off
         // with opt_Wformat_ios at 1, and expects no switch for 1703 to 1705.
         opt_Wformat = 1;
         // Turns 3635 alone into a suppression, while the other format ids stay enabled.
         opt_Wformat_pointer_x = 0;
         opt_Wformat_ios = 0;
         opt_Wformat_ictypes = 1;
       },
       {{{"--diag_warning=181,267,268,269,1608,1609,1610,1881", "--diag_suppress=3635",
          "--diag_suppress=1703,1704,1705", "--format_ictypes", "--noformat_signedness"}},
        {}},
       {"E:181", "E:267", "E:268", "E:269", "E:1608", "E:1609", "E:1610", "E:1881", "D:3635", "D:1703", "D:1704",
        "D:1705"}},
      {"Wno-format", [] { opt_Wformat = 0; opt_Wformat_ios = 1; opt_Wformat_ictypes = 0; },
       {{{"--diag_suppress=181,267,268,269,1608,1609,1610,1881", "--diag_suppress=3635"}},
        {"--noformat_signedness", "--noformat_ictypes", "--diag_warning=1703,1704,1705"}},
       {"D:181", "D:267", "D:268", "D:269", "D:1608", "D:1609", "D:1610", "D:1881", "D:3635"}},
      {"Werror=address", [] { av_push(&opt_Werror_values, "address", INPUT_KIND_ARG); },
       {{{"--diag_warning=279"}}, {"--diag_error=*"}}, {"E:279"}},
      {"Werror=address with Werror", [] { av_push(&opt_Werror_values, "address", INPUT_KIND_ARG); opt_Werror = 1; },
       {{{"-_x"}, {"--diag_error=279"}}, {"--diag_warning=279"}}, {"E:279"}},
      {"Wno-error=return-type", [] { av_push(&opt_Wno_error_values, "return-type", INPUT_KIND_ARG); },
       {{{"--diag_suppress=880,1011"}}, {}}, {"D:880", "D:1011"}},
      {"Werror= of other names", [] { av_push(&opt_Werror_values, "shadow", INPUT_KIND_ARG); }, {{}, {"--diag_*"}}, {}},
      {"Wic-pointer off", [] { opt_Wic_pointer = 0; }, {{{"--nodiag_ic_pointer"}}, {}}, {}},
      {"Wic-pointer on", [] { opt_Wic_pointer = 1; }, {{}, {"--nodiag_ic_pointer"}}, {}},
      {"Wshadow on", [] { opt_Wshadow = 1; }, {{{"--shadowwarnings"}}, {}}, {}},
      {"Wshadow off", [] { opt_Wshadow = 0; }, {{}, {"--shadowwarnings"}}, {}},
      {"port_win group between the conversion and cast-qual steps",
       [] {
         // These three settings belong to neighbouring steps of the builder. The expected run puts
         // "--report_gnu_extensions" between the two id switches, and as it carries no id, it
         // leaves no trace in the records.
         opt_Wconversion = 1;
         g_diag_port_win = 1;
         opt_Wcast_qual = 0;
       },
       {{{"--diag_warning=68,188,810,1195,1682,2259", "--report_gnu_extensions", "--diag_suppress=2203"}}, {}},
       {"E:68", "E:188", "E:810", "E:1195", "E:1682", "E:2259", "D:2203"}},
      {"Wsystem-headers between the switch and unreachable-code steps",
       [] {
         opt_Wswitch_enum = 1;
         // Adds "--wsystem_headers" and also takes away "-mGLOB_diag_suppress_sys", which the
         // other cases expect.
         opt_Wsystem_headers = 1;
         opt_Wunreachable_code = 1;
       },
       {{{"--diag_warning=3846", "--wsystem_headers", "--diag_warning=111"}}, {"-mGLOB_diag_suppress_sys"}},
       {"E:3846", "E:111"}},
      {"first, middle and last steps in order",
       [] {
         // The assignments are deliberately not in output order: the ids of opt_Wwrite_strings,
         // set third, come out first. The builder's own sequence decides, and the records follow
         // it.
         opt_Wbuiltin_macro_redefined = 1;
         opt_Wattributes = 0;
         opt_Wwrite_strings = 1;
         opt_Wunused_but_set_parameter = 1;
       },
       {{{"--diag_warning=144,556,3179"},
         {"--diag_suppress=1292,2621,2646,3705,3415,3706,3687,3689,3692"},
         {"--diag_warning=593"},
         {"-mGLOB_diag_suppress_sys"},
         {"--diag_warning=2011"}},
        {}},
       {"E:144", "E:556", "E:3179", "D:1292", "D:2621", "D:2646", "D:3705", "D:3415", "D:3706", "D:3687", "D:3689",
        "D:3692", "E:593", "E:2011"}},
      {"Wcheck before the warning options", [] { opt_Wcheck = 1; opt_Wunused = 1; },
       {{{"--diag_warning=14,68,144,147,167,170,172,180,266,271,273,274,303,310,327,493,592,810,967,1195,2259",
          "--diag_warning=177,593,869"}},
        {}},
       {"E:14",  "E:68",  "E:144", "E:147", "E:167", "E:170", "E:172", "E:180", "E:266", "E:271", "E:273",
        "E:274", "E:303", "E:310", "E:327", "E:493", "E:592", "E:810", "E:967", "E:1195", "E:2259", "E:177",
        "E:593", "E:869"}},
      {"warnings off", [] { opt_Wall = 0; }, {{{"--multibyte_chars", "-w", "-mGLOB_diag_suppress_sys"}}, {}}, {}},
      {"remarks", [] { opt_Wall = 3; }, {{{"--multibyte_chars", "-r", "-mGLOB_diag_suppress_sys"}}, {}}, {}},
      {"diagnostic groups and stubs, unrecorded",
       [] {
         // The three fixed switches made here are the ones is_unrecorded_group_switch knows. They
         // appear in the command while the expected record list stays empty.
         g_diag_thread = 1;
         g_diag_bsd_compatible = 1;
         opt_fopenmp = OPENMP_KIND_STUBS;
       },
       {{{"-mGLOB_diag_suppress_sys", "--diag_warning=1710,1711,1712", "--diag_warning=2583,2584",
          "--diag_suppress=3180"}},
        {}},
       {}},
      {"freestanding", [] { opt_ffreestanding = 1; }, {{{"--diag_suppress=269"}}, {}}, {"D:269"}},
      {"Wfatal-errors without a limit option", [] { opt_Wfatal_errors = 1; }, {{{"--error_limit=1"}}, {}}, {}},
      {"error limit", [] { opt_fmax_errors = 5; opt_fmax_errors_given = 1; }, {{{"--error_limit=5"}}, {}}, {}},
      {"error limit not given", [] { opt_fmax_errors = 5; opt_fmax_errors_given = 0; }, {{}, {"--error_limit=*"}}, {}},
      {"collected options and brief diagnostics",
       [] {
         // Passed through unchanged and in order, after "-mGLOB_diag_suppress_sys". The empty
         // record list shows that even "--diag_suppress=7" is not noted for the back end.
         av_push(&g_fe_diag_options, "--diag_remark=42", INPUT_KIND_ARG);
         av_push(&g_fe_diag_options, "--diag_suppress=7", INPUT_KIND_ARG);
         opt_fno_diagnostics_show_caret = 1;
       },
       {{{"-mGLOB_diag_suppress_sys", "--diag_remark=42", "--diag_suppress=7", "--brief_diagnostics"}}, {}},
       {}},
      {"C++ ordering and destructor checks", [] { opt_Wreorder = 1; opt_Wnon_virtual_dtor = 1; },
       {{{"--diag_warning=2407"}, {"--Weffcpp_ordering", "--Weffcpp_non_virtual_dtor"}}, {}},
       {"E:2407"},
       INPUT_KIND_CXX},
      {"C ignores the C++ checks", [] { opt_Wreorder = 1; opt_Wnon_virtual_dtor = 1; },
       {{{"--diag_warning=2407"}}, {"--Weffcpp_ordering", "--Weffcpp_non_virtual_dtor"}},
       {"E:2407"}},
  });
}

TEST_F(ClassicFeTest, BiEndianRowsAndTheirDiagnostics) {
  // Six switches with one id each, not one switch with six ids, so that the user's own setting for
  // an id can remove just that one.
  const strings quiet = {"--diag_suppress=1697", "--diag_suppress=2324", "--diag_suppress=2325",
                         "--diag_suppress=2334", "--diag_suppress=2951", "--diag_suppress=3703"};
  // Shared by the cases that start from the same set-up and then add one thing. They capture it by
  // reference, which works because run_diag_cases calls them before this test returns.
  auto little_endian = [] {
    // The switches such as "--pea" and "--littleendian" need this bit. The last case leaves it at
    // 0 and expects the diagnostics without those switches.
    g_platform_mask = 1;
    opt_endian = 2;
    // The prolog and epilog paths in the expected run are made from this directory.
    g_compiler_include_dir = du_strdup("/inst/include");
  };
  run_diag_cases({
      {"little endian",
       little_endian,
       {{{"--pea", "--littleendian", "--pe_ddir_rule", ".*", "/inst/include/__korva_prolog.h",
          "/inst/include/__korva_epilog.h", "--ignore_normal_pe_files"},
         {"--diag_warning=266", quiet[0], quiet[1], quiet[2], quiet[3], quiet[4], quiet[5]}},
        {"--bigendian"}},
       {"E:266", "D:1697", "D:2324", "D:2325", "D:2334", "D:2951", "D:3703"}},
      {"a disable item for 2324 drops only that switch",
       [&] {
         little_endian();
         // An item for id 2324 means that the user has already decided about it, so both the
         // default suppression and its record "D:2324" disappear while the other five stay.
         av_push(&opt_diag_enable_disable, "D:2324", INPUT_KIND_ARG);
       },
       {{{"--diag_warning=266", quiet[0], quiet[2], quiet[3], quiet[4], quiet[5]}}, {quiet[1]}},
       {"E:266", "D:1697", "D:2325", "D:2334", "D:2951", "D:3703"}},
      {"an enable item counts too",
       [&] {
         little_endian();
         // Enabling has the same effect as disabling: the default for 3703 steps aside, or it
         // would cancel what the user asked for.
         av_push(&opt_diag_enable_disable, "E:3703", INPUT_KIND_ARG);
       },
       {{{"--diag_warning=266", quiet[0], quiet[1], quiet[2], quiet[3], quiet[4], "-mGLOB_diag_suppress_sys"}},
        {quiet[5]}},
       {"E:266", "D:1697", "D:2324", "D:2325", "D:2334", "D:2951"}},
      {"verbose group keeps them",
       [&] {
         little_endian();
         // Removes the six suppressions together. The warning for 266 is a separate step and
         // stays.
         g_diag_biendian_verbose = 1;
       },
       {{{"--diag_warning=266", "-mGLOB_diag_suppress_sys"}}, {"--diag_suppress=*"}},
       {"E:266"}},
      {"big endian with the options' rows",
       [] {
         g_platform_mask = 1;
         opt_endian = 1;
         // The first directory is null after the reset, so this one supplies the two paths.
         g_compiler_include_dir2 = du_strdup("/second");
         opt_qenable_biendian_extended_cxx = 0;
         opt_add_response_file_dependencies = 1;
         // As with macro files, each name gets its own "--add_dependency_file", in list order.
         av_push(&g_read_option_files, "a.cfg", INPUT_KIND_ARG);
         av_push(&g_read_option_files, "b.rsp", INPUT_KIND_ARG);
         // Leaves out "--ignore_normal_pe_files", which the little-endian cases expect by default.
         opt_normal_pe_files = 1;
       },
       {{{"--pea", "--bigendian", "--nobiendian_extended_cxx", "--add_dependency_file", "a.cfg",
          "--add_dependency_file", "b.rsp", "--pe_ddir_rule", ".*", "/second/__korva_prolog.h",
          "/second/__korva_epilog.h", "--multibyte_chars"}},
        {"--ignore_normal_pe_files"}},
       {"E:266", "D:1697", "D:2324", "D:2325", "D:2334", "D:2951", "D:3703"}},
      {"no directory for the rule: none of its items",
       [] {
         g_platform_mask = 1;
         opt_endian = 2;
         // The default rule is allowed here, but there is no directory to build its paths from.
         // Switch, pattern and both paths are then left out together, since a rule with part of
         // its values would make the front end misread what follows.
         opt_no_default_pe_dir_rule = 0;
         opt_qenable_biendian_extended_cxx = 1;
       },
       {{{"--littleendian", "--biendian_extended_cxx", "--ignore_normal_pe_files"}}, {"--pe_ddir_rule", ".*"}},
       {"E:266", "D:1697", "D:2324", "D:2325", "D:2334", "D:2951", "D:3703"}},
      {"no default rule", [&] { little_endian(); opt_no_default_pe_dir_rule = 1; },
       {{{"--littleendian", "--ignore_normal_pe_files"}}, {"--pe_ddir_rule"}},
       {"E:266", "D:1697", "D:2324", "D:2325", "D:2334", "D:2951", "D:3703"}},
      {"endian without the platform: only the diagnostics", [] { opt_endian = 2; },
       {{{"--diag_warning=266"}}, {"--pea", "--littleendian", "--ignore_normal_pe_files"}},
       {"E:266", "D:1697", "D:2324", "D:2325", "D:2334", "D:2951", "D:3703"}},
  });
}

// Two values for one switch become a single item with a blank inside, "a b", while the quoted
// target keeps its own switch and value.
TEST_F(ClassicFeTest, DependencyTargetNamesJoinedWithBlanks) {
  av_push(&opt_MT, "a", INPUT_KIND_ARG);
  av_push(&opt_MT, "b", INPUT_KIND_ARG);
  av_push(&opt_MQ, "q", INPUT_KIND_ARG);
  expect_command(build(), {{{"--dependency_target_name", "a b", "--quoted_dependency_target_name", "q"}}, {}},
                 "two MT values");
  // Null stands for no text so far, and gives the word without a leading blank.
  char* one = drv_join_space("w", nullptr);
  EXPECT_EQ(str(one), "w");
  // The new word is the first argument but goes to the end: joining "x" to "w" gives "w x".
  // Calling it over a list in order therefore keeps that order.
  EXPECT_EQ(str(drv_join_space("x", one)), "w x");
}

// ---- Floating point --------------------------------------------------------------------------

TEST_F(ClassicFeTest, FloatingPointSwitches) {
  // Numeric settings are turned into names or widths by tables, so the cases go through the values
  // one by one: opt_pc 1, 2 and 3 give "--Qpc32", "--Qpc64" and "--Qpc80", and the exception
  // behaviours 1 to 4 give FAST, SAFE, STRICT and OFF. The last case checks that none of these
  // switches appears when nothing was set.
  run_cases({
      {"fp-model fast without a level", [] { opt_fp_model = 3; }, {{{"--fp:fast=1"}}, {"--fp:precise"}}},
      {"fp-model fast=2", [] { opt_fp_model = 3; g_fp_fast_level = du_strdup("2"); }, {{{"--fp:fast=2"}}, {}}},
      {"fp-model precise, source, except", [] { opt_fp_model = 1; opt_fp_model_eval = 6; opt_fp_model_except = 7; },
       {{{"--fp:precise", "--fp:source", "--fp:except"}}, {"--fp:fast=*"}}},
      {"fp-model strict, double, no except", [] { opt_fp_model = 2; opt_fp_model_eval = 4; opt_fp_model_except = 8; },
       {{{"--fp:strict", "--fp:double", "--fp:except-"}}, {}}},
      {"fp-model extended on a 32-bit target",
       [] { opt_fp_model_eval = 5; g_target_word_size = WORD_SIZE_KIND_32; },
       {{{"--fp:extended", "--define_precise=3"}}, {}}},
      {"float store, speculation, division, precision, ftz, fma",
       [] {
         // One option, two items, for 32-bit and 64-bit conversions.
         opt_ffloat_store = 1;
         opt_ffp_exception_behavior = 2;
         // Zero is the value that produces an item here, "--prec_div=0"; the default case expects
         // it to be absent.
         g_prec_div = 0;
         opt_pc = 2;
         opt_ftz = 1;
         opt_fma = 0;
       },
       {{{"--honor_f32_conversion=1", "--honor_f64_conversion=1", "--fp_speculation=GLOB_FP_SPECULATION_SAFE",
          "--prec_div=0", "--Qpc64", "--flush_to_zero=1", "--fp_contract=0"}},
        {}}},
      {"speculation and precision names",
       [] {
         opt_ffp_exception_behavior = 4;
         opt_pc = 3;
         // Zero is written out as "--flush_to_zero=0", which differs from leaving the option at
         // its default, where no such switch is made.
         opt_ftz = 0;
         opt_fma = 1;
       },
       {{{"--fp_speculation=GLOB_FP_SPECULATION_OFF", "--Qpc80", "--flush_to_zero=0", "--fp_contract=1"}}, {}}},
      {"fast and strict speculation, 32-bit precision", [] { opt_ffp_exception_behavior = 1; opt_pc = 1; },
       {{{"--fp_speculation=GLOB_FP_SPECULATION_FAST", "--Qpc32"}}, {}}},
      {"strict speculation", [] { opt_ffp_exception_behavior = 3; },
       {{{"--fp_speculation=GLOB_FP_SPECULATION_STRICT"}}, {}}},
      {"defaults", [] {},
       {{},
        {"--fp:*", "--fp_speculation=*", "--prec_div=0", "--Qpc*", "--flush_to_zero=*", "--fp_contract=*",
         "--honor_f32_conversion=1"}}},
  });
}

// ---- Settings that outlive one build ---------------------------------------------------------

TEST_F(ClassicFeTest, SettingsKeptForTheFollowingInputs) {
  // The three builds in this test run without a reset in between, because what one build leaves
  // behind for the next is the subject. Adding a reset would make the later checks meaningless.
  opt_fp_model = 3;
  opt_Wfatal_errors = 1;
  build();
  // No level was given, so the build stored its default in the global instead of just writing it
  // into the command.
  EXPECT_EQ(str(g_fp_fast_level), "1");
  // The fatal-errors option is turned into a limit of 1 and kept in the variable for the limit.
  EXPECT_EQ(opt_fmax_errors, 1);
  // A later input sees them even with the options gone.
  opt_Wfatal_errors = 255;
  const strings second = build();
  EXPECT_TRUE(has(second, "--fp:fast=1"));
  EXPECT_TRUE(has(second, "--error_limit=1"));
  // "Werror=" changed the warning option for good.
  av_push(&opt_Werror_values, "address", INPUT_KIND_ARG);
  build();
  // The list entry has been turned into a plain warning setting, which stays set after the build.
  EXPECT_EQ(opt_Waddress, 1);
}

// ---- The default C command, reviewed ---------------------------------------------------------

// The items with what depends on the machine replaced: paths, version numbers and the build date,
// and the host's run of system include directories collapsed to one.
strings normalised(const strings& items) {
  // Static, so the pattern is compiled once. It is anchored at both ends and needs digits alone
  // after the equals sign, so a changed macro name or a value that is not a number is left as it
  // is and makes the comparison fail.
  static const std::regex numbered(
      "^(-D__KVLC=|-D__KORVA_LLVM_COMPILER=|-D__KORVA_LLVM_COMPILER_UPDATE=|-D__KORVA_COMPILER_BUILD_DATE=|"
      "-D__GXX_ABI_VERSION=|--gnu_version=)[0-9]+$");
  strings out;
  for (const std::string& item : items) {
    // An item that starts with a slash is taken for a path. front() needs a character to look at,
    // so the items must not be empty.
    std::string n = item.front() == '/' ? "<path>" : std::regex_replace(item, numbered, "$1<n>");
    const size_t size = out.size();
    // Holds when a path follows "-isystem", "<path>", "-isystem" in the output. The size tests
    // stand before the index they protect, as the sizes are unsigned. A path after
    // "--system_preinclude" does not match and is kept.
    if (size >= 2 && n == "<path>" && out[size - 1] == "-isystem" && size >= 3 && out[size - 2] == "<path>" &&
        out[size - 3] == "-isystem") {
      // Removes the second "-isystem", already copied, and then skips its path. Three directories
      // thus shrink to one pair in two steps, and the snapshot does not depend on how many the
      // host has.
      out.pop_back();
      continue;
    }
    out.push_back(n);
  }
  return out;
}

// A plain TEST without the fixture, so it does the reset itself. It compares the complete command,
// which shows an item that is added, lost or moved even if no table mentions it.
TEST(ClassicFeSnapshot, DefaultCCommandAfterFinalisation) {
  fresh_classic_pass();
  // Finalisation works with lists that earlier tests may have filled, so they are emptied to give
  // it a known start.
  for (argvec* v : {&g_source_list, &g_link_inputs, &g_codegen_options, &g_cpu_macros, &g_cpu_feature_options})
    av_free(v);
  g_input_count = g_source_count = 0;
  // Finalisation gets one object file and no source; the source for the command comes from build()
  // instead.
  av_push(&g_link_inputs, "x.o", INPUT_KIND_OBJECT);
  // Has to be paired with the call that fetches the text below. What finalisation prints is
  // dropped and does not clutter the test's output.
  testing::internal::CaptureStderr();
  // Comes before the build because it settles defaults the reset leaves open. The case with
  // nothing given expects no diagnostic switch, while the list below has the format warnings and
  // "--diag_warning=2279".
  drv_finalize_options();
  testing::internal::GetCapturedStderr();
  const strings items = build();
  // Works on the raw items, before the paths and numbers are replaced.
  expect_invariants(items, "default C");
  const strings expected = {
      "--target_wul2", "--lang=c", "-_g", "-mP3OPT_inline_alloca",
      "-D__KVLC=<n>", "-D__KORVA_LLVM_COMPILER=<n>", "-D__KORVA_LLVM_COMPILER_UPDATE=<n>",
      "-D__CLANG__", "-D__clang__", "-D__LONG_MAX__=9223372036854775807L", "-D__QMSPP_", "-D__OPTIMIZE__",
      "-D__NO_MATH_INLINES", "-D__NO_STRING_INLINES", "-D__GNUC_GNU_INLINE__", "-D__LP64__", "-D_LP64",
      "-D__GXX_ABI_VERSION=<n>", "-D__REGISTER_PREFIX__=", "-D__KORVA_RTTI__",
      "-D__unix__", "-D__unix", "-D__linux__", "-D__linux", "-D__gnu_linux__", "-Dunix", "-Dlinux", "-D__ELF__",
      "-D__x86_64", "-D__x86_64__", "-D__amd64", "-D__amd64__", "-D__KORVA_COMPILER_BUILD_DATE=<n>",
      "-D__MMX__", "-D__SSE__", "-D__SSE_MATH__", "-D__SSE2__", "-D__SSE2_MATH__",
      "-D__velmoric4", "-D__velmoric4__", "-D__tune_velmoric4__",
      "-_k", "-_8", "-_l", "--has_new_stdarg_support", "-_a", "-_b", "--gnu_version=<n>", "--openmp_simd",
      "--multibyte_chars",
      "--diag_warning=181,267,268,269,1608,1609,1610,1881", "--diag_warning=3635", "--noformat_signedness",
      "--diag_warning=2279", "-mGLOB_diag_suppress_sys",
      "--no_tendrak", "--system_preinclude", "<path>", "-isystem", "<path>",
      "--no_array_section", "--simd", "--simd_func", "--offload_mode=1"};
  // The order counts too, as both lists are joined to one text.
  EXPECT_EQ(joined(normalised(items)), joined(expected));
}

}  // namespace
