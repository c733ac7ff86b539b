// Target-dependent switches of the classic tools' commands and the default math and C libraries.
#include "toolchain/os_switches.h"

#include "options/options.h"
#include "support/text.h"
#include "toolchain/setup.h"

namespace {

constexpr input_kind k_opt = INPUT_KIND_DRIVER_OPTION;

bool windows_target() { return g_target_kind == TARGET_KIND_WINDOWS; }

// Both library getters below go through this check, so neither can hand Linux items to a Windows
// target.
td_default_lib linux_lib(const char* lib_option) {
  du_check(!windows_target());
  return {nullptr, lib_option};
}

}  // namespace

void td_push_fe_p_switch(argvec* cmd) {
  if (windows_target()) av_push(cmd, "-_p", k_opt);
}

void td_push_read_only_strings_switch(argvec* cmd) {
  constexpr const char* k_off = "-mP2OPT_gen_read_only_strings=FALSE";
  // The Windows branch comes first, so opt_fwritable_strings has no effect there: with it at 1 and
  // g_code_output_mode 3, the switch is still TRUE.
  if (windows_target()) {
    av_push(cmd, g_code_output_mode == 3 ? "-mP2OPT_gen_read_only_strings=TRUE" : k_off, k_opt);
  } else if (opt_fwritable_strings == 1) {
    av_push(cmd, k_off, k_opt);
  }
}

void td_push_split_functions_switch(argvec* cmd) {
  // opt_fnsplit is below 0 when "fnsplit" was not given.
  const bool windows32 = windows_target() && g_target_word_size == WORD_SIZE_KIND_32;
  // A value of 2 splits only on 32-bit Windows, while 1 does so on every target. Neither 0 nor a
  // negative value passes these tests, but opt_freorder_blocks_and_partition at 1 still adds the
  // switch.
  if (opt_fnsplit == 1 || (windows32 && opt_fnsplit > 0) || opt_freorder_blocks_and_partition == 1) {
    av_push(cmd, "-mGLOB_split_functions=1", k_opt);
  }
}

td_default_lib td_default_libm() { return linux_lib("-lm"); }
td_default_lib td_default_libc() { return linux_lib("-lc"); }
