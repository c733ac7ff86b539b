// The options that name a file the run writes, and the check that none of those files is one of
// the inputs, for the own pipeline and for a run forwarded to the Clang-based driver.
#include "cmdline/outputs.h"

#include <cstring>
#include <string_view>

#include "cmdline/matcher.h"
#include "support/files.h"
#include "support/process.h"
#include "support/report.h"

namespace {

// Output options of the Clang-based driver that the table has no row for: the long spelling of
// its "-o", which also takes the next item, and the names of the executable and of the
// preprocessed text.
struct clang_output_option {
  std::string_view name;
  bool takes_next;
};
constexpr clang_output_option k_clang_output_options[] = {
    {"-output", true}, {"Fe", false}, {"Fi", false}};

// The value of one of those options in text (the item without its first character), or null when
// text is none of them; *next_taken tells whether the value is the next item.
const char* clang_output_value(const char* text, const char* next, bool* next_taken) {
  for (const clang_output_option& option : k_clang_output_options) {
    if (std::string_view(text).substr(0, option.name.size()) != option.name) continue;
    const char* rest = text + option.name.size();
    if (*rest == '=' || *rest == ':') return rest + 1;
    if (*rest == '\0' && option.takes_next) {
      *next_taken = next != nullptr;
      return next;
    }
    // "--outputs" is another option; "Fename" names the executable.
    return option.takes_next ? nullptr : rest;
  }
  return nullptr;
}

}  // namespace

bool cmdl_row_names_output(const option_row* row) {
  return row->handler == opt_h_output_name || row->primary_var == &opt_MF;
}

std::vector<const char*> cmdl_output_option_values() {
  std::vector<const char*> values;
  for (int i = 1; i < g_option_count; ++i) {
    const option_row& row = g_option_table[i];
    if (cmdl_row_names_output(&row)) values.push_back(*static_cast<char**>(row.primary_var));
  }
  return values;
}

void cmdl_check_outputs_are_no_inputs(const std::vector<const char*>& inputs,
                                      const std::vector<const char*>& outputs) {
  for (const char* output : outputs) {
    // Only a regular file that is there can be an input; writing to a device or a FIFO, or into
    // a directory, replaces none.
    if (output == nullptr || std::strcmp(output, "-") == 0 || !hu_is_readable_file(output))
      continue;
    for (const char* input : inputs) {
      if (hu_same_file(input, output))
        du_cmdline_error(msg_id::input_file_same_as_output_file, input, output);
    }
  }
}

bool cmdl_is_forwarded_input(const char* item) { return item[0] != '-' || hu_is_readable(item); }

std::vector<const char*> cmdl_forwarded_outputs(const argvec* list,
                                                std::vector<const char*>* inputs) {
  std::vector<const char*> outputs;
  const bool cl_mode = hu_driver_is_cl() != 0;
  for (uint32_t i = 0; i < list->count;) {
    const char* item = list->items[i];
    const char* next = i + 1 < list->count ? list->items[i + 1] : nullptr;
    // In cl mode an item that begins with '/' is an option when it is one, else a path.
    const bool slash = cl_mode && item[0] == '/';
    if (!slash && cmdl_is_forwarded_input(item)) {
      inputs->push_back(item);
      ++i;
      continue;
    }
    bool next_taken = false;
    const char* output = clang_output_value(item + 1, next, &next_taken);
    if (output == nullptr) {
      const option_scan s = cmdl_scan_option(item + 1, next);
      if (s.status == OPTION_MATCH_STATUS_OK && cmdl_row_names_output(cmdl_option_row(s.row)))
        output = s.value;
      // The item joined to an "X...-target=t" value is that value's option, not one of its own.
      next_taken = s.next_taken ||
                   (cmdl_joins_next_item(item + 1) && s.separator == '=' && next != nullptr);
    }
    if (output != nullptr && *output != '\0') {
      outputs.push_back(output);
    } else if (slash) {
      inputs->push_back(item);
      next_taken = false;
    }
    i += next_taken ? 2 : 1;
  }
  return outputs;
}
