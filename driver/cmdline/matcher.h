// The option matcher and the option loop: every argument is matched against the option table, its
// value checked and its row's handler run; the same matcher collects the arguments of a forwarded
// run, and the offload passes get their own argument lists.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "options/options.h"
#include "support/argvects.h"

// The matcher's verdict on one argument.
enum option_match_status : int32_t {
  OPTION_MATCH_STATUS_UNKNOWN = 0,
  OPTION_MATCH_STATUS_OK = 1,
  OPTION_MATCH_STATUS_INVALID_ARG = 3,
  OPTION_MATCH_STATUS_ARG_REQUIRED = 5,
  OPTION_MATCH_STATUS_WRONG_TYPE = 6,
  OPTION_MATCH_STATUS_MUST_BE_SEPARATE = 7,
  OPTION_MATCH_STATUS_AMBIGUOUS = 8,
};

// Lists the option loop fills, items of kind INPUT_KIND_DRIVER_OPTION.
extern argvec g_clang_passthrough;    // every input and every recognised option, in order
extern argvec g_host_gnu_options;     // options also meant for the host GNU compiler
// (g_gnu_warning_options, the options meant for the GNU warning pass-through, is declared with
// the pass-through options, options/passthrough.h.)
extern argvec g_unsupported_options;  // options refused by collection, reported together
// Every option item as typed followed by a blank (a separate value and a blank after it).
extern char* g_recorded_command_line;

extern uint8_t g_collecting_passthrough;  // the matcher builds the forwarded argument list
extern const char* g_current_arg_file;    // argument file of the current item, or null
extern uint8_t g_input_error;             // an input was missing: the pass fails later
extern uint8_t g_banner_only;             // a forwarded run asks for the banner and nothing else

// One pass of the option loop over the argument list; 1 when every handler succeeded.
int cmdl_parse_options(int offload_mode);

// What the rows make of one option text, before anything is reported or any disposition applies.
struct option_scan {
  option_match_status status = OPTION_MATCH_STATUS_UNKNOWN;
  int row = 0;                    // the row found; after a failed match the scan's last pick
  int last_row = 0;               // the last row that was a candidate
  const char* value = nullptr;    // in the text given, or the next item
  char separator = 0;             // '=' or ':' before an attached value, ' ' for the next item
  bool next_taken = false;        // the next item was taken (a refused keyword row takes it too)
  std::string text;               // the text compared with the rows ("sTdIn" for a lone dash)
  size_t matched_len = 0;         // how much of it matched the row's name
};
// Scans the table for one option text (the argument without its '-'); next is the item after
// it (null at the end of the list).
option_scan cmdl_scan_option(const char* text, const char* next);
// Matches one option text (the argument without its '-'). Returns the handler of the resulting
// row (row 0, whose handler does nothing, when the option was refused). *last_index enters as
// the item's index and is raised by one when the next item was taken as the value.
option_handler cmdl_match_option(const char* text, const char* next, int* row, const char** value,
                                 char* separator, int* last_index, bool from_collected);
// Where the attached argument of a row starts in the text after its name: after one '=' or ':'
// for the rows whose values may be written so.
const char* cmdl_attached_text(const option_row* row, const char* at);
// Checks the argument of one candidate row: the attached text (possibly empty) and the next item
// (null at the end of the list).
option_match_status cmdl_check_arg_kind(const option_row* row, const char* attached,
                                        const char* next, bool* separate_used, const char** value);
// The disposition a row has now, after availability and platform masks.
option_disposition_kind cmdl_option_availability(const option_row* row);
// Reports a failed match or applies the disposition of the row in *row (set to 0 when the option
// is dropped). For a failure of status 0 or 8 value_text is the option text as typed; otherwise
// it is the value for messages.
void cmdl_apply_disposition(int status, int last_row, int* row, const char* value_text,
                            bool from_collected);

// Whether an option text's value, given after '=', is joined with the next item
// ("-Xsycl-target-backend=t -opt" hands "t:-opt" to its handler).
bool cmdl_joins_next_item(const char* text);
// Builds g_clang_passthrough for a run forwarded to the Clang-based driver; returns 1.
int cmdl_collect_clang_args();
// Applies "EP", "E", "P" and "Kc++" ahead of the loop.
void cmdl_apply_preprocess_options(const argvec* list);

// Offload lists that the pass loop fills and the option loop reads: one host IR file per source and
// the unbundled inputs (made by the unbundling pass), and the pairs (argument or "EmPtY",
// replacement) of the final pass.
extern argvec g_host_ir_files;
extern argvec g_unbundled_inputs;
extern argvec g_final_pass_pairs;

// The argument list of the offload passes: in the host pass the items of g_arg_vector that are
// not unbundled inputs, then the host IR files; in a device pass every item of g_arg_vector.
void cmdl_reorder_offload_args(argvec* out);
// The final pass's list: the replacements of "EmPtY" pairs, then g_arg_vector with every item
// replaced by its pair's second item; items from pairs get flag byte 1.
void cmdl_pair_empty_entries(argvec* out, const argvec* pairs);

// A row of the table the matcher reads.
const option_row* cmdl_option_row(int index);
// Matches against another table (rows[0] and rows[count - 1] empty, grouped like the real one);
// null returns to g_option_table. For tests of the matcher rules.
void cmdl_set_match_table(const option_row* rows, int count);
