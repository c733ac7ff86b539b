// Option finalisation of a pass: defaults that depend on other options and on the host toolchain,
// the temporaries, the host compiler names, the output directory and the output names.
#include "pipeline/driver_finalize.h"

#include "options/options.h"
#include "pipeline/driver_outputs.h"
#include "pipeline/driver_pass.h"
#include "support/drvutils.h"
#include "support/hostutil_run.h"
#include "target/targdep_gcc.h"
#include "target/targdep_output.h"
#include "target/targdep_setup.h"

uint8_t g_runtime_checks = 0;
uint8_t g_ipo_forced = 0;
uint8_t g_device_ir_compile = 0;
char* g_output_dir = nullptr;
argvec g_lto_plugin_options;

namespace {

// A host compiler name that was given is recorded as given; otherwise the target's default is
// taken.
void settle_compiler_name(char** name, uint8_t* given, const char* fallback) {
  if (*name != nullptr) {
    *given = 1;
    return;
  }
  if (fallback != nullptr) *name = du_strdup(fallback);
}

void settle_temporaries() {
  if (opt_i_save_temps == 1) g_keep_temps = 1;
  if (g_temp_objects == 255) {
    if (opt_save_temps_korva == 255)
      g_temp_objects = g_target_temp_objects_default;
    else
      g_temp_objects = opt_save_temps_korva == 0 ? 1 : 0;
  }
}

void settle_output_dir() {
  du_free(g_output_dir);
  g_output_dir = nullptr;
  if (opt_Fo_kind == 3) {
    g_output_dir = du_strdup(opt_Fo);
  } else if (opt_o_kind == 3) {
    g_output_dir = du_strdup(opt_o);
  } else if (opt_o != nullptr) {
    g_output_dir = du_dirname_copy(opt_o);
  }
}

}  // namespace

void drv_finalize_options() {
  g_options_finalized = 1;
  settle_temporaries();
  settle_compiler_name(&opt_gcc_name, &g_gcc_name_given, g_default_gcc);
  settle_compiler_name(&opt_gxx_name, &g_gxx_name_given, g_default_gxx);
  settle_compiler_name(&opt_clang_name, &g_clang_name_given, g_default_clang);
  settle_compiler_name(&opt_clangxx_name, &g_clangxx_name_given, g_default_clangxx);
  td_setup_after_options();
  settle_output_dir();
  td_settle_output_names();
  drv_answer_print_requests();
  drv_assign_output_names();
}
