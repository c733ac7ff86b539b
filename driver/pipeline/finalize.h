// Option finalisation: once per pass, after the option loop, the option values become the
// settings the command builders read; requests that need no compile are answered on the way.
#pragma once

#include <cstdint>

#include "commands/fragments.h"
#include "options/inputs.h"
#include "support/argvects.h"

// (The settings that the command builders read, g_device_ir_compile and g_output_dir among
// them, are declared with the shared command fragments.)
extern uint8_t g_runtime_checks;  // a run-time check (stack, uninitialised, conversions) is on
extern uint8_t g_ipo_forced;      // IPO must be fully on for this link

// "use-asm" as finalisation left it: the compile loop restores it after every parallel job.
extern uint8_t g_use_asm_saved;
// Files that receive the compile tool's output (null: inherited), and the first captures that a
// self-check compares against.
extern char* g_compile_stdout;
extern char* g_compile_stderr;
extern char* g_self_check_stdout;
extern char* g_self_check_stderr;

// Runs the finalisation rules once for the current pass; ends the driver for answered requests
// (status 0) and for conflicts that are errors (status 1).
void drv_finalize_options();

// Steps of finalisation.
// "Qansi" is the deprecated spelling of "ansi_alias".
void drv_check_ansi_alias();
// Takes the dependency options out of the preprocessor's tool options.
void drv_take_dependency_options();
// The options that only a bi-endian compile or "symcheck" gives a meaning.
void drv_check_endian_options();
// How the stack protector's runtime is linked (g_stack_protector_kind).
void drv_probe_stack_protector();
// The guide levels of vectorisation, parallelisation and data transformation.
void drv_settle_guide_levels();
// The C library's predefinitions header, when there is one, goes first into every compile.
void drv_add_stdc_predef();
