// Target triple and target CPU name: what the driver passes to the LLVM-based tools as "-triple"
// and "-target-cpu".
#pragma once

#include <cstdint>

#include "options/cpu.h"  // g_embedded_target_flags, g_cpu_generic32, set by the handlers
#include "support/argvects.h"

// The microcontroller target; a soft-core target (a revision bit, or the soft-core architecture).
bool td_is_mcu_target();
bool td_is_softcore_target();
// Either of them.
bool td_is_embedded_target();
// A code-path processor name is set (option finalisation).
extern uint8_t g_cpu_x_given;
// The macOS version text of a macOS triple.
extern char* opt_macos_version;

// New string: the target triple; the host form ignores the MCU, soft-core and SPIR targets.
char* td_target_triple(bool host_form);
// The CPU name for "-target-cpu" (not to be freed), or null for none.
const char* td_target_cpu_name();
void td_push_target_cpu(argvec* cmd);
