// The option table as constant data, expanded from table.def, and the registry of the
// option variables, expanded from variables.def.
#include "options/options.h"
#include "options/codegen.h"
#include "options/cpu.h"
#include "options/offload.h"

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

constinit const option_row g_option_table[] = {
#include "options/table.def"
};
#undef ROW
static_assert(sizeof(g_option_table) / sizeof(g_option_table[0]) == k_option_count);

const int g_option_count = k_option_count;

#define OPT_VAR(kind, name) {&name, OPTION_VAR_KIND_##kind},
constinit const option_var_entry g_option_var_registry[] = {
#include "options/variables.def"
};
#undef OPT_VAR

const int g_option_var_count = sizeof(g_option_var_registry) / sizeof(g_option_var_registry[0]);
