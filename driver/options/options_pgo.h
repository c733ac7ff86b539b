// The profile-generation request and interprocedural optimisation (IPO) after the option loop:
// what profile generation switches off, and the IPO settings that follow from an IPO request.
#pragma once

#include <cstdint>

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

// Once per pass, after the option loop: the profile checks, then the IPO settling.
void opt_check_pgo_ipo();
// Profile generation links the support and profiling runtimes and switches IPO, IP and the
// automatic processor dispatch off, with a warning for each that was asked for.
void opt_check_pgo_options();
// An IPO request turns interprocedural optimisation on and gives IPO its default output code.
void opt_settle_ipo();
