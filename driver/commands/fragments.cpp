// Argument fragments shared by the command builders: option-and-value items, the predefined
// macros, the include directories, the relocation model and the optimiser's option groups.
#include "commands/fragments.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "options/options.h"
#include "support/argvects.h"
#include "support/files.h"
#include "support/paths.h"
#include "support/state.h"
#include "support/text.h"
#include "toolchain/banner.h"
#include "toolchain/gcc_toolchain.h"
#include "toolchain/host_setup.h"
#include "toolchain/install_roots.h"
#include "toolchain/llvm_triple.h"
#include "toolchain/probes.h"
#include "toolchain/setup.h"
#include "toolchain/system_includes.h"

// Builds pieces of compiler command lines by appending items to the caller's argvec, guided by the
// option and target globals. Those globals are read at the moment of each call, so they have to be
// settled first. The predefined macros run from the general ones through the standard and target
// macros to the processor's own list. Include directories are collected in search order, and the
// system ones pass through a temporary list that td_build_include_list completes. The optimiser
// groups share one small writer that decides whether "-mllvm" precedes each value.
int32_t g_source_language = 0;
uint8_t g_line_tables_only = 0;
argvec g_cpu_macros;
uint8_t g_device_ir_compile = 0;
char* g_output_dir = nullptr;
uint8_t g_inline_level_given = 0;
uint8_t g_debug_for_traceback = 0;
uint8_t g_loopopt_full = 0;
uint8_t g_opt_level_given = 0;
uint8_t g_unroll_at_o2 = 0;
uint8_t g_fbuiltin_given = 0;
uint8_t g_ip_off = 0;
uint8_t g_temp_object_names = 0;

namespace {

bool classic_family() { return g_driver_family == DRIVER_FAMILY_KIND_CLASSIC; }

bool non_empty(const char* text) { return text != nullptr && text[0] != '\0'; }

// The words of a + b, each one item.
void push_words_joined(argvec* cmd, const char* a, const char* b) {
  // Joining comes before splitting so that the prefix and the first word of the value end up in
  // one item, as in "-D__KORVA_COMPILER_BUILD_DATE=20240308".
  char* text = du_concat(a, b);
  av_split_option_words(cmd, text);
  du_free(text);
}

}  // namespace

// ---- Versions, dates and standards -----------------------------------------------------------

void drv_decode_gcc_version(int32_t version, gcc_version_parts* out) {
  // Minor and patch have one decimal digit each, while the major takes the rest: 485 gives 4, 8, 5
  // and "4.8.5", and 1120 gives 11, 2, 0 and "11.2.0".
  out->major = version / 100;
  out->minor = version % 100 / 10;
  out->patch = version % 10;
  out->text = std::to_string(out->major) + "." + std::to_string(out->minor) + "." +
              std::to_string(out->patch);
}

char* drv_build_date() {
  // The build identity may carry more than the date; only an 8-digit date is used.
  const char* identity = drv_build_date_text();
  // Counts the leading digits only. Exactly eight followed by other text still yields the date,
  // but a run of seven or nine digits falls back to the fixed one. Both ways return a new string
  // that the caller frees, as drv_push_std_macros does.
  const size_t digits = std::strspn(identity, "0123456789");
  return digits == 8 ? du_copy(std::string_view(identity, digits)) : du_strdup("20240308");
}

const char* drv_std_name(int32_t code) {
  // The position is the code, so a new standard has to be entered at its own number. Positions 0,
  // 1 and 11 have no name and give null just like a code outside the table; positions 2 and 3
  // share "c89".
  static const char* const k_names[] = {
      nullptr, nullptr,   "c89",   "c89",     "c90",   "gnu89",   "c99",   "gnu99",  "c11",
      "c17",   "c18",     nullptr, "gnu++98", "c++98", "c++03",   "gnu11", "gnu17",  "gnu18",
      "c++11", "gnu++11", "c++14", "gnu++14", "c++17", "gnu++17", "c++20", "gnu++20"};
  return code >= 0 && code < static_cast<int32_t>(std::size(k_names)) ? k_names[code] : nullptr;
}

bool drv_std_is_c(int32_t code) {
  // The range test relies on the codes from C11 to C18 being neighbours with no GNU dialect
  // between them. The GNU dialects answer false here, which strict_standard depends on.
  return code == STD_KIND_C89 || code == STD_KIND_C90 || code == STD_KIND_C99 ||
         (code >= STD_KIND_C11 && code <= STD_KIND_C18);
}

bool drv_std_is_strict_cxx(int32_t code) {
  switch (code) {
    case STD_KIND_CXX98:
    case STD_KIND_CXX03:
    case STD_KIND_CXX11:
    case STD_KIND_CXX14:
    case STD_KIND_CXX17:
    case STD_KIND_CXX20:
      return true;
    default:
      return false;
  }
}

int32_t drv_front_end_std() {
  const bool cxx = g_cxx_mode != 0;
  // The order of the tests is the precedence. "ansi" is turned into a concrete standard first,
  // then an explicit standard wins over the target's default and over opt_strict_ansi.
  if (opt_std == STD_KIND_ANSI) return cxx ? STD_KIND_CXX98 : STD_KIND_C89;
  if (opt_std != STD_KIND_NONE) return opt_std;
  // Windows defaults follow the MSVC version and never reach the GNU rules below. C compiles, and
  // C++ ones with a version below 7, get STD_KIND_NONE, so callers must be ready for a result that
  // names no standard.
  if (hu_is_windows_target()) {
    if (cxx && opt_msvc_version > 8) return STD_KIND_CXX14;
    if (cxx && (opt_msvc_version == 7 || opt_msvc_version == 8)) return STD_KIND_CXX11;
    return STD_KIND_NONE;
  }
  if (opt_strict_ansi == 1) return cxx ? STD_KIND_CXX98 : STD_KIND_C89;
  // C and C++ change their default at different versions: 485 gives gnu++98 and gnu89, 540 gives
  // gnu++98 but gnu11, and 600 gives gnu++14 and gnu11.
  if (cxx) return opt_gcc_version < 600 ? STD_KIND_GNUXX98 : STD_KIND_GNUXX14;
  return opt_gcc_version < 500 ? STD_KIND_GNU89 : STD_KIND_GNU11;
}

// ---- Items and lists -------------------------------------------------------------------------

void drv_push_joined(argvec* cmd, const char* prefix, const char* value) {
  av_push_option(cmd, du_concat(prefix, value));
}

void drv_push_option_value(argvec* cmd, const char* option, const char* value, bool hidden) {
  // A missing or empty value drops the option word as well; left alone, the option would take the
  // next argument on the command line as its value.
  if (!non_empty(value)) return;
  av_push_pair(cmd, option, value, hidden);
}

void drv_push_list_option(argvec* cmd, const argvec* list, const char* option, bool separate) {
  for (uint32_t i = 0; i < list->count; ++i) {
    // The two forms treat an empty item differently: the separate form skips it through
    // drv_push_option_value, while the joined form still pushes the bare option.
    if (separate) {
      drv_push_option_value(cmd, option, list->items[i]);
    } else {
      drv_push_joined(cmd, option, list->items[i]);
    }
  }
}

void drv_push_include_files(argvec* cmd, const char* option, bool separate) {
  drv_push_list_option(cmd, &opt_include, option, separate);
}

void drv_push_relocation_model(argvec* cmd) {
  // A request for PIC or for PIE selects "pic"; everything else states "static" outright, so a
  // model is named in either case.
  const bool pic = opt_pic_requested == 1 || opt_pie_requested == 1;
  drv_push_option_value(cmd, "-mrelocation-model", pic ? "pic" : "static");
}

const char* drv_dwarf_version_text(int32_t code) {
  static const char* const k_versions[] = {"2", "3", "4", "5"};
  // The codes are one less than the versions: 3 gives "4". Other codes give null, which
  // drv_push_option_value treats as nothing to push.
  return code >= 1 && code <= 4 ? k_versions[code - 1] : nullptr;
}

// ---- Predefined macros -----------------------------------------------------------------------

namespace {

// A strict standard ("ansi" among them) selects the strict entry of the target's macro texts.
bool strict_standard(int32_t code) {
  return code == STD_KIND_ANSI || drv_std_is_c(code) || drv_std_is_strict_cxx(code);
}

// The target's OS or architecture macro text of the dialect: 3 for a strict standard, else the
// conformance mode. Only the modes 1 to 3 have a text.
const char* dialect_macros(char* const* table) {
  // The standard outranks the conformance mode: strict C++17 reads entry 3 whatever
  // opt_strict_ansi holds, while gnu11 with mode 2 reads entry 2. Entry 0 is never read, since a
  // mode outside 1 to 3 returns null.
  const int32_t dialect = strict_standard(opt_std) ? 3 : opt_strict_ansi;
  return dialect >= 1 && dialect <= 3 ? table[dialect] : nullptr;
}

bool strict_ansi_macro() {
  // GNU compilers before 4.3 did not define it for C++11.
  if (opt_std == STD_KIND_CXX11) return opt_gcc_version >= 430;
  return strict_standard(opt_std) || opt_strict_ansi == 1 || opt_strict_ansi == 3;
}

// The inline semantics the front end applies, whose macro it predefines too: C99's for C from C99
// on, the GNU dialects and the default standard among them; GNU's before C99, with
// "fgnu89-inline" and for C++. A classic compile without a standard keeps the classic front end's
// own default, which inlines the GNU way.
bool stdc_inline() {
  if (g_cxx_mode || opt_fgnu89_inline == 1) return false;
  if (classic_family() && opt_std == STD_KIND_NONE) return false;
  // The resolved standard is needed because opt_std may be unset: outside Windows, a C compile
  // with version 485 resolves to gnu89 and gets GNU inlining, while 540 resolves to gnu11 and gets
  // C99's.
  const int32_t s = drv_front_end_std();
  return s != STD_KIND_C89 && s != STD_KIND_C90 && s != STD_KIND_GNU89;
}

void push_gnu_compat_macros(argvec* cmd) {
  av_push_option(cmd, "-D__NO_MATH_INLINES");
  av_push_option(cmd, "-D__NO_STRING_INLINES");
  if (opt_Ob == 0) av_push_option(cmd, "-D__NO_INLINE__");
  // Exactly one of the two inline macros is defined, since headers choose their "extern inline"
  // form by them.
  av_push_option(cmd, stdc_inline() ? "-D__GNUC_STDC_INLINE__" : "-D__GNUC_GNU_INLINE__");
  if (opt_O == OPT_LEVEL_KIND_O1) av_push_option(cmd, "-D__OPTIMIZE_SIZE__");
  if (strict_ansi_macro()) av_push_option(cmd, "-D__STRICT_ANSI__");
  if (opt_posix) av_push_option(cmd, "-D_POSIX_SOURCE");
  if (opt_fstack_protector == 4) av_push_option(cmd, "-D__SSP__");
  if (opt_gcc == 1) drv_push_gnuc_macros(cmd);
}

int64_t gxx_abi_version() {
  // The version test comes first, so nothing below applies before 3.4. Kind 2 then follows the GNU
  // version: 485 gives 1008, 540 gives 1009 and 600 gives 1010. Kind 4 and the default add
  // opt_abi_compat to 1000, so 11 gives 1011; -1 there means no compatibility level, and the two
  // kinds then differ, with 1002 and 1000.
  if (opt_gcc_version < 340 || opt_fabi_version == 3) return 102;
  const int64_t compat = opt_abi_compat;
  switch (opt_fabi_version) {
    case 1:
      return 999999;
    case 2:
      return opt_gcc_version < 520 ? 1008 : opt_gcc_version < 600 ? 1009 : 1010;
    case 4:
      return compat == -1 ? 1002 : compat + 1000;
    default:
      return compat == -1 ? 1000 : compat + 1000;
  }
}

void push_exception_macros(argvec* cmd) {
  // Outside C, any non-zero opt_fexceptions defines the macro; a plain C compile needs exactly 1,
  // so another non-zero value does not turn it on there. The _HAS_EXCEPTIONS=0 branch is only
  // tried when __EXCEPTIONS was not pushed.
  if ((g_source_language != 1 && opt_fexceptions != 0) || (opt_fexceptions == 1 && !g_cxx_mode)) {
    av_push_option(cmd, "-D__EXCEPTIONS=1");
  } else if (opt_maker_cxxlib()) {
    av_push_option(cmd, "-D_HAS_EXCEPTIONS=0");
  }
}

void push_windows_macros(argvec* cmd) {
  if (g_target_word_size == WORD_SIZE_KIND_64 && g_target_kind == TARGET_KIND_WINDOWS) {
    av_push_option(cmd, "-D_M_AMD64=100");
    av_push_option(cmd, "-D_M_X64=100");
    av_push_option(cmd, "-D_WIN64=1");
  } else if (classic_family()) {
    static const char* const k_ix86[] = {nullptr, "600", "300", "400", "500", "600", "700"};
    if (opt_m386 >= 1 && opt_m386 <= 6) push_words_joined(cmd, g_m_ix86_macro, k_ix86[opt_m386]);
    static const char* const k_ix86_fp[] = {"", "0", "1", "2"};
    if (opt_arch_fp >= 0 && opt_arch_fp <= 3)
      drv_push_joined(cmd, g_m_ix86_fp_macro, k_ix86_fp[opt_arch_fp]);
  }
  static const char* const k_runtime[] = {
      nullptr,    "-D_MT -D_DLL",   nullptr,  "-D_MT",          "-D_DEBUG -D_MT -D_DLL",
      "-D_DEBUG", "-D_DEBUG -D_MT", "-D_DLL", "-D_DEBUG -D_DLL"};
  // An entry can hold several options, so it is split into words: 4 becomes the three items
  // -D_DEBUG, -D_MT and -D_DLL.
  if (opt_runtime_library >= 1 && opt_runtime_library <= 8) {
    av_split_option_words(cmd, k_runtime[opt_runtime_library]);
  }
}

}  // namespace

void drv_push_predefined_macros(argvec* cmd) {
  av_push_option(cmd, "-D__CLANG__");
  av_push_option(cmd, "-D__clang__");
  if (g_integral_max_bits != nullptr)
    drv_push_joined(cmd, "-D_INTEGRAL_MAX_BITS=", g_integral_max_bits);
  if (opt_funsigned_char) {
    av_push_option(cmd, "-D_CHAR_UNSIGNED");
    if (opt_gcc_macro) av_push_option(cmd, "-D__CHAR_UNSIGNED__");
  }
  if (g_cxx_mode) {
    if (g_source_language != 1) av_split_option_words(cmd, g_cxx_unwind_macro);
    if (opt_frtti == 1) av_push_option(cmd, "-D_CPPRTTI");
    // A range test over the codes: it takes in the strict and GNU forms of C++11, C++14 and C++17,
    // and it holds only while those codes stay contiguous.
    if (opt_std >= STD_KIND_CXX11 && opt_std <= STD_KIND_GNUXX17)
      av_push_option(cmd, "-D__KORVA_CXX11_MODE__");
  }
  if (g_target_kind != TARGET_KIND_WINDOWS && !td_is_softcore_target()) {
    // The value must match the width of long: 32 bits in the X32 and LLP64 models, 64 bits in
    // LP64. Any other data model leaves the macro out.
    if (g_data_model == DATA_MODEL_KIND_X32 || g_data_model == DATA_MODEL_KIND_LLP64) {
      av_push_option(cmd, "-D__LONG_MAX__=2147483647L");
    } else if (g_data_model == DATA_MODEL_KIND_LP64) {
      av_push_option(cmd, "-D__LONG_MAX__=9223372036854775807L");
    }
  }
  if (classic_family()) {
    if (opt_long_double == 1) av_push_option(cmd, "-D__LONG_DOUBLE_64__");
    if (opt_long_double == 3) av_push_option(cmd, "-D__LONG_DOUBLE_128__");
  }
  av_push_option(cmd, "-D__QMSPP_");
  if (opt_pthread == 1) av_push_option(cmd, "-D_REENTRANT");
  if (opt_O != OPT_LEVEL_KIND_O0) av_push_option(cmd, "-D__OPTIMIZE__");
  if (opt_cxxlib == CXXLIB_KIND_MAKER_ECPP) av_push_option(cmd, "-D_ECPP=1");
  if (opt_gcc_macro) push_gnu_compat_macros(cmd);
  if (g_data_model == DATA_MODEL_KIND_LLP64) {
    av_push_option(cmd, "-D__LLP64__");
    av_push_option(cmd, "-D_LLP64");
  } else if (g_data_model == DATA_MODEL_KIND_LP64) {
    av_push_option(cmd, "-D__LP64__");
    av_push_option(cmd, "-D_LP64");
  }
  if (g_cxx_mode && opt_gcc_macro) {
    av_push_option(cmd, "-D_GNU_SOURCE=1");
    av_push_option(cmd, opt_Wdeprecated ? "-D__DEPRECATED=1" : "-U__DEPRECATED");
    av_push_option(cmd, "-D__GXX_WEAK__=1");
  }
  if (classic_family())
    drv_push_joined(cmd, "-D__GXX_ABI_VERSION=", std::to_string(gxx_abi_version()).c_str());
  if (!opt_traditional) {
    if (g_user_label_prefix != nullptr && !td_is_mcu_target()) {
      drv_push_joined(cmd, "-D__USER_LABEL_PREFIX__=", g_user_label_prefix);
    }
    // Nothing after the equals sign defines the macro as empty; without the sign, "-D" would
    // define it as 1.
    if (opt_gcc_macro) av_push_option(cmd, "-D__REGISTER_PREFIX__=");
  }
  // Any non-zero opt_frtti counts here, in C as well, whereas _CPPRTTI above needs C++ mode and
  // exactly 1.
  if (opt_frtti) av_push_option(cmd, "-D__KORVA_RTTI__");
  if (opt_strict_ansi == 1) av_push_option(cmd, "-D__KORVA_STRICT_ANSI__");
  if (opt_cxxlib == CXXLIB_KIND_MAKER) av_push_option(cmd, "-D__KORVA_CXXLIB_KVLC");
  push_exception_macros(cmd);
  drv_push_std_macros(cmd);
}

void drv_push_gnuc_macros(argvec* cmd) {
  // The LLVM family gets none of the version macros from here, even when opt_gcc is 1. For the
  // others, 1120 yields __GNUC__=11, __GNUC_MINOR__=2 and __GNUC_PATCHLEVEL__=0, and C++ mode adds
  // __GNUG__=11.
  if (g_driver_family == DRIVER_FAMILY_KIND_LLVM) return;
  gcc_version_parts v;
  drv_decode_gcc_version(opt_gcc_version, &v);
  if (g_cxx_mode) drv_push_joined(cmd, "-D__GNUG__=", std::to_string(v.major).c_str());
  drv_push_joined(cmd, "-D__GNUC__=", std::to_string(v.major).c_str());
  drv_push_joined(cmd, "-D__GNUC_MINOR__=", std::to_string(v.minor).c_str());
  drv_push_joined(cmd, "-D__GNUC_PATCHLEVEL__=", std::to_string(v.patch).c_str());
}

void drv_push_std_macros(argvec* cmd) {
  // opt_undef removes only the operating system's and the object format's macros; the
  // architecture's and the extra system macros below are still pushed.
  if (!opt_undef) {
    av_split_option_words(cmd, dialect_macros(g_os_macros));
    av_split_option_words(cmd, g_object_format_macros);
  }
  av_split_option_words(cmd, dialect_macros(g_arch_macros));
  av_split_option_words(cmd, g_extra_system_macros);
  if (hu_is_windows_target()) push_windows_macros(cmd);
  char* date = drv_build_date();
  push_words_joined(cmd, "-D__KORVA_COMPILER_BUILD_DATE=", date);
  du_free(date);
  if (g_pgo_kind == PGO_KIND_PROF_GEN) av_push_option(cmd, "-D_PGO_INSTRUMENT");
  if (classic_family() && opt_pic_requested == 1) {
    av_push_option(cmd, "-D__PIC__");
    av_push_option(cmd, "-D__pic__");
  }
  if (classic_family() && opt_openmp_on()) av_push_option(cmd, "-D_OPENMP=202011");
  if (g_offload_mode >= 3) av_push_option(cmd, "-D__KORVA_OFFLOAD");
  drv_push_target_macros(cmd);
  if (g_thread_tool_mode == THREAD_TOOL_MODE_KIND_ASSURE || opt_assure_pname_given) {
    av_push_option(cmd, "-D_ASSURE=200104");
    av_push_option(cmd, "-D_MORVET=200104");
  }
  // Every builder that predefines macros gets the processor's as well.
  av_append_all(cmd, &g_cpu_macros);
}

void drv_push_target_macros(argvec* cmd) {
  if (opt_gcc_macro) {
    // The codes are the ones that index k_ix86 in push_windows_macros, where 2, 3 and 4 select
    // 300, 400 and 500. Code 4 has two tuning names and defines both.
    if (opt_m386 == 2) av_push_option(cmd, "-D__tune_i386__");
    if (opt_m386 == 3) av_push_option(cmd, "-D__tune_i486__");
    if (opt_m386 == 4) {
      av_push_option(cmd, "-D__tune_i586__");
      av_push_option(cmd, "-D__tune_velmoric__");
    }
    if (td_is_softcore_target()) {
      for (const char* m :
           {"-DTARQ2", "-D__TARQ2", "-D_TARQ2_", "-Dtarq2", "-D__tarq2", "-D_tarq2_",
            "-Dtarq2_little_endian", "-D__tarq2_little_endian", "-D_tarq2_little_endian_"})
        av_push_option(cmd, m);
      const bool revision2 = (g_embedded_target_flags & k_embedded_softcore_r2) != 0;
      av_push_option(cmd, revision2 ? "-D_tarq2_arch_=2" : "-D_tarq2_arch_=1");
    }
  }
  if (classic_family() && opt_fcf_protection >= 2) {
    // shadow_stack and return: 2; branch_tracking and branch: 1; full: 3.
    static const char* const k_cet[] = {nullptr, nullptr, "2", "1", "2", "1", "3", "3"};
    // Bit 0 of __CET__ stands for branch tracking and bit 1 for the shadow stack, so full
    // protection is 3. The two null entries cannot be reached because the enclosing test starts at
    // 2.
    if (opt_fcf_protection <= 7) drv_push_joined(cmd, "-D__CET__=", k_cet[opt_fcf_protection]);
  }
}

// ---- Include directories ---------------------------------------------------------------------

namespace {

// Offers a directory to the list: pushed only when it exists (under the sysroot first).
void offer(argvec* list, const char* dir, int kind) {
  // Ignoring null and empty names lets the collectors pass on globals that may be unset, and the
  // null result of cxx_version_dir, without testing them first.
  if (non_empty(dir)) opt_push_include_dir_if_exists(list, dir, kind);
}

// Offers every entry of a ':'-list.
void offer_path_list(argvec* list, const char* dirs, int kind) {
  if (dirs == nullptr) return;
  const std::string all = dirs;
  // The last entry has no ':' after it, so the missing position is clamped to the length. For
  // "a:b" the pieces are 0 to 1 and 2 to 3, then start becomes 4 and the loop ends. Empty entries,
  // as in "a::b", are dropped by offer.
  for (size_t start = 0; start <= all.size();) {
    const size_t end = std::min(all.find(':', start), all.size());
    offer(list, all.substr(start, end - start).c_str(), kind);
    start = end + 1;
  }
}

void offer_joined(argvec* list, const char* dir, const char* name, int kind) {
  char* path = du_path_join(dir, name);
  offer(list, path, kind);
  du_free(path);
}

// New string: dir + "/c++/" + the GNU C++ header version, the installation's version directory
// when the full version is no directory; null without a version.
char* cxx_version_dir(const char* dir) {
  if (g_gcc_version == nullptr) return nullptr;
  const std::string base = std::string(dir) + "/c++/";
  std::string path = base + g_gcc_version;
  // Only the full version is tested. With version "11.4.0" and version directory "11", a missing
  // ".../c++/11.4.0" turns into ".../c++/11", which is returned unchecked because offer pushes
  // only directories that exist.
  if (!hu_is_directory(path.c_str()) && g_gcc_version_dir != nullptr)
    path = base + g_gcc_version_dir;
  return du_copy(path);
}

// The target's header directories before the system include list completes them.
void collect_target_include_dirs(argvec* list, int kind) {
  const bool classic = classic_family();
  // The host GNU compiler's configured target, for the multiarch directories.
  char* target = nullptr;
  // target stays null with the clang environment or without a GNU compiler in use, and the
  // multiarch steps below are then skipped. This function owns the string, so each way out has to
  // free it, the early return included.
  if (opt_use_clang_env != 1 && td_gcc_in_use()) {
    char* gcc = td_gcc_path();
    target = hu_gcc_configured_target(gcc, g_standalone_cache, g_target_word_size);
    du_free(gcc);
  }
  if (classic && opt_use_clang_env == 1) {
    if (g_clang_resource_dir != nullptr) {
      offer_joined(list, g_clang_resource_dir, "include", kind);
    } else {
      offer(list, "/usr/lib/clang/3.0/include", kind);
    }
  }
  offer(list, g_local_include_dir, kind);
  offer(list, g_gcc_lib_include_dir, kind);
  // NetBSD takes its system directory at this early place; the last branch below excludes NetBSD
  // so that the directory is not offered a second time.
  if (g_target_os_kind == TARGET_OS_KIND_NETBSD) {
    offer(list, g_system_include_dir, kind);
  } else if (classic && opt_gcc_include_dir != 0) {
    if (opt_use_clang_env != 1) offer(list, g_gcc_include_dir, kind);
    offer(list, g_gcc_include_fixed_dir, kind);
  }

  // Either test is enough, so only a target that is WINNT and has no Linux triple takes its
  // directories from the INCLUDE variable and leaves early.
  const bool linux_like =
      g_target.os == TRIPLE_OS_KIND_LINUX || g_target_os_kind != TARGET_OS_KIND_WINNT;
  if (!linux_like) {
    opt_push_include_path_list(list, std::getenv("INCLUDE"), kind);
    du_free(target);
    return;
  }
  if (classic && g_gcc_prefix != nullptr) offer_joined(list, g_gcc_prefix, "/include/", kind);
  // C++ compiles take the GNU C++ library's target headers from the multiarch directories too.
  const bool cxx_headers = g_cxx_mode && opt_i_cxxsys != 0;
  const bool is32 = g_target_word_size == WORD_SIZE_KIND_32;
  if (is32 && opt_sysroot == nullptr && g_cxx_header_root != nullptr) {
    char* multiarch = du_path_join(g_cxx_header_root, "i386-linux-gnu");
    offer(list, multiarch, kind);
    if (cxx_headers) {
      char* versioned = cxx_version_dir(multiarch);
      offer(list, versioned, kind);
      du_free(versioned);
    }
    du_free(multiarch);
  }
  if (non_empty(g_cxx_header_root) && cxx_headers) {
    offer(list, g_cxx_header_root, kind);
    if (target != nullptr) {
      char* multiarch = du_path_join(g_cxx_header_root, target);
      offer(list, multiarch, kind);
      if (char* versioned = cxx_version_dir(multiarch)) {
        // GNU multilib installations keep the 32-bit target headers in a "32" subdirectory of the
        // versioned one. It has to come first, or the search would find the 64-bit headers of the
        // same name.
        if (is32) offer_joined(list, versioned, "32", 1);
        offer(list, versioned, kind);
        du_free(versioned);
      }
      du_free(multiarch);
    }
  } else if (non_empty(g_system_include_dir) && g_target_os_kind != TARGET_OS_KIND_NETBSD) {
    offer(list, g_system_include_dir, kind);
    if (target != nullptr) offer_joined(list, g_system_include_dir, target, kind);
  }
  du_free(target);
}

}  // namespace

void drv_push_include_dirs(argvec* cmd, int kind) {
  // The order of the calls is the order on the command line, and so decides which of two headers
  // with the same name is found: the user's directories come before the libraries', those before
  // the system's, and opt_idirafter comes last.
  opt_push_include_dirs(cmd, &opt_iquote, 2);
  opt_push_include_dirs(cmd, &opt_I, 0);
  av_append_all(cmd, &g_B_include_dirs);
  drv_push_library_include_dirs(cmd);
  if (opt_nostdinc) {
    opt_push_include_dirs(cmd, &opt_isystem, 1);
  } else {
    drv_push_system_include_dirs(cmd, kind);
  }
  for (uint32_t i = 0; i < opt_iwithprefix.count; ++i) {
    const char* value = opt_iwithprefix.items[i];
    // A given prefix is joined as plain text and must bring its own separator: "/opt/gnu/" and
    // "include" give "-I/opt/gnu/include". The fallback joins paths under the GNU library
    // directory, and with neither of them no "-I" is pushed for the value.
    if (opt_iprefix != nullptr) {
      av_push_option(cmd, du_concat_free("-I", du_concat(opt_iprefix, value), 2));
    } else if (g_gcc_lib_dir != nullptr) {
      av_push_option(cmd, du_concat_free("-I", du_path_join(g_gcc_lib_dir, value), 2));
    }
  }
  drv_push_list_option(cmd, &opt_iwithprefix, "-iwithprefix", true);
  drv_push_list_option(cmd, &opt_iwithprefixbefore, "-iwithprefixbefore", true);
  opt_push_include_dirs(cmd, &opt_idirafter, 1);
}

void drv_push_system_include_dirs(argvec* cmd, int kind) {
  // Both branches fill this temporary list instead of the command, because td_build_include_list
  // needs the collected directories to make the final list from them. The list is released once
  // that is done.
  argvec collected{};
  if (g_standalone_cache != nullptr && g_standalone_cache_in_use) {
    char* gcc = td_gcc_path();
    char* dirs = hu_gnu_header_dirs(gcc, g_standalone_cache, g_target_word_size);
    opt_push_include_path_list(&collected, dirs, kind);
    du_free(dirs);
    du_free(gcc);
  } else {
    collect_target_include_dirs(&collected, kind);
  }
  td_build_include_list(&collected, cmd);
  av_free(&collected);
}

// The libraries' header directories belong to the installation: each is searched where it exists.
void drv_push_library_include_dirs(argvec* cmd) {
  // VxWorks leaves out the g_xardel_include_dir, g_xardelcp_include_dir and g_perf_headers_dir
  // directories; the vequan and zovet ones are offered there too. The second list also depends on
  // g_xardel_include_dir being set, although it does not read it.
  const bool vxworks = g_target_os_kind == TARGET_OS_KIND_VXWORKS;
  const bool primitives = g_xardel_include_dir != nullptr && !vxworks;
  if (primitives && (opt_xardel != 0 || opt_use_korva_optimized_headers)) {
    offer_path_list(cmd, g_xardel_include_dir, 0);
  }
  if (primitives && opt_xardel_crypto != 0) offer_path_list(cmd, g_xardelcp_include_dir, 0);
  if (opt_vequan != 0) offer_path_list(cmd, g_vequan_include_path, 0);
  if (opt_zovet) offer_path_list(cmd, g_zovet_include_dir, 0);
  if (opt_use_korva_optimized_headers && !vxworks) offer_path_list(cmd, g_perf_headers_dir, 0);
}

// ---- The optimiser's option groups -----------------------------------------------------------

namespace {

// The values of one group: after "-mllvm" for a front-end command, alone for the link step.
class llvm_values {
 public:
  // A null word makes the pair a value on its own, so the groups below need not know which command
  // they write to. The object only borrows cmd, which must outlive it.
  llvm_values(argvec* cmd, bool with_mllvm) : cmd_(cmd), word_(with_mllvm ? "-mllvm" : nullptr) {}
  void add(const char* value, bool hidden = false) const {
    drv_push_option_value(cmd_, word_, value, hidden);
  }
  // The std::string is usually a temporary that ends with the caller's statement, so a separate
  // copy goes on the command. String literals pick the overload above and are passed on as they
  // are.
  void add(const std::string& value) const { add(du_copy(value)); }
  void add_number(const char* prefix, int64_t number) const {
    add(prefix + std::to_string(number));
  }
  void add_bool(const char* prefix, uint8_t on) const {
    // Only 1 reads as true. A switch that was not given holds 255 and would come out as "false",
    // which is why the callers test for 255 first.
    add(std::string(prefix) + (on == 1 ? "true" : "false"));
  }

 private:
  argvec* cmd_;
  const char* word_;
};

// An "mllvm" value already chooses the loop optimiser's level.
bool loopopt_given() {
  for (uint32_t i = 0; i < opt_mllvm.count; ++i) {
    const char* v = opt_mllvm.items[i];
    // Matches "-loopopt=" with any level and the bare "-loopopt", but not a longer option name
    // such as "-loopopt-x". The items must not be null, as strncmp reads them unchecked.
    if (std::strncmp(v, "-loopopt=", 9) == 0 || std::strcmp(v, "-loopopt") == 0) return true;
  }
  return false;
}

// An OpenMP device compile for a SPIR target that keeps the loop optimiser and SIMD on.
bool spir_device_loopopt() {
  return hu_is_spir_target() && opt_fopenmp_target_loopopt == 1 && opt_fopenmp_target_simd == 1;
}

void push_branch_alignment(const llvm_values& values) {
  if (opt_malign_branch.count != 0) {
    std::string kinds;
    for (uint32_t i = 0; i < opt_malign_branch.count; ++i) {
      // The kinds go into one value: "jcc" and "fused" become "-x86-align-branch=jcc+fused".
      if (i != 0) kinds += '+';
      kinds += opt_malign_branch.items[i];
    }
    values.add("-x86-align-branch=" + kinds);
  }
  const bool within_32b = opt_mbranches_within_32B_boundaries == 1;
  if (within_32b) values.add("-x86-branches-within-32B-boundaries");
  // -1 means that no prefix size was given. The 32-byte boundary switch then brings its own size
  // of 5, while an explicit size wins: 3 gives 3, and 0 gives 0.
  if (within_32b && opt_mpad_max_prefix_size == -1) {
    values.add("-x86-pad-max-prefix-size=5");
  } else if (opt_mpad_max_prefix_size >= 0 || within_32b) {
    values.add_number("-x86-pad-max-prefix-size=", opt_mpad_max_prefix_size);
  }
  if (opt_malign_branch_boundary >= 0) {
    values.add_number("-x86-align-branch-boundary=", opt_malign_branch_boundary);
  }
}

void push_loopopt(const llvm_values& values, argvec* cmd, bool with_mllvm) {
  // A level already chosen through opt_mllvm is left alone, even when the full pipeline was asked
  // for. The exception is a SPIR device compile, which adds "-loopopt=1" regardless.
  const bool given = loopopt_given();
  if (g_loopopt_full && !given) {
    // The full pipeline's switch stays out of the command echo.
    values.add("-loopopt", true);
    drv_push_unless_cc1as(cmd, with_mllvm, "-floopopt-pipeline=full");
  } else if (spir_device_loopopt() || !given) {
    values.add("-loopopt=1");
    drv_push_unless_cc1as(cmd, with_mllvm, "-floopopt-pipeline=light");
  }
}

void push_vectorizer(const llvm_values& values) {
  if (opt_vec == 0 || td_is_mcu_target() || td_is_softcore_target()) {
    for (const char* v : {"-disable-hir-vec-dir-insert", "-enable-o0-vectorization=false",
                          "-vplan-driver=false", "-vplan-driver-hir=false"})
      values.add(v);
  }
  if (opt_qopt_assume_no_loop_carried_dep >= 0) {
    values.add_number("-hir-dd-test-assume-no-loop-carried-dep=",
                      opt_qopt_assume_no_loop_carried_dep);
  }
  // 255 marks these byte switches as not given, and the compiler's own default then stands. Once
  // given, 1 means "always" and any other value "never".
  if (opt_qopt_multiple_gather_scatter_by_shuffles != 255) {
    values.add(opt_qopt_multiple_gather_scatter_by_shuffles == 1 ? "-vplan-vls-level=always"
                                                                 : "-vplan-vls-level=never");
  }
  if (opt_qopt_dynamic_align != 255)
    values.add_bool("-vplan-enable-peeling=", opt_qopt_dynamic_align);
  if (opt_fvec_with_mask != 255)
    values.add_bool("-vplan-enable-masked-variant=", opt_fvec_with_mask);
  if (opt_fvec_peel_loops != 255)
    values.add_bool("-vplan-enable-vectorized-peel=", opt_fvec_peel_loops);
  if (opt_fvec_remainder_loops != 255) {
    values.add_bool("-vplan-enable-masked-vectorized-remainder=", opt_fvec_remainder_loops);
    values.add_bool("-vplan-enable-non-masked-vectorized-remainder=", opt_fvec_remainder_loops);
  }
}

void push_loop_limits(const llvm_values& values) {
  // One number sets all five limits: 4 gives "-unroll-max-count=4" and the same 4 in the others.
  // Values of 0 and 1 set no limit here.
  if (opt_O != OPT_LEVEL_KIND_O0 && opt_funroll_loops >= 2) {
    for (const char* prefix :
         {"-hir-general-unroll-max-factor=", "-hir-complete-unroll-loop-trip-threshold=",
          "-hir-unroll-and-jam-max-factor=", "-unroll-max-count=", "-unroll-full-max-count="})
      values.add_number(prefix, opt_funroll_loops);
  }
  if (opt_parallel_source_info >= 0)
    values.add_number("-parallel-source-info=", opt_parallel_source_info);
  if (opt_vec_threshold != -1) values.add_number("-vec-threshold=", opt_vec_threshold);
  // The two numberings run opposite ways: option value 1 becomes 2, and 2 becomes 1.
  if (opt_qopt_for_throughput == 1) values.add("-throughput-opt=2");
  if (opt_qopt_for_throughput == 2) values.add("-throughput-opt=1");
  if (opt_qoverride_limits) values.add("-hir-cost-model-throttling=0");
  if (opt_global_hoist == 0) values.add("-global-loads-unsafe");
}

void push_memory_hints(const llvm_values& values) {
  if (opt_qopt_streaming_stores == 3) values.add("-disable-hir-nontemporal-marking");
  if (opt_qopt_streaming_stores == 1) {
    values.add("-hir-nontemporal-cacheline-count=0");
    // An explicit opt_qopt_dynamic_align has already been written by push_vectorizer, so peeling
    // is switched on here only without one; otherwise the command could carry two contradictory
    // values.
    if (opt_qopt_dynamic_align == 255) values.add("-vplan-enable-peeling=true");
  }
  if (opt_opt_prefetch == 0) values.add("-disable-hir-prefetching");
  // Levels 1 and 2 add nothing and keep the defaults. From 3 on the thresholds are lifted, and
  // only level 5 adds indirect prefetching as well.
  if (opt_opt_prefetch >= 3) {
    for (const char* v :
         {"-hir-prefetching-num-cachelines-threshold=0",
          "-hir-prefetching-skip-num-memory-streams-check",
          "-hir-prefetching-trip-count-threshold=0", "-hir-prefetching-skip-non-modified-regions"})
      values.add(v);
    if (opt_opt_prefetch == 5) values.add("-hir-prefetching-enable-indirect-prefetching");
  }
  if (opt_opt_prefetch_distance >= 0) {
    values.add_number("-hir-prefetching-iteration-distance=", opt_opt_prefetch_distance);
  }
  if (opt_qopt_prefetch_loads_only) values.add("-hir-prefetching-loads-only");
}

// New string: the report file, named after the source (the link step's after "ipo_out") in the
// output directory when there is one.
char* report_file_name(const char* source, bool with_mllvm) {
  if (opt_qopt_report_file != nullptr) return du_strdup(opt_qopt_report_file);
  // The link step uses "ipo_out" even when a source is passed. For a front-end command,
  // "src/foo.c" with the output directory "out" gives "out/foo.c" as the name from which the
  // report file's is derived.
  char* base = du_basename_copy(with_mllvm && source != nullptr ? source : "ipo_out");
  char* name = non_empty(g_output_dir) ? du_path_join(g_output_dir, base) : du_strdup(base);
  char* file = hu_derive_name(name, ".optrpt", true, 1);
  du_free(name);
  du_free(base);
  return file;
}

}  // namespace

void drv_push_mllvm_opt_groups(argvec* cmd, const char* source, bool with_mllvm) {
  const llvm_values values(cmd, with_mllvm);
  // Both the front end and the link step get these values, except a SPIR device compile that keeps
  // the loop optimiser on. Level 0 or below leaves the whole group out.
  if (opt_opt_mem_layout_trans > 0 && !spir_device_loopopt()) {
    for (const char* v : {"-enable-dtrans", "-enable-npm-dtrans"}) values.add(v);
    values.add_number("-dtrans-mem-layout-level=", opt_opt_mem_layout_trans);
    for (const char* v : {"-dtrans-outofboundsok=false", "-dtrans-usecrulecompat=true",
                          "-dtrans-inline-heuristics=true", "-dtrans-partial-inline=true",
                          "-irmover-type-merging=false", "-spill-freq-boost=true"})
      values.add(v);
  }
  push_branch_alignment(values);
  drv_push_opt_report_opts(cmd, source, with_mllvm);
  push_loopopt(values, cmd, with_mllvm);
  if (opt_qopt_matmul != 1) values.add("-disable-hir-generate-vequan-call");
  push_vectorizer(values);
  push_loop_limits(values);
  push_memory_hints(values);
}

void drv_push_opt_report_opts(argvec* cmd, const char* source, bool with_mllvm) {
  if (!opt_fsave_optimization_record) return;
  const llvm_values values(cmd, with_mllvm);
  values.add("-korva-opt-report-emitter=ir");
  values.add("-enable-ra-report");
  const int32_t level = opt_qopt_report;
  // A level outside 0 to 3 stops here, after the two general report switches, and so keeps the
  // tables below from being read out of bounds. Level 2 selects "medium" and the mask 0x2819;
  // level 0 still names a report file.
  if (level < 0 || level > 3) return;
  static const char* const k_level_names[] = {"none", "low", "medium", "high"};
  static const unsigned k_inline_masks[] = {0x19, 0x19, 0x2819, 0xf859};
  values.add(std::string("-korva-opt-report=") + k_level_names[level]);
  values.add(std::string("-korva-ra-spillreport=") + k_level_names[level]);
  char mask[16];
  std::snprintf(mask, sizeof mask, "0x%x", k_inline_masks[level]);
  values.add(std::string("-inline-report=") + mask);
  char* file = report_file_name(source, with_mllvm);
  values.add(std::string("-korva-opt-report-file=") + file);
  // Can be freed now because the std::string built above holds its own copy of the text.
  du_free(file);
}

void drv_push_unless_cc1as(argvec* cmd, bool with_mllvm, const char* argument) {
  // The test sees only what is already on the command, so "-cc1as" has to be pushed before the
  // option groups for the argument to be held back.
  if (with_mllvm && av_lacks(cmd, "-cc1as")) av_push_option(cmd, argument);
}
