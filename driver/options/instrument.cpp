// Options that ask for checking and instrumentation of the compile: command watching, the
// self-check compile, source-level profiling data, run-time checks, the memory sanitizer, debug
// information keywords and marker counts.
#include <cstring>
#include <functional>
#include <string>

#include "options/options.h"
#include "support/text.h"
#include "support/report.h"

void opt_unknown_keyword(const char* word, int row) {
  du_cmdline_error(msg_id::unknown_argument_for_option, word, "-", g_option_table[row].name);
}

void opt_each_keyword(const char* value, int row, const char* const* list, int count,
                      const std::function<void(int)>& visit) {
  argvec words{};
  opt_split_list(&words, ',', value, false);
  for (uint32_t i = 0; i < words.count; ++i) {
    const int index = opt_keyword_index(words.items[i], row, list, count);
    if (index < 0) opt_unknown_keyword(words.items[i], row);
    visit(index);
  }
  av_free(&words);
}

namespace {

constexpr int32_t k_echo_and_run = 4;
constexpr int32_t k_run_only = 2;

}  // namespace

option_handler_status opt_h_watch(const char* value, int row) {
  static const char* const k_words[] = {"all",  "cmd",      "offload_cmd", "nocmd", "nooffload_cmd",
                                        "none", "nosource", "source"};
  const bool off = std::strncmp(opt_row_of(row).name, "no", 2) == 0;
  const char* words = value != nullptr && value[0] != '\0' ? value : off ? "none" : "all";
  opt_each_keyword(words, row, k_words, 8, [](int index) {
    switch (index) {
      case 0:  // all
        g_echo_request = k_echo_and_run;
        opt_i_show_filename = 1;
        opt_watch_offload_cmd = 1;
        break;
      case 1:
        g_echo_request = k_echo_and_run;
        break;
      case 2:
        opt_watch_offload_cmd = 1;
        break;
      case 3:
        g_echo_request = k_run_only;
        break;
      case 4:
        opt_watch_offload_cmd = 0;
        break;
      case 5:  // none
        g_echo_request = k_run_only;
        opt_i_show_filename = 0;
        opt_watch_offload_cmd = 0;
        break;
      case 6:
        opt_i_show_filename = 0;
        break;
      default:
        opt_i_show_filename = 1;
        break;
    }
  });
  return OPTION_HANDLER_STATUS_OK;
}

// The row's byte variable is the flag and its text variable the comparison
// tool: the handler of the flag-and-text rows stores both, a leading '=' or ':'
// of an attached value skipped.
option_handler_status opt_h_i_self_check(const char *value, int row) {
  return opt_h_string_flag(value, row);
}

option_handler_status opt_h_sox(const char* value, int row) {
  static const char* const k_words[] = {"inline", "profile"};
  const uint8_t on = static_cast<uint8_t>(opt_row_of(row).param & 0xff);
  opt_sox = on;
  if (value == nullptr || value[0] == '\0') {
    if (on == 0) {
      opt_sox_inline = 0;
      opt_sox_profile = 0;
    }
    return OPTION_HANDLER_STATUS_OK;
  }
  opt_each_keyword(value, row, k_words, 2, [](int index) {
    if (index == 0)
      opt_sox_inline = 1;
    else
      opt_sox_profile = 1;
  });
  return OPTION_HANDLER_STATUS_OK;
}

option_handler_status opt_h_check(const char* value, int row) {
  const char* v = value != nullptr ? value : "";
  if (g_driver_family == DRIVER_FAMILY_KIND_LLVM) {
    du_cmdline_warning(msg_id::arg_not_supported_for_option, v[0] != '\0' ? v : "all", "-", "check");
    return OPTION_HANDLER_STATUS_WARNING_GIVEN;
  }
  // The whole list is searched so that abbreviations resolve against every word the classic
  // compiler knows; only the conversion, stack and uninitialised-variable checks are taken.
  static const char* const k_words[] = {
      "all",          "assume",           "arg_temp_created", "bounds",           "contiguous",
      "conversions",  "format",           "noassume",         "noarg_temp_created", "nobounds",
      "nocontiguous", "noconversions",    "noformat",         "none",             "nooutput_conversion",
      "nooverflow",   "nopointers",       "noshape",          "nostack",          "noteams",
      "noudio_iostat", "nouninitialized", "output_conversion", "overflow",        "pointers",
      "shape",        "stack",            "teams",            "udio_iostat",      "uninitialized"};
  argvec words{};
  opt_split_list(&words, ',', v, false);
  for (uint32_t i = 0; i < words.count; ++i) {
    const char* word = words.items[i];
    const int index = opt_keyword_index(word, row, k_words, 30);
    const char* entry = index >= 0 ? k_words[index] : "";
    const bool negative = std::strncmp(entry, "no", 2) == 0;
    const std::string base = negative ? entry + 2 : entry;
    uint8_t* check = base == "conversions"     ? &opt_check_conversions
                     : base == "stack"         ? &opt_check_stack
                     : base == "uninitialized" ? &opt_check_uninit
                                               : nullptr;
    if (check == nullptr) opt_unknown_keyword(word, row);
    *check = negative ? 0 : 1;
  }
  av_free(&words);
  return OPTION_HANDLER_STATUS_OK;
}

option_handler_status opt_h_fsanitize(const char* value, int row) {
  const option_row& r = opt_row_of(row);
  opt_fsanitize = static_cast<uint8_t>(r.param & 0xff);
  if (opt_fsanitize == 0) return OPTION_HANDLER_STATUS_OK;
  const char* v = value != nullptr ? value : "";
  if (std::strcmp(v, "memory") != 0) {
    du_cmdline_warning(msg_id::arg_not_supported_for_option, v, "-", r.name);
    return OPTION_HANDLER_STATUS_WARNING_GIVEN;
  }
  opt_fsanitize_memory = 1;
  g_cxx_memory_sanitizer = 1;
  opt_fassume_sane_operator_new = 0;
  opt_fsanitize_memory_use_after_dtor = 1;
  return OPTION_HANDLER_STATUS_OK;
}

namespace {

// The keywords of "-debug", in the order of their list.
enum class debug_keyword : int {
  ALL, BIENDIAN, EMIT_COLUMN, EXPR_SOURCE_POS, EXTENDED, FULL, INLINE_DEBUG_INFO, MINIMAL, NO_BIENDIAN,
  NOEMIT_COLUMN, NOEXPR_SOURCE_POS, NOEXTENDED, NOINLINE_DEBUG_INFO, NONE, NOPARALLEL, NOPROFILING,
  NOPUBNAMES, NOSEMANTIC_STEPPING, NOVARIABLE_LOCATIONS, OFFLOAD, PARALLEL, PARTIAL, PROFILING, PUBNAMES,
  SEMANTIC_STEPPING, VARIABLE_LOCATIONS, COUNT
};
constexpr int k_debug_keyword_count = static_cast<int>(debug_keyword::COUNT);
const char* const k_debug_keywords[k_debug_keyword_count] = {
    "all",          "biendian",         "emit_column",         "expr_source_pos",      "extended",
    "full",         "inline_debug_info", "minimal",            "no_biendian",          "noemit_column",
    "noexpr_source_pos", "noextended",  "noinline_debug_info", "none",                 "noparallel",
    "noprofiling",  "nopubnames",       "nosemantic_stepping", "novariable_locations", "offload",
    "parallel",     "partial",          "profiling",           "pubnames",             "semantic_stepping",
    "variable_locations"};

// What the keywords of one "-debug" value have chosen so far: the debug level (2 full, 3 line
// tables only, 4 none) and whether a warning was given.
struct debug_choice {
  int32_t level;
  option_handler_status status;
};

// True when the current family takes the keyword (taken); a keyword it does not take is reported,
// the choice keeps the warning, and the caller skips the keyword.
bool family_takes(bool taken, debug_keyword keyword, debug_choice* choice) {
  if (taken) return true;
  du_cmdline_warning(msg_id::arg_not_supported_for_option, k_debug_keywords[static_cast<int>(keyword)], "-",
                     "debug");
  choice->status = OPTION_HANDLER_STATUS_WARNING_GIVEN;
  return false;
}

// "extended" and "noextended": variable tracking, column information and the extended flag together.
void set_debug_extended(uint8_t on) {
  opt_fvar_tracking_assignments = on;
  opt_fvar_tracking = on;
  opt_gcolumn_info = on;
  opt_debug_extended = on;
}

// "none": no inline information, variable tracking, public names, profiling or column information.
void clear_debug_details() {
  g_debug_inline_info = 0;
  opt_fvar_tracking_assignments = 0;
  opt_fvar_tracking = 0;
  opt_debug_pubnames = 0;
  opt_debug_profiling = 0;
  opt_gcolumn_info = 0;
}

// The keywords that choose how much debug information: full with inline information, line tables
// only, or none. False for every other keyword.
bool choose_debug_amount(debug_keyword keyword, debug_choice* choice) {
  switch (keyword) {
    case debug_keyword::ALL:
    case debug_keyword::FULL:
    case debug_keyword::INLINE_DEBUG_INFO:
      g_debug_inline_info = 1;
      choice->level = 2;
      return true;
    case debug_keyword::MINIMAL:
      choice->level = 3;
      return true;
    case debug_keyword::NONE:
      clear_debug_details();
      choice->level = 4;
      return true;
    default:
      return false;
  }
}

// The keywords that switch one detail of the debug information on or off. Switching a detail on
// asks for full debug information, except for parallel, profiling and public names; switching
// source positions off asks for it too. False for every other keyword.
bool set_debug_detail(debug_keyword keyword, debug_choice* choice) {
  switch (keyword) {
    case debug_keyword::BIENDIAN:
      opt_debug_biendian = 1;
      choice->level = 2;
      return true;
    case debug_keyword::NO_BIENDIAN:
      opt_debug_biendian = 0;
      return true;
    case debug_keyword::EMIT_COLUMN:
      opt_gcolumn_info = 1;
      choice->level = 2;
      return true;
    case debug_keyword::NOEMIT_COLUMN:
      opt_gcolumn_info = 0;
      return true;
    case debug_keyword::EXPR_SOURCE_POS:
    case debug_keyword::NOEXPR_SOURCE_POS:
      opt_debug_expr_source_pos = keyword == debug_keyword::EXPR_SOURCE_POS ? 1 : 0;
      choice->level = 2;
      return true;
    case debug_keyword::EXTENDED:
      set_debug_extended(1);
      choice->level = 2;
      return true;
    case debug_keyword::NOEXTENDED:
      set_debug_extended(0);
      return true;
    case debug_keyword::SEMANTIC_STEPPING:
      opt_fvar_tracking_assignments = 1;
      choice->level = 2;
      return true;
    case debug_keyword::VARIABLE_LOCATIONS:
      opt_fvar_tracking = 1;
      choice->level = 2;
      return true;
    case debug_keyword::PARALLEL:
    case debug_keyword::NOPARALLEL:
      opt_debug_parallel = keyword == debug_keyword::PARALLEL ? 1 : 0;
      return true;
    case debug_keyword::PROFILING:
    case debug_keyword::NOPROFILING:
      opt_debug_profiling = keyword == debug_keyword::PROFILING ? 1 : 0;
      return true;
    case debug_keyword::PUBNAMES:
    case debug_keyword::NOPUBNAMES:
      opt_debug_pubnames = keyword == debug_keyword::PUBNAMES ? 1 : 0;
      return true;
    default:
      return false;
  }
}

// The keywords that only one family takes: the classic family's "noinline_debug_info",
// "nosemantic_stepping" and "novariable_locations", the other family's "offload". False for every
// other keyword.
bool set_family_debug_keyword(debug_keyword keyword, bool classic, debug_choice* choice) {
  switch (keyword) {
    case debug_keyword::NOINLINE_DEBUG_INFO:
      if (family_takes(classic, keyword, choice)) g_debug_inline_info = 0;
      return true;
    case debug_keyword::NOSEMANTIC_STEPPING:
      if (family_takes(classic, keyword, choice)) opt_fvar_tracking_assignments = 0;
      return true;
    case debug_keyword::NOVARIABLE_LOCATIONS:
      if (family_takes(classic, keyword, choice)) opt_fvar_tracking = 0;
      return true;
    case debug_keyword::OFFLOAD:
      if (family_takes(!classic, keyword, choice)) choice->level = 2;
      return true;
    default:
      return false;
  }
}

// One keyword's effect on the debug settings and on the choice; "partial" is taken as full debug
// information, with a warning.
void apply_debug_keyword(debug_keyword keyword, bool classic, debug_choice* choice) {
  if (choose_debug_amount(keyword, choice) || set_debug_detail(keyword, choice) ||
      set_family_debug_keyword(keyword, classic, choice))
    return;
  du_cmdline_warning(msg_id::debug_arg_not_supported, "-", " ", "partial", "-");
  choice->level = 2;
  choice->status = OPTION_HANDLER_STATUS_WARNING_GIVEN;
}

}  // namespace

option_handler_status opt_h_debug(const char* value, int row) {
  const bool classic = g_driver_family == DRIVER_FAMILY_KIND_CLASSIC;
  const char* words = value != nullptr && value[0] != '\0' ? value : "full";
  debug_choice choice{opt_debug_level, OPTION_HANDLER_STATUS_OK};
  opt_each_keyword(words, row, k_debug_keywords, k_debug_keyword_count, [&](int index) {
    apply_debug_keyword(static_cast<debug_keyword>(index), classic, &choice);
  });
  opt_debug_level = choice.level;
  return choice.status;
}

option_handler_status opt_h_marker_count(const char* value, int row) {
  std::string spelling = opt_row_of(row).name;
  if (g_option_separator != 0) spelling += g_option_separator;
  if (value != nullptr) spelling += value;
  du_cmdline_warning(msg_id::option_not_supported, "-", spelling.c_str());
  return OPTION_HANDLER_STATUS_WARNING_GIVEN;
}
