// Unit tests of the text helpers: heap strings, argument shapes, offload kinds, internal errors,
// quoted joins, case-insensitive and version comparisons, and the argument-file tokenizer.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "driver/test_helpers.h"
#include "support/state.h"
#include "support/text.h"

namespace {

// Errors name the program.
class Text : public ::testing::Test {
 protected:
  // The array is static because g_program_name keeps pointing at it after SetUp has returned,
  // while the test body runs.
  void SetUp() override {
    static char name[] = "kvc-cc";
    g_program_name = name;
  }
};

// A null on either side of a join counts as absent text. The joins with a separator write it only
// between two texts that are there: a null or empty left side gives "b", not ":b".
TEST_F(Text, HeapStrings) {
  EXPECT_EQ(take(du_concat("ab", "cd")), "abcd");
  EXPECT_EQ(take(du_concat(nullptr, "cd")), "cd");
  EXPECT_EQ(take(du_concat("ab", nullptr)), "ab");
  EXPECT_EQ(take(du_concat_free(du_strdup("x"), du_strdup("y"), 3)), "xy");
  EXPECT_EQ(take(du_str_append(nullptr, "a")), "a");
  EXPECT_EQ(take(du_str_append(du_strdup("a"), nullptr)), "a");
  EXPECT_EQ(take(du_str_append_comma(nullptr, "a")), "a");
  EXPECT_EQ(take(du_str_append_comma(du_strdup("a"), "b")), "a,b");
  EXPECT_EQ(take(du_colon_join("", "b")), "b");
  EXPECT_EQ(take(du_colon_join(nullptr, "b")), "b");
  EXPECT_EQ(take(du_colon_join("a", "b")), "a:b");
  EXPECT_EQ(take(du_colon_append(du_strdup(""), "b")), "b");
  EXPECT_EQ(take(du_colon_append(du_strdup("a"), "b")), "a:b");
  // The view covers "bcd" in the middle of a longer text and has no terminator of its own, so the
  // copy must go by the view's length.
  EXPECT_EQ(take(du_copy(std::string_view("abcdef").substr(1, 3))), "bcd");

  char buf[4] = {'x', 'x', 'x', 'x'};
  // A size of 0 leaves no room even for the terminator, so the buffer must stay as it was. With
  // size 4, three characters and the terminator fit, and "abcdef" is cut to "abc".
  du_strlcpy(buf, "abcdef", 0);
  EXPECT_EQ(buf[0], 'x');
  du_strlcpy(buf, "abcdef", sizeof buf);
  EXPECT_STREQ(buf, "abc");
  du_strlcpy(buf, "z", sizeof buf);
  EXPECT_STREQ(buf, "z");
}

TEST_F(Text, ArgumentShapes) {
  struct Case {
    const char* text;
    int empty_arg;
    int version_start;
  };
  // An argument is empty when it is null, has no characters or is exactly a pair of double quotes;
  // a third quote or a blank between them makes it non-empty. A version start needs digits, a dot
  // and another digit, so "4." and ".8" both fail.
  const Case cases[] = {
      {nullptr, 1, 0}, {"", 1, 0},      {"\"\"", 1, 0},     {"\"\"\"", 0, 0},   {"\" \"", 0, 0},
      {"4.8", 0, 1},   {"12.1.0", 0, 1}, {"4.", 0, 0},       {".8", 0, 0},       {"4.x", 0, 0},
      {"v4.8", 0, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(du_is_empty_arg(c.text), c.empty_arg) << (c.text ? c.text : "null");
    EXPECT_EQ(du_starts_with_version(c.text), c.version_start) << (c.text ? c.text : "null");
  }
}

TEST_F(Text, OffloadKinds) {
  struct Case {
    const char* text;
    offload_kind kind;
  };
  // The prefix is matched with its case and must have something after it: "sycl-" alone names no
  // target and yields no kind.
  const Case cases[] = {
      {"sycl-spir64", OFFLOAD_KIND_SYCL}, {"sycl-", OFFLOAD_KIND_NONE},
      {"openmp-x86_64", OFFLOAD_KIND_OPENMP}, {"openmp-", OFFLOAD_KIND_NONE},
      {"spir64", OFFLOAD_KIND_NONE}, {"SYCL-x", OFFLOAD_KIND_NONE},
  };
  for (const Case& c : cases) EXPECT_EQ(du_offload_kind(c.text), c.kind) << c.text;
  EXPECT_STREQ(du_strip_offload_prefix("sycl-spir64"), "spir64");
  EXPECT_STREQ(du_strip_offload_prefix("openmp-x86_64"), "x86_64");
  // EXPECT_EXIT runs the statement in a child process, so the exit with code 1 does not end this
  // test program. The pattern is searched for in the child's error output.
  EXPECT_EXIT(du_strip_offload_prefix("spir64"), testing::ExitedWithCode(1),
              "kvc-cc: error #10047: Unknown offload kind");
}

TEST_F(Text, InternalErrors) {
  // The pattern leaves the directory and the line number open, so moving code within text.cpp does
  // not break the test.
  EXPECT_EXIT(du_strdup(nullptr), testing::ExitedWithCode(1),
              "kvc-cc: internal error: Assertion failed \\(.*text.cpp, line [0-9]+\\)");
  // A size of zero counts as a broken precondition and ends in the assertion, not in the
  // out-of-memory message.
  EXPECT_EXIT(du_malloc(0), testing::ExitedWithCode(1), "internal error: Assertion failed");
#ifndef __SANITIZE_ADDRESS__  // the sanitizer's allocator stops the run itself
  // Half the range of size_t is more than the allocator can provide, which forces the failure path
  // without using up real memory.
  EXPECT_EXIT(du_malloc(static_cast<size_t>(-1) / 2), testing::ExitedWithCode(1),
              "kvc-cc: internal error: out of memory \\(.*text.cpp, line [0-9]+\\)");
#endif
}

TEST_F(Text, JoinQuoted) {
  // The text built so far goes in as the second argument and the result replaces it, so only the
  // returned pointer is used from then on. Null starts a new text, without a leading blank.
  char* text = du_join_quoted("a", nullptr, false);
  text = du_join_quoted("b c", text, true);
  text = du_join_quoted("d", text, false);
  EXPECT_STREQ(text, "a \"b c\" d");
  testing::internal::CaptureStderr();
  // An unbalanced quote is reported but does not stop the join: x"y is still added as it is. The
  // balanced "ok" adds no second message, which the exact comparison of the captured output
  // checks.
  text = du_join_quoted("x\"y", text, false);
  text = du_join_quoted("\"ok\"", text, false);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "kvc-cc: error #10330: argument contains unbalanced quote ('x\"y')\n");
  EXPECT_EQ(take(text), "a \"b c\" d x\"y \"ok\"");
}

TEST(TextVersions, Compare) {
  struct Case {
    const char* a;
    const char* b;
    int sign;
  };
  // Fields compare as numbers, not as text: 2.20 is above 2.9 because 20 is greater than 9, and
  // 2.020 equals 2.20. A missing field counts as zero, so 4.8 equals 4.8.0 but is below 4.8.1. A
  // null on either side gives 0, the same answer as for equal versions.
  const Case cases[] = {
      {"2.20", "2.9", 1},          {"2.9", "2.20", -1},     {"4.8", "4.8.0", 0},
      {nullptr, "1.0", 0},         {"1.0", nullptr, 0},     {"11", "9", 1},
      {"2.17", "2.17.50", -1},     {"2.30 20180101", "2.30", 1},
      {"1.2.3.4.5.6", "1.2.3.4.5.7", 0},  // five fields at most
      {"2.020", "2.20", 0},        {"1.0", "1.0", 0},
  };
  for (const Case& c : cases) {
    const int r = hu_version_compare(c.a, c.b);
    // Reduces the result to -1, 0 or 1, so the test fixes its sign and leaves its size open.
    EXPECT_EQ((r > 0) - (r < 0), c.sign) << (c.a ? c.a : "null") << " vs " << (c.b ? c.b : "null");
  }
}

TEST(TextVersions, Parse) {
  struct Case {
    const char* text;
    bool ok;
    int major, minor, patch;
    const char *major_text, *minor_text, *patch_text;  // null: not handed out
  };
  // The texts handed out are normalised: "12.01.1" gives the minor text "1". In "10-1.5.7" the 1
  // after the dash becomes minor 10, the 5 is passed over and 7 is the patch. A major of 0, as in
  // "0.9", is refused just like text that does not start with a digit.
  const Case cases[] = {
      {"4.8.2", true, 4, 8, 2, "4", "8", "2"},
      {"12.01.1", true, 12, 1, 1, "12", "1", "1"},
      {"12.00", true, 12, 0, 0, "12", "0", nullptr},
      {"11", true, 11, 0, 0, "11", nullptr, nullptr},
      {"4.x.1", true, 4, 0, 0, "4", nullptr, nullptr},  // the parse ends at the bad minor
      {"9 3", true, 9, 3, 0, "9", "3", nullptr},
      {"10-1.5.7", true, 10, 10, 7, "10", "10", "7"},  // dashed: one-digit minor gets a 0
      {"0.9", false, 0, 0, 0, nullptr, nullptr, nullptr},
      {"abc", false, 0, 0, 0, nullptr, nullptr, nullptr},
      {"", false, 0, 0, 0, nullptr, nullptr, nullptr},
  };
  for (const Case& c : cases) {
    // Starting at -1 shows that the numbers are written even when the parse fails, since the
    // failing cases expect 0.
    int major = -1, minor = -1, patch = -1;
    char *mt = nullptr, *nt = nullptr, *pt = nullptr;
    EXPECT_EQ(hu_parse_version(c.text, &major, &minor, &patch, &mt, &nt, &pt), c.ok) << c.text;
    EXPECT_EQ(major, c.major) << c.text;
    EXPECT_EQ(minor, c.minor) << c.text;
    EXPECT_EQ(patch, c.patch) << c.text;
    // A text that was not handed out is still null here and compares as "(null)".
    EXPECT_EQ(take(mt), c.major_text ? c.major_text : "(null)") << c.text;
    EXPECT_EQ(take(nt), c.minor_text ? c.minor_text : "(null)") << c.text;
    EXPECT_EQ(take(pt), c.patch_text ? c.patch_text : "(null)") << c.text;
    EXPECT_EQ(hu_is_version(c.text), c.ok ? 1 : 0) << c.text;
  }
}

TEST(TextTokens, ArgumentFileRules) {
  struct Case {
    const char* line;
    std::vector<std::string> tokens;
  };
  const Case cases[] = {
      {"a b", {"a", "b"}},
      {"a  b", {"a", "", "b"}},             // two blanks give an empty token
      {"a ", {"a", ""}},
      {"", {""}},
      {"\"a b\" c", {"a b", "c"}},          // quotes group and are removed
      {"a\"b c\"d", {"ab cd"}},
      {"\"a\tb\"\tc", {"a\tb", "c"}},
      {"\"a\"\"b\" c", {"a\"b", "c"}},      // a doubled quote inside quotes, quoting stays on
      {"\"a\"\"b c\"", {"a\"b c"}},
      {"\\\"x", {"\"x"}},                   // backslash quote: a literal quote
      {"a\\\\\"b c\"", {"a\\b c"}},         // 2n backslashes before a quote: n, quote opens
      {"a\\\\\\\"b", {"a\\\"b"}},           // 2n+1: n and a literal quote
      {"a\\\\b c\\", {"a\\\\b", "c\\"}},    // not before a quote: copied as they are
      {"a\rb", {"a", "b"}},                 // CR ends the token, not the line
      {"a\n", {"a"}},                       // newline ends the line
      {"x\x01y", {"x\x01y"}},               // control characters are copied
  };
  for (const Case& c : cases) {
    // The tokenizer gets a writable copy, and the terminator is pushed explicitly so that it
    // counts in buf.size(), the limit for the position checked below.
    std::string buf = c.line;
    buf.push_back('\0');
    std::vector<std::string> tokens;
    size_t pos = 0;
    // The tokenizer clears this flag with the last token of the line. For "a " it stays set after
    // "a", because the blank promises another token, even if an empty one. The cap of 20 tokens in
    // the loop keeps a flag that is never cleared from hanging the test.
    int more = 1;
    while (more && tokens.size() < 20) tokens.emplace_back(hu_next_token(buf.data(), &pos, &more));
    EXPECT_EQ(tokens, c.tokens) << c.line;
    EXPECT_LE(pos, buf.size()) << c.line;
    EXPECT_STREQ(hu_next_token(buf.data(), &pos, &more), "");  // at the end: empty again
  }
}

TEST(TextTokens, CaseInsensitiveCompare) {
  struct Case {
    const char* a;
    const char* b;
    size_t n;
    int full;
    int bounded;
  };
  // The results are exactly -1, 0 or 1, not just a sign. "ab" against "abc" is -1 in full because
  // the shorter text ends first, but 0 when bounded to 2 characters. A bound of 0 compares nothing
  // and gives 0.
  const Case cases[] = {
      {"abc", "ABC", 3, 0, 0},  {"abc", "abd", 3, -1, -1}, {"b", "A", 1, 1, 1},
      {"ab", "abc", 2, -1, 0},  {"abcX", "ABCy", 3, -1, 0}, {"", "", 0, 0, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(hu_strcasecmp(c.a, c.b), c.full) << c.a << " " << c.b;
    EXPECT_EQ(hu_strncasecmp(c.a, c.b, c.n), c.bounded) << c.a << " " << c.b;
  }
  EXPECT_EXIT(hu_strcasecmp(nullptr, "a"), testing::ExitedWithCode(1),
              "internal error: Assertion failed");
}

TEST(OptionText, TextAfterDash) {
  const char* c = "-c";
  // Compares pointers on purpose: the result points into the argument itself and must not be
  // freed. A lone dash gives empty text, while null is kept for arguments without a dash.
  EXPECT_EQ(drv_option_text(c), c + 1);
  EXPECT_STREQ(drv_option_text("-"), "");
  EXPECT_EQ(drv_option_text("a.c"), nullptr);
}

}  // namespace
