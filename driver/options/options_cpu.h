// Processor and architecture options: the processor choices and feature lists that their
// handlers collect for option finalisation and the command builders.
#pragma once

#include <cstdint>

#include "support/argvects.h"

// Classic family: the feature spellings of the "m" options (without the leading 'm'), in
// command-line order, each INPUT_KIND_ARG; finalisation joins them into the feature list.
extern argvec g_cpu_feature_options;
// The processor names of "ax" (the additional code paths), in order; in the LLVM family their
// architecture names.
extern argvec g_cpu_ax_list;
// The "ax" list came from the auto-arch spelling ("mauto-arch"); "ax" clears it.
extern uint8_t g_ax_as_mauto_arch;

// The processor name for a host instruction-set level (one bit, as the host probe reports it),
// or null when the level has no name; its processor id, 0 when there is no name.
const char* opt_host_cpu_name(int level);
int opt_host_cpu_id(int level);
