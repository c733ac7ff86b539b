// Phase options: how far the driver runs, and standard input as an input. A phase option only ever moves the last phase earlier,
// so the earliest stop on the command line wins whatever the order. Also whether a help request
// runs the tools to show their own help.
#include "options/options.h"
#include "options/options_inputs.h"
#include "support/drvutils.h"
#include "support/drvutils_report.h"
#include "support/hostutil_run.h"

uint8_t g_tool_help = 0;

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

option_handler_status opt_h_stdin(const char*, int) {
  option_handler_status status = OPTION_HANDLER_STATUS_OK;
  input_kind kind = INPUT_KIND_STDIN;
  switch (opt_x) {
    case X_LANGUAGE_KIND_NONE: kind = INPUT_KIND_STDIN; break;
    case X_LANGUAGE_KIND_C: kind = INPUT_KIND_STDIN_C; break;
    case X_LANGUAGE_KIND_CXX: kind = INPUT_KIND_STDIN_CXX; break;
    case X_LANGUAGE_KIND_IR: kind = INPUT_KIND_BITCODE; break;
    case X_LANGUAGE_KIND_CPP_OUTPUT: kind = INPUT_KIND_STDIN_C_PREPROCESSED; break;
    case X_LANGUAGE_KIND_CXX_CPP_OUTPUT: kind = INPUT_KIND_STDIN_CXX_PREPROCESSED; break;
    case X_LANGUAGE_KIND_ASSEMBLER: kind = INPUT_KIND_STDIN_ASM; break;
    case X_LANGUAGE_KIND_ASSEMBLER_WITH_CPP: kind = INPUT_KIND_STDIN_ASM_CPP; break;
    default:  // headers and every other language: no header compile from a pipe
      du_cmdline_warning(msg_id::not_supported_stdin_source_type);
      status = OPTION_HANDLER_STATUS_WARNING_GIVEN;
      break;
  }
  char* name = hu_temp_name("sTdIn");
  av_push(&g_temp_files, name, INPUT_KIND_OTHER_FILE);
  du_check(g_input_sink != nullptr);
  g_input_sink(name, kind);
  return status;
}
