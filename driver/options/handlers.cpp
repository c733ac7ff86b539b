// Generic option handlers: bytes, integers, texts and exclusive choices stored into the row's
// variables, the optimisation-level and "fast" options, and the keyword lookup they share.
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include "glob_cpu_info_drv.h"
#include "options/cpu.h"
#include "options/inputs.h"
#include "options/options.h"
#include "options/target_settings.h"
#include "support/host_cpu.h"
#include "support/process.h"
#include "support/state.h"
#include "support/text.h"

namespace {

// The caller passes its own __LINE__, so the message points at the check that failed. Being
// noreturn, it lets callers go on without a fallback path.
[[noreturn]] void options_assert(int line) {
  du_fatal_internal(msg_id::assert_msg_format, "options", line);
}

// Rows of the choice handlers keep an int32_t code behind secondary_var and the spelling behind
// primary_var. Other handlers cast the same two pointers to bytes, integers or lists, and nothing
// checks the type, so a row must be paired with a handler that agrees with its variables.
int32_t* code_var(const option_row& r) { return static_cast<int32_t*>(r.secondary_var); }
char** text_var(const option_row& r) { return static_cast<char**>(r.primary_var); }

// The row name followed by the separator of this call, when there was one.
std::string spelling_of(const option_row& r) {
  // With the name "ipo" and the separator '=' the result is "ipo="; a separator of 0 adds nothing.
  // The value is appended by the caller.
  std::string s = r.name;
  if (g_option_separator != 0) s += g_option_separator;
  return s;
}

// One leading '=' or ':' of an attached value belongs to the option, not to the value.
const char* skip_attached_separator(const option_row& r, const char* value) {
  // Exactly one character is dropped, so "==x" becomes "=x". The value must not be null, which is
  // why callers replace null by an empty text or test it first; other argument kinds keep a
  // leading '=' or ':'.
  if ((r.arg_kind == OPTION_ARG_KIND_OPT_ATTACHED || r.arg_kind == OPTION_ARG_KIND_REQ_ATTACHED) &&
      (value[0] == '=' || value[0] == ':'))
    return value + 1;
  return value;
}

char* heap_copy(const std::string& s) { return du_strdup(s.c_str()); }

}  // namespace

option_handler_status opt_h_noop(const char*, int) { return OPTION_HANDLER_STATUS_OK; }

// The byte comes from the row, not from the command line, so an "on" row and an "off" row can
// share this handler and the variable, differing in their parameter alone.
option_handler_status opt_h_set_byte(const char*, int row) {
  const option_row& r = opt_row_of(row);
  *static_cast<uint8_t*>(r.primary_var) = static_cast<uint8_t>(r.param & 0xff);
  return OPTION_HANDLER_STATUS_OK;
}

// No value turns the byte on and "-" turns it off. "-abc" also turns it off, but warns about the
// extra text.
option_handler_status opt_h_dash_toggle(const char* value, int row) {
  const option_row& r = opt_row_of(row);
  uint8_t* var = static_cast<uint8_t*>(r.primary_var);
  if (value == nullptr || value[0] == '\0') {
    *var = 1;
    return OPTION_HANDLER_STATUS_OK;
  }
  // Text that does not start with '-' should not reach this handler, so it counts as an internal
  // error and not as a user mistake.
  if (value[0] != '-') options_assert(__LINE__);
  *var = 0;
  if (value[1] == '\0') return OPTION_HANDLER_STATUS_OK;
  du_cmdline_warning(msg_id::extra_text_after_toggle_str1_ignored, "-", r.name);
  return OPTION_HANDLER_STATUS_WARNING_GIVEN;
}

// Stores nothing; it just warns, rebuilding the option in the form its argument kind allows so
// that the user recognises it.
option_handler_status opt_h_unsupported_value(const char* value, int row) {
  const option_row& r = opt_row_of(row);
  const char* v = value != nullptr ? value : "";
  const bool spaced = r.arg_kind == OPTION_ARG_KIND_KEYWORD_EITHER ||
                      r.arg_kind == OPTION_ARG_KIND_KEYWORD_PREFIX_EITHER;
  const bool joined = r.arg_kind == OPTION_ARG_KIND_KEYWORD_ATTACHED ||
                      r.arg_kind == OPTION_ARG_KIND_KEYWORD_PREFIX_ATTACHED;
  // The "either" kinds are shown with a space before the value and the attached keyword kinds with
  // '='. Any other kind, or an empty value, goes to the message that takes no separator.
  if (v[0] != '\0' && (spaced || joined))
    du_cmdline_warning(msg_id::arch_option_not_supported, "-", r.name, spaced ? " " : "=", v);
  else
    du_cmdline_warning(msg_id::ext_inst_option_str_not_supported, "-", r.name, v);
  return OPTION_HANDLER_STATUS_WARNING_GIVEN;
}

// Matches any unambiguous beginning of a keyword, ignoring case and treating '-' as '_'. In the
// list of opt_h_keyword_list "jc" gives 2 for "jcc", while "j" fits both "jcc" and "jmp" and is
// reported as ambiguous. Returns -1 when nothing fits.
int opt_keyword_index(const char* text, int row, const char* const* list, int count) {
  if (count <= 0) return -1;
  std::string folded = text != nullptr ? text : "";
  // Just the typed text is folded, so list entries have to be written with '_' where a user may
  // type '-'.
  for (char& c : folded)
    if (c == '-') c = '_';
  int found = -1;
  for (int i = 0; i < count; ++i) {
    const char* entry = list[i];
    if (entry == nullptr) continue;
    if (hu_strncasecmp(folded.c_str(), entry, folded.size()) != 0) continue;
    const bool exact = std::strlen(entry) == folded.size();
    // This test comes before the exact one: a second hit is reported even if it is exact. A
    // keyword that is the beginning of a longer one must therefore stand before it in the list,
    // where it returns at once.
    if (found >= 0)
      du_cmdline_error(msg_id::ambiguous_argument_specified, text, "-", opt_row_of(row).name);
    if (exact) return i;
    found = i;
  }
  return found;
}

// Checks each comma item against the fixed keywords and appends it to the argvec behind
// primary_var. The item goes in as typed, not as the full keyword: "ind" is accepted for
// "indirect" and stays "ind".
option_handler_status opt_h_keyword_list(const char* value, int row) {
  // Slot 0 is null and skipped by the lookup, so matches have indexes 1 to 6. The count 7 passed
  // below includes that slot and must follow any change of the list.
  static const char* const k_branch_kinds[] = {nullptr, "fused", "jcc", "jmp", "ret", "call", "indirect"};
  const option_row& r = opt_row_of(row);
  argvec items;
  av_init(&items);
  opt_split_list(&items, ',', value != nullptr ? value : "", false);
  for (uint32_t i = 0; i < items.count; ++i) {
    const char* item = items.items[i];
    if (opt_keyword_index(item, row, k_branch_kinds, 7) < 0)
      du_cmdline_error(msg_id::unknown_argument_for_option, item, "-", r.name);
    av_push(static_cast<argvec*>(r.primary_var), item, INPUT_KIND_DRIVER_OPTION);
  }
  av_free(&items);
  return OPTION_HANDLER_STATUS_OK;
}

namespace {

// What an integer row's parameter holds: byte 0 the exclusive upper bound (0 for none), byte 1 the
// has-default flag, bytes 2-3 the signed default; the variable is the row's primary one.
struct int_row_param {
  int32_t* var;
  int32_t bound;
  bool has_default;
  int32_t dflt;
};

// A parameter of 0x00020104 unpacks to bound 4, has-default 1 and default 2. The int16_t cast
// keeps the sign, so 0xffff0100 means no bound and a default of -1. Without the flag the default
// is 0, whatever the upper bytes hold.
int_row_param int_param_of(const option_row& r) {
  const bool has_default = ((r.param >> 8) & 0xff) != 0;
  return {static_cast<int32_t*>(r.primary_var), static_cast<int32_t>(r.param & 0xff), has_default,
          has_default ? static_cast<int16_t>(r.param >> 16) : 0};
}

}  // namespace

// With bound 4 and default 2, "3" stores 3, while "7" and "3x" warn and store 2. Without the
// default flag "3x" keeps 3 and warns about the "x". The variable is written on every path, so a
// caller may read it afterwards.
option_handler_status opt_h_int(const char* value, int row) {
  const option_row& r = opt_row_of(row);
  const int_row_param p = int_param_of(r);
  int32_t* var = p.var;
  const int32_t bound = p.bound;
  const bool has_default = p.has_default;
  const int32_t dflt = p.dflt;
  if (value == nullptr || value[0] == '\0') {
    *var = dflt;
    return OPTION_HANDLER_STATUS_OK;
  }
  char* rest = nullptr;
  errno = 0;
  // Values beyond 32 bits keep their low 32 bits.
  const int32_t n = static_cast<int32_t>(static_cast<uint32_t>(std::strtol(value, &rest, 0)));
  // Negative numbers are refused even when the row has no bound; opt_h_int_signed is the variant
  // that lets them through.
  const bool in_range = n >= 0 && (bound == 0 || n < bound);
  if (!in_range) {
    du_cmdline_warning(msg_id::invalid_value_int1_for_option2_assuming_int3, n, "-", r.name, dflt);
    *var = dflt;
    return OPTION_HANDLER_STATUS_WARNING_GIVEN;
  }
  if (rest[0] == '\0') {
    *var = n;
    return OPTION_HANDLER_STATUS_OK;
  }
  // Text with no digits also ends up here, since strtol then yields 0 and leaves rest at the start
  // of the value: "abc" stores the default if there is one, else 0.
  if (has_default) {
    du_cmdline_warning(msg_id::invalid_value_str1_for_option2_assuming_int3, rest, "-", r.name, dflt);
    *var = dflt;
  } else {
    du_cmdline_warning(msg_id::extra_text_str1_ignored_in_option2, rest, "-", r.name);
    *var = n;
  }
  return OPTION_HANDLER_STATUS_WARNING_GIVEN;
}

// Lets opt_h_int parse and store first, then demands a power of two of at least 16. The number is
// already in the variable when the error is raised.
option_handler_status opt_h_malign_branch_boundary(const char* value, int row) {
  const option_handler_status status = opt_h_int(value, row);
  // After a warning the variable holds a substitute or a truncated reading the user has been told
  // about, so it is not checked a second time.
  if (status == OPTION_HANDLER_STATUS_WARNING_GIVEN) return status;
  const int32_t v = *static_cast<int32_t*>(opt_row_of(row).primary_var);
  // v & (v - 1) clears the lowest set bit, leaving 0 for powers of two: 32 & 31 is 0 and passes,
  // 48 & 47 is 32 and fails. An absent value is checked too, through the row's default.
  if (v <= 15 || (v & (v - 1)) != 0)
    du_cmdline_error(msg_id::invalid_argument_for_option1, "-", opt_row_of(row).name);
  return OPTION_HANDLER_STATUS_OK;
}

namespace {

// Stores the row's code and its spelling (row name + value); warns about an overridden choice
// when asked to. The spelling names the option in later messages.
option_handler_status store_choice(const char* value, int row, bool warn) {
  const option_row& r = opt_row_of(row);
  const int32_t code = static_cast<int32_t>(r.param);
  // Code 0 is kept free for "no choice", so a choice row with parameter 0 is an error in the
  // option table.
  if (code == 0) options_assert(__LINE__);
  const std::string spelling = spelling_of(r);
  const char* v = value != nullptr ? value : "";
  char** text = text_var(r);
  int32_t* codev = code_var(r);
  option_handler_status status = OPTION_HANDLER_STATUS_OK;
  // A non-null spelling marks that a choice was made before. Repeating the same code is silent
  // even if the value differs. The test has to precede the stores below, which replace the old
  // spelling the message quotes.
  if (warn && *text != nullptr && *codev != code) {
    du_cmdline_warning(msg_id::overriding_option1_with_option2arg3, "-", *text, "-", spelling.c_str(), v);
    status = OPTION_HANDLER_STATUS_WARNING_GIVEN;
  }
  *codev = code;
  *text = heap_copy(spelling + v);
  // Takes the address of the code variable, not the code, so it has to come after the stores.
  opt_after_choice(codev);
  return status;
}

}  // namespace

// The usual way to store a choice. Many handlers below call it first and then adjust the settings
// that depend on the choice.
option_handler_status opt_h_choice(const char* value, int row) { return store_choice(value, row, true); }

// Same store as opt_h_choice, but a later choice replaces the earlier one without a warning.
option_handler_status opt_store_choice_quiet(const char* value, int row) {
  return store_choice(value, row, false);
}

// In the host and final passes of the LLVM family the option is accepted and dropped, so the
// language variables keep what they had.
option_handler_status opt_h_x_language(const char* value, int row) {
  if (g_driver_family == DRIVER_FAMILY_KIND_LLVM &&
      (g_pass_state == PASS_STATE_KIND_HOST || g_pass_state == PASS_STATE_KIND_FINAL))
    return OPTION_HANDLER_STATUS_OK;
  return opt_store_choice_quiet(value, row);
}

// The last level wins, with a remark instead of a warning when it replaces a different one. Ox and
// O2 are the exception: given in either order, they end up as O2.
option_handler_status opt_h_opt_level(const char*, int row) {
  const option_row& r = opt_row_of(row);
  const int32_t code = static_cast<int32_t>(r.param);
  if (code == 0) options_assert(__LINE__);
  const int32_t previous = opt_O;
  option_handler_status status = OPTION_HANDLER_STATUS_OK;
  // "Ox" and "O2" ("O") overwrite each other silently.
  const bool ox_o2_pair = (previous == OPT_LEVEL_KIND_OX && code == OPT_LEVEL_KIND_O2) ||
                          (previous == OPT_LEVEL_KIND_O2 && code == OPT_LEVEL_KIND_OX);
  // opt_O alone cannot tell a default from a given level. The spelling can: while it is null no
  // level option was stored, and nothing is reported as overridden.
  if (opt_O_spelling != nullptr && previous != code && !ox_o2_pair) {
    du_cmdline_remark_quiet(msg_id::overriding_option1_with_option2, "-", opt_O_spelling, "-", r.name);
    status = OPTION_HANDLER_STATUS_REMARK_GIVEN;
  }
  // Ox after O2 changes neither the level nor its spelling, so later messages still name the O2
  // option.
  if (!(code == OPT_LEVEL_KIND_OX && previous == OPT_LEVEL_KIND_O2)) {
    opt_O = code;
    opt_O_spelling = du_strdup(r.name);
  }
  // The table is indexed by the OPT_LEVEL_KIND value, so a change of that enumeration must be
  // matched here. It reads opt_O and not code, because an Ox after O2 was just ignored. Levels
  // outside O0 to O3 leave opt_llvm_opt_level alone.
  if (g_driver_family == DRIVER_FAMILY_KIND_LLVM) {
    static const int32_t k_llvm_level[] = {0, 1, 6, 3, 7, 8};
    if (opt_O >= OPT_LEVEL_KIND_O0 && opt_O <= OPT_LEVEL_KIND_O3)
      opt_llvm_opt_level = k_llvm_level[opt_O];
  }
  return status;
}

option_handler_status opt_h_Os(const char* value, int row) {
  const option_handler_status status = opt_h_choice(value, row);
  if (g_driver_family == DRIVER_FAMILY_KIND_LLVM) opt_llvm_opt_level = 2;
  return status;
}

// A choice whose code is fixed at 2, whatever the row's parameter says. It stores by itself
// instead of through store_choice, so opt_after_choice is not called.
option_handler_status opt_h_pgo_choice(const char* value, int row) {
  const option_row& r = opt_row_of(row);
  std::string spelling = spelling_of(r);
  if (value != nullptr) spelling += value;
  char** text = text_var(r);
  int32_t* kind = code_var(r);
  option_handler_status status = OPTION_HANDLER_STATUS_OK;
  if (*text != nullptr && *kind != 2) {
    du_cmdline_warning(msg_id::overriding_option1_with_option2, "-", *text, "-", spelling.c_str());
    status = OPTION_HANDLER_STATUS_WARNING_GIVEN;
  }
  *kind = 2;
  *text = heap_copy(spelling);
  return status;
}

// A missing value is stored as an empty text, so the variable is written each time the option is
// used.
option_handler_status opt_h_string(const char* value, int row) {
  const option_row& r = opt_row_of(row);
  *text_var(r) = du_strdup(skip_attached_separator(r, value != nullptr ? value : ""));
  return OPTION_HANDLER_STATUS_OK;
}

// Here secondary_var is a single byte, not the int32_t code of the choice rows. Without a value
// just this flag changes, and a text from an earlier use stays.
option_handler_status opt_h_string_flag(const char* value, int row) {
  const option_row& r = opt_row_of(row);
  *static_cast<uint8_t*>(r.secondary_var) = static_cast<uint8_t>(r.param & 0xff);
  if (value != nullptr && value[0] != '\0') *text_var(r) = du_strdup(skip_attached_separator(r, value));
  return OPTION_HANDLER_STATUS_OK;
}

// Sets the floating-point switches as one group. The second argument matters just when turning on:
// it adds the denormal mode and picks the Fortran level text. Apart from Fortran, the model code
// is left to the caller.
void opt_set_fast_fp_math(bool on, bool very_fast) {
  if (on) {
    opt_fhonor_infinities = 0;
    opt_fhonor_nans = 0;
    opt_fmath_errno = 0;
    opt_fassociative_math = 1;
    opt_freciprocal_math = 1;
    g_fp_signed_zeros = 0;
    g_fp_strict = 0;
    g_fp_rounding_math = 0;
    opt_ffp_contract = 1;
    if (very_fast) opt_fdenormal_fp_math = du_strdup("preserve-sign,preserve-sign");
    if (g_language == LANGUAGE_KIND_FORTRAN) {
      opt_fp_model = 3;
      g_fp_fast_level = du_strdup(very_fast ? "very_fast" : "fast");
    }
    return;
  }
  opt_fhonor_infinities = 1;
  opt_fhonor_nans = 1;
  opt_fmath_errno = 255;
  opt_fassociative_math = 0;
  opt_freciprocal_math = 0;
  g_fp_signed_zeros = 1;
  g_fp_strict = 0;
  g_fp_rounding_math = 0;
  opt_ffp_contract = 0;
  opt_fdenormal_fp_math = nullptr;
}

// Every variant sets O3 and the fast model. Code 1 adds whole-program optimisation, static linking
// and tuning for the host CPU.
option_handler_status opt_h_fast(const char*, int row) {
  const int32_t which = static_cast<int32_t>(opt_row_of(row).param);
  opt_fast = which;
  opt_O = OPT_LEVEL_KIND_O3;
  if (g_driver_family == DRIVER_FAMILY_KIND_LLVM) opt_llvm_opt_level = 8;
  if (which == 1) {
    if (g_driver_family == DRIVER_FAMILY_KIND_LLVM) {
      // A Windows target links with lld, taken from the front end's directory unless a linker
      // directory was given.
      if (hu_is_windows_target()) {
        opt_fuse_ld = 4;
        g_linker_tool = du_strdup("lld-link");
        // A linker directory given by the user takes precedence over the front end's.
        if (g_linker_dir_given == 0) g_linker_dir = g_frontend_dir;
      }
      opt_flto = LTO_KIND_FULL;
    } else {
      opt_ipo_wp = 1;
      opt_ipo_count = 0;
    }
    opt_static = 1;
    // Level 0 means there is no host level to tune for: the CPU names and the tune id keep their
    // values and opt_fast_given is set instead.
    const int level = hd_host_isa_level(0);
    if (level != 0) {
      const bool maker = hd_is_maker_cpu() != 0;
      opt_fast_given = 0;
      opt_advanced_optim = maker ? 1 : 0;
      // One of the two names is set and the other cleared, so a name left by an earlier option
      // cannot stand beside the new one.
      g_cpu_x_name = maker ? du_strdup("host") : nullptr;
      g_cpu_march_name = maker ? nullptr : du_strdup("native");
      g_cpu_tune_id = opt_host_cpu_id(level);
    } else {
      opt_fast_given = 1;
    }
  }
  // 255 marks a value nobody has set; a division precision chosen before this option survives.
  if (g_prec_div == 255) g_prec_div = 0;
  opt_fp_model = 3;
  if (g_driver_family == DRIVER_FAMILY_KIND_LLVM) opt_set_fast_fp_math(true, true);
  g_fp_fast_level = du_strdup(g_language == LANGUAGE_KIND_FORTRAN ? "very_fast" : "2");
  return OPTION_HANDLER_STATUS_OK;
}

// Writes the model directly, without store_choice, so no override warning is given and the stored
// model spelling stays. The accuracy attribute is joined to the existing ones, not put in their
// place.
option_handler_status opt_h_fp_model_consistent(const char*, int row) {
  *static_cast<uint8_t*>(opt_row_of(row).primary_var) = 1;
  opt_fp_model = 1;
  opt_fkvmf_attr = du_join_quoted("arch-consistency:true", opt_fkvmf_attr, false);
  opt_fma = 0;
  return OPTION_HANDLER_STATUS_OK;
}

// The first letter of the row name is not compared, so spellings that differ just there behave
// alike; any other name is accepted without effect. No value or "true" sets the flag and "false"
// clears it. Other text is added to the list and leaves the flag on.
option_handler_status opt_h_fkvmf_use_tesvar(const char* value, int row) {
  const option_row& r = opt_row_of(row);
  if (std::strcmp(r.name + 1, "kvmf-use-tesvar") != 0) return OPTION_HANDLER_STATUS_OK;
  uint8_t* flag = static_cast<uint8_t*>(r.primary_var);
  *flag = 1;
  if (value == nullptr || value[0] == '\0' || std::strcmp(value, "true") == 0) return OPTION_HANDLER_STATUS_OK;
  if (std::strcmp(value, "false") == 0) {
    *flag = 0;
    return OPTION_HANDLER_STATUS_OK;
  }
  opt_fkvmf_use_tesvar_list = du_join_quoted(value, opt_fkvmf_use_tesvar_list, false);
  return OPTION_HANDLER_STATUS_OK;
}

// Unlike opt_keyword_index it prints nothing and takes the first entry that matches, without
// looking for a second one. The result is -1 for no match.
int opt_keyword_index_quiet(const char* text, const char* const* list, int count) {
  if (count < 1) return -1;
  for (int i = 0; i < count; ++i) {
    if (list[i] == nullptr) continue;
    char* t = const_cast<char*>(text);
    if (!opt_keyword_equal(&t, list[i], true)) continue;
    du_free(t);  // the folded copy
    return i;
  }
  return -1;
}

option_handler_status opt_h_i_offload_arch(const char* value, int row) {
  static const char* const k_llvm_arches[] = {"", "zasp2"};
  static const char* const k_classic_arches[] = {"", "zvk"};
  const option_row& r = opt_row_of(row);
  const char* v = skip_attached_separator(r, value != nullptr ? value : "");
  // A list of architectures is not taken here.
  if (std::strchr(v, ',') != nullptr) return OPTION_HANDLER_STATUS_OK;
  const std::string spelling = spelling_of(r);
  option_handler_status status = OPTION_HANDLER_STATUS_OK;
  // Must run before either branch stores a new value, since the message shows the old one.
  if (opt_i_offload_arch != nullptr && std::strcmp(opt_i_offload_arch, v) != 0) {
    du_cmdline_warning(msg_id::overriding_option1arg2_with_option3arg4, "-", spelling.c_str(), opt_i_offload_arch, "-",
                       spelling.c_str(), v);
    status = OPTION_HANDLER_STATUS_WARNING_GIVEN;
  }
  // Cleared on each use, so that an earlier acceptance does not outlive a later value that is
  // refused. It is set again below for an accepted classic architecture alone.
  g_offload_arch_given = 0;
  argvec items;
  av_init(&items);
  if (g_driver_family == DRIVER_FAMILY_KIND_LLVM) {
    // The value is stored before its items are checked, so an unknown architecture draws a warning
    // but is kept.
    opt_i_offload_arch = du_strdup(v);
    opt_split_list(&items, ',', v, false);
    for (uint32_t i = 0; i < items.count; ++i) {
      if (opt_keyword_index(items.items[i], row, k_llvm_arches, 2) >= 0) continue;
      du_cmdline_warning(msg_id::unknown_argument_for_option, items.items[i], "-", r.name);
      status = OPTION_HANDLER_STATUS_WARNING_GIVEN;
    }
  } else {
    // Only the hyphenated spelling accepts the architecture; the other one names it unsupported.
    const bool accepting = std::strstr(r.name, "_offload-arch") != nullptr;
    opt_split_list(&items, ':', v, false);
    if (items.count > 0) {
      const char* first = items.items[0];
      // Just index 1, "zvk", is taken; index 0 is refused in the same way as no match.
      if (opt_keyword_index_quiet(first, k_classic_arches, 2) != 1) {
        du_cmdline_warning(msg_id::unknown_argument_for_option, first, "-", spelling.c_str());
        status = OPTION_HANDLER_STATUS_WARNING_GIVEN;
      } else if (accepting) {
        g_offload_arch_given = 1;
        opt_i_offload_arch = du_strdup(first);
      } else {
        du_cmdline_warning(msg_id::arg_not_supported_for_option, first, "-", r.name);
        status = OPTION_HANDLER_STATUS_WARNING_GIVEN;
      }
    }
    // The first item is dealt with above, so "zvk:a:b" warns once for "a" and once for "b".
    for (uint32_t i = 1; i < items.count; ++i) {
      du_cmdline_warning(msg_id::additional_argument_ignore, items.items[i], "-", spelling.c_str());
      status = OPTION_HANDLER_STATUS_WARNING_GIVEN;
    }
  }
  av_free(&items);
  return status;
}

// Besides the choice it records a second spelling, with a blank between name and value instead of
// the separator, and resets the policy to 0.
option_handler_status opt_h_offload(const char* value, int row) {
  const option_handler_status status = opt_h_choice(value, row);
  std::string policy = opt_row_of(row).name;
  if (value != nullptr && value[0] != '\0') policy += std::string(" ") + value;
  opt_offload_policy = 0;
  opt_offload_policy_spelling = heap_copy(policy);
  return status;
}

// Like opt_h_int, but without a lower limit. With bound 4 and default 2, "-1" stores -1 and "7"
// warns and stores 2.
option_handler_status opt_h_int_signed(const char* value, int row) {
  const option_row& r = opt_row_of(row);
  const int_row_param p = int_param_of(r);
  int32_t* var = p.var;
  const int32_t bound = p.bound;
  const bool has_default = p.has_default;
  const int32_t dflt = p.dflt;
  if (value == nullptr || value[0] == '\0') {
    *var = dflt;
    return OPTION_HANDLER_STATUS_OK;
  }
  char* rest = nullptr;
  const int32_t n = static_cast<int32_t>(static_cast<uint32_t>(std::strtol(value, &rest, 0)));
  const bool in_range = bound == 0 || n < bound;
  if (in_range && rest[0] == '\0') {
    *var = n;
    return OPTION_HANDLER_STATUS_OK;
  }
  if (has_default) {
    // When the number is too large and also has trailing text, just the range is reported.
    if (!in_range)
      du_cmdline_warning(msg_id::invalid_value_int1_for_option2_assuming_int3, n, "-", r.name, dflt);
    else
      du_cmdline_warning(msg_id::invalid_value_str1_for_option2_assuming_int3, rest, "-", r.name, dflt);
    *var = dflt;
    return OPTION_HANDLER_STATUS_WARNING_GIVEN;
  }
  if (rest[0] != '\0') {
    du_cmdline_warning(msg_id::extra_text_str1_ignored_in_option2, rest, "-", r.name);
    *var = n;
    return OPTION_HANDLER_STATUS_WARNING_GIVEN;
  }
  // Out of range without a default: nothing to fall back on, the number stands.
  *var = n;
  return OPTION_HANDLER_STATUS_OK;
}

// The LLVM family maps the option to full LTO and ignores the value. The classic family keeps the
// count and its spelling, and lets opt_h_int validate the value and fill the row's own variable.
option_handler_status opt_h_ipo(const char* value, int row) {
  const option_row& r = opt_row_of(row);
  if (g_driver_family == DRIVER_FAMILY_KIND_LLVM) {
    if (hu_is_windows_target()) {
      opt_fuse_ld = 4;
      g_linker_tool = du_strdup("lld-link");
      if (g_linker_dir_given == 0) g_linker_dir = g_frontend_dir;
    }
    opt_flto = LTO_KIND_FULL;
    return OPTION_HANDLER_STATUS_OK;
  }
  opt_no_ipo = 0;
  const char* v = value != nullptr ? value : "";
  // No value counts as 0, so "ipo" followed by "ipo2" compares 0 with 2 and warns about the
  // override.
  const int32_t n = v[0] != '\0' ? static_cast<int32_t>(std::strtol(v, nullptr, 0)) : 0;
  option_handler_status status = OPTION_HANDLER_STATUS_OK;
  if (opt_ipo_spelling != nullptr && n != opt_ipo_count) {
    du_cmdline_warning(msg_id::overriding_option1_with_option2arg3, "-", opt_ipo_spelling, "-", r.name, v);
    status = OPTION_HANDLER_STATUS_WARNING_GIVEN;
  }
  opt_ipo_count = n;
  opt_ipo_spelling = heap_copy(std::string(r.name) + v);
  opt_ipo_wp = 1;
  const option_handler_status checked = opt_h_int(value, row);
  // The larger of the two statuses is returned, which relies on the numeric order of the
  // option_handler_status values.
  return checked > status ? checked : status;
}

// opt_h_int is skipped for an absent value because it would store the row's default; this way the
// limit stays as it was and just the "given" mark is set.
option_handler_status opt_h_error_limit(const char* value, int row) {
  option_handler_status status = OPTION_HANDLER_STATUS_OK;
  if (value != nullptr && value[0] != '\0') status = opt_h_int(value, row);
  opt_fmax_errors_given = 1;
  return status;
}

option_handler_status opt_h_fno_rounding_math(const char* value, int row) {
  const std::string spelling = spelling_of(opt_row_of(row));
  const char* v = value != nullptr ? value : "";
  option_handler_status status = OPTION_HANDLER_STATUS_OK;
  if (opt_fp_model_spelling != nullptr && opt_fp_model != 0) {
    du_cmdline_warning(msg_id::overriding_option1_with_option2arg3, "-", opt_fp_model_spelling, "-",
                       spelling.c_str(), v);
    status = OPTION_HANDLER_STATUS_WARNING_GIVEN;
  }
  // The override the warning announces: rounding math off, and with it the strict exception
  // behaviour that a strict model (also "frounding-math") implied, unless another was chosen since.
  if (g_driver_family == DRIVER_FAMILY_KIND_LLVM) {
    if (opt_fp_model == 2 && opt_ffp_exception_behavior == 3) {
      opt_ffp_exception_behavior = 0;
      g_fp_strict = 0;
    }
    g_fp_rounding_math = 0;
  }
  // Model 0 is a code store_choice refuses, so the model and its spelling are stored by hand here.
  opt_fp_model = 0;
  opt_fp_model_spelling = heap_copy(spelling + v);
  return status;
}

// Expects a value such as "fast=2", from which the level "2" is taken; "fast=10" is an error
// because one digit is allowed. Without '=' the level stays as it was. The status of the choice is
// not passed on.
option_handler_status opt_h_fp_model_fast(const char* value, int row) {
  opt_h_choice(value, row);
  const char* eq = value != nullptr ? std::strchr(value, '=') : nullptr;
  if (eq != nullptr) {
    const char* level = eq + 1;
    if (!(level[0] >= '0' && level[0] <= '9' && level[1] == '\0'))
      du_cmdline_error(msg_id::fp_fast_only_single_digit, level);
    g_fp_fast_level = du_strdup(level);
  }
  if (g_driver_family == DRIVER_FAMILY_KIND_LLVM) {
    // The fast settings without touching the denormal mode.
    char* denormal = opt_fdenormal_fp_math;
    opt_set_fast_fp_math(true, false);
    opt_fdenormal_fp_math = denormal;
  }
  return OPTION_HANDLER_STATUS_OK;
}

option_handler_status opt_h_fp_model(const char* value, int row) {
  opt_h_choice(value, row);
  if (g_driver_family != DRIVER_FAMILY_KIND_LLVM) return OPTION_HANDLER_STATUS_OK;
  // The reset has to come first: it clears the contraction, rounding and strict settings that
  // codes 1 and 2 switch on below.
  opt_set_fast_fp_math(false, false);
  const int32_t code = static_cast<int32_t>(opt_row_of(row).param);
  if (code == 1) opt_ffp_contract = 1;
  if (code == 2) {
    g_fp_rounding_math = 1;
    opt_ffp_exception_behavior = 3;
    g_fp_strict = 1;
  }
  return OPTION_HANDLER_STATUS_OK;
}

// The choice is stored first and withdrawn again if neither of the two enabling flags is set. Both
// are read at this moment, so whatever sets them must have run before.
option_handler_status opt_h_xardel_link(const char* value, int row) {
  opt_h_choice(value, row);
  if (g_xardel_seen != 0 || opt_use_korva_optimized_headers != 0) return OPTION_HANDLER_STATUS_OK;
  du_cmdline_warning(msg_id::option1_no_effect_without_option2, "-", opt_row_of(row).name, "-",
                     "xardel");
  opt_xardel_link = 0;
  return OPTION_HANDLER_STATUS_WARNING_GIVEN;
}

option_handler_status opt_h_perf_lib(const char* value, int row) {
  const option_handler_status status = opt_h_choice(value, row);
  // The device pass records the choice but adds nothing to the link inputs and leaves the data
  // model alone.
  if (g_pass_state == PASS_STATE_KIND_DEVICE) return status;
  const option_row& r = opt_row_of(row);
  const char* placeholder;
  if (std::strstr(r.name, "vequan") != nullptr) {
    // A plain "vequan" option after an ilp64 one puts the data model back to the default.
    g_data_model =
        std::strstr(r.name, "vequan-ilp64") != nullptr ? DATA_MODEL_KIND_ILP64 : g_default_data_model;
    placeholder = k_vequan_placeholder;
  } else if (std::strstr(r.name, "xardel") != nullptr) {
    const bool crypto = value != nullptr && std::strstr(value, "crypto") != nullptr;
    placeholder = crypto ? k_xardelcp_placeholder : k_xardel_placeholder;
  } else {
    placeholder = k_wozel_placeholder;
  }
  // A placeholder, not a library name, is added at the point the link input list has reached.
  av_push(&g_link_inputs, placeholder, INPUT_KIND_DRIVER_OPTION);
  return status;
}

// Each row sets the byte, but just the row named exactly "zovet" adds the link placeholder.
option_handler_status opt_h_zovet(const char*, int row) {
  const option_row& r = opt_row_of(row);
  opt_zovet = static_cast<uint8_t>(r.param & 0xff);
  if (std::strcmp(r.name, "zovet") == 0) av_push(&g_link_inputs, k_zovet_placeholder, INPUT_KIND_DRIVER_OPTION);
  return OPTION_HANDLER_STATUS_OK;
}

option_handler_status opt_h_debug_level(const char*, int row) {
  const option_row& r = opt_row_of(row);
  const int32_t code = static_cast<int32_t>(r.param);
  if (code == 0) options_assert(__LINE__);
  // The negative forms share the row code of "flimit-debug-info"; storing it would turn debug
  // information on, so they leave everything as it is.
  const size_t len = std::strlen(r.name);
  if (std::strncmp(r.name, "fno-", 4) == 0 || (len > 0 && r.name[len - 1] == '-')) return OPTION_HANDLER_STATUS_OK;
  opt_g_level = code;
  // Code 2 records the level yet turns debug information off, so opt_g_level being set does not
  // imply opt_g.
  if (code == 2) {
    opt_g = 0;
    return OPTION_HANDLER_STATUS_OK;
  }
  opt_g = 1;
  drv_set_if_unset(&g_debug_inline_info, 1);
  if (code == 3 && g_driver_family == DRIVER_FAMILY_KIND_LLVM) opt_gline_tables_only = 1;
  return OPTION_HANDLER_STATUS_OK;
}

// Codes 1 to 3 map to DWARF 2 to 4 by adding one, so code 3 gives format 4. Code 4 stands for
// DWARF 5 and returns early.
option_handler_status opt_h_gdwarf(const char*, int row) {
  const int32_t code = static_cast<int32_t>(opt_row_of(row).param);
  if (code == 0) options_assert(__LINE__);
  opt_gdwarf = code;
  if (code == 4) {
    // DWARF 5 is for the LLVM family only; the classic family keeps just the request.
    if (g_driver_family != DRIVER_FAMILY_KIND_LLVM) return OPTION_HANDLER_STATUS_OK;
    opt_g = 1;
    g_dwarf_version_given = 1;
    g_debug_format = 5;
    return OPTION_HANDLER_STATUS_OK;
  }
  opt_g = 1;
  g_dwarf_version_given = 1;
  g_debug_format = static_cast<uint32_t>(code + 1);
  drv_set_if_unset(&g_debug_inline_info, 1);
  return OPTION_HANDLER_STATUS_OK;
}

// Choosing a debugger implies debug information, so opt_g is switched on whatever the choice
// handler returned.
option_handler_status opt_h_debugger(const char* value, int row) {
  opt_h_choice(value, row);
  opt_g = 1;
  return OPTION_HANDLER_STATUS_OK;
}

// The row code selects the linker. g_linker_tool may point to a literal here and to a heap copy in
// opt_h_fast and opt_h_ipo, so it must not be freed.
option_handler_status opt_h_fuse_ld(const char* value, int row) {
  opt_h_choice(value, row);
  switch (opt_row_of(row).param) {
    case 1:
      g_linker_tool = g_default_linker;
      break;
    case 2:
      g_linker_tool = "ld.bfd";
      break;
    case 3:
      g_linker_tool = "ld.gold";
      break;
    case 4:
      g_linker_tool = "ld.lld";
      if (g_linker_dir_given == 0) g_linker_dir = g_frontend_dir;
      break;
    default:
      options_assert(__LINE__);
  }
  return OPTION_HANDLER_STATUS_OK;
}

// 0 in opt_QO means no level yet; a second, different level is an error. Level 3 needs
// g_qcfg_given, while levels 1 and 2 exclude it. The flag is read now, so its option has to be
// handled earlier.
option_handler_status opt_h_qo(const char* value, int row) {
  const option_row& r = opt_row_of(row);
  const char* v = value != nullptr ? value : "";
  char* rest = nullptr;
  const int32_t n = static_cast<int32_t>(std::strtol(v, &rest, 0));
  // Read like the stored value, so that the same spelling given twice never conflicts.
  if (opt_QO != 0 && opt_QO != n) du_cmdline_error(msg_id::conflicting_qopt_levels, "-", opt_QO, "-", v, "-");
  opt_QO = n;
  if (n == 3 && g_qcfg_given == 0) du_cmdline_error(msg_id::cfg_option_required);
  if ((n == 1 || n == 2) && g_qcfg_given != 0) du_cmdline_error(msg_id::cfg_not_valid_with_qopt_level, n);
  if (rest[0] == '\0') return OPTION_HANDLER_STATUS_OK;
  // The message names the option with the number that was understood: for "2x" it shows the row
  // name followed by 2 and reports "x" as ignored.
  const std::string named = std::string(r.name) + std::to_string(n);
  du_cmdline_warning(msg_id::extra_text_str1_ignored_in_option2, rest, "-", named.c_str());
  return OPTION_HANDLER_STATUS_WARNING_GIVEN;
}

// Rows add their bits to those already set, so bits 1 and then 2 give 3; a row with parameter 0
// clears them all.
option_handler_status opt_h_asm_listing(const char*, int row) {
  const uint32_t bits = opt_row_of(row).param;
  if (bits != 0)
    opt_fverbose_asm |= static_cast<int32_t>(bits);
  else
    opt_fverbose_asm = 0;
  return OPTION_HANDLER_STATUS_OK;
}

// An absent value still adds an item, an empty one, so the list grows by one entry per use of the
// option.
option_handler_status opt_h_list_append(const char* value, int row) {
  av_push(static_cast<argvec*>(opt_row_of(row).primary_var), value != nullptr ? value : "",
          INPUT_KIND_DRIVER_OPTION);
  return OPTION_HANDLER_STATUS_OK;
}
