// The option table as constant data, expanded from table.def, and the registry of the
// option variables, expanded from variables.def; the value classes that decide what an option
// argument may look like, and how a row's argument is written in option listings.
#include <string>

#include "options/codegen.h"
#include "options/cpu.h"
#include "options/offload.h"
#include "options/options.h"

// Two macro expansions turn the .def lists into constant arrays at compile time, and three small
// functions interpret rows and arguments. opt_value_class_of sorts an argument by its first one or
// two characters, and opt_check_value_class compares that class with the one a row requires.
// opt_row_argument_text builds the text shown after a row's name from its keyword, value class and
// argument kind. The functions change no state; handlers write through the variable pointers that
// the rows carry. Lengths come from sizeof, so name and keyword must be string literals in
// table.def.
#define ROW(name, keyword, handler, pkind, pvar, skind, svar, vclass, param, match, arg, disp, avail, \
            required, excluded, host_gnu, flags, gnu_warnings, removed, hidden)                     \
  {name,                                                                                           \
   sizeof(name) - 1,                                                                               \
   keyword,                                                                                        \
   sizeof(keyword) - 1,                                                                            \
   handler,                                                                                        \
   OPTION_VAR_KIND_##pkind,                                                                        \
   pvar,                                                                                           \
   OPTION_VAR_KIND_##skind,                                                                        \
   svar,                                                                                           \
   OPTION_VALUE_CLASS_##vclass,                                                                    \
   static_cast<uint32_t>(param),                                                                   \
   OPTION_MATCH_KIND_##match,                                                                      \
   OPTION_ARG_KIND_##arg,                                                                          \
   OPTION_DISPOSITION_KIND_##disp,                                                                 \
   OPTION_AVAILABILITY_KIND_##avail,                                                               \
   required,                                                                                       \
   excluded,                                                                                       \
   host_gnu,                                                                                       \
   flags,                                                                                          \
   gnu_warnings,                                                                                   \
   removed,                                                                                        \
   hidden},

// constinit rejects a row that needs run-time initialisation, so the table is complete before any
// constructor runs. Handlers get a row as its index here, and build_first_row_index needs rows
// with the same first letter to stand together.
constinit const option_row g_option_table[] = {
#include "options/table.def"
};
#undef ROW
// Without this check, loops up to g_option_count could run past the table or miss its last rows.
static_assert(sizeof(g_option_table) / sizeof(g_option_table[0]) == k_option_count);

const int g_option_count = k_option_count;

// The address is stored untyped beside its kind, and reset_by_kind chooses its cast by that kind
// alone. variables.cpp expands the same list to define the variables, which keeps type and kind in
// step.
#define OPT_VAR(kind, name) {&name, OPTION_VAR_KIND_##kind},
constinit const option_var_entry g_option_var_registry[] = {
#include "options/variables.def"
};
#undef OPT_VAR

const int g_option_var_count = sizeof(g_option_var_registry) / sizeof(g_option_var_registry[0]);

option_value_class opt_value_class_of(const char* text) {
  if (text == nullptr) return OPTION_VALUE_CLASS_NONE;
  const auto is_digit = [](char c) { return c >= '0' && c <= '9'; };
  // Only the start of the text counts: "3abc" and "-5" are numbers, "-O2" and a lone "-" are
  // option-like. An empty text is ANY; NONE is kept for a null pointer.
  if (is_digit(text[0])) return OPTION_VALUE_CLASS_NUMBER;
  if (text[0] == '-') return is_digit(text[1]) ? OPTION_VALUE_CLASS_NUMBER : OPTION_VALUE_CLASS_OPTION_LIKE;
  return OPTION_VALUE_CLASS_ANY;
}

bool opt_check_value_class(option_value_class required, option_value_class actual) {
  switch (required) {
    case OPTION_VALUE_CLASS_ANY:
      return actual != OPTION_VALUE_CLASS_NONE;
    // A missing argument passes here as well, while ANY accepts "-5", "-O2" and "" but not a null
    // one.
    case OPTION_VALUE_CLASS_OPTION_LIKE:
      return actual == OPTION_VALUE_CLASS_NONE || actual == OPTION_VALUE_CLASS_OPTION_LIKE;
    default:
      return actual == required;
  }
}

std::string opt_row_argument_text(const option_row& row) {
  // A keyword wins over the argument kind, so a keyword row is listed with '=' even when its
  // argument may stand apart.
  if (row.keyword != nullptr && *row.keyword != '\0') return std::string("=") + row.keyword;
  const char* placeholder = row.value_class == OPTION_VALUE_CLASS_NUMBER ? "<val>" : "<string>";
  switch (row.arg_kind) {
    case OPTION_ARG_KIND_NONE:
      return "";
    case OPTION_ARG_KIND_OPT_SEPARATE:
    case OPTION_ARG_KIND_REQ_SEPARATE:
    case OPTION_ARG_KIND_KEYWORD_SEPARATE:
    case OPTION_ARG_KIND_KEYWORD_PREFIX_SEPARATE:
      return std::string(" ") + placeholder;
    default:
      return std::string("=") + placeholder;
  }
}
