// Runs of host tools whose exit status the caller interprets.
#include "support/run_wait.h"

int hu_run_tool_wait(const char* tool, argvec* cmd, const char* out_file, const char* err_file,
                     run_flags flags) {
  return hu_run_command(tool, cmd, out_file, err_file, flags, -1);
}
