// The per-input compile loop of a pass.
#pragma once

#include "support/argvects.h"

// Compiles every source of the pass (front end, assembler and the steps between); the status of
// the first failure, else 0.
int drv_compile_inputs();
// The language of the input about to be compiled: C++ for a C++ kind and for a C kind under a C++
// driver name (unless "-x c"); standard input without a language needs a preprocessing phase; a
// preprocessed input makes no dependency file.
void drv_language_mode_for_input(input_kind kind);
