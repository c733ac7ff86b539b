// Unit tests of argument files: the tokenizer's quoting and comments, environment references,
// nested files and their depth limit, unreadable and non-text files.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "cmdline/cmdline.h"
#include "driver/test_helpers.h"
#include "support/text.h"

namespace {

// Feeds text to the argument-file reader and compares the tokens that come out, first from strings
// in memory and then from files on disk. The token tests go through this helper, which gives the
// tokenizer its own copy of the text and collects the items; the expand flag turns on the %$(NAME)
// references. The fixture's tests write real files to a scratch directory, which brings in
// nesting, the file recorded for each token, fatal errors and the check for text.
strings tokens(const std::string& text, bool expand = false) {
  argvec out{};
  cmdl_tokenize_arg_file(du_strdup(text.c_str()), &out, 0, nullptr, expand);
  strings result = items_of(out);
  av_free(&out);
  return result;
}

// A '#' opens a comment only where a token would start, so "x#y" is one token. Inside quotes a
// doubled quote stands for one quote character. Backslashes that no quote follows stay as written.
TEST(ArgFileTokens, QuotingCommentsAndLineEnds) {
  const struct {
    const char* text;
    strings expected;
  } cases[] = {
      {"", {}},
      {" \t\r\n\v\f ", {}},
      {"a b\tc\n", {"a", "b", "c"}},
      {"-O1\r\n-O2\r\n", {"-O1", "-O2"}},
      {"# -O3 is commented out\n-O1 # and so is this\n-O2", {"-O1", "-O2"}},
      {"x#y", {"x#y"}},
      {"-DX=\"a b\" c", {"-DX=a b", "c"}},
      {"\"say \"\"hi\"\" now\"", {"say \"hi\" now"}},
      // A token written "" is an empty item in its place, as on the command line.
      {"\"\" a", {"", "a"}},
      {"-o \"\" t.c", {"-o", "", "t.c"}},
      // 2n backslashes before a quote give n and the quote groups; 2n+1 give n and a quote.
      {R"(a\\"b c")", {R"(a\b c)"}},
      {R"(a\\\"b)", {R"(a\"b)"}},
      {R"(a\b\\c)", {R"(a\b\\c)"}},
      {"%$(HOME)", {"%$(HOME)"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(tokens(c.text), c.expected);
  }
}

TEST(ArgFileTokens, EnvironmentReferences) {
  setenv("KVC_T_DIR", "/h", 1);
  // The value is itself a reference, which shows whether inserted text is scanned again.
  setenv("KVC_T_LOOP", "%$(KVC_T_DIR)", 1);
  unsetenv("KVC_T_UNSET");
  // Text that is not a complete reference stays as it is: a name that starts with a digit, a
  // missing closing parenthesis, or a missing '$'.
  const struct {
    const char* text;
    const char* expected;
  } cases[] = {
      {"-I%$(KVC_T_DIR)/inc", "-I/h/inc"},
      {"%$(KVC_T_DIR)%$(KVC_T_DIR)", "/h/h"},
      {"%$(KVC_T_UNSET)x", "x"},
      {"%$(1ABC)", "%$(1ABC)"},
      {"%$(KVC_T_DIR", "%$(KVC_T_DIR"},
      {"%(KVC_T_DIR)", "%(KVC_T_DIR)"},
      {"100%", "100%"},
      // A value is inserted once; references inside it stay as they are.
      {"%$(KVC_T_LOOP)", "%$(KVC_T_DIR)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(tokens(c.text, true), strings{c.expected});
  }
  EXPECT_EQ(tokens("-I%$(KVC_T_DIR)/inc", false), strings{"-I%$(KVC_T_DIR)/inc"});
  char plain[] = "plain";
  EXPECT_EQ(cmdl_expand_env_refs(plain), plain) << "a token without references is kept";
  // A token that expands to nothing is dropped, unlike one written as "" in the file. Here three
  // tokens go in and only "x" comes out.
  EXPECT_EQ(tokens("%$(KVC_T_UNSET) %$(KVC_T_UNSET)%$(KVC_T_UNSET) x", true), strings{"x"});
  // The caller's buffer is emptied in place and returned, so the array has to be writable.
  char unset[] = "%$(KVC_T_UNSET)";
  EXPECT_EQ(cmdl_expand_env_refs(unset), unset) << "a reference to nothing makes no copy";
  EXPECT_STREQ(unset, "");
}

class ArgFileTest : public ::testing::Test {
 protected:
  scratch_dir scratch;
  // Bound to the member above, which must be declared first because members are initialized in
  // declaration order.
  const std::string& dir = scratch.path;
  std::string write(const std::string& name, const std::string& bytes) {
    return scratch.write(name, bytes);
  }
  // A chain of files f0 -> f1 -> ... -> f<last>, each holding one token and the next file.
  std::string chain(int last) {
    // With last = 2, f0 holds "t0 @<dir>/f1", f1 holds "t1 @<dir>/f2" and f2 holds just "t2".
    for (int i = 0; i <= last; i++) {
      std::string text = "t" + std::to_string(i);
      if (i < last) text += " @" + dir + "/f" + std::to_string(i + 1);
      write("f" + std::to_string(i), text + "\n");
    }
    return dir + "/f0";
  }
};

TEST_F(ArgFileTest, NestedFilesAreReadAndNamed) {
  const std::string inner = write("inner", "-c b.c\n");
  const std::string outer = write("outer", "-O2 @" + inner + " a.c\n");
  argvec out{};
  // The list is process-wide, so entries from earlier reads are dropped before its contents are
  // compared.
  av_free(&g_read_option_files);
  cmdl_read_arg_file(outer.c_str(), &out, 0, false);
  // The tokens of the nested file stand where its "@" item stood, between "-O2" and "a.c".
  EXPECT_EQ(items_of(out), (strings{"-O2", "-c", "b.c", "a.c"}));
  // Only the nested file is recorded, not the one the test passed in.
  EXPECT_EQ(items_of(g_read_option_files), strings{inner});
  // Each token's tag names its file.
  ASSERT_EQ(out.count, 4u);
  // A tag is an index into the table of names. Looking the name up avoids relying on fixed
  // numbers, as the table is shared by the whole process.
  EXPECT_STREQ(g_arg_file_names.items[out.tags[0]], outer.c_str());
  EXPECT_STREQ(g_arg_file_names.items[out.tags[1]], inner.c_str());
  EXPECT_STREQ(g_arg_file_names.items[out.tags[3]], outer.c_str());
  av_free(&out);
}

TEST_F(ArgFileTest, SixteenNestedFilesAreAccepted) {
  argvec out{};
  // chain(16) writes f0 to f16. The first is read at depth 0, so 17 files make 16 nested levels
  // and 17 tokens.
  cmdl_read_arg_file(chain(16).c_str(), &out, 0, false);
  EXPECT_EQ(out.count, 17u);
  EXPECT_STREQ(out.items[16], "t16");
  av_free(&out);
}

TEST_F(ArgFileTest, SeventeenthNestedFileIsFatal) {
  const std::string top = chain(17);
  argvec out{};
  // The exit takes place in a child process, so the other tests still run. The expected message is
  // a regular expression, hence the escaped parentheses.
  EXPECT_EXIT(cmdl_read_arg_file(top.c_str(), &out, 0, false), testing::ExitedWithCode(1),
              "#10162: maximum argument file nesting \\(16 files\\) exceeded");
}

TEST_F(ArgFileTest, MissingFileIsFatal) {
  argvec out{};
  const std::string missing = dir + "/missing";
  EXPECT_EXIT(cmdl_read_arg_file(missing.c_str(), &out, 0, false), testing::ExitedWithCode(1),
              "#10005: unable to open argument file '" + missing + "'");
}

TEST_F(ArgFileTest, NonTextFilesAreIgnoredWithWarning) {
  const struct {
    const char* name;
    // Contents with zero bytes are built with an explicit length, because a plain literal would
    // end at the first zero.
    std::string bytes;
    const char* what;  // null: read as text
    strings expected;
  } cases[] = {
      {"utf16le", std::string("\xff\xfe-\0O\0", 6), "Unicode", {}},
      {"utf16be", std::string("\xfe\xff\0-\0O", 6), "Unicode", {}},
      {"utf8bom", "\xef\xbb\xbf-O2\n", "non-text", {}},
      {"binary", std::string("\x7f" "ELF\x02", 5), "non-text", {}},
      {"control", "\x01-O2", "non-text", {}},
      // UTF-16 without a byte-order mark starts with a zero byte; it is not an empty file.
      {"zero", std::string("\0-\0O", 4), "non-text", {}},
      {"empty", "", nullptr, {}},
      {"crlf", "\r\n-O1\r\n", nullptr, {"-O1"}},
      {"blankline", "\n\n-O2", nullptr, {"-O2"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = write(c.name, c.bytes);
    argvec out{};
    testing::internal::CaptureStderr();
    cmdl_read_arg_file(path.c_str(), &out, 0, false);
    const std::string err = testing::internal::GetCapturedStderr();
    // For a file read as text, stderr must stay empty, so an unexpected warning fails the case
    // too.
    if (c.what != nullptr)
      EXPECT_NE(err.find("#10163: ignoring argument file '" + path + "'; appears to be " + c.what),
                std::string::npos)
          << err;
    else
      EXPECT_EQ(err, "");
    EXPECT_EQ(items_of(out), c.expected);
    av_free(&out);
  }
}

TEST_F(ArgFileTest, OnlyConfigurationsExpandReferences) {
  setenv("KVC_T_INC", "/opt/inc", 1);
  const std::string path = write("cfg", "-I%$(KVC_T_INC)\n");
  argvec as_config{}, as_argfile{};
  // Both reads use the same file and differ only in the last argument, which turns expansion on.
  cmdl_read_arg_file(path.c_str(), &as_config, 0, true);
  cmdl_read_arg_file(path.c_str(), &as_argfile, 0, false);
  EXPECT_EQ(items_of(as_config), strings{"-I/opt/inc"});
  EXPECT_EQ(items_of(as_argfile), strings{"-I%$(KVC_T_INC)"});
  av_free(&as_config);
  av_free(&as_argfile);
}

}  // namespace
