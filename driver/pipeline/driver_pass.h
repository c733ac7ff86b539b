// The pass loop of the own pipeline: every pass parses the argument list again, finalises the
// options, answers the requests that need no compile, compiles and links; and the per-pass lists
// that keep hosts, devices and sources aligned between passes. The pass in progress and the
// offload mode are shared state of the support library; the lists that the option loop reads
// belong to the command line.
#pragma once

#include <cstdint>

#include "cmdline/cmdline_matcher.h"
#include "support/argvects.h"
#include "support/drvutils_state.h"

// The placeholder that keeps per-source and per-target lists aligned; every reader skips it.
inline constexpr const char* k_empty_entry = "EmPtY";

extern uint32_t g_offload_target_index;  // current target of the device passes
extern target_triple g_saved_host_target;
extern char* g_host_triple;
extern uint8_t g_final_pass;
extern uint8_t g_options_finalized;

extern argvec g_unbundle_outputs;
extern argvec g_unbundled_asm_host;
extern argvec g_unbundled_asm_device;
extern argvec g_unbundled_bc_host;
extern argvec g_unbundled_bc_device;
extern argvec g_host_bundle_pairs;
extern argvec g_device_object_table;
extern int32_t g_device_object_count;
extern argvec g_device_objects;
extern argvec g_device_wrapper_objects;
extern argvec g_static_lib_file_tables;
extern char* g_unbundle_entry;
extern int32_t g_unbundle_entry_kind;

// Runs the passes until one ends the driver.
[[noreturn]] void drv_pass_loop();
// Resets the state of a finished pass before the next one.
void drv_reset_pass();
// The body of one pass; its status (0 success).
int drv_run_pass();
// Writes the standalone toolchain cache at the path; 1 on success.
uint8_t drv_write_standalone_env(const char* path);
// *result becomes a new string of count blanks (empty for a count of 0 or less).
void drv_blank_string(char** result, int count);

