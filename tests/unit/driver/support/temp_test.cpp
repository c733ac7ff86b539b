// Unit tests of the temporaries: the output names of a step, the dummy C file, the random name
// and the disk probe.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "driver/test_helpers.h"
#include "support/argvects.h"
#include "support/state.h"
#include "support/temp.h"
#include "support/text.h"

namespace {

// A private directory for the temporaries; their names start with the program name.
class Temp : public ::testing::Test {
 protected:
  void SetUp() override {
    static char name[] = "kvc-cc";
    g_program_name = name;
  }
  scratch_dir scratch_;
  const std::string dir_ = scratch_.path;
};

TEST(TempNames, OutputNamesDerivedFromTheSource) {
  struct Case {
    int index;
    const char* expected;
  };
  const Case cases[] = {{0, "a-spir64.o"}, {1, "a-spir64-init.o"}, {2, "a-spir64-host.o"},
                        {3, "a-spir64-offload.o"}, {4, "a-spir64.o"}};
  for (const Case& c : cases)
    EXPECT_EQ(take(hu_output_name("src/a.c", ".o", "spir64", true, c.index)), c.expected);
}

TEST_F(Temp, TemporaryHelpers) {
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
