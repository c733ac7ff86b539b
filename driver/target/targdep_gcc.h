// The host GNU toolchain: the standalone cache that can answer for it, which compiler driver is
// meant, the GCC installation the target description is set up from, and gcc's library
// search directories.
#pragma once

#include <cstdint>

#include "support/argvects.h"

// The standalone toolchain cache beside the driver, when one is in use: the toolchain readers
// take their answers from it instead of running the host compiler.
extern char* g_standalone_cache;
extern uint8_t g_standalone_cache_in_use;
// New string: where the standalone cache of the C or the C++ driver lives, beside the driver.
char* td_standalone_cache_path(bool cxx);

// LIBRARY_PATH as it was before a platform configuration removed it; the next pass puts it back.
extern char* g_saved_library_path;

// The GCC installation found by the discovery, replaced in every pass (g_gcc_prefix is declared
// with the target set-up): the library directory, the version text, the installation's last
// component and the target alias.
extern char* g_gcc_lib_dir;
extern char* g_gcc_version;
extern char* g_gcc_version_dir;
extern char* g_gcc_target_alias;
// The host clang's resource directory in the Clang environment; null when not known.
extern char* g_clang_resource_dir;

// New string: the host GNU driver for the current compile, the C++ one for C++ unless only
// "gcc-name=" was given (or the target is the microcontroller), the C one for C unless only
// "gxx-name=" was given; under $GCCROOT/bin when that is set (missing there: #10283, status 1),
// else the bare name for the program search.
char* td_gcc_path();
// New strings or null when the host GNU compiler is not in use: the directory of libgcc.a and
// the GCC installation directory.
char* td_gcc_libgcc_dir();
char* td_gcc_install_include_dir();

// The host GNU compiler's version as major x 100 + minor x 10 + patch (the patch only after a
// one-digit minor), between 320 and 4100; the target's default without a version text.
int32_t td_gcc_version_number();

// C++ runtime linking: marked when the compile is C++ or C++ libraries were asked for; the setup
// also settles the GNU library subdirectory of the threading library.
void td_cxx_link_flags();
void td_cxx_link_setup();

// The target settings that follow the options of a pass; for now the GCC discovery.
void td_setup_after_options();
// Settles the GCC installation of the pass: the standalone cache, the library directory, the
// version, the target alias and the prefix (from $GXX_ROOT, the platform keys or gcc itself),
// and publishes them as platform keys. A setting that cannot be found ends the run (#10417).
void td_setup_gcc_environment();
// Pushes gcc's library search directories (with "-L" when flag is 1), each word-size variant
// first, each only when it is a directory not yet in the list. Returns 1 when it pushed any.
int td_push_gnu_library_dirs(argvec* list, int flag);
