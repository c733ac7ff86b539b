// The classic back end's switches that describe the link.
#include "commands/driver_classic_be.h"

#include "cmdline/cmdline.h"
#include "options/options_offload.h"
#include "support/drvutils_report.h"

// Holds three settings about the link and finds a name for that link. The lookup tries several
// sources in turn and ends in an internal error when none gives a name.
argvec g_codegen_options;
int32_t g_stack_protector_kind = 0;
uint8_t g_report_needs_debug = 0;

const char* drv_first_link_input_name() {
  for (uint32_t i = 0; i < g_link_inputs.count; ++i) {
    const uint32_t kind = g_link_inputs.kinds[i];
    const char* text = g_link_inputs.items[i];
    if ((kind == INPUT_KIND_OBJECT || kind == INPUT_KIND_OTHER_FILE) && text != nullptr && *text != '\0')
      return g_offload_option_given ? "-loffload" : text;
  }
  // Reached when no object or other file has a name; the first item serves whatever its kind.
  if (g_link_inputs.count > 0) return g_link_inputs.items[0];
  if (g_def_file != nullptr) return g_def_file;
  if (g_offload_option_given) return "-loffload";
  du_fatal_internal(msg_id::assert_msg_format, "driver", __LINE__);
}
