// The option table, the option variables with their registry and reset, the generic option
// handlers and the option-value helpers that handlers and command builders share.
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "support/argvects.h"

enum option_var_kind : int32_t {
  OPTION_VAR_KIND_NONE = 0,
  OPTION_VAR_KIND_BOOL = 1,      // unsigned byte, reset 0
  OPTION_VAR_KIND_TRISTATE = 2,  // unsigned byte, reset 255 (not given)
  OPTION_VAR_KIND_INT = 3,       // signed 32-bit, reset 0
  OPTION_VAR_KIND_OTHER = 4,     // not reset by kind
  OPTION_VAR_KIND_STRING = 5,    // heap text, reset null
  OPTION_VAR_KIND_CHOICE = 6,    // heap text of the choice last taken, reset null
  OPTION_VAR_KIND_ARGVEC = 7,    // argvec, reset to empty
};

enum option_value_class : int32_t {
  OPTION_VALUE_CLASS_NONE = 0,
  OPTION_VALUE_CLASS_OPTION_LIKE = 1,
  OPTION_VALUE_CLASS_NUMBER = 2,
  OPTION_VALUE_CLASS_ANY = 3,
};

enum option_match_kind : uint8_t {
  OPTION_MATCH_KIND_PREFIX = 0,
  OPTION_MATCH_KIND_PREFIX_NOCASE = 1,
  OPTION_MATCH_KIND_ABBREV = 2,
  OPTION_MATCH_KIND_ABBREV_NOCASE = 3,
};

enum option_arg_kind : uint8_t {
  OPTION_ARG_KIND_NONE = 0,
  OPTION_ARG_KIND_OPT_ATTACHED = 1,
  OPTION_ARG_KIND_OPT_SEPARATE = 2,
  OPTION_ARG_KIND_OPT_EITHER = 3,
  OPTION_ARG_KIND_REQ_ATTACHED = 4,
  OPTION_ARG_KIND_REQ_SEPARATE = 5,
  OPTION_ARG_KIND_REQ_EITHER = 6,
  OPTION_ARG_KIND_KEYWORD_EITHER = 7,
  OPTION_ARG_KIND_KEYWORD_ATTACHED = 8,
  OPTION_ARG_KIND_KEYWORD_SEPARATE = 9,
  OPTION_ARG_KIND_KEYWORD_PREFIX_ATTACHED = 10,
  OPTION_ARG_KIND_KEYWORD_PREFIX_SEPARATE = 11,
  OPTION_ARG_KIND_KEYWORD_PREFIX_EITHER = 12,
};

enum option_disposition_kind : uint8_t {
  OPTION_DISPOSITION_KIND_IGNORE = 0,
  OPTION_DISPOSITION_KIND_UNSUPPORTED_REMARK = 1,
  OPTION_DISPOSITION_KIND_UNSUPPORTED_WARNING = 2,
  OPTION_DISPOSITION_KIND_COLLECT_UNSUPPORTED = 3,
  OPTION_DISPOSITION_KIND_DEPRECATED = 4,
  OPTION_DISPOSITION_KIND_DEPRECATED_USE_Q = 5,
  OPTION_DISPOSITION_KIND_DEPRECATED_IF_FLAG = 6,
  OPTION_DISPOSITION_KIND_FATAL_UNSUPPORTED = 7,
  OPTION_DISPOSITION_KIND_FATAL_USE_Q = 8,
  OPTION_DISPOSITION_KIND_NORMAL = 9,
  OPTION_DISPOSITION_KIND_ONLY_64BIT = 10,
  OPTION_DISPOSITION_KIND_ONLY_32BIT = 11,
};

enum option_availability_kind : uint8_t {
  OPTION_AVAILABILITY_KIND_LLVM_ONLY = 0,
  OPTION_AVAILABILITY_KIND_CLASSIC_ONLY = 1,
  OPTION_AVAILABILITY_KIND_BOTH = 2,
};

// The bits of a row's flags: where a device pass keeps the option.
enum option_flag_kind : uint32_t {
  OPTION_FLAG_KIND_NONE = 0,
  OPTION_FLAG_KIND_DEVICE = 1,          // kept in a device pass
  OPTION_FLAG_KIND_CLASSIC_DEVICE = 2,  // kept in a classic-family device pass
};

enum option_handler_status : int32_t {
  OPTION_HANDLER_STATUS_OK = 0,
  OPTION_HANDLER_STATUS_CONSUMED_NEXT = 1,
  OPTION_HANDLER_STATUS_REMARK_GIVEN = 2,
  OPTION_HANDLER_STATUS_WARNING_GIVEN = 3,
  OPTION_HANDLER_STATUS_FAILED = 4,  // this and any larger value stop the option loop
};

enum driver_family_kind : int32_t {
  DRIVER_FAMILY_KIND_CLASSIC = 1,
  DRIVER_FAMILY_KIND_LLVM = 2,
};

// The target's word size (g_target_word_size, and the word size that the host probes, the install
// roots and the banner are given).
enum word_size_kind : int32_t {
  WORD_SIZE_KIND_64 = 1,
  WORD_SIZE_KIND_32 = 2,
};

enum phase_kind : int32_t {
  PHASE_KIND_UNSET = 0,  // no phase option has limited the run
  PHASE_KIND_HELP = 1,
  PHASE_KIND_DEPENDENCIES = 2,
  PHASE_KIND_PREPROCESS = 3,
  PHASE_KIND_PREPROCESS_FILE = 4,
  PHASE_KIND_HELP_PRAGMA = 6,
  PHASE_KIND_FRONTEND_IL = 7,
  PHASE_KIND_SYNTAX_ONLY = 9,
  PHASE_KIND_ASSEMBLY = 11,
  PHASE_KIND_OBJECT = 12,
  PHASE_KIND_LINK = 14,
};

// What an output-name option ("o", "Fa", "Fo", the diagnostics file) named: the kind variable
// beside each name (opt_o_kind...).
enum output_name_kind : int32_t {
  OUTPUT_NAME_KIND_NOT_GIVEN = 0,
  OUTPUT_NAME_KIND_UNNAMED = 1,  // given without a name
  OUTPUT_NAME_KIND_FILE = 2,
  OUTPUT_NAME_KIND_DIRECTORY = 3,  // the outputs go into it under derived names
};

// The data model (g_data_model and the target's default g_default_data_model).
enum data_model_kind : int32_t {
  DATA_MODEL_KIND_NONE = 0,   // a 32-bit target's
  DATA_MODEL_KIND_X32 = 1,    // "mx32": 32-bit int, long and pointers on a 64-bit target
  DATA_MODEL_KIND_ILP64 = 2,  // the "vequan-ilp64" interfaces
  DATA_MODEL_KIND_LP64 = 3,   // the 64-bit Linux default
  DATA_MODEL_KIND_P64 = 4,    // 64-bit pointers only; no option or target chooses it
  DATA_MODEL_KIND_LLP64 = 5,  // the 64-bit Windows default
};

// The optimisation level that "O" chose (opt_O).
enum opt_level_kind : int32_t {
  OPT_LEVEL_KIND_NOT_GIVEN = 0,
  OPT_LEVEL_KIND_O0 = 1,
  OPT_LEVEL_KIND_OX = 2,
  OPT_LEVEL_KIND_O1 = 3,
  OPT_LEVEL_KIND_O2 = 4,
  OPT_LEVEL_KIND_O3 = 5,
};

// The language that "-x" names for the inputs after it (opt_x).
enum x_language_kind : int32_t {
  X_LANGUAGE_KIND_NONE = 1,  // classify by suffix
  X_LANGUAGE_KIND_C = 2,
  X_LANGUAGE_KIND_CXX = 3,
  X_LANGUAGE_KIND_IR = 4,
  X_LANGUAGE_KIND_C_HEADER = 5,
  X_LANGUAGE_KIND_CXX_HEADER = 6,
  X_LANGUAGE_KIND_CPP_OUTPUT = 7,
  X_LANGUAGE_KIND_CXX_CPP_OUTPUT = 8,
  X_LANGUAGE_KIND_ASSEMBLER = 9,
  X_LANGUAGE_KIND_ASSEMBLER_WITH_CPP = 10,
};

// The OpenMP choice (opt_fopenmp).
enum openmp_kind : int32_t {
  OPENMP_KIND_NOT_GIVEN = 0,
  OPENMP_KIND_STUBS = 1,  // "qopenmp-stubs"
  OPENMP_KIND_OFF = 2,
  OPENMP_KIND_ON = 3,
};

// The thread-tool mode (g_thread_tool_mode): 1 to 4 are the thread-checking tools.
enum thread_tool_mode_kind : int32_t {
  THREAD_TOOL_MODE_KIND_NONE = 0,
  THREAD_TOOL_MODE_KIND_ASSURE = 1,
  THREAD_TOOL_MODE_KIND_VORURA_2 = 2,  // 2 to 4: the modes of "vorura"
  THREAD_TOOL_MODE_KIND_VORURA = 3,
  THREAD_TOOL_MODE_KIND_VORURA_4 = 4,
  THREAD_TOOL_MODE_KIND_TRACE = 5,  // "rirevozo": the trace-collection library
};

// The C++ library choice (opt_cxxlib).
enum cxxlib_kind : int32_t {
  CXXLIB_KIND_NOT_CHOSEN = 0,  // the GNU set-up chooses the maker's or the GNU library
  CXXLIB_KIND_NONE = 1,        // "no-cxxlib"
  CXXLIB_KIND_MAKER = 2,       // the maker's library ("i_cxxlib-kvlc")
  CXXLIB_KIND_MAKER_ECPP = 3,  // the maker's library with "-D_ECPP=1"; no option sets it
  CXXLIB_KIND_GNU = 4,         // "cxxlib", the 64-bit default
};

// The link-time optimisation choice (opt_flto).
enum lto_kind : int32_t {
  LTO_KIND_NOT_GIVEN = 0,
  LTO_KIND_OFF = 1,   // "fno-lto"
  LTO_KIND_FULL = 2,  // "flto"
  LTO_KIND_THIN = 3,  // "flto=thin"
};

// The profile-guided optimisation request (g_pgo_kind). The option table produces only NONE and
// PROF_GEN ("gen-feedback"): the rows that would choose the others are refused.
enum pgo_kind : int32_t {
  PGO_KIND_NONE = 0,
  PGO_KIND_PROF_GEN = 2,
  PGO_KIND_PROF_GEN_KEYWORD = 3,  // profile generation with another keyword
  PGO_KIND_PROF_GEN_SRCPOS = 4,
  PGO_KIND_PROF_MERGE = 5,
  PGO_KIND_PROF_USE = 6,
  PGO_KIND_PROF_USE_SAMPLING = 7,
  PGO_KIND_PROF_GEN_GLOBDATA = 8,
};

// The libraries of the suite that "no-korva-lib" leaves out of the link (opt_no_korva_lib): a bit
// each, every bit without a value.
enum no_korva_lib_kind : int32_t {
  NO_KORVA_LIB_KIND_KVRC = 1,    // the support library
  NO_KORVA_LIB_KIND_KVMF = 2,    // the math library
  NO_KORVA_LIB_KIND_TESVAR = 4,  // the short-vector math library
  NO_KORVA_LIB_KIND_KVRNG = 8,
  NO_KORVA_LIB_KIND_KVPGO = 16,
  NO_KORVA_LIB_KIND_LIBM = 32,   // no option sets it: "libm" is refused
  NO_KORVA_LIB_KIND_ALL = -1,
};

// A handler stores one matched option: called with the value text (null when the row takes none)
// and the index of the matched row.
using option_handler = option_handler_status (*)(const char* value, int row);

struct option_row {
  const char* name;  // spelling without the leading '-'
  int32_t name_len;
  const char* keyword;  // the literal argument of a keyword row, "" otherwise
  int32_t keyword_len;
  option_handler handler;
  option_var_kind primary_kind;
  void* primary_var;
  option_var_kind secondary_kind;
  void* secondary_var;
  option_value_class value_class;
  // Handler parameter: a byte value, a choice code, or for opt_h_int byte 0 the exclusive upper
  // bound, byte 1 the has-default flag and bytes 2-3 the signed 16-bit default.
  uint32_t param;
  option_match_kind match;
  option_arg_kind arg_kind;
  option_disposition_kind disposition;
  option_availability_kind availability;
  uint32_t required_platforms;
  uint32_t excluded_platforms;
  uint32_t to_host_gnu;
  uint32_t flags;  // option_flag_kind bits
  uint32_t to_gnu_warnings;
  uint32_t being_removed;
  uint32_t hidden;
};

struct option_var_entry {
  void* variable;
  option_var_kind kind;
};

struct keyword_list {
  const char* const* items;  // null entries are skipped
  int count;
};

constexpr int k_option_count = 2905;
extern const option_row g_option_table[k_option_count];
// The row that a handler's row index names.
inline const option_row& opt_row_of(int row) { return g_option_table[row]; }
extern const int g_option_count;
extern int32_t g_option_first_row[256];
extern const option_var_entry g_option_var_registry[];
extern const int g_option_var_count;
extern const uint32_t g_platform_bits[10];
extern const int g_platform_bit_count;
extern uint32_t g_platform_mask;  // the current platform bits

// The separator between the option word and its value during a handler call: '=', ':', a blank
// for a value taken from the next item, 0 for none.
extern char g_option_separator;

// Settings that the generic handlers write besides the row variables.
extern uint8_t g_prec_div;  // 255 while not given
// Offload and library settings that the prescan records before the option loop runs.
extern uint8_t g_offload_arch_given;  // a classic-family offload architecture was accepted
extern uint8_t g_xardel_seen;         // a performance-primitives library option (not "-link")
// The post-link adjustment leaves the saved IPO settings alone.
extern uint8_t g_ipo_no_restore;
// Tool names that the reset copies from the target description (the assembler and linker names
// are declared with the other target settings of the option layer, target_settings.h).
extern char* g_objcopy_tool;
extern char* g_nm_tool;
extern char* g_ldd_tool;

// The option variables: one global per entry of variables.def.
using option_var_type_BOOL = uint8_t;
using option_var_type_TRISTATE = uint8_t;
using option_var_type_INT = int32_t;
using option_var_type_OTHER = int64_t;
using option_var_type_STRING = char*;
using option_var_type_CHOICE = char*;
using option_var_type_ARGVEC = argvec;
#define OPT_VAR(kind, name) extern option_var_type_##kind name;
#include "options/variables.def"
#undef OPT_VAR

// The questions that every layer above asks of the family, the word size and the choices named
// above.
inline bool opt_llvm_family() { return g_driver_family == DRIVER_FAMILY_KIND_LLVM; }
inline bool opt_target_64bit() { return g_target_word_size == WORD_SIZE_KIND_64; }
inline bool opt_openmp_on() { return opt_fopenmp == OPENMP_KIND_ON; }
// Any of the no_korva_lib_kind bits is left out.
inline bool opt_korva_lib_left_out(int32_t bits) { return (opt_no_korva_lib & bits) != 0; }
inline bool opt_lto_on() { return opt_flto == LTO_KIND_FULL || opt_flto == LTO_KIND_THIN; }
inline bool opt_maker_cxxlib() {
  return opt_cxxlib == CXXLIB_KIND_MAKER || opt_cxxlib == CXXLIB_KIND_MAKER_ECPP;
}
inline bool opt_gnu_cxxlib() { return opt_cxxlib == CXXLIB_KIND_GNU; }
inline bool opt_thread_checking() {
  return g_thread_tool_mode >= THREAD_TOOL_MODE_KIND_ASSURE &&
         g_thread_tool_mode <= THREAD_TOOL_MODE_KIND_VORURA_4;
}

// Registry and reset.
void opt_reset_defaults();
void opt_word_size_defaults();
void opt_family_defaults();
option_value_class opt_value_class_of(const char* text);
bool opt_check_value_class(option_value_class required, option_value_class actual);

// Generic handlers.
option_handler_status opt_h_noop(const char* value, int row);
option_handler_status opt_h_set_byte(const char* value, int row);
option_handler_status opt_h_dash_toggle(const char* value, int row);
option_handler_status opt_h_unsupported_value(const char* value, int row);
option_handler_status opt_h_keyword_list(const char* value, int row);
option_handler_status opt_h_int(const char* value, int row);
option_handler_status opt_h_malign_branch_boundary(const char* value, int row);
option_handler_status opt_h_choice(const char* value, int row);
// opt_h_choice without the warning about an overridden choice; always status 0.
option_handler_status opt_store_choice_quiet(const char* value, int row);
// "-x" with a language: the language of the inputs after it. The LLVM family's host and final
// passes leave it to the front end (nothing stored).
option_handler_status opt_h_x_language(const char* value, int row);
// Floating-point and math-library options (float_lang.cpp). The LLVM family writes the single
// floating-point switches the front-end builder reads; the classic family mostly records a choice.
option_handler_status opt_h_ftrapping_math(const char* value, int row);
option_handler_status opt_h_fsigned_zeros(const char* value, int row);
option_handler_status opt_h_fma(const char* value, int row);
// "ffast-math" sets the fast model; "fno-fast-math" undoes only a fast model.
option_handler_status opt_h_ffast_math(const char* value, int row);
option_handler_status opt_h_funsafe_math(const char* value, int row);
// Appends "<attribute>:<value>" to opt_fkvmf_attr; the row's parameter picks the attribute.
option_handler_status opt_h_fkvmf_attr(const char* value, int row);
option_handler_status opt_h_ffp_accuracy(const char* value, int row);
// The positive spelling is not supported (a warning); the negative ones do nothing.
option_handler_status opt_h_fcanonical_system_headers(const char* value, int row);
// "-R..." and "-W...": copied to g_gnu_warning_options.
option_handler_status opt_h_gnu_passthrough(const char* value, int row);
option_handler_status opt_h_opt_level(const char* value, int row);
option_handler_status opt_h_Os(const char* value, int row);
option_handler_status opt_h_pgo_choice(const char* value, int row);
option_handler_status opt_h_string(const char* value, int row);
option_handler_status opt_h_string_flag(const char* value, int row);
option_handler_status opt_h_fast(const char* value, int row);
option_handler_status opt_h_fp_model_consistent(const char* value, int row);
option_handler_status opt_h_fkvmf_use_tesvar(const char* value, int row);
// Offload, numeric, floating-point, performance-library, debug and linker settings.
option_handler_status opt_h_i_offload_arch(const char* value, int row);
option_handler_status opt_h_offload(const char* value, int row);
// A signed number; the row parameter is laid out as for opt_h_int.
option_handler_status opt_h_int_signed(const char* value, int row);
option_handler_status opt_h_ipo(const char* value, int row);
option_handler_status opt_h_error_limit(const char* value, int row);
option_handler_status opt_h_fno_rounding_math(const char* value, int row);
option_handler_status opt_h_fp_model_fast(const char* value, int row);
option_handler_status opt_h_fp_model(const char* value, int row);
option_handler_status opt_h_xardel_link(const char* value, int row);
// The performance libraries: the choice, and a placeholder in the link inputs where the link
// step later puts the library's items.
option_handler_status opt_h_perf_lib(const char* value, int row);
option_handler_status opt_h_zovet(const char* value, int row);
option_handler_status opt_h_debug_level(const char* value, int row);
option_handler_status opt_h_gdwarf(const char* value, int row);
option_handler_status opt_h_debugger(const char* value, int row);
option_handler_status opt_h_fuse_ld(const char* value, int row);
option_handler_status opt_h_qo(const char* value, int row);
option_handler_status opt_h_asm_listing(const char* value, int row);
// Appends the value to the row's list, in command-line order.
option_handler_status opt_h_list_append(const char* value, int row);
// Phase options ("M", "i_edgil", "fsyntax-only", "S", "c"; "E", "P"): the row's parameter is its
// phase.
option_handler_status opt_h_stop_phase(const char* value, int row);
option_handler_status opt_h_preprocess(const char* value, int row);
// A lone '-' (the row "sTdIn"): standard input as an input of the kind that "x" names, under a
// private temporary name.
option_handler_status opt_h_stdin(const char* value, int row);
// "l", "l:": the library goes to the link inputs in command-line order.
option_handler_status opt_h_lib(const char* value, int row);
// "L", "L=": a library directory for the link.
option_handler_status opt_h_lib_dir(const char* value, int row);
// Pass-through options: "Xassembler" and "Wa," (assembler), "Wp," and "Xpreprocessor"
// (preprocessor), "Xclang" (front end), "Wl," and "Xlinker" (linker, in the link inputs).
option_handler_status opt_h_xassembler(const char* value, int row);
option_handler_status opt_h_wa(const char* value, int row);
option_handler_status opt_h_wp(const char* value, int row);
option_handler_status opt_h_xpreprocessor(const char* value, int row);
option_handler_status opt_h_xclang(const char* value, int row);
option_handler_status opt_h_wl(const char* value, int row);
option_handler_status opt_h_xlinker(const char* value, int row);
// Linker switches among the link inputs: "-" + the row name ("Bstatic", "export-dynamic", "r"...),
// the pair forms followed by their value ("z", "rpath", "T"...), "lstdc++".
option_handler_status opt_h_link_flag(const char* value, int row);
option_handler_status opt_h_link_word(const char* value, int row);
option_handler_status opt_h_link_i_r(const char* value, int row);
option_handler_status opt_h_link_pair(const char* value, int row);
option_handler_status opt_h_lstdcxx(const char* value, int row);
// "lm", "lc" (with the markers of the suite's math and random-number libraries), "lm-chk",
// "lm_chk", "ltesvar", "lkvmf".
option_handler_status opt_h_math_lib(const char* value, int row);
// "shared", "pie", "no-pie", "no_pie", "pie-": the link kind.
option_handler_status opt_h_pie_shared(const char* value, int row);
// "Qoption,tool,args": arguments for one tool; "Qlocation,tool,dir": its directory; "Qinstall":
// an installation root; "i_be_name": the front end's name.
option_handler_status opt_h_tool_option(const char* value, int row);
option_handler_status opt_h_tool_location(const char* value, int row);
option_handler_status opt_h_qinstall(const char* value, int row);
option_handler_status opt_h_be_name(const char* value, int row);
// "MMD", "MM": dependency output (the row's variable).
option_handler_status opt_h_dependencies(const char* value, int row);
// "-sysroot": the sysroot, resolved to its real path unless "no-canonical-prefixes".
option_handler_status opt_h_sysroot(const char* value, int row);
// "cxxlib" with an optional directory: the C++ library choice.
option_handler_status opt_h_cxxlib(const char* value, int row);
// Output names ("o", "Fa", "Fo"): the name into the row's text variable, its output_name_kind
// into the integer variable. Backslashes become '/' for a Windows target.
option_handler_status opt_h_output_name(const char* value, int row);
// "multiple-processes": the number of parallel compile jobs into g_parallel_jobs, the target's
// default when no number is given.
option_handler_status opt_h_multiple_processes(const char* value, int row);
// Preprocessor options: "D" and "U" into one list in command-line order ("U__cplusplus" is
// dropped), "MQ"/"MT" targets ('$' doubled for make in the LLVM family), include directories (the
// '=' spellings keep a leading '=' for the sysroot), "assure-pname", and "B": a directory of tools,
// headers and libraries whose first holder of the assembler or linker wins for the run.
option_handler_status opt_h_define(const char* value, int row);
option_handler_status opt_h_undefine(const char* value, int row);
option_handler_status opt_h_make_target(const char* value, int row);
option_handler_status opt_h_include_dir(const char* value, int row);
option_handler_status opt_h_assure_pname(const char* value, int row);
option_handler_status opt_h_B(const char* value, int row);
// Diagnostic options: the driver's lists ("diag-always", "diag-enable", "diag-disable",
// "diag-error", "diag-warning", "diag-remark", "diag-once") with the front end's switches, the
// diagnostics file (row code 1 write, 2 append), the optimisation report and its file, "Wmost".
option_handler_status opt_h_diag_always(const char* value, int row);
option_handler_status opt_h_diag_enable(const char* value, int row);
option_handler_status opt_h_diag_disable(const char* value, int row);
option_handler_status opt_h_diag_error(const char* value, int row);
option_handler_status opt_h_diag_warning(const char* value, int row);
option_handler_status opt_h_diag_remark(const char* value, int row);
option_handler_status opt_h_diag_once(const char* value, int row);
option_handler_status opt_h_diag_file(const char* value, int row);
option_handler_status opt_h_opt_report(const char* value, int row);
option_handler_status opt_h_opt_report_file(const char* value, int row);
option_handler_status opt_h_opt_report_stdout(const char* value, int row);
option_handler_status opt_h_Wmost(const char* value, int row);
// Accepted and deliberately without effect.
option_handler_status opt_h_ignore(const char* value, int row);
// "pch-create" (row code 1) and "pch-use" (2) with the header file; "Zp" and "fpack-struct":
// structure packing code 1-5 for 1, 2, 4, 8, 16 bytes.
option_handler_status opt_h_pch(const char* value, int row);
option_handler_status opt_h_pack(const char* value, int row);
// "i_os_win32": the target description set up again for the row's target kind (1 Windows, 2
// Linux/ELF), then every option variable reset to that target's defaults.
option_handler_status opt_h_os_win32(const char* value, int row);
// "i_self-check": the self-check flag, and the comparison tool when one is named.
option_handler_status opt_h_i_self_check(const char* value, int row);
// The unknown keyword error for a word given to the row's option; ends the run.
[[noreturn]] void opt_unknown_keyword(const char* word, int row);
// Looks every word of a comma list up in list (as opt_keyword_index does) and hands its index to
// visit in turn; a word that names no entry ends the run, after the words before it took effect.
void opt_each_keyword(const char* value, int row, const char* const* list, int count,
                      const std::function<void(int)>& visit);
// "watch" / "nowatch" with keywords: echoing of the commands run, file names, offload commands.
option_handler_status opt_h_watch(const char* value, int row);
// "sox" (row value 1) and its negatives (0), with the keywords inline and profile.
option_handler_status opt_h_sox(const char* value, int row);
// "check": the conversion, stack and uninitialised-variable checks (classic family only).
option_handler_status opt_h_check(const char* value, int row);
// "fsanitize" (row value 1) and its negatives (0): only the memory sanitizer is supported.
option_handler_status opt_h_fsanitize(const char* value, int row);
// "debug" with a comma list of keywords: the debug level and the debug-information switches.
option_handler_status opt_h_debug(const char* value, int row);
// The marker-count options are reported as unsupported; nothing is stored.
option_handler_status opt_h_marker_count(const char* value, int row);

// A help request in verbose echo mode runs the tools to show their own help (set by the pass
// loop): the compile step only echoes, the assembler gets "-V" and "--help", the link "--help".
extern uint8_t g_tool_help;
// The help categories asked for, one bit each; every bit set asks for the whole help.
extern uint32_t g_help_categories;
// "help" (row code 1), "-help" and "fhelp" (2), with an optional category keyword: the help
// phase, and the category's bit (every bit for no keyword or an unknown one).
option_handler_status opt_h_help(const char* value, int row);

// How a row's argument is written in option listings: "=" and its keyword, or "=" or a blank and
// "<val>" or "<string>" by its argument kind, or nothing.
std::string opt_row_argument_text(const option_row& row);

// Index of the keyword that text names in a list (a case-insensitive prefix, '-' read as '_'),
// -1 when none; a text that names two entries ends the run as ambiguous.
int opt_keyword_index(const char* text, int row, const char* const* list, int count);
// Index of the entry that text names in full ('-' read as '_', case ignored), -1 when none;
// never ambiguous, never abbreviated.
int opt_keyword_index_quiet(const char* text, const char* const* list, int count);
void opt_set_fast_fp_math(bool on, bool very_fast);
// The processor code of a name (architecture map in the LLVM family, aliases in the classic one)
// and the code of the processor chosen by the code-path or -march option, 0 for none.
int opt_cpu_code(const char* name);
// The processor code of a name that may be missing: 0 for none or an empty one.
int opt_cpu_code_or_zero(const char* name);
int opt_selected_cpu_code();
// Runs after every stored choice; acts only for the old processor options.
void opt_after_choice(const int32_t* code_var);

// The phase to store as g_last_phase when a phase option asks for this one: a later option can
// only move the last phase earlier.
int32_t drv_clamp_phase(int32_t phase);
// Stores the value into a tri-state byte that still holds 255 (not given).
void drv_set_if_unset(uint8_t* tristate, uint8_t value);

// Option-value helpers and path emitters.
extern char* g_echo_buffer;
void opt_split_list(argvec* out, char separator, const char* text, bool translate);
bool opt_keyword_equal(char** text, const char* keyword, bool full);
// A row name ending in '=' ("I=", "L=") names a directory below the sysroot: the '=' leaves the
// name and the value becomes "=" + value. Both are heap copies, replaced in place.
void opt_sysroot_marker(char** name, char** value);
bool opt_pgo_gen_with_keyword();
int opt_count_list_objects(const char* path, argvec* out);
void opt_echo_buffer_init(int size);
void opt_echo_option(const char* name, const char* value, bool with_value);
void opt_push_include_path_list(argvec* cmd, const char* list, int kind);
void opt_push_include_dir(argvec* cmd, const char* dir, int kind);
bool opt_push_include_dir_if_exists(argvec* cmd, const char* dir, int kind);
void opt_push_include_dirs(argvec* cmd, const argvec* dirs, int kind);
void opt_push_lib_dir(argvec* cmd, const char* dir);
char* opt_sysroot_include_path(const char* path);
char* opt_sysroot_lib_path(const char* path);
