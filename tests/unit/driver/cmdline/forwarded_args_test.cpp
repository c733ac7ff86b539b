// The argument list of a forwarded run as the Clang-based driver reads it: its two quoting rules,
// the text of an argument file after a byte-order mark, nested and recursive files, files that do
// not read, NUL bytes, and in cl mode the CL and _CL_ variables.
#include "cmdline/forwarded_args.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "driver/test_helpers.h"
#include "support/state.h"

namespace {

using namespace std::string_literals;

TEST(ForwardedArgs, GnuQuoting) {
  const struct {
    std::string text;
    strings items;
  } cases[] = {
      {"a b\tc\r\nd", {"a", "b", "c", "d"}},
      // Only those four are blanks, and a '#' begins no comment.
      {"x\vy\fz #c", {"x\vy\fz", "#c"}},
      {"a\\ b 'c d' \"e f\"", {"a b", "c d", "e f"}},
      // A backslash escapes inside single quotes too, and a newline as well.
      {"'s\\.c' a\\\nb", {"s.c", "a\nb"}},
      {"a\\", {"a\\"}},
      // An empty quoted item is none; an open quote keeps what it holds.
      {"\"\" a ''", {"a"}},
      {"a \"open", {"a", "open"}},
      {"a\0b c"s, {"a\0b"s, "c"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(cmdl_split_gnu_quoted(c.text), c.items);
  }
}

TEST(ForwardedArgs, WindowsQuoting) {
  const struct {
    std::string text;
    strings items;
  } cases[] = {
      {"a \"b c\" d", {"a", "b c", "d"}},
      {"\"\" a", {"", "a"}},
      {"'b c'", {"'b", "c'"}},
      {R"("say ""hi""")", {R"(say "hi")"}},
      // 2n backslashes before a quote give n and the quote groups; 2n+1 give n and a quote;
      // elsewhere they are themselves.
      {R"(a\\"b c")", {R"(a\b c)"}},
      {R"(a\"b)", {R"(a"b)"}},
      {R"(a\b\\c d\)", {R"(a\b\\c)", R"(d\)"}},
      // A NUL separates; an item whose quote stays open is dropped.
      {"a\0b"s, {"a", "b"}},
      {R"(x\"y z"w)", {R"(x"y)"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(cmdl_split_windows_quoted(c.text), c.items);
  }
}

TEST(ForwardedArgs, ByteOrderMarks) {
  const struct {
    std::string bytes;
    bool converts;
    std::string text;
  } cases[] = {
      {"-c s.c", true, "-c s.c"},
      {"\xef\xbb\xbf-c", true, "-c"},
      {"\xef\xbb\xbf\xef\xbb\xbf", true, "\xef\xbb\xbf"},
      {"\xef\xbb", true, "\xef\xbb"},
      {"\xff\xfe-\0c\0"s, true, "-c"},
      {"\xfe\xff\0-\0c"s, true, "-c"},
      {"\xff\xfe", true, ""},
      {"\xff\xfe\xe9\0"s, true, "\xc3\xa9"},
      {"\xff\xfe\x3d\xd8\x00\xde"s, true, "\xf0\x9f\x98\x80"},
      {"\xff\xfe" "a\0\0\0b\0"s, true, "a\0b"s},
      {"\xff\xfe-\0c"s, false, ""},
      {"\xff\xfe\x00\xdc"s, false, ""},
      {"\xff\xfe\x3d\xd8\x61\x00"s, false, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.bytes);
    std::string text;
    EXPECT_EQ(cmdl_argument_file_text(c.bytes, &text), c.converts);
    if (c.converts) {
      EXPECT_EQ(text, c.text);
    }
  }
}

class ForwardedArgList : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(getcwd(cwd_, sizeof cwd_), nullptr);
    ASSERT_EQ(chdir(scratch_.path.c_str()), 0);
    g_program_name = du_strdup("kvc");
  }
  void TearDown() override {
    EXPECT_EQ(chdir(cwd_), 0);
    unsetenv("CL");
    unsetenv("_CL_");
  }
  strings list(const strings& typed) {
    argvec in{};
    for (const std::string& item : typed) av_push_arg(&in, du_strdup(item.c_str()), INPUT_KIND_ARG);
    argvec out = cmdl_forwarded_arg_list(&in);
    strings result = items_of(out);
    av_free(&in);
    av_free(&out);
    return result;
  }
  scratch_dir scratch_;
  char cwd_[4096];
};

TEST_F(ForwardedArgList, FilesReadAsTheProgramReadsThem) {
  scratch_.write("r", "-c \"s.c\" @sub/n -o 's.c'\n");
  mkdir((scratch_.path + "/sub").c_str(), 0700);
  // A nested name is relative to the working folder, not to the file that names it.
  scratch_.write("sub/n", "@m -g");
  scratch_.write("sub/m", "sub");
  scratch_.write("m", "top");
  scratch_.write("bom", "\xef\xbb\xbf-c s.c");
  scratch_.write("nul", "-c s.c\0 -o\0x s.c @nul2\0"s);
  scratch_.write("nul2", "-x");
  scratch_.write("self", "a @self b");
  scratch_.write("empty", "");
  EXPECT_EQ(list({"@r", "x"}), (strings{"-c", "s.c", "top", "-g", "-o", "s.c", "x"}));
  EXPECT_EQ(list({"@bom"}), (strings{"-c", "s.c"}));
  // An item ends at its first NUL, "@" items too.
  EXPECT_EQ(list({"@nul"}), (strings{"-c", "s.c", "-o", "s.c", "-x"}));
  // A file being read stays an item where it names itself; one that does not read stays too.
  EXPECT_EQ(list({"@self", "@self"}), (strings{"a", "@self", "b", "a", "@self", "b"}));
  EXPECT_EQ(list({"@none", "@", "@sub", "@empty", "y"}), (strings{"@none", "@", "@sub", "y"}));
}

TEST_F(ForwardedArgList, QuotingOfClMode) {
  scratch_.write("w", "/Fo\"a b.obj\" 'c d'");
  EXPECT_EQ(list({"@w"}), (strings{"/Foa b.obj", "c d"}));
  g_program_name = du_strdup("kvc-cl");
  EXPECT_EQ(list({"@w"}), (strings{"/Foa b.obj", "'c", "d'"}));
  EXPECT_EQ(list({"--rsp-quoting=posix", "@w"}),
            (strings{"--rsp-quoting=posix", "/Foa b.obj", "c d"}));
  g_program_name = du_strdup("kvc");
  EXPECT_EQ(list({"@w", "--rsp-quoting=windows"}),
            (strings{"/Foa b.obj", "'c", "d'", "--rsp-quoting=windows"}));
}

// In cl mode the items of CL come first and those of _CL_ last, a '#' standing for '='; an "@"
// item of theirs is no argument file.
TEST_F(ForwardedArgList, ClVariables) {
  scratch_.write("r", "/c");
  setenv("CL", "/Fo\"x y.obj\" /Da#1#2 @r", 1);
  setenv("_CL_", "/Fez.exe", 1);
  EXPECT_EQ(list({"@r", "s.c"}), (strings{"/c", "s.c"}));
  g_program_name = du_strdup("kvc-cl");
  EXPECT_EQ(list({"@r", "s.c"}), (strings{"/Fox y.obj", "/Da=1#2", "@r", "/c", "s.c", "/Fez.exe"}));
}

// A FIFO or a device cannot be read for the check without taking its text from the program.
TEST_F(ForwardedArgList, RefusesWhatCannotBeReadTwice) {
  ASSERT_EQ(mkfifo("fifo", 0600), 0);
  EXPECT_EXIT(list({"-c", "@fifo"}), ::testing::ExitedWithCode(1),
              "unable to open argument file 'fifo'");
  EXPECT_EXIT(list({"@/dev/null"}), ::testing::ExitedWithCode(1),
              "unable to open argument file '/dev/null'");
}

}  // namespace
