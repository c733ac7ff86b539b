// The pass loop of the own pipeline: every pass parses the argument list again, finalises the
// options, answers the requests that need no compile, compiles and links; and the per-pass lists
// that keep hosts, devices and sources aligned between passes. The pass in progress and the
// offload mode are shared state of the support library; the lists that the option loop reads
// belong to the command line.
#pragma once

#include <cstdint>

#include "cmdline/matcher.h"
#include "commands/cc1.h"
#include "support/argvects.h"
#include "support/state.h"

extern target_triple g_saved_host_target;
extern char* g_host_triple;
extern uint8_t g_final_pass;
extern uint8_t g_options_finalized;

extern argvec g_unbundled_asm_host;
extern argvec g_unbundled_asm_device;
extern argvec g_unbundled_bc_host;
extern argvec g_unbundled_bc_device;
extern argvec g_device_object_table;
extern argvec g_device_wrapper_objects;
extern argvec g_static_lib_file_tables;

// Runs the passes until one ends the driver.
[[noreturn]] void drv_pass_loop();
// The steps of a pass before its body: the reset after an earlier pass, the option loop, the
// run settings and requests, the tools and the type macros.
void drv_begin_pass();
// Resets the state of a finished pass before the next one.
void drv_reset_pass();
// The body of one pass; its status (0 success).
int drv_run_pass();
// Writes the standalone toolchain cache at the path; 1 on success.
uint8_t drv_write_standalone_env(const char* path);

