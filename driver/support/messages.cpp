// The message library: the static table, record lookup, the diagnostic lists and how a message is
// resolved, tested for being enabled, formatted and printed.
#include "support/messages.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "support/exit.h"

// Turns a message id into a table record, settles its severity and whether it is shown from the
// user's lists, then formats and prints it. msg_init splits g_msg_settings into the lists of
// g_state and opens the output; the emit functions all end in msg_emit_va_tail, which counts
// printed errors; msg_fini closes the output and reports whether there were any. Messages may be
// emitted before msg_init and then go to standard error with empty lists. The position of a row in
// this component table is the catalog number that records carry, and msg_index needs the rows in
// ascending order of their low numbers.
const diag_component g_diag_component_ranges[k_diag_component_count] = {
    {"edgcpfe", 0, 4999},
    {"fort", 5000, 9999},
    {"driver", 10000, 10999},
    {"ipo", 11000, 11499},
    {"pgo", 11500, 11999},
    {"diag", 13000, 13199},
    {"opt", 13200, 14999},
    {"optreport", 15000, 15299},
    {"vec_optreport", 15300, 16199},
    {"omp_optreport", 16200, 17099},
    {"par_optreport", 17100, 17999},
    {"il0", 18000, 19999},
    {"ecg_optreport", 20000, 21999},
    {"ipo_optreport", 22000, 23999},
    {"pgo_optreport", 24000, 24899},
    {"galvisk_optreport", 24900, 24999},
    {"hlo_optreport", 25000, 25999},
    {"hpo_optreport", 26000, 26999},
    {"il0_optreport", 27000, 27999},
    {"version", 28000, 28499},
    {"proftools", 30000, 30449},
    {"proftools_help", 30450, 30499},
    {"hpo_tuner", 30500, 30749},
    {"ipo_tuner", 30750, 30999},
    {"debug", 31000, 31499},
    {"pcg", 32000, 32499},
    {"cli", 32500, 32599},
    {"dunselvik", 32600, 32999},
    {"llvm", 33000, 33499},
    {"pcg_optreport", 34000, 34999},
    {"gfx", 35000, 35499},
    {"offloadreport", 36000, 36499},
    {"gfx_linker", 36500, 36999},
    {"orkaslet", 37000, 37100},
};

// Entry 0 has an empty name and no bits, and group_mask starts its search at entry 1. The masks
// are bits, so one record can belong to several groups.
const msg_group g_msg_groups[k_msg_group_count] = {
    {"", 0},
    {"default", MSG_GROUP_DEFAULT},
    {"unused", MSG_GROUP_UNUSED},
    {"driver", MSG_GROUP_DRIVER},
    {"internal", MSG_GROUP_INTERNAL},
    {"openmp", MSG_GROUP_OPENMP},
    {"par", MSG_GROUP_PAR},
    {"vec", MSG_GROUP_VEC},
    {"ssp", MSG_GROUP_SSP},
    {"assure", MSG_GROUP_ASSURE},
    {"cpu-dispatch", MSG_GROUP_CPU_DISPATCH},
    {"il0", MSG_GROUP_IL0},
    {"hlo", MSG_GROUP_HLO},
    {"p64", MSG_GROUP_P64},
    {"proftools", MSG_GROUP_PROFTOOLS},
    {"tuner", MSG_GROUP_TUNER},
    {"product_name", MSG_GROUP_PRODUCT_NAME},
    {"debug", MSG_GROUP_DEBUG},
    {"delayed", MSG_GROUP_DELAYED},
    {"optreport-doc", MSG_GROUP_OPTREPORT_DOC},
};

// Each MSG line of messages.def becomes one record, in file order. The id is also kept as a
// string, which is what lets list items name a record by its id. The order matters: msg_index
// reaches a record by its distance from the first one of its component.
const msg_record g_msg_table[g_msg_count] = {
#define MSG(number, id, catalog, groups, severity, level, enabled, wgroup, text, alt_text) \
  {number, #id, catalog, groups, severity, level, enabled, wgroup, text, alt_text},
#include "support/messages.def"
#undef MSG
};

// The word printed for each severity, by severity (entry 0 unused).
const msg_id g_severity_word_ids[11] = {
    msg_id::DIAG_severity_text,
    msg_id::DIAG_severity_error,
    msg_id::DIAG_severity_error_non_discretion,
    msg_id::DIAG_severity_error_cmdline,
    msg_id::DIAG_severity_error_internal,
    msg_id::DIAG_severity_error_catastrophic,
    msg_id::DIAG_severity_warning,
    msg_id::DIAG_severity_warning_cmdline,
    msg_id::DIAG_severity_remark,
    msg_id::DIAG_severity_remark_cmdline,
    msg_id::DIAG_severity_text,
};

// Read by msg_init, which copies the lists and display options into g_state; changing them
// afterwards has no effect until msg_init runs again. catalog0_count goes the other way and is
// filled in by msg_init.
msg_settings g_msg_settings;

namespace {

// Library state. Before msg_init: standard error, empty lists, numbers shown.
struct msg_state {
  std::vector<std::string> enable_items;
  std::vector<std::string> error_items;
  std::vector<std::string> warning_items;
  std::vector<std::string> remark_items;
  int show_numbers = 1;
  int show_alt_text = 0;
  int show_wgroup = 0;
  std::string output_path;
  std::FILE* out = nullptr;  // null: standard error
  int error_count = 0;
  // Indexed by component, so it needs at least k_diag_component_count entries. The initial 0 makes
  // msg_index search from the start of the table, which is why lookup works before msg_init.
  int first_record[64] = {};
  bool reporting_bad_item = false;  // keeps #13004 from re-entering the enabled test
};
msg_state g_state;

std::FILE* out_stream() { return g_state.out != nullptr ? g_state.out : stderr; }

bool is_error_severity(unsigned s) { return s >= 1 && s <= 5; }
bool is_cmdline_severity(unsigned s) {
  return s == SEVERITY_KIND_ERROR_CMDLINE || s == SEVERITY_KIND_WARNING_CMDLINE ||
         s == SEVERITY_KIND_REMARK_CMDLINE;
}

// The optimization-report components, which the item "all" does not reach.
bool is_report_component(uint32_t catalog) {
  // These are positions in g_diag_component_ranges: 7 to 10 run from optreport to par_optreport,
  // 12 to 18 from ecg_optreport to il0_optreport, 29 is pcg_optreport and 31 offloadreport.
  // Inserting a component row shifts them.
  return (catalog >= 7 && catalog <= 10) || (catalog >= 12 && catalog <= 18) || catalog == 29 ||
         catalog == 31;
}

// A text that begins with a digit read as a decimal number; -1 when it does not begin so.
long leading_number(const char* text) {
  // The cast keeps a negative char out of isdigit, whose behaviour would be undefined. Text after
  // the digits is ignored: "123abc" reads as 123.
  if (!std::isdigit(static_cast<unsigned char>(text[0]))) return -1;
  return std::strtol(text, nullptr, 10);
}

// An item matches by exact id, by its leading number, or as "all". A record of catalog 8 is missed
// by "all" but still matched by its own number or id.
bool item_names(const std::string& item, const msg_record& rec) {
  if (item == rec.id) return true;
  if (leading_number(item.c_str()) == rec.number) return true;
  return item == "all" && !is_report_component(rec.catalog);
}

bool list_names(const std::vector<std::string>& items, const msg_record& rec) {
  for (const std::string& item : items) {
    if (item_names(item, rec)) return true;
  }
  return false;
}

bool list_holds(const std::vector<std::string>& items, std::string_view text) {
  for (const std::string& item : items) {
    if (item == text) return true;
  }
  return false;
}

// A list selects the records it names, and those that one of its keyword items reaches unless
// another list names them.
int selects(const std::vector<std::string>& own, bool by_keyword,
            const std::vector<std::string>& other1, const std::vector<std::string>& other2,
            const msg_record& rec) {
  // Being named in the own list wins outright; a keyword gives way to a name elsewhere. With
  // "warn" in the error list and "1234" in the warning list, warning 1234 stays a warning while
  // other warnings become errors. An "all" in another list counts as naming too, except for report
  // components.
  if (list_names(own, rec)) return 1;
  return by_keyword && !list_names(other1, rec) && !list_names(other2, rec) ? 1 : 0;
}

int component_index(std::string_view name) {
  for (int i = 0; i < k_diag_component_count; ++i) {
    if (name == g_diag_component_ranges[i].name) return i;
  }
  return -1;
}

unsigned group_mask(std::string_view name) {
  for (int i = 1; i < k_msg_group_count; ++i) {
    if (name == g_msg_groups[i].name) return g_msg_groups[i].mask;
  }
  return 0;
}

// "level" in any case followed by exactly one digit 0 to 6; -1 otherwise.
int level_digit(std::string_view text) {
  // "Level3" gives 3; "level7" and "level10" give -1.
  if (text.size() != 6) return -1;
  for (int i = 0; i < 5; ++i) {
    if (std::tolower(static_cast<unsigned char>(text[i])) != "level"[i]) return -1;
  }
  if (text[5] < '0' || text[5] > '6') return -1;
  return text[5] - '0';
}

const msg_record* find_by_number(long number) {
  for (const msg_record& rec : g_msg_table) {
    if (rec.number == number) return &rec;
  }
  return nullptr;
}

const msg_record* find_by_id(std::string_view id) {
  for (const msg_record& rec : g_msg_table) {
    if (id == rec.id) return &rec;
  }
  return nullptr;
}

// The view need not be terminated, so the terminator is added here. The copy comes from malloc and
// belongs to the caller.
char* copy_text(std::string_view text) {
  char* p = static_cast<char*>(msg_malloc(text.size() + 1));
  std::memcpy(p, text.data(), text.size());
  p[text.size()] = '\0';
  return p;
}

// Formats in two passes, first to measure and then to write. Each pass consumes a va_list, so each
// works on its own copy and the caller's list stays usable; msg_emit_va_tail relies on this to
// format the text and the alternative text from the same arguments.
std::string format_va(const char* format, va_list args) {
  va_list copy;
  va_copy(copy, args);
  const int n = std::vsnprintf(nullptr, 0, format, copy);
  va_end(copy);
  if (n <= 0) return std::string();
  // One extra byte holds the terminator that vsnprintf writes; the final resize cuts it off again.
  std::string s(static_cast<size_t>(n) + 1, '\0');
  va_copy(copy, args);
  std::vsnprintf(s.data(), s.size(), format, copy);
  va_end(copy);
  s.resize(static_cast<size_t>(n));
  return s;
}

msg_record record_of(msg_id id) {
  msg_record rec;
  msg_record_at(msg_index(static_cast<int>(id)), rec);
  return rec;
}

[[noreturn]] void out_of_memory() {
  static bool failing = false;
  // The flag stops a second failure during reporting from starting another report. msg_emit
  // normally exits for this severity; it comes back only when a user list has changed the
  // severity, and then the plain line below is printed as well.
  if (!failing) {
    failing = true;
    msg_emit(SEVERITY_KIND_ERROR_CATASTROPHIC, nullptr, -1, -1, msg_id::DIAG_out_of_memory);
  }
  // Reporting itself ran out of memory: say it without the table.
  std::fputs("catastrophic error: out of memory\n", stderr);
  std::exit(1);
}

}  // namespace

// ---- Allocation ----

void* msg_malloc(size_t size) {
  // malloc(0) may return null without having failed, so a zero size asks for one byte and null can
  // only mean failure. Callers therefore need no null check.
  void* p = std::malloc(size == 0 ? 1 : size);
  if (p == nullptr) out_of_memory();
  return p;
}

void* msg_realloc(void* p, size_t size) {
  void* q = std::realloc(p, size == 0 ? 1 : size);
  if (q == nullptr) out_of_memory();
  return q;
}

// A null text starts a new string. The block may move, so the caller must go on with the returned
// pointer, and more must not point into text. Copying b + 1 bytes brings the terminator along.
char* msg_append(char* text, const char* more) {
  const size_t a = text != nullptr ? std::strlen(text) : 0;
  const size_t b = std::strlen(more);
  char* p = static_cast<char*>(msg_realloc(text, a + b + 1));
  std::memcpy(p + a, more, b + 1);
  return p;
}

// ---- Start-up and lookup ----

std::vector<std::string> msg_split_list(const char* list) {
  std::vector<std::string> items;
  if (list == nullptr) return items;
  std::string piece;
  for (const char* p = list; *p != '\0'; ++p) {
    // An escaped comma stays in the item together with its backslash.
    if (*p == ',' && (p == list || p[-1] != '\\')) {
      items.push_back(piece);
      piece.clear();
    } else {
      piece += *p;
    }
  }
  // Only an empty piece at the end is dropped; empty pieces before a comma are kept. "a,,b," gives
  // "a", "" and "b".
  if (!piece.empty()) items.push_back(piece);
  return items;
}

// The lists and first_record are set up before the output is opened, because a failed open is
// itself reported through msg_emit, which uses both.
void msg_init() {
  g_state.enable_items = msg_split_list(g_msg_settings.enable_list.c_str());
  g_state.error_items = msg_split_list(g_msg_settings.error_list.c_str());
  g_state.warning_items = msg_split_list(g_msg_settings.warning_list.c_str());
  g_state.remark_items = msg_split_list(g_msg_settings.remark_list.c_str());
  g_state.show_numbers = g_msg_settings.show_numbers;
  // An empty path in the settings keeps the path of an earlier msg_init.
  if (!g_msg_settings.output_path.empty()) g_state.output_path = g_msg_settings.output_path;
  g_state.show_alt_text = g_msg_settings.show_alt_text;
  g_state.show_wgroup = g_msg_settings.show_wgroup;

  int count0 = 0;
  for (const msg_record& rec : g_msg_table) {
    if (rec.catalog == 0) ++count0;
  }
  g_msg_settings.catalog0_count = count0;

  // Finds where each component begins: the record whose number equals the low end of its range. A
  // component without such a record keeps 0.
  for (int c = 0; c < k_diag_component_count; ++c) {
    g_state.first_record[c] = 0;
    for (int i = 0; i < g_msg_count; ++i) {
      if (g_msg_table[i].number == g_diag_component_ranges[c].low) {
        g_state.first_record[c] = i;
        break;
      }
    }
  }

  // Reset before the open, so that a failure message goes to standard error and counts if it is an
  // error. After a failed open the stream stays null and later messages go to standard error too.
  g_state.error_count = 0;
  g_state.out = nullptr;
  if (!g_state.output_path.empty()) {
    std::FILE* f = std::fopen(g_state.output_path.c_str(), g_msg_settings.append ? "a+" : "w");
    if (f == nullptr) {
      msg_emit(0, nullptr, -1, -1, msg_id::DIAG_output_file_not_opened,
               g_state.output_path.c_str());
    } else {
      g_state.out = f;
    }
  }
}

bool msg_output_is_file() { return g_state.out != nullptr; }

// Clearing the stream sends later messages to standard error and makes a second call harmless to
// the file. The error count is kept, so a repeated call gives the same result.
int msg_fini() {
  if (g_state.out != nullptr) std::fclose(g_state.out);
  g_state.out = nullptr;
  return g_state.error_count > 0 ? 1 : 0;
}

// The argument is a component's low number plus the record's position within that component, not
// the printed message number. If record 10000 sits at index 40, then 10003 gives 43, whatever
// number that record carries. A component without a record at its low number is passed over for
// the next lower one. The result is not checked against the table size here; msg_record_at does
// that.
int msg_index(int positional) {
  for (int c = k_diag_component_count - 1; c >= 0; --c) {
    const int low = g_diag_component_ranges[c].low;
    if (low > positional) continue;
    for (int i = g_state.first_record[c]; i < g_msg_count; ++i) {
      if (g_msg_table[i].number == low) return i + (positional - low);
    }
  }
  return 0;
}

void msg_record_at(int index, msg_record& out) {
  if (index < 0 || index >= g_msg_count) {
    msg_emit(0, nullptr, -1, -1, msg_id::DIAG_diag_id_not_found, index);
    du_exit(1);
  }
  // The caller gets a copy, so msg_emit_va_tail can override severity and enabled without touching
  // the table.
  out = g_msg_table[index];
}

char* msg_text(msg_id id) { return copy_text(record_of(id).text); }

unsigned msg_severity(msg_id id) {
  const msg_record rec = record_of(id);
  return msg_resolve_severity(rec.severity, rec);
}

int msg_is_enabled(msg_id id) { return msg_enabled(record_of(id)); }

int msg_is_product_name(msg_id id) {
  return (record_of(id).groups & MSG_GROUP_PRODUCT_NAME) != 0 ? 1 : 0;
}

char* msg_number_to_id(const char* text) {
  const msg_record* rec = find_by_number(std::strtol(text, nullptr, 10));
  return rec != nullptr ? copy_text(rec->id) : nullptr;
}

char* msg_id_to_number(const char* id_name) {
  const msg_record* rec = find_by_id(id_name);
  return rec != nullptr ? copy_text(std::to_string(rec->number)) : nullptr;
}

// Gives the numbers of a warning group in table order, joined by commas: if records 5 and 9 have
// wgroup "abc", "Wabc" gives "5,9". A lone letter returns null early; otherwise the empty name
// would match the records that have no group. The caller owns the result.
char* msg_group_numbers(const char* text) {
  // The first character is the option letter ("W"); the rest names the warning group.
  if (text[0] == '\0' || text[1] == '\0') return nullptr;
  const std::string_view group = text + 1;
  std::string numbers;
  for (const msg_record& rec : g_msg_table) {
    if (group != rec.wgroup) continue;
    if (!numbers.empty()) numbers += ',';
    numbers += std::to_string(rec.number);
  }
  return numbers.empty() ? nullptr : copy_text(numbers);
}

int msg_is_valid_item(const char* text) {
  const std::string_view t = text;
  // Any positive number passes, whether or not a record has it; "0" does not.
  if (leading_number(text) > 0) return 1;
  if (t == "warn" || t == "error" || t == "remark" || t == "all") return 1;
  if (component_index(t) >= 0 || group_mask(t) != 0) return 1;
  if (level_digit(t) >= 0) return 1;
  return find_by_id(t) != nullptr ? 1 : 0;
}

// Returns 1 for enable and 0 for disable. An unknown beginning also returns 0, so msg_enabled
// checks the prefix itself before using the value.
int msg_parse_enable_item(const char* item, int* insensitive) {
  *insensitive = 0;
  if (std::strncmp(item, "E:", 2) == 0) return 1;
  if (std::strncmp(item, "D:", 2) == 0) return 0;
  if (std::strncmp(item, "EI:", 3) == 0 || std::strncmp(item, "DI:", 3) == 0) {
    *insensitive = 1;
    return item[0] == 'E' ? 1 : 0;
  }
  // Emitting the complaint runs msg_enabled, which walks the same list and meets the same bad item
  // again. The flag ends that loop after one report.
  if (!g_state.reporting_bad_item) {
    g_state.reporting_bad_item = true;
    msg_emit(0, nullptr, -1, -1, msg_id::DIAG_bad_enable_disable_arg);
    g_state.reporting_bad_item = false;
  }
  return 0;
}

// ---- Lists, severity and the enabled test ----

int msg_list_has(const std::vector<std::string>& items, const msg_record& rec) {
  return list_names(items, rec) ? 1 : 0;
}

int msg_in_error_list(const msg_record& rec) {
  const unsigned s = rec.severity;
  // The keywords look at the record's own severity: 6 and 7 are warnings, 8 and 9 remarks. In the
  // error list "warn" and "remark" raise such records; the word "error" has no effect here. The
  // warning and remark lists work alike with their own two keywords.
  const bool by_keyword = ((s == 6 || s == 7) && list_holds(g_state.error_items, "warn")) ||
                          ((s == 8 || s == 9) && list_holds(g_state.error_items, "remark"));
  return selects(g_state.error_items, by_keyword, g_state.warning_items, g_state.remark_items,
                 rec);
}

int msg_in_warning_list(const msg_record& rec) {
  const unsigned s = rec.severity;
  const bool by_keyword = (is_error_severity(s) && list_holds(g_state.warning_items, "error")) ||
                          ((s == 8 || s == 9) && list_holds(g_state.warning_items, "remark"));
  return selects(g_state.warning_items, by_keyword, g_state.error_items, g_state.remark_items,
                 rec);
}

int msg_in_remark_list(const msg_record& rec) {
  const unsigned s = rec.severity;
  const bool by_keyword = (is_error_severity(s) && list_holds(g_state.remark_items, "error")) ||
                          ((s == 6 || s == 7) && list_holds(g_state.remark_items, "warn"));
  return selects(g_state.remark_items, by_keyword, g_state.error_items, g_state.warning_items,
                 rec);
}

unsigned msg_resolve_severity(unsigned severity, const msg_record& rec) {
  const bool cmdline = is_cmdline_severity(severity);
  // The order decides when several lists select a record: error before warning before remark.
  // Command-line severities stay command-line ones. A selected internal or catastrophic error
  // becomes a plain severity, and msg_emit_va_tail then no longer ends the run for it.
  if (msg_in_error_list(rec)) return cmdline ? SEVERITY_KIND_ERROR_CMDLINE : SEVERITY_KIND_ERROR;
  if (msg_in_warning_list(rec)) {
    return cmdline ? SEVERITY_KIND_WARNING_CMDLINE : SEVERITY_KIND_WARNING;
  }
  if (msg_in_remark_list(rec)) return cmdline ? SEVERITY_KIND_REMARK_CMDLINE : SEVERITY_KIND_REMARK;
  return severity;
}

int msg_enabled(const msg_record& rec) {
  int result = rec.enabled != 0 ? 1 : 0;
  const bool listed = list_names(g_state.warning_items, rec) ||
                      list_names(g_state.remark_items, rec) ||
                      list_names(g_state.error_items, rec);
  // Records with a level, and those of the three groups below, are off unless a severity list
  // names them. Enable items can still turn them on further down.
  if (rec.level > 0 && !listed) result = 0;
  if ((rec.groups & (MSG_GROUP_OPENMP | MSG_GROUP_PAR | MSG_GROUP_VEC)) != 0 && !listed) result = 0;

  const unsigned s = rec.severity;
  // Items apply in order and later ones override earlier ones, but once an item has named the
  // record, keyword items after it are ignored. "D:all,E:1234,D:warn" leaves 1234 enabled; a later
  // "D:1234" would still count.
  bool named = false;
  for (const std::string& item : g_state.enable_items) {
    int insensitive = 0;
    const bool has_prefix = item.compare(0, 2, "E:") == 0 || item.compare(0, 2, "D:") == 0;
    // Called even for items without "E:" or "D:", since it is what reports unknown beginnings.
    const int value = msg_parse_enable_item(item.c_str(), &insensitive);
    if (!has_prefix) continue;  // "EI:", "DI:" and unknown beginnings select nothing
    const std::string x = item.substr(2);
    if (leading_number(x.c_str()) == rec.number || x == rec.id) {
      // Naming a record cannot hide a non-discretionary, command-line, internal or
      // catastrophic error.
      if (value == 1 || s < 2 || s > 5) result = value;
      named = true;
      continue;
    }
    if (named) continue;
    bool applies = false;
    // A severity word covers records of that severity and those a user list has moved to it.
    if (x == "warn") {
      applies = s == 6 || s == 7 || msg_in_warning_list(rec);
    } else if (x == "error") {
      applies = is_error_severity(s) || msg_in_error_list(rec);
    } else if (x == "remark") {
      applies = s == 8 || s == 9 || msg_in_remark_list(rec);
    } else if (x == "all") {
      applies = true;
    }
    // Some names, such as "driver" and "debug", are both a component and a group; matching either
    // is enough.
    const int component = component_index(x);
    if (component >= 0 && rec.catalog == static_cast<uint32_t>(component)) applies = true;
    if ((group_mask(x) & rec.groups) != 0) applies = true;
    const int d = level_digit(x);
    if (d >= 0) {
      // Enabling is cumulative and disabling is exact: "E:level2" reaches levels 0, 1 and 2, while
      // "D:level2" reaches level 2 alone. "D:level3" also takes plain remarks of any level.
      if (value == 1 && rec.level <= static_cast<uint32_t>(d)) applies = true;
      if (value == 0 && (rec.level == static_cast<uint32_t>(d) ||
                         (d == 3 && s == SEVERITY_KIND_REMARK))) {
        applies = true;
      }
    }
    if (applies) result = value;
  }
  return result;
}

// ---- Emitting ----

unsigned msg_emit_va(unsigned mode, const char* name, int line, int column, msg_id id,
                     va_list args) {
  return msg_emit_va_tail(mode, name, line, column, id, nullptr, args);
}

unsigned msg_emit_va_tail(unsigned mode, const char* name, int line, int column, msg_id id,
                          const char* tail, va_list args) {
  (void)column;  // no message of the table carries a column
  msg_record rec;
  msg_record_at(msg_index(static_cast<int>(id)), rec);
  const unsigned forced = mode & MSG_MODE_SEVERITY_MASK;
  // Overridden before the lists are consulted, so a user list can still change a forced severity.
  if (forced != 0) rec.severity = forced;
  if ((mode & MSG_MODE_FORCE_SHOW) != 0) {
    rec.enabled = 1;
  } else if ((mode & MSG_MODE_DISABLED_BY_DEFAULT) != 0) {
    rec.enabled = 0;
  }

  const unsigned severity = msg_resolve_severity(rec.severity, rec);
  const int enabled = msg_enabled(rec);
  std::FILE* out = out_stream();
  if (enabled || (mode & MSG_MODE_FORCE_SHOW) != 0) {
    // Counts by the resolved severity and only when the message is printed: a warning raised to an
    // error makes msg_fini return 1, a hidden error does not.
    if (is_error_severity(severity)) ++g_state.error_count;
    std::string text;
    if (name != nullptr && name[0] != '\0') {
      text += name;
      if (line > 0) text += "(" + std::to_string(line) + ")";
      text += ": ";
    }
    // Larger values fall back to the entry for plain text, which keeps the index inside
    // g_severity_word_ids.
    const unsigned word = severity <= SEVERITY_KIND_TEXT ? severity : SEVERITY_KIND_TEXT;
    text += g_msg_table[msg_index(static_cast<int>(g_severity_word_ids[word]))].text;
    if (!(severity >= 2 && severity <= 5)) {
      text += ' ';
      if (g_state.show_numbers != 0) {
        text += '#';
        text += std::to_string(rec.number);
      } else {
        text += rec.id;
      }
    }
    text += ": ";
    text += format_va(rec.text, args);
    // Added after formatting, so a percent sign in the tail is printed as it stands.
    if (tail != nullptr) text += tail;
    if (g_state.show_wgroup != 0 && rec.wgroup[0] != '\0') {
      text += " [-W";
      text += rec.wgroup;
      text += ']';
    }
    text += '\n';
    std::fputs(text.c_str(), out);
    if (g_state.show_alt_text != 0 && rec.alt_text[0] != '\0') {
      // Formatted from the same arguments as the main text, so its conversions must fit them in
      // the same order. No newline is added.
      std::fputs(format_va(rec.alt_text, args).c_str(), out);
    }
  }
  std::fflush(out);
  // Tested outside the printing branch: a catastrophic error ends the run even when it is disabled
  // and nothing was printed. msg_fini closes the output file first.
  if (severity == SEVERITY_KIND_ERROR_CATASTROPHIC) {
    msg_fini();
    std::exit(1);
  }
  // The disabled bit reflects msg_enabled alone, so it can be set for a message that
  // MSG_MODE_FORCE_SHOW printed anyway.
  return severity | (enabled ? 0u : MSG_RESULT_DISABLED);
}

unsigned msg_emit(unsigned mode, const char* name, int line, int column, msg_id id, ...) {
  va_list args;
  va_start(args, id);
  const unsigned r = msg_emit_va(mode, name, line, column, id, args);
  va_end(args);
  return r;
}
