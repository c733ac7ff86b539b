// The option matcher: finds the row an option text selects, checks and extracts its argument,
// and applies the row's availability and disposition or reports why nothing matched.
#include "cmdline/matcher.h"

#include <cctype>
#include <cstring>
#include <string>

#include "support/state.h"
#include "support/text.h"

// Turns one option text into a table row, an argument and a decision on whether the row takes
// effect. cmdl_match_option calls cmdl_scan_option, whose scan_rows walks the rows sharing the
// first letter and has cmdl_check_arg_kind judge the argument of those whose names fit. Outside
// collection, cmdl_apply_disposition then reports problems and may reset the row to 0, which
// stands for no match; while g_collecting_passthrough is set, nothing is reported and unsupported
// options are gathered in g_unsupported_options. Rows with the same first letter must be adjacent,
// and an empty row must end the table.
argvec g_unsupported_options;
uint8_t g_collecting_passthrough = 0;
const char* g_current_arg_file = nullptr;

namespace {

// The table the matcher reads; another one only while a test has installed it.
const option_row* s_rows = nullptr;
int s_row_count = 0;

const option_row* table_rows() { return s_rows != nullptr ? s_rows : g_option_table; }
int table_count() { return s_rows != nullptr ? s_row_count : g_option_count; }

// An installed table is small: its groups are found by looking, not through an index.
int first_row_of(unsigned char c) {
  if (s_rows == nullptr) return g_option_first_row[c];
  // Row 0 and the empty last row are left out of the search; a result of 0 makes scan_rows do
  // nothing.
  for (int i = 1; i + 1 < s_row_count; ++i)
    if (static_cast<unsigned char>(s_rows[i].name[0]) == c) return i;
  return 0;
}

// The cast to unsigned char comes first because tolower is undefined for a negative char other
// than EOF.
unsigned char lower(char c) {
  return static_cast<unsigned char>(std::tolower(static_cast<unsigned char>(c)));
}

bool equal_prefix(const char* a, const char* b, size_t n, bool nocase) {
  return nocase ? hu_strncasecmp(a, b, n) == 0 : std::strncmp(a, b, n) == 0;
}

bool class_ok(const option_row* row, const char* text) {
  return opt_check_value_class(row->value_class, opt_value_class_of(text));
}

// The argument kinds whose attached text may start after one '=' or ':'.
bool skips_separator(option_arg_kind kind) {
  // Kinds that take no argument or only a separate one are absent, so for them "=x" stays attached
  // text and the row is refused.
  switch (kind) {
    case OPTION_ARG_KIND_OPT_ATTACHED:
    case OPTION_ARG_KIND_OPT_EITHER:
    case OPTION_ARG_KIND_REQ_ATTACHED:
    case OPTION_ARG_KIND_REQ_EITHER:
    case OPTION_ARG_KIND_KEYWORD_EITHER:
    case OPTION_ARG_KIND_KEYWORD_ATTACHED:
    case OPTION_ARG_KIND_KEYWORD_PREFIX_ATTACHED:
    case OPTION_ARG_KIND_KEYWORD_PREFIX_EITHER:
      return true;
    default:
      return false;
  }
}

// A keyword "fast" accepts "fast" and "fast=2" but not "faster". keyword_len must equal the
// keyword's length, or the look at text[n] is not at its end.
bool keyword_prefix_ok(const option_row* row, const char* text) {
  const size_t n = static_cast<size_t>(row->keyword_len);
  return std::strncmp(text, row->keyword, n) == 0 && (text[n] == '\0' || text[n] == '=');
}

// What one scan over the rows has found so far.
struct match_scan {
  int status = OPTION_MATCH_STATUS_UNKNOWN;
  bool candidate = false;  // an abbreviation row has accepted the text
  int last_row = 0;        // the last row that was a candidate
  // A failing keyword row that compared the next item leaves it consumed; an accepted row
  // consumes it only when it took it as its own value.
  bool separate_used = false;
  bool accepted_used = false;
  int row = 0;  // the winning row, or the last accepted abbreviation
  const char* value = nullptr;
  size_t matched_len = 0;  // how much of the text matched the row's name
  bool won = false;
};

// Folds the rows from start onwards into s, which keeps its contents between calls. A prefix row
// with an acceptable argument wins at once, while abbreviation rows gather as candidates until a
// full name wins or the group ends.
void scan_rows(const char* text, size_t word_len, const char* next, int start, match_scan& s) {
  const option_row* rows = table_rows();
  const int count = table_count();
  const unsigned char first = lower(text[0]);
  for (int r = start; r > 0 && r < count; ++r) {
    const option_row* row = &rows[r];
    if (lower(row->name[0]) != first) break;  // the empty last row ends every scan
    const size_t len = static_cast<size_t>(row->name_len);
    const char* value = nullptr;
    if (row->match == OPTION_MATCH_KIND_PREFIX || row->match == OPTION_MATCH_KIND_PREFIX_NOCASE) {
      // A prefix row that ignores case is passed over once an abbreviation is accepted; a
      // case-sensitive one is still tried and can displace that candidate.
      const bool hit =
          row->match == OPTION_MATCH_KIND_PREFIX
              ? std::strncmp(text, row->name, len) == 0
              : s.status != OPTION_MATCH_STATUS_OK && hu_strncasecmp(text, row->name, len) == 0;
      if (!hit) continue;
      bool used = false;
      const option_match_status st =
          cmdl_check_arg_kind(row, cmdl_attached_text(row, text + len), next, &used, &value);
      if (st == OPTION_MATCH_STATUS_OK) {
        s = {OPTION_MATCH_STATUS_OK, s.candidate, r, used, used, r, value, len, true};
        return;
      }
      s.separate_used = s.separate_used || used;
      s.status = st;
      s.last_row = r;
      continue;
    }
    const bool nocase = row->match == OPTION_MATCH_KIND_ABBREV_NOCASE;
    // The option word must be a prefix of the row's name.
    if (word_len > len || !equal_prefix(text, row->name, word_len, nocase)) continue;
    bool used = false;
    const option_match_status st = cmdl_check_arg_kind(
        row, cmdl_attached_text(row, text + word_len), next, &used, &value);
    if (st != OPTION_MATCH_STATUS_OK) {
      s.separate_used = s.separate_used || used;
      // A refusal does not undo an earlier acceptance; without one, it is the status reported
      // unless a later row accepts.
      s.status = s.candidate ? OPTION_MATCH_STATUS_OK : st;
      s.last_row = r;
      continue;
    }
    // Text that begins with the whole name beats earlier candidates: "help" selects a row "help"
    // even when "helper" was accepted before it.
    if (equal_prefix(text, row->name, len, nocase)) {
      s = {OPTION_MATCH_STATUS_OK, s.candidate, r, used, used, r, value, len, true};
      return;
    }
    // A second acceptance makes the text ambiguous, but the scan goes on, since a later full name
    // or prefix row can still settle it.
    s.status = s.candidate ? OPTION_MATCH_STATUS_AMBIGUOUS : OPTION_MATCH_STATUS_OK;
    s.candidate = true;
    s.last_row = r;
    s.accepted_used = used;
    s.separate_used = s.separate_used || used;
    s.row = r;
    s.value = value;
    s.matched_len = word_len;
  }
}

// Underscore spellings are deprecated, except the families whose names carry '_' by design.
void warn_underscore(const std::string& part) {
  if (part.find('_') == std::string::npos) return;
  for (const char* exempt : {"mC", "mD", "mG", "mI", "mK", "mS", "Q_", "i_"})
    if (part.compare(0, 2, exempt) == 0) return;
  // The suggested spelling changes every underscore of the matched part, so "a_b_c" is shown as
  // "a-b-c".
  std::string dashed = part;
  for (char& c : dashed)
    if (c == '_') c = '-';
  du_cmdline_warning(msg_id::deprecated_underscore_option, "-", part.c_str(), "-", dashed.c_str());
}

std::string file_part() {
  if (g_current_arg_file == nullptr) return {};
  return std::string(" (@") + g_current_arg_file + ")";
}

// Both masks must touch the same table entry, not the same bit: with an entry of 6, masks 2 and 4
// meet although 2 & 4 is 0. Entry 0 is not consulted.
bool platform_bits_meet(uint32_t a, uint32_t b) {
  for (int i = 1; i < g_platform_bit_count; ++i)
    if ((a & g_platform_bits[i]) != 0 && (b & g_platform_bits[i]) != 0) return true;
  return false;
}

}  // namespace

const option_row* cmdl_option_row(int index) { return &table_rows()[index]; }

// Skips one separator at most, so "==x" gives "=x".
const char* cmdl_attached_text(const option_row* row, const char* at) {
  if (skips_separator(row->arg_kind) && (*at == '=' || *at == ':')) ++at;
  return at;
}

// The rows are not copied and must stay alive while installed. Passing null returns to the
// built-in table.
void cmdl_set_match_table(const option_row* rows, int count) {
  s_rows = rows;
  s_row_count = rows != nullptr ? count : 0;
}

// Judges the argument a row would get, attached text first and the next item only when nothing is
// attached. The caller must preset *separate_used to false, because many paths leave it alone;
// *value is written only on success. A null value means the option takes no argument, an empty one
// that an optional argument was left out.
option_match_status cmdl_check_arg_kind(const option_row* row, const char* attached,
                                        const char* next, bool* separate_used, const char** value) {
  const bool present = attached != nullptr && attached[0] != '\0';
  const auto attached_class = [&]() {
    if (!class_ok(row, attached)) return OPTION_MATCH_STATUS_WRONG_TYPE;
    *value = attached;
    return OPTION_MATCH_STATUS_OK;
  };
  const auto optional_separate = [&]() {
    // An item that starts with a dash or contains a dot is left for the next parse step, so in
    // "-opt a.c" the file remains an input.
    if (next == nullptr || next[0] == '-' || std::strchr(next, '.') != nullptr) {
      *value = "";
      *separate_used = false;
      return OPTION_MATCH_STATUS_OK;
    }
    if (!class_ok(row, next)) return OPTION_MATCH_STATUS_WRONG_TYPE;
    *value = next;
    *separate_used = true;
    return OPTION_MATCH_STATUS_OK;
  };
  const auto required_separate = [&]() {
    // Unlike the optional case, a leading dash or a dot does not stop the item from being taken;
    // only its value class can refuse it.
    if (next == nullptr) return OPTION_MATCH_STATUS_ARG_REQUIRED;
    if (!class_ok(row, next)) return OPTION_MATCH_STATUS_WRONG_TYPE;
    *value = next;
    *separate_used = true;
    return OPTION_MATCH_STATUS_OK;
  };
  // Keyword rows compare the next item; they take it even when it is not their keyword.
  const auto keyword_separate = [&](bool prefix) {
    if (next == nullptr) return OPTION_MATCH_STATUS_ARG_REQUIRED;
    *separate_used = true;
    if (prefix ? !keyword_prefix_ok(row, next) : std::strcmp(next, row->keyword) != 0)
      return OPTION_MATCH_STATUS_INVALID_ARG;
    *value = next;
    return OPTION_MATCH_STATUS_OK;
  };
  const auto keyword_attached = [&](bool prefix) {
    // For a prefix keyword the value keeps its tail: "fast=2" is handed on whole, not as "2".
    if (prefix ? !keyword_prefix_ok(row, attached) : std::strcmp(attached, row->keyword) != 0)
      return OPTION_MATCH_STATUS_INVALID_ARG;
    *value = attached;
    return OPTION_MATCH_STATUS_OK;
  };

  switch (row->arg_kind) {
    case OPTION_ARG_KIND_NONE:
      // Leftover text means this is some other option, so the status is unknown and not a bad
      // argument, and the scan can try further rows.
      if (present) return OPTION_MATCH_STATUS_UNKNOWN;
      *value = nullptr;
      return OPTION_MATCH_STATUS_OK;
    case OPTION_ARG_KIND_OPT_ATTACHED:
      if (present) return attached_class();
      *value = "";
      return OPTION_MATCH_STATUS_OK;
    case OPTION_ARG_KIND_OPT_SEPARATE:
      return present ? OPTION_MATCH_STATUS_MUST_BE_SEPARATE : optional_separate();
    case OPTION_ARG_KIND_OPT_EITHER:
      return present ? attached_class() : optional_separate();
    case OPTION_ARG_KIND_REQ_ATTACHED:
      return present ? attached_class() : OPTION_MATCH_STATUS_ARG_REQUIRED;
    case OPTION_ARG_KIND_REQ_SEPARATE:
      return present ? OPTION_MATCH_STATUS_MUST_BE_SEPARATE : required_separate();
    case OPTION_ARG_KIND_REQ_EITHER:
      return present ? attached_class() : required_separate();
    case OPTION_ARG_KIND_KEYWORD_EITHER:
      return present ? keyword_attached(false) : keyword_separate(false);
    case OPTION_ARG_KIND_KEYWORD_ATTACHED:
      return present ? keyword_attached(false) : OPTION_MATCH_STATUS_ARG_REQUIRED;
    case OPTION_ARG_KIND_KEYWORD_SEPARATE:
      return present ? OPTION_MATCH_STATUS_MUST_BE_SEPARATE : keyword_separate(false);
    case OPTION_ARG_KIND_KEYWORD_PREFIX_ATTACHED:
      return present ? keyword_attached(true) : OPTION_MATCH_STATUS_ARG_REQUIRED;
    case OPTION_ARG_KIND_KEYWORD_PREFIX_SEPARATE:
      return present ? OPTION_MATCH_STATUS_MUST_BE_SEPARATE : keyword_separate(true);
    case OPTION_ARG_KIND_KEYWORD_PREFIX_EITHER:
      return present ? keyword_attached(true) : keyword_separate(true);
  }
  return OPTION_MATCH_STATUS_UNKNOWN;
}

// The classic-only test comes before the platform tests, so such a row never reaches them.
option_disposition_kind cmdl_option_availability(const option_row* row) {
  if (row->availability == OPTION_AVAILABILITY_KIND_CLASSIC_ONLY) {
    if (g_driver_family != DRIVER_FAMILY_KIND_LLVM)
      return OPTION_DISPOSITION_KIND_UNSUPPORTED_WARNING;
    if (opt_qquimbrel || g_collecting_passthrough)
      return OPTION_DISPOSITION_KIND_COLLECT_UNSUPPORTED;
    if (opt_qquimbrel_quiet) return OPTION_DISPOSITION_KIND_IGNORE;
    return OPTION_DISPOSITION_KIND_UNSUPPORTED_WARNING;
  }
  // A required mask of 0 means no restriction; an excluded mask of 0 needs no such test because it
  // meets nothing. Exclusion also beats a satisfied requirement.
  if (row->required_platforms != 0 && !platform_bits_meet(row->required_platforms, g_platform_mask))
    return OPTION_DISPOSITION_KIND_FATAL_UNSUPPORTED;
  if (platform_bits_meet(row->excluded_platforms, g_platform_mask))
    return OPTION_DISPOSITION_KIND_FATAL_UNSUPPORTED;
  return row->disposition;
}

// Reports the outcome and sets *row to 0 when the option must not take effect. For an unknown or
// ambiguous status value_text is the whole option text; otherwise it is the argument with its
// separator, and last_row supplies the name of a refused option.
void cmdl_apply_disposition(int status, int last_row, int* row, const char* value_text,
                            bool from_collected) {
  const option_row* rows = table_rows();
  const char* shown_value = value_text != nullptr ? value_text : "";
  if (status != OPTION_MATCH_STATUS_OK) {
    std::string name;
    if (status == OPTION_MATCH_STATUS_UNKNOWN || status == OPTION_MATCH_STATUS_AMBIGUOUS)
      name = shown_value;
    else
      name = std::string(rows[last_row].name) + shown_value;
    name += file_part();
    *row = 0;
    switch (status) {
      case OPTION_MATCH_STATUS_AMBIGUOUS:
        // This call ends the run, so control does not reach the next case; the error calls further
        // down rely on the same.
        du_cmdline_error(msg_id::ambiguous_option_specified, "-", name.c_str());
      case OPTION_MATCH_STATUS_INVALID_ARG:
        du_cmdline_warning(msg_id::invalid_argument_for_option1, "-", name.c_str());
        return;
      case OPTION_MATCH_STATUS_ARG_REQUIRED:
        du_cmdline_warning(msg_id::ignoring_option1_argument_required, "-", name.c_str());
        return;
      case OPTION_MATCH_STATUS_WRONG_TYPE:
        du_cmdline_warning(msg_id::ignoring_option1_argument_of_wrong_type, "-", name.c_str());
        return;
      case OPTION_MATCH_STATUS_MUST_BE_SEPARATE:
        du_cmdline_warning(msg_id::ignoring_option1_separate_argument_required, "-", name.c_str());
        return;
      default:
        du_cmdline_warning(msg_id::ignoring_unknown_option1, "-", name.c_str());
        return;
    }
  }

  const option_row* r = &rows[*row];
  // Messages show the row's full name, so an abbreviated "optim=3" that selected "optimize" is
  // reported as "-optimize=3".
  const std::string name = std::string(r->name) + shown_value + file_part();
  const auto replacement = [&]() { return "q" + name; };
  const option_disposition_kind disposition = cmdl_option_availability(r);
  switch (disposition) {
    case OPTION_DISPOSITION_KIND_IGNORE:
      *row = 0;
      return;
    case OPTION_DISPOSITION_KIND_UNSUPPORTED_REMARK:
      du_cmdline_remark(msg_id::option_not_supported, "-", name.c_str());
      *row = 0;
      return;
    case OPTION_DISPOSITION_KIND_UNSUPPORTED_WARNING:
      du_cmdline_warning(msg_id::option_not_supported, "-", name.c_str());
      *row = 0;
      return;
    case OPTION_DISPOSITION_KIND_COLLECT_UNSUPPORTED:
      av_push(&g_unsupported_options, du_copy("-" + name), INPUT_KIND_DRIVER_OPTION);
      *row = 0;
      return;
    case OPTION_DISPOSITION_KIND_DEPRECATED:
      // The row is left set, so the option still takes effect. Returning here also bypasses the
      // device-pass filter at the end.
      du_cmdline_remark(msg_id::deprecated_option_1, "-", name.c_str(), "-");
      return;
    case OPTION_DISPOSITION_KIND_DEPRECATED_USE_Q:
      du_cmdline_remark(msg_id::deprecated_option_1_2, "-", name.c_str(), "-",
                        replacement().c_str());
      return;
    case OPTION_DISPOSITION_KIND_FATAL_UNSUPPORTED:
      du_cmdline_error(msg_id::option_not_supported, "-", name.c_str());
    case OPTION_DISPOSITION_KIND_FATAL_USE_Q:
      du_cmdline_error(msg_id::unsupported_option_1_2, "-", name.c_str(), "-",
                       replacement().c_str());
    case OPTION_DISPOSITION_KIND_ONLY_64BIT:
    case OPTION_DISPOSITION_KIND_ONLY_32BIT: {
      const int wanted =
          disposition == OPTION_DISPOSITION_KIND_ONLY_64BIT ? WORD_SIZE_KIND_64 : WORD_SIZE_KIND_32;
      if (g_target_word_size != wanted) {
        du_cmdline_warning(msg_id::option_not_supported, "-", name.c_str());
        *row = 0;
      }
      return;
    }
    case OPTION_DISPOSITION_KIND_DEPRECATED_IF_FLAG:
      if (opt_Wdeprecated == 1)
        du_cmdline_remark(msg_id::deprecated_option_1, "-", name.c_str(), "-");
      [[fallthrough]];
    case OPTION_DISPOSITION_KIND_NORMAL:
    default:
      break;
  }
  // A device pass keeps only the options meant for device compiles, unless they came from a
  // collected offload list.
  if (g_pass_state != PASS_STATE_KIND_DEVICE) return;
  const bool kept = (r->flags & OPTION_FLAG_KIND_DEVICE) != 0 ||
                    ((r->flags & OPTION_FLAG_KIND_CLASSIC_DEVICE) != 0 &&
                     g_driver_family == DRIVER_FAMILY_KIND_CLASSIC) ||
                    g_offload_mode < OFFLOAD_MODE_KIND_DEVICE_OBJECTS || from_collected;
  // The option is dropped without a message.
  if (!kept) *row = 0;
}

// Finds the row without reporting anything or advancing the caller's index. text comes without its
// leading dash. The returned value can point into text or next, so both must outlive the result.
option_scan cmdl_scan_option(const char* text, const char* next) {
  option_scan result;
  // A lone dash names standard input, which the row "sTdIn" registers.
  std::string& t = result.text;
  t = text[0] == '\0' ? "sTdIn" : text;
  size_t word_len = t.size();
  char sep = 0;
  // Starts at 1 so the word has at least one character. The first separator decides: "a=b:c" has a
  // word of length 1 and separator '='.
  for (size_t i = 1; i < t.size(); ++i) {
    if (t[i] == '=' || t[i] == ':') {
      word_len = i;
      sep = t[i];
      break;
    }
  }

  match_scan s;
  for (;;) {
    scan_rows(t.c_str(), word_len, next, first_row_of(static_cast<unsigned char>(t[0])), s);
    // The second scan starts at the lower-case letter's group, where rows that ignore case can
    // match a capital letter. It continues with the same s, so an earlier refusal stays unless
    // replaced.
    if (!s.won && s.status != OPTION_MATCH_STATUS_OK)
      scan_rows(t.c_str(), word_len, next, first_row_of(lower(t[0])), s);
    // An argument that began with two dashes is retried as an "f" option ("--rtti" as "frtti").
    if (s.status == OPTION_MATCH_STATUS_OK || s.status == OPTION_MATCH_STATUS_AMBIGUOUS ||
        t[0] != '-' || g_collecting_passthrough)
      break;
    // Overwriting the dash keeps the length, so word_len and later offsets stay valid, and the
    // loop cannot retry again because the text no longer starts with a dash.
    t[0] = 'f';
  }

  // Values point into t; give the caller the same place in a text that outlives this call.
  const char* found = s.value;
  // The value may lie in t, in next or in a literal, so addresses are compared as integers;
  // ordering pointers to unrelated objects is not well defined. The end counts as inside, since an
  // empty value can sit there. For "O2" matched by "O", offset 1 becomes text + 1.
  const auto at = reinterpret_cast<uintptr_t>(found);
  const auto begin = reinterpret_cast<uintptr_t>(t.c_str());
  if (found != nullptr && at >= begin && at <= begin + t.size()) {
    const char* base = text[0] == '\0' ? "sTdIn" : text;
    found = base + (at - begin);
  }

  result.status = static_cast<option_match_status>(s.status);
  result.row = s.row;
  result.last_row = s.last_row;
  result.value = found;
  result.matched_len = s.matched_len;
  // A failed match reports the next item as taken if a keyword row compared it, while a successful
  // one counts only what the accepted row took.
  result.next_taken = s.status == OPTION_MATCH_STATUS_OK ? s.accepted_used : s.separate_used;
  if (result.next_taken && sep == 0) sep = ' ';
  result.separator = found != nullptr ? sep : 0;
  return result;
}

// Returns the handler of the chosen row, or that of row 0 when the option was refused, ignored or
// merely collected.
option_handler cmdl_match_option(const char* text, const char* next, int* row, const char** value,
                                 char* separator, int* last_index, bool from_collected) {
  const option_scan s = cmdl_scan_option(text, next);
  // Only the matched part is checked, so an underscore in a value such as a file name gives no
  // warning.
  if (s.status == OPTION_MATCH_STATUS_OK && !g_collecting_passthrough)
    warn_underscore(s.text.substr(0, s.matched_len));
  // Also done for a refused option, so that its consumed argument is not parsed again as an item
  // of its own.
  if (s.next_taken) ++*last_index;
  std::string message_value;
  if (s.value != nullptr) {
    if (s.separator != 0) message_value += s.separator;
    message_value += s.value;
  }

  int result_row = s.status == OPTION_MATCH_STATUS_OK ? s.row : 0;
  if (!g_collecting_passthrough) {
    if (s.status == OPTION_MATCH_STATUS_OK) {
      cmdl_apply_disposition(s.status, s.last_row, &result_row, message_value.c_str(),
                             from_collected);
    } else if (s.status == OPTION_MATCH_STATUS_UNKNOWN ||
               s.status == OPTION_MATCH_STATUS_AMBIGUOUS) {
      // No single row supplies a name here, so the whole text is shown; after a two-dash retry it
      // begins with 'f'.
      cmdl_apply_disposition(s.status, s.last_row, &result_row, s.text.c_str(), from_collected);
    } else {
      cmdl_apply_disposition(s.status, s.last_row, &result_row, message_value.c_str(),
                             from_collected);
    }
  } else if (s.status == OPTION_MATCH_STATUS_OK) {
    const option_row* r = &table_rows()[s.row];
    result_row = 0;
    if (cmdl_option_availability(r) == OPTION_DISPOSITION_KIND_COLLECT_UNSUPPORTED) {
      av_push(&g_unsupported_options,
              du_copy(std::string("-") + r->name + message_value + file_part()),
              INPUT_KIND_DRIVER_OPTION);
      // 1 marks the option as collected and is not the index of the matched row; 0 means it was
      // not.
      result_row = 1;
    }
  } else {
    // Unknown or refused: nothing is reported and the row stays as the scan left it, so an
    // ambiguous abbreviation keeps its last candidate and the collection leaves it out.
    result_row = s.row;
  }

  *row = result_row;
  *value = s.value;
  *separator = s.separator;
  // Limits only the handler lookup; the caller has already received the row unchanged.
  if (result_row < 0 || result_row >= table_count()) result_row = 0;
  return table_rows()[result_row].handler;
}
