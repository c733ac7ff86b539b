// Platform-configuration definitions and their expansion: define and append, self and mutual
// references, the returned text's lifetime, the option test against registered rows, the
// nesting limit, long chains of definitions and renames onto a name in use.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "driver.h"
#include "options/options.h"
#include "toolchain/platform_config.h"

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

TEST(platform_config, define_and_expand) {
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

TEST(platform_config, option_conditions) {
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

// Every kind of nesting is accepted up to the limit and refused one level deeper, as a parse
// error of the definition. The innermost names are chosen so that every level gives the same text.
TEST(platform_config, nesting_limit) {
  setenv("KVC_PCFG_NEST", "KVC_PCFG_NEST", 1);
  struct nest_case {
    const char* open;
    const char* inner;
    const char* close;
    const char* expected;
  };
  const nest_case cases[] = {
      {"%(", "leaf", ")", "leaf"},
      {"%$(", "KVC_PCFG_NEST", ")", "KVC_PCFG_NEST"},
      {"%:envvar(", "KVC_PCFG_NEST", ")", "KVC_PCFG_NEST"},
      {"%{!fsycl ? ", "x", "}", "x"},
      {"(", "fsycl", ")", "no"},  // parentheses in a condition, inside "%{ ... ? yes ; no}"
  };
  for (const nest_case& c : cases) {
    for (int depth : {k_pcfg_max_nesting, k_pcfg_max_nesting + 1}) {
      const bool condition = c.open[0] == '(';
      const int levels = condition ? depth - 1 : depth;  // the conditional is a level too
      std::string text;
      for (int i = 0; i < levels; ++i) text += c.open;
      text += c.inner;
      for (int i = 0; i < levels; ++i) text += c.close;
      if (condition) text = "%{" + text + " ? yes ; no}";
      pcfg_free_all();
      pcfg_define("leaf", "leaf");
      pcfg_define("x", text.c_str());
      if (depth <= k_pcfg_max_nesting) {
        EXPECT_EQ(expanded("x"), c.expected) << c.open;
      } else {
        EXPECT_EXIT(pcfg_expand("x"), testing::ExitedWithCode(1),
                    "error #10277: error parsing configuration string for 'x'")
            << c.open;
      }
    }
  }
  unsetenv("KVC_PCFG_NEST");
  pcfg_free_all();
}

// A chain of definitions, each naming the next, expands on the heap, however long it is.
TEST(platform_config, long_chain) {
  pcfg_free_all();
  const int length = 100000;
  for (int i = 0; i + 1 < length; ++i)
    pcfg_define(("d" + std::to_string(i)).c_str(), ("%(d" + std::to_string(i + 1) + ")").c_str());
  pcfg_define(("d" + std::to_string(length - 1)).c_str(), "end");
  EXPECT_EQ(expanded("d0"), "end");
  EXPECT_EQ(expanded("d50000"), "end");
  pcfg_free_all();
}

// "rename" onto a name in use: the newer definition is the one found, and the one renamed next.
TEST(platform_config, rename_onto_a_name_in_use) {
  char path[] = "/tmp/pcfg_renameXXXXXX.env";
  const int fd = mkstemps(path, 4);
  ASSERT_GE(fd, 0);
  close(fd);
  std::ofstream(path) << "*p: first\n*q: second\n%rename q p\n";
  pcfg_free_all();
  ASSERT_EQ(pcfg_load(path, nullptr, 0, 1), 0);
  EXPECT_EQ(expanded("p"), "second");
  EXPECT_EQ(pcfg_is_defined("q"), 0);
  std::ofstream(path) << "%rename p r\n*p: +x\n";
  ASSERT_EQ(pcfg_load(path, nullptr, 0, 1), 0);
  EXPECT_EQ(expanded("r"), "second");
  EXPECT_EQ(expanded("p"), "firstx");
  unlink(path);
  pcfg_free_all();
}

}  // namespace
