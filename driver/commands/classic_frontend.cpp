// The classic front end's command of one source or multi-file group: the entry, the switch list in
// its fixed order, and the language, precompiled-header and phase switches.
#include "commands/classic_frontend.h"

#include <cstdint>
#include <string>

#include "cmdline/cmdline.h"
#include "commands/cc1.h"
#include "commands/classic_switches.h"
#include "commands/fragments.h"
#include "options/offload.h"
#include "options/options.h"
#include "options/passthrough.h"
#include "options/target_settings.h"
#include "support/argvects.h"
#include "support/paths.h"
#include "support/state.h"
#include "support/text.h"
#include "toolchain/host_setup.h"
#include "toolchain/os_switches.h"
#include "toolchain/output_names.h"
#include "toolchain/platform_config.h"
#include "toolchain/setup.h"

// Turns the driver's option globals into the argument list of the classic front end for one input.
// drv_build_classic_fe_command is the entry: it settles the C++ mode and the standard, has
// drv_classic_fe_args append the switch list, then adds the trace switches and the preprocessor
// tool options and puts the standard back. The helpers read shared option state and append to the
// same cmd, so the order of the calls is the order on the command line. Many options are
// tri-states compared with both 0 and 1, so that a value that is neither pushes no switch.
argvec g_system_preincludes;
argvec g_fe_diag_items;

namespace {

// The data models with front-end switches of their own.
// opt_long_double: 64, 80 and 128 bits.
constexpr int32_t k_long_double_64 = 1;
constexpr int32_t k_long_double_80 = 2;
constexpr int32_t k_long_double_128 = 3;
// opt_pch: create or use a precompiled header.
constexpr int32_t k_pch_create = 1;
constexpr int32_t k_pch_use = 2;
// opt_qopenmp_threadprivate "compat".
constexpr int32_t k_threadprivate_compat = 2;
// opt_fabi_version that finalisation sets for a GNU compiler version below 3.4.
constexpr int32_t k_abi_version_gpp32 = 3;
// The oldest GNU compatibility version the front end is told about.
constexpr int32_t k_first_gnu_version = 320;
// opt_endian: big or little.
constexpr int32_t k_endian_big = 1;
constexpr int32_t k_endian_little = 2;
// g_platform_mask bit of the platform that has the bi-endian front end.
constexpr uint32_t k_platform_biendian = 0x1;

// opt_fp_model, opt_fp_model_eval and opt_fp_model_except codes.
constexpr int32_t k_fp_model_precise = 1;
constexpr int32_t k_fp_model_strict = 2;
constexpr int32_t k_fp_model_fast = 3;
constexpr int32_t k_fp_eval_double = 4;
constexpr int32_t k_fp_eval_extended = 5;
constexpr int32_t k_fp_eval_source = 6;
constexpr int32_t k_fp_except_on = 7;
constexpr int32_t k_fp_except_off = 8;

// By opt_ffp_exception_behavior 1..4.
constexpr const char* k_fp_speculation_names[] = {"FAST", "SAFE", "STRICT", "OFF"};
// By opt_pc 1..3.
constexpr const char* k_x87_precision_names[] = {"32", "64", "80"};

// Prefix and number end up in one argument: "--regparm=" with 3 gives "--regparm=3". The temporary
// string dies at the end of the statement, so its pointer is good for the duration of the call
// only.
void push_number(argvec* cmd, const char* prefix, int64_t number) {
  drv_push_joined(cmd, prefix, std::to_string(number).c_str());
}

// The entry of a table indexed by a code from 1, null outside it.
template <size_t N>
const char* entry(const char* const (&table)[N], int32_t code) {
  // The lower bound is tested before the cast, since a negative code would turn into a huge
  // size_t. With the three precision names, code 2 gives "64", while 0 and 4 give null, which the
  // callers with an if take as "no switch".
  return code >= 1 && static_cast<size_t>(code) <= N ? table[code - 1] : nullptr;
}

// "--lang=" names by input kind; the kinds not listed have none.
const char* lang_name(input_kind kind) {
  // Standard input shares the name of the matching file kind, because the name tells the language
  // and not where the text comes from. On null, drv_classic_fe_args leaves "--lang=" out.
  switch (kind) {
    case INPUT_KIND_C_PREPROCESSED:
    case INPUT_KIND_STDIN_C_PREPROCESSED:
      return "cpp-output";
    case INPUT_KIND_CXX_PREPROCESSED:
    case INPUT_KIND_STDIN_CXX_PREPROCESSED:
      return "c++-cpp-output";
    case INPUT_KIND_C_HEADER:
      return "c-header";
    case INPUT_KIND_C:
    case INPUT_KIND_STDIN_C:
      return "c";
    case INPUT_KIND_CXX_HEADER:
      return "c++-header";
    case INPUT_KIND_CXX:
    case INPUT_KIND_STDIN_CXX:
      return "c++";
    case INPUT_KIND_BITCODE:
      return "ir";
    default:
      return nullptr;
  }
}

// "-_C" letters by calling convention.
const char* call_convention_letter(int32_t convention) {
  // The letter is only the tail of the switch: stdcall becomes "-_C3". Any other convention gives
  // null, and the caller then pushes nothing.
  switch (convention) {
    case CALL_CONVENTION_KIND_MS_STDCALL:
      return "3";
    case CALL_CONVENTION_KIND_MS_FASTCALL:
      return "2";
    case CALL_CONVENTION_KIND_MS_VECTCALL:
      return "4";
    default:
      return nullptr;
  }
}

// By opt_strict_ansi 1..5, each split into words; 2 has no switch.
constexpr const char* k_strict_ansi_switches[] = {"-a", "", "--gnu_ansi", "-_t -K", "-K"};
// By opt_Zp 1..5: the packing in bytes.
constexpr const char* k_packing_switches[] = {"-_P1", "-_P2", "-_P4", "-_P8", "-_P16"};

const char* cxx_std_switch(int32_t std) {
  // GNU and plain dialects share a switch here; the GNU half is expressed separately by
  // "--gnu_std", which is_gnu_dialect decides. STD_KIND_ANSI means C++98 here but C89 in
  // c_std_switch, so the caller has to pick the function by g_cxx_mode.
  switch (std) {
    case STD_KIND_ANSI:
    case STD_KIND_GNUXX98:
    case STD_KIND_CXX98:
      return "--c++98";
    case STD_KIND_CXX11:
    case STD_KIND_GNUXX11:
      return "--c++0x";
    case STD_KIND_CXX14:
    case STD_KIND_GNUXX14:
      return "--c++14";
    case STD_KIND_CXX17:
    case STD_KIND_GNUXX17:
      return "--c++17";
    case STD_KIND_CXX20:
    case STD_KIND_GNUXX20:
      return "--c++20";
    default:
      return nullptr;
  }
}

// C17 and GNU17 have no switch of their own.
const char* c_std_switch(int32_t std) {
  switch (std) {
    case STD_KIND_C99:
    case STD_KIND_GNU99:
      return "--c99";
    case STD_KIND_C89:
    case STD_KIND_GNU89:
    case STD_KIND_ANSI:
      return "--c89";
    case STD_KIND_C11:
    case STD_KIND_GNU11:
      return "--c11";
    case STD_KIND_C18:
    case STD_KIND_GNU18:
      return "--c18";
    default:
      return nullptr;
  }
}

bool is_gnu_dialect(int32_t std) {
  // Covers C and C++ dialects together, so the caller needs no test of the language mode. A new
  // GNU standard has to be added here as well as to its switch function, or it would be passed on
  // as the strict dialect.
  switch (std) {
    case STD_KIND_GNU89:
    case STD_KIND_GNU99:
    case STD_KIND_GNUXX98:
    case STD_KIND_GNU11:
    case STD_KIND_GNU17:
    case STD_KIND_GNU18:
    case STD_KIND_GNUXX11:
    case STD_KIND_GNUXX14:
    case STD_KIND_GNUXX17:
    case STD_KIND_GNUXX20:
      return true;
    default:
      return false;
  }
}

// The values of a list joined with single blanks, null for an empty list.
char* join_blanks(const argvec* list) {
  // Each round appends one word to the text so far: "a.o" and "b.o" give "a.o", then "a.o b.o".
  // The list itself stays unchanged.
  char* text = nullptr;
  for (uint32_t i = 0; i < list->count; ++i) text = drv_join_space(list->items[i], text);
  return text;
}

void push_number_pair(argvec* cmd, const char* option, int64_t number) {
  // Option and number are handed over as two separate values, unlike in push_number. The digits
  // are copied with du_copy because the std::string is gone once this statement ends.
  drv_push_option_value(cmd, option, du_copy(std::to_string(number)));
}

// The macros of the compatibility mode: the compiler's identity and version macros.
void push_compat_macros(argvec* cmd) {
  // One text may hold several options, so each is split into words and not pushed as a single
  // argument.
  for (const char* text : {g_compiler_macro, g_llvm_compiler_macro, g_llvm_compiler_update_macro})
    av_split_option_words(cmd, text);
}

void push_data_model_rows(argvec* cmd) {
  // X32 is kept out of this test and gets "-_K" instead of "-_k", although its word size may be
  // 64. A 64-bit LP64 target gets "-_k -_8", a 64-bit LLP64 target "-_k -_9 -_49".
  if (g_target_word_size == WORD_SIZE_KIND_64 && g_data_model != DATA_MODEL_KIND_X32)
    av_push_option(cmd, "-_k");
  if (g_data_model == DATA_MODEL_KIND_X32) av_push_option(cmd, "-_K");
  if (g_data_model == DATA_MODEL_KIND_LP64) av_push_option(cmd, "-_8");
  if (g_data_model == DATA_MODEL_KIND_LLP64) {
    av_push_option(cmd, "-_9");
    av_push_option(cmd, "-_49");
  }
}

void push_gnu_version(argvec* cmd) {
  // Three outcomes: a version from k_first_gnu_version up is passed on, exactly 0 in freestanding
  // mode turns GNU compatibility off, and the values in between push nothing.
  if (opt_gcc_version >= k_first_gnu_version) {
    gcc_version_parts v;
    drv_decode_gcc_version(opt_gcc_version, &v);
    // Minor and patch get two decimal digits each, so the parts 4, 8 and 5 become 40805.
    push_number(cmd, "--gnu_version=", v.major * 10000 + v.minor * 100 + v.patch);
  } else if (opt_gcc_version == 0 && opt_korva_freestanding == 1) {
    av_push_option(cmd, g_cxx_mode ? "--no_g++" : "--no_gcc");
  }
}

void push_cxx_rows(argvec* cmd) {
  // C and C++ have opposite exception defaults. C gets them only when opt_fexceptions is exactly
  // 1; C++ below gets them unless it is exactly 0, so an option that was not given leaves them on
  // in C++ and off in C.
  if (!g_cxx_mode) {
    if (opt_fexceptions == 1) av_push_option(cmd, "--c_exceptions");
    return;
  }
  av_push_option(cmd, "-p");
  av_push_option(cmd, "--bool");
  av_push_option(cmd, "-tused");
  if (opt_fexceptions != 0) {
    av_push_option(cmd, "-x");
    // Sits inside the exceptions branch, so "-_E" never goes out together with "--no_exceptions".
    if (opt_EH_externc == 1) av_push_option(cmd, "-_E");
  } else {
    av_push_option(cmd, "--no_exceptions");
  }
  if (opt_frtti == 1) av_push_option(cmd, "--rtti");
  if (opt_frtti == 0) av_push_option(cmd, "--no_rtti");
  // Comes after the unconditional "--bool" above, so both switches are on the command when
  // g_fe_no_bool is set.
  if (g_fe_no_bool) av_push_option(cmd, "--no_bool");
}

void push_openmp_rows(argvec* cmd) {
  // Read once, because the tasks, simd and offload switches below depend on the same answer.
  const bool openmp = opt_openmp_on();
  if (openmp) {
    av_push_option(cmd, "--openmp");
    av_push_option(cmd, "--openmp_tasks");
  }
  // An explicit simd setting wins over the OpenMP state: 1 turns it on without OpenMP, 0 turns it
  // off even with OpenMP. Any other value follows OpenMP, and without OpenMP pushes neither
  // switch.
  if (opt_fopenmp_simd == 1 || (opt_fopenmp_simd != 0 && openmp)) {
    av_push_option(cmd, "--openmp_simd");
  } else if (opt_fopenmp_simd == 0) {
    av_push_option(cmd, "--noopenmp_simd");
  }
  if (openmp) av_push_option(cmd, "--openmp_offload");
}

void push_dependency_rows(argvec* cmd) {
  if (opt_MM) av_push_option(cmd, "-_d");
  drv_push_option_value(cmd, "--dependency_file_name", opt_MF);
  if (opt_MD) av_push_option(cmd, "--compile_dependencies");
  if (opt_MG) av_push_option(cmd, "--dependencies_are_generated");
  // Several targets travel as one argument: "a.o" and "b.o" become "a.o b.o". An empty list hands
  // over null as the value. Targets that need quoting go through their own switch in the same way.
  drv_push_option_value(cmd, "--dependency_target_name", join_blanks(&opt_MT));
  drv_push_option_value(cmd, "--quoted_dependency_target_name", join_blanks(&opt_MQ));
  if (opt_MP) av_push_option(cmd, "--phony_dependencies");
}

// The directory of the prolog and epilog headers: the platform configuration's, else the
// compiler's include directory, else its second candidate.
const char* pe_header_dir() {
  // A configured value counts as soon as it is not null, so an empty one is returned and does not
  // fall through to the other candidates. The last candidate is returned unchecked, which is why
  // the caller tests for null and empty.
  if (const char* dir = pcfg_expand("korva_include")) return dir;
  if (g_compiler_include_dir != nullptr && *g_compiler_include_dir != '\0') return g_compiler_include_dir;
  return g_compiler_include_dir2;
}

void push_biendian_rows(argvec* cmd) {
  // Both conditions are needed: the platform must have the bi-endian front end and the option must
  // name one of the two byte orders. Otherwise the whole group is skipped, including the header
  // rule and "--ignore_normal_pe_files".
  if (!(g_platform_mask & k_platform_biendian) || (opt_endian != k_endian_big && opt_endian != k_endian_little))
    return;
  if (opt_pe_files) av_push_option(cmd, "--pea");
  av_push_option(cmd, opt_endian == k_endian_big ? "--bigendian" : "--littleendian");
  if (opt_qenable_biendian_extended_cxx == 1) av_push_option(cmd, "--biendian_extended_cxx");
  if (opt_qenable_biendian_extended_cxx == 0) av_push_option(cmd, "--nobiendian_extended_cxx");
  if (opt_add_response_file_dependencies == 1)
    drv_push_list_option(cmd, &g_read_option_files, "--add_dependency_file", true);
  if (!opt_no_default_pe_dir_rule) {
    // The rule needs all three values: without a directory there is no rule.
    const char* dir = pe_header_dir();
    if (dir != nullptr && *dir != '\0') {
      // The next three arguments are positional values of this switch: the pattern, the prolog
      // header and the epilog header. They have to follow directly and in this order, with nothing
      // pushed in between.
      av_push_option(cmd, "--pe_ddir_rule");
      av_push_option(cmd, ".*");
      av_push_option(cmd, du_path_join(dir, "__korva_prolog.h"));
      av_push_option(cmd, du_path_join(dir, "__korva_epilog.h"));
    }
  }
  if (opt_normal_pe_files == 0) av_push_option(cmd, "--ignore_normal_pe_files");
}

void push_offload_rows(argvec* cmd) {
  // Offload modes 1 and 2 give 0 whatever the pass. In the remaining modes the pass state decides:
  // 2 for the device pass, 1 for any other.
  if (g_offload_mode == 1 || g_offload_mode == 2) {
    av_push_option(cmd, "--offload_mode=0");
  } else {
    av_push_option(cmd, g_pass_state == PASS_STATE_KIND_DEVICE ? "--offload_mode=2" : "--offload_mode=1");
  }
  // Uses the stem of the temporary files as the unique string; without a stem the switch is left
  // out, since it would carry an empty value.
  if (g_temp_stem != nullptr && *g_temp_stem != '\0') drv_push_joined(cmd, "--offload_unique_string=", g_temp_stem);
}

void push_target_os_rows(argvec* cmd) {
  // Needs the Mach target as well as the option; on other systems opt_use_clang_env has no effect
  // here.
  if (opt_use_clang_env == 1 && g_target_os_kind == TARGET_OS_KIND_MACH)
    av_push_option(cmd, "--clang_extensions");
  if (opt_ffreestanding == 1) av_push_option(cmd, "--freestanding");
  // Finite-only maths assumes that no NaN occurs, so comparisons need not follow the IEEE rules
  // for them.
  if (opt_ffinite_math_only == 1) av_push_option(cmd, "--ieee_nan_compares=0");
  if (g_target_os_kind == TARGET_OS_KIND_VXWORKS) {
    av_push_option(cmd, "--target_os_vxworks");
    if (opt_mrtp) av_push_option(cmd, "--rtp_mode");
  }
  if (g_target_os_kind == TARGET_OS_KIND_QNX) av_push_option(cmd, "--target_os_qnx");
}

}  // namespace

char* drv_join_space(const char* word, const char* text) {
  // The first word has no text to follow, so it is copied without a leading blank. Both branches
  // return a fresh string and leave the arguments untouched, which lets join_blanks feed the
  // result back in as text.
  if (text == nullptr) return du_strdup(word);
  return du_copy(std::string(text) + " " + word);
}

input_kind drv_classic_lang_kind(input_kind kind) {
  // An explicit "-x" is the user's own choice of language and wins over the C++ mode. Without it,
  // a C file in C++ mode is mapped to INPUT_KIND_CXX and so ends up as "--lang=c++".
  if (!g_cxx_mode || opt_x != X_LANGUAGE_KIND_NONE) return kind;
  switch (kind) {
    case INPUT_KIND_C_PREPROCESSED:
      return INPUT_KIND_CXX_PREPROCESSED;
    case INPUT_KIND_C_HEADER:
      return INPUT_KIND_CXX_HEADER;
    case INPUT_KIND_C:
      return INPUT_KIND_CXX;
    case INPUT_KIND_STDIN_C_PREPROCESSED:
      return INPUT_KIND_STDIN_CXX_PREPROCESSED;
    case INPUT_KIND_STDIN_C:
      return INPUT_KIND_STDIN_CXX;
    default:
      return kind;
  }
}

void drv_push_classic_pch_switches(argvec* cmd) {
  // The two modes are distinct codes of one option, so at most one of the switches is pushed; any
  // other code pushes nothing.
  if (opt_pch == k_pch_use) drv_push_option_value(cmd, "--use_pch", opt_pch_file);
  if (opt_pch == k_pch_create) drv_push_option_value(cmd, "--create_pch", opt_pch_file);
}

void drv_push_classic_phase_switch(argvec* cmd) {
  // Only phases that stop before code generation have a switch; for a later last phase the default
  // branch leaves the command as it is.
  switch (g_last_phase) {
    case PHASE_KIND_DEPENDENCIES:
      av_push_option(cmd, "-M");
      break;
    case PHASE_KIND_PREPROCESS:
    case PHASE_KIND_PREPROCESS_FILE:
      // The flag may consist of more than one word, so it is split into separate arguments.
      av_split_option_words(cmd, td_preprocess_flag(g_last_phase));
      break;
    case PHASE_KIND_SYNTAX_ONLY:
      av_push_option(cmd, "-n");
      break;
    default:
      break;
  }
}

void drv_push_classic_fp_model_switches(argvec* cmd) {
  // Model, evaluation method and exception mode are independent options, each contributing at most
  // one switch: codes 1, 4 and 7 give "--fp:precise --fp:double --fp:except".
  if (opt_fp_model == k_fp_model_fast) {
    // The default level is written to the global, not just used here, so later readers of
    // g_fp_fast_level see the same "1" that went into "--fp:fast=1".
    if (g_fp_fast_level == nullptr) g_fp_fast_level = du_strdup("1");
    drv_push_joined(cmd, "--fp:fast=", g_fp_fast_level);
  }
  if (opt_fp_model == k_fp_model_precise) av_push_option(cmd, "--fp:precise");
  if (opt_fp_model == k_fp_model_strict) av_push_option(cmd, "--fp:strict");
  if (opt_fp_model_eval == k_fp_eval_double) av_push_option(cmd, "--fp:double");
  if (opt_fp_model_eval == k_fp_eval_extended) av_push_option(cmd, "--fp:extended");
  if (opt_fp_model_eval == k_fp_eval_source) av_push_option(cmd, "--fp:source");
  if (opt_fp_model_except == k_fp_except_on) av_push_option(cmd, "--fp:except");
  if (opt_fp_model_except == k_fp_except_off) av_push_option(cmd, "--fp:except-");
  if (g_target_word_size == WORD_SIZE_KIND_32) av_push_option(cmd, "--define_precise=3");
}

void drv_push_classic_fp_switches(argvec* cmd) {
  // Only the value 1 has an effect here, and it covers both float and double conversions.
  if (opt_ffloat_store == 1) {
    av_push_option(cmd, "--honor_f32_conversion=1");
    av_push_option(cmd, "--honor_f64_conversion=1");
  }
  // The table holds only the end of the name, so code 2 gives
  // "--fp_speculation=GLOB_FP_SPECULATION_SAFE".
  if (const char* name = entry(k_fp_speculation_names, opt_ffp_exception_behavior))
    drv_push_joined(cmd, "--fp_speculation=GLOB_FP_SPECULATION_", name);
  if (g_prec_div == 0) av_push_option(cmd, "--prec_div=0");
  // Code 3 gives "--Qpc80". A code outside 1 to 3 pushes nothing.
  if (const char* name = entry(k_x87_precision_names, opt_pc)) drv_push_joined(cmd, "--Qpc", name);
  // Flush-to-zero and contraction have a switch for on and one for off. A value that is neither 0
  // nor 1 stays off the command.
  if (opt_ftz == 1) av_push_option(cmd, "--flush_to_zero=1");
  if (opt_ftz == 0) av_push_option(cmd, "--flush_to_zero=0");
  if (opt_fma == 1) av_push_option(cmd, "--fp_contract=1");
  if (opt_fma == 0) av_push_option(cmd, "--fp_contract=0");
}

void drv_classic_fe_args(argvec* cmd, const char* source, const char* pp_output, input_kind kind) {
  (void)source;
  // Reads g_cxx_mode and opt_std in many places below, so both must already be set for this input.
  // Calls to this function belong between the two drv_cc1_std_save_restore calls of its builder.
  if (g_target_word_size == WORD_SIZE_KIND_64) av_push_option(cmd, "--target_wul2");
  // Assembly kinds are sorted out before the mapping and get no "--lang=".
  const char* lang = av_is_asm_kind(kind) ? nullptr : lang_name(drv_classic_lang_kind(kind));
  if (lang != nullptr) drv_push_joined(cmd, "--lang=", lang);
  drv_push_classic_pch_switches(cmd);
  // Preprocessing to standard output writes no file of its own.
  if (pp_output != nullptr && !(g_last_phase == PHASE_KIND_PREPROCESS && std::string_view(pp_output) == "-"))
    drv_push_joined(cmd, "-o", pp_output);
  // The target's own switches go in ahead of the macros and of the user's options, which follow
  // further down.
  av_append_all(cmd, &g_fe_target_switch_list);
  if (opt_kvlc == 1) push_compat_macros(cmd);
  if (opt_kvlc == 0) av_push_option(cmd, "-D__PURE_SYS_C99_HEADERS__");
  drv_push_predefined_macros(cmd);
  push_data_model_rows(cmd);
  // The 80-bit switch needs opt_align to be 0, while the 64-bit and 128-bit switches below do not
  // depend on it.
  if (opt_long_double == k_long_double_80 && opt_align == 0) av_push_option(cmd, "-_l");
  if (opt_align != 0 && g_target_word_size == WORD_SIZE_KIND_32) av_push_option(cmd, "-_3");
  if (const char* letter = call_convention_letter(opt_regcall)) drv_push_joined(cmd, "-_C", letter);
  av_push_option(cmd, "--has_new_stdarg_support");
  if (opt_align == 0) av_push_option(cmd, "-_a");
  if (opt_long_double == k_long_double_64) av_push_option(cmd, "-_N");
  if (opt_long_double == k_long_double_128) av_push_option(cmd, "-_Q");
  av_push_option(cmd, "-_b");
  // Code 4 yields two arguments, "-_t" and "-K", which is why the entry is split. Code 2 has an
  // empty entry to keep the positions of the later codes right.
  av_split_option_words(cmd, entry(k_strict_ansi_switches, opt_strict_ansi));
  av_split_option_words(cmd, entry(k_packing_switches, opt_Zp));
  drv_push_classic_phase_switch(cmd);
  push_gnu_version(cmd);
  av_push_option(cmd, g_wchar_fe_switch);
  av_push_option(cmd, g_wint_fe_switch);
  if (opt_fgnu_keywords == 0) av_push_option(cmd, "--gnu_no_keywords");
  if (opt_foperator_names == 0) av_push_option(cmd, "--no_alternative_tokens");
  if (opt_Wabi == 1) av_push_option(cmd, "--gnu_abi_warnings");
  if (opt_Wabi_tag == 1) av_push_option(cmd, "--warn_abi_tag");
  if (opt_Wabi_tag == 0) av_push_option(cmd, "--no_warn_abi_tag");
  if (opt_freg_struct_return == 1) av_push_option(cmd, "--gnu_reg_struct_return");
  if (opt_fpermissive == 1) av_push_option(cmd, "--gnu_permissive");
  if (opt_fgnu89_inline == 1) av_push_option(cmd, "--gcc89_inlining");
  if (opt_g_level == 5) av_push_option(cmd, "--dm=3");
  if (opt_fvisibility_inlines_hidden == 1) av_push_option(cmd, "--visibility-inlines-hidden");
  // Zero and negative values mean that no register count is passed.
  if (opt_mregparm > 0) push_number(cmd, "--regparm=", opt_mregparm);
  if (opt_mms_bitfields == 1) av_push_option(cmd, "--mms-bitfields");
  if (opt_fdollars_in_identifiers == 0) av_push_option(cmd, "--no_dollar");
  if (opt_fbuild_runtime) av_push_option(cmd, "--building_runtime");
  if (opt_qopenmp_threadprivate == k_threadprivate_compat) av_push_option(cmd, "--threadprivate_compat");
  // The version code is checked in C++ mode only, because the compatibility concerns the C++ ABI.
  if (g_cxx_mode && opt_fabi_version == k_abi_version_gpp32) av_push_option(cmd, "--gpp_compat32");
  push_cxx_rows(cmd);
  push_openmp_rows(cmd);
  if (opt_fasm_blocks) av_push_option(cmd, "--use_msasm");
  if (opt_restrict == 1) av_push_option(cmd, "--restrict");
  if (opt_fcommon == 0) av_push_option(cmd, "--no_common");
  if (opt_fcheck_new == 1) av_push_option(cmd, "--check_new");
  if (opt_fprotect_parens == 1) av_push_option(cmd, "--fence");
  push_dependency_rows(cmd);
  if (opt_H) av_push_option(cmd, "-H");
  // "Werror" takes precedence: when both options are set, only "-_x" is pushed.
  if (opt_Werror) {
    av_push_option(cmd, "-_x");
  } else if (opt_Werror_all) {
    av_push_option(cmd, "-_xa");
  }
  // The mode has to choose the function, since a standard of the other language would find no
  // switch there.
  av_push_option(cmd, g_cxx_mode ? cxx_std_switch(opt_std) : c_std_switch(opt_std));
  if (is_gnu_dialect(opt_std)) av_push_option(cmd, "--gnu_std");
  if (opt_fshort_enums) av_push_option(cmd, "--fshort-enums");
  if (g_code_output_mode != 1) td_push_fe_p_switch(cmd);
  if (opt_fuse_cxa_atexit == 0) av_push_option(cmd, "--use_atexit");
  if (opt_funsigned_char) av_push_option(cmd, "-u");
  if (opt_dD) av_push_option(cmd, "--dD");
  if (opt_dM) av_push_option(cmd, "--dM");
  if (opt_Wshorten_64_to_32) av_push_option(cmd, "-_G");
  if (opt_C) av_push_option(cmd, "-C");
  if (opt_V && g_fe_verbose_logo) av_push_option(cmd, "-v");
  if (opt_fno_for_scope) av_push_option(cmd, "--old_for_init");
  if (opt_fpascal_strings) av_push_option(cmd, "--pascal_strings");
  if (opt_trigraphs == 1) av_push_option(cmd, "--trigraphs");
  if (g_target_word_size == WORD_SIZE_KIND_64 && g_target_kind == TARGET_KIND_WINDOWS &&
      opt_inline_assembly)
    av_push_option(cmd, "--inline_assembly");
  if (opt_check_conversions) av_push_option(cmd, "--checkconversions");
  push_biendian_rows(cmd);
  if ((g_platform_mask & k_platform_biendian) && opt_Wformat_ios == 1 && opt_Wformat == 1)
    av_push_option(cmd, "--non_std_formats");
  drv_push_list_option(cmd, &opt_imacros, "--preinclude_macros", true);
  // Zero is a real depth and is passed on; only a negative value leaves the switch out.
  if (opt_ftemplate_depth >= 0) push_number_pair(cmd, "--pending_instantiations", opt_ftemplate_depth);
  av_push_option(cmd, "--multibyte_chars");
  if (opt_debug_expr_source_pos == 0 && opt_g && g_pgo_kind != PGO_KIND_PROF_USE_SAMPLING)
    av_push_option(cmd, "--no_expr_source_pos");
  if (opt_i_self_check) av_push_option(cmd, "--no_time_stamp");
  // Does more than append switches: it also records the diagnostic ids in g_fe_diag_items.
  drv_push_classic_diag_switches(cmd);
  drv_push_classic_fp_model_switches(cmd);
  drv_push_classic_fp_switches(cmd);
  if (opt_dfp == 1) av_push_option(cmd, "--decimal_floating_point");
  if (opt_dfp == 0) av_push_option(cmd, "--no_decimal_floating_point");
  if (opt_i_tendrak == 0) av_push_option(cmd, "--no_tendrak");
  // A second "--check_new" when it is on: the command carries it in both places.
  if (opt_fcheck_new == 1) av_push_option(cmd, "--check_new");
  if (opt_fcheck_new == 0) av_push_option(cmd, "--no_check_new");
  // The user's macro options come after the predefined ones pushed near the top, so they meet
  // those macros already defined.
  av_append_all(cmd, &opt_D);
  // The system headers are listed ahead of the user's own forced includes, so that those can rely
  // on what the system headers declare.
  drv_push_list_option(cmd, &g_system_preincludes, "--system_preinclude", true);
  drv_push_include_files(cmd, "--preinclude", true);
  drv_push_include_dirs(cmd, 1);
  if (opt_fthreadsafe_statics == 0) av_push_option(cmd, "--no_threadsafe_statics");
  av_push_option(cmd, opt_farray_notation == 1 ? "--array_section" : "--no_array_section");
  // Anything but 0 counts as on here, unlike the tri-states that need exactly 1.
  if (opt_simd != 0) {
    av_push_option(cmd, "--simd");
    av_push_option(cmd, "--simd_func");
  }
  push_offload_rows(cmd);
  push_target_os_rows(cmd);
}

void drv_build_classic_fe_command(argvec* cmd, const char* source, input_kind kind, const char* pp_output,
                                  const char* trace_source) {
  // Has to come first: the language name, the standard switch and the C++ rows are chosen from
  // g_cxx_mode.
  drv_set_cxx_mode_for_kind(kind);
  // Argument 0 opens the adjustment of the standard for this input and 1 at the end closes it. An
  // early return between the two would carry this input's standard into the next command.
  drv_cc1_std_save_restore(0);
  drv_classic_fe_args(cmd, source, pp_output, kind);
  opt_push_classic_fe_bool(cmd, source, trace_source);
  // Relies on the order of the phase codes: whatever is numbered up to PHASE_KIND_SYNTAX_ONLY
  // counts as ending before code generation.
  if (g_last_phase <= PHASE_KIND_SYNTAX_ONLY) av_push_option(cmd, "-mP1OPT_print_version=FALSE");
  av_append_all(cmd, &g_tool_options_cpp);
  drv_cc1_std_save_restore(1);
}
