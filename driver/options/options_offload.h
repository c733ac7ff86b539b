// Offload-target, OpenMP and SYCL options: the offload target list, the per-target option lists
// and the handlers of the options that fill them.
#pragma once

#include <cstdint>

#include "options/options.h"
#include "support/argvects.h"

// Offload target entries: "sycl-" or "openmp-" followed by a triple, each once.
extern argvec g_offload_targets;
extern uint8_t g_sycl_targets_given;
// The run asked for offload, and the stem of its offload temporary names; the start-up sets both
// once the arguments are acquired.
extern uint8_t g_offload_option_given;
extern char* g_temp_stem;
// Option texts given after a second '=' of a target entry in the host pass; every device pass
// reads them as further options.
extern argvec g_offload_target_options;
// Pairs (target or "EmPtY", option text) of the "X...-target" options.
extern argvec g_xopenmp_frontend_opts;
extern argvec g_xopenmp_backend_opts;
extern argvec g_xopenmp_linker_opts;
extern argvec g_xsycl_backend_opts;
extern argvec g_xsycl_linker_opts;

// The shared body of the "X...-target" handlers: a separate value pairs with "EmPtY"; a value
// given after '=' arrives joined with the next item as "target:option" and is split there.
// complete adds "-unknown-unknown" to a target word without '-'.
option_handler_status opt_x_target_args(const char* value, int row, argvec* list, bool complete);

option_handler_status opt_h_xopenmp_target(const char* value, int row);
option_handler_status opt_h_xopenmp_target_backend(const char* value, int row);
option_handler_status opt_h_xopenmp_target_linker(const char* value, int row);
option_handler_status opt_h_xsycl_target_backend(const char* value, int row);
option_handler_status opt_h_xsycl_target_linker(const char* value, int row);
