// Driver-wide state that the support library reads and the layers above set: the target the
// run compiles for, the pass in progress, the warning level, how commands are echoed, the front
// end's program, the program name and the name in front of messages. Keeping it here lets the
// support library stay below every other layer.
#pragma once

#include <cstdint>

#include "support/triple.h"

// ---- The target compiled for ----------------------------------------------------------------

enum target_os_kind : int32_t {
  TARGET_OS_KIND_WINNT = 1,
  TARGET_OS_KIND_SVR4 = 2,
  TARGET_OS_KIND_SCO = 3,
  TARGET_OS_KIND_MACH = 4,
  TARGET_OS_KIND_QNX = 5,
  TARGET_OS_KIND_VXWORKS = 6,
  TARGET_OS_KIND_NETBSD = 7,
  TARGET_OS_KIND_FREEBSD = 8,
};

// Set by the target set-up (Linux/ELF values until it runs).
extern target_os_kind g_target_os_kind;
// Suffix comparisons are case-sensitive when set.
extern uint8_t g_exact_suffix_case;
// The triple compiled for in the current pass.
extern target_triple g_target;

// A spir or spir64 target.
inline bool hu_is_spir_target() {
  return g_target.arch == TRIPLE_ARCH_KIND_SPIR || g_target.arch == TRIPLE_ARCH_KIND_SPIR64;
}
// A Windows target: the triple's OS is windows or the target set-up chose the WINNT kind.
inline bool hu_is_windows_target() {
  return g_target.os == TRIPLE_OS_KIND_WINDOWS || g_target_os_kind == TARGET_OS_KIND_WINNT;
}

// ---- The pass in progress -------------------------------------------------------------------

enum pass_state_kind : int32_t {
  PASS_STATE_KIND_INITIAL = 0,   // no offload targets: one pass
  PASS_STATE_KIND_UNBUNDLE = 1,  // first pass of an offload run: split the sources' bundles
  PASS_STATE_KIND_HOST = 2,      // host compile (also a preprocessing-only offload run)
  PASS_STATE_KIND_DEVICE = 3,    // one device compile per offload target
  PASS_STATE_KIND_FINAL = 5,     // final host pass: the link with the device results
};

enum offload_mode_kind : int32_t {
  OFFLOAD_MODE_KIND_NOT_GIVEN = 0,
  OFFLOAD_MODE_KIND_HOST_ONLY = 1,
  OFFLOAD_MODE_KIND_NO_OFFLOAD = 2,
  OFFLOAD_MODE_KIND_OFFLOAD = 4,
  OFFLOAD_MODE_KIND_DEVICE_OBJECTS = 5,
};

// The offload mode itself (g_offload_mode) is an option variable: "no-offload" stores it.
// Held as plain integers: several tests compare them against thresholds (at least 4 means a device
// or final pass). The naming copies feed temporary and output names and are written together
// with the originals.
extern int32_t g_pass_state;
extern int32_t g_naming_pass_state;
extern int32_t g_naming_offload_mode;
// The offload target of the current device pass (an index into the offload target list).
extern uint32_t g_offload_target_index;
// Sources that the inputs of this pass added to the source list (the option loop clears it).
extern uint32_t g_added_source_count;

// ---- Diagnostics and children ---------------------------------------------------------------

// Driver warning level: command-line warnings show from 5, command-line remarks from 4.
extern int32_t g_warning_level;

// How commands are echoed and whether they run; values above 7 behave as 5. The runner follows it,
// and the removal of temporaries echoes its "rm" lines when commands are shown.
enum echo_mode_kind : std::uint32_t {
  ECHO_MODE_KIND_NONE = 0,
  ECHO_MODE_KIND_ARGFILE_ONLY = 1,
  ECHO_MODE_KIND_RUN = 2,
  ECHO_MODE_KIND_ECHO = 3,
  ECHO_MODE_KIND_ECHO_RUN = 4,
  ECHO_MODE_KIND_ECHO_SPLIT = 5,
  ECHO_MODE_KIND_ECHO_SPLIT_RUN = 6,
  ECHO_MODE_KIND_ECHO_QUOTED = 7,
};
extern echo_mode_kind g_echo_mode;  // initial ECHO_MODE_KIND_RUN

// The front end's program: its children are recognised by the runner and the SIGINT handler.
extern const char* g_frontend_tool;

// Base name of argv[0] as the driver was started (set at start-up): the program name that
// support/process.h answers for, and the plain name in front of messages.
extern char* g_program_name;

// The name printed in front of the driver's own messages (a new string; the option form is the
// one used in hints that name the option). The start-up installs the driver's rule; until then
// messages carry the plain program name.
using message_name_fn = char* (*)(int option_form);
extern message_name_fn g_message_name_source;
