// The suite's runtime libraries in a link: their descriptors, the static/dynamic decision with its
// "-Bstatic"/"-Bdynamic" switches, the system-library pushers, the OpenMP runtime and the
// per-model library-name tables of the C runtime.
#pragma once

#include <cstdint>

#include "support/argvects.h"

struct lib_desc {
  const char* link_option;          // "-l" and the library name
  const char* static_archive;
  const char* macos_dylib;
  const char* windows_static_name;  // /MT link
  const char* windows_dll_name;     // /MD link
};

enum lib_desc_id : uint32_t {
#define LIB_DESC(id, option, archive, dylib, win_static, win_dll) LIB_DESC_ID_##id,
#include "commands/runtime_libs.def"
#undef LIB_DESC
  LIB_DESC_COUNT
};

extern const lib_desc g_lib_desc_table[LIB_DESC_COUNT];
// The OpenMP runtime row twice, then the stubs row twice.
extern const lib_desc* const g_openmp_lib_descs[4];
// The libraries that the generic 32-bit code path leaves out (by descriptor identity).
extern const lib_desc* const g_lib_registry[34];

inline const lib_desc* td_lib(lib_desc_id id) { return &g_lib_desc_table[id]; }

// The type word of a pushed library: the lib_link_kind in the low 16 bits, and flags.
enum lib_link_kind : uint32_t {
  LIB_LINK_KIND_STATIC_DEFAULT = 0,  // static for an executable, else the current mode
  LIB_LINK_KIND_DYNAMIC_DEFAULT = 1, // dynamic unless static linking is asked
  LIB_LINK_KIND_INVALID = 2,
  LIB_LINK_KIND_STATIC = 3,
  LIB_LINK_KIND_DYNAMIC_ONLY = 4,    // no static form exists
  LIB_LINK_KIND_OPENMP = 5,
};
constexpr uint32_t LIB_TYPE_PIC_VARIANT = 0x20000;  // a "_pic" form of the library exists
constexpr uint32_t LIB_TYPE_PERF_MATH = 0x40000;
constexpr uint32_t LIB_TYPE_PERF_THREADING = 0x80000;
constexpr uint32_t LIB_TYPE_PERF_ANALYTICS = 0x200000;

// The library-name tables of the C runtime model (g_crt_model, 0..9; 0 and 9 are empty): the
// Linux math library, and the Windows CRT, CRT with ".lib", intrinsics and math libraries.
// hd_driver_defaults points the globals at the built-in tables.
constexpr int k_crt_model_count = 10;
struct crt_lib_tables {
  const char* const* crt;
  const char* const* crt_lib;
  const char* const* intrinsics;
  const char* const* math;
};
extern const char* const k_crt_math_libs[k_crt_model_count];
extern const crt_lib_tables k_crt_lib_tables;
extern const char* const* g_crt_math_libs;
extern const crt_lib_tables* g_crt_lib_tables;

// The link runs the linker itself ("use-ld", the default) rather than the GNU compiler driver.
bool td_link_ld_direct();
// Pushes a linker-only option; through the GNU compiler driver it is preceded by "-Xlinker".
void td_push_linker_option(argvec* cmd, const char* item);

// The command is in static mode: the last of its mode switches (after item 0) says static.
bool td_link_is_static_mode(const argvec* cmd);
// "-Bstatic" (0) or "-Bdynamic" (1); any other value is an internal error.
void td_push_link_mode(argvec* cmd, int value);
// Pushes one runtime library with the switches that its type word asks for.
void td_push_runtime_lib(argvec* cmd, const lib_desc* desc, uint32_t type);
// The switch of kind 0 or 1 for a library given by name; a heap copy of the name.
char* td_perf_lib_mode_switch(argvec* cmd, const char* name, int kind);
// The switch and the library, unless the GNU default libraries are left to the compiler driver.
void td_push_korva_lib_item(argvec* cmd, const char* name, int kind);
// A system library, kind 0 (static by default) or 1 (dynamic by default); the "_if" form only
// when the linker runs directly and the GNU default libraries are not left to the driver.
void td_push_system_lib(argvec* cmd, const char* name, int kind);
void td_push_system_lib_if(argvec* cmd, const char* name, int kind);
// The OpenMP runtime of the link.
void td_push_openmp_libs(argvec* cmd);

// Appends the profile runtime library of a link (kind INPUT_KIND_LIBRARY).
void drv_push_profile_runtime(argvec* link);
