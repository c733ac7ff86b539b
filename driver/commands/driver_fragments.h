// Argument fragments that several command builders share.
#pragma once

#include <cstdint>
#include <string>

#include "support/argvects.h"

// The language of the compile in progress: 1 C, 2 C++, 8 C with C++ exception handling, 0 before
// finalisation decides.
extern int32_t g_source_language;
// Debug information is line tables only.
extern uint8_t g_line_tables_only;
// The "-D" options of the selected processor and its feature options.
extern argvec g_cpu_macros;

// A GNU compatibility version (major x 100 + minor x 10 + patch) split up, with its dotted text.
struct gcc_version_parts {
  int32_t major = 0;
  int32_t minor = 0;
  int32_t patch = 0;
  std::string text;
};
void drv_decode_gcc_version(int32_t version, gcc_version_parts* out);

// New string: the 8-digit build date of the compiler.
char* drv_build_date();
