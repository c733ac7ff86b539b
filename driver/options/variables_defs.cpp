// Definitions of the option variables listed in variables.def (the reset gives them their values).
#include "options/options.h"

#define OPT_VAR(kind, name) option_var_type_##kind name{};
#include "options/variables.def"
#undef OPT_VAR
