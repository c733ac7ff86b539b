// The help text of the driver and the hooks of the help requests: the rows of every category
// come from help.def and print in the fixed category order.
#include "commands/help.h"

#include <cstring>

#include "options/options.h"
#include "support/text.h"
#include "support/report.h"

// Prints the driver's help by walking a fixed list of category bits and, for each one, scanning
// the whole row table for rows that fit. A row prints when its category is the one in hand, its
// platform conditions hold and its word-size mask meets the mask of the chosen architecture. The
// architecture index and the catalogue handle are globals that td_print_help sets first, so a
// section printed on its own uses whatever they hold then.
const help_row g_help_table[] = {
#define HELP_ROW(number, key, category, arch, option, shown_if, hidden_if, text) \
  {number, #key, category, arch, option, shown_if, hidden_if, text},
#include "commands/help.def"
#undef HELP_ROW
};
const uint32_t g_help_count = sizeof g_help_table / sizeof g_help_table[0];
// Index 0 meets no row's mask, so it shows nothing; index 4 is 1 + 2 + 8 and shows rows of all
// three word sizes.
const uint32_t g_help_arch_masks[5] = {0, 1, 2, 8, 11};
int32_t g_help_arch_index = 0;
nl_catd g_help_catalog = reinterpret_cast<nl_catd>(-1);

namespace {

constexpr uint32_t k_help_all = 0xFFFFFFFFu;
constexpr uint32_t k_help_title_rows = 0x100000;
constexpr uint32_t k_help_closing = 0x200000;
// The categories between the title rows and the closing notice, in print order.
constexpr uint32_t k_help_order[] = {0x2000,    0x2,   0x100,   0x1,     0x8000,  0x20000,
                                     0x1000,    0x40,  0x80,    0x4000,  0x10000, 0x8,
                                     0x200,     0x20,  0x800,   0x1000000, 0x10,  0x4,
                                     0x400,     0x800000, 0x80000, 0x40000};

// The option in the left column; a description indented past it goes on the same line.
void print_row(uint32_t index) {
  char* text = td_help_text(index);
  const char* option = g_help_table[index].option_text;
  const size_t n = std::strlen(option);
  if (n > 0) {
    td_put_text(stdout, option);
    const size_t length = std::strlen(text);
    size_t blanks = 0;
    while (blanks < length && text[blanks] == ' ') ++blanks;
    // The option takes the place of the first n blanks, which keeps descriptions aligned. With
    // "-c" (n = 2) and 8 leading blanks, 6 blanks follow the option; with 3 blanks the text goes
    // on its own line.
    if (blanks > n + 1) {
      td_put_text(stdout, text + n);
    } else {
      std::fputc('\n', stdout);
      td_put_text(stdout, text);
    }
  } else {
    td_put_text(stdout, text);
  }
  std::fputc('\n', stdout);
  du_free(text);
}

}  // namespace

int td_print_help(int32_t arch_index) {
  g_help_catalog = reinterpret_cast<nl_catd>(-1);
  g_help_arch_index = arch_index;
  const bool all = g_help_categories == k_help_all;
  if (all) td_print_help_section(k_help_title_rows);
  for (uint32_t category : k_help_order)
    if ((g_help_categories & category) != 0) td_print_help_section(category);
  if (all) td_print_help_section(k_help_closing);
  return 0;
}

int td_print_help_section(uint32_t category) {
  const uint32_t arch = g_help_arch_masks[g_help_arch_index];
  for (uint32_t i = 0; i < g_help_count; ++i) {
    const help_row& row = g_help_table[i];
    if (row.category == category && td_help_platform_match(row.shown_if, row.hidden_if) &&
        (row.arch_mask & arch) != 0)
      print_row(i);
  }
  return std::fflush(stdout);
}

bool td_help_platform_match(uint32_t shown_if, uint32_t hidden_if) {
  bool shown = shown_if == 0;
  bool hidden = false;
  // Entry 0 of the platform bits is not consulted. One matching bit is enough to show a row, and
  // one matching hidden bit overrides that.
  for (int i = 1; i < g_platform_bit_count; ++i) {
    const uint32_t bit = g_platform_bits[i] & g_platform_mask;
    if ((bit & shown_if) != 0) shown = true;
    if ((bit & hidden_if) != 0) hidden = true;
  }
  return shown && !hidden;
}

char* td_help_text(uint32_t index) {
  if (index >= g_help_count) du_report(DU_REPORT_EXIT, msg_id::help_id_not_found, static_cast<int>(index));
  return td_catalog_text(g_help_table[index].text_id, g_help_table[index].default_text);
}

char* td_catalog_text(int32_t number, const char* default_text) {
  // The copy gives the caller a string it can free, as print_row does, whether the text came from
  // the catalogue or the table.
  return du_strdup(catgets(g_help_catalog, 1, number, default_text));
}

void td_put_text(std::FILE* stream, const char* text) {
  for (const char* p = text; *p != '\0'; ++p) std::fputc(*p, stream);
}

void td_opt_report_help_stub() {}
