// The help text of the driver and the hooks of the help requests.
#pragma once

// The optimisation-report help hook: nothing to print here.
void td_opt_report_help_stub();
