// The per-input compile loop of a pass. The own pipeline does not compile yet: reaching the loop
// is an internal error rather than a run that claims success.
#include "pipeline/driver_compile.h"

#include "support/drvutils_report.h"

int drv_compile_inputs() { du_assert_failed("driver", __LINE__); }
