// Install and library roots: where the compiler's own headers, libraries and tools live, found
// from the front-end tool or the root variables, and the roots of the performance libraries.
#pragma once

// Directories below the install root (null when not found). The compiler include and library
// directories themselves are declared with the target set-up (setup.h).
extern char* g_root_include_dir;
extern char* g_root_lib_dir;
extern char* g_perf_headers_dir;
// The clang folders are set when first asked for (td_clang_runtime_lib_dir).
extern char* g_clang_resource_include_dir;
extern char* g_clang_runtime_lib_dir;
extern char* g_llvm_lib_dir;
extern char* g_llvm_include_dir;
extern char* g_math_attr_lib;

// Performance libraries: library and include directories (the numeric library's include
// directories are a ':'-separated list).
extern char* g_vequan_lib_dir;
extern char* g_vequan_include_path;
extern char* g_xardel_lib_dir;
extern char* g_xardel_include_dir;
extern char* g_xardelcp_lib_dir;
extern char* g_xardelcp_include_dir;
extern char* g_zovet_lib_dir;
extern char* g_zovet_include_dir;
extern char* g_pstl_include_dir;
extern char* g_wozel_lib_dir;

// 1 when a usable install root was found for the word size (a word_size_kind) and the
// directories were set; 0 leaves the fallback to the caller.
int td_find_install_root(int word_size);
int td_find_install_root_softcore();
// g_clang_runtime_lib_dir. The first call after a root was found in the LLVM family asks that
// root's front end for its major version and sets both clang folders from it
// (<root>/lib/clang/<major>/include, <root>/lib/clang/<major>/lib/<linux or windows>); without an
// answer they stay as they were.
const char* td_clang_runtime_lib_dir();
// The fallback when no install root was found: library roots from their variables only, and
// the perf_headers directory near the driver.
void td_perf_header_dirs();
void td_set_math_attr_lib();
// Library roots from their variable, else from the base (which may be null).
void td_perf_math_root(const char* base);
void td_perf_primitives_root(const char* base);
void td_perf_threading_root(const char* base);
void td_parallel_stl_root(const char* base);
void td_perf_analytics_root(const char* base);
// <root>/lib (lib32 for a 32-bit target) and <root>/include; both null without a root.
void td_perf_lib_dirs(const char* root, char** lib_out, char** include_out);
