// Target set-up: the settings that follow from the target kind (tools, suffixes, macros,
// directories, option defaults, the assemble and link steps) and the type macros of a pass.
#pragma once

#include <cstdint>

#include "options/target_settings.h"
#include "support/argvects.h"
#include "support/state.h"

enum target_kind : int32_t {
  TARGET_KIND_WINDOWS = 1,
  TARGET_KIND_LINUX = 2,
};

enum obj_target_kind : uint32_t {
  OBJ_TARGET_KIND_NTCOFF = 1,
  OBJ_TARGET_KIND_SVR4ELF = 2,
  OBJ_TARGET_KIND_SCOCOFF = 3,
};

enum asm_target_kind : uint32_t {
  ASM_TARGET_KIND_MASM5 = 1,
  ASM_TARGET_KIND_SVR4 = 2,
  ASM_TARGET_KIND_GAS = 3,
  ASM_TARGET_KIND_GAS_KORVA = 4,
  ASM_TARGET_KIND_MACH = 5,
};

enum debug_format_kind : uint32_t {
  DEBUG_FORMAT_KIND_STI = 1,
  DEBUG_FORMAT_KIND_DWARF20 = 2,
  DEBUG_FORMAT_KIND_DWARF30 = 3,
  DEBUG_FORMAT_KIND_DWARF40 = 4,
  DEBUG_FORMAT_KIND_DWARF50 = 5,
  DEBUG_FORMAT_KIND_STAB = 6,
  DEBUG_FORMAT_KIND_STABPLUS = 7,
  DEBUG_FORMAT_KIND_STABDWARF = 8,
  DEBUG_FORMAT_KIND_COFF = 9,
  DEBUG_FORMAT_KIND_CV5 = 10,
  DEBUG_FORMAT_KIND_CV7 = 11,
  DEBUG_FORMAT_KIND_CV8 = 12,
  DEBUG_FORMAT_KIND_CV9 = 13,
  DEBUG_FORMAT_KIND_CV10 = 14,
  DEBUG_FORMAT_KIND_CV11 = 15,
  DEBUG_FORMAT_KIND_CV12 = 16,
  DEBUG_FORMAT_KIND_CV14 = 17,
};

enum call_convention_kind : int32_t {
  CALL_CONVENTION_KIND_UNIX_ABI = 1,
  CALL_CONVENTION_KIND_SCO_UNIX = 2,
  CALL_CONVENTION_KIND_MS_CDECL = 3,
  CALL_CONVENTION_KIND_MS_STDCALL = 4,
  CALL_CONVENTION_KIND_MS_FASTCALL = 5,
  CALL_CONVENTION_KIND_EFI = 6,
  CALL_CONVENTION_KIND_UNIX_ABI_7 = 7,
  CALL_CONVENTION_KIND_NONE_8 = 8,
  CALL_CONVENTION_KIND_REGCALL = 9,
  CALL_CONVENTION_KIND_MS_VECTCALL = 10,
};

// Back-end spellings of the enumeration values (null for 0 and values without one).
const char* td_os_kind_spelling(uint32_t value);
const char* td_obj_target_spelling(uint32_t value);
const char* td_asm_target_spelling(uint32_t value);
const char* td_debug_format_spelling(uint32_t value);
const char* td_call_convention_spelling(int32_t value);
// The clang spelling for "-fdefault-calling-conv=" (null when there is none).
const char* td_call_convention_clang_spelling(int32_t value);

// The assemble step: (main source or null, assembly file, object file) -> exit status.
using td_post_compile_fn = int (*)(const char* source, const char* asm_file, const char* obj);
// The link step: no arguments -> exit status.
using td_link_fn = int (*)();
extern td_post_compile_fn g_post_compile_step;
extern td_link_fn g_link_step;

extern target_kind g_target_kind;
extern uint32_t g_obj_target;
extern uint32_t g_asm_target;

// Switches.
extern uint8_t g_embed_default_libs;
extern uint8_t g_fe_verbose_logo;
extern uint8_t g_stack_check_switches;
extern uint8_t g_split_grouped_options;
extern uint8_t g_remove_link_objects_default;
extern uint8_t g_cxx_requested;
extern uint8_t g_link_cxx_runtime;
extern uint8_t g_asm_backup_file;
extern uint8_t g_suffix_on_derived_names;
// Objects made for a link are temporaries unless an option says otherwise.
extern uint8_t g_target_temp_objects_default;
extern uint8_t g_link_init_object;
extern uint8_t g_decimal_lib_required;
extern uint8_t g_externc_nounwind_default;
extern uint8_t g_function_sections_default;
// Debug information goes through an assembly file ("use-asm") when asked for.
extern uint8_t g_target_debug_via_asm;
extern int32_t g_default_gcc_version_number;
extern uint8_t g_gcc_name_given;
extern uint8_t g_gxx_name_given;
extern uint8_t g_clang_name_given;
extern uint8_t g_clangxx_name_given;
extern uint8_t g_cxxlib_given;
extern int32_t g_default_fp_precision;

// Tools.
extern const char* g_asm_flags;
extern const char* g_default_gxx;
extern const char* g_default_gcc;
extern const char* g_default_clangxx;
extern const char* g_default_clang;
// The tool names in use, their directories, the host preprocessor's name and the defaults the
// option reset copies are declared with the option layer, options/target_settings.h.

// Suffixes: the "_suffix" forms carry the dot, the "_ext" forms do not (g_obj_suffix is declared
// with the option layer).
extern const char* g_asm_suffix;
extern const char* g_asm_ext;
extern const char* g_obj_ext;
extern const char* g_exe_suffix;
extern const char* g_lib_suffix;
extern const char* g_lib_ext;
extern const char* g_shared_suffix;
extern const char* g_bitcode_suffix;
extern const char* g_ir_text_suffix;

// Macros and front-end switches.
extern const char* g_fe_target_switches;
extern argvec g_fe_target_switch_list;
extern char* g_compiler_macro;
extern char* g_llvm_compiler_macro;
extern char* g_llvm_compiler_update_macro;
extern const char* g_object_format_macros;
extern const char* g_extra_system_macros;
extern const char* g_integral_max_bits;
extern const char* g_cxx_unwind_macro;
extern const char* g_wchar_fe_switch;
extern const char* g_wint_fe_switch;
// Indexed by the conformance mode 1..3 (entry 0 unused).
extern char* g_os_macros[4];
extern char* g_arch_macros[4];
extern const char* g_user_label_prefix;

// Directories and start files (the C++ and C header directories, the basic-block tool's and the
// start files' directories and the extra library-directory option are declared with the option
// layer).
extern char* g_local_include_dir;
extern char* g_gcc_include_dir;
extern char* g_gcc_include_fixed_dir;
extern char* g_gcc_lib_include_dir;
extern char* g_gcc_prefix;
extern uint8_t g_crt_dir_fixed;  // an option chose the start-file directory
extern char* g_lib_search_path;
extern const char* g_crt1_object;
extern const char* g_crti_object;
extern const char* g_crtxi_object;
extern const char* g_crtn_object;
extern const char* g_crtend_object;
extern const char* g_pcrt1_object;
extern const char* g_gcrt1_object;
extern const char* g_profile_lib_path;
extern const char* g_profile_libs;
extern const char* g_libc_option;
// Entry 2 (static CRT model) of the math, checked-math and support library name tables.
extern const char* g_static_math_lib;
extern const char* g_static_math_chk_lib;
extern const char* g_static_support_lib;

// Install root of the compiler and what lies below it.
extern char* g_compiler_lib_dir;
extern char* g_compiler_lib_dir_copy;
extern char* g_compiler_include_dir;
extern char* g_compiler_include_dir2;
extern char* g_substitute_headers_dir;

// Board-support settings of the soft-core targets.
extern const char* g_bsp_dir_raw;
extern char* g_bsp_dir;
extern const char* g_fpga_kit_dir;
extern const char* g_cmplrlib_dir;

// The host GNU toolchain root: tools under <GCCROOT>/bin.
inline constexpr const char* k_env_gccroot = "GCCROOT";

void td_init_target(int32_t kind);
void td_init_windows_target();
void td_init_type_macros();
void td_init_linux_type_macros();
void td_read_embedded_env();
// The default job count of a Windows target: the host's answer (hd_always_zero).
int32_t td_env_number();
// The C type that the first digit run of a type key's value names; a value without a digit
// run 0..8 ends the run with #10275 naming the key.
const char* td_parse_type_option(const char* value, const char* key);
