// Unit tests of the driver utilities: heap strings, suffixes, paths, the line reader, file
// removal, the environment flags, offload kinds and the splitters and joiners of texts.
#include <gtest/gtest.h>

#include <cstdio>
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

std::vector<std::string> items_of(const argvec& v) {
  std::vector<std::string> out;
  for (uint32_t i = 0; i < v.count; i++) out.emplace_back(v.items[i]);
  return out;
}

std::string take(char* s) {
  std::string r = s ? s : "<null>";
  du_free(s);
  return r;
}

class DrvUtils : public ::testing::Test {
 protected:
  void SetUp() override {
    static char name[] = "kvc-cc";
    g_program_name = name;
    g_exact_suffix_case = 1;
    char tmpl[] = "/tmp/du_testXXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
  }
  void TearDown() override {
    std::string cmd = "rm -rf '" + dir_ + "'";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
  }
  std::string file(const std::string& name, const std::string& content) {
    const std::string path = dir_ + "/" + name;
    FILE* f = std::fopen(path.c_str(), "wb");
    std::fwrite(content.data(), 1, content.size(), f);
    std::fclose(f);
    return path;
  }
  std::string dir_;
};

TEST_F(DrvUtils, HeapStrings) {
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
  EXPECT_EQ(take(du_copy(std::string_view("abcdef").substr(1, 3))), "bcd");

  char buf[4] = {'x', 'x', 'x', 'x'};
  du_strlcpy(buf, "abcdef", 0);
  EXPECT_EQ(buf[0], 'x');
  du_strlcpy(buf, "abcdef", sizeof buf);
  EXPECT_STREQ(buf, "abc");
  du_strlcpy(buf, "z", sizeof buf);
  EXPECT_STREQ(buf, "z");
}

TEST_F(DrvUtils, ProgramNameUnderscoredStaysChanged) {
  char name[] = "kvc.1.x";
  g_program_name = name;
  EXPECT_STREQ(du_program_name_underscored(), "kvc_1_x");
  EXPECT_STREQ(du_program_name(), "kvc_1_x");
}

TEST_F(DrvUtils, Suffixes) {
  struct Case {
    const char* name;
    const char* suffix;
    uint8_t exact;
    int expected;
  };
  const Case cases[] = {
      {"a.c", "c", 1, 1},         {"a.c", ".c", 1, 1},       {"dir/a.cpp", "cpp", 1, 1},
      {"a.C", "c", 1, 0},         {"a.C", "c", 0, 1},        {"A.CPP", ".cpp", 0, 1},
      {"dir.d/a", "d", 1, 0},     {"dir.d\\a", "d", 1, 0},   {"a", "", 1, 0},
      {"a.tar.gz", "gz", 1, 1},   {"a.tar.gz", "tar", 1, 0}, {".bashrc", "bashrc", 1, 1},
  };
  for (const Case& c : cases) {
    g_exact_suffix_case = c.exact;
    EXPECT_EQ(du_has_suffix(c.name, c.suffix), c.expected) << c.name << " " << c.suffix;
  }
  EXPECT_EQ(du_lacks_suffix("dir.d/a"), 1);
  EXPECT_EQ(du_lacks_suffix("dir/a.o"), 0);
  EXPECT_EQ(du_lacks_suffix("a"), 1);
}

TEST_F(DrvUtils, BaseAndDirectoryNames) {
  struct Case {
    const char* path;
    const char* base;
    const char* dir;
  };
  const Case cases[] = {
      {"file.c", "file.c", ""},
      {"/file.c", "file.c", ""},  // the cut falls on the first character
      {"a/b/c.o", "c.o", "a/b"},
      {"a/b/", "b", "a"},
      {"a\\b\\c", "c", "a\\b"},
      {"a/b\\c", "c", "a/b"},
      {"c:file", "file", "c"},
      {"c:dir/file", "file", "c:dir"},
      {"/", "", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(take(du_basename_copy(c.path)), c.base) << c.path;
    EXPECT_EQ(take(du_dirname_copy(c.path)), c.dir) << c.path;
    char* inplace = du_strdup(c.path);
    EXPECT_EQ(du_dirname_inplace(inplace), inplace);
    EXPECT_STREQ(inplace, c.dir) << c.path;
    du_free(inplace);
  }
  const char* kept = "c:file";
  du_free(du_dirname_copy(kept));
  EXPECT_STREQ(kept, "c:file");
}

TEST_F(DrvUtils, PathJoins) {
  struct Case {
    const char* dir;
    const char* name;
    const char* join;
    const char* append;
  };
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

TEST_F(DrvUtils, ArgumentShapes) {
  struct Case {
    const char* text;
    int empty_arg;
    int version_start;
  };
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

TEST_F(DrvUtils, ReadLineLosesNoCharacterOfALongLine) {
  const std::string path = file("lines", "abcdefgh\n\nxy\nlast");
  FILE* f = std::fopen(path.c_str(), "r");
  char buf[4];
  std::string line;
  std::vector<std::string> lines;
  std::vector<int> results;
  for (;;) {
    std::strcpy(buf, "");
    const int r = du_read_line(f, buf, sizeof buf);
    results.push_back(r);
    line += buf;
    if (r == '\n' || r == EOF) {
      lines.push_back(line);
      line.clear();
    }
    if (r == EOF) break;
  }
  std::fclose(f);
  EXPECT_EQ(lines, (std::vector<std::string>{"abcdefgh", "", "xy", "last"}));
  EXPECT_EQ(results, (std::vector<int>{'d', 'g', '\n', '\n', '\n', 't', EOF}));
}

TEST_F(DrvUtils, ReadLineLeavesTheBufferOnAnEmptyLine) {
  const std::string path = file("empty", "\n");
  FILE* f = std::fopen(path.c_str(), "r");
  char buf[8] = "keep";
  EXPECT_EQ(du_read_line(f, buf, sizeof buf), '\n');
  EXPECT_STREQ(buf, "keep");
  EXPECT_EQ(du_read_line(f, buf, sizeof buf), EOF);
  std::fclose(f);
}

TEST_F(DrvUtils, FilesAndRemoval) {
  const std::string path = file("five", "12345");
  EXPECT_EQ(du_file_size(path.c_str()), 5);
  du_remove_file(path.c_str());
  EXPECT_EQ(du_file_size(path.c_str()), -1);
  testing::internal::CaptureStderr();
  du_remove_file(path.c_str());  // missing: nothing to say
  // A directory that is not empty opens for reading but cannot be removed, even by root.
  const std::string sub = dir_ + "/full";
  ASSERT_EQ(mkdir(sub.c_str(), 0700), 0);
  file("full/x", "x");
  du_remove_file(sub.c_str());
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "kvc-cc: error #10442: Could not remove '" + sub + "'\n");

  // A new file is never one that is already there, nor the target of a planted link.
  const std::string target = file("target", "keep");
  const std::string link = dir_ + "/planted";
  ASSERT_EQ(symlink(target.c_str(), link.c_str()), 0);
  EXPECT_EQ(du_create_new_file(link.c_str()), nullptr);
  EXPECT_EQ(du_create_new_file(target.c_str()), nullptr);
  EXPECT_EQ(du_file_size(target.c_str()), 4);
  FILE* f = du_create_new_file((dir_ + "/fresh").c_str());
  ASSERT_NE(f, nullptr);
  std::fclose(f);
  struct stat st;
  ASSERT_EQ(stat((dir_ + "/fresh").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST_F(DrvUtils, EnvironmentFlags) {
  struct Case {
    const char* value;  // null: unset
    bool dflt;
    bool expected;
  };
  const Case cases[] = {
      {nullptr, true, true}, {nullptr, false, false}, {"", true, true},     {"t", false, true},
      {"TRU", false, true},  {"True", false, true},   {"truex", false, false}, {"y", false, true},
      {"YES", false, true},  {"yess", false, false},  {"1", false, true},   {"11", false, false},
      {"0", true, false},    {"no", true, false},
  };
  for (const Case& c : cases) {
    if (c.value)
      setenv("KVC_TEST_FLAG", c.value, 1);
    else
      unsetenv("KVC_TEST_FLAG");
    EXPECT_EQ(du_env_flag(c.dflt, "KVC_TEST_FLAG"), c.expected) << (c.value ? c.value : "unset");
  }
  unsetenv("KVC_TEST_FLAG");
  setenv("KVC_TEST_B", "", 1);
  setenv("KVC_TEST_C", "cval", 1);
  EXPECT_EQ(take(du_first_env({"KVC_TEST_A", "KVC_TEST_B", "KVC_TEST_C"})), "cval");
  EXPECT_EQ(du_first_env({"KVC_TEST_A", "KVC_TEST_B"}), nullptr);
}

TEST_F(DrvUtils, OffloadKinds) {
  struct Case {
    const char* text;
    offload_kind kind;
  };
  const Case cases[] = {
      {"sycl-spir64", OFFLOAD_KIND_SYCL}, {"sycl-", OFFLOAD_KIND_NONE},
      {"openmp-x86_64", OFFLOAD_KIND_OPENMP}, {"openmp-", OFFLOAD_KIND_NONE},
      {"spir64", OFFLOAD_KIND_NONE}, {"SYCL-x", OFFLOAD_KIND_NONE},
  };
  for (const Case& c : cases) EXPECT_EQ(du_offload_kind(c.text), c.kind) << c.text;
  EXPECT_STREQ(du_strip_offload_prefix("sycl-spir64"), "spir64");
  EXPECT_STREQ(du_strip_offload_prefix("openmp-x86_64"), "x86_64");
  EXPECT_EXIT(du_strip_offload_prefix("spir64"), testing::ExitedWithCode(1),
              "kvc-cc: error #10047: Unknown offload kind");
}

TEST_F(DrvUtils, InternalErrors) {
  EXPECT_EXIT(du_strdup(nullptr), testing::ExitedWithCode(1),
              "kvc-cc: internal error: Assertion failed \\(.*text.cpp, line [0-9]+\\)");
  EXPECT_EXIT(du_malloc(0), testing::ExitedWithCode(1), "internal error: Assertion failed");
#ifndef __SANITIZE_ADDRESS__  // the sanitizer's allocator stops the run itself
  EXPECT_EXIT(du_malloc(static_cast<size_t>(-1) / 2), testing::ExitedWithCode(1),
              "kvc-cc: internal error: out of memory \\(.*text.cpp, line [0-9]+\\)");
#endif
}

TEST_F(DrvUtils, WordSplitters) {
  struct Case {
    const char* text;
    std::vector<std::string> words;
    std::vector<std::string> shell_words;
  };
  const Case cases[] = {
      {nullptr, {}, {}},
      {"", {}, {}},
      {"-a  -b", {"-a", "-b"}, {"-a", "-b"}},
      {" -a ", {"-a"}, {"-a"}},
      {"a \"b c\" d", {"a", "\"b", "c\"", "d"}, {"a", "b c", "d"}},
      {"\"\"", {"\"\""}, {}},
      {"-DX=\"1 2\"3 y", {"-DX=\"1", "2\"3", "y"}, {"-DX=1 23", "y"}},
      {"a\tb", {"a\tb"}, {"a\tb"}},
  };
  for (const Case& c : cases) {
    argvec words{};
    argvec shell{};
    av_split_option_words(&words, c.text);
    av_split_shell_words(&shell, c.text);
    EXPECT_EQ(items_of(words), c.words) << (c.text ? c.text : "null");
    EXPECT_EQ(items_of(shell), c.shell_words) << (c.text ? c.text : "null");
    EXPECT_EQ(av_count_kind(&words, INPUT_KIND_DRIVER_OPTION), words.count);
    EXPECT_EQ(av_count_kind(&shell, INPUT_KIND_DRIVER_OPTION), shell.count);
  }
  const std::pair<const char*, std::vector<std::string_view>> splits[] = {
      {"", {""}}, {"a", {"a"}}, {"a::b", {"a", "", "b"}}, {":a:", {"", "a", ""}}};
  for (const auto& [text, pieces] : splits) EXPECT_EQ(du_split_at(text, ':'), pieces) << text;
  argvec objs{};
  av_split_words(&objs, "a.o b.o", INPUT_KIND_OBJECT);
  EXPECT_EQ(av_count_kind(&objs, INPUT_KIND_OBJECT), 2u);
}

TEST_F(DrvUtils, CommaSplitters) {
  struct Case {
    const char* text;
    std::vector<std::string> pieces;
    std::vector<std::string> with_placeholders;
  };
  const Case cases[] = {
      {"a,b", {"a", "b"}, {"a", "b"}},
      {"a,", {"a"}, {"a", "EmPtY"}},
      {",", {}, {"EmPtY", "EmPtY"}},
      {"a", {"a"}, {"a"}},
      {"", {}, {"EmPtY"}},
      {",a", {"a"}, {"EmPtY", "a"}},
      {"a,,b", {"a", "b"}, {"a", "EmPtY", "b"}},
      {"a\\,b,c", {"a\\,b", "c"}, {"a\\,b", "c"}},
      // An escaped comma at the very end stays with its piece; it adds no placeholder.
      {"a,b\\,", {"a", "b\\,"}, {"a", "b\\,"}},
  };
  for (const Case& c : cases) {
    argvec pieces{};
    argvec fields{};
    av_split_commas(&pieces, c.text);
    av_split_commas_empty(&fields, c.text);
    EXPECT_EQ(items_of(pieces), c.pieces) << c.text;
    EXPECT_EQ(items_of(fields), c.with_placeholders) << c.text;
    EXPECT_EQ(av_count_kind(&pieces, INPUT_KIND_ARG), pieces.count);
    EXPECT_EQ(av_count_kind(&fields, INPUT_KIND_OBJECT), fields.count);
  }
  argvec none{};
  av_split_commas(&none, nullptr);
  EXPECT_EQ(none.count, 0u);

  argvec lists{};
  av_push_enable_items(&lists, "10006,warn");
  av_push_disable_items(&lists, "a\\,b,,c");
  EXPECT_EQ(items_of(lists), (std::vector<std::string>{"E:10006", "E:warn", "D:a\\,b", "D:c"}));
}

TEST_F(DrvUtils, JoinsAndPairs) {
  argvec src{};
  argvec v{};
  EXPECT_EQ(av_join_commas(&src), nullptr);
  av_push_comma_joined(&v, &src, "-targets=");
  EXPECT_EQ(v.count, 0u);
  av_push(&src, "a", INPUT_KIND_ARG);
  av_push(&src, "b", INPUT_KIND_OBJECT);
  EXPECT_EQ(take(av_join_commas(&src)), "a,b");
  av_push_comma_joined(&v, &src, "-targets=");
  av_push_pair(&v, "-o", "out", false);
  av_push_pair(&v, "-mllvm", "-secret", true);
  av_push_pair(&v, nullptr, "alone", true);
  av_push_pair(&v, "-x", "", true);  // the empty value is not stored, nothing else is flagged
  EXPECT_EQ(items_of(v), (std::vector<std::string>{"-targets=a,b", "-o", "out", "-mllvm",
                                                   "-secret", "alone", "-x"}));
  const std::vector<int> flags = {0xff, 0xff, 0xff, 1, 1, 1, 1};
  for (uint32_t i = 0; i < v.count; i++) {
    EXPECT_EQ(v.tags[i] & 0xff, flags[i]) << v.items[i];
    EXPECT_EQ(v.kinds[i], INPUT_KIND_DRIVER_OPTION);
  }
  EXPECT_EQ(av_has_object(&src, "b"), 1);
  EXPECT_EQ(av_has_object(&src, "a"), 0);
  EXPECT_EQ(av_has_item_kind(&src, "a", INPUT_KIND_ARG), 1);
  EXPECT_EXIT(av_push_pair(&v, "-o", nullptr, false), testing::ExitedWithCode(1),
              "internal error: Assertion failed");
}

TEST_F(DrvUtils, JoinQuoted) {
  char* text = du_join_quoted("a", nullptr, false);
  text = du_join_quoted("b c", text, true);
  text = du_join_quoted("d", text, false);
  EXPECT_STREQ(text, "a \"b c\" d");
  testing::internal::CaptureStderr();
  text = du_join_quoted("x\"y", text, false);
  text = du_join_quoted("\"ok\"", text, false);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "kvc-cc: error #10330: argument contains unbalanced quote ('x\"y')\n");
  EXPECT_EQ(take(text), "a \"b c\" d x\"y \"ok\"");
}

TEST_F(DrvUtils, FindInDirs) {
  ASSERT_EQ(mkdir((dir_ + "/one").c_str(), 0700), 0);
  ASSERT_EQ(mkdir((dir_ + "/two").c_str(), 0700), 0);
  file("two/lib.so", "");
  argvec dirs{};
  const std::string one = dir_ + "/one";
  const std::string two = dir_ + "/two/";
  av_push(&dirs, one.c_str(), INPUT_KIND_ARG);
  av_push(&dirs, two.c_str(), INPUT_KIND_ARG);
  EXPECT_EQ(take(av_find_in_dirs(&dirs, "lib.so")), dir_ + "/two/lib.so");
  EXPECT_EQ(av_find_in_dirs(&dirs, "none.so"), nullptr);
}

TEST_F(DrvUtils, TemporaryHelpers) {
  std::vector<char> override_dir(dir_.begin(), dir_.end());
  override_dir.push_back('\0');
  g_temp_dir_override = override_dir.data();

  char* dummy = du_dummy_c_file();
  const std::string name = dummy;
  EXPECT_EQ(name.rfind(dir_ + "/kvc-ccdummy", 0), 0u) << name;
  EXPECT_EQ(name.substr(name.size() - 2), ".c");
  FILE* f = std::fopen(dummy, "r");
  ASSERT_NE(f, nullptr);
  char content[32] = {};
  EXPECT_EQ(std::fread(content, 1, sizeof content, f), 13u);
  std::fclose(f);
  EXPECT_STREQ(content, "void foo();\n\n");
  ASSERT_GT(g_temp_files.count, 0u);
  EXPECT_EQ(g_temp_files.items[g_temp_files.count - 1], dummy);
  EXPECT_EQ(g_temp_files.kinds[g_temp_files.count - 1], INPUT_KIND_OTHER_FILE);
  EXPECT_EQ(du_dummy_c_file(), dummy);  // once per run

  const std::string random = take(du_random_temp_name());
  EXPECT_TRUE(testing::internal::RE::FullMatch(random, "kvc-cc[0-9]+......")) << random;
  EXPECT_EQ(random.size(), std::string("kvc-cc").size() + 10 + 6) << random;

  char* out = hu_output_name("src/a.c", ".o", "spir64", false, 2);
  EXPECT_EQ(std::string(out).rfind(dir_ + "/kvc-cc", 0), 0u) << out;
  EXPECT_EQ(g_temp_files.items[g_temp_files.count - 1], out);

  // A directory with room is not full, and the probe leaves nothing behind.
  const uint32_t entries_before = g_temp_files.count;
  EXPECT_FALSE(hu_dir_is_full((dir_ + "/x.o").c_str()));
  EXPECT_EQ(g_temp_files.count, entries_before);
  const std::string ls = "test $(ls -A '" + dir_ + "' | wc -l) -eq 1";
  EXPECT_EQ(std::system(ls.c_str()), 0);  // only the dummy C file
  g_temp_dir_override = nullptr;
}

}  // namespace
