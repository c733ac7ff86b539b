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

option_handler_status opt_h_debug(const char* value, int row) {
  enum : int {
    ALL, BIENDIAN, EMIT_COLUMN, EXPR_SOURCE_POS, EXTENDED, FULL, INLINE_DEBUG_INFO, MINIMAL, NO_BIENDIAN,
    NOEMIT_COLUMN, NOEXPR_SOURCE_POS, NOEXTENDED, NOINLINE_DEBUG_INFO, NONE, NOPARALLEL, NOPROFILING,
    NOPUBNAMES, NOSEMANTIC_STEPPING, NOVARIABLE_LOCATIONS, OFFLOAD, PARALLEL, PARTIAL, PROFILING, PUBNAMES,
    SEMANTIC_STEPPING, VARIABLE_LOCATIONS, WORD_COUNT
  };
  static const char* const k_words[WORD_COUNT] = {
      "all",          "biendian",         "emit_column",         "expr_source_pos",      "extended",
      "full",         "inline_debug_info", "minimal",            "no_biendian",          "noemit_column",
      "noexpr_source_pos", "noextended",  "noinline_debug_info", "none",                 "noparallel",
      "noprofiling",  "nopubnames",       "nosemantic_stepping", "novariable_locations", "offload",
      "parallel",     "partial",          "profiling",           "pubnames",             "semantic_stepping",
      "variable_locations"};
  const bool classic = g_driver_family == DRIVER_FAMILY_KIND_CLASSIC;
  const char* words = value != nullptr && value[0] != '\0' ? value : "full";
  int32_t level = opt_debug_level;
  option_handler_status status = OPTION_HANDLER_STATUS_OK;
  // A keyword the current family does not take is reported and skipped.
  const auto supported = [&](bool ok, int index) {
    if (ok) return true;
    du_cmdline_warning(msg_id::arg_not_supported_for_option, k_words[index], "-", "debug");
    status = OPTION_HANDLER_STATUS_WARNING_GIVEN;
    return false;
  };
  const auto set_extended = [](uint8_t on) {
    opt_fvar_tracking_assignments = on;
    opt_fvar_tracking = on;
    opt_gcolumn_info = on;
    opt_debug_extended = on;
  };
  opt_each_keyword(words, row, k_words, WORD_COUNT, [&](int index) {
    switch (index) {
      case ALL:
      case FULL:
      case INLINE_DEBUG_INFO:
        g_debug_inline_info = 1;
        level = 2;
        break;
      case BIENDIAN:
        opt_debug_biendian = 1;
        level = 2;
        break;
      case NO_BIENDIAN:
        opt_debug_biendian = 0;
        break;
      case EMIT_COLUMN:
        opt_gcolumn_info = 1;
        level = 2;
        break;
      case NOEMIT_COLUMN:
        opt_gcolumn_info = 0;
        break;
      case EXPR_SOURCE_POS:
      case NOEXPR_SOURCE_POS:
        opt_debug_expr_source_pos = index == EXPR_SOURCE_POS ? 1 : 0;
        level = 2;
        break;
      case EXTENDED:
        set_extended(1);
        level = 2;
        break;
      case NOEXTENDED:
        set_extended(0);
        break;
      case MINIMAL:
        level = 3;
        break;
      case NONE:
        g_debug_inline_info = 0;
        opt_fvar_tracking_assignments = 0;
        opt_fvar_tracking = 0;
        opt_debug_pubnames = 0;
        opt_debug_profiling = 0;
        opt_gcolumn_info = 0;
        level = 4;
        break;
      case NOINLINE_DEBUG_INFO:
        if (supported(classic, index)) g_debug_inline_info = 0;
        break;
      case NOSEMANTIC_STEPPING:
        if (supported(classic, index)) opt_fvar_tracking_assignments = 0;
        break;
      case NOVARIABLE_LOCATIONS:
        if (supported(classic, index)) opt_fvar_tracking = 0;
        break;
      case SEMANTIC_STEPPING:
        opt_fvar_tracking_assignments = 1;
        level = 2;
        break;
      case VARIABLE_LOCATIONS:
        opt_fvar_tracking = 1;
        level = 2;
        break;
      case OFFLOAD:
        if (supported(!classic, index)) level = 2;
        break;
      case PARALLEL:
      case NOPARALLEL:
        opt_debug_parallel = index == PARALLEL ? 1 : 0;
        break;
      case PROFILING:
      case NOPROFILING:
        opt_debug_profiling = index == PROFILING ? 1 : 0;
        break;
      case PUBNAMES:
      case NOPUBNAMES:
        opt_debug_pubnames = index == PUBNAMES ? 1 : 0;
        break;
      default:  // partial
        du_cmdline_warning(msg_id::debug_arg_not_supported, "-", " ", "partial", "-");
        level = 2;
        status = OPTION_HANDLER_STATUS_WARNING_GIVEN;
        break;
    }
  });
  opt_debug_level = level;
  return status;
}

option_handler_status opt_h_marker_count(const char* value, int row) {
  std::string spelling = opt_row_of(row).name;
  if (g_option_separator != 0) spelling += g_option_separator;
  if (value != nullptr) spelling += value;
  du_cmdline_warning(msg_id::option_not_supported, "-", spelling.c_str());
  return OPTION_HANDLER_STATUS_WARNING_GIVEN;
}
