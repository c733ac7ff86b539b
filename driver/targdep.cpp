// Target description: the settings of the system compiled for (Linux/ELF values until the
// target set-up runs).
#include "targdep.h"

target_os_kind g_target_os_kind = TARGET_OS_KIND_SVR4;
uint8_t g_exact_suffix_case = 1;
