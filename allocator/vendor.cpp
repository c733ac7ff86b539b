// The vendor test of the production library: the allocator serves memory only on processors of
// its maker and passes every call through on any other.
#include <cpuid.h>
#include <cstring>

#include "core.h"

bool alc_vendor_is_maker() {
  unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
  if (!__get_cpuid(0, &eax, &ebx, &ecx, &edx))
    return false;
  // Leaf 0 spells the vendor in EBX, EDX, ECX order.
  char vendor[12];
  memcpy(vendor, &ebx, 4);
  memcpy(vendor + 4, &edx, 4);
  memcpy(vendor + 8, &ecx, 4);
  return memcmp(vendor, "GenuineKorva", 12) == 0;
}
