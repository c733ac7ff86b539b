// Platform-configuration definitions and their expansion: define and append, self and mutual
// references, the returned text's lifetime, and the option test against registered rows.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "driver.h"
#include "options/options.h"
#include "target/driver_pcfg.h"

namespace {

class driver_env : public ::testing::Environment {
 public:
  void SetUp() override { drv_start_up("kvc"); }
};
const auto* g_env = ::testing::AddGlobalTestEnvironment(new driver_env);

std::string expanded(const char* name) {
  const char* t = pcfg_expand(name);
  return t != nullptr ? t : "(null)";
}

TEST(driver_pcfg, define_and_expand) {
  pcfg_free_all();
  setenv("KVC_PCFG_UNIT", "env value", 1);
  struct def_case {
    const char* name;
    const char* value;
  };
  const def_case defs[] = {
      {"a", "alpha"},       {"a", "+ beta"},        {"b", "[%(a)]"},
      {"self", "x%(self)y"}, {"m1", "%(m2)"},       {"m2", "%(m1)"},
      {"blank", "  "},      {"empty", ""},          {"env", "%$(KVC_PCFG_UNIT)"},
      {"nul", nullptr},     {"trim", "  \t mid dle \t "},
  };
  for (const def_case& d : defs) pcfg_define(d.name, d.value);
  const std::pair<const char*, const char*> cases[] = {
      {"a", "alpha beta"}, {"b", "[alpha beta]"}, {"self", "xy"},       {"m1", "(null)"},
      {"m2", "(null)"},    {"blank", "(null)"},   {"empty", "(null)"},  {"env", "env value"},
      {"nul", "(null)"},   {"trim", "mid dle"},   {"missing", "(null)"},
  };
  for (const auto& [name, text] : cases) EXPECT_EQ(expanded(name), text) << name;
  EXPECT_EQ(pcfg_is_defined("empty"), 1);
  EXPECT_EQ(pcfg_is_defined("nul"), 1);
  EXPECT_EQ(pcfg_is_defined("missing"), 0);

  // The text stays valid until the same definition is expanded again.
  const char* first = pcfg_expand("a");
  pcfg_expand("b");  // expands "a" again as part of "b"
  EXPECT_STREQ(first, "alpha beta");

  // A load without a file empties the list but keeps the texts handed out.
  const char* kept = pcfg_expand("env");
  EXPECT_EQ(pcfg_load(nullptr, nullptr, 0, 1), 0);
  EXPECT_EQ(pcfg_is_defined("a"), 0);
  EXPECT_STREQ(kept, "env value");
  unsetenv("KVC_PCFG_UNIT");
}

TEST(driver_pcfg, option_conditions) {
  opt_reset_defaults();
  pcfg_free_all();
  pcfg_define("c", "%{fsycl ? on ; off}");
  pcfg_define("neg", "%{fsycl- ? default ; given}");
  pcfg_define("split", "%{fsycl-device-code-split=per_kernel ? per_kernel ; other}");
  pcfg_load(nullptr, nullptr, 0, 1);
  pcfg_define("c", "%{fsycl ? on ; off}");
  EXPECT_EQ(expanded("c"), "off");  // no rows: every condition is false
  pcfg_load(nullptr, g_option_table, g_option_count, 1);  // a null name drops the rows too
  EXPECT_EQ(g_pcfg_row_count, 0);

  // Register the rows the way a load with a file does.
  g_pcfg_rows = g_option_table;
  g_pcfg_row_count = g_option_count;
  pcfg_define("c", "%{fsycl ? on ; off}");
  pcfg_define("neg", "%{fsycl- ? default ; given}");
  pcfg_define("split", "%{fsycl-device-code-split=per_kernel ? per_kernel ; other}");
  EXPECT_EQ(expanded("c"), "off");
  EXPECT_EQ(expanded("neg"), "default");
  EXPECT_EQ(expanded("split"), "other");
  opt_fsycl = 1;
  opt_fsycl_device_code_split = 4;
  opt_fsycl_device_code_split_spelling = strdup("per_kernel");
  EXPECT_EQ(expanded("c"), "on");
  EXPECT_EQ(expanded("neg"), "given");
  EXPECT_EQ(expanded("split"), "per_kernel");
  EXPECT_TRUE(pcfg_option_is_set("fsycl-device-code-split=per_kernel"));
  EXPECT_FALSE(pcfg_option_is_set("fsycl-device-code-split=auto"));
  opt_reset_defaults();
  g_pcfg_rows = nullptr;
  g_pcfg_row_count = 0;
  pcfg_free_all();
}

}  // namespace
