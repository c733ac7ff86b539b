// Unit tests of the host utilities: name derivation, versions, the argument-file tokenizer,
// comparisons, driver identity and the file-system queries.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include "support/text.h"
#include "support/state.h"
#include "support/files.h"
#include "support/run.h"

namespace {

std::string take(char* s) {
  std::string r = s ? s : "<null>";
  du_free(s);
  return r;
}

std::string cwd() {
  char* p = getcwd(nullptr, 0);
  std::string s = p;
  std::free(p);
  return s;
}

class HostUtil : public ::testing::Test {
 protected:
  void SetUp() override {
    static char name[] = "kvc-cc";
    g_program_name = name;
    g_exact_suffix_case = 1;
    char tmpl[] = "/tmp/hu_testXXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
    const char* path = std::getenv("PATH");
    saved_path_ = path ? path : "";
  }
  void TearDown() override {
    setenv("PATH", saved_path_.c_str(), 1);
    std::string cmd = "rm -rf '" + dir_ + "'";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
  }
  std::string make_dir(const std::string& rel) {
    const std::string path = dir_ + "/" + rel;
    EXPECT_EQ(mkdir(path.c_str(), 0700), 0) << path;
    return path;
  }
  std::string file(const std::string& rel, const std::string& content, mode_t mode = 0600) {
    const std::string path = dir_ + "/" + rel;
    FILE* f = std::fopen(path.c_str(), "wb");
    std::fwrite(content.data(), 1, content.size(), f);
    std::fclose(f);
    chmod(path.c_str(), mode);
    return path;
  }
  std::string dir_;
  std::string saved_path_;
};

TEST(HostUtilNames, DeriveName) {
  struct Case {
    const char* path;
    const char* text;
    bool keep_dir;
    int mode;
    const char* expected;
  };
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
      {"win\\dir\\b.cpp", ".obj", false, 1, "b.obj"},
      {"c:b.cpp", ".obj", false, 1, "b.obj"},
      {"dir/b.c/", "", false, 1, "b"},
      {".x", ".o", false, 1, ".x.o"},  // nothing but a suffix: none
      {"a.c", nullptr, false, 1, "a"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(take(hu_derive_name(c.path, c.text, c.keep_dir, c.mode)), c.expected)
        << c.path << " " << (c.text ? c.text : "null") << " " << c.keep_dir << " " << c.mode;
}

TEST(HostUtilNames, OutputNamesAndSuffixInsertion) {
  struct Case {
    int index;
    const char* expected;
  };
  const Case cases[] = {{0, "a-spir64.o"}, {1, "a-spir64-init.o"}, {2, "a-spir64-host.o"},
                        {3, "a-spir64-offload.o"}, {4, "a-spir64.o"}};
  for (const Case& c : cases)
    EXPECT_EQ(take(hu_output_name("src/a.c", ".o", "spir64", true, c.index)), c.expected);

  EXPECT_EQ(take(hu_insert_before_suffix("d/a.c", "_x", ".o")), "d/a_x.o");
  EXPECT_EQ(take(hu_insert_before_suffix("d/a.c", "_x", nullptr)), "d/a_x.c");
  EXPECT_EQ(take(hu_insert_before_suffix("a", nullptr, ".o")), "a.o");
  EXPECT_EQ(take(hu_insert_before_suffix("d.x/a", "1", nullptr)), "d.x/a1");

  EXPECT_EQ(take(hu_negated_name("fast", false)), "no-fast");
  EXPECT_EQ(take(hu_negated_name("fast", true)), "fno-ast");
}

TEST(HostUtilNames, NameShapes) {
  g_exact_suffix_case = 1;
  struct Case {
    const char* name;
    int shared;
    int sep_end;
  };
  const Case cases[] = {
      {"libm.so", 1, 0},  {"libm.so.6", 1, 0}, {"libm.so.", 0, 0}, {"libm.a", 0, 0},
      {"libm.SO", 0, 0},  {"dir/", 0, 1},      {"dir\\", 0, 1},    {"", 0, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(hu_is_shared_object(c.name), c.shared) << c.name;
    EXPECT_EQ(hu_ends_with_separator(c.name), c.sep_end) << c.name;
  }
  EXPECT_EQ(hu_is_xlinker("-Xlinker"), 1);
  EXPECT_EQ(hu_is_xlinker("-xlinker"), 0);

  char* cell = du_strdup("a\\b\\c");
  hu_backslashes_to_slashes(&cell);
  EXPECT_STREQ(cell, "a/b/c");
  char* same = cell;
  hu_backslashes_to_slashes(&cell);
  EXPECT_EQ(cell, same);  // nothing to change: the cell keeps its string
  du_free(cell);
}

TEST(HostUtilVersions, Compare) {
  struct Case {
    const char* a;
    const char* b;
    int sign;
  };
  const Case cases[] = {
      {"2.20", "2.9", 1},          {"2.9", "2.20", -1},     {"4.8", "4.8.0", 0},
      {nullptr, "1.0", 0},         {"1.0", nullptr, 0},     {"11", "9", 1},
      {"2.17", "2.17.50", -1},     {"2.30 20180101", "2.30", 1},
      {"1.2.3.4.5.6", "1.2.3.4.5.7", 0},  // five fields at most
      {"2.020", "2.20", 0},        {"1.0", "1.0", 0},
  };
  for (const Case& c : cases) {
    const int r = hu_version_compare(c.a, c.b);
    EXPECT_EQ((r > 0) - (r < 0), c.sign) << (c.a ? c.a : "null") << " vs " << (c.b ? c.b : "null");
  }
}

TEST(HostUtilVersions, Parse) {
  struct Case {
    const char* text;
    bool ok;
    int major, minor, patch;
    const char *major_text, *minor_text, *patch_text;  // null: not handed out
  };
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
    int major = -1, minor = -1, patch = -1;
    char *mt = nullptr, *nt = nullptr, *pt = nullptr;
    EXPECT_EQ(hu_parse_version(c.text, &major, &minor, &patch, &mt, &nt, &pt), c.ok) << c.text;
    EXPECT_EQ(major, c.major) << c.text;
    EXPECT_EQ(minor, c.minor) << c.text;
    EXPECT_EQ(patch, c.patch) << c.text;
    EXPECT_EQ(take(mt), c.major_text ? c.major_text : "<null>") << c.text;
    EXPECT_EQ(take(nt), c.minor_text ? c.minor_text : "<null>") << c.text;
    EXPECT_EQ(take(pt), c.patch_text ? c.patch_text : "<null>") << c.text;
    EXPECT_EQ(hu_is_version(c.text), c.ok ? 1 : 0) << c.text;
  }
}

TEST(HostUtilTokens, ArgumentFileRules) {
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
    std::string buf = c.line;
    buf.push_back('\0');
    std::vector<std::string> tokens;
    size_t pos = 0;
    int more = 1;
    while (more && tokens.size() < 20) tokens.emplace_back(hu_next_token(buf.data(), &pos, &more));
    EXPECT_EQ(tokens, c.tokens) << c.line;
    EXPECT_LE(pos, buf.size()) << c.line;
    EXPECT_STREQ(hu_next_token(buf.data(), &pos, &more), "");  // at the end: empty again
  }
}

TEST(HostUtilTokens, CaseInsensitiveCompare) {
  struct Case {
    const char* a;
    const char* b;
    size_t n;
    int full;
    int bounded;
  };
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

TEST(HostUtilTokens, ProcessorNames) {
  const std::pair<int, const char*> cases[] = {
      {2, "velmoric"},  {3, "velmoricpro"},      {10, "orvide"},       {25, "vurn-avx2"},
      {30, "vendrasil-avx512"}, {31, "common-avx512"}, {32, "vendrasil-avx512"},
      {40, "pendrolisk"}, {9, "x86-64"}, {0, "x86-64"}, {-2, "x86-64"}, {52, "x86-64"},
  };
  for (const auto& [id, name] : cases) EXPECT_STREQ(hu_cpu_type_name(id), name) << id;
  EXPECT_EXIT(hu_cpu_type_name(-1), testing::ExitedWithCode(1), "Assertion failed");
}

TEST(HostUtilTokens, DriverIdentity) {
  struct Case {
    char name[16];
    int cxx, cl, cxx_or_not_cl;
  };
  Case cases[] = {
      {"kvc", 0, 0, 1}, {"kvcpp", 1, 0, 1}, {"kvc-cl", 0, 1, 0}, {"kvcpp-cl", 1, 1, 1},
  };
  for (Case& c : cases) {
    g_program_name = c.name;
    EXPECT_EQ(hu_driver_is_cxx(), c.cxx) << c.name;
    EXPECT_EQ(hu_driver_is_cl(), c.cl) << c.name;
    EXPECT_EQ(hu_driver_is_cxx_or_not_cl(), c.cxx_or_not_cl) << c.name;
  }
  g_program_name = nullptr;
  EXPECT_EQ(hu_is_fortran(), 0);
}

TEST_F(HostUtil, FileQueries) {
  const std::string plain = file("plain", "abc", 0600);
  const std::string exe = file("exe", "#!/bin/sh\n", 0700);
  EXPECT_EQ(hu_is_directory((dir_ + "///").c_str()), 1);
  EXPECT_EQ(hu_is_directory("/"), 1);
  EXPECT_EQ(hu_is_directory(plain.c_str()), 0);
  EXPECT_EQ(hu_is_directory(nullptr), 0);
  EXPECT_EQ(hu_is_owner_writable((dir_ + "/").c_str()), 1);
  EXPECT_EQ(hu_is_owner_writable("///"), 0);  // nothing left after the separators
  EXPECT_EQ(hu_is_owner_executable(plain.c_str()), 0);
  EXPECT_EQ(hu_is_owner_executable(exe.c_str()), 1);
  EXPECT_EQ(hu_is_executable_file(exe.c_str()), 1);
  EXPECT_EQ(hu_is_executable_file(dir_.c_str()), 0);
}

// "Readable" opens without waiting for anything; what the driver reads itself must be a regular
// file: a directory opens on Linux, and a FIFO without a writer would block the read forever.
TEST_F(HostUtil, ReadableAndReadFiles) {
  const std::string fifo = dir_ + "/fifo";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  struct Case {
    std::string path;
    int readable;
    int readable_file;
    const char* text;  // hu_read_file's result
  };
  const Case cases[] = {
      {file("plain", "abc"), 1, 1, "abc"},
      {file("empty", ""), 1, 1, ""},
      {dir_, 1, 0, "<null>"},
      {fifo, 1, 0, "<null>"},
      {"/dev/null", 1, 0, "<null>"},
      {dir_ + "/none", 0, 0, "<null>"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(hu_is_readable(c.path.c_str()), c.readable) << c.path;
    EXPECT_EQ(hu_is_readable_file(c.path.c_str()), c.readable_file) << c.path;
    EXPECT_EQ(take(hu_read_file(c.path.c_str())), c.text) << c.path;
  }
  EXPECT_EQ(hu_is_readable(nullptr), 0);
  EXPECT_EQ(hu_is_readable_file(nullptr), 0);
}

TEST_F(HostUtil, SymlinkChains) {
  const std::string real = file("real", "x");
  make_dir("sub");
  ASSERT_EQ(symlink("../real", (dir_ + "/sub/l2").c_str()), 0);  // relative to the link
  ASSERT_EQ(symlink((dir_ + "/sub/l2").c_str(), (dir_ + "/l1").c_str()), 0);
  const std::string l1 = dir_ + "/l1";
  EXPECT_EQ(take(hu_resolve_symlinks(l1.c_str(), 20)), dir_ + "/sub/../real");
  EXPECT_EQ(take(hu_resolve_symlinks(l1.c_str(), 1)), l1);
  EXPECT_EQ(take(hu_resolve_symlinks(l1.c_str(), 2)), dir_ + "/sub/l2");
  EXPECT_EQ(take(hu_resolve_symlinks(real.c_str(), 20)), real);
}

TEST_F(HostUtil, GlobLongestAndVersionEntries) {
  make_dir("gcc");
  make_dir("gcc/x86_64-linux-gnu");
  make_dir("gcc/x86_64-linux-gnu/9");
  make_dir("gcc/x86_64-linux-gnu/11.2.0");
  make_dir("gcc/i686-linux-gnu");
  make_dir("gcc/i686-linux-gnu/12");
  EXPECT_EQ(take(hu_glob_longest((dir_ + "/gcc/*/*").c_str(), nullptr)),
            dir_ + "/gcc/x86_64-linux-gnu/11.2.0");
  EXPECT_EQ(take(hu_glob_longest("gcc/i*/1*", dir_.c_str())), "/gcc/i686-linux-gnu/12");
  EXPECT_EQ(take(hu_glob_longest((dir_ + "/gcc/x86_64-linux-gnu/.*").c_str(), nullptr)), "<null>");
  EXPECT_EQ(take(hu_glob_longest((dir_ + "/gcc/*/8*").c_str(), nullptr)), "<null>");
  EXPECT_EQ(take(hu_glob_longest((dir_ + "/gcc").c_str(), nullptr)), dir_ + "/gcc");

  const std::string gdir = dir_ + "/gcc/x86_64-linux-gnu";
  make_dir("gcc/x86_64-linux-gnu/include");
  const std::string found = take(hu_first_version_entry(gdir.c_str()));
  EXPECT_TRUE(found == "9" || found == "11.2.0") << found;
  EXPECT_EQ(hu_first_version_entry((dir_ + "/gcc").c_str()), nullptr);
  EXPECT_EQ(hu_first_version_entry((dir_ + "/none").c_str()), nullptr);
}

TEST_F(HostUtil, PathSearchAndDriverDirectory) {
  make_dir("one");
  make_dir("two");
  file("one/tool", "", 0600);  // not executable: skipped
  file("two/tool", "#!/bin/sh\n", 0700);
  setenv("PATH", (dir_ + "/one:" + dir_ + "/two").c_str(), 1);
  EXPECT_EQ(take(hu_find_in_path("tool")), dir_ + "/two");
  EXPECT_EQ(take(hu_driver_dir_lookup("tool")), dir_ + "/two");
  EXPECT_EQ(hu_find_in_path("none"), nullptr);
  unsetenv("PATH");
  EXPECT_EQ(hu_find_in_path("tool"), nullptr);

  EXPECT_EQ(take(hu_driver_dir_lookup("./kvc")), cwd());
  EXPECT_EQ(take(hu_driver_dir_lookup("./bin/kvc")), cwd() + "/bin");
  EXPECT_EQ(take(hu_driver_dir_lookup("/opt/x/bin/kvc")), "/opt/x/bin");
  EXPECT_EQ(take(hu_driver_dir("a/b/kvc")), "a/b");
  EXPECT_EXIT(hu_driver_dir("kvc-not-anywhere"), testing::ExitedWithCode(1),
              "kvc-cc: error #10001: could not find directory in which kvc-cc resides");

  EXPECT_EQ(take(hu_absolute_path("/x/y")), "/x/y");
  EXPECT_EQ(take(hu_absolute_path("\\x")), "\\x");
  EXPECT_EQ(take(hu_absolute_path("rel/f")), cwd() + "/rel/f");
}

}  // namespace
