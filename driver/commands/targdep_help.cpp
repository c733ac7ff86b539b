// The help text of the driver and the hooks of the help requests.
#include "commands/targdep_help.h"

void td_opt_report_help_stub() {}
