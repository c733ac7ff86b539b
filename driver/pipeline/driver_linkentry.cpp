// The link entry of a pass: the host link through the target's link step, framed by the steps
// around a link. A device pass of the LLVM family builds its device image instead, which the own
// pipeline does not do yet: reaching it is an internal error rather than a run that claims success.
#include "pipeline/driver_linkentry.h"

#include "commands/driver_fragments.h"
#include "commands/options_tool_runs.h"
#include "options/options.h"
#include "support/drvutils_report.h"
#include "support/drvutils_state.h"
#include "target/targdep_setup.h"

int drv_link() {
  if (g_driver_family == DRIVER_FAMILY_KIND_LLVM && g_pass_state == PASS_STATE_KIND_DEVICE)
    du_assert_failed("driver", __LINE__);
  // The optimiser's groups for the link's code generation (the LTO plug-in reads them).
  if (g_driver_family == DRIVER_FAMILY_KIND_LLVM)
    drv_push_mllvm_opt_groups(&g_link_codegen_options, opt_o, false);
  int status = opt_post_link_adjust();
  if (status == 0) {
    if (g_link_step == nullptr) du_assert_failed("driver", __LINE__);
    status = g_link_step();
  }
  return opt_run_dunselvik(status);
}

std::vector<offload_wrapper_job> g_offload_wrapper_jobs;
void drv_run_offload_wrappers() {}
