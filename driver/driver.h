// Driver entry: start-up, the hand-over of a run to another driver, and the exit-time clean-up.
#pragma once

#include <cstdint>

#include "support/argvects.h"

int drv_main(int argc, char** argv);
// Registered with atexit by the start-up: removes the temporaries, the objects that were only a
// means to a link, and frees the global vectors.
void drv_exit_cleanup();
// Driver-wide defaults, set once by the start-up before the exit handler is registered; they
// begin by creating the global argument vectors, which the exit-time clean-up frees.
void hd_driver_defaults();
void hd_init_global_vectors();
void hd_free_global_vectors();
// The first start-up steps: the exit routine behind the support library's exit hook,
// line-buffered standard error, the locale, the program name, the driver-wide defaults, the
// exit-time clean-up and the signal handlers.
void drv_start_up(const char* argv0);
// The steps after the common start-up and before the prescan, the prescan, and those right
// after it (g_bin_dir is known).
void drv_start_up_options(int argc, char** argv);
// The run-wide settings of the own pipeline before its first pass (the temporary-name stem).
void drv_start_own_pipeline();

// The commands that hand a classic-family run to the LLVM-family driver, or to the Clang-based
// driver with SYCL (new vectors; the program is item 0).
argvec drv_forward_to_llvm_family(int argc, char** argv);
argvec drv_forward_to_sycl_clang(int argc, char** argv);
