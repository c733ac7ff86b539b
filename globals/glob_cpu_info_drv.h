// Processor information tables: the instruction-set feature table with its feature algebra, the
// processor table, the architecture-name map, and the lookups that processor options rely on.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

// Bit n stands for feature row n (1..60); bit 0 and bits 61..63 name no row.
using cpu_feature_set = std::uint64_t;

constexpr int k_cpu_feature_rows = 61;      // row 0 is never used
constexpr int k_cpu_processor_slots = 54;   // slots 1..52 are processor ids; 0 and 53 stay empty
constexpr int k_cpu_max_processor_id = 52;

// Processor ids that are no slot of the processor table.
constexpr int CPU_ID_NONE = 0;
constexpr int CPU_ID_HOST = -1;     // "host" and "native"
constexpr int CPU_ID_KV32 = -2;     // the generic 32-bit keyword "kv32"

// The feature rows by name, numbered as the rows of the table.
enum cpu_feature_kind : int {
  CPU_FEATURE_KIND_NONE = 0,
#define CPU_FEATURE(row, id, ...) CPU_FEATURE_KIND_##id = row,
#define CPU_FEATURE_RESERVED(row) CPU_FEATURE_KIND_RESERVED_##row = row,
#include "glob_cpu_features.def"
#undef CPU_FEATURE
#undef CPU_FEATURE_RESERVED
};

constexpr cpu_feature_set cpu_feature_bit(int row) { return cpu_feature_set{1} << row; }

// One row of the feature table as the data lists it; unused list entries are null or 0.
struct cpu_feature_def {
  int row;
  const char* name;                  // null for the reserved row
  const char* option_names[2];
  int prerequisites[2];              // rows filled before this one
  const char* macros[3];
  int number;
  unsigned char is_base;
};

// One filled processor slot as the data lists it; the base features are those of an earlier
// slot (0: none) with more features added.
struct cpu_processor_def {
  int slot;
  const char* names[5];
  const char* aliases[5];
  const char* macros[8];
  int base_from;
  int base_plus[8];
  int optional[6];
  char code_letter;
  unsigned tune_id;
  std::uint64_t flags;
  const char* dispatch_names[4];
};

struct cpu_feature_row {
  cpu_feature_set implied_mask = 0;  // own bit plus the sets of every prerequisite
  std::vector<std::string> option_names;
  std::vector<std::string> macros;
  std::string name;
  int number = -1;
  unsigned char is_base = 0;
  unsigned char present = 0;
};

struct cpu_processor_row {
  std::string label_a;
  std::string label_b;
  char code_letter = '.';
  unsigned tune_id = 0;
  cpu_feature_set base_features = 0;
  cpu_feature_set optional_features = 0;
  std::uint64_t flags = 0;
  std::vector<std::string> names;    // exact, case-sensitive
  std::vector<std::string> aliases;  // lower case, matched after lower-casing the input
  std::vector<std::string> macros;
  std::vector<std::string> dispatch_names;
  unsigned char present = 0;
};

struct cpu_march_row {
  int id;
  std::vector<std::string> names;
  const char* march;  // constant text; "" for the generic 32-bit keyword
};

constexpr int k_cpu_filled_processor_slots = 40;

// The table data, in the order the builders fill it.
extern const std::array<cpu_feature_def, k_cpu_feature_rows - 1> g_cpu_feature_defs;
extern const std::array<cpu_processor_def, k_cpu_filled_processor_slots> g_cpu_processor_defs;
extern std::array<cpu_feature_row, k_cpu_feature_rows> g_cpu_feature_table;
extern unsigned char g_cpu_feature_table_built;
extern std::array<cpu_processor_row, k_cpu_processor_slots> g_cpu_processor_table;
extern unsigned char g_cpu_processor_table_built;
extern std::vector<cpu_march_row> g_cpu_march_map;

// Feature table and feature algebra.
bool cpu_build_feature_table();
// Fills `table` from `defs` in order; false when a prerequisite row is not filled yet.
bool cpu_fill_feature_table(std::span<const cpu_feature_def> defs,
                            std::array<cpu_feature_row, k_cpu_feature_rows>& table);
int cpu_feature_index(const char* word, bool* negated = nullptr);
bool cpu_apply_feature(cpu_feature_set& set, const char* word);
bool cpu_split_feature_list(const char* list, std::vector<std::string>& items);
bool cpu_apply_feature_list(cpu_feature_set& set, const char* list);

// Processor table.
bool cpu_build_processor_table();
// Fills `table` from `defs` in order; false when a slot takes its base from a slot not filled yet.
bool cpu_fill_processor_table(std::span<const cpu_processor_def> defs,
                              std::array<cpu_processor_row, k_cpu_processor_slots>& table);
int cpu_processor_by_name(const char* name);
int cpu_processor_by_alias(const char* name);
int cpu_processor_by_alias_or_keyword(const char* name);
cpu_feature_set cpu_processor_feature_mask(int slot, bool with_optional);
bool cpu_apply_feature_list_for_processor(cpu_feature_set& set, const char* list, int id,
                                          bool with_optional);

// Architecture-name map (LLVM-based family).
void cpu_build_march_map();
int cpu_march_id_by_name(const char* name);
const char* cpu_march_name(int id);

// The checked interface used by the option code and option finalisation; a broken precondition
// is an internal error naming this source file and a fixed check number.
void cpu_init_tables();
bool cpu_is_feature_name(const char* word);
std::vector<std::string> cpu_feature_macros(const char* list, int id);
const std::vector<std::string>& cpu_processor_macros(int id);
int cpu_processor_id(const char* name);
int cpu_processor_id_by_alias(const char* name);
