// The performance libraries in a link (numeric, primitives with crypto, threading, analytics),
// the expansion of the placeholders that mark where on the command line one was asked for, and
// the trace-collection library of thread-tool mode 5.
#pragma once

#include <cstdint>

#include "support/argvects.h"

// Replaces, in place, every placeholder (options/inputs.h) and library marker of the command by
// its items.
void td_expand_lib_placeholders(argvec* cmd);
// The five groups in their fixed order.
void td_push_perf_libs(argvec* cmd);
void td_push_perf_math_libs(argvec* cmd);
// flag 0: the main primitives group; 1: the optimized-headers group.
void td_push_perf_primitives_libs(argvec* cmd, int flag);
void td_push_perf_crypto_libs(argvec* cmd);
void td_push_perf_threading_libs(argvec* cmd, int force);
void td_push_perf_analytics_libs(argvec* cmd);
// 1 when the primitives are linked dynamically, 0 when statically.
int td_perf_primitives_dynamic(const argvec* cmd);
// The "-L" items of the performance libraries in use.
void td_push_perf_lib_dirs(argvec* cmd);

// Trace collection (thread-tool mode 5). The pushed flag and the MPI flag live for the whole run.
extern uint8_t g_trace_lib_pushed;
extern uint8_t g_trace_saw_mpi;
// These three require mode 5; in another mode they are an internal error.
void td_push_trace_lib_dir(argvec* cmd);
void td_push_trace_add_libs(argvec* cmd);
void td_insert_trace_lib();
// Copies in to out, placing the trace library at the MPI library; whether one was seen.
int td_place_trace_lib_at_mpi(const argvec* in, argvec* out);
void td_push_trace_lib(argvec* cmd, int force);
// The three trace pieces of a Windows link, in mode 5.
void td_push_windows_trace(argvec* cmd);
