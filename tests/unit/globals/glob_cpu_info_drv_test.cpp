// Processor tables once built: the feature algebra, the processor lookups, the architecture-name
// map, the macro lists of a compilation and the checks that end the run.
#include "glob_cpu_info_drv.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <set>
#include <string>
#include <vector>

namespace {

using strings = std::vector<std::string>;

// Compares the built tables with literal expectations, mostly by walking a local array of cases
// and printing the input that failed. Expected feature sets are written as row numbers, which
// rows() turns into a mask to hold against the mask stored in a row or worked out from a feature
// list. The fixture builds the global tables before its tests, and those tests share them, so a
// test that changes a table rebuilds it or takes its change back. The fill functions are tried on
// local arrays instead, and the failing checks run in child processes.
cpu_feature_set rows(std::initializer_list<int> list) {
  cpu_feature_set s = 0;
  for (int r : list) s |= cpu_feature_bit(r);
  return s;
}

// Reads the mask the build stored, which holds the row's own bit and, transitively, whatever it
// implies. The row is used as an index without a range check.
cpu_feature_set closure(int row) { return g_cpu_feature_table[row].implied_mask; }

class CpuTables : public ::testing::Test {
 protected:
  // Runs once per suite, so once for CpuTables and once more for CpuTablesDeathTest, which shares
  // this class. The architecture map has its own call because cpu_init_tables does not build it.
  static void SetUpTestSuite() {
    cpu_init_tables();
    cpu_build_march_map();
  }
};

TEST_F(CpuTables, FeatureRowsHoldTheirClosures) {
  struct Case {
    int row;
    cpu_feature_set set;
  };
  // The sets are transitive: row 25 brings 24, which brings 16, which brings 5 to 11 and 1. Row 5
  // enters with row 16, not with the SSE rows, as the sets of 6, 14 and 48 show.
  const Case cases[] = {
      {1, rows({1})},
      {2, rows({1, 2})},
      {4, rows({1, 2, 4})},
      {6, rows({1, 6})},  // SSE does not bring FXSAVE
      {16, rows({1, 5, 6, 7, 8, 9, 10, 11, 16})},
      {24, rows({1, 5, 6, 7, 8, 9, 10, 11, 16, 24})},
      {25, rows({1, 5, 6, 7, 8, 9, 10, 11, 16, 24, 25})},
      {40, rows({1, 5, 6, 7, 8, 9, 10, 11, 16, 24, 25, 38, 40})},
      {45, rows({1, 5, 6, 7, 8, 9, 10, 11, 16, 24, 25, 38, 45})},
      {28, rows({1, 2, 28})},
      {14, rows({1, 6, 7, 14})},
      {48, rows({1, 6, 7, 48})},
      {32, rows({32})},
  };
  for (const Case& c : cases) EXPECT_EQ(closure(c.row), c.set) << "row " << c.row;
  // Row 1 is the common root of rows 2 to 53. Row 32 is left out because its closure is just
  // itself.
  for (int r = 2; r <= 53; ++r) {
    if (r == 32) continue;
    EXPECT_TRUE(closure(r) & cpu_feature_bit(1)) << "row " << r;
  }
  // These rows imply nothing, not even row 1, so naming one in a feature list adds a single bit.
  for (int r = 54; r <= 60; ++r) EXPECT_EQ(closure(r), cpu_feature_bit(r)) << "row " << r;
}

TEST_F(CpuTables, FeatureRowFields) {
  for (int r = 1; r <= 60; ++r) {
    const cpu_feature_row& row = g_cpu_feature_table[r];
    EXPECT_EQ(row.present, 1) << r;
    // The number is normally one less than the row. Rows 16 and 17 trade places, rows 25 to 28
    // take 27, 24, 25 and 26, row 32 has none, and from row 57 on the offset changes: row 56 has
    // 55, row 57 has 64.
    int number = r - 1;
    if (r == 16) number = 16;
    if (r == 17) number = 15;
    const int shuffled[] = {27, 24, 25, 26};
    if (r >= 25 && r <= 28) number = shuffled[r - 25];
    if (r == 32) number = -1;
    if (r >= 57) number = r + 7;
    EXPECT_EQ(row.number, number) << r;
    const bool no_macro = r == 1 || r == 2 || r == 3 || r == 5 || r == 12 || r == 22 || r == 28 || r == 32;
    // Tested as an equality, so it fails both when a listed row gains a macro and when another row
    // loses its macros.
    EXPECT_EQ(row.macros.empty(), no_macro) << r;
  }
  EXPECT_EQ(g_cpu_feature_table[11].option_names, (strings{"sse4.2", "sse4"}));
  EXPECT_EQ(g_cpu_feature_table[19].macros, (strings{"__FMA__", "__FP_FAST_FMA", "__FP_FAST_FMAF"}));
  EXPECT_EQ(g_cpu_feature_table[17].name, "F16C");
  EXPECT_EQ(g_cpu_feature_table[17].is_base, 1);
  EXPECT_EQ(g_cpu_feature_table[15].is_base, 0);
  EXPECT_EQ(g_cpu_feature_table[32].name, "");
  EXPECT_TRUE(g_cpu_feature_table[32].option_names.empty());
  // Row 0 stays unfilled because the lookups answer 0 for a word they do not find.
  EXPECT_FALSE(g_cpu_feature_table[0].present);
}

TEST_F(CpuTables, FeatureWords) {
  struct Case {
    const char* word;
    int row;
    bool negated;
  };
  // Words match by exact case, and so does the prefix: "No-sse2" is not even a negation. Only one
  // "no-" is taken off, so "no-no-sse2" leaves "no-sse2", which is no feature, and the answer is
  // row 0 with the negated flag set.
  const Case cases[] = {
      {"sse4", 11, false},   {"sse4.2", 11, false},   {"mmx", 4, false},
      {"no-sse2", 7, true},  {"avx512ifma", 31, false}, {"waitpkg", 60, false},
      {"SSE2", 0, false},    {"No-sse2", 0, false},   {"no-", 0, true},
      {"no-no-sse2", 0, true}, {"x87", 0, false},     {"", 0, false},
      {nullptr, 0, false},
  };
  for (const Case& c : cases) {
    // Starting from the opposite value makes the test fail if the call leaves the flag unwritten,
    // also for null and unknown words.
    bool negated = !c.negated;
    EXPECT_EQ(cpu_feature_index(c.word, &negated), c.row) << (c.word ? c.word : "(null)");
    EXPECT_EQ(negated, c.negated) << (c.word ? c.word : "(null)");
    EXPECT_EQ(cpu_feature_index(c.word), c.row);
    EXPECT_EQ(cpu_is_feature_name(c.word), c.row != 0);
  }
  EXPECT_FALSE(cpu_is_feature_name("MMX"));
  EXPECT_TRUE(cpu_is_feature_name("no-mmx"));
}

TEST_F(CpuTables, FeatureLists) {
  struct Case {
    cpu_feature_set start;
    const char* list;
    cpu_feature_set result;
    bool applied;
  };
  const cpu_feature_set avx = rows({1, 5, 6, 7, 8, 9, 10, 11, 16});
  const cpu_feature_set avx2 = avx | rows({24});
  // Words apply from left to right. In "avx2,no-avx" the first adds rows 16 and 24 with all they
  // imply, and the second removes 16 and also 24, which needs it, leaving 1 and 5 to 11. An
  // unknown word fails the call but keeps what came before it. An empty item ends the list with
  // success, which ",avx" shows by leaving the set empty.
  const Case cases[] = {
      {0, "avx2,no-avx", rows({1, 5, 6, 7, 8, 9, 10, 11}), true},
      {0, "no-avx,avx2", avx2, true},
      {closure(40), "no-sse2", rows({1, 5, 6}), true},
      {avx2, "no-avx2", avx, true},  // what AVX2 implies stays
      {0, "sgx", rows({54}), true},
      {avx2 | rows({54, 55}), "no-sgx", avx2 | rows({55}), true},
      {0, "avx,bogus,sse", avx, false},
      {0, "avx,,sse", avx, true},
      {0, ",avx", 0, true},
      {0, "avx,", avx, true},
      {0, "sse4,mmx", rows({1, 2, 4, 6, 7, 8, 9, 10, 11}), true},
      {0, "no-no-sse2", 0, false},
      {rows({3}), "", rows({3}), true},
      {rows({3}), nullptr, rows({3}), true},
  };
  for (const Case& c : cases) {
    cpu_feature_set set = c.start;
    EXPECT_EQ(cpu_apply_feature_list(set, c.list), c.applied) << (c.list ? c.list : "(null)");
    EXPECT_EQ(set, c.result) << (c.list ? c.list : "(null)");
  }
  cpu_feature_set set = avx;
  EXPECT_FALSE(cpu_apply_feature(set, "bogus"));
  EXPECT_EQ(set, avx);
}

TEST_F(CpuTables, SplitFeatureList) {
  struct Case {
    const char* list;
    strings items;
    bool result;
  };
  // Stricter than applying a list: an empty item makes the split fail, though the items before it
  // stay in the vector. A list that is empty or null as a whole succeeds and appends nothing.
  const Case cases[] = {
      {"a,b", {"x", "a", "b"}, true}, {"a,,b", {"x", "a"}, false}, {",a", {"x"}, false},
      {"a,", {"x", "a"}, false},      {"", {"x"}, true},           {nullptr, {"x"}, true},
  };
  for (const Case& c : cases) {
    strings items{"x"};  // the split appends
    EXPECT_EQ(cpu_split_feature_list(c.list, items), c.result);
    EXPECT_EQ(items, c.items);
  }
}

TEST_F(CpuTables, ProcessorLookups) {
  struct Case {
    const char* name;
    int by_name, by_alias, by_alias_or_keyword;
  };
  // Names match by exact case while aliases and keywords ignore it, so "VURN2" is found only as an
  // alias. The two name spaces are separate: "rdl" is the name of slot 17 but an alias of slot 14.
  // The lookup by name knows the keyword "native" alone; the last column also takes "host" as -1
  // and "kv32" as -2.
  const Case cases[] = {
      {"rdl", 17, 14, 14},         {"VURN2", 0, 11, 11},        {"vurn2", 11, 11, 11},
      {"Native", 0, 0, -1},        {"native", -1, 0, -1},       {"host", 0, 0, -1},
      {"HOST", 0, 0, -1},          {"KV32", 0, 0, -2},          {"kv32", 0, 0, -2},
      {"velmoric-mmx", 4, 0, 0},   {"sse4.2", 0, 15, 15},       {"avx2", 0, 25, 25},
      {"generic", 0, 1, 1},        {"i386", 1, 1, 1},           {"felmarik", 35, 35, 35},
      {"pravelos", 35, 35, 35},    {"hestaquor", 0, 41, 41},    {"ulvetan", 16, 0, 0},
      {"MAROVESK", 0, 23, 23},     {"wistaran", 13, 0, 0},      {"beta_h31", 0, 30, 30},
      {"x86-64", 0, 0, 0},         {"", 0, 0, 0},               {nullptr, 0, 0, 0},
  };
  for (const Case& c : cases) {
    const char* shown = c.name ? c.name : "(null)";
    EXPECT_EQ(cpu_processor_by_name(c.name), c.by_name) << shown;
    // On built tables the checked calls must answer exactly what the plain lookups do.
    EXPECT_EQ(cpu_processor_id(c.name), c.by_name) << shown;
    EXPECT_EQ(cpu_processor_by_alias(c.name), c.by_alias) << shown;
    EXPECT_EQ(cpu_processor_by_alias_or_keyword(c.name), c.by_alias_or_keyword) << shown;
    EXPECT_EQ(cpu_processor_id_by_alias(c.name), c.by_alias_or_keyword) << shown;
  }
}

TEST_F(CpuTables, ProcessorSlots) {
  std::set<int> filled;
  for (int slot = 0; slot < k_cpu_processor_slots; ++slot)
    if (g_cpu_processor_table[slot].present) filled.insert(slot);
  // Slots 21, 22 and 42 to 44 are gaps. Comparing whole sets catches a slot filled by mistake as
  // well as one left out.
  std::set<int> expected;
  for (int s = 1; s <= 20; ++s) expected.insert(s);
  for (int s = 23; s <= 41; ++s) expected.insert(s);
  expected.insert(45);
  EXPECT_EQ(filled, expected);

  const cpu_processor_row& empty = g_cpu_processor_table[21];
  EXPECT_EQ(cpu_processor_feature_mask(21, true), 0u);
  EXPECT_TRUE(empty.names.empty() && empty.aliases.empty() && empty.macros.empty());
  EXPECT_EQ(empty.code_letter, '.');
  // An empty slot gives an empty list, whereas slot 0 ends the run.
  EXPECT_TRUE(cpu_processor_macros(21).empty());

  EXPECT_EQ(cpu_processor_feature_mask(1, true), 0u);
  EXPECT_EQ(cpu_processor_feature_mask(8, false), cpu_processor_feature_mask(7, false));
  EXPECT_EQ(cpu_processor_feature_mask(9, false), cpu_processor_feature_mask(7, false));
  EXPECT_EQ(cpu_processor_macros(9), cpu_processor_macros(7));
  EXPECT_EQ(cpu_processor_macros(7), (strings{"__velmoric4", "__velmoric4__", "__tune_velmoric4__"}));
  EXPECT_EQ(cpu_processor_macros(4),
            (strings{"__velmoric", "__velmoric__", "__tune_velmoric__", "__i586", "__i586__",
                     "__tune_i586__", "__velmoric_mmx__", "__tune_velmoric_mmx__"}));
  EXPECT_EQ(cpu_processor_feature_mask(13, false) & rows({12, 32}), rows({12, 32}));
  // The second argument decides whether some features of a slot are counted: slot 14 has rows 14
  // and 15 only when it is true.
  EXPECT_EQ(cpu_processor_feature_mask(14, false) & rows({14, 15}), 0u);
  EXPECT_EQ(cpu_processor_feature_mask(14, true) & rows({14, 15}), rows({14, 15}));
  EXPECT_EQ(cpu_processor_feature_mask(45, false), cpu_processor_feature_mask(39, false));
  EXPECT_EQ(cpu_processor_feature_mask(41, true), cpu_processor_feature_mask(40, true));
  // Ids without a slot, among them the -1 that stands for "native", give an empty mask and do not
  // end the run.
  EXPECT_EQ(cpu_processor_feature_mask(53, true), 0u);
  EXPECT_EQ(cpu_processor_feature_mask(-1, true), 0u);

  const cpu_processor_row& s25 = g_cpu_processor_table[25];
  EXPECT_EQ(s25.label_a, "N/A");
  EXPECT_EQ(s25.code_letter, 'V');
  EXPECT_EQ(s25.tune_id, 24u);
  EXPECT_EQ(s25.flags, 0x119u);
  EXPECT_EQ(s25.dispatch_names, (strings{"gorvantil", "vurn_4th_gen_avx", "future_cpu_20"}));
  // The alias "avx2" is also a feature word, so the same text means slot 25 to the processor
  // lookup and row 24 to the feature lookup.
  EXPECT_EQ(s25.aliases, (strings{"gorvantil", "vurn-avx2", "vurn_avx2", "avx2", "beta_e"}));
}

TEST_F(CpuTables, NoNameInTwoSlotsOrRows) {
  // A word may be both a name and an alias, as "rdl" is, so each kind has its own set. Within one
  // kind a duplicate would give a lookup two possible answers; insert reports it through second.
  std::set<std::string> names, aliases, march;
  for (int slot = 1; slot <= k_cpu_max_processor_id; ++slot) {
    for (const std::string& n : g_cpu_processor_table[slot].names) EXPECT_TRUE(names.insert(n).second) << n;
    for (const std::string& a : g_cpu_processor_table[slot].aliases) EXPECT_TRUE(aliases.insert(a).second) << a;
  }
  for (const cpu_march_row& row : g_cpu_march_map)
    for (const std::string& n : row.names) EXPECT_TRUE(march.insert(n).second) << n;
}

TEST_F(CpuTables, ProcessorWithFeatureList) {
  struct Case {
    int id;
    const char* list;
    cpu_feature_set result;
  };
  const cpu_feature_set full25 = cpu_processor_feature_mask(25, true);
  // The processor's mask comes first and the list is applied on top. For slot 25, "no-avx2" clears
  // row 24, then "avx512f" adds row 25 and brings 24 back, so the result is the full mask plus row
  // 25. Negative ids, 0 and the empty slot 21 contribute nothing, which leaves the list alone.
  const Case cases[] = {
      {25, "no-avx2,avx512f", full25 | cpu_feature_bit(25)},
      {25, "no-avx2", full25 & ~cpu_feature_bit(24)},
      {-1, "avx2", closure(24)},
      {-2, "avx2", closure(24)},
      {0, "sse", closure(6)},
      {21, "", 0},
      {25, nullptr, full25},
  };
  for (const Case& c : cases) {
    cpu_feature_set set = 0;
    EXPECT_TRUE(cpu_apply_feature_list_for_processor(set, c.list, c.id, true)) << c.id;
    EXPECT_EQ(set, c.result) << c.id << " " << (c.list ? c.list : "(null)");
  }
  cpu_feature_set set = 0;
  EXPECT_TRUE(cpu_apply_feature_list_for_processor(set, nullptr, 14, false));
  EXPECT_EQ(set, cpu_processor_feature_mask(14, false));
}

TEST_F(CpuTables, MacrosOfACompilation) {
  // What option finalisation emits: the feature macros, then the processor's own.
  strings all = cpu_feature_macros(nullptr, 25);
  const strings& own = cpu_processor_macros(25);
  all.insert(all.end(), own.begin(), own.end());
  EXPECT_EQ(all, (strings{"__MMX__", "__SSE__", "__SSE_MATH__", "__SSE2__", "__SSE2_MATH__",
                          "__SSE3__", "__SSSE3__", "__SSE4_1__", "__SSE4_2__", "__POPCNT__",
                          "__PCLMUL__", "__AES__", "__AVX__", "__F16C__", "__AVX_I__", "__RDRND__",
                          "__FMA__", "__FP_FAST_FMA", "__FP_FAST_FMAF", "__BMI__", "__LZCNT__",
                          "__AVX2__", "__gorvantil", "__gorvantil__", "__tune_gorvantil__",
                          "__vurn_avx2", "__vurn_avx2__", "__tune_vurn_avx2__"}));

  const strings sse = {"__SSE__", "__SSE_MATH__", "__SSE2__", "__SSE2_MATH__",
                       "__SSE3__", "__SSSE3__", "__SSE4_1__", "__SSE4_2__"};
  // Rows 1 and 5 to 11 remain. Rows 1 and 5 have no macros, and rows 6 and 7 have two each, which
  // makes these eight names.
  EXPECT_EQ(cpu_feature_macros("avx2,no-avx", 0), sse);
  strings mmx_first = {"__MMX__"};
  mmx_first.insert(mmx_first.end(), sse.begin(), sse.end());
  EXPECT_EQ(cpu_feature_macros("sse4,mmx", 0), mmx_first);
  // Macros come out in row order, whatever the order of the words in the list.
  EXPECT_EQ(cpu_feature_macros("mmx,sse4", 0), mmx_first);
  EXPECT_TRUE(cpu_feature_macros("", 21).empty());
  EXPECT_TRUE(cpu_feature_macros(nullptr, -1).empty());
  // Row 54 does not depend on SSE, so removing SSE takes nothing away from it.
  EXPECT_EQ(cpu_feature_macros("sgx,no-sse", -2), (strings{"__SGX__"}));
  EXPECT_EQ(cpu_feature_macros("avx2", -1), cpu_feature_macros("avx2", 0));
  EXPECT_EQ(cpu_feature_macros("avx2", -1).back(), "__AVX2__");
}

TEST_F(CpuTables, ArchitectureNames) {
  struct Case {
    const char* name;
    int id;
  };
  // These ids are not processor slots: "pravelos" is 42 here but slot 35 in the processor table.
  // Case is ignored, and 0 means not found.
  const Case names[] = {
      {"MAROVESK", 23}, {"Marovesk", 23}, {"marovesk", 23}, {"x86-64", 0},  {"native", -1},
      {"HOST", -1},     {"kv32", -2},     {"rdl", 14},      {"velmoric-mmx", 0},
      {"ulvetan", 0},   {"pravelos", 42}, {"sse4.1", 12},   {"quilmet", 0}, {"felmarik", 35},
      {"yarmelnosk", 52}, {"", 0},        {nullptr, 0},
  };
  for (const Case& c : names) EXPECT_EQ(cpu_march_id_by_name(c.name), c.id) << (c.name ? c.name : "(null)");

  struct Id {
    int id;
    const char* march;
  };
  // Ids without a name give an empty string, not null. The two directions are not inverses: id 12
  // gives "quilmet" and id 1 gives "x86-64", yet looking up either name answers 0.
  const Id ids[] = {
      {23, "vurni7-avx"}, {-1, "x86-64"}, {1, "x86-64"}, {-2, ""},  {21, "tovrashin"},
      {0, ""},            {9, ""},        {12, "quilmet"}, {4, ""}, {16, ""}, {17, ""},
      {26, ""},           {29, ""},       {30, ""},      {41, ""},  {52, "yarmelnosk"}, {53, ""},
  };
  for (const Id& c : ids) EXPECT_STREQ(cpu_march_name(c.id), c.march) << c.id;
}

TEST_F(CpuTables, ArchitectureMapRebuilds) {
  ASSERT_EQ(g_cpu_march_map.size(), 46u);
  // Spoils both ends of the map, the erased front row being the one for "kv32". Two rebuilds in a
  // row then show that building replaces the contents; appending would raise the count above 46.
  g_cpu_march_map.push_back({99, {"extra"}, "extra"});
  g_cpu_march_map.erase(g_cpu_march_map.begin());
  cpu_build_march_map();
  cpu_build_march_map();
  ASSERT_EQ(g_cpu_march_map.size(), 46u);
  EXPECT_EQ(g_cpu_march_map.front().id, -2);
  EXPECT_EQ(g_cpu_march_map.back().id, 52);
  EXPECT_EQ(cpu_march_id_by_name("extra"), 0);
  EXPECT_EQ(cpu_march_id_by_name("kv32"), -2);
  // The table reset of a classic-family pass leaves the map as it was.
  cpu_init_tables();
  EXPECT_EQ(g_cpu_march_map.size(), 46u);
}

TEST_F(CpuTables, BuildersRunOnce) {
  // A marker in each table would be lost if a second build filled the rows again. The checks are
  // EXPECT, not ASSERT, so the pops below are reached even after a failure and later tests see the
  // original macros.
  g_cpu_feature_table[4].macros.push_back("__marker__");
  g_cpu_processor_table[2].macros.push_back("__marker__");
  EXPECT_TRUE(cpu_build_feature_table());
  EXPECT_TRUE(cpu_build_processor_table());
  EXPECT_EQ(g_cpu_feature_table[4].macros.back(), "__marker__");
  EXPECT_EQ(g_cpu_processor_table[2].macros.back(), "__marker__");
  g_cpu_feature_table[4].macros.pop_back();
  g_cpu_processor_table[2].macros.pop_back();
}

TEST(CpuTableData, FillFailsOnARowBeforeItsPrerequisite) {
  std::vector<cpu_feature_def> features(g_cpu_feature_defs.begin(), g_cpu_feature_defs.end());
  std::swap(features[5], features[6]);  // SSE2 before SSE
  std::array<cpu_feature_row, k_cpu_feature_rows> ftable;
  EXPECT_FALSE(cpu_fill_feature_table(features, ftable));
  // Filling is all or nothing: a failure part of the way through must leave no row marked present.
  EXPECT_TRUE(std::none_of(ftable.begin(), ftable.end(), [](auto& r) { return r.present; }));
  // The same array then takes the definitions in their proper order, so the failure above came
  // from the order alone.
  EXPECT_TRUE(cpu_fill_feature_table(g_cpu_feature_defs, ftable));

  std::vector<cpu_processor_def> slots(g_cpu_processor_defs.begin(), g_cpu_processor_defs.end());
  auto s45 = std::find_if(slots.begin(), slots.end(), [](auto& d) { return d.slot == 45; });
  // A rotation moves slot 45 to the front and keeps the others in their relative order, so only
  // its own prerequisite is broken.
  std::rotate(slots.begin(), s45, s45 + 1);  // slot 45 before slot 39, its base
  std::array<cpu_processor_row, k_cpu_processor_slots> ptable;
  EXPECT_FALSE(cpu_fill_processor_table(slots, ptable));
  EXPECT_TRUE(std::none_of(ptable.begin(), ptable.end(), [](auto& r) { return r.present; }));
  EXPECT_TRUE(cpu_fill_processor_table(g_cpu_processor_defs, ptable));
}

// Failed checks: the internal-error line names this table's source file and the check number.
using CpuTablesDeathTest = CpuTables;

TEST_F(CpuTablesDeathTest, ChecksOnBuiltTables) {
  // In this style the child process starts the test program afresh and runs just this test, so the
  // fixture builds the tables there again.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // An unknown word is fatal here, while cpu_apply_feature_list only returns false for it. The
  // numbers 70 and 88 are part of the matched text and must agree with what the checks print.
  EXPECT_EXIT(cpu_feature_macros("avx,bogus", 0), ::testing::ExitedWithCode(1),
              "internal error: Assertion failed \\(.*glob_cpu_info_drv\\.cpp, line 70\\)\n");
  EXPECT_EXIT(cpu_processor_macros(0), ::testing::ExitedWithCode(1),
              "internal error: Assertion failed \\(.*glob_cpu_info_drv\\.cpp, line 88\\)\n");
}

}  // namespace
