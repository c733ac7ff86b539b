// The link step every link of the pipeline goes through: the post-link adjustment, then the
// target's link step.
#include "pipeline/link_step.h"

#include "commands/tool_runs.h"
#include "support/report.h"
#include "toolchain/setup.h"

int drv_run_link_step() {
  int status = opt_post_link_adjust();
  if (status == 0) {
    if (g_link_step == nullptr) du_assert_failed("driver", __LINE__);
    status = g_link_step();
  }
  return status;
}
