// The option matcher: row order and abbreviations, the second lower-case scan, the "--" retry,
// argument kinds and value classes, availability and dispositions, and the failure messages;
// over a small fixture table and over the real one.
#include "cmdline/matcher.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "options/options.h"
#include "pipeline/pass.h"
#include "support/text.h"

namespace {

// Feeds option spellings, written without their leading dash, to cmdl_match_option and checks the
// row index, value, separator, use of the next item and text on standard error that come back. The
// Matcher fixture turns row_spec entries into option_row records, installs them with
// cmdl_set_match_table and removes them again in TearDown, after which RealTable and real_match
// read row indexes against g_option_table. The matcher also depends on globals for driver family,
// pass, offload mode, platform bits and collecting mode, so each test sets these before it
// matches. The Reachability tests take the real rows, build sample spellings from each row's
// argument kind and check that the matcher returns that same index.
option_handler_status record_handler(const char*, int) { return OPTION_HANDLER_STATUS_OK; }

// Entries in k_fixture are filled by position, so the order of these fields is part of the table:
// the last number in the "pe" entry lands in excluded as 16, and the one in "pr" lands in required
// as 128. The defaults describe a plain option without argument that is accepted in both driver
// families and in a device pass, which is why "M" needs only its name.
struct row_spec {
  const char* name;
  const char* keyword = "";
  option_match_kind match = OPTION_MATCH_KIND_PREFIX;
  option_arg_kind arg = OPTION_ARG_KIND_NONE;
  option_value_class value_class = OPTION_VALUE_CLASS_NONE;
  option_disposition_kind disposition = OPTION_DISPOSITION_KIND_NORMAL;
  option_availability_kind availability = OPTION_AVAILABILITY_KIND_BOTH;
  uint32_t required = 0;
  uint32_t excluded = 0;
  uint32_t flags = OPTION_FLAG_KIND_DEVICE;
};

// The record starts value-initialised, so a field not copied here is zero. The lengths come from
// strlen and leave out the terminating null, so "MMD" gets name_len 3.
option_row make_row(const row_spec& s) {
  option_row r{};
  r.name = s.name;
  r.name_len = static_cast<int32_t>(std::strlen(s.name));
  r.keyword = s.keyword;
  r.keyword_len = static_cast<int32_t>(std::strlen(s.keyword));
  // The empty first and last entries get the no-op handler; a row with a name gets one that
  // reports success.
  r.handler = s.name[0] == '\0' ? opt_h_noop : record_handler;
  r.value_class = s.value_class;
  r.match = s.match;
  r.arg_kind = s.arg;
  r.disposition = s.disposition;
  r.availability = s.availability;
  r.required_platforms = s.required;
  r.excluded_platforms = s.excluded;
  r.flags = s.flags;
  return r;
}

constexpr auto ANY = OPTION_VALUE_CLASS_ANY;
constexpr auto NUM = OPTION_VALUE_CLASS_NUMBER;

// Grouped by first character, longer spellings before their prefixes, like the real table.
const std::vector<row_spec> k_fixture = {
    {""},
    {"-shared", "", OPTION_MATCH_KIND_ABBREV},
    {"-static", "", OPTION_MATCH_KIND_ABBREV},
    {"MMD"},
    {"MM"},
    {"M"},
    {"N"},
    {"T", "", OPTION_MATCH_KIND_PREFIX, OPTION_ARG_KIND_REQ_EITHER, ANY},
    {"a1", "", OPTION_MATCH_KIND_PREFIX, OPTION_ARG_KIND_OPT_ATTACHED, ANY},
    {"a2", "", OPTION_MATCH_KIND_PREFIX, OPTION_ARG_KIND_OPT_SEPARATE, ANY},
    {"a3", "", OPTION_MATCH_KIND_PREFIX, OPTION_ARG_KIND_OPT_EITHER, ANY},
    {"a4", "", OPTION_MATCH_KIND_PREFIX, OPTION_ARG_KIND_REQ_ATTACHED, ANY},
    {"a5", "", OPTION_MATCH_KIND_PREFIX, OPTION_ARG_KIND_REQ_SEPARATE, ANY},
    {"a6", "", OPTION_MATCH_KIND_PREFIX, OPTION_ARG_KIND_REQ_EITHER, ANY},
    {"cl", "", OPTION_MATCH_KIND_PREFIX, OPTION_ARG_KIND_NONE, OPTION_VALUE_CLASS_NONE,
     OPTION_DISPOSITION_KIND_NORMAL, OPTION_AVAILABILITY_KIND_CLASSIC_ONLY},
    {"d10", "", OPTION_MATCH_KIND_PREFIX, OPTION_ARG_KIND_NONE, OPTION_VALUE_CLASS_NONE,
     OPTION_DISPOSITION_KIND_ONLY_64BIT},
    {"d11", "", OPTION_MATCH_KIND_PREFIX, OPTION_ARG_KIND_NONE, OPTION_VALUE_CLASS_NONE,
     OPTION_DISPOSITION_KIND_ONLY_32BIT},
    {"d0", "", OPTION_MATCH_KIND_PREFIX, OPTION_ARG_KIND_NONE, OPTION_VALUE_CLASS_NONE,
     OPTION_DISPOSITION_KIND_IGNORE},
    {"d1", "", OPTION_MATCH_KIND_PREFIX, OPTION_ARG_KIND_NONE, OPTION_VALUE_CLASS_NONE,
     OPTION_DISPOSITION_KIND_UNSUPPORTED_REMARK},
    {"d2", "", OPTION_MATCH_KIND_PREFIX, OPTION_ARG_KIND_NONE, OPTION_VALUE_CLASS_NONE,
     OPTION_DISPOSITION_KIND_UNSUPPORTED_WARNING},
    {"d4", "", OPTION_MATCH_KIND_PREFIX, OPTION_ARG_KIND_NONE, OPTION_VALUE_CLASS_NONE,
     OPTION_DISPOSITION_KIND_DEPRECATED},
    {"d5", "", OPTION_MATCH_KIND_PREFIX, OPTION_ARG_KIND_REQ_ATTACHED, ANY,
     OPTION_DISPOSITION_KIND_DEPRECATED_USE_Q},
    {"d6", "", OPTION_MATCH_KIND_PREFIX, OPTION_ARG_KIND_NONE, OPTION_VALUE_CLASS_NONE,
     OPTION_DISPOSITION_KIND_DEPRECATED_IF_FLAG},
    {"d7", "", OPTION_MATCH_KIND_PREFIX, OPTION_ARG_KIND_NONE, OPTION_VALUE_CLASS_NONE,
     OPTION_DISPOSITION_KIND_FATAL_UNSUPPORTED},
    {"d8", "", OPTION_MATCH_KIND_PREFIX, OPTION_ARG_KIND_NONE, OPTION_VALUE_CLASS_NONE,
     OPTION_DISPOSITION_KIND_FATAL_USE_Q},
    {"dev", "", OPTION_MATCH_KIND_PREFIX, OPTION_ARG_KIND_NONE, OPTION_VALUE_CLASS_NONE,
     OPTION_DISPOSITION_KIND_NORMAL, OPTION_AVAILABILITY_KIND_BOTH, 0, 0, OPTION_FLAG_KIND_NONE},
    {"frtti"},
    {"i_use-x"},
    {"ipo_obj"},
    {"key7", "kw", OPTION_MATCH_KIND_PREFIX, OPTION_ARG_KIND_KEYWORD_EITHER, ANY},
    {"key8", "kw", OPTION_MATCH_KIND_PREFIX, OPTION_ARG_KIND_KEYWORD_ATTACHED, ANY},
    {"key9", "kw", OPTION_MATCH_KIND_PREFIX, OPTION_ARG_KIND_KEYWORD_SEPARATE, ANY},
    {"kp10", "kw", OPTION_MATCH_KIND_PREFIX, OPTION_ARG_KIND_KEYWORD_PREFIX_ATTACHED, ANY},
    {"kp11", "kw", OPTION_MATCH_KIND_PREFIX, OPTION_ARG_KIND_KEYWORD_PREFIX_SEPARATE, ANY},
    {"kp12", "kw", OPTION_MATCH_KIND_PREFIX, OPTION_ARG_KIND_KEYWORD_PREFIX_EITHER, ANY},
    {"kq", "kw", OPTION_MATCH_KIND_PREFIX, OPTION_ARG_KIND_KEYWORD_EITHER, ANY},
    {"kq", "", OPTION_MATCH_KIND_PREFIX, OPTION_ARG_KIND_OPT_ATTACHED, ANY},
    {"mCG_x"},
    {"n", "", OPTION_MATCH_KIND_PREFIX, OPTION_ARG_KIND_REQ_ATTACHED, NUM},
    {"notraceback", "", OPTION_MATCH_KIND_ABBREV_NOCASE},
    {"ol", "", OPTION_MATCH_KIND_PREFIX, OPTION_ARG_KIND_REQ_EITHER,
     OPTION_VALUE_CLASS_OPTION_LIKE},
    {"pe", "", OPTION_MATCH_KIND_PREFIX, OPTION_ARG_KIND_NONE, OPTION_VALUE_CLASS_NONE,
     OPTION_DISPOSITION_KIND_NORMAL, OPTION_AVAILABILITY_KIND_BOTH, 0, 16},
    {"pr", "", OPTION_MATCH_KIND_PREFIX, OPTION_ARG_KIND_NONE, OPTION_VALUE_CLASS_NONE,
     OPTION_DISPOSITION_KIND_NORMAL, OPTION_AVAILABILITY_KIND_BOTH, 128},
    {"sTdIn"},
    {"x", "c", OPTION_MATCH_KIND_PREFIX, OPTION_ARG_KIND_KEYWORD_EITHER, ANY},
    {"x", "c++", OPTION_MATCH_KIND_PREFIX, OPTION_ARG_KIND_KEYWORD_EITHER, ANY},
    {"x", "", OPTION_MATCH_KIND_PREFIX, OPTION_ARG_KIND_REQ_ATTACHED, ANY},
    {""},
};

// Keeps the order of k_fixture, because the position of an entry becomes the row index and decides
// which of several fitting rows is tried first.
std::vector<option_row> build_fixture() {
  std::vector<option_row> rows;
  for (const row_spec& s : k_fixture) rows.push_back(make_row(s));
  return rows;
}

// No output when nothing is expected, else output that holds the expected piece.
void expect_message(const std::string& messages, const char* expected) {
  // The empty case needs its own branch: find("") succeeds on any text, so an unexpected message
  // would otherwise pass unnoticed.
  if (expected[0] == '\0')
    EXPECT_EQ(messages, "");
  else
    EXPECT_NE(messages.find(expected), std::string::npos) << messages;
}

// A result copied out of the matcher's out-parameters, so that the tests compare strings instead
// of indexes, which would shift whenever a row is added.
struct match_result {
  std::string row;  // name and keyword of the resulting row, "" for row 0
  std::string value;
  char separator = 0;
  int last = 0;
  std::string messages;
};

class Matcher : public ::testing::Test {
 protected:
  // Puts the globals that the matcher reads into a known state, since an earlier test may have
  // changed them, and then installs the fixture table.
  void SetUp() override {
    g_driver_family = DRIVER_FAMILY_KIND_LLVM;
    opt_reset_defaults();
    // Bits 16 and 128 are absent, so "pe", which excludes 16, is accepted and "pr", which requires
    // 128, is refused until a test adds the bits.
    g_platform_mask = 1 | 2 | 64 | 8192;  // the bits of a Linux/ELF run
    g_pass_state = PASS_STATE_KIND_INITIAL;
    g_offload_mode = OFFLOAD_MODE_KIND_NOT_GIVEN;
    g_collecting_passthrough = 0;
    g_current_arg_file = nullptr;
    // Classic-only options append to this list, and two tests expect exactly one entry in it.
    av_free(&g_unsupported_options);
    rows_ = build_fixture();
    // The matcher is handed a bare pointer and a count, so rows_ must not be resized or destroyed
    // while the table is installed.
    cmdl_set_match_table(rows_.data(), static_cast<int>(rows_.size()));
  }
  // Runs before rows_ is destroyed, so the table pointer is withdrawn while its storage still
  // exists. The globals are put back because the tests outside this fixture share them.
  void TearDown() override {
    cmdl_set_match_table(nullptr, 0);
    g_pass_state = PASS_STATE_KIND_INITIAL;
    g_offload_mode = OFFLOAD_MODE_KIND_NOT_GIVEN;
    g_collecting_passthrough = 0;
    g_platform_mask = 0;
  }

  // Wraps match_uncaptured in a capture of standard error. It suits only options for which the
  // matcher returns; one that ends the process would never reach the line that fetches the text.
  static match_result match(const char* text, const char* next = nullptr,
                            bool from_collected = false) {
    ::testing::internal::CaptureStderr();
    match_result m = match_uncaptured(text, next, from_collected);
    m.messages = ::testing::internal::GetCapturedStderr();
    return m;
  }
  // For runs that end the process: the death test reads standard error itself.
  static match_result match_uncaptured(const char* text, const char* next = nullptr,
                                       bool from_collected = false) {
    match_result m;
    // The index starts at -1, which no row has. Both -1 and 0 leave m.row empty, so an empty row
    // name means that no option row was chosen.
    int row = -1;
    const char* value = nullptr;
    cmdl_match_option(text, next, &row, &value, &m.separator, &m.last, from_collected);
    if (row > 0) {
      const option_row* r = cmdl_option_row(row);
      // The keyword is added because rows can share a name: the two "kq" rows come out as "kq kw"
      // and "kq".
      m.row = std::string(r->name) + (r->keyword[0] ? std::string(" ") + r->keyword : "");
    }
    // Keeps a null value apart from an empty one: "a2" followed by "-o" is accepted with the value
    // "", while a refused option shows "(null)". Building a std::string from a null pointer would
    // also be undefined.
    m.value = value == nullptr ? "(null)" : value;
    return m;
  }

  // Owns the rows for as long as the table is installed.
  std::vector<option_row> rows_;
};

// The texts lack the first dash of the command line, so "-shared" here stands for "--shared" and
// the empty text for a lone "-".
TEST_F(Matcher, TableOrderAndAbbreviations) {
  struct Case {
    const char* text;
    const char* row;
  };
  const Case cases[] = {
      {"MMD", "MMD"},
      {"MM", "MM"},
      {"M", "M"},  // longer spellings stand first
      {"-sh", "-shared"},
      {"-shared", "-shared"},  // abbreviation and full name
      {"-sta", "-static"},
      {"NoTraceback", "notraceback"},
      {"NOTRACE", "notraceback"},  // lower-case second scan
      {"", "sTdIn"},               // a lone dash is standard input
      {"-rtti", "frtti"},          // "--rtti" retried as "frtti"
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const match_result m = match(c.text);
    EXPECT_EQ(m.row, c.row);
    EXPECT_EQ(m.messages, "");
  }
  // "-s" begins both "-shared" and "-static", while "-sh" and "-sta" in the list above each fit
  // one row. The ambiguity ends the process, so the call runs in a death test and uses the variant
  // without capture.
  EXPECT_EXIT(match_uncaptured("-s"), ::testing::ExitedWithCode(1),
              "error: option '--s' is ambiguous");
  // A typed spelling longer than an abbreviation row's name is no abbreviation of it.
  EXPECT_NE(match("-sharedx").messages.find("#10006: ignoring unknown option '-fsharedx'"),
            std::string::npos);
}

// The separator tells how the value was joined: 0 for directly attached or no value, '=' or ':'
// for that character, and a space for a value taken from the next item.
TEST_F(Matcher, ArgumentKindsAttachedAndSeparate) {
  struct Case {
    const char* text;
    const char* next;
    const char* row;    // "" when refused
    const char* value;  // "(null)" when none
    char separator;
    int last;  // 1 when the next item was taken
    const char* message;
  };
  // Optional and required kinds treat the next item differently: "a2" leaves "-o" alone, but "a6"
  // takes "-v" because it must have an argument. For prefix keywords the text after the keyword
  // matters: "kp10kw=1" passes with the value "kw=1" and '=' as separator, although nothing stands
  // between name and keyword, while "kp10kwx" is refused.
  const Case cases[] = {
      {"a1", "x", "a1", "", 0, 0, ""},
      {"a1=v", nullptr, "a1", "v", '=', 0, ""},
      {"a1v", nullptr, "a1", "v", 0, 0, ""},
      {"a2", "v", "a2", "v", ' ', 1, ""},
      {"a2", "-o", "a2", "", 0, 0, ""},  // an option or a file name is not taken
      {"a2", "f.c", "a2", "", 0, 0, ""},
      {"a2v", nullptr, "", "(null)", 0, 0,
       "#10158: ignoring option '-a2'; argument must be separate"},
      {"a3:v", nullptr, "a3", "v", ':', 0, ""},
      {"a3", "v", "a3", "v", ' ', 1, ""},
      {"a4", "v", "", "(null)", 0, 0, "#10155: ignoring option '-a4'; argument required"},
      {"a4=v", "w", "a4", "v", '=', 0, ""},
      {"a5", "v", "a5", "v", ' ', 1, ""},
      {"a5", nullptr, "", "(null)", 0, 0, "#10155: ignoring option '-a5'; argument required"},
      {"a5=v", nullptr, "", "(null)", 0, 0, "#10158"},
      {"a6", "-v", "a6", "-v", ' ', 1, ""},
      {"a6v", nullptr, "a6", "v", 0, 0, ""},
      {"key7kw", nullptr, "key7 kw", "kw", 0, 0, ""},
      {"key7=kw", nullptr, "key7 kw", "kw", '=', 0, ""},
      {"key7", "kw", "key7 kw", "kw", ' ', 1, ""},
      {"key7", "zz", "", "(null)", 0, 1,
       "#10159: invalid argument for option '-key7'"},  // the word is consumed
      {"key7", nullptr, "", "(null)", 0, 0, "#10155"},
      {"key8kw", nullptr, "key8 kw", "kw", 0, 0, ""},
      {"key8", "kw", "", "(null)", 0, 0, "#10155"},
      {"key9", "kw", "key9 kw", "kw", ' ', 1, ""},
      {"key9kw", nullptr, "", "(null)", 0, 0, "#10158"},
      {"kp10kw=1", nullptr, "kp10 kw", "kw=1", '=', 0, ""},
      {"kp10kwx", nullptr, "", "(null)", 0, 0, "#10159"},
      {"kp11", "kw=2", "kp11 kw", "kw=2", ' ', 1, ""},
      {"kp12kw", nullptr, "kp12 kw", "kw", 0, 0, ""},
      {"kp12", "kw", "kp12 kw", "kw", ' ', 1, ""},
      // A keyword row that fails on the next item leaves it to the row that wins: an input
      // after "-kq" stays an input.
      {"kq", "a.c", "kq", "", 0, 0, ""},
      {"kq", "kw", "kq kw", "kw", ' ', 1, ""},
      {"MMx", nullptr, "", "(null)", 0, 0, "#10006: ignoring unknown option '-MMx'"},
      {"x", "c++", "x c++", "c++", ' ', 1, ""},
      {"xc", nullptr, "x c", "c", 0, 0, ""},
      {"x", nullptr, "", "(null)", 0, 0, "#10155: ignoring option '-x'; argument required"},
      {"T", "raceBack", "T", "raceBack", ' ', 1, ""},
      {"TraceBack", nullptr, "T", "raceBack", 0, 0,
       ""},  // the 'T' row takes it before the second scan
  };
  for (const Case& c : cases) {
    // The next item is part of the trace because the same text occurs several times, such as
    // "key7" with "kw", with "zz" and with nothing.
    SCOPED_TRACE(std::string(c.text) + " / " + (c.next ? c.next : "(end)"));
    const match_result m = match(c.text, c.next);
    EXPECT_EQ(m.row, c.row);
    // For a refused option only the row, the use of the next item and the message are checked; the
    // value and separator columns of those cases are not compared.
    if (m.row[0] != '\0') {
      EXPECT_EQ(m.value, c.value);
      EXPECT_EQ(m.separator, c.separator);
    }
    // Checked for refused options too, since a refusal can still use up the next item: "key7" with
    // "zz" yields no row but last is 1, whereas "kq" with "a.c" is accepted with last 0.
    EXPECT_EQ(m.last, c.last);
    expect_message(m.messages, c.message);
  }
}

// The value class is tested after the spelling has fitted, so a wrong value gives message 10157
// and not the one for an unknown option. A number may be negative, as in "n-3", and the
// option-like class wants a leading dash: "-x" passes and "x" does not.
TEST_F(Matcher, ValueClasses) {
  struct Case {
    const char* text;
    const char* next;
    const char* row;
    const char* message;
  };
  const Case cases[] = {
      {"n3", nullptr, "n", ""},
      {"n-3", nullptr, "n", ""},
      {"nx", nullptr, "", "#10157: ignoring option '-n'; argument is of wrong type"},
      {"ol", "-x", "ol", ""},
      {"ol", "x", "", "#10157"},
      {"a5", "3", "a5", ""},  // a number is a text of any kind
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const match_result m = match(c.text, c.next);
    EXPECT_EQ(m.row, c.row);
    expect_message(m.messages, c.message);
  }
}

// The suggested spelling replaces the underscore with a dash, turning "ipo_obj" into "ipo-obj".
TEST_F(Matcher, UnderscoreSpellingsAreDeprecatedExceptDesignedOnes) {
  EXPECT_NE(match("ipo_obj").messages.find(
                "#10435: option '-ipo_obj' use with underscore is deprecated; use "
                "'-ipo-obj' instead"),
            std::string::npos);
  EXPECT_EQ(match("i_use-x").messages, "");
  EXPECT_EQ(match("mCG_x").messages, "");
  // Set only after the checks above, because collecting mode silences the very message that the
  // first of them looks for.
  g_collecting_passthrough = 1;
  EXPECT_EQ(match("ipo_obj").messages, "");
}

// An empty row column means that the option is dropped. "d0" is dropped silently, "d1" and "d2"
// with the same number but as remark and warning, while the deprecated "d4" and "d5" are still
// accepted along with their message.
TEST_F(Matcher, Dispositions) {
  struct Case {
    const char* text;
    const char* row;
    const char* message;
  };
  // These cases assume a 64-bit target, no deprecation flag and the fixture's platform bits, so
  // they must run before the statements below change that state.
  const Case cases[] = {
      {"d0", "", ""},
      {"d1", "", "remark #10148: option '-d1' not supported"},
      {"d2", "", "warning #10148: option '-d2' not supported"},
      {"d4", "d4",
       "#10010: option '-d4' is deprecated and will be removed in a future release. See '-help "
       "deprecated'"},
      {"d5=v", "d5",
       "#10412: option '-d5=v' is deprecated and will be removed in a future release. Please use "
       "the "
       "replacement option '-qd5=v'"},
      {"d6", "d6", ""},
      {"d10", "d10", ""},
      {"d11", "", "#10148: option '-d11' not supported"},
      {"pe", "pe", ""},
      {"cl", "", "warning #10148: option '-cl' not supported"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const match_result m = match(c.text);
    EXPECT_EQ(m.row, c.row);
    expect_message(m.messages, c.message);
  }
  // "d6" was accepted silently in the loop; with this flag on, the same option is reported as
  // deprecated.
  opt_Wdeprecated = 1;
  EXPECT_NE(match("d6").messages.find("#10010: option '-d6' is deprecated"), std::string::npos);
  // Reverses the outcome of the loop, where "d10" was accepted and "d11" refused with 10148.
  g_target_word_size = WORD_SIZE_KIND_32;
  EXPECT_EQ(match("d10").row, "");
  EXPECT_EQ(match("d11").row, "d11");

  EXPECT_EXIT(match_uncaptured("d7"), ::testing::ExitedWithCode(1),
              "error: option '-d7' not supported");
  EXPECT_EXIT(match_uncaptured("d8"), ::testing::ExitedWithCode(1),
              "error: option '-d8' is not supported. Please use the replacement option '-qd8'");
  EXPECT_EXIT(match_uncaptured("pr"), ::testing::ExitedWithCode(1),
              "error: option '-pr' not supported");
  // All required bits of "pr" are now present, so the option that ended the process one statement
  // earlier finds its row.
  g_platform_mask |= 128;
  EXPECT_EQ(match("pr").row, "pr");
  // Now "pe" meets its excluded bit 16 and becomes fatal, although the loop accepted it under the
  // smaller mask.
  g_platform_mask |= 16;
  EXPECT_EXIT(match_uncaptured("pe"), ::testing::ExitedWithCode(1),
              "error: option '-pe' not supported");
}

// With opt_qquimbrel on, a classic-only option is stored for a later report instead of being
// warned about one by one. The stored text has its leading dash again: "cl" becomes "-cl".
TEST_F(Matcher, ClassicOnlyRowsInBothFamilies) {
  opt_qquimbrel = 1;
  match_result m = match("cl");
  EXPECT_EQ(m.row, "");
  EXPECT_EQ(m.messages, "");
  // A fatal assertion, because the next line reads the first item and must not run on an empty
  // list.
  ASSERT_EQ(g_unsupported_options.count, 1u);
  EXPECT_STREQ(g_unsupported_options.items[0], "-cl");
  opt_qquimbrel = 0;
  opt_qquimbrel_quiet = 1;
  EXPECT_EQ(match("cl").messages, "");
  // The quiet switch is still on here, so this shows that it does not silence the warning in the
  // classic family.
  g_driver_family = DRIVER_FAMILY_KIND_CLASSIC;
  EXPECT_NE(match("cl").messages.find("warning #10148: option '-cl' not supported"),
            std::string::npos);
}

// A row without the device flag is dropped only when the pass is the device pass and the mode is
// device objects; the later checks change one of the two at a time and "dev" is accepted again.
// "M" passes throughout because its row has the flag by default.
TEST_F(Matcher, DevicePassKeepsOnlyDeviceOptions) {
  g_pass_state = PASS_STATE_KIND_DEVICE;
  g_offload_mode = OFFLOAD_MODE_KIND_DEVICE_OBJECTS;
  EXPECT_EQ(match("dev").row, "");
  EXPECT_EQ(match("dev", nullptr, true).row, "dev");  // from a collected offload list
  EXPECT_EQ(match("M").row, "M");
  g_offload_mode = OFFLOAD_MODE_KIND_OFFLOAD;
  EXPECT_EQ(match("dev").row, "dev");
  g_pass_state = PASS_STATE_KIND_HOST;
  g_offload_mode = OFFLOAD_MODE_KIND_DEVICE_OBJECTS;
  EXPECT_EQ(match("dev").row, "dev");
}

TEST_F(Matcher, MessagesNameTheArgumentFile) {
  // The file name is added inside the quotes, after the option text, for unknown and for
  // unsupported options alike.
  g_current_arg_file = "opts.txt";
  EXPECT_NE(match("zz").messages.find("#10006: ignoring unknown option '-zz (@opts.txt)'"),
            std::string::npos);
  EXPECT_NE(match("d1").messages.find("option '-d1 (@opts.txt)' not supported"), std::string::npos);
}

// In this mode index 0 does not mean unknown: the ordinary option "M" gives 0 just as "zz" does.
// Options that otherwise end the process, such as "d7" and "-s", return here, so no death test is
// needed.
TEST_F(Matcher, CollectingModeReportsNothing) {
  g_collecting_passthrough = 1;
  struct Case {
    const char* text;
    int collected;
  };
  // "-rtti" gives 0 although it finds "frtti" in normal mode, so the retry with 'f' does not apply
  // while collecting.
  const Case cases[] = {{"zz", 0}, {"-rtti", 0}, {"d7", 0}, {"x", 0},
                        {"M", 0},  {"cl", 1},    {"-s", 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    int row = -1;
    const char* value = nullptr;
    char sep = 0;
    int last = 0;
    ::testing::internal::CaptureStderr();
    cmdl_match_option(c.text, nullptr, &row, &value, &sep, &last, false);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    // Tests only that the index differs from 0, not which row it names.
    EXPECT_EQ(row != 0, c.collected != 0);
  }
  // "-s" also gave a nonzero index, but only the classic-only option was added to the list.
  ASSERT_EQ(g_unsupported_options.count, 1u);
  EXPECT_STREQ(g_unsupported_options.items[0], "-cl");
}

// The real table.
class RealTable : public ::testing::Test {
 protected:
  // Installs no table of its own and so relies on the Matcher fixture having withdrawn its rows.
  void SetUp() override {
    g_driver_family = DRIVER_FAMILY_KIND_LLVM;
    opt_reset_defaults();
    g_platform_mask = 1 | 2 | 64 | 8192;
    g_pass_state = PASS_STATE_KIND_INITIAL;
    g_collecting_passthrough = 0;
    g_current_arg_file = nullptr;
  }
  void TearDown() override { g_platform_mask = 0; }
};

// Matches against the real table. A null messages pointer means no capture, which the death test
// needs; the other out-pointers may be null when the caller has no use for them.
std::string real_match(const char* text, const char* next, std::string* messages = nullptr,
                       int* last_out = nullptr, std::string* value_out = nullptr) {
  int row = -1;
  const char* value = nullptr;
  char sep = 0;
  int last = 0;
  // Only calls that return capture standard error: a death test reads it itself.
  if (messages != nullptr) ::testing::internal::CaptureStderr();
  cmdl_match_option(text, next, &row, &value, &sep, &last, false);
  const std::string err = messages != nullptr ? ::testing::internal::GetCapturedStderr() : "";
  // Overwrites the caller's string instead of appending, so one string can serve several calls
  // without text from an earlier one.
  if (messages != nullptr) *messages = err;
  if (last_out != nullptr) *last_out = last;
  if (value_out != nullptr) *value_out = value != nullptr ? value : "(null)";
  if (row <= 0) return "";
  // Indexes g_option_table directly, which is right only while no other table is installed.
  const option_row& r = g_option_table[row];
  return std::string(r.name) + (r.keyword[0] ? std::string(" ") + r.keyword : "");
}

// Repeats the main fixture cases on the real rows, where a new or moved row could catch a spelling
// meant for another.
TEST_F(RealTable, SpellingsFindTheirRows) {
  struct Case {
    const char* text;
    const char* next;
    const char* row;
    const char* value;
  };
  const Case cases[] = {
      {"MMD", nullptr, "MMD", "(null)"},
      {"MM", nullptr, "MM", "(null)"},
      {"M", nullptr, "M", "(null)"},
      {"Werror", nullptr, "Werror", "(null)"},
      {"W", nullptr, "W", "(null)"},
      {"-sh", nullptr, "-shared", "(null)"},
      {"-rtti", nullptr, "frtti", "(null)"},
      {"", nullptr, "sTdIn", "(null)"},
      {"x", "c", "x c", "c"},
      {"xc", nullptr, "x c", "c"},
      {"NoTraceback", nullptr, "notraceback", "(null)"},
      {"TraceBack", nullptr, "T", "raceBack"},
      {"o", "a.out", "o", "a.out"},
      {"Xsycl-target-backend=spir64", nullptr, "Xsycl-target-backend", "spir64"},
      {"qopenmp-link", "a.c", "qopenmp-link", ""},  // the file after it is no value
      {"masm", "a.c", "m", "asm"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::string messages;
    std::string value;
    int last = 0;
    EXPECT_EQ(real_match(c.text, c.next, &messages, &last, &value), c.row);
    EXPECT_EQ(value, c.value);
    // The next item is used up only when it is the value.
    EXPECT_EQ(last, c.next != nullptr && value == c.next ? 1 : 0);
    EXPECT_EQ(messages, "");
  }
  std::string messages;
  EXPECT_EQ(real_match("-foo", nullptr, &messages), "");
  EXPECT_NE(messages.find("#10006: ignoring unknown option '-ffoo'"), std::string::npos)
      << messages;
  int last = 0;
  EXPECT_EQ(real_match("x", nullptr, &messages, &last), "");
  EXPECT_NE(messages.find("#10155: ignoring option '-x'; argument required"), std::string::npos)
      << messages;
  real_match("ipo_obj", nullptr, &messages);  // the row itself is refused with a remark
  EXPECT_NE(
      messages.find(
          "#10435: option '-ipo_obj' use with underscore is deprecated; use '-ipo-obj' instead"),
      std::string::npos)
      << messages;
  EXPECT_EQ(real_match("i_use-clang-driver", nullptr, &messages), "i_use-clang-driver");
  EXPECT_EQ(messages, "");
  // Passes no messages pointer, so standard error stays free for the death test to read.
  EXPECT_EXIT(real_match("-s", nullptr), ::testing::ExitedWithCode(1),
              "error: option '--s' is ambiguous");
}

}  // namespace

namespace {

// Reachability: every row is found by its own spelling, with a sample argument of its kind. The
// rows are copied with every refusal switched off, so that only their order and argument checks
// decide. A row is unreachable by design when an earlier row has the same spelling, or when it
// requires an argument but accepts no argument text (value class none).
std::string sample_for(option_value_class value_class) {
  switch (value_class) {
    case OPTION_VALUE_CLASS_NUMBER:
      return "1";
    case OPTION_VALUE_CLASS_OPTION_LIKE:
      return "-x";
    default:
      return "v";
  }
}

// One command-line form of a row: the option text and the item that follows it.
struct probe {
  std::string text;
  std::string next;  // "" for none
};

// Gives the forms that the row's argument kind allows, and one hit among them is enough. The
// default branch serves the remaining keyword kinds: name "x" with keyword "c" yields "xc", "x=c"
// and "x" followed by "c".
std::vector<probe> probes_for(const option_row& r) {
  const std::string name = r.name;
  const std::string sample = sample_for(r.value_class);
  switch (r.arg_kind) {
    case OPTION_ARG_KIND_NONE:
      return {{name, ""}};
    case OPTION_ARG_KIND_OPT_ATTACHED:
      return {{name + sample, ""}, {name + "=" + sample, ""}, {name, ""}};
    case OPTION_ARG_KIND_REQ_ATTACHED:
      return {{name + sample, ""}, {name + "=" + sample, ""}};
    case OPTION_ARG_KIND_OPT_SEPARATE:
      return {{name, sample}, {name, ""}};
    case OPTION_ARG_KIND_REQ_SEPARATE:
      return {{name, sample}};
    case OPTION_ARG_KIND_OPT_EITHER:
      return {{name, sample}, {name + sample, ""}, {name, ""}};
    case OPTION_ARG_KIND_REQ_EITHER:
      return {{name, sample}, {name + sample, ""}};
    case OPTION_ARG_KIND_KEYWORD_SEPARATE:
    case OPTION_ARG_KIND_KEYWORD_PREFIX_SEPARATE:
      return {{name, r.keyword}};
    default:
      return {{name + r.keyword, ""}, {name + "=" + r.keyword, ""}, {name, r.keyword}};
  }
}

// The table with every refusal switched off, so that only the order of the rows and their
// argument checks decide which row an option finds.
std::vector<option_row> rows_without_refusals() {
  std::vector<option_row> rows(g_option_table, g_option_table + g_option_count);
  for (option_row& r : rows) {
    r.disposition = OPTION_DISPOSITION_KIND_NORMAL;
    r.availability = OPTION_AVAILABILITY_KIND_BOTH;
    r.required_platforms = 0;
    r.excluded_platforms = 0;
  }
  return rows;
}

// Whether one of the row's own spellings, matched against the current table, finds row index.
bool found_by_own_spelling(const option_row& r, int index) {
  bool found = false;
  for (const probe& p : probes_for(r)) {
    int row = -1;
    const char* value = nullptr;
    char sep = 0;
    int last = 0;
    ::testing::internal::CaptureStderr();
    // An empty next string becomes a null pointer, because an empty item would be a real argument
    // and not the end of the line.
    cmdl_match_option(p.text.c_str(), p.next.empty() ? nullptr : p.next.c_str(), &row, &value,
                      &sep, &last, false);
    ::testing::internal::GetCapturedStderr();
    if (row == index) found = true;
  }
  return found;
}

TEST(Reachability, EveryRowIsFoundByItsOwnSpelling) {
  g_driver_family = DRIVER_FAMILY_KIND_LLVM;
  opt_reset_defaults();
  g_pass_state = PASS_STATE_KIND_INITIAL;
  std::vector<option_row> rows = rows_without_refusals();
  cmdl_set_match_table(rows.data(), static_cast<int>(rows.size()));
  std::vector<std::string> unreachable;
  // Leaves out the first and last rows; index 0 is also the matcher's result for no row.
  for (int i = 1; i + 1 < g_option_count; ++i) {
    const option_row& r = rows[static_cast<size_t>(i)];
    if (found_by_own_spelling(r, i)) continue;
    const bool requires_argument = r.arg_kind == OPTION_ARG_KIND_REQ_ATTACHED ||
                                   r.arg_kind == OPTION_ARG_KIND_REQ_SEPARATE ||
                                   r.arg_kind == OPTION_ARG_KIND_REQ_EITHER;
    if (requires_argument && r.value_class == OPTION_VALUE_CLASS_NONE) continue;
    bool repeat = false;
    // Looks for an earlier twin only after the probes have failed. Name and keyword must both
    // agree, so "x c" and "x c++" are not copies of each other.
    for (int j = 1; j < i && !repeat; ++j)
      repeat = std::strcmp(rows[static_cast<size_t>(j)].name, r.name) == 0 &&
               std::strcmp(rows[static_cast<size_t>(j)].keyword, r.keyword) == 0;
    if (!repeat) unreachable.push_back(std::to_string(i) + " " + r.name + " " + r.keyword);
  }
  // Withdraws the table before the local rows go out of scope.
  cmdl_set_match_table(nullptr, 0);
  EXPECT_EQ(unreachable, std::vector<std::string>{});
}

// Every row that an option can reach, found by its own spelling and accepted by its disposition
// for the current word size, has a handler of its own; the only rows accepted without a handler
// are the listed warning spellings, which only the front end reads, and processor spellings.
// Later copies of a spelling never match and are left out.
TEST(Reachability, EveryReachableRowHasAHandler) {
  // Compared as a whole with the rows found, so the entries must stand in table order and the same
  // list must hold for both word sizes.
  const std::vector<std::string> accepted_without_effect = {
      "Wchar-subscripts", "Wdisabled-optimization", "Wdisabled_optimization", "Weffc++",
      "Winit-self", "Wno-char-subscripts", "Wno-deprecated-writable-strings", "Wno-effc++",
      "Wno-format-y2k", "Wno-import", "Wno-init-self", "Wno-long-long", "Wno-overlength-strings",
      "Wno-sign-promo", "Wno-variadic-macros", "Wno_deprecated_writable_strings", "Wno_format_y2k", "Wno_import",
      "Wno_long_long", "Wno_narrowing", "Wno_overlength_strings", "Wno_variadic_macros",
      "Wsign-promo-", "Wsign-promo", "dA", "dp", "march i486", "march i586", "mcpu generic",
      "mcpu i486", "mcpu i586", "mtune i486", "mtune i586"};
  g_driver_family = DRIVER_FAMILY_KIND_LLVM;
  g_pass_state = PASS_STATE_KIND_INITIAL;
  // The matcher runs on a copy without refusals, so that only spelling and argument decide which
  // row an option finds; whether the option then reaches the row's handler is the real row's call.
  std::vector<option_row> rows = rows_without_refusals();
  for (const word_size_kind word_size : {WORD_SIZE_KIND_64, WORD_SIZE_KIND_32}) {
    opt_reset_defaults();
    // Set after the reset of the options, so that the word size of this round is the one in force.
    g_target_word_size = word_size;
    g_platform_mask = 1 | 2 | 64 | 8192;
    std::vector<std::string> without_handler;
    for (int i = 1; i + 1 < g_option_count; ++i) {
      const option_row& real = g_option_table[i];
      bool repeat = false;
      for (int j = 1; j < i && !repeat; ++j)
        repeat = std::strcmp(g_option_table[j].name, real.name) == 0 &&
                 std::strcmp(g_option_table[j].keyword, real.keyword) == 0;
      if (repeat) continue;
      cmdl_set_match_table(rows.data(), static_cast<int>(rows.size()));
      const bool found = found_by_own_spelling(rows[static_cast<size_t>(i)], i);
      // The copy is needed only for the probes; the table is withdrawn before the real row's
      // availability is asked.
      cmdl_set_match_table(nullptr, 0);
      if (!found) continue;
      // Takes the real row, whose disposition and platform masks are intact, unlike those of the
      // copy.
      const option_disposition_kind d = cmdl_option_availability(&real);
      // Deprecated rows count as reaching their handler because they are still accepted. Ignored,
      // unsupported and fatal ones do not, and a row for one word size counts only in the round
      // for that size.
      const bool reaches =
          d == OPTION_DISPOSITION_KIND_NORMAL || d == OPTION_DISPOSITION_KIND_DEPRECATED ||
          d == OPTION_DISPOSITION_KIND_DEPRECATED_USE_Q ||
          d == OPTION_DISPOSITION_KIND_DEPRECATED_IF_FLAG ||
          (d == OPTION_DISPOSITION_KIND_ONLY_64BIT && word_size == WORD_SIZE_KIND_64) ||
          (d == OPTION_DISPOSITION_KIND_ONLY_32BIT && word_size == WORD_SIZE_KIND_32);
      if (reaches && real.handler == opt_h_noop)
        without_handler.push_back(*real.keyword != '\0' ? std::string(real.name) + " " + real.keyword
                                                        : std::string(real.name));
    }
    EXPECT_EQ(without_handler, accepted_without_effect) << "word size code " << word_size;
  }
  // This test has no fixture to clean up after it, so it restores the options and clears the
  // platform bits itself.
  opt_reset_defaults();
  g_platform_mask = 0;
}

}  // namespace
