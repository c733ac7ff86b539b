// Argument fragments that several command builders share: the predefined macros, the include
// directories in their search order, the relocation model, the "-mllvm" option groups and the
// option-and-value pairs; and the settings of a pass that the builders read.
#pragma once

#include <cstdint>
#include <string>

#include "support/argvects.h"

// ---- Settings that option finalisation leaves for the builders -------------------------------

// The language of the compile in progress: 1 C, 2 C++, 8 C with C++ exception handling, 0 before
// finalisation decides.
extern int32_t g_source_language;
// Debug information is line tables only.
extern uint8_t g_line_tables_only;
// The "-D" options of the selected processor and its feature options.
extern argvec g_cpu_macros;
// This pass compiles device IR (the pass reset clears it).
extern uint8_t g_device_ir_compile;
// The directory named by "-o" or "Fo", or "-o"'s directory.
extern char* g_output_dir;
// The inlining level counts as chosen: "Ob" was given, the level is O0, or "finline" or
// "finline-functions" was given.
extern uint8_t g_inline_level_given;
// "traceback" turned debug information on by itself.
extern uint8_t g_debug_for_traceback;
// The code-path processor asks for the full loop-optimisation pipeline.
extern uint8_t g_loopopt_full;
// The optimisation level counts as chosen: given, or implied by debug options or run-time checks.
extern uint8_t g_opt_level_given;
// Classic family: an unroll count given together with O2.
extern uint8_t g_unroll_at_o2;
extern uint8_t g_fbuiltin_given;     // "fbuiltin" was given, in either sense
extern uint8_t g_ip_off;             // interprocedural optimisation was switched off ("ip-")
extern uint8_t g_temp_object_names;  // a source of this pass got a temporary object name

// ---- Versions and dates ----------------------------------------------------------------------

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

// ---- Language standards ----------------------------------------------------------------------

// The code of the "std" and "ansi" options (opt_std). Codes 2 and 4 name "c89" and "c90" but no
// option gives them.
enum std_kind : int32_t {
  STD_KIND_NONE = 0,
  STD_KIND_UNNAMED = 1,  // no "-std=" is passed
  STD_KIND_C89 = 3,
  STD_KIND_C90 = 4,
  STD_KIND_GNU89 = 5,
  STD_KIND_C99 = 6,
  STD_KIND_GNU99 = 7,
  STD_KIND_C11 = 8,
  STD_KIND_C17 = 9,
  STD_KIND_C18 = 10,
  STD_KIND_ANSI = 11,
  STD_KIND_GNUXX98 = 12,
  STD_KIND_CXX98 = 13,
  STD_KIND_CXX03 = 14,
  STD_KIND_GNU11 = 15,
  STD_KIND_GNU17 = 16,
  STD_KIND_GNU18 = 17,
  STD_KIND_CXX11 = 18,
  STD_KIND_GNUXX11 = 19,
  STD_KIND_CXX14 = 20,
  STD_KIND_GNUXX14 = 21,
  STD_KIND_CXX17 = 22,
  STD_KIND_GNUXX17 = 23,
  STD_KIND_CXX20 = 24,
  STD_KIND_GNUXX20 = 25,
};
// The front end's name of a standard ("c99", "gnu++14"); null for none, "ansi" and unknown codes.
const char* drv_std_name(int32_t code);
// The C standards (3, 4, 6, 8 to 10) and the strict C++ standards (13, 14, 18, 20, 22, 24); the
// GNU variants are neither.
bool drv_std_is_c(int32_t code);
bool drv_std_is_strict_cxx(int32_t code);
// The standard the front end compiles the current input in: the one given ("ansi" as the strict
// standard of the language), else the driver's default for the target and the host GNU compiler.
// STD_KIND_NONE: the front end keeps its own default; STD_KIND_UNNAMED: as given, no name.
int32_t drv_front_end_std();

// ---- Items and lists -------------------------------------------------------------------------

// Pushes prefix + value as one new item (a null value counts as empty).
void drv_push_joined(argvec* cmd, const char* prefix, const char* value);

// Pushes option and value as two items, or neither when the value is null or empty (a missing
// value must not turn the next item into the option's value); a null option pushes the value
// alone. Hidden items are left out of the command echo.
void drv_push_option_value(argvec* cmd, const char* option, const char* value, bool hidden = false);
// For each item of list: option and the item as two items (separate), or option + item as one.
void drv_push_list_option(argvec* cmd, const argvec* list, const char* option, bool separate);
// drv_push_list_option over the forced includes ("include").
void drv_push_include_files(argvec* cmd, const char* option, bool separate);
// "-mrelocation-model" and "pic" or "static".
void drv_push_relocation_model(argvec* cmd);
// The DWARF version of a "gdwarf-N" choice (1..4 give "2".."5"), null for any other code.
const char* drv_dwarf_version_text(int32_t code);

// ---- Predefined macros -----------------------------------------------------------------------

// The target's, the language's and the options' macros; ends with drv_push_std_macros.
void drv_push_predefined_macros(argvec* cmd);
// The GNU version macros of the classic family (nothing in the LLVM family).
void drv_push_gnuc_macros(argvec* cmd);
// OS, architecture, Windows, build-date, profiling, PIC, OpenMP, offload and thread-checking
// macros, the target macros, then the processor's macros (g_cpu_macros).
void drv_push_std_macros(argvec* cmd);
// Old-processor tuning, soft-core and control-flow protection macros.
void drv_push_target_macros(argvec* cmd);

// ---- Include directories ---------------------------------------------------------------------

// The include directories in search order; kind is the option kind of the system directories
// (0 "-I", 1 "-isystem").
void drv_push_include_dirs(argvec* cmd, int kind);
// The system directories: the target's header directories, completed by the system include list.
void drv_push_system_include_dirs(argvec* cmd, int kind);
// The header directories of the performance libraries asked for, those the installation has.
void drv_push_library_include_dirs(argvec* cmd);

// ---- The optimiser's option groups -----------------------------------------------------------

// The options that steer the LLVM-based optimiser: each after "-mllvm" for a front-end command
// (with_mllvm), alone for the link step's code-generation options. source names the report
// file and may be null.
void drv_push_mllvm_opt_groups(argvec* cmd, const char* source, bool with_mllvm);
// The optimisation-report group of the above.
void drv_push_opt_report_opts(argvec* cmd, const char* source, bool with_mllvm);
// A plain front-end option that goes with a group: pushed only for a front-end command
// (with_mllvm) that is not the integrated assembler's ("-cc1as").
void drv_push_unless_cc1as(argvec* cmd, bool with_mllvm, const char* argument);
