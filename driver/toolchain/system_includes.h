// The system include list of a C or C++ front-end command: the environment's include paths, the
// "-isystem" directories, the compiler's own headers and the C++ library headers, ahead of the
// target directories that the caller gathered.
#pragma once

#include "support/argvects.h"

// Appends to out the system include options, then every item of collected (the target's header
// directories as options). A "cfe_include_path" platform key ends the list after the
// "-isystem" directories: neither the compiler's, the C++ library's nor the collected ones follow.
// The directories of the installation and of the GNU C++ library are given only where they exist.
void td_build_include_list(const argvec* collected, argvec* out);
// Settles g_gxx_include_dir: $GXX_INCLUDE, the "gxx_include" key, the GCC installation's
// directories, or what the C++ driver names. When none exists, an explicit choice of the GNU C++
// library ends the run (#10417, status 1); otherwise the compiler's own C++ library takes its
// place (CXXLIB_KIND_MAKER) after two warnings, and g_gxx_include_dir stays as it was.
void td_libstdcxx_include_dir();
