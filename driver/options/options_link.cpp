// Library options: "-l" libraries in command-line order among the link inputs, and "-L"
// directories for the link.
#include "options/options.h"
#include "options/options_inputs.h"
#include "support/drvutils.h"

option_handler_status opt_h_lib(const char* value, int row) {
  const char* v = value != nullptr ? value : "";
  g_linker_option_given = 1;
  av_push(&g_link_inputs, du_concat_free(du_concat("-", g_option_table[row].name), v, 1), INPUT_KIND_LIBRARY);
  // A static library may carry host offload code that the offload link needs to know of.
  if (g_driver_family == DRIVER_FAMILY_KIND_LLVM && g_library_bundle_check != nullptr) g_library_bundle_check(v);
  return OPTION_HANDLER_STATUS_OK;
}

option_handler_status opt_h_lib_dir(const char* value, int row) {
  char* name = du_strdup(g_option_table[row].name);
  char* dir = du_strdup(value != nullptr ? value : "");
  opt_sysroot_marker(&name, &dir);
  av_push(&g_lib_dir_options, du_concat("-L", dir), INPUT_KIND_DRIVER_OPTION);
  du_free(name);
  du_free(dir);
  return OPTION_HANDLER_STATUS_OK;
}
