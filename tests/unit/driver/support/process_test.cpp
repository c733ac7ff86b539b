// Unit tests of the process-wide helpers: the program name, the driver's identity and the
// environment flags.
#include <gtest/gtest.h>

#include <cstdlib>

#include "driver/test_helpers.h"
#include "support/process.h"
#include "support/state.h"
#include "support/text.h"

namespace {

// Tests that change the program name leave it pointing at their own storage; start each anew.
class Process : public ::testing::Test {
 protected:
  void SetUp() override {
    static char name[] = "kvc-cc";
    g_program_name = name;
  }
};

// The underscored name is a copy: the program name stays the one the driver was started by.
TEST_F(Process, ProgramNameUnderscoredIsACopy) {
  char name[] = "kvc.1.x";
  g_program_name = name;
  char* underscored = du_program_name_underscored();
  EXPECT_STREQ(underscored, "kvc_1_x");
  EXPECT_STREQ(du_program_name(), "kvc.1.x");
  du_free(underscored);
}

TEST_F(Process, EnvironmentFlags) {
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

TEST(ProcessNames, DriverIdentity) {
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

}  // namespace
