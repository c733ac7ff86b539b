// Diagnostic-control options: the driver's warning level and, later, the handlers of the
// diagnostic options.
#pragma once

#include <cstdint>

// Driver warning level: command-line warnings show from 5, command-line remarks from 4.
extern int32_t g_warning_level;
