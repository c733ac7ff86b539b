// Offload-target, OpenMP and SYCL options: the per-target option lists and their handlers.
#include "options/options_offload.h"

#include <cstring>
#include <string>

#include "support/drvutils.h"

argvec g_offload_targets;
uint8_t g_sycl_targets_given = 0;
uint8_t g_offload_option_given = 0;
char* g_temp_stem = nullptr;
argvec g_offload_target_options;
argvec g_xopenmp_frontend_opts;
argvec g_xopenmp_backend_opts;
argvec g_xopenmp_linker_opts;
argvec g_xsycl_backend_opts;
argvec g_xsycl_linker_opts;

option_handler_status opt_x_target_args(const char* value, int row, argvec* list, bool complete) {
  const char* text = value != nullptr ? value : "";
  if (g_option_separator == ' ') {
    // An empty option text is dropped whole: a lone half would shift every later pair.
    if (text[0] != '\0') {
      av_push(list, k_empty_entry, INPUT_KIND_ARG);
      av_push(list, du_strdup(text), INPUT_KIND_ARG);
    }
    return OPTION_HANDLER_STATUS_OK;
  }
  // The option loop joined "target" and the next item with ':'; without a next item there is none.
  const char* colon = std::strchr(text, ':');
  if (colon == nullptr)
    du_cmdline_error(msg_id::invalid_argument_for_option1, "-", g_option_table[row].name);
  std::string target(text, static_cast<size_t>(colon - text));
  // Either half empty: the next item is still used up, but no half pair goes on the list.
  if (target.empty() || colon[1] == '\0') return OPTION_HANDLER_STATUS_CONSUMED_NEXT;
  if (complete && target.find('-') == std::string::npos) target += "-unknown-unknown";
  av_push(list, du_copy(target), INPUT_KIND_ARG);
  av_push(list, du_strdup(colon + 1), INPUT_KIND_ARG);
  return OPTION_HANDLER_STATUS_CONSUMED_NEXT;
}

option_handler_status opt_h_xopenmp_target(const char* value, int row) {
  return opt_x_target_args(value, row, &g_xopenmp_frontend_opts, false);
}

option_handler_status opt_h_xopenmp_target_backend(const char* value, int row) {
  return opt_x_target_args(value, row, &g_xopenmp_backend_opts, false);
}

option_handler_status opt_h_xopenmp_target_linker(const char* value, int row) {
  return opt_x_target_args(value, row, &g_xopenmp_linker_opts, false);
}

option_handler_status opt_h_xsycl_target_backend(const char* value, int row) {
  return opt_x_target_args(value, row, &g_xsycl_backend_opts, true);
}

option_handler_status opt_h_xsycl_target_linker(const char* value, int row) {
  return opt_x_target_args(value, row, &g_xsycl_linker_opts, true);
}
