// The per-input compile loop of a pass. The own pipeline does not compile yet: reaching the loop
// is an internal error rather than a run that claims success.
#include "pipeline/driver_compile.h"

#include "commands/driver_fragments.h"
#include "options/options.h"
#include "support/drvutils_report.h"
#include "support/hostutil.h"
#include "target/hostdep.h"
#include "target/targdep_options.h"

namespace {

// "MD" and "MP" as given, kept while preprocessed inputs run without them.
bool g_dependency_options_cleared = false;
uint8_t g_saved_MD = 0;
uint8_t g_saved_MP = 0;

bool is_cxx_kind(input_kind kind) {
  return kind == INPUT_KIND_CXX_PREPROCESSED || kind == INPUT_KIND_CXX_HEADER || kind == INPUT_KIND_CXX ||
         kind == INPUT_KIND_STDIN_CXX_PREPROCESSED || kind == INPUT_KIND_STDIN_CXX;
}

bool is_c_kind(input_kind kind) {
  return kind == INPUT_KIND_C_PREPROCESSED || kind == INPUT_KIND_C_HEADER || kind == INPUT_KIND_C ||
         kind == INPUT_KIND_STDIN_C_PREPROCESSED || kind == INPUT_KIND_STDIN_C;
}

bool is_preprocessed_kind(input_kind kind) {
  return kind == INPUT_KIND_C_PREPROCESSED || kind == INPUT_KIND_CXX_PREPROCESSED ||
         kind == INPUT_KIND_STDIN_C_PREPROCESSED || kind == INPUT_KIND_STDIN_CXX_PREPROCESSED ||
         kind == INPUT_KIND_RESERVED_28 || kind == INPUT_KIND_RESERVED_31;
}

}  // namespace

int drv_compile_inputs() { du_assert_failed("driver", __LINE__); }

void drv_language_mode_for_input(input_kind kind) {
  if (is_cxx_kind(kind) || (is_c_kind(kind) && hu_driver_is_cxx() && opt_x != X_LANGUAGE_KIND_C)) {
    g_source_language = 2;
    g_cxx_mode = 1;
    g_cxx_seen = 1;
  }
  if (kind == INPUT_KIND_STDIN && g_last_phase >= PHASE_KIND_HELP_PRAGMA)
    du_report(DU_REPORT_EXIT, msg_id::stdin_requires_preproc_opt);
  if (is_preprocessed_kind(kind)) {
    if (!g_dependency_options_cleared) {
      g_saved_MD = opt_MD;
      g_saved_MP = opt_MP;
      g_dependency_options_cleared = true;
    }
    opt_MD = 0;
    opt_MP = 0;
  } else if (g_dependency_options_cleared) {
    opt_MD = g_saved_MD;
    opt_MP = g_saved_MP;
    g_dependency_options_cleared = false;
  }
  td_cxx_link_flags();
}
