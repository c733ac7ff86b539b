// Offload-target, OpenMP and SYCL options: the offload target list, the per-target option lists
// and the handlers of the options that fill them.
#pragma once

#include <cstdint>

#include "options/options.h"
#include "support/argvects.h"
#include "support/triple.h"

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

// The triple parser and the platform-configuration expansion live above the option layer; the
// start-up installs them.
using triple_parse_fn = void (*)(const char* text, target_triple* out);
using platform_expand_fn = const char* (*)(const char* name);
extern triple_parse_fn g_triple_parser;
extern platform_expand_fn g_platform_expand;

// "platform": the platform name and the sysroot its configuration defines ("default" forgets
// platform, sysroot and GNU prefix).
option_handler_status opt_h_platform(const char* value, int row);
// "target": the triple compiled for.
option_handler_status opt_h_target(const char* value, int row);
// "fsycl-targets" (row code 1) and "fopenmp-targets" (2): the offload target entries, each once;
// an option text after a second '=' goes to every device pass.
option_handler_status opt_h_offload_targets(const char* value, int row);
// The OpenMP switch with its run-time library keyword (LLVM family).
option_handler_status opt_h_fopenmp(const char* value, int row);
option_handler_status opt_h_fiopenmp_simd(const char* value, int row);
option_handler_status opt_h_mllvm(const char* value, int row);
// The device-library masks: bits set, or cleared by the negative spellings.
option_handler_status opt_h_device_lib(const char* value, int row);
option_handler_status opt_h_device_math_lib(const char* value, int row);
option_handler_status opt_h_fopenmp_device_code_split(const char* value, int row);
option_handler_status opt_h_foffload_static_lib(const char* value, int row);
// A SIMD length of 8, 16, 32 or 64; anything else ends the run.
option_handler_status opt_h_fopenmp_target_simdlen(const char* value, int row);
