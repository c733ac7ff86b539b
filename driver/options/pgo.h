// The profile-generation request and interprocedural optimisation (IPO) after the option loop:
// what profile generation switches off, and the IPO settings that follow from an IPO request;
// the trace file that a C++ compile of the classic front end leaves.
#pragma once

#include <cstdint>

#include "support/argvects.h"

// IPO settings that profile generation switched off for a link, kept for after the link.
struct ipo_saved_settings {
  uint8_t valid = 0;
  int32_t ipo = 0;
  int32_t ip = 0;
  int32_t inline_level = 0;
};
extern ipo_saved_settings g_ipo_saved;
// Interprocedural optimisation is on (set by option finalisation before the checks run).
extern uint8_t g_ip_enabled;
// The trace file of a C++ compile of the classic front end (the trace source's name with ".ti"):
// set by that front end's command builder, null until then. The trace step after the compile
// puts a header in front of it.
extern char* g_ti_file;

// Objects compiled while IPO is on, for the IPO link.
extern argvec g_ipo_objects;
// The temporary file name handed to the classic back end (null until it asks for one).
extern char* g_driver_tempfile;

// Once per pass, after the option loop: the profile checks, then the IPO settling.
void opt_check_pgo_ipo();
// Profile generation links the support and profiling runtimes and switches IPO, IP and the
// automatic processor dispatch off, with a warning for each that was asked for.
void opt_check_pgo_options();
// An IPO request turns interprocedural optimisation on and gives IPO its default output code.
void opt_settle_ipo();
