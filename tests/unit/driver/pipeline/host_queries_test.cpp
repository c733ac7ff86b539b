// Toolchain queries of the information requests: gcc's answer to an option (the machine's gcc
// and fake ones), the program path of -print-prog-name, the file lookup that ends the run, and
// the owned-string replacement.
#include "pipeline/host_queries.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "driver/test_helpers.h"
#include "driver.h"
#include "options/options.h"
#include "support/text.h"
#include "toolchain/host_setup.h"
#include "toolchain/probes.h"
#include "toolchain/setup.h"

namespace {

const auto* g_env = ::testing::AddGlobalTestEnvironment(new driver_env);


void fresh_pass() {
  opt_reset_defaults();
  td_init_target(TARGET_KIND_LINUX);
  g_cxx_mode = 0;
  g_gcc_name_given = 0;
  g_probe_cache_flags = 0;
}

// What the function printed on standard output.
template <typename F>
std::string printed(F f) {
  testing::internal::CaptureStdout();
  f();
  return testing::internal::GetCapturedStdout();
}

TEST(host_queries, query_gcc) {
  fresh_pass();
  EXPECT_EQ(take(drv_query_gcc("-dumpmachine")), shell_output("gcc -dumpmachine"));
  EXPECT_EQ(take(drv_query_gcc("-print-libgcc-file-name")),
            shell_output("gcc -print-libgcc-file-name"));

  scratch_dir d;
  const std::string long_line(5000, 'x');
  struct fake_case {
    const char* body;
    std::string expected;
  };
  const fake_case cases[] = {
      {"exit 0", "(null)"},                                // prints nothing
      {"echo; echo second", "(null)"},                     // an empty first line
      {"echo answer; exit 1", "(null)"},                   // fails
      {"echo \"$@\"; echo more", "--sysroot=/sr -query"},  // the sysroot goes first
      {"echo first >&2; echo second", "first"},            // both streams are read
      {"printf '%5000s\\n' '' | tr ' ' x", long_line},     // a long line comes whole
  };
  for (const fake_case& c : cases) {
    fresh_pass();
    opt_gcc_name = du_strdup(d.script("gcc", c.body).c_str());
    opt_sysroot = du_strdup("/sr");
    EXPECT_EQ(take(drv_query_gcc("-query")), c.expected) << c.body;
  }
  fresh_pass();
}

TEST(host_queries, print_prog_name) {
  scratch_dir d;
  mkdir((d.path + "/bin").c_str(), 0755);
  mkdir((d.path + "/bin/compiler").c_str(), 0755);
  d.script("bin/tool", "exit 0");
  d.script("bin/compiler/ctool", "exit 0");
  d.write("bin/plain", "not a program");
  mkdir((d.path + "/bin/adir").c_str(), 0755);
  const std::string silent = d.script("silent-gcc", "exit 0");

  struct prog_case {
    const char* name;
    int family;
    const char* gcc;  // null: the machine's gcc
    std::string expected;
  };
  const int llvm = DRIVER_FAMILY_KIND_LLVM;
  const int classic = DRIVER_FAMILY_KIND_CLASSIC;
  const prog_case cases[] = {
      {"tool", llvm, nullptr, d.path + "/bin/tool"},
      {"ctool", llvm, nullptr, d.path + "/bin/compiler/ctool"},
      {"ctool", classic, silent.c_str(), "ctool"},  // bin/compiler is the LLVM family's only
      {"as", llvm, nullptr, shell_output("gcc -print-prog-name=as")},
      {"cc1", llvm, nullptr, shell_output("gcc -print-prog-name=cc1")},
      {"plain", llvm, silent.c_str(), "plain"},  // not executable
      {"adir", llvm, silent.c_str(), "adir"},    // a directory
      {"no-such-prog", llvm, silent.c_str(), "no-such-prog"},
  };
  for (const prog_case& c : cases) {
    fresh_pass();
    g_bin_dir = du_strdup((d.path + "/bin").c_str());
    g_driver_family = c.family;
    opt_print_prog_name = du_strdup(c.name);
    if (c.gcc != nullptr) opt_gcc_name = du_strdup(c.gcc);
    EXPECT_EQ(printed([] { drv_print_prog_name(); }), c.expected + "\n") << c.name;
  }
  fresh_pass();
}

TEST(host_queries, print_file_if_found) {
  scratch_dir d;
  mkdir((d.path + "/lib").c_str(), 0755);
  d.write("lib/libx.a", "!<arch>\n");
  char* name = du_strdup("libx.a");
  // Not found, or no directory: nothing is printed and the run goes on.
  EXPECT_EQ(printed([&] { drv_print_file_if_found(&name, d.path.c_str()); }), "");
  EXPECT_EQ(printed([&] { drv_print_file_if_found(&name, nullptr); }), "");
  // Found: the joined path (one '/' also after a directory that ends in one), status 0.
  for (const std::string& dir : {d.path + "/lib", d.path + "/lib/"}) {
    EXPECT_EXIT(
        {
          dup2(2, 1);  // the death test sees standard error only
          drv_print_file_if_found(&name, dir.c_str());
        },
        ::testing::ExitedWithCode(0), "^/[^/].*[^/]/lib/libx\\.a\n$")
        << dir;
  }
  du_free(name);
}

TEST(host_queries, replace_owned_string) {
  char* slot = du_strdup("old");
  char* same = slot;
  drv_replace_owned_string(&slot, same);  // storing what the slot holds keeps it alive
  EXPECT_STREQ(slot, "old");
  drv_replace_owned_string(&slot, du_strdup("new"));
  EXPECT_STREQ(slot, "new");
  drv_replace_owned_string(&slot, nullptr);
  EXPECT_EQ(slot, nullptr);
}

}  // namespace
