// The option that switches the target description to Windows: what it sets up, what it resets
// (everything before it on the command line), and its row.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstring>
#include <string>

#include "cmdline/cmdline.h"
#include "cmdline/matcher.h"
#include "driver/option_calls.h"
#include "driver/test_helpers.h"
#include "options/options.h"
#include "options/inputs.h"
#include "options/target_settings.h"
#include "support/text.h"
#include "toolchain/host_setup.h"
#include "toolchain/setup.h"

namespace {

const auto* g_env = ::testing::AddGlobalTestEnvironment(new driver_env);

// One pass of the option loop over args on a Linux target.
void parse(const strings& args) {
  setenv("KORVA_USE_ENVIRONMENT", "CLANG", 1);
  g_driver_family = DRIVER_FAMILY_KIND_LLVM;
  td_init_target(TARGET_KIND_LINUX);
  opt_reset_defaults();
  g_platform_mask = 1 | 2 | 64 | 8192;
  g_check_inputs_exist = 0;
  av_free(&g_source_list);
  av_free(&g_link_inputs);
  av_free(&g_arg_vector);
  for (const std::string& a : args) av_push(&g_arg_vector, du_strdup(a.c_str()), INPUT_KIND_ARG);
  ::testing::internal::CaptureStderr();
  cmdl_parse_options(0);
  ::testing::internal::GetCapturedStderr();
}

TEST(target_settings, os_win32_drops_what_came_before) {
  // Before it: the output name and the linker are lost, the target becomes Windows with its
  // defaults (the banner on, the MSVC linker).
  parse({"-o", "x.exe", "-nologo", "-i_os_win32"});
  EXPECT_EQ(g_target_kind, TARGET_KIND_WINDOWS);
  EXPECT_EQ(opt_o, nullptr);
  EXPECT_STREQ(g_linker_tool, "link");
  EXPECT_STREQ(g_obj_suffix, ".obj");
  EXPECT_EQ(opt_V, 1);
  // The word-size defaults of the new target: a 64-bit target assembles with the 64-bit tool.
  ASSERT_EQ(g_target_word_size, WORD_SIZE_KIND_64);
  EXPECT_STREQ(g_assembler_tool, "ml64");
  // After it options count as usual.
  parse({"-i_os_win32", "-o", "x.exe", "-nologo"});
  EXPECT_EQ(g_target_kind, TARGET_KIND_WINDOWS);
  EXPECT_STREQ(opt_o, "x.exe");
  EXPECT_EQ(opt_V, 0);
  td_init_target(TARGET_KIND_LINUX);
  opt_reset_defaults();
}

TEST(target_settings, os_win32_row) {
  const int row = row_of("i_os_win32");
  ASSERT_NE(row, 0);
  EXPECT_EQ(g_option_table[row].handler, opt_h_os_win32);
  EXPECT_EQ(g_option_table[row].param, 1u);
}

}  // namespace
