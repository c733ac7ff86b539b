// The options that name a file the run writes, and the check that none of those files is one of
// the inputs.
#include "cmdline/outputs.h"

#include <cstring>

#include "support/files.h"
#include "support/report.h"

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
    if (output == nullptr || std::strcmp(output, "-") == 0 || !hu_is_readable_file(output)) continue;
    for (const char* input : inputs) {
      if (hu_same_file(input, output))
        du_cmdline_error(msg_id::input_file_same_as_output_file, input, output);
    }
  }
}
