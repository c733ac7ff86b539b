// The system include list of a front-end command: the environment's include paths, the
// "-isystem" directories, the compiler's own headers and the C++ library headers, followed by the
// target directories that the command builder collected.
#pragma once

#include "support/argvects.h"

// Appends to out the system include options, then every item of collected.
void td_build_include_list(const argvec* collected, argvec* out);
