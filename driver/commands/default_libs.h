// The second half of a Linux link command: library directories, sanitizer runtimes, the user's
// objects and libraries, the default libraries in their fixed order and the end objects.
#pragma once

#include <cstdint>

#include "support/argvects.h"

// Set for one link by the link preparation: start objects wanted (neither "-nostdlib" nor
// "-nostartfiles"), default libraries wanted (neither "-nostdlib" nor "-nodefaultlibs"), and the
// program needs the thread libraries.
extern uint8_t g_link_start_files;
extern uint8_t g_link_default_libs;
extern uint8_t g_link_needs_threads;
// The begin and end objects of this link ("crtbegin"/"crtend" and the suffix the link asks for).
extern char* g_crtbegin_file;
extern char* g_crtend_file;

void td_push_default_libs(argvec* cmd);
void td_push_offload_runtime_libs(argvec* cmd);
void td_push_cxx_runtime_libs(argvec* cmd);
void td_push_libstdcxx(argvec* cmd);
void td_push_libgcc_s(argvec* cmd);
void td_push_intrinsics_libs(argvec* cmd);
