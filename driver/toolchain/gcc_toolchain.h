// The host GNU toolchain: the standalone cache that can answer for it, which compiler driver is
// meant and where it is (gcc or clang), the GCC installation the target description is set up
// from, the dynamic linker, and gcc's library search directories.
#pragma once

#include <cstdint>

#include "support/argvects.h"

// The host GNU compiler answers for the toolchain: "i_no-use-gcc" was not given.
bool td_gcc_in_use();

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

// "-dev-usr-root": the directory given and its "bin" subdirectory, set by the target set-up
// after the options when the directory exists (both null otherwise).
extern char* g_dev_usr_root;
extern char* g_dev_usr_bin;

// The host clang and clang++, located on first use and kept for the whole run.
extern char* g_clang_path;
extern char* g_clangxx_path;

// The dynamic linker that gcc would hand its linker, probed for a link, and gcc's "-###" line
// it was read from (kept for the link command).
extern char* g_gcc_dynamic_linker;
extern char* g_gcc_dashv_line;
// The link line's store: 0 saves a copy of g_gcc_dashv_line (at most four), any other value
// makes the last saved copy the line again; a restore with nothing saved keeps the line. Does
// nothing in an offload run's passes before the final host pass.
void td_tool_path_stack(int restore);

// The Clang environment's C++ header directory and clang's runtime directory.
extern char* g_gxx_include_dir;
extern char* g_clang_resource_dir;

// New string: the host GNU driver for the current compile, the C++ one for C++ unless only
// "gcc-name=" was given (or the target is the microcontroller), the C one for C unless only
// "gxx-name=" was given. A driver that turns out to be this driver itself (by name or by file)
// ends the run with #10313, unless the standalone cache answers or gcc is not in use.
char* td_gcc_path();
// New strings: the C and C++ GNU drivers below "-cxxlib=<dir>/bin", $GCCROOT/bin or the
// "-dev-usr-root" bin directory (missing there: #10282, #10283, #10290, status 1), else in the
// first -B directory that holds them, else the bare name for the program search.
char* td_find_gcc();
char* td_find_gxx();
// New string: the host clang for the current compile (clang++ for C++ unless only "clang-name"
// was given, clang for C unless only "clangxx-name" was), with the self check of td_gcc_path.
char* td_clang_path();
// The located clang and clang++ (in the first -B directory that holds them, else the name),
// owned by their caches g_clang_path and g_clangxx_path.
const char* td_find_clang();
const char* td_find_clangxx();
// New strings or null when the host GNU compiler is not in use: the directory of libgcc.a and
// the GCC installation directory.
char* td_gcc_libgcc_dir();
char* td_gcc_install_include_dir();
// New string or null: the dynamic linker that the host compiler would pass to its linker for
// the target, the sysroot and the kind of link of the pass. Replaces g_gcc_dashv_line and saves it for the
// link command (td_tool_path_stack).
char* td_probe_dynamic_linker();
// The discovery of a linking pass takes the dynamic-linker question as the pass sees it and
// leaves it to the link: this asks it, when one is open, setting g_gcc_dynamic_linker and the
// line as td_probe_dynamic_linker does. The Linux link calls it first.
void td_settle_dynamic_linker();
// New string or null: the directory of the host clang's library list that holds its runtime
// archive lib/darwin/libclang_rt.osx.a.
char* td_clang_rt_darwin_lib();
// Points the tool cell at prefix + its name when that file opens for reading; otherwise the
// cell keeps its name. The cells hold heap strings (the old one is freed).
void td_prefer_prefixed_tool(const char* prefix, const char** cell);
void td_prefer_prefixed_tool(const char* prefix, char** cell);

// The host GNU compiler's version as major x 100 + minor x 10 + patch (the patch only after a
// one-digit minor), between 320 and 4100; the target's default without a version text.
int32_t td_gcc_version_number();

// Settles the GNU environment of the pass: the standalone cache, the library directory, the
// dynamic linker of a link, then either the Clang environment or the GCC installation (from
// $GXX_ROOT, the platform keys, gcc itself or the embedded targets' toolchains) with its
// version, target alias, prefix, header and start-file directories, published as platform
// keys; then the C++ library choice. A setting that cannot be found ends the run (#10417).
void td_setup_gcc_environment();
// Pushes gcc's library search directories (with "-L" when flag is 1), each word-size variant
// first, each only when it is a directory not yet in the list. Returns 1 when it pushed any.
int td_push_gnu_library_dirs(argvec* list, int flag);
