// The link entry of a pass: the host link through the target's link step, framed by the steps
// around a link; in a device pass of the LLVM family the device image of the current offload
// target, made by the SPIR-V pipeline or, for other targets, by the ordinary link step.
#include "pipeline/link_entry.h"

#include "commands/fragments.h"
#include "commands/tool_runs.h"
#include "options/options.h"
#include "pipeline/device_link.h"
#include "pipeline/link_step.h"
#include "support/temp.h"
#include "support/report.h"
#include "support/state.h"
#include "support/text.h"
#include "toolchain/llvm_triple.h"
#include "toolchain/setup.h"

int drv_link() {
  if (g_driver_family != DRIVER_FAMILY_KIND_LLVM || g_pass_state != PASS_STATE_KIND_DEVICE) {
    // The optimiser's groups for the link's code generation (the LTO plug-in reads them).
    if (g_driver_family == DRIVER_FAMILY_KIND_LLVM)
      drv_push_mllvm_opt_groups(&g_link_codegen_options, opt_o, false);
    return opt_run_dunselvik(drv_run_link_step());
  }
  char* image = hu_temp_file("spirv.out");
  // The split images are wrapped into the object the pass asked for.
  char* saved_output = opt_o != nullptr ? du_strdup(opt_o) : nullptr;
  int status;
  if (!hu_is_spir_target()) {
    opt_o = image;
    drv_push_mllvm_opt_groups(&g_link_codegen_options, opt_o, false);
    status = opt_run_dunselvik(drv_run_link_step());
  } else {
    status = drv_spirv_device_link(image);
  }
  if (status != 0) return status;
  return drv_wrap_device_image(image, saved_output);
}
