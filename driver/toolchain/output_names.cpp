// Target-dependent output names: the link output, map and diagnostics files, the per-phase move
// of the "-o" name, the preprocessed output, the multiple-sources error, the preprocessing switch
// and the source-name echo.
#include "toolchain/output_names.h"

#include <cstdio>

#include "options/offload.h"
#include "options/options.h"
#include "support/argvects.h"
#include "support/paths.h"
#include "support/report.h"
#include "support/run.h"
#include "support/state.h"
#include "support/temp.h"
#include "support/text.h"
#include "toolchain/host_setup.h"
#include "toolchain/setup.h"

uint8_t g_asm_to_stdout = 0;

namespace {

// A Windows target shows a source's name on standard output in the phases after preprocessing,
// except in phase 8 (which no option stores).
constexpr int32_t k_phase_name_on_stderr = 8;

}  // namespace

char* drv_output_name(const char* value, const char* source, const char* suffix, int kind) {
  const char* used = g_suffix_on_derived_names && suffix != nullptr ? suffix : "";
  if (kind == OUTPUT_NAME_KIND_DIRECTORY) {
    return du_concat_free(value, hu_derive_name(source, used, false, 1), 2);
  }
  return hu_derive_name(value, used, true, 0);
}

char* td_default_output_name(const char* source) {
  const char* suffix = opt_shared ? g_shared_suffix : "";
  // "-o" given without a name ("-o ''") names nothing: the defaults below apply.
  if (opt_o != nullptr) return drv_output_name(opt_o, source, suffix, opt_o_kind);
  if (g_driver_family == DRIVER_FAMILY_KIND_LLVM && av_count(&g_offload_targets) > 0 &&
      g_pass_state == PASS_STATE_KIND_DEVICE) {
    char* name = hu_temp_file("out");
    return name;
  }
  // A PE image needs its suffix: the executable one, or the shared one for a DLL.
  if (g_target_kind == TARGET_KIND_WINDOWS) {
    return hu_derive_name(source, opt_shared ? g_shared_suffix : g_exe_suffix, false, 1);
  }
  return du_strdup("a.out");
}

char* td_map_file_name(const char* output) { return hu_derive_name(output, ".map", true, 1); }

char* td_diag_file_name(const char* source) {
  if (opt_diag_file != nullptr) {
    return drv_output_name(opt_diag_file, source, ".diag", opt_diag_file_kind);
  }
  return hu_derive_name(source, ".diag", true, 1);
}

void td_settle_output_names() {
  if (g_target_kind != TARGET_KIND_LINUX) return;
  switch (g_last_phase) {
    case PHASE_KIND_DEPENDENCIES:
    case PHASE_KIND_PREPROCESS:
    case PHASE_KIND_PREPROCESS_FILE:
    case PHASE_KIND_ASSEMBLY:
    case PHASE_KIND_OBJECT:
      break;
    default:
      if (opt_o_kind != OUTPUT_NAME_KIND_NOT_GIVEN) opt_o_kind = OUTPUT_NAME_KIND_FILE;
      return;
  }
  // Without a "-o" name there is nothing to move: "-Fa" and "-Fo" as given stay, and several
  // sources may still be compiled to their own outputs.
  if (opt_o == nullptr) return;
  g_phase_output_name = opt_o;
  if (g_last_phase == PHASE_KIND_ASSEMBLY) {
    opt_Fa = g_asm_to_stdout ? nullptr : opt_o;
    opt_Fa_kind = OUTPUT_NAME_KIND_FILE;
  } else if (g_last_phase == PHASE_KIND_OBJECT) {
    if (opt_Fo_kind != OUTPUT_NAME_KIND_NOT_GIVEN) {
      g_suffix_on_derived_names = 1;
    } else {
      opt_Fo = opt_o;
      opt_Fo_kind = OUTPUT_NAME_KIND_FILE;
    }
  }
  opt_o = nullptr;
  opt_o_kind = OUTPUT_NAME_KIND_NOT_GIVEN;
}

char* drv_preprocess_output_name(const char* path, input_kind kind) {
  (void)kind;
  if (g_last_phase == PHASE_KIND_PREPROCESS_FILE || opt_save_temps == 1) {
    // A later phase's "-o" names the compile's output, not the preprocessed text.
    if (g_phase_output_name != nullptr && g_last_phase <= PHASE_KIND_PREPROCESS_FILE)
      return du_strdup(g_phase_output_name);
    return hu_derive_name(path, ".i", false, 1);
  }
  if (g_last_phase == PHASE_KIND_DEPENDENCIES || g_last_phase == PHASE_KIND_PREPROCESS)
    return g_phase_output_name != nullptr ? du_strdup(g_phase_output_name) : nullptr;
  return nullptr;
}

const char* td_preprocess_flag(int32_t last_phase) {
  if (opt_EP || (g_target_kind == TARGET_KIND_LINUX && last_phase == PHASE_KIND_PREPROCESS_FILE)) {
    return "-P";
  }
  return "-E";
}

void td_echo_command(const char* name) {
  if (g_echo_mode == ECHO_MODE_KIND_ECHO || g_echo_mode == ECHO_MODE_KIND_ECHO_RUN) {
    std::fprintf(stderr, "echo %s\n", name);
  }
  if (!hu_echo_mode_runs(g_echo_mode)) return;
  const bool to_stdout = g_target_kind == TARGET_KIND_WINDOWS &&
                         g_last_phase > PHASE_KIND_PREPROCESS_FILE &&
                         g_last_phase != k_phase_name_on_stderr;
  std::fprintf(to_stdout ? stdout : stderr, "%s\n", name);
}

void td_error_multiple_sources(const char* word) {
  if (g_target_kind == TARGET_KIND_WINDOWS) {
    du_cmdline_error(msg_id::multiple_sources_option1_must_specify_dir, word);
  }
  du_cmdline_error(msg_id::multiple_sources_not_allowed_with_dasho);
}
