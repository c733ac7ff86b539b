// Host preprocessing: the host GNU preprocessor (cpp, or a gcc or clang driver with "-E") run over
// one source in place of the front end's, for "traditional-cpp" compiles.
#pragma once

#include "support/argvects.h"

// Preprocesses input of the given kind for the word size and data model of the target with the
// host preprocessor (the prefixed or suffixed g_default_cpp_path, else g_default_cpp) and returns
// its status. Its output goes to the phase's output name ("-o"), else to standard output; a
// dependency run ("M", "MM") writes the rule, "MD" the dependency file beside it. Under a driver
// name that begins with 'g' nothing runs and the answer is 0.
int hd_host_preprocess(const char* input, input_kind kind, int word_size, int data_model);
