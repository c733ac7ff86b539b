// Two steps of option finalisation: the code-generation defaults that the optimisation level and
// the floating-point options imply, and the settings of the LLVM-based tools (debug information,
// device and embedded targets, the assembler, the linker's link-time optimiser).
#pragma once

#include <cstdint>

// The inlining level counts as chosen: "Ob" was given, the level is O0, or "finline" or
// "finline-functions" was given.
extern uint8_t g_inline_level_given;
// "traceback" turned debug information on by itself.
extern uint8_t g_debug_for_traceback;
// The code-path processor asks for the full loop-optimisation pipeline.
extern uint8_t g_loopopt_full;

// The optimisation level with its defaults, floating-point precision, inlining, prefetching and
// the checks that go with them, ending with the option conflicts (which may end the run).
void drv_settle_codegen_defaults();
// The settings of the LLVM family's tools; a Windows link with LTO but without lld ends the run
// with status 1.
void drv_settle_llvm_settings();
