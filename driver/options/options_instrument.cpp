// Options that ask for checking and instrumentation of the compile: the
// self-check compile.
#include "options/options.h"

// The row's byte variable is the flag and its text variable the comparison
// tool: the handler of the flag-and-text rows stores both, a leading '=' or ':'
// of an attached value skipped.
option_handler_status opt_h_i_self_check(const char *value, int row) {
  return opt_h_string_flag(value, row);
}
