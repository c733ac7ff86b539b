// Shared by the tests of the settings that option finalisation settles: the driver started once,
// a fresh pass with every option at its default, and what a step wrote to standard error.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "driver/test_helpers.h"
#include "driver.h"
#include "options/options.h"
#include "options/cpu.h"
#include "options/offload.h"
#include "options/passthrough.h"
#include "options/pgo.h"
#include "pipeline/opt_level_checks.h"
#include "pipeline/codegen_defaults.h"
#include "pipeline/finalize.h"
#include "support/text.h"
#include "support/state.h"
#include "toolchain/host_setup.h"
#include "toolchain/gcc_toolchain.h"
#include "toolchain/setup.h"
#include "toolchain/llvm_triple.h"


// A new pass of the given family on the 64-bit Linux target, as the option loop leaves it when
// no option was given; the driver globals that the steps read start as a run starts them.
inline void fresh_pass(driver_family_kind family = DRIVER_FAMILY_KIND_LLVM) {
  td_init_target(TARGET_KIND_LINUX);  // first: the reset copies the tool names from it
  opt_reset_defaults();
  g_driver_family = family;
  opt_word_size_defaults();
  opt_family_defaults();
  g_target = target_triple{};
  g_embedded_target_flags = 0;
  g_pass_state = PASS_STATE_KIND_INITIAL;
  g_data_model = DATA_MODEL_KIND_NONE;
  g_cpu_x_name = nullptr;
  g_cpu_march_name = nullptr;
  g_cpu_tune_id = 0;
  g_cpu_generic32 = 0;
  g_cpu_x_given = 0;
  g_prec_div = 255;
  g_offload_arch_given = 0;
  g_bsp_dir = nullptr;
  for (argvec* v : {&g_cpu_ax_list, &g_tool_options_cpp, &g_tool_options_frontend,
                    &g_tool_options_asm, &g_offload_targets, &g_lto_plugin_options})
    av_free(v);
  g_runtime_checks = 0;
  g_device_ir_compile = 0;
  g_memory_opts = 0;
  g_opt_level_given = 0;
  g_unroll_at_o2 = 0;
  g_inline_level_given = 0;
  g_debug_for_traceback = 0;
  g_loopopt_full = 0;
  g_added_source_count = 0;
  g_ip_enabled = 0;
  g_ipo_saved = ipo_saved_settings{};
  g_ipo_no_restore = 0;
  // Every set-up of a link saves the GNU driver's link line for the link start to take back; a
  // test pass links nothing, so the saved lines are dropped (a restore of nothing is a no-op).
  for (int i = 0; i < 4; ++i) td_tool_path_stack(1);
}

// What f wrote to standard error.
template <typename F>
std::string messages_of(F f) {
  ::testing::internal::CaptureStderr();
  f();
  return ::testing::internal::GetCapturedStderr();
}

// How often text occurs in s.
inline int occurrences(const std::string& s, const std::string& text) {
  int n = 0;
  for (size_t at = s.find(text); at != std::string::npos; at = s.find(text, at + text.size())) n++;
  return n;
}

// The text as a regular expression that matches exactly it.
inline std::string regex_quoted(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (std::string("\\^$.|?*+()[]{}").find(c) != std::string::npos) out += '\\';
    out += c;
  }
  return out;
}

inline argvec vec(const strings& items, input_kind kind = INPUT_KIND_DRIVER_OPTION) {
  argvec v{};
  for (const std::string& item : items) av_push(&v, du_strdup(item.c_str()), kind);
  return v;
}
