// Diagnostic-control options: the driver's diagnostic lists, the front end's diagnostic switches,
// the diagnostic groups, the diagnostics file, the optimisation report, the parallel jobs and the
// warning level.
#include "options/diag.h"

#include <algorithm>
#include <cstdlib>
#include <string>

#include "options/options.h"
#include "options/target_settings.h"
#include "support/argvects.h"
#include "support/messages.h"
#include "support/report.h"
#include "support/state.h"
#include "support/text.h"

// Diagnostic options are recorded in up to three places: the driver's own message lists,
// "--diag_..." switches for the front end, and flags for whole groups. A message can be written as
// a number or as an id, so the handlers look up the other form to avoid double entries and to
// remove it from competing lists. They first check the keywords, which warns but does not stop the
// work, then split the value, process each item and send the collected numbers as one switch. The
// remaining handlers set the diagnostics file, the optimisation report, the parallel jobs and the
// warning level.
void av_add_unique(argvec* list, const char* item, const char* other) {
  if (item == nullptr) return;
  if (!av_lacks(list, item)) return;
  if (other != nullptr && !av_lacks(list, other)) return;
  av_push(list, item, INPUT_KIND_ARG);
}

// Accepting null lets callers pass the other form of a message without checking whether one was
// found.
void av_remove_all(argvec* list, const char* item) {
  if (item != nullptr) av_remove(list, item);
}

option_handler_status opt_h_multiple_processes(const char* value, int row) {
  // A value is handled as an ordinary integer option; the bare option takes the default job count.
  if (value != nullptr && value[0] != '\0') return opt_h_int(value, row);
  g_parallel_jobs = g_default_parallel_jobs;
  return OPTION_HANDLER_STATUS_OK;
}

namespace {

// The diagnostic groups by keyword, matched after '-' becomes '_'. "warn" and "port_linux" switch
// no group.
constexpr const char* k_diag_keywords[] = {"warn",           "port_win",         "port_linux", "thread",
                                           "bsd_compatible", "biendian_verbose", "power"};
// Must equal the number of entries above. Their order matters too, since diag_group_flag maps
// positions to flags.
constexpr int k_diag_keyword_count = 7;

uint8_t* diag_group_flag(int index) {
  switch (index) {
    case 1: return &g_diag_port_win;
    case 3: return &g_diag_thread;
    case 4: return &g_diag_bsd_compatible;
    case 5: return &g_diag_biendian_verbose;
    case 6: return &g_diag_power;
    // Covers "warn" (0), "port_linux" (2) and any index outside the table, so callers must expect
    // null.
    default: return nullptr;
  }
}

// Separates message numbers from ids and keywords. An empty text gives false.
bool starts_with_digit(const char* text) { return text[0] >= '0' && text[0] <= '9'; }

// Only messages of catalog 0 are known to the front end by number.
bool front_end_knows(const char* number) {
  // The limit itself is included: with a count of 500, "500" is passed on and "501" is not.
  return std::strtol(number, nullptr, 10) <= g_msg_settings.catalog0_count;
}

void add_to_switch(std::string* text, const char* number) {
  // Adding "10" and then "20" gives "10,20", with no comma at either end.
  if (!text->empty()) *text += ',';
  *text += number;
}

void push_switch(const char* name, const std::string& numbers) {
  // Without this test a value holding only keywords would produce a switch with nothing after its
  // '='.
  if (numbers.empty()) return;
  av_push(&g_fe_diag_options, du_strdup((name + numbers).c_str()), INPUT_KIND_DRIVER_OPTION);
}

// The caller owns the returned list and frees it with av_free. A null value is split as empty
// text.
argvec split_items(const char* value) {
  argvec items{};
  opt_split_list(&items, ',', value != nullptr ? value : "", false);
  return items;
}

// The group switches of "diag-enable" (on) and "diag-disable" (off).
void set_diag_group(const char* item, int row, uint8_t on) {
  // Items that are not group keywords give no flag and pass through without effect.
  uint8_t* flag = diag_group_flag(opt_keyword_index(item, row, k_diag_keywords, k_diag_keyword_count));
  if (flag != nullptr) *flag = on;
}

// The values 0, 1 and 2 index the list and switch arrays in set_severity, so all three must keep
// the same order.
enum class severity { error, warning, remark };

// Shared by the error, warning and remark options. For each item it finds the other form, collects
// the number for the front end, enables the message, puts it in its own list and takes it out of
// the other two.
option_handler_status set_severity(const char* value, int row, severity which) {
  const option_handler_status status = opt_diag_check_keywords(value, opt_row_of(row).name);
  argvec* lists[] = {&opt_diag_error, &opt_diag_warning, &opt_diag_remark};
  const char* switches[] = {"--diag_error=", "--diag_warning=", "--diag_remark="};
  const int own = static_cast<int>(which);
  std::string numbers;
  argvec items = split_items(value);
  for (uint32_t i = 0; i < items.count; ++i) {
    const char* item = items.items[i];
    char* other = nullptr;
    if (starts_with_digit(item)) {
      other = du_diag_number_to_id(item);
      if (front_end_knows(item)) add_to_switch(&numbers, item);
      av_push_enable_items(&opt_diag_enable_disable, item);
    } else {
      other = du_diag_id_to_number(item);
      if (other != nullptr) {
        if (front_end_knows(other)) add_to_switch(&numbers, other);
        // Giving a message a severity also enables it. An id is enabled by its number, so a
        // keyword without one adds nothing here.
        av_push(&opt_diag_enable_disable, du_concat("E:", other), INPUT_KIND_ARG);
      }
      // As errors, "all" and "warn" also act as general switches; with the other two severities
      // they have no such effect.
      if (which == severity::error && hu_strcasecmp(item, "all") == 0) opt_Werror_all = 1;
      if (which == severity::error && hu_strcasecmp(item, "warn") == 0) opt_Werror = 1;
    }
    // A message has one severity: the last option that names it wins.
    av_add_unique(lists[own], item, other);
    // Both forms must go. If "10" was made an error and is now named as a warning by its id,
    // removing the id alone would leave "10" in the error list.
    for (int l = 0; l < 3; ++l) {
      if (l == own) continue;
      av_remove_all(lists[l], item);
      av_remove_all(lists[l], other);
    }
  }
  av_free(&items);
  push_switch(switches[own], numbers);
  return status;
}

}  // namespace

option_handler_status opt_diag_check_keywords(const char* list, const char* option) {
  option_handler_status status = OPTION_HANDLER_STATUS_OK;
  argvec items = split_items(list);
  for (uint32_t i = 0; i < items.count; ++i) {
    const char* item = items.items[i];
    std::string folded = item;
    for (char& c : folded)
      if (c == '-') c = '_';
    // The item is first tested as typed, then compared with the keywords in folded form, so
    // "port-win" matches "port_win". An unknown item does not stop the check of the rest.
    bool known = msg_is_valid_item(item) != 0;
    for (const char* keyword : k_diag_keywords) known = known || folded == keyword;
    if (known) continue;
    // Not subject to the warning level: a mistyped diagnostic option should always be seen.
    du_warning(msg_id::unknown_argument_for_option, item, "-", option);
    status = OPTION_HANDLER_STATUS_WARNING_GIVEN;
  }
  av_free(&items);
  return status;
}

option_handler_status opt_h_diag_always(const char* value, int row) {
  const option_row& r = opt_row_of(row);
  const option_handler_status status = opt_diag_check_keywords(value, r.name);
  // The target list comes from the row, so a row using this handler must point at an argvec.
  opt_split_list(static_cast<argvec*>(r.primary_var), ',', value != nullptr ? value : "", false);
  return status;
}

option_handler_status opt_h_diag_enable(const char* value, int row) {
  const option_handler_status status = opt_diag_check_keywords(value, opt_row_of(row).name);
  argvec items = split_items(value);
  for (uint32_t i = 0; i < items.count; ++i) {
    set_diag_group(items.items[i], row, 1);
    // Enabling and disabling share one list, with "E:" and "D:" marking the direction, which keeps
    // the order in which the options were given.
    av_push(&opt_diag_enable_disable, du_concat("E:", items.items[i]), INPUT_KIND_ARG);
  }
  av_free(&items);
  return status;
}

option_handler_status opt_h_diag_disable(const char* value, int row) {
  const option_handler_status status = opt_diag_check_keywords(value, opt_row_of(row).name);
  std::string numbers;
  argvec items = split_items(value);
  for (uint32_t i = 0; i < items.count; ++i) {
    const char* item = items.items[i];
    if (starts_with_digit(item) && front_end_knows(item)) {
      add_to_switch(&numbers, item);
    } else {
      char* number = du_diag_id_to_number(item);
      if (number != nullptr && front_end_knows(number)) add_to_switch(&numbers, number);
      // The number can be released at once because add_to_switch copied its characters.
      du_free(number);
    }
    set_diag_group(item, row, 0);
    // Recorded for every item, even one the front end cannot be told about.
    av_push(&opt_diag_enable_disable, du_concat("D:", item), INPUT_KIND_ARG);
  }
  av_free(&items);
  push_switch("--diag_suppress=", numbers);
  return status;
}

option_handler_status opt_h_diag_error(const char* value, int row) {
  return set_severity(value, row, severity::error);
}

option_handler_status opt_h_diag_warning(const char* value, int row) {
  return set_severity(value, row, severity::warning);
}

option_handler_status opt_h_diag_remark(const char* value, int row) {
  return set_severity(value, row, severity::remark);
}

option_handler_status opt_h_diag_once(const char* value, int row) {
  const option_handler_status status = opt_diag_check_keywords(value, opt_row_of(row).name);
  std::string numbers;
  argvec items = split_items(value);
  for (uint32_t i = 0; i < items.count; ++i) {
    const char* item = items.items[i];
    char* other = nullptr;
    if (starts_with_digit(item)) {
      if (front_end_knows(item)) add_to_switch(&numbers, item);
    } else {
      other = du_diag_id_to_number(item);
      if (other != nullptr && front_end_knows(other)) add_to_switch(&numbers, other);
    }
    // Passing both forms keeps a message from being listed once by number and again by id.
    av_add_unique(&opt_diag_once, item, other);
  }
  av_free(&items);
  push_switch("--diag_once=", numbers);
  return status;
}

option_handler_status opt_h_ignore(const char*, int) { return OPTION_HANDLER_STATUS_OK; }

option_handler_status opt_h_diag_file(const char* value, int row) {
  const int32_t mode = static_cast<int32_t>(opt_row_of(row).param);
  // The mode must come from the row; 0 would mean that the row was set up without one.
  if (mode == 0) du_fatal_internal(msg_id::assert_msg_format, "options", __LINE__);
  g_diag_file_mode = mode;
  opt_h_output_name(value, row);
  return OPTION_HANDLER_STATUS_OK;
}

// The level words become numbers first, then the integer handler stores the level, and only then
// is the stored value checked and adapted to the driver family.
option_handler_status opt_h_opt_report(const char* value, int row) {
  const option_row& r = opt_row_of(row);
  std::string spelling = r.name;
  if (g_option_separator != 0) spelling += g_option_separator;
  const bool given = value != nullptr && value[0] != '\0';
  std::string v = value != nullptr ? value : "";
  option_handler_status status = OPTION_HANDLER_STATUS_OK;
  if (given && !starts_with_digit(value)) {
    if (v == "min") {
      v = "1";
    } else if (v == "med") {
      v = "2";
    } else if (v == "max") {
      v = "3";
    } else {
      du_cmdline_warning(msg_id::invalid_value_str1_for_option, value, "-", spelling.c_str());
      status = OPTION_HANDLER_STATUS_WARNING_GIVEN;
    }
  }
  status = std::max(status, opt_h_int(v.c_str(), row));
  const std::string full = spelling + v;
  // An earlier option with no value, or one identical to this, is not reported as overridden:
  // "qopt-report=3" given twice is silent.
  if (opt_qopt_report_spelling != nullptr && spelling != opt_qopt_report_spelling &&
      full != opt_qopt_report_spelling) {
    du_cmdline_warning(msg_id::overriding_option1_with_option2arg3, "-", opt_qopt_report_spelling, "-",
                       spelling.c_str(), v.c_str());
    status = std::max(status, OPTION_HANDLER_STATUS_WARNING_GIVEN);
  }
  opt_qopt_report_spelling = du_strdup(full.c_str());
  if (given && g_option_separator == ' ') {
    du_cmdline_remark(msg_id::deprecated_option_1, "-", (spelling + value).c_str(), "-");
    status = std::max(status, OPTION_HANDLER_STATUS_REMARK_GIVEN);
  }
  // Level 0 turns the optimisation record off and skips the range check and the adjustment below.
  if (opt_qopt_report == 0) {
    opt_fsave_optimization_record = 0;
    return status;
  }
  opt_fsave_optimization_record = 1;
  const bool llvm = g_driver_family == DRIVER_FAMILY_KIND_LLVM;
  const int32_t highest = llvm ? 3 : 5;
  if (opt_qopt_report > highest) {
    du_cmdline_warning(msg_id::value_max_str1_option_revert_str2, v.c_str(), "-", r.name,
                       std::to_string(highest).c_str());
    // The classic 4 is already counted from 0, so returning here avoids a second subtraction. A
    // classic level of 7 becomes 4, the same result as a valid 5; in the LLVM family 7 becomes 3.
    opt_qopt_report = llvm ? 3 : 4;
    return std::max(status, OPTION_HANDLER_STATUS_WARNING_GIVEN);
  }
  // The classic back end counts its report levels from 0.
  if (!llvm) opt_qopt_report -= 1;
  return status;
}

option_handler_status opt_h_opt_report_file(const char* value, int row) {
  if (value == nullptr) return OPTION_HANDLER_STATUS_OK;
  const bool llvm = g_driver_family == DRIVER_FAMILY_KIND_LLVM;
  const bool to_stderr = hu_strcasecmp(value, "stderr") == 0;
  if (to_stderr || hu_strcasecmp(value, "stdout") == 0) {
    // Here 0 means standard error, 1 standard output and 255 a named file. The LLVM family also
    // stores the word itself as the file name.
    opt_qopt_report_stdout = to_stderr ? 0 : 1;
    if (llvm) opt_h_string(value, row);
    return OPTION_HANDLER_STATUS_OK;
  }
  if (value[0] != '\0') {
    opt_qopt_report_stdout = 255;
    opt_h_string(value, row);
  } else if (opt_qopt_report_stdout == 255 || llvm) {
    // An empty value does not disturb a stream chosen earlier in the classic family; otherwise it
    // is stored like a name.
    opt_h_string(value, row);
  }
  return OPTION_HANDLER_STATUS_OK;
}

option_handler_status opt_h_opt_report_stdout(const char*, int) {
  opt_qopt_report_stdout = 1;
  // Matches what opt_h_opt_report_file stores for the value "stdout", so both options leave the
  // same state.
  if (g_driver_family == DRIVER_FAMILY_KIND_LLVM) opt_qopt_report_file = du_strdup("stdout");
  return OPTION_HANDLER_STATUS_OK;
}

option_handler_status opt_h_Wmost(const char*, int) {
  g_warning_level = 4;
  opt_Wall = 3;
  return OPTION_HANDLER_STATUS_OK;
}
