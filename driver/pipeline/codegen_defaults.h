// Two steps of option finalisation: the code-generation defaults that the optimisation level and
// the floating-point options imply, and the settings of the LLVM-based tools (debug information,
// device and embedded targets, the assembler, the linker's link-time optimiser).
#pragma once

// The flags these steps settle for the command builders (g_inline_level_given,
// g_debug_for_traceback, g_loopopt_full, g_device_ir_compile) are declared with the shared
// command fragments.
#include "commands/fragments.h"

// The optimisation level with its defaults, floating-point precision, inlining, prefetching and
// the checks that go with them, ending with the option conflicts (which may end the run).
void drv_settle_codegen_defaults();
// The settings of the LLVM family's tools; a Windows link with LTO but without lld ends the run
// with status 1.
void drv_settle_llvm_settings();
