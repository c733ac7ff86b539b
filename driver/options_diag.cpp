// Diagnostic-control options: the driver's warning level and, later, the handlers of the
// diagnostic options.
#include "options_diag.h"

int32_t g_warning_level = 5;
