// Processor tables that were never built: the lookups find nothing and the checked interface
// ends the run with its check number. Nothing here may build the tables.
#include "glob_cpu_info_drv.h"

#include <gtest/gtest.h>

namespace {

TEST(CpuTablesUnbuilt, LookupsFindNothing) {
  ASSERT_FALSE(g_cpu_feature_table_built);
  ASSERT_FALSE(g_cpu_processor_table_built);
  EXPECT_EQ(cpu_feature_index("mmx"), 0);
  cpu_feature_set set = 0;
  EXPECT_FALSE(cpu_apply_feature_list(set, "avx"));
  EXPECT_TRUE(cpu_apply_feature_list(set, ""));
  EXPECT_EQ(set, 0u);
  EXPECT_EQ(cpu_processor_by_name("i386"), 0);
  EXPECT_EQ(cpu_processor_by_name("native"), 0);
  EXPECT_EQ(cpu_processor_by_alias("i386"), 0);
  EXPECT_EQ(cpu_processor_by_alias_or_keyword("i386"), 0);
  // The keywords need no table.
  EXPECT_EQ(cpu_processor_by_alias_or_keyword("Native"), -1);
  EXPECT_EQ(cpu_processor_by_alias_or_keyword("kv32"), -2);
  EXPECT_EQ(cpu_processor_feature_mask(25, true), 0u);
}

// A run whose resets were all in the classic family never builds the map.
TEST(CpuTablesUnbuilt, ArchitectureMapIsEmpty) {
  EXPECT_TRUE(g_cpu_march_map.empty());
  for (const char* name : {"native", "host", "kv32", "marovesk", "i386"})
    EXPECT_EQ(cpu_march_id_by_name(name), 0) << name;
  for (int id : {-2, -1, 1, 23, 52}) EXPECT_STREQ(cpu_march_name(id), "") << id;
}

TEST(CpuTablesUnbuiltDeathTest, ChecksEndTheRun) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const char* tail = "internal error: Assertion failed \\(.*glob_cpu_info_drv\\.cpp, line ";
  EXPECT_EXIT(cpu_is_feature_name("mmx"), ::testing::ExitedWithCode(1), std::string(tail) + "52\\)\n");
  EXPECT_EXIT(cpu_processor_macros(25), ::testing::ExitedWithCode(1), std::string(tail) + "88\\)\n");
  EXPECT_EXIT(cpu_processor_id("i386"), ::testing::ExitedWithCode(1), std::string(tail) + "95\\)\n");
  EXPECT_EXIT(cpu_processor_id_by_alias("i386"), ::testing::ExitedWithCode(1),
              std::string(tail) + "103\\)\n");
}

}  // namespace
