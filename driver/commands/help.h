// The help text of the driver and the hooks of the help requests.
#pragma once

#include <nl_types.h>

#include <cstdint>
#include <cstdio>

// One row of the help text: its catalogue number and key, its category bit, the word sizes that
// show it (1 32-bit, 2 64-bit, 8 the third architecture), the option spelling of the left
// column ("" for none), the platform bits of which one must be set and of which none may be set
// (0: no condition), and the text used when the catalogue has none.
struct help_row {
  int32_t text_id;
  const char* id_name;
  uint32_t category;
  uint32_t arch_mask;
  const char* option_text;
  uint32_t shown_if;
  uint32_t hidden_if;
  const char* default_text;
};

extern const help_row g_help_table[];
extern const uint32_t g_help_count;
// The word-size mask of each architecture index: 1 a 32-bit target, 2 a 64-bit one.
extern const uint32_t g_help_arch_masks[5];
extern int32_t g_help_arch_index;
// The catalogue of the texts; the invalid handle gives every row its default text.
extern nl_catd g_help_catalog;

// Prints the categories asked for in g_help_categories (all of them, with the title rows first
// and the closing notice last, when every bit is set) for the architecture index.
int td_print_help(int32_t arch_index);
// Prints the rows of one category that the platform and the word size show; answers the result
// of flushing standard output.
int td_print_help_section(uint32_t category);
bool td_help_platform_match(uint32_t shown_if, uint32_t hidden_if);
// The text of a row, a new string; an index past the table ends the run with status 1.
char* td_help_text(uint32_t index);
char* td_catalog_text(int32_t number, const char* default_text);
void td_put_text(std::FILE* stream, const char* text);

// The optimisation-report help hook: nothing to print here.
void td_opt_report_help_stub();
