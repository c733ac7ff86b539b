// Unit tests of the message table and its lookups, the diagnostic lists, severity resolution
// and the enabled test.
#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "support/report.h"
#include "support/messages.h"

namespace {

// Checks the message table and the rules that decide how a message is classed, shown and counted.
// The MessageTable tests compare g_msg_table and its lookups with literal values, reaching a
// record by positional id through rec_of or by shown number through rec_numbered. The MessagesTest
// cases go through start, which replaces the global g_msg_settings and runs msg_init, and then ask
// about records that are mostly altered copies of table rows. Those settings are shared by the
// whole process, so a case has to call start before it relies on a list.
const msg_record& rec_of(msg_id id) { return g_msg_table[msg_index(static_cast<int>(id))]; }

// Searches by the shown number, which differs from the positional id wherever a block has gaps. A
// miss is recorded as a failure without stopping the test, and record 0 is returned so that the
// reference stays valid; the comparisons that follow a miss therefore describe the wrong record.
const msg_record& rec_numbered(int number) {
  for (const msg_record& rec : g_msg_table) {
    if (rec.number == number) return rec;
  }
  ADD_FAILURE() << "no record #" << number;
  return g_msg_table[0];
}

// Takes a new library string and frees it; "(null)" stands for a null result.
std::string take(char* s) {
  if (s == nullptr) return "(null)";
  std::string r = s;
  std::free(s);
  return r;
}

// Starts the library afresh with the given lists (numbers shown, standard error).
void start(const std::string& enable, const std::string& error = "",
           const std::string& warning = "", const std::string& remark = "") {
  // Assigning a fresh object first clears whatever the previous case left in the settings. The
  // lists are filled in before msg_init runs, so the library starts with them in place.
  g_msg_settings = msg_settings{};
  g_msg_settings.enable_list = enable;
  g_msg_settings.error_list = error;
  g_msg_settings.warning_list = warning;
  g_msg_settings.remark_list = remark;
  msg_init();
}

class MessagesTest : public ::testing::Test {
 protected:
  // The tests call start many times without a matching msg_fini. Restarting with empty lists and
  // then finishing keeps the last case's lists from reaching the next test.
  void TearDown() override {
    start("");
    msg_fini();
  }
};

TEST(MessageTable, BlocksNumbersAndIds) {
  // The blocks below add up to 62 + 47 + 393 = 502 records, and the loops index the table without
  // another bounds check. A different count must therefore stop the test here.
  ASSERT_EQ(g_msg_count, 502);
  struct block {
    uint32_t catalog;
    int count;
    int first;
    int last;
  };
  // The columns are catalog, record count, first number and last number. The middle block is
  // dense, 47 records for 13000 to 13046, while the other two have gaps: 62 records spread over 79
  // numbers and 393 over 449. The block with the highest numbers comes first, so the table as a
  // whole is not sorted.
  const block blocks[] = {{19, 62, 28000, 28078}, {5, 47, 13000, 13046}, {2, 393, 10000, 10448}};
  int i = 0;
  for (const block& b : blocks) {
    EXPECT_EQ(g_msg_table[i].number, b.first);
    // The index i runs on through the three blocks while k restarts in each. The first record of a
    // block is thus never compared with the last of the one before, where 13000 after 28078 would
    // fail the rising check.
    for (int k = 0; k < b.count; ++k, ++i) {
      const msg_record& rec = g_msg_table[i];
      EXPECT_EQ(rec.catalog, b.catalog) << rec.id;
      // Shown numbers rise within a block and stay in the catalog's range.
      if (k > 0) {
        EXPECT_GT(rec.number, g_msg_table[i - 1].number) << rec.id;
      }
      EXPECT_GE(rec.number, g_diag_component_ranges[b.catalog].low);
      EXPECT_LE(rec.number, g_diag_component_ranges[b.catalog].high);
      EXPECT_EQ(rec.enabled, 1u) << rec.id;
      EXPECT_STRNE(rec.text, "") << rec.id;
      EXPECT_LE(rec.level, 6u);
      EXPECT_GE(rec.severity, 1u);
      EXPECT_LE(rec.severity, 10u);
    }
    // Here i already stands one past the block, so its last record is at i - 1.
    EXPECT_EQ(g_msg_table[i - 1].number, b.last);
  }
  std::set<int> numbers;
  std::set<std::string> ids;
  for (const msg_record& rec : g_msg_table) {
    // The second member of insert's result is false for a value already in the set, so a duplicate
    // is reported even when the two records lie in different blocks. Unique numbers are also what
    // lets rec_numbered stop at its first match.
    EXPECT_TRUE(numbers.insert(rec.number).second) << rec.number;
    EXPECT_TRUE(ids.insert(rec.id).second) << rec.id;
    if (std::string(rec.id) != "ignoring_unknown_option1") {
      EXPECT_STREQ(rec.alt_text, "") << rec.id;
    }
  }
  EXPECT_STREQ(rec_numbered(10006).alt_text,
               "option '%s%s' is not a recognized option; ignoring");
}

TEST(MessageTable, RecordsAsListed) {
  struct Case {
    int number;
    const char* id;
    unsigned groups;
    unsigned severity;
    unsigned level;
    const char* wgroup;
    const char* text;
  };
  // The rows sample the three blocks, including the first and last record of each. In several of
  // them the text is the id itself, which is the expected content of those records.
  const Case cases[] = {
      {28000, "VER_WIN_ONDREL_TEMPLATE", MSG_GROUP_INTERNAL, SEVERITY_KIND_TEXT, 0, "",
       "VER_WIN_ONDREL_TEMPLATE"},
      {28003, "VER_CLASSIC_TEMPLATE", MSG_GROUP_INTERNAL, SEVERITY_KIND_TEXT, 0, "",
       "%s %s for applications running on %s%s, Version %s Build %s"},
      {28017, "VER_CPP_COMPILER", MSG_GROUP_INTERNAL | MSG_GROUP_PRODUCT_NAME,
       SEVERITY_KIND_TEXT, 0, "", "Ulmora Vexl++/C++ Compiler"},
      {28070, "VER_ORKASLET", MSG_GROUP_INTERNAL | MSG_GROUP_PRODUCT_NAME, SEVERITY_KIND_TEXT, 0,
       "", "VER_ORKASLET"},
      {13000, "DIAG_not_open_catalog", 0, SEVERITY_KIND_WARNING, 4, "", "DIAG_not_open_catalog"},
      {13008, "DIAG_output_file_not_opened", 0, SEVERITY_KIND_ERROR, 0, "",
       "could not open file '%s' for diagnostic output, reverting to stderr"},
      {13016, "DIAG_severity_error_catastrophic", 0, SEVERITY_KIND_TEXT, 0, "",
       "catastrophic error"},
      {13024, "DIAG_opt_report_filter_parse_error1", 0, SEVERITY_KIND_REMARK, 0, "",
       "DIAG_opt_report_filter_parse_error1"},
      {13046, "DIAG_system_locale_unsupported", 0, SEVERITY_KIND_WARNING, 5, "",
       "DIAG_system_locale_unsupported"},
      {10006, "ignoring_unknown_option1", MSG_GROUP_DRIVER, SEVERITY_KIND_WARNING, 0,
       "option-ignored", "ignoring unknown option '%s%s'"},
      {10023, "fatal_msg_format", MSG_GROUP_DRIVER | MSG_GROUP_INTERNAL, SEVERITY_KIND_WARNING, 0,
       "", "%s (%s, line %d)"},
      {10044, "internal_error", MSG_GROUP_DRIVER | MSG_GROUP_INTERNAL, SEVERITY_KIND_TEXT, 0, "",
       "internal error"},
      {10081, "uxsig_segv", MSG_GROUP_DRIVER | MSG_GROUP_INTERNAL, SEVERITY_KIND_TEXT, 0, "",
       "segmentation violation"},
      {10122, "overriding_option1arg2_with_option3arg4", MSG_GROUP_DRIVER, SEVERITY_KIND_WARNING,
       0, "overriding-t-option", "overriding '%s%s%s' with '%s%s%s'"},
      {10266, "package_match_not_found", 0, SEVERITY_KIND_WARNING, 0, "",
       "package_match_not_found"},
      {10278, "galvisk_env_var_not_set", 0, SEVERITY_KIND_REMARK, 0, "",
       "galvisk_env_var_not_set"},
      {10313, "kvlc_gcc_symbolic_link", MSG_GROUP_DRIVER, SEVERITY_KIND_ERROR, 0, "",
       "The Korva Compiler is symbolically linked to \"%s\", please remove link"},
      {10375, "env_var_overriding", MSG_GROUP_DRIVER, SEVERITY_KIND_WARNING, 3, "",
       "option environment variable set and may override current command line options"},
      {10421, "wrapper_deprecated_opt", MSG_GROUP_DRIVER, SEVERITY_KIND_REMARK, 0, "deprecated",
       "wrapper_deprecated_opt"},
      {10432, "compilertype", MSG_GROUP_DRIVER | MSG_GROUP_INTERNAL, SEVERITY_KIND_TEXT, 0, "",
       "compilertype: %s"},
      {10447, "linker_not_found", MSG_GROUP_DRIVER, SEVERITY_KIND_ERROR, 0, "",
       "linker_not_found"},
      {10448, "input_file_same_as_output_file", MSG_GROUP_DRIVER, SEVERITY_KIND_ERROR, 0, "",
       "input file '%s' is the same as output file '%s'"},
  };
  for (const Case& c : cases) {
    const msg_record& rec = rec_numbered(c.number);
    SCOPED_TRACE(c.number);
    EXPECT_STREQ(rec.id, c.id);
    // The whole mask is compared, so a group bit too many fails just as a missing one does.
    EXPECT_EQ(rec.groups, c.groups);
    EXPECT_EQ(rec.severity, c.severity);
    EXPECT_EQ(rec.level, c.level);
    EXPECT_STREQ(rec.wgroup, c.wgroup);
    EXPECT_STREQ(rec.text, c.text);
  }
}

TEST(MessageTable, PositionalIds) {
  // The enum's value is the catalog's low number plus the record's place in its block, and
  // msg_index takes it back to the record, before and after the library is started.
  for (int pass = 0; pass < 2; ++pass) {
    // Index of the first record of the current block, moved forward whenever the catalog changes.
    // The place in the block is then i - first: record 62 opens the second block, so its place is
    // 0 and its positional id is that catalog's low number.
    int first = 0;
    for (int i = 0; i < g_msg_count; ++i) {
      if (i > 0 && g_msg_table[i].catalog != g_msg_table[i - 1].catalog) first = i;
      const int positional = g_diag_component_ranges[g_msg_table[i].catalog].low + (i - first);
      EXPECT_EQ(msg_detail::positional(i), positional);
      EXPECT_EQ(msg_index(positional), i) << g_msg_table[i].id;
    }
    // The first pass ends by starting the library, so the second repeats the same checks with it
    // running. The start made by the second pass is closed by the msg_fini after the loop.
    start("");
  }
  msg_fini();
  EXPECT_EQ(static_cast<int>(msg_id::DIAG_diag_id_not_found), 13005);
  EXPECT_EQ(rec_of(msg_id::DIAG_diag_id_not_found).number, 13005);
  EXPECT_EQ(static_cast<int>(msg_id::driver_out_of_memory), 10025);
  // After the gap 10050-10069 the two numbers differ.
  EXPECT_EQ(rec_of(msg_id::argument_file_nesting_level_exceeded).number, 10162);
  // The gap 10050-10069 leaves out 20 numbers, and 10162 - 20 = 10142. Code that needs the number
  // a user sees must read it from the record and not cast the enum.
  EXPECT_EQ(static_cast<int>(msg_id::argument_file_nesting_level_exceeded), 10142);
  // A positional id past its block lands in the next block; one below every table block
  // gives record 0.
  EXPECT_STREQ(g_msg_table[msg_index(28062)].id, "DIAG_not_open_catalog");
  EXPECT_EQ(msg_index(5), 0);
}

TEST(MessageTable, IndexPastTheTableEndsTheRun) {
  msg_record rec;
  // With 502 records the last valid index is 501. The record is copied into the caller's variable.
  msg_record_at(g_msg_count - 1, rec);
  EXPECT_STREQ(rec.id, "input_file_same_as_output_file");
  // The exit happens in a child process, so the test run goes on, and the pattern is matched
  // against the child's standard error. The number 502 in the message is the index asked for,
  // while 13005 is the number of the message that reports it.
  EXPECT_EXIT(msg_record_at(g_msg_count, rec), testing::ExitedWithCode(1),
              "error #13005: diagnostic with id #502 not found");
  // A positional id far past the driver block lands beyond the table.
  EXPECT_EXIT(msg_text(static_cast<msg_id>(10999)), testing::ExitedWithCode(1),
              "diagnostic with id #[0-9]+ not found");
}

TEST(MessageTable, Conversions) {
  struct Case {
    std::string got;
    const char* want;
  };
  // The library calls run while this array is being built, and take turns a null result into
  // "(null)" so that misses compare like other strings. The number 10050 falls in a gap of the
  // driver block. Group names carry a leading W before the record's wgroup; "W" alone finds
  // nothing although many records have an empty wgroup.
  const Case cases[] = {
      {take(msg_id_to_number("driver_out_of_memory")), "10025"},
      {take(msg_id_to_number("VER_PRO")), "28078"},
      {take(msg_id_to_number("no_such_message")), "(null)"},
      {take(msg_number_to_id("10162")), "argument_file_nesting_level_exceeded"},
      {take(msg_number_to_id("13008")), "DIAG_output_file_not_opened"},
      {take(msg_number_to_id("10050")), "(null)"},
      {take(msg_number_to_id("abc")), "(null)"},
      {take(du_diag_number_to_id("10006")), "ignoring_unknown_option1"},
      {take(du_diag_id_to_number("ignoring_unknown_option1")), "10006"},
      {take(msg_group_numbers("Wdeprecated")),
       "10009,10010,10279,10323,10339,10411,10412,10421,10422,10435"},
      {take(du_diag_group_numbers("Woverriding-t-option")), "10120,10121,10122,10123"},
      {take(msg_group_numbers("Wunused-command-line-argument")), "10329"},
      {take(msg_group_numbers("Wno-such-group")), "(null)"},
      {take(msg_group_numbers("W")), "(null)"},
      {take(msg_text(msg_id::internal_error)), "internal error"},
      {take(du_msg_text(msg_id::uxsig_user_def_1)), "user defined signal 1"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.got, c.want);
  // A null first argument counts as an empty start. The inner result goes straight into the outer
  // call, and take frees just the final string.
  EXPECT_EQ(take(msg_append(msg_append(nullptr, "ab"), "cd")), "abcd");
  EXPECT_TRUE(msg_is_product_name(msg_id::VER_LLVM_COMPILER));
  EXPECT_FALSE(msg_is_product_name(msg_id::VER_BUILT));
}

TEST(MessageTable, ValidListItems) {
  struct Case {
    const char* item;
    int valid;
  };
  // A number is accepted without a look at the table, so 99999 passes although no record has it,
  // but 0 does not. Keywords must match in case, as "Warn" shows, while level names may be in
  // mixed case. Levels run from 0 to 6, and "level10" is refused instead of being read as level 1.
  const Case cases[] = {
      {"10162", 1},   {"99999", 1},  {"0", 0},          {"warn", 1},        {"error", 1},
      {"remark", 1},  {"all", 1},    {"driver", 1},     {"vec_optreport", 1}, {"vec", 1},
      {"openmp", 1},  {"product_name", 1}, {"level0", 1}, {"LeVeL6", 1},    {"level7", 0},
      {"level10", 0}, {"level", 0},  {"ignoring_unknown_option1", 1},     {"Warn", 0},
      {"", 0},        {"bogus", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(msg_is_valid_item(c.item), c.valid) << c.item;
}

TEST(MessageTable, SplitList) {
  using list = std::vector<std::string>;
  struct Case {
    const char* text;
    list want;
  };
  // A backslash before a comma keeps the item together and stays in the text. Empty items at the
  // start or in the middle are kept, but a comma at the very end closes the last item without
  // opening another: "a," gives one item and "a,," gives two.
  const Case cases[] = {
      {"a,b", {"a", "b"}},
      {"a\\,b,c", {"a\\,b", "c"}},
      {"a,,b", {"a", "", "b"}},
      {",a", {"", "a"}},
      {"a,", {"a"}},
      {"a,,", {"a", ""}},
      {"", {}},
      {nullptr, {}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(msg_split_list(c.text), c.want) << (c.text ? c.text : "null");
  }
  // A long list loses no item (the arrays of old had room for 127).
  std::string many;
  // The text ends in a comma, which by the rule above adds no 301st item.
  for (int i = 0; i < 300; ++i) many += "E:" + std::to_string(10000 + i) + ",";
  const list items = msg_split_list(many.c_str());
  ASSERT_EQ(items.size(), 300u);
  EXPECT_EQ(items.back(), "E:10299");
}

TEST_F(MessagesTest, EnableItemPrefixes) {
  struct Case {
    const char* item;
    int value;
    int insensitive;
    bool reports;
  };
  const Case cases[] = {
      {"E:10006", 1, 0, false}, {"D:warn", 0, 0, false}, {"EI:x", 1, 1, false},
      {"DI:x", 0, 1, false},    {"X:10006", 0, 0, true}, {"10006", 0, 0, true},
  };
  for (const Case& c : cases) {
    // The starting value -1 is no valid answer, so the check below proves that the flag is written
    // in each case, also when the item is refused.
    int insensitive = -1;
    // A refused item returns 0, the same value as a disable item. The message on standard error is
    // what tells the two apart, so the output is captured separately for each case.
    testing::internal::CaptureStderr();
    EXPECT_EQ(msg_parse_enable_item(c.item, &insensitive), c.value) << c.item;
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(insensitive, c.insensitive) << c.item;
    EXPECT_EQ(err, c.reports ? "error #13004: improper enable/disable argument\n" : "") << c.item;
  }
}

TEST_F(MessagesTest, SeverityResolution) {
  struct Case {
    const char* error;
    const char* warning;
    const char* remark;
    int number;
    unsigned severity;  // severity handed in (the record's or an override)
    unsigned want;
  };
  // Severities 7 and 9 stay apart from the others: a matching error list turns 7 into 3, a warning
  // list turns 9 into 7 and a remark list turns 7 into 9. The other severities in these rows
  // become 1, 6 or 8 under the same lists. A keyword in the error list gives way to a record's
  // number or id in a later list, but when both lists name the record the error list wins.
  const Case cases[] = {
      {"", "", "", 10006, 6, 6},
      {"warn", "", "", 10006, 6, 1},
      {"warn", "", "", 10006, 7, 3},           // command-line warning to command-line error
      {"warn", "10006", "", 10006, 6, 6},      // the warning list naming it keeps it a warning
      {"warn", "", "ignoring_unknown_option1", 10006, 6, 8},
      {"10006", "", "", 10006, 6, 1},
      {"all", "", "", 10006, 8, 1},
      {"", "error", "", 10275, 1, 6},
      {"", "10275", "", 10275, 5, 6},          // a catastrophic error listed as a warning
      {"", "", "error", 10275, 4, 8},
      {"", "", "warn", 10006, 7, 9},
      {"remark", "", "", 10278, 8, 1},
      {"", "remark", "", 10278, 9, 7},
      {"10006", "10006", "", 10006, 6, 1},     // the error list is asked first
      {"all", "", "", 28000, 10, 1},
  };
  for (const Case& c : cases) {
    start("", c.error, c.warning, c.remark);
    // A copy is changed here, so the severity under test never reaches the shared table.
    msg_record rec = rec_numbered(c.number);
    rec.severity = c.severity;
    EXPECT_EQ(msg_resolve_severity(c.severity, rec), c.want)
        << c.error << "|" << c.warning << "|" << c.remark << " #" << c.number;
  }
  // These go through the table's own severities. The unknown-option warning is raised to 1 by the
  // keyword, and the symbolic-link message, already an error, keeps its 1.
  start("", "warn");
  EXPECT_EQ(msg_severity(msg_id::ignoring_unknown_option1), 1u);
  EXPECT_EQ(msg_severity(msg_id::core_dumped), 1u);
  EXPECT_EQ(msg_severity(msg_id::kvlc_gcc_symbolic_link), 1u);
}

TEST_F(MessagesTest, EnabledTest) {
  struct Case {
    const char* enable;
    const char* error;
    int number;
    int enabled;
  };
  // An item naming the record decides over keyword items in either order: "D:warn,E:10006" shows
  // it and "E:warn,D:10006" hides it. For records of level 3 and up the enabled level must be at
  // least their own, so 10375 stays hidden with level2 and appears with level3 or LEVEL6. Being
  // named in the enable or error list shows such a record whatever its level. The EI and DI items
  // leave record 10006 at its default here.
  const Case cases[] = {
      {"", "", 10006, 1},
      {"D:10006", "", 10006, 0},
      {"D:ignoring_unknown_option1", "", 10006, 0},
      {"D:10006,E:warn", "", 10006, 0},  // once named, keyword items are skipped
      {"E:warn,D:10006", "", 10006, 0},
      {"D:warn,E:10006", "", 10006, 1},
      {"D:warn", "", 10006, 0},
      {"D:warn", "10006", 10006, 0},     // "warn" goes by the record's own severity
      {"D:error", "10006", 10006, 0},
      {"D:all", "", 10006, 0},
      {"D:all", "", 10313, 0},
      {"D:all", "", 13008, 0},
      {"D:driver", "", 10006, 0},
      {"D:driver", "", 13008, 1},
      {"D:diag", "", 13008, 0},
      {"D:internal", "", 10044, 0},
      {"D:internal", "", 10006, 1},
      {"D:version", "", 28000, 0},
      {"D:remark", "", 10278, 0},
      {"D:level0", "", 10006, 0},
      {"D:level3", "", 10278, 0},        // level 3 also reaches remarks
      {"D:level3", "", 10006, 1},
      {"EI:10006", "", 10006, 1},
      {"DI:10006", "", 10006, 1},
      {"E:level3", "", 10375, 1},
      {"", "", 10375, 0},                // level 3 records are hidden by default
      {"E:level2", "", 10375, 0},
      {"E:LEVEL6", "", 10375, 1},
      {"", "env_var_overriding", 10375, 1},
      {"E:10375", "", 10375, 1},
      {"D:level3,E:10375", "", 10375, 1},
      {"", "", 13000, 0},                // level 4
      {"E:level4", "", 13000, 1},
  };
  for (const Case& c : cases) {
    start(c.enable, c.error);
    EXPECT_EQ(msg_enabled(rec_numbered(c.number)), c.enabled)
        << c.enable << " / " << c.error << " #" << c.number;
  }
}

TEST_F(MessagesTest, ProtectedSeveritiesAndHiddenGroups) {
  // Naming a record cannot hide severities 2 to 5; a keyword item can.
  msg_record rec = rec_numbered(10313);
  for (unsigned severity : {2u, 3u, 4u, 5u}) {
    // The local copy takes on each severity in turn while its number and id stay fixed, so the
    // severity is the one thing that changes between rounds.
    rec.severity = severity;
    start("D:10313");
    EXPECT_EQ(msg_enabled(rec), 1) << severity;
    start("D:kvlc_gcc_symbolic_link");
    EXPECT_EQ(msg_enabled(rec), 1) << severity;
    start("D:error");
    EXPECT_EQ(msg_enabled(rec), 0) << severity;
  }
  // The counter-check: as a plain error the same record is hidden by its number, so the protection
  // above comes from the severity.
  rec.severity = SEVERITY_KIND_ERROR;
  start("D:10313");
  EXPECT_EQ(msg_enabled(rec), 0);

  // Records of the openmp, par and vec groups show only when a list names them (the enable
  // list included).
  msg_record vec = rec_numbered(10006);
  // The table gives this record the driver group alone, and with empty lists it is shown. Adding
  // the vec bit to a copy therefore isolates what that group does.
  vec.groups |= MSG_GROUP_VEC;
  start("");
  EXPECT_EQ(msg_enabled(vec), 0);
  start("E:vec");
  EXPECT_EQ(msg_enabled(vec), 1);
  start("", "", "10006");
  EXPECT_EQ(msg_enabled(vec), 1);
}

TEST_F(MessagesTest, ListHasAndAllSkipsReports) {
  const std::vector<std::string> items = {"all"};
  msg_record rec = rec_numbered(10006);
  EXPECT_EQ(msg_list_has(items, rec), 1);
  rec.catalog = 9;  // an optimization-report component
  EXPECT_EQ(msg_list_has(items, rec), 0);
  rec.catalog = 31;
  EXPECT_EQ(msg_list_has(items, rec), 0);
  // The catalog is still 31 here, so naming a record reaches it even where "all" does not. A
  // number is read from the leading digits, which is why "10006x" matches, but an id must match in
  // full.
  EXPECT_EQ(msg_list_has({"10006"}, rec), 1);
  EXPECT_EQ(msg_list_has({"10006x"}, rec), 1);
  EXPECT_EQ(msg_list_has({"ignoring_unknown_option1"}, rec), 1);
  EXPECT_EQ(msg_list_has({"ignoring_unknown_option"}, rec), 0);
}

TEST_F(MessagesTest, EmitResultAndCount) {
  testing::internal::CaptureStderr();
  start("D:10006");
  // A disabled message prints nothing, yet the result still carries its severity with the disabled
  // bit added. Callers have to mask that bit before comparing severities.
  EXPECT_EQ(msg_emit(0, "kvc", -1, -1, msg_id::ignoring_unknown_option1, "-", "zz"),
            SEVERITY_KIND_WARNING | MSG_RESULT_DISABLED);
  // Forced: printed although disabled, and the result still says disabled.
  EXPECT_EQ(msg_emit(MSG_MODE_FORCE_SHOW | SEVERITY_KIND_ERROR, "kvc", 7, -1,
                     msg_id::ignoring_unknown_option1, "-", "zz"),
            SEVERITY_KIND_ERROR | MSG_RESULT_DISABLED);
  EXPECT_EQ(msg_emit(MSG_MODE_DISABLED_BY_DEFAULT, nullptr, -1, -1, msg_id::could_not_remove_file,
                     "f"),
            SEVERITY_KIND_ERROR | MSG_RESULT_DISABLED);
  EXPECT_EQ(msg_emit(SEVERITY_KIND_ERROR_INTERNAL, nullptr, -1, -1, msg_id::could_not_remove_file,
                     "f"),
            SEVERITY_KIND_ERROR_INTERNAL);
  // The count is 1 although two messages were printed, so it is not a count of printed lines.
  EXPECT_EQ(msg_fini(), 1);
  // The line number appears in brackets after the name, a null name leaves the prefix out, and the
  // internal error is printed without a message number. The two hidden messages leave no trace.
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "kvc(7): error #10006: ignoring unknown option '-zz'\n"
            "internal error: Could not remove 'f'\n");
  testing::internal::CaptureStderr();
  // A new start after msg_fini begins from a count of zero. The single warning is printed but not
  // counted, so msg_fini returns 0.
  start("");
  msg_emit(0, nullptr, -1, -1, msg_id::ignoring_unknown_option1, "-", "a");
  EXPECT_EQ(msg_fini(), 0);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "warning #10006: ignoring unknown option '-a'\n");
}

}  // namespace
