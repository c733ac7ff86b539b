// Option finalisation: once per pass, after the option loop, the option values become the
// settings the command builders read; requests that need no compile are answered on the way.
#pragma once

#include <cstdint>

#include "support/argvects.h"

extern uint8_t g_runtime_checks;     // a run-time check (stack, uninitialised, conversions) is on
extern uint8_t g_ipo_forced;         // IPO must be fully on for this link
extern uint8_t g_device_ir_compile;  // this pass compiles device IR
extern char* g_output_dir;           // the directory named by "-o" or "Fo", or "-o"'s directory
// Options for the linker's link-time optimiser.
extern argvec g_lto_plugin_options;

// Runs the finalisation rules once for the current pass; ends the driver for answered requests
// (status 0) and for conflicts that are errors (status 1).
void drv_finalize_options();
