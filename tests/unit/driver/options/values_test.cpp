// Option-value helpers: list splitting with escapes and tool-switch rewriting, object-list
// counting through nested list files, the echo buffer and the sysroot rule of the directory
// emitters.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "options/options.h"
#include "support/state.h"
#include "support/text.h"
#include "toolchain/setup.h"

namespace {

std::vector<std::string> items_of(const argvec& v) {
  std::vector<std::string> out;
  for (uint32_t i = 0; i < v.count; ++i) out.emplace_back(v.items[i]);
  return out;
}

std::vector<std::string> split(const char* text, char separator, bool translate) {
  argvec v;
  av_init(&v);
  opt_split_list(&v, separator, text, translate);
  return items_of(v);
}

using list = std::vector<std::string>;

TEST(OptionValues, SplitList) {
  struct split_case {
    const char* text;
    char separator;
    bool translate;
    list expected;
  };
  const split_case cases[] = {
      {"a,b\\,c,d", ',', false, {"a", "b\\,c", "d"}},
      {"a,,b", ',', false, {"a", "b"}},
      {",a,", ',', false, {"a"}},
      {"", ',', false, {}},
      {"x:y", ':', false, {"x", "y"}},
      {"x:y", ',', false, {"x:y"}},
      {"-mo_opt_level=2,-ip_no_inlining,-other", ',', true,
       {"-mP2OPT_opt_level=2", "-mIPOPT_no_inlining", "-other"}},
      {"-mo_x=1", ',', false, {"-mo_x=1"}},
  };
  for (const split_case& c : cases) EXPECT_EQ(split(c.text, c.separator, c.translate), c.expected) << c.text;
  EXPECT_EXIT(split("-x,ip_no_inlining", ',', true), ::testing::ExitedWithCode(1),
              "hyphen '-' required before 'ip_no_inlining'");
  EXPECT_EXIT(split("mo_x", ',', true), ::testing::ExitedWithCode(1), "required before 'mo_x'");
}

TEST(OptionValues, KeywordEqual) {
  char* text = du_strdup("per-kernel");
  char* const original = text;
  EXPECT_TRUE(opt_keyword_equal(&text, "PER_KERNEL", true));
  EXPECT_STREQ(text, "per_kernel");
  EXPECT_NE(text, original);
  char* prefix = du_strdup("per");
  EXPECT_FALSE(opt_keyword_equal(&prefix, "per_kernel", true));
  EXPECT_STREQ(prefix, "per");
  EXPECT_TRUE(opt_keyword_equal(&prefix, "per_kernel", false));
}

class TempDir : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/opt-values-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  std::string write(const std::string& name, const std::string& text) {
    const std::string path = dir_ + "/" + name;
    std::ofstream(path) << text;
    return path;
  }
  std::string dir_;
};

TEST_F(TempDir, CountListObjectsFollowsNestedLists) {
  const std::string more = write("more.lst", "c.o\n  d.o notes.txt\n");
  const std::string top = write("top.lst", "a.o @" + more + " b.c\n");
  argvec out;
  av_init(&out);
  EXPECT_EQ(opt_count_list_objects(top.c_str(), &out), 3);
  EXPECT_EQ(items_of(out), (list{"a.o", "c.o", "d.o"}));
  EXPECT_EQ(out.kinds[0], INPUT_KIND_OBJECT);
  EXPECT_EQ(opt_count_list_objects(top.c_str(), nullptr), 3);
  EXPECT_EQ(opt_count_list_objects((dir_ + "/missing.lst").c_str(), nullptr), 0);
}

// The object suffix is the current target's.
TEST_F(TempDir, CountListObjectsUsesTheTargetsObjectSuffix) {
  const std::string path = write("objs.lst", "a.o b.obj c.obj\n");
  td_init_target(TARGET_KIND_WINDOWS);
  EXPECT_EQ(opt_count_list_objects(path.c_str(), nullptr), 2);
  td_init_target(TARGET_KIND_LINUX);
  EXPECT_EQ(opt_count_list_objects(path.c_str(), nullptr), 1);
}

TEST_F(TempDir, ListNamingItselfEndsWithTheNestingError) {
  const std::string self = dir_ + "/self.lst";
  write("self.lst", "x.o @" + self + "\n");
  EXPECT_EXIT(opt_count_list_objects(self.c_str(), nullptr), ::testing::ExitedWithCode(1),
              "maximum argument file nesting \\(16 files\\) exceeded");
}

TEST(OptionValues, EchoBufferGrowsWithItsOptions) {
  g_program_name = du_strdup("kvc");
  opt_echo_buffer_init(4);
  opt_echo_option("c", nullptr, false);
  opt_echo_option("o", "x.o", true);
  opt_echo_option("fsycl", nullptr, false);
  opt_echo_option("-print-file-name", "libc.so", true);
  EXPECT_STREQ(g_echo_buffer, "kvc -fsycl --print-file-name libc.so");
  opt_echo_buffer_init(0);
  EXPECT_STREQ(g_echo_buffer, "kvc");
}

class Emitters : public ::testing::Test {
 protected:
  void SetUp() override {
    opt_reset_defaults();
    av_init(&cmd_);
  }
  list pushed() const { return items_of(cmd_); }
  argvec cmd_;
};

TEST_F(Emitters, SysrootRules) {
  opt_push_include_dir(&cmd_, "=usr/include", 0);
  opt_push_lib_dir(&cmd_, "=lib");
  opt_isysroot = du_strdup("/sr");
  opt_sysroot = du_strdup("/sr");
  opt_push_include_dir(&cmd_, "=usr/include", 0);
  opt_push_lib_dir(&cmd_, "=lib");
  opt_push_lib_dir(&cmd_, "plain");
  opt_push_lib_dir(&cmd_, "");
  EXPECT_EQ(pushed(), (list{"-I=usr/include", "-Llib", "-I/sr/usr/include", "-L/sr/lib", "-Lplain"}));
}

TEST_F(Emitters, IncludeKindsAndLists) {
  opt_push_include_dir(&cmd_, "/a", 1);
  opt_push_include_dir(&cmd_, "/b", 2);
  opt_push_include_dir(&cmd_, " \n", 0);
  opt_push_include_dir(&cmd_, nullptr, 0);
  opt_push_include_path_list(&cmd_, "/c::/d:", 0);
  argvec dirs;
  av_init(&dirs);
  av_push(&dirs, "/e", INPUT_KIND_ARG);
  opt_push_include_dirs(&cmd_, &dirs, 0);
  EXPECT_EQ(pushed(), (list{"-isystem", "/a", "-iquote", "/b", "-I/c", "-I/d", "-I/e"}));
}

TEST_F(Emitters, MissingDirectoryWarnsAndStillPushes) {
  opt_wmissing_include_dirs = 1;
  ::testing::internal::CaptureStderr();
  opt_push_include_dir(&cmd_, "/no/such/dir", 0);
  const std::string diagnostics = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(diagnostics.find("#10142: directory '/no/such/dir' does not exist"), std::string::npos) << diagnostics;
  EXPECT_EQ(pushed(), (list{"-I/no/such/dir"}));
}

TEST_F(Emitters, IncludeDirIfExistsPrefersTheSysroot) {
  EXPECT_TRUE(opt_push_include_dir_if_exists(&cmd_, "/tmp", 1));
  EXPECT_FALSE(opt_push_include_dir_if_exists(&cmd_, "/no/such/dir", 1));
  opt_isysroot = du_strdup("/");
  EXPECT_TRUE(opt_push_include_dir_if_exists(&cmd_, "usr", 0));
  EXPECT_EQ(pushed(), (list{"-isystem", "/tmp", "-I/usr"}));
}

TEST(OptionValues, ProfileGenerationWithKeyword) {
  for (pgo_kind kind : {PGO_KIND_NONE, PGO_KIND_PROF_GEN, PGO_KIND_PROF_USE}) {
    g_pgo_kind = kind;
    EXPECT_FALSE(opt_pgo_gen_with_keyword()) << kind;
  }
  for (pgo_kind kind : {PGO_KIND_PROF_GEN_KEYWORD, PGO_KIND_PROF_GEN_SRCPOS, PGO_KIND_PROF_GEN_GLOBDATA}) {
    g_pgo_kind = kind;
    EXPECT_TRUE(opt_pgo_gen_with_keyword()) << kind;
  }
  g_pgo_kind = PGO_KIND_NONE;
}

}  // namespace
