// Unit tests of the path helpers: suffixes, derived names, base and directory names,
// joins, symlink chains, globs, the searches of PATH and of a list of folders, and the driver's
// directory.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include <sys/stat.h>
#include <unistd.h>

#include "driver/test_helpers.h"
#include "support/files.h"
#include "support/paths.h"
#include "support/state.h"
#include "support/text.h"

namespace {

// Names read as a Windows target's while it lives.
struct windows_target {
  // The member initializer runs before the constructor's body, so the old target is saved before
  // it is overwritten.
  const triple_os_kind saved = g_target.os;
  windows_target() { g_target.os = TRIPLE_OS_KIND_WINDOWS; }
  ~windows_target() { g_target.os = saved; }
  // A copy would put the old target back when it died, while the first object was still meant to
  // hold the Windows one.
  windows_target(const windows_target&) = delete;
  windows_target& operator=(const windows_target&) = delete;
};

std::string cwd() {
  // With a null buffer and size 0, getcwd allocates a string of the needed length, which has to be
  // released with free.
  char* p = getcwd(nullptr, 0);
  std::string s = p;
  std::free(p);
  return s;
}

// A private directory to build trees in; PATH is restored because the search tests change it.
class Paths : public ::testing::Test {
 protected:
  void SetUp() override {
    // The array is static because the global pointer goes on referring to it after SetUp returns.
    // The name also appears in the message expected by the driver directory test.
    static char name[] = "kvc-cc";
    g_program_name = name;
    g_exact_suffix_case = 1;
    const char* path = std::getenv("PATH");
    // The value is copied at once, since a later setenv may invalidate the pointer that getenv
    // returned.
    saved_path_ = path ? path : "";
  }
  void TearDown() override { setenv("PATH", saved_path_.c_str(), 1); }
  std::string make_dir(const std::string& rel) {
    // mkdir makes one level only, so callers create the parent directories first.
    const std::string path = dir_ + "/" + rel;
    EXPECT_EQ(mkdir(path.c_str(), 0700), 0) << path;
    return path;
  }
  std::string file(const std::string& rel, const std::string& content, mode_t mode = 0600) {
    return scratch_.write(rel, content, mode);
  }
  scratch_dir scratch_;
  // Members are initialized in the order of their declaration, so this has to stay below scratch_,
  // whose path it copies.
  const std::string dir_ = scratch_.path;
  std::string saved_path_;
};

TEST(PathNames, DeriveName) {
  struct Case {
    const char* path;
    const char* text;
    bool keep_dir;
    // With 1 the text replaces the suffix, with -1 it is added after it, and with 0 an existing
    // suffix is kept. A name without a suffix gets the text in all three modes: "dir/a" with ".o"
    // gives "a.o" each time.
    int mode;
    const char* expected;
  };
  // Each case for a Linux target, then for a Windows one (its answer, when it differs, after the
  // '|'): a backslash and a drive prefix separate only in a Windows target's names.
  const Case cases[] = {
      {"dir/a.c", ".o", false, 1, "a.o"},
      {"dir/a.c", ".arg", false, -1, "a.c.arg"},
      {"dir/a.c", ".o", false, 0, "a.c"},
      {"dir/a.c", ".o", true, 1, "dir/a.o"},
      {"dir/a.tar.gz", ".o", false, 1, "a.tar.o"},
      {"dir/a", ".o", false, 1, "a.o"},
      {"dir/a", ".o", false, 0, "a.o"},
      {"dir/a", ".o", false, -1, "a.o"},
      {"d.x/a", ".o", true, 1, "d.x/a.o"},
      {"win\\dir\\b.cpp", ".obj", false, 1, "win\\dir\\b.obj|b.obj"},
      {"a\\b.c", ".o", true, 1, "a\\b.o"},
      {"q\\.c", ".o", false, 1, "q\\.o|.c.o"},
      {"d.x\\a", ".o", false, 1, "d.o|a.o"},
      {"c:b.cpp", ".obj", false, 1, "c:b.obj|b.obj"},
      {"dir/b.c/", "", false, 1, "b"},
      {".x", ".o", false, 1, ".x.o"},  // nothing but a suffix: none
      {"a.c", nullptr, false, 1, "a"},
  };
  for (const Case& c : cases) {
    const std::string expected = c.expected;
    // Without a bar, find returns npos and substr(0, npos) yields the whole string, so one
    // expected value serves both targets. In "d.x\\a" the backslash is an ordinary character for
    // Linux, the suffix is everything after "d", and the result is "d.o"; for Windows the base
    // name is "a".
    const size_t bar = expected.find('|');
    EXPECT_EQ(take(hu_derive_name(c.path, c.text, c.keep_dir, c.mode)), expected.substr(0, bar))
        << c.path << " " << (c.text ? c.text : "null") << " " << c.keep_dir << " " << c.mode;
    // Declared after the Linux check and destroyed at the end of the iteration, so the next case
    // starts with the Linux target again.
    const windows_target windows;
    EXPECT_EQ(take(hu_derive_name(c.path, c.text, c.keep_dir, c.mode)),
              bar == std::string::npos ? expected : expected.substr(bar + 1))
        << "windows: " << c.path << " " << (c.text ? c.text : "null") << " " << c.keep_dir;
  }
}

TEST(PathNames, SuffixInsertionAndNegatedNames) {
  // The third argument replaces the suffix, and null keeps the old one. The directory is kept, and
  // a dot inside it, as in "d.x/a", is not taken for the start of a suffix.
  EXPECT_EQ(take(hu_insert_before_suffix("d/a.c", "_x", ".o")), "d/a_x.o");
  EXPECT_EQ(take(hu_insert_before_suffix("d/a.c", "_x", nullptr)), "d/a_x.c");
  EXPECT_EQ(take(hu_insert_before_suffix("a", nullptr, ".o")), "a.o");
  EXPECT_EQ(take(hu_insert_before_suffix("d.x/a", "1", nullptr)), "d.x/a1");

  EXPECT_EQ(take(hu_negated_name("fast", false)), "no-fast");
  // With the flag set, the first letter stays in front and "no-" goes in after it: "f" + "no-" +
  // "ast".
  EXPECT_EQ(take(hu_negated_name("fast", true)), "fno-ast");
}

TEST(PathNames, NameShapes) {
  // This test does not use the fixture, so it sets the global itself; the "libm.SO" row depends on
  // exact case.
  g_exact_suffix_case = 1;
  struct Case {
    const char* name;
    int shared;
    int sep_end;
  };
  // A version after ".so." still makes a shared object, but a dot with nothing after it does not.
  const Case cases[] = {
      {"libm.so", 1, 0},  {"libm.so.6", 1, 0}, {"libm.so.", 0, 0}, {"libm.a", 0, 0},
      {"libm.SO", 0, 0},  {"dir/", 0, 1},      {"dir\\", 0, 0},    {"", 0, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(hu_is_shared_object(c.name), c.shared) << c.name;
    EXPECT_EQ(hu_ends_with_separator(c.name), c.sep_end) << c.name;
  }
  {
    const windows_target windows;
    EXPECT_EQ(hu_ends_with_separator("dir\\"), 1);
    EXPECT_EQ(hu_without_trailing_separators("dir\\/", 1), "dir");
  }
  EXPECT_EQ(hu_without_trailing_separators("dir\\/", 1), "dir\\");
  EXPECT_EQ(hu_is_xlinker("-Xlinker"), 1);
  EXPECT_EQ(hu_is_xlinker("-xlinker"), 0);

  char* cell = du_strdup("a\\b\\c");
  // The cell is passed by address so that the function can put another string in it; the test
  // frees whatever the cell holds at the end.
  hu_backslashes_to_slashes(&cell);
  EXPECT_STREQ(cell, "a/b/c");
  char* same = cell;
  hu_backslashes_to_slashes(&cell);
  EXPECT_EQ(cell, same);  // nothing to change: the cell keeps its string
  du_free(cell);
}

TEST_F(Paths, Suffixes) {
  struct Case {
    const char* name;
    const char* suffix;
    uint8_t exact;
    int expected;
  };
  // The suffix may be given with or without its dot and is compared with what follows the last dot
  // of the base name, so "tar" does not match "a.tar.gz". A name without a dot does not match even
  // an empty suffix. Here ".bashrc" does have a suffix, whereas hu_derive_name treats ".x" as
  // having none.
  const Case cases[] = {
      {"a.c", "c", 1, 1},         {"a.c", ".c", 1, 1},       {"dir/a.cpp", "cpp", 1, 1},
      {"a.C", "c", 1, 0},         {"a.C", "c", 0, 1},        {"A.CPP", ".cpp", 0, 1},
      {"dir.d/a", "d", 1, 0},     {"dir.d\\a", "d\\a", 1, 1}, {"a", "", 1, 0},
      {"a.tar.gz", "gz", 1, 1},   {"a.tar.gz", "tar", 1, 0}, {".bashrc", "bashrc", 1, 1},
  };
  for (const Case& c : cases) {
    g_exact_suffix_case = c.exact;
    EXPECT_EQ(du_has_suffix(c.name, c.suffix), c.expected) << c.name << " " << c.suffix;
  }
  {
    const windows_target windows;
    EXPECT_EQ(du_has_suffix("dir.d\\a", "d"), 0);
  }
  EXPECT_EQ(du_lacks_suffix("dir.d/a"), 1);
  EXPECT_EQ(du_lacks_suffix("dir/a.o"), 0);
  EXPECT_EQ(du_lacks_suffix("a"), 1);
}

TEST_F(Paths, BaseAndDirectoryNames) {
  struct Case {
    const char* path;
    const char* base;
    const char* dir;
  };
  // For a Linux target; a Windows target's answer, where it differs, follows a '|'.
  const Case cases[] = {
      {"file.c", "file.c", ""},
      {"/file.c", "file.c", ""},  // the cut falls on the first character
      {"a/b/c.o", "c.o", "a/b"},
      {"a/b/", "b", "a"},
      {"a\\b\\c", "a\\b\\c|c", "|a\\b"},
      {"a/b\\c", "b\\c|c", "a|a/b"},
      {"c:file", "c:file|file", "|c"},
      {"c:dir/file", "file", "c:dir"},
      {"/", "", ""},
  };
  const auto answer = [](std::string_view both, bool windows) {
    const size_t bar = both.find('|');
    if (bar == std::string_view::npos) return std::string(both);
    return std::string(windows ? both.substr(bar + 1) : both.substr(0, bar));
  };
  for (const bool windows : {false, true}) {
    // The optional switches the target in the second round only and restores it when the round
    // ends.
    std::optional<windows_target> target;
    if (windows) target.emplace();
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.path) + (windows ? " (windows)" : ""));
      EXPECT_EQ(take(du_basename_copy(c.path)), answer(c.base, windows));
      EXPECT_EQ(take(du_dirname_copy(c.path)), answer(c.dir, windows));
      char* inplace = du_strdup(c.path);
      EXPECT_EQ(du_dirname_inplace(inplace), inplace);
      EXPECT_EQ(std::string(inplace), answer(c.dir, windows));
      du_free(inplace);
      // "/file.c" and "/" have an empty directory name and yet count as having a directory part,
      // so a leading slash has to be allowed for separately.
      EXPECT_EQ(hu_has_directory_part(c.path), !answer(c.dir, windows).empty() || c.path[0] == '/');
    }
  }
  const char* kept = "c:file";
  du_free(du_dirname_copy(kept));
  EXPECT_STREQ(kept, "c:file");
}

TEST_F(Paths, PathJoins) {
  struct Case {
    const char* dir;
    const char* name;
    const char* join;
    const char* append;
  };
  // du_path_join leaves one slash between the parts, while du_path_append looks only at the end of
  // the directory and keeps the name's own slash, so "a" and "/b" give "a//b". An empty directory
  // gives a path from the root.
  const Case cases[] = {
      {"a", "b", "a/b", "a/b"},
      {"a/", "b", "a/b", "a/b"},
      {"a/", "/b", "a/b", "a//b"},
      {"a", "/b", "a/b", "a//b"},
      {"", "b", "/b", "/b"},
      {"/", "b", "/b", "/b"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(take(du_path_join(c.dir, c.name)), c.join) << c.dir << " + " << c.name;
    EXPECT_EQ(take(du_path_append(du_strdup(c.dir), c.name)), c.append) << c.dir << " + " << c.name;
  }
  EXPECT_EQ(take(du_path_append(nullptr, "b")), "/b");
  EXPECT_EQ(take(du_path_dotdot("a/b")), "a/b/..");
  EXPECT_EQ(take(du_path_dotdot("a/b/")), "a/b/..");
  EXPECT_EQ(take(du_path_append_dotdot(du_strdup("a/"))), "a/..");
  EXPECT_EQ(du_is_absolute("/x"), 1);
  EXPECT_EQ(du_is_absolute("x/"), 0);
}

TEST_F(Paths, SymlinkChains) {
  const std::string real = file("real", "x");
  make_dir("sub");
  ASSERT_EQ(symlink("../real", (dir_ + "/sub/l2").c_str()), 0);  // relative to the link
  ASSERT_EQ(symlink((dir_ + "/sub/l2").c_str(), (dir_ + "/l1").c_str()), 0);
  const std::string l1 = dir_ + "/l1";
  // A relative target is joined to the directory of the link that holds it, and the ".." is left
  // in the result.
  EXPECT_EQ(take(hu_resolve_symlinks(l1.c_str(), 20)), dir_ + "/sub/../real");
  // The limit counts the names looked at, not the links followed: 1 returns the starting name, 2
  // follows one link, and this chain needs two hops to reach the file.
  EXPECT_EQ(take(hu_resolve_symlinks(l1.c_str(), 1)), l1);
  EXPECT_EQ(take(hu_resolve_symlinks(l1.c_str(), 2)), dir_ + "/sub/l2");
  EXPECT_EQ(take(hu_resolve_symlinks(real.c_str(), 20)), real);
}

TEST_F(Paths, GlobLongestAndVersionEntries) {
  make_dir("gcc");
  make_dir("gcc/x86_64-linux-gnu");
  make_dir("gcc/x86_64-linux-gnu/9");
  make_dir("gcc/x86_64-linux-gnu/11.2.0");
  make_dir("gcc/i686-linux-gnu");
  make_dir("gcc/i686-linux-gnu/12");
  // The longest path wins, not the highest version: "i686-linux-gnu/12" also matches but is
  // shorter.
  EXPECT_EQ(take(hu_glob_longest((dir_ + "/gcc/*/*").c_str(), nullptr)),
            dir_ + "/gcc/x86_64-linux-gnu/11.2.0");
  // The second argument is a root placed before the pattern and removed again from the result,
  // which keeps its leading slash.
  EXPECT_EQ(take(hu_glob_longest("gcc/i*/1*", dir_.c_str())), "/gcc/i686-linux-gnu/12");
  EXPECT_EQ(take(hu_glob_longest((dir_ + "/gcc/x86_64-linux-gnu/.*").c_str(), nullptr)), "(null)");
  EXPECT_EQ(take(hu_glob_longest((dir_ + "/gcc/*/8*").c_str(), nullptr)), "(null)");
  EXPECT_EQ(take(hu_glob_longest((dir_ + "/gcc").c_str(), nullptr)), dir_ + "/gcc");

  const std::string gdir = dir_ + "/gcc/x86_64-linux-gnu";
  // Made only after the glob checks, because "include" is one character longer than "11.2.0" and
  // would win the first of them.
  make_dir("gcc/x86_64-linux-gnu/include");
  const std::string found = take(hu_first_version_entry(gdir.c_str()));
  // The order of directory entries is not fixed, so either version is accepted, but "include" must
  // be passed over.
  EXPECT_TRUE(found == "9" || found == "11.2.0") << found;
  EXPECT_EQ(hu_first_version_entry((dir_ + "/gcc").c_str()), nullptr);
  EXPECT_EQ(hu_first_version_entry((dir_ + "/none").c_str()), nullptr);
}

TEST_F(Paths, PathSearchAndDriverDirectory) {
  make_dir("one");
  make_dir("two");
  file("one/tool", "", 0600);  // not executable: skipped
  file("two/tool", "#!/bin/sh\n", 0700);
  setenv("PATH", (dir_ + "/one:" + dir_ + "/two").c_str(), 1);
  // The search returns the directory that holds the program, not the path of the program itself.
  EXPECT_EQ(take(hu_find_in_path("tool")), dir_ + "/two");
  EXPECT_EQ(take(hu_driver_dir_lookup("tool")), dir_ + "/two");
  EXPECT_EQ(hu_find_in_path("none"), nullptr);
  unsetenv("PATH");
  EXPECT_EQ(hu_find_in_path("tool"), nullptr);

  // A name with a slash is not looked up in PATH, which is unset by now. A leading "./" is
  // replaced by the working directory.
  EXPECT_EQ(take(hu_driver_dir_lookup("./kvc")), cwd());
  EXPECT_EQ(take(hu_driver_dir_lookup("./bin/kvc")), cwd() + "/bin");
  EXPECT_EQ(take(hu_driver_dir_lookup("/opt/x/bin/kvc")), "/opt/x/bin");
  EXPECT_EQ(take(hu_driver_dir("a/b/kvc")), "a/b");
  // A bare name can be found only through PATH, so with PATH unset hu_driver_dir reports the error
  // and exits, where hu_find_in_path returned null.
  EXPECT_EXIT(hu_driver_dir("kvc-not-anywhere"), testing::ExitedWithCode(1),
              "kvc-cc: error #10001: could not find directory in which kvc-cc resides");

  EXPECT_EQ(take(hu_absolute_path("/x/y")), "/x/y");
  EXPECT_EQ(take(hu_absolute_path("\\x")), cwd() + "/\\x");
  {
    const windows_target windows;
    EXPECT_EQ(take(hu_absolute_path("\\x")), "\\x");
  }
  EXPECT_EQ(take(hu_absolute_path("rel/f")), cwd() + "/rel/f");
}

TEST_F(Paths, FindInDirs) {
  make_dir("one");
  make_dir("two");
  file("two/lib.so", "");
  argvec dirs{};
  const std::string one = dir_ + "/one";
  // The trailing slash checks that the join adds no second one. Both strings are named variables,
  // so the pointers pushed below stay valid until the vector is freed.
  const std::string two = dir_ + "/two/";
  av_push(&dirs, one.c_str(), INPUT_KIND_ARG);
  av_push(&dirs, two.c_str(), INPUT_KIND_ARG);
  EXPECT_EQ(take(av_find_in_dirs(&dirs, "lib.so")), dir_ + "/two/lib.so");
  EXPECT_EQ(av_find_in_dirs(&dirs, "none.so"), nullptr);
  av_free(&dirs);
}

TEST(ToolPath, JoinsUnlessAbsoluteAndUsesSlashes) {
  // A null directory leaves the tool name alone and an absolute tool ignores the directory.
  // Backslashes become slashes in both parts, even for a Linux target.
  const struct {
    const char* dir;
    const char* tool;
    const char* expected;
  } cases[] = {
      {nullptr, "ld", "ld"},
      {"/opt/x/bin", "/usr/bin/ld", "/usr/bin/ld"},
      {"/opt/x/bin", "ld", "/opt/x/bin/ld"},
      {"/opt\\x", "sub\\ld", "/opt/x/sub/ld"},
  };
  for (const auto& c : cases) {
    char* p = drv_tool_path(c.dir, c.tool);
    EXPECT_STREQ(p, c.expected);
    du_free(p);
  }
}

TEST(ParentDir, DirectoryPartOrTheRelativeParent) {
  struct Case {
    const char* dir;
    const char* parent;
  };
  // A name without a directory part has nothing to cut, so "/.." is added to it. The empty name
  // gives ".." without a slash, since "/.." would mean the root.
  const Case cases[] = {
      {"/opt/k/bin", "/opt/k"}, {"/opt/k/bin/", "/opt/k"}, {"rel/bin", "rel"},
      {"/bin", ""},  // joined with a name, the root
      {"bin", "bin/.."},        {".", "./.."},           {"", ".."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dir);
    char* parent = drv_parent_dir(c.dir);
    EXPECT_EQ(std::string(parent), c.parent);
    du_free(parent);
  }
}

}  // namespace
