// Unit tests of the library search: its order (the name, -L directories, LIBRARY_PATH), shared
// before static, and the path lists it reads.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "driver/test_helpers.h"
#include "options/options.h"
#include "options/inputs.h"
#include "support/text.h"
#include "support/state.h"
#include "toolchain/library_search.h"
#include "toolchain/install_roots.h"

namespace {

class LibrarySearchTest : public ::testing::Test {
 protected:
  scratch_dir scratch;
  // A reference into scratch, so scratch has to stay declared before it.
  const std::string& dir = scratch.path;
  std::string old_cwd;
  void SetUp() override {
    for (const char* sub : {"L1", "L2", "E1", "E2", "cwd"}) mkdir((dir + "/" + sub).c_str(), 0700);
    char buf[4096];
    ASSERT_NE(getcwd(buf, sizeof buf), nullptr);
    old_cwd = buf;
    // A bare name is tried against the working directory first, so an empty one keeps stray files
    // from deciding a result.
    ASSERT_EQ(chdir((dir + "/cwd").c_str()), 0);
    av_free(&g_lib_dir_options);
    opt_platform = nullptr;
    g_target_os_kind = TARGET_OS_KIND_SVR4;
    unsetenv("LIBRARY_PATH");
  }
  void TearDown() override {
    ASSERT_EQ(chdir(old_cwd.c_str()), 0);
    av_free(&g_lib_dir_options);
    unsetenv("LIBRARY_PATH");
  }
  void touch(const std::string& rel) { scratch.write(rel, "x"); }
  void add_L(const char* sub) {
    // The list holds the option as spelled, "-L" included, not the bare directory.
    av_push(&g_lib_dir_options, du_strdup(("-L" + dir + "/" + sub).c_str()), INPUT_KIND_ARG);
  }
  std::string found(const char* name) {
    char* out = nullptr;
    if (!drv_find_library_file(name, &out)) return "<none>";
    std::string s = out;
    du_free(out);
    return s;
  }
};

TEST_F(LibrarySearchTest, NameThenLDirectoriesThenLibraryPath) {
  add_L("L1");
  add_L("L2");
  // The leading, doubled and trailing colons make empty fields, which must not disturb the order
  // E1, then E2.
  setenv("LIBRARY_PATH", ("::" + dir + "/E1::" + dir + "/E2:").c_str(), 1);
  touch("L2/libx.a");
  touch("E1/libx.a");
  touch("E2/liby.a");
  touch("E1/libz.a");
  touch("cwd/libz.a");
  // L1 has no such file, so the search moves on to L2, which still comes before the copy in E1.
  EXPECT_EQ(found("libx.a"), dir + "/L2/libx.a");
  EXPECT_EQ(found("liby.a"), dir + "/E2/liby.a");
  // A name that opens as it is wins over every directory.
  EXPECT_EQ(found("libz.a"), "libz.a");
  EXPECT_EQ(found("libnone.a"), "<none>");
  char* untouched = nullptr;
  EXPECT_FALSE(drv_find_library_file("libnone.a", &untouched));
  EXPECT_EQ(untouched, nullptr);
  EXPECT_TRUE(drv_find_library_file("liby.a", nullptr));
}

TEST_F(LibrarySearchTest, LibraryPathIsSkippedForPlatformsAndSomeSystems) {
  setenv("LIBRARY_PATH", (dir + "/E1").c_str(), 1);
  touch("E1/libx.a");
  EXPECT_EQ(found("libx.a"), dir + "/E1/libx.a");
  opt_platform = du_strdup("board");
  EXPECT_EQ(found("libx.a"), "<none>");
  opt_platform = nullptr;
  for (target_os_kind os : {TARGET_OS_KIND_QNX, TARGET_OS_KIND_NETBSD}) {
    g_target_os_kind = os;
    EXPECT_EQ(found("libx.a"), "<none>");
  }
  g_target_os_kind = TARGET_OS_KIND_FREEBSD;
  EXPECT_EQ(found("libx.a"), dir + "/E1/libx.a");
}

TEST_F(LibrarySearchTest, SharedLibraryAnywhereWinsOverArchive) {
  add_L("L1");
  setenv("LIBRARY_PATH", (dir + "/E1").c_str(), 1);
  touch("L1/libm2.a");
  touch("E1/libm2.so");
  char* out = nullptr;
  ASSERT_TRUE(drv_find_lib_by_name("m2", &out, true));
  // L1 comes before E1, yet its archive loses: the shared name is tried in every directory before
  // the static one.
  EXPECT_EQ(std::string(out), dir + "/E1/libm2.so");
  ASSERT_TRUE(drv_find_lib_by_name("m2", &out, false));
  EXPECT_EQ(std::string(out), dir + "/L1/libm2.a");
  touch("E1/libonlyso.so");
  EXPECT_FALSE(drv_find_lib_by_name("onlyso", nullptr, false));
}

TEST(PathList, SplitsNonEmptyFields) {
  const struct {
    const char* text;
    strings expected;
  } cases[] = {
      {nullptr, {}}, {"", {}}, {":", {}}, {":::", {}},
      {"::/a::/b", {"/a", "/b"}}, {"/a:/b:", {"/a", "/b"}}, {"rel", {"rel"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text ? c.text : "(null)");
    argvec v{};
    drv_split_path_list(&v, c.text);
    EXPECT_EQ(items_of(v), c.expected);
    av_free(&v);
  }
}

}  // namespace
