// The message table, message ids, severities and the message library's settings and lookups.
#pragma once

#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Severities of the message records; the word printed for each is a record of the diag block.
enum severity_kind : unsigned {
  SEVERITY_KIND_ERROR = 1,
  SEVERITY_KIND_ERROR_NON_DISCRETION = 2,
  SEVERITY_KIND_ERROR_CMDLINE = 3,
  SEVERITY_KIND_ERROR_INTERNAL = 4,
  SEVERITY_KIND_ERROR_CATASTROPHIC = 5,
  SEVERITY_KIND_WARNING = 6,
  SEVERITY_KIND_WARNING_CMDLINE = 7,
  SEVERITY_KIND_REMARK = 8,
  SEVERITY_KIND_REMARK_CMDLINE = 9,
  SEVERITY_KIND_TEXT = 10,
};

// Diagnostic group masks (the groups field of a record is a set of these).
constexpr unsigned MSG_GROUP_DEFAULT = 0x1;
constexpr unsigned MSG_GROUP_UNUSED = 0x1;
constexpr unsigned MSG_GROUP_DRIVER = 0x2;
constexpr unsigned MSG_GROUP_INTERNAL = 0x4;
constexpr unsigned MSG_GROUP_OPENMP = 0x8;
constexpr unsigned MSG_GROUP_PAR = 0x10;
constexpr unsigned MSG_GROUP_VEC = 0x20;
constexpr unsigned MSG_GROUP_SSP = 0x40;
constexpr unsigned MSG_GROUP_ASSURE = 0x80;
constexpr unsigned MSG_GROUP_CPU_DISPATCH = 0x100;
constexpr unsigned MSG_GROUP_IL0 = 0x200;
constexpr unsigned MSG_GROUP_HLO = 0x400;
constexpr unsigned MSG_GROUP_P64 = 0x800;
constexpr unsigned MSG_GROUP_PROFTOOLS = 0x1000;
constexpr unsigned MSG_GROUP_TUNER = 0x2000;
constexpr unsigned MSG_GROUP_PRODUCT_NAME = 0x4000;
constexpr unsigned MSG_GROUP_DEBUG = 0x8000;
constexpr unsigned MSG_GROUP_DELAYED = 0x10000;
constexpr unsigned MSG_GROUP_OPTREPORT_DOC = 0x20000;

// Emit-mode bits above the severity override (bits 0-29).
constexpr unsigned MSG_MODE_FORCE_SHOW = 0x40000000u;
constexpr unsigned MSG_MODE_DISABLED_BY_DEFAULT = 0x80000000u;
constexpr unsigned MSG_MODE_SEVERITY_MASK = 0x3fffffffu;
// Bit of the emit result that says the enabled test refused the message.
constexpr unsigned MSG_RESULT_DISABLED = 0x80000000u;

struct diag_component {
  const char* name;
  int low;
  int high;
};
constexpr int k_diag_component_count = 34;
extern const diag_component g_diag_component_ranges[k_diag_component_count];

struct msg_group {
  const char* name;
  unsigned mask;
};
constexpr int k_msg_group_count = 20;  // slot 0 is empty
extern const msg_group g_msg_groups[k_msg_group_count];

struct msg_record {
  int32_t number;
  const char* id;
  uint32_t catalog;
  uint32_t groups;
  uint32_t severity;
  uint32_t level;
  uint32_t enabled;
  const char* wgroup;
  const char* text;
  const char* alt_text;
};

namespace msg_detail {
// Row numbers of the table, used only to derive the positional ids below.
enum msg_row : int {
#define MSG(number, id, catalog, ...) row_##id,
#include "support/messages.def"
#undef MSG
  row_count
};
constexpr int k_row_catalog[] = {
#define MSG(number, id, catalog, ...) catalog,
#include "support/messages.def"
#undef MSG
};
constexpr int k_component_low[k_diag_component_count] = {
    0,     5000,  10000, 11000, 11500, 13000, 13200, 15000, 15300, 16200, 17100, 18000,
    20000, 22000, 24000, 24900, 25000, 26000, 27000, 28000, 30000, 30450, 30500, 30750,
    31000, 32000, 32500, 32600, 33000, 34000, 35000, 36000, 36500, 37000};
// A positional id is the catalog's low number plus the row's place within its catalog's block.
constexpr int positional(int row) {
  int first = row;
  while (first > 0 && k_row_catalog[first - 1] == k_row_catalog[row]) --first;
  return k_component_low[k_row_catalog[row]] + (row - first);
}
}  // namespace msg_detail

// Messages are named in code by id name; the value is the positional id.
enum class msg_id : int {
#define MSG(number, id, catalog, ...) id = msg_detail::positional(msg_detail::row_##id),
#include "support/messages.def"
#undef MSG
};

constexpr int g_msg_count = msg_detail::row_count;
extern const msg_record g_msg_table[g_msg_count];
// Positional ids of the severity words, by severity (entry 0 unused).
extern const msg_id g_severity_word_ids[11];

// What the argument acquisition fills from the diagnostic options before msg_init.
struct msg_settings {
  std::string enable_list;
  std::string error_list;
  std::string warning_list;
  std::string remark_list;
  int32_t show_numbers = 1;
  int32_t show_alt_text = 0;
  std::string output_path;  // empty: standard error
  int32_t append = 0;
  int32_t show_wgroup = 0;
  int32_t catalog0_count = 0;  // output of msg_init
};
extern msg_settings g_msg_settings;

// Library. New strings returned here are heap strings that the caller frees with du_free.
void msg_init();
int msg_fini();  // 1 when an error was counted since msg_init
// True while the diagnostics go to the file named for them: false when none was named or it
// could not be opened (msg_init then fell back to standard error).
bool msg_output_is_file();
int msg_index(int positional);
void msg_record_at(int index, msg_record& out);
char* msg_text(msg_id id);
unsigned msg_severity(msg_id id);
int msg_is_enabled(msg_id id);
int msg_is_product_name(msg_id id);
char* msg_number_to_id(const char* text);
char* msg_id_to_number(const char* id_name);
char* msg_group_numbers(const char* text);
int msg_is_valid_item(const char* text);
// Splits a comma list at every comma not preceded by a backslash; a null list gives no items.
std::vector<std::string> msg_split_list(const char* list);
int msg_parse_enable_item(const char* item, int* insensitive);
void* msg_malloc(size_t size);
void* msg_realloc(void* p, size_t size);
char* msg_append(char* text, const char* more);

// Emitting. The result is the resolved severity, with MSG_RESULT_DISABLED when the enabled
// test said no (even when the mode forced the message out).
unsigned msg_emit(unsigned mode, const char* name, int line, int column, msg_id id, ...);
unsigned msg_emit_va(unsigned mode, const char* name, int line, int column, msg_id id,
                     va_list args);
// msg_emit_va for a line that goes on after the record's text with tail (null: nothing), before
// the warning group: a text that the build or the caller supplies and the table cannot hold.
unsigned msg_emit_va_tail(unsigned mode, const char* name, int line, int column, msg_id id,
                          const char* tail, va_list args);
unsigned msg_resolve_severity(unsigned severity, const msg_record& rec);
int msg_list_has(const std::vector<std::string>& items, const msg_record& rec);
int msg_in_error_list(const msg_record& rec);
int msg_in_warning_list(const msg_record& rec);
int msg_in_remark_list(const msg_record& rec);
int msg_enabled(const msg_record& rec);
