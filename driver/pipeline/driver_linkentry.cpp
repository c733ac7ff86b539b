// The link entry of a pass. The own pipeline does not link yet: reaching the link is an internal
// error rather than a run that claims success.
#include "pipeline/driver_linkentry.h"

#include "support/drvutils_report.h"

int drv_link() { du_assert_failed("driver", __LINE__); }
