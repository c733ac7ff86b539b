// Diagnostic-control options: the list helpers of the diagnostic lists, the output-name handler
// (the diagnostics file shares it) and, later, the other handlers of the diagnostic options.
#include "options/options_diag.h"

#include <cstring>

#include "options/options.h"
#include "support/drvutils.h"
#include "support/hostutil.h"

void av_add_unique(argvec* list, const char* item, const char* other) {
  if (item == nullptr) return;
  if (!av_lacks(list, item)) return;
  if (other != nullptr && !av_lacks(list, other)) return;
  av_push(list, item, INPUT_KIND_ARG);
}

void av_remove_all(argvec* list, const char* item) {
  if (item != nullptr) av_remove(list, item);
}

option_handler_status opt_h_output_name(const char* value, int row) {
  const option_row& r = g_option_table[row];
  char** name = static_cast<char**>(r.primary_var);
  int32_t* kind = static_cast<int32_t*>(r.secondary_var);
  option_handler_status status = OPTION_HANDLER_STATUS_OK;
  const char* given = value != nullptr ? value : "";
  if (*name != nullptr) {
    du_cmdline_warning(msg_id::overriding_option1arg2_with_option3arg4, "-", r.name, *name, "-",
                       r.name, given);
    status = OPTION_HANDLER_STATUS_WARNING_GIVEN;
  }
  if (*given == '\0') {
    *name = nullptr;
    *kind = 1;
    return status;
  }
  char* copy = du_strdup(given);
  hu_backslashes_to_slashes(&copy);
  // A name that ends in a separator names the directory the output goes into.
  *kind = copy[std::strlen(copy) - 1] == '/' ? 3 : 2;
  *name = copy;
  return status;
}
