// Output-naming options: "o", "Fa" and "Fo" (and the diagnostics file, whose handler hands its
// name on) store a name with its kind: none, a file, or a directory to put the outputs into.
#include <cstring>

#include "options/options.h"
#include "support/messages.h"
#include "support/paths.h"
#include "support/report.h"
#include "support/state.h"
#include "support/text.h"

option_handler_status opt_h_output_name(const char* value, int row) {
  const option_row& r = g_option_table[row];
  char** name = static_cast<char**>(r.primary_var);
  int32_t* kind = static_cast<int32_t*>(r.secondary_var);
  option_handler_status status = OPTION_HANDLER_STATUS_OK;
  const char* given = value != nullptr ? value : "";
  // "-o ''" names no file: taking the default name instead would write where nobody asked.
  if (value != nullptr && *value == '\0' && std::strcmp(r.name, "o") == 0)
    du_cmdline_error(msg_id::arg_not_supported_for_option, given, "-", r.name);
  if (*name != nullptr) {
    du_cmdline_warning(msg_id::overriding_option1arg2_with_option3arg4, "-", r.name, *name, "-",
                       r.name, given);
    status = OPTION_HANDLER_STATUS_WARNING_GIVEN;
  }
  if (*given == '\0') {
    *name = nullptr;
    *kind = OUTPUT_NAME_KIND_UNNAMED;
    return status;
  }
  char* copy = du_strdup(given);
  // Backslashes separate the folders of a Windows name; on any other target a backslash is a
  // character of the name, and taking it for a separator would write into another folder.
  if (hu_is_windows_target())
    hu_backslashes_to_slashes(&copy);
  // A name that ends in a separator names the directory the output goes into.
  *kind = copy[std::strlen(copy) - 1] == '/' ? OUTPUT_NAME_KIND_DIRECTORY : OUTPUT_NAME_KIND_FILE;
  *name = copy;
  return status;
}
