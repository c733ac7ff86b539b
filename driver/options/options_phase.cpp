// Phase options: how far the driver runs. A phase option only ever moves the last phase earlier,
// so the earliest stop on the command line wins whatever the order.
#include "options/options.h"
#include "support/drvutils_report.h"

namespace {

// The phase a row stands for; a row without one is a fault of the table.
int32_t row_phase(int row) {
  const int32_t phase = static_cast<int32_t>(g_option_table[row].param);
  if (phase == 0) du_fatal_internal(msg_id::assert_msg_format, "options", __LINE__);
  return phase;
}

}  // namespace

option_handler_status opt_h_stop_phase(const char*, int row) {
  g_last_phase = drv_clamp_phase(row_phase(row));
  return OPTION_HANDLER_STATUS_OK;
}

option_handler_status opt_h_preprocess(const char*, int row) {
  const int32_t phase = row_phase(row);
  // "E" and "P" together preprocess to standard output with "EP".
  if ((g_last_phase == PHASE_KIND_PREPROCESS && phase == PHASE_KIND_PREPROCESS_FILE) ||
      (g_last_phase == PHASE_KIND_PREPROCESS_FILE && phase == PHASE_KIND_PREPROCESS))
    opt_EP = 1;
  g_last_phase = drv_clamp_phase(phase);
  return OPTION_HANDLER_STATUS_OK;
}
