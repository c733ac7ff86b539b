// Driver entry: start-up, the hand-over of a run to another driver, the information-only
// listings and tool set-up that main uses, and the exit-time clean-up.
#pragma once

#include <cstdint>

#include "support/argvects.h"

extern char* g_temp_stem;               // stem of the offload temporary names
extern uint8_t g_offload_option_given;  // the run asked for offload

int drv_main(int argc, char** argv);
// Registered with atexit by the start-up: removes the temporaries and frees the global vectors.
void drv_exit_cleanup();
// Driver-wide defaults, set once by the start-up before the exit handler is registered; they
// begin by creating the global argument vectors, which the exit-time clean-up frees.
void hd_driver_defaults();
void hd_init_global_vectors();
void hd_free_global_vectors();
// The first start-up steps: line-buffered standard error, the locale, the program name, the
// driver-wide defaults, the exit-time clean-up and the SIGINT and SIGTERM handlers.
void drv_start_up(const char* argv0);

// The commands that hand a classic-family run to the LLVM-family driver, or to the Clang-based
// driver with SYCL (new vectors; the program is item 0).
argvec drv_forward_to_llvm_family(int argc, char** argv);
argvec drv_forward_to_sycl_clang(int argc, char** argv);
// Prints the options that the LLVM-based family does not offer and ends with status 0, in the
// LLVM family with "-qquimbrel-diag"; returns at once otherwise.
void drv_list_passthrough_help();
// Runs the option-translation tool over the blank-separated words of the text.
void drv_run_map_opts(const char* text);
// Prints the command line of an offload device pass to standard error; 0.
int drv_echo_device_command(const char* program, const argvec* list);
// Replaces the tool names by their paths in their directories.
void drv_resolve_tool_paths();
