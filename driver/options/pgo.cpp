// Profile-generation and IPO checks of a pass.
#include "options/pgo.h"

#include "options/options.h"
#include "options/cpu.h"
#include "options/target_settings.h"
#include "support/report.h"
#include "support/state.h"

// Settles profile generation against IPO: the profile check may save and clear the IPO settings,
// then the settling step acts on what remains.
ipo_saved_settings g_ipo_saved;
uint8_t g_ip_enabled = 0;
char* g_ti_file = nullptr;
argvec g_ipo_objects;
char* g_driver_tempfile = nullptr;

namespace {

constexpr int32_t k_ipo_output_default = 4;

}  // namespace

void opt_check_pgo_options() {
  if (g_pgo_kind != PGO_KIND_PROF_GEN) return;
  g_support_lib_allowed = 1;
  g_pgo_lib_required = 1;
  if (opt_ipo_wp != 0) {
    if (g_added_source_count != 0) du_warning(msg_id::profile_instrumentation_disables_IPO_opts);
    g_ipo_no_restore = 1;
    if (g_last_phase >= PHASE_KIND_LINK) g_ipo_saved = {1, opt_ipo_wp, opt_ip, opt_Ob};
  }
  if (opt_ip == 1 && g_added_source_count != 0 && g_ip_enabled) {
    du_warning(msg_id::profile_instrumentation_disables_IP_opts);
  }
  if (g_cpu_ax_list.count != 0) du_warning(msg_id::profile_instrumentation_disables_auto_cpu_opts);
  // Cleared only after the warnings and the save have read them; with opt_ipo_wp at 0,
  // opt_settle_ipo returns early and leaves opt_ip at 0.
  opt_ipo_wp = 0;
  opt_ip = 0;
  av_free(&g_cpu_ax_list);
}

void opt_settle_ipo() {
  if (opt_ipo_wp == 0) return;
  opt_ip = 1;
  // An output code already chosen stays; only 0 becomes 4.
  if (opt_ipo_c == 0) opt_ipo_c = k_ipo_output_default;
}

void opt_check_pgo_ipo() {
  opt_check_pgo_options();
  opt_settle_ipo();
}
