// Definitions of the option variables listed in options_vars.def (the reset gives them their values).
#include "options/options.h"

#define OPT_VAR(kind, name) option_var_type_##kind name{};
#include "options/options_vars.def"
#undef OPT_VAR
