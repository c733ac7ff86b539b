// The Windows link step: the command for the MSVC-compatible linker ("-name:value" switches), the
// default libraries of the C runtime model, and its run with a quoted UTF-8 argument file.
#pragma once

#include "support/argvects.h"

// The link step of a Windows target: builds the command, runs it, returns its status. A
// multi-file optimisation that stops before the link ends the run with status 0 instead.
int td_link_windows();

// The pieces, in command order.
void td_push_windows_link_output(argvec* cmd);
void td_push_windows_link_debug(argvec* cmd);
void td_push_windows_link_misc(argvec* cmd);
void td_push_windows_openmp(argvec* cmd);
void td_push_windows_libs(argvec* cmd);
