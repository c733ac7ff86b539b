// Processor information tables: the feature and processor tables (built once, on the first option
// reset), the architecture-name map (rebuilt at every LLVM-family reset) and their lookups.
#include "glob_cpu_info_drv.h"

#include <cctype>
#include <cstring>
#include <string_view>

#include "support/report.h"
#include "support/text.h"

// Row lists of the .def files: up to the fixed width of each column, the rest null or 0.
#define CPU_NONE {}
// The parentheses keep a column of several values together as one macro argument, since the commas
// inside them do not split it. The braces come out only when the row is expanded.
#define CPU_LIST(...) {__VA_ARGS__}
#define CPU_F(id) CPU_FEATURE_KIND_##id
// CPU_TRIPLE("abc") gives "__abc", "__abc__" and "__tune_abc__". The argument has to be a string
// literal for the joining to work, and the three results carry no braces, so they need CPU_LIST
// around them to stay in one column.
#define CPU_TRIPLE(x) "__" x, "__" x "__", "__tune_" x "__"

// Row 0 has no entry, hence the size minus one: 0 means "no prerequisite" in the columns and "not
// found" in the lookups. A reserved row keeps its number with a null name and no option names, so
// no option word can reach it.
constexpr std::array<cpu_feature_def, k_cpu_feature_rows - 1> g_cpu_feature_defs = {{
#define CPU_FEATURE(row, id, options, prerequisites, macros, number, is_base) \
  {row, #id, options, prerequisites, macros, number, is_base},
#define CPU_FEATURE_RESERVED(row) {row, nullptr, {}, {}, {}, -1, 0},
#include "glob_cpu_features.def"
#undef CPU_FEATURE
#undef CPU_FEATURE_RESERVED
}};

// An entry must come after the one its base_from names. If the list is shorter than the array, the
// remaining entries have slot 0, which the closure refuses, so the build stops at the
// static_assert on ok.
constexpr std::array<cpu_processor_def, k_cpu_filled_processor_slots> g_cpu_processor_defs = {{
#define CPU_PROCESSOR(slot, names, aliases, macros, base_from, base_plus, optional, letter, tune, \
                      flags, dispatch)                                                             \
  {slot, names, aliases, macros, base_from, base_plus, optional, letter, tune, flags, dispatch},
#include "glob_cpu_processors.def"
#undef CPU_PROCESSOR
}};

namespace {

// Raw row of the architecture-name map. The lookup lowers the text it is given but not these
// names, so they must be written in lower case to be found.
struct cpu_march_def {
  int id;
  const char* names[5];
  const char* march;
};

constexpr cpu_march_def k_cpu_march_defs[] = {
#define CPU_MARCH(id, names, march) {id, names, march},
#include "glob_cpu_march.def"
#undef CPU_MARCH
};

#undef CPU_NONE
#undef CPU_LIST
#undef CPU_F
#undef CPU_TRIPLE

// The set of every feature row: its own bit and the sets of its prerequisites, which must be
// filled before it. ok is false when the data breaks that order.
struct cpu_feature_closure {
  // Stays false until the last definition has been accepted; after an early return the masks are
  // filled only in part and must not be used.
  bool ok = false;
  std::array<cpu_feature_set, k_cpu_feature_rows> mask{};
};

// One pass is enough because a prerequisite's mask is already complete when it is merged. If row 3
// needs row 2 and row 2 needs row 1, row 3 ends with bits 1, 2 and 3 although it names only row 2.
constexpr cpu_feature_closure cpu_feature_closures(std::span<const cpu_feature_def> defs) {
  cpu_feature_closure out;
  std::array<bool, k_cpu_feature_rows> present{};
  for (const cpu_feature_def& d : defs) {
    // The range is tested before present is indexed. A row given twice is refused as well, so a
    // later definition cannot replace a mask that others have already merged.
    if (d.row < 1 || d.row >= k_cpu_feature_rows || present[d.row]) return out;
    cpu_feature_set m = cpu_feature_bit(d.row);
    for (int p : d.prerequisites) {
      if (p == 0) continue;
      if (p < 1 || p >= k_cpu_feature_rows || !present[p]) return out;
      m |= out.mask[p];
    }
    out.mask[d.row] = m;
    // Marked only after the prerequisites were read, so a row that names itself is refused.
    present[d.row] = true;
  }
  out.ok = true;
  return out;
}

// Base and optional sets of every processor slot; a slot takes its base from a slot filled
// before it.
struct cpu_processor_sets {
  bool ok = false;
  std::array<cpu_feature_set, k_cpu_processor_slots> base{};
  std::array<cpu_feature_set, k_cpu_processor_slots> optional{};
};

// Merges closed masks, not single bits, so the result also holds the prerequisites of every row
// listed. Zeros are padding and add nothing; a number out of range is skipped here without an
// error.
constexpr cpu_feature_set cpu_union_of(std::span<const int> rows, const cpu_feature_closure& f) {
  cpu_feature_set s = 0;
  for (int r : rows)
    if (r > 0 && r < k_cpu_feature_rows) s |= f.mask[r];
  return s;
}

// The base set is the finished base of base_from plus the closure of base_plus, so a chain of
// processors builds up step by step. Slots 8 and 9, for instance, end with the same base set as
// slot 7.
constexpr cpu_processor_sets cpu_processor_closures(std::span<const cpu_processor_def> defs,
                                                    const cpu_feature_closure& f) {
  cpu_processor_sets out;
  std::array<bool, k_cpu_processor_slots> present{};
  for (const cpu_processor_def& d : defs) {
    if (d.slot < 1 || d.slot > k_cpu_max_processor_id || present[d.slot]) return out;
    cpu_feature_set base = 0;
    if (d.base_from != 0) {
      if (d.base_from < 1 || d.base_from > k_cpu_max_processor_id || !present[d.base_from])
        return out;
      base = out.base[d.base_from];
    }
    out.base[d.slot] = base | cpu_union_of(d.base_plus, f);
    // Optional features are not taken over from base_from; a slot has just the ones its own row
    // lists, with their prerequisites.
    out.optional[d.slot] = cpu_union_of(d.optional, f);
    present[d.slot] = true;
  }
  out.ok = true;
  return out;
}

constexpr cpu_feature_closure k_feature_sets = cpu_feature_closures(g_cpu_feature_defs);
constexpr cpu_processor_sets k_processor_sets =
    cpu_processor_closures(g_cpu_processor_defs, k_feature_sets);

// Sets the listed bits alone, without prerequisites, so the assertions below have to spell out a
// closure in full.
constexpr cpu_feature_set cpu_rows(std::initializer_list<int> rows) {
  cpu_feature_set s = 0;
  for (int r : rows) s |= cpu_feature_bit(r);
  return s;
}

// Row i + 1 must sit at index i, which also proves that no row is left out or given twice.
constexpr bool cpu_defs_in_row_order() {
  for (int i = 0; i < k_cpu_feature_rows - 1; ++i)
    if (g_cpu_feature_defs[i].row != i + 1) return false;
  return true;
}

// The data keeps the fill order and the closures the tables are known for.
static_assert(cpu_defs_in_row_order());
// A .def edit that breaks the fill order stops the build here, before the run-time fill could fail
// on it.
static_assert(k_feature_sets.ok && k_processor_sets.ok);
static_assert(k_feature_sets.mask[1] == cpu_rows({1}));
static_assert(k_feature_sets.mask[CPU_FEATURE_KIND_AVX] == cpu_rows({1, 5, 6, 7, 8, 9, 10, 11, 16}));
static_assert(k_feature_sets.mask[CPU_FEATURE_KIND_AVX512VBMI] ==
              (k_feature_sets.mask[CPU_FEATURE_KIND_AVX512BW] | cpu_rows({40})));
static_assert(k_feature_sets.mask[CPU_FEATURE_KIND_AVX512BW] ==
              (k_feature_sets.mask[CPU_FEATURE_KIND_AVX2] | cpu_rows({25, 38})));
static_assert(k_feature_sets.mask[CPU_FEATURE_KIND_RESERVED_32] == cpu_rows({32}));
static_assert(k_feature_sets.mask[CPU_FEATURE_KIND_SGX] == cpu_rows({54}));
static_assert(k_feature_sets.mask[CPU_FEATURE_KIND_WAITPKG] == cpu_rows({60}));
static_assert(k_processor_sets.base[1] == 0 && k_processor_sets.base[21] == 0);
static_assert(k_processor_sets.base[8] == k_processor_sets.base[7] &&
              k_processor_sets.base[9] == k_processor_sets.base[7]);
static_assert(k_processor_sets.base[25] ==
              cpu_rows({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 16, 17, 19, 20, 21, 24}));
// Rows 1, 6 and 7 are in the base set of slot 25 too, so asking for its optional features adds
// rows 14, 15 and 18.
static_assert(k_processor_sets.optional[25] == cpu_rows({1, 6, 7, 14, 15, 18}));

// The text must not be null; callers test that first. The cast to unsigned char is needed because
// std::tolower is undefined for negative values other than EOF, which a plain char above 127 can
// give.
std::string cpu_lower(const char* text) {
  std::string s(text);
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

bool cpu_list_has(const std::vector<std::string>& list, std::string_view text) {
  for (const std::string& s : list)
    if (s == text) return true;
  return false;
}

// The array's width is deduced, so columns of different widths share this code. Nulls are skipped
// wherever they stand, and the text is copied.
template <std::size_t N>
void cpu_append(std::vector<std::string>& to, const char* const (&from)[N]) {
  for (const char* s : from)
    if (s) to.emplace_back(s);
}

bool cpu_is_slot(int id) { return id >= 1 && id <= k_cpu_max_processor_id; }

// The checks report the fixed check number in place of the source line.
[[noreturn]] void cpu_check_failed(int check) { du_assert_failed(__FILE__, check); }

}  // namespace

std::array<cpu_feature_row, k_cpu_feature_rows> g_cpu_feature_table;
// Set only after a successful fill. While it is 0, name lookups find nothing and the checked
// functions that test it do not return.
unsigned char g_cpu_feature_table_built = 0;
std::array<cpu_processor_row, k_cpu_processor_slots> g_cpu_processor_table;
unsigned char g_cpu_processor_table_built = 0;
// Has no built flag: before the first build it is empty, and lookups give 0 or an empty string.
std::vector<cpu_march_row> g_cpu_march_map;

// ---- Feature table and feature algebra ----

bool cpu_fill_feature_table(std::span<const cpu_feature_def> defs,
                            std::array<cpu_feature_row, k_cpu_feature_rows>& table) {
  // Clearing first keeps a second fill from appending the names twice, and leaves a blank table
  // when the definitions are refused.
  for (cpu_feature_row& row : table) row = cpu_feature_row{};
  const cpu_feature_closure sets = cpu_feature_closures(defs);
  if (!sets.ok) return false;
  for (const cpu_feature_def& d : defs) {
    cpu_feature_row& row = table[d.row];
    row.implied_mask = sets.mask[d.row];
    row.name = d.name ? d.name : "";
    row.number = d.number;
    row.is_base = d.is_base;
    cpu_append(row.option_names, d.option_names);
    cpu_append(row.macros, d.macros);
    row.present = 1;
  }
  return true;
}

bool cpu_build_feature_table() {
  if (g_cpu_feature_table_built) return true;
  if (!cpu_fill_feature_table(g_cpu_feature_defs, g_cpu_feature_table)) return false;
  g_cpu_feature_table_built = 1;
  return true;
}

// Gives the row, or 0 for an unknown word, a null word or a table not yet built. One leading "no-"
// is cut off and reported through negated, even when the rest is unknown. The match is
// case-sensitive.
int cpu_feature_index(const char* word, bool* negated) {
  if (negated) *negated = false;
  if (!g_cpu_feature_table_built || !word) return 0;
  std::string_view w(word);
  const bool neg = w.starts_with("no-");
  if (neg) w.remove_prefix(3);
  if (negated) *negated = neg;
  for (int r = 1; r < k_cpu_feature_rows; ++r)
    if (cpu_list_has(g_cpu_feature_table[r].option_names, w)) return r;
  return 0;
}

// False means the word is unknown and the set is unchanged. Adding a feature brings its
// prerequisites along: AVX512BW also sets all the rows of AVX2.
bool cpu_apply_feature(cpu_feature_set& set, const char* word) {
  bool neg = false;
  const int r = cpu_feature_index(word, &neg);
  if (r == 0) return false;
  if (!neg) {
    set |= g_cpu_feature_table[r].implied_mask;
    return true;
  }
  // Removing a feature removes every row built on it, as the table says, not as the set says.
  const cpu_feature_set bit = cpu_feature_bit(r);
  set &= ~bit;
  // Dependents go but prerequisites stay. Removing AVX2 also clears AVX512BW and AVX512VBMI, whose
  // masks contain its bit, while the rows AVX2 itself needs remain set.
  for (int i = 1; i < k_cpu_feature_rows; ++i)
    if (g_cpu_feature_table[i].implied_mask & bit) set &= ~cpu_feature_bit(i);
  return true;
}

// A null or empty list is valid and gives no items. An empty item gives false but keeps what came
// before it: "a,,b" leaves just "a", and "a," also leaves "a" with false.
bool cpu_split_feature_list(const char* list, std::vector<std::string>& items) {
  if (!list || !*list) return true;
  std::string_view rest(list);
  for (;;) {
    const std::size_t comma = rest.find(',');
    const std::string_view item = rest.substr(0, comma);
    if (item.empty()) return false;
    items.emplace_back(item);
    if (comma == std::string_view::npos) return true;
    rest.remove_prefix(comma + 1);
  }
}

// Words apply from left to right, so a later one overrides an earlier one. At an unknown word it
// stops with false, and the changes of the words before it remain in the set.
bool cpu_apply_feature_list(cpu_feature_set& set, const char* list) {
  std::vector<std::string> items;
  // An empty item only ends the list; the items before it still apply.
  cpu_split_feature_list(list, items);
  for (const std::string& item : items)
    if (!cpu_apply_feature(set, item.c_str())) return false;
  return true;
}

// ---- Processor table ----

bool cpu_fill_processor_table(std::span<const cpu_processor_def> defs,
                              std::array<cpu_processor_row, k_cpu_processor_slots>& table) {
  for (cpu_processor_row& row : table) row = cpu_processor_row{};
  // Uses the compile-time feature sets, not g_cpu_feature_table, so this table can be filled
  // whether or not the feature table has been.
  const cpu_processor_sets sets = cpu_processor_closures(defs, k_feature_sets);
  if (!sets.ok) return false;
  for (const cpu_processor_def& d : defs) {
    cpu_processor_row& row = table[d.slot];
    row.label_a = "N/A";
    row.label_b = "N/A";
    row.code_letter = d.code_letter;
    row.tune_id = d.tune_id;
    row.base_features = sets.base[d.slot];
    row.optional_features = sets.optional[d.slot];
    row.flags = d.flags;
    cpu_append(row.names, d.names);
    cpu_append(row.aliases, d.aliases);
    cpu_append(row.macros, d.macros);
    cpu_append(row.dispatch_names, d.dispatch_names);
    row.present = 1;
  }
  return true;
}

bool cpu_build_processor_table() {
  if (g_cpu_processor_table_built) return true;
  if (!cpu_fill_processor_table(g_cpu_processor_defs, g_cpu_processor_table)) return false;
  g_cpu_processor_table_built = 1;
  return true;
}

// Case-sensitive, unlike the alias lookup. If two slots shared a name, the lower one would win.
int cpu_processor_by_name(const char* name) {
  if (!name || !g_cpu_processor_table_built) return 0;
  if (std::strcmp(name, "native") == 0) return CPU_ID_HOST;
  for (int slot = 1; slot <= k_cpu_max_processor_id; ++slot)
    if (cpu_list_has(g_cpu_processor_table[slot].names, name)) return slot;
  return 0;
}

// Only the given name is lowered, so an alias in the table must be lower case to match.
int cpu_processor_by_alias(const char* name) {
  if (!name || !g_cpu_processor_table_built) return 0;
  const std::string lower = cpu_lower(name);
  for (int slot = 1; slot <= k_cpu_max_processor_id; ++slot)
    if (cpu_list_has(g_cpu_processor_table[slot].aliases, lower)) return slot;
  return 0;
}

// Table aliases come before the keywords. The keywords are recognised even while the table is not
// built, because the alias lookup then just gives 0.
int cpu_processor_by_alias_or_keyword(const char* name) {
  if (const int slot = cpu_processor_by_alias(name)) return slot;
  if (!name) return 0;
  const std::string lower = cpu_lower(name);
  if (lower == "host" || lower == "native") return CPU_ID_HOST;
  if (lower == "kv32") return CPU_ID_KV32;
  return 0;
}

cpu_feature_set cpu_processor_feature_mask(int slot, bool with_optional) {
  if (!cpu_is_slot(slot)) return 0;
  const cpu_processor_row& row = g_cpu_processor_table[slot];
  return row.base_features | (with_optional ? row.optional_features : 0);
}

bool cpu_apply_feature_list_for_processor(cpu_feature_set& set, const char* list, int id,
                                          bool with_optional) {
  // The host and the generic 32-bit keyword bring no features of their own.
  if (cpu_is_slot(id)) set |= cpu_processor_feature_mask(id, with_optional);
  return cpu_apply_feature_list(set, list);
}

// ---- Architecture-name map ----

void cpu_build_march_map() {
  // Built aside and then moved in, so a rebuild replaces the old rows instead of adding to them.
  std::vector<cpu_march_row> rows;
  rows.reserve(std::size(k_cpu_march_defs));
  for (const cpu_march_def& d : k_cpu_march_defs) {
    cpu_march_row row{d.id, {}, d.march};
    cpu_append(row.names, d.names);
    rows.push_back(std::move(row));
  }
  g_cpu_march_map = std::move(rows);
}

int cpu_march_id_by_name(const char* name) {
  if (!name) return 0;
  const std::string lower = cpu_lower(name);
  for (const cpu_march_row& row : g_cpu_march_map)
    if (cpu_list_has(row.names, lower)) return row.id;
  return 0;
}

// Never null: an unknown id gives an empty string. The pointer leads to the constant definitions,
// not into the map, so it stays valid after a rebuild.
const char* cpu_march_name(int id) {
  for (const cpu_march_row& row : g_cpu_march_map)
    if (row.id == id) return row.march;
  return "";
}

// ---- Checked interface ----

void cpu_init_tables() {
  if (!cpu_build_feature_table()) cpu_check_failed(46);
  if (!cpu_build_processor_table()) cpu_check_failed(47);
}

// A negated word counts too: "no-" in front of a known name gives true.
bool cpu_is_feature_name(const char* word) {
  if (!g_cpu_feature_table_built) cpu_check_failed(52);
  return cpu_feature_index(word) != 0;
}

// The processor's optional features are included, and the list can remove them again. Macros come
// in row order, not in the order of the list. An unknown word in the list fails the check, so
// callers should test words with cpu_is_feature_name first.
std::vector<std::string> cpu_feature_macros(const char* list, int id) {
  cpu_feature_set set = 0;
  if (!cpu_apply_feature_list_for_processor(set, list, id, true)) cpu_check_failed(70);
  std::vector<std::string> macros;
  for (int r = 1; r < k_cpu_feature_rows; ++r)
    if (set & cpu_feature_bit(r))
      macros.insert(macros.end(), g_cpu_feature_table[r].macros.begin(),
                    g_cpu_feature_table[r].macros.end());
  return macros;
}

const std::vector<std::string>& cpu_processor_macros(int id) {
  if (!g_cpu_processor_table_built || id == CPU_ID_NONE) cpu_check_failed(88);
  // No caller passes the host or the generic 32-bit keyword; they have no macros of their own.
  static const std::vector<std::string> none;
  // The caller gets a reference, either into the global table or to the static empty list, so
  // nothing is copied and neither ends with the call.
  return cpu_is_slot(id) ? g_cpu_processor_table[id].macros : none;
}

int cpu_processor_id(const char* name) {
  if (!g_cpu_processor_table_built) cpu_check_failed(95);
  return cpu_processor_by_name(name);
}

// Unlike the lookup it calls, this fails the check when the table is not built, even for the
// keywords. An unknown name still gives 0.
int cpu_processor_id_by_alias(const char* name) {
  if (!g_cpu_processor_table_built) cpu_check_failed(103);
  return cpu_processor_by_alias_or_keyword(name);
}
