// Runs of host tools whose exit status the caller interprets.
#pragma once

#include "support/run.h"

// The synchronous form of the command runner: the child runs at once and is waited for.
int hu_run_tool_wait(const char* tool, argvec* cmd, const char* out_file, const char* err_file,
                     run_flags flags);
