// The settings of the target description that the option layer reads and replaces: the defaults
// that the option reset copies, the tool names and directories that options may change, and the
// object suffix. The target set-up and the host defaults fill them; they live here so that the
// option layer stays below the target description.
#pragma once

#include <cstdint>

// Defaults copied by the option reset.
extern uint8_t g_logo_default;
extern int32_t g_default_processor;
extern int32_t g_default_call_convention;
extern int32_t g_default_conformance;
extern int32_t g_default_struct_pack;
// Parallel compile jobs of "multiple-processes" given without a number.
extern int32_t g_default_parallel_jobs;
extern const char* g_default_assembler;
extern const char* g_default_assembler64;
extern const char* g_default_linker;
extern const char* g_default_nm;
extern const char* g_default_ldd;
extern const char* g_default_objcopy;
extern const char* g_default_trace_lib;

// The assembler and linker names in use (later resolved to paths), their directories, and
// the front end's directory, which a Windows link may take as the linker's.
extern const char* g_assembler_tool;
extern const char* g_linker_tool;
extern char* g_linker_dir;
extern char* g_assembler_dir;
// A "B" directory already supplied the assembler / the linker; kept for the whole run.
extern uint8_t g_B_assembler_found;
extern uint8_t g_B_linker_found;
extern uint8_t g_linker_dir_given;  // named by "Qlocation," / "Qinstall"
extern char* g_frontend_dir;
// Other tool directories and their flags: the directory was named by "Qlocation," / "Qinstall".
extern uint8_t g_frontend_dir_given;
extern uint8_t g_assembler_dir_given;
extern uint8_t g_backend_dir_given;
extern uint8_t g_crt_dir_given;
extern uint8_t g_tool_lib_dir_given;
// The back end's and the profile tool's directories: a copy of the install's "bin/compiler"
// directory, the very pointer g_bin_dir, or null while unknown.
extern char* g_backend_dir;
extern char* g_drelmask_dir;
extern char* g_kap_dir;
extern char* g_basicblk_dir;
extern char* g_crt_dir;         // the start files
extern char* g_tool_lib_dir;    // ':'-separated library directories of the tools
// The host preprocessor: its name, and its path with the tool prefix or suffix.
extern const char* g_default_cpp;
extern char* g_default_cpp_path;
// The C++ and the C system header directories.
extern char* g_cxx_header_root;
extern char* g_system_include_dir;
// The target's extra library-directory option ("-L" + directory), or null.
extern char* g_default_lib_dir_option;
// Marker items of the link lists: the math and random-number libraries were added.
extern const char* g_mathlib_marker;
extern const char* g_rnglib_marker;

// The data model in use and the target's default (data_model_kind: none for 32-bit; 64-bit:
// LLP64 on Windows, LP64 on Linux), which the performance-library options choose between.
extern int32_t g_data_model;
extern int32_t g_default_data_model;
// The debug-information format (debug_format_kind of the target description).
extern uint32_t g_debug_format;
// A "-Qcfg" test configuration was read before the option loop.
extern uint8_t g_qcfg_given;

// Object suffix with its dot.
extern const char* g_obj_suffix;

// Runtime libraries of the target that a link may take: the compiler support library and the
// profiling runtime. Profile generation asks for both.
extern uint8_t g_support_lib_allowed;
extern uint8_t g_pgo_lib_required;

// The target set-up seen from the option layer, which lies below it: the start-up installs the
// routine that sets the description up for a target kind (1 Windows, 2 Linux/ELF) and the one
// that sets up the type macros of the target in use.
using target_setup_fn = void (*)(int32_t kind);
using target_macros_fn = void (*)();
extern target_setup_fn g_target_setup;
extern target_macros_fn g_target_type_macros;
