// The host link of a pass: the optimiser's groups for the link's code generation, the restore of
// the saved IPO settings before the link, the link step's status, and the post-link tool after it.
#include "pipeline/driver_linkentry.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "cmdline_test.h"
#include "commands/options_tool_runs.h"
#include "driver_settings_test.h"
#include "options/options.h"
#include "options/options_pgo.h"
#include "support/drvutils_state.h"
#include "target/targdep_setup.h"

namespace {

const auto* g_env = ::testing::AddGlobalTestEnvironment(new driver_env);

int g_step_runs = 0;
int g_step_status = 0;
int fake_link_step() {
  ++g_step_runs;
  return g_step_status;
}

void link_entry_pass(driver_family_kind family) {
  fresh_pass(family);
  av_free(&g_link_codegen_options);
  g_link_step = fake_link_step;
  g_step_runs = 0;
  g_step_status = 0;
  opt_o = du_strdup("prog");
}

TEST(drv_link, host_link_status_and_codegen_groups) {
  struct entry_case {
    driver_family_kind family;
    int status;
    bool groups;
  };
  const entry_case cases[] = {
      {DRIVER_FAMILY_KIND_LLVM, 0, true},
      {DRIVER_FAMILY_KIND_LLVM, 3, true},
      {DRIVER_FAMILY_KIND_CLASSIC, 0, false},
  };
  for (const entry_case& c : cases) {
    link_entry_pass(c.family);
    g_step_status = c.status;
    EXPECT_EQ(drv_link(), c.status);
    EXPECT_EQ(g_step_runs, 1);
    // The groups are plain LLVM options, never behind "-mllvm".
    EXPECT_EQ(g_link_codegen_options.count != 0, c.groups) << c.family;
    for (const std::string& item : items_of(g_link_codegen_options)) EXPECT_NE(item, "-mllvm");
  }
  // A device pass of the LLVM family is not a host link.
  link_entry_pass(DRIVER_FAMILY_KIND_LLVM);
  g_pass_state = PASS_STATE_KIND_DEVICE;
  EXPECT_EXIT(drv_link(), ::testing::ExitedWithCode(1), "Assertion failed \\(driver, line [0-9]+\\)");
}

TEST(drv_link, saved_ipo_settings_come_back) {
  fresh_pass();
  g_ipo_saved = ipo_saved_settings{1, 2, 1, 3};
  opt_ipo_wp = 0;
  opt_Ob = 0;
  EXPECT_EQ(opt_post_link_adjust(), 0);
  EXPECT_EQ(opt_ipo_c, 4);
  EXPECT_EQ(opt_ipo_wp, 2);
  EXPECT_EQ(opt_ip, 1);
  EXPECT_EQ(opt_Ob, 3);
  // Told not to: nothing changes.
  fresh_pass();
  g_ipo_saved = ipo_saved_settings{1, 2, 1, 3};
  g_ipo_no_restore = 1;
  EXPECT_EQ(opt_post_link_adjust(), 0);
  EXPECT_EQ(opt_ipo_c, 0);
  EXPECT_EQ(opt_ipo_wp, 0);
}

TEST(drv_link, post_link_tool) {
  scratch_dir d;
  d.script("dunselvik", "echo \"$@\" > " + d.path + "/args; exit 5");
  fresh_pass();
  g_frontend_dir = du_strdup(d.path.c_str());
  opt_o = du_strdup("a.out");
  // Without a byte order the link's status stands; a failed link skips the tool.
  EXPECT_EQ(opt_run_dunselvik(0), 0);
  opt_endian = 1;
  EXPECT_EQ(opt_run_dunselvik(2), 2);
  EXPECT_FALSE(std::ifstream(d.path + "/args").good());
  opt_V = 1;
  EXPECT_EQ(opt_run_dunselvik(0), 5);
  std::ifstream in(d.path + "/args");
  const std::string args((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(args, "-v -dynamic-runtime-data-init a.out\n");
  g_frontend_dir = nullptr;
}

}  // namespace
