// Phase options: how far the driver runs, and standard input as an input. A phase option only
// ever moves the last phase earlier, so the earliest stop on the command line wins whatever the
// order. Also the help requests with their categories, whether a help request runs the tools to
// show their own help, the precompiled-header request and structure packing.
#include <cstring>
#include <string>

#include "options/inputs.h"
#include "options/options.h"
#include "support/report.h"
#include "support/temp.h"
#include "support/text.h"

uint8_t g_tool_help = 0;
uint32_t g_help_categories = 0;

namespace {

// The code a row stands for (a phase, a help kind); a row without one is a fault of the table.
int32_t row_code(int row) {
  const int32_t code = static_cast<int32_t>(g_option_table[row].param);
  if (code == 0) du_fatal_internal(msg_id::assert_msg_format, "options", __LINE__);
  return code;
}

// The help categories by the prefix of their keyword, tested in this order.
struct help_category {
  const char* prefix;
  uint32_t bit;
};
constexpr help_category k_help_categories[] = {
    {"adv", 0x1},      {"cod", 0x2},       {"compa", 0x4},   {"compo", 0x8},   {"da", 0x10},
    {"de", 0x80000},   {"di", 0x20},       {"fl", 0x40},     {"h", 0x40000},   {"in", 0x80},
    {"ip", 0x100},     {"lan", 0x200},     {"lin", 0x400},   {"misc", 0x800},  {"off", 0x1000000},
    {"open", 0x1000},  {"opt", 0x2000},    {"out", 0x4000},  {"pgo", 0x8000},  {"pre", 0x10000},
    {"rep", 0x20000}};

uint32_t help_category_bit(const char* keyword) {
  for (const help_category& c : k_help_categories)
    if (std::strncmp(keyword, c.prefix, std::strlen(c.prefix)) == 0) return c.bit;
  return 0xFFFFFFFFu;
}

}  // namespace

option_handler_status opt_h_help(const char* value, int row) {
  opt_help = row_code(row);
  g_last_phase = drv_clamp_phase(PHASE_KIND_HELP);
  g_help_categories |= help_category_bit(value != nullptr ? value : "");
  return OPTION_HANDLER_STATUS_OK;
}

option_handler_status opt_h_stop_phase(const char*, int row) {
  g_last_phase = drv_clamp_phase(row_code(row));
  return OPTION_HANDLER_STATUS_OK;
}

option_handler_status opt_h_preprocess(const char*, int row) {
  const int32_t phase = row_code(row);
  // "E" and "P" together preprocess to standard output with "EP".
  if ((g_last_phase == PHASE_KIND_PREPROCESS && phase == PHASE_KIND_PREPROCESS_FILE) ||
      (g_last_phase == PHASE_KIND_PREPROCESS_FILE && phase == PHASE_KIND_PREPROCESS))
    opt_EP = 1;
  g_last_phase = drv_clamp_phase(phase);
  return OPTION_HANDLER_STATUS_OK;
}

option_handler_status opt_h_stdin(const char*, int) {
  option_handler_status status = OPTION_HANDLER_STATUS_OK;
  input_kind kind = INPUT_KIND_STDIN;
  switch (opt_x) {
    case X_LANGUAGE_KIND_NONE: kind = INPUT_KIND_STDIN; break;
    case X_LANGUAGE_KIND_C: kind = INPUT_KIND_STDIN_C; break;
    case X_LANGUAGE_KIND_CXX: kind = INPUT_KIND_STDIN_CXX; break;
    case X_LANGUAGE_KIND_IR: kind = INPUT_KIND_BITCODE; break;
    case X_LANGUAGE_KIND_CPP_OUTPUT: kind = INPUT_KIND_STDIN_C_PREPROCESSED; break;
    case X_LANGUAGE_KIND_CXX_CPP_OUTPUT: kind = INPUT_KIND_STDIN_CXX_PREPROCESSED; break;
    case X_LANGUAGE_KIND_ASSEMBLER: kind = INPUT_KIND_STDIN_ASM; break;
    case X_LANGUAGE_KIND_ASSEMBLER_WITH_CPP: kind = INPUT_KIND_STDIN_ASM_CPP; break;
    default:  // headers and every other language: no header compile from a pipe
      du_cmdline_warning(msg_id::not_supported_stdin_source_type);
      status = OPTION_HANDLER_STATUS_WARNING_GIVEN;
      break;
  }
  char* name = hu_temp_file("sTdIn");
  du_check(g_input_sink != nullptr);
  g_input_sink(name, kind);
  return status;
}

option_handler_status opt_h_pch(const char* value, int row) {
  const option_row& r = g_option_table[row];
  const int32_t code = row_code(row);
  const std::string file = value != nullptr ? value : "";
  option_handler_status status = OPTION_HANDLER_STATUS_OK;
  if (opt_pch != 0 && opt_pch_file != nullptr && (code != opt_pch || file != opt_pch_file)) {
    const char* old_row = opt_pch_file + std::strlen(opt_pch_file) + 1;
    du_cmdline_warning(msg_id::overriding_option1_arg2_with_option3_arg4, "-", old_row, " ", opt_pch_file, "-",
                       r.name, " ", file.c_str());
    status = OPTION_HANDLER_STATUS_WARNING_GIVEN;
  }
  opt_pch = code;
  // The file name and, after its NUL, the option that named it (for the override message).
  std::string both = file;
  both += '\0';
  both += r.name;
  opt_pch_file = static_cast<char*>(du_malloc(both.size() + 1));
  std::memcpy(opt_pch_file, both.c_str(), both.size() + 1);
  return status;
}

option_handler_status opt_h_pack(const char* value, int row) {
  const option_row& r = g_option_table[row];
  const std::string given = value != nullptr ? value : "";
  if (g_driver_family == DRIVER_FAMILY_KIND_CLASSIC && std::strstr(r.name, "pack") != nullptr) {
    if (given.empty()) {
      opt_Zp = 1;
      return OPTION_HANDLER_STATUS_OK;
    }
    std::string spelling = r.name;
    if (g_option_separator != 0) spelling += g_option_separator;
    du_cmdline_warning(msg_id::ignoring_unknown_option1, "-", (spelling + given).c_str());
    return OPTION_HANDLER_STATUS_WARNING_GIVEN;
  }
  option_handler_status status = OPTION_HANDLER_STATUS_OK;
  int32_t code = 0;
  const char* taken = given.c_str();
  if (given.empty() || given == "1") {
    code = 1;
  } else if (given.rfind("16", 0) == 0) {
    code = 5;
  } else if (given[0] == '2') {
    code = 2;
  } else if (given[0] == '4') {
    code = 3;
  } else if (given[0] == '8') {
    code = 4;
  } else {
    du_cmdline_warning(msg_id::invalid_value_str1_for_option2_assuming_int3, taken, "-", r.name, 8);
    taken = "8";
    code = 4;
    status = OPTION_HANDLER_STATUS_WARNING_GIVEN;
  }
  if (opt_Zp_spelling != nullptr && opt_Zp != code) {
    du_cmdline_warning(msg_id::overriding_option1_with_option2arg3, "-", opt_Zp_spelling, "-", r.name, taken);
    status = OPTION_HANDLER_STATUS_WARNING_GIVEN;
  }
  opt_Zp = code;
  opt_Zp_spelling = du_concat(r.name, taken);
  return status;
}
