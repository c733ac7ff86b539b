// Target description: the kind of system the driver compiles for and the settings that follow
// from it.
#pragma once

#include <cstdint>

enum target_kind : int32_t {
  TARGET_KIND_WINDOWS = 1,
  TARGET_KIND_LINUX = 2,
};

enum target_os_kind : int32_t {
  TARGET_OS_KIND_WINNT = 1,
  TARGET_OS_KIND_SVR4 = 2,
  TARGET_OS_KIND_SCO = 3,
  TARGET_OS_KIND_MACH = 4,
  TARGET_OS_KIND_QNX = 5,
  TARGET_OS_KIND_VXWORKS = 6,
  TARGET_OS_KIND_NETBSD = 7,
  TARGET_OS_KIND_FREEBSD = 8,
};

extern target_os_kind g_target_os_kind;
// Suffix comparisons are case-sensitive when set.
extern uint8_t g_exact_suffix_case;
