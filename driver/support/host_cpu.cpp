// Host processor probes: instruction-set level and maker test from the identification words.
#include "support/host_cpu.h"

#include <cpuid.h>

#include <cstring>

hd_cpuid_words hd_read_cpuid_words() {
  hd_cpuid_words w;
  unsigned a = 0, b = 0, c = 0, d = 0;
  __cpuid(0, a, b, c, d);
  w.max_leaf = a;
  w.vendor_ebx = b;
  w.vendor_edx = d;
  w.vendor_ecx = c;
  if (w.max_leaf >= 1) {
    __cpuid(1, a, b, c, d);
    w.leaf1_ecx = c;
    w.leaf1_edx = d;
  }
  // Leaf 7 is read only where the processor has it: above the highest leaf the answer is
  // another leaf's data.
  if (w.max_leaf >= 7) {
    __cpuid_count(7, 0, a, b, c, d);
    w.leaf7_ebx = b;
  }
  return w;
}

int hd_isa_level_of(const hd_cpuid_words& w) {
  struct test {
    uint32_t word;
    int bit;
    int level;
  };
  const test tests[] = {
      {w.leaf7_ebx, 27, 0x10000}, {w.leaf7_ebx, 16, 0x8000}, {w.leaf7_ebx, 5, 0x4000},
      {w.leaf1_ecx, 28, 0x800},   {w.leaf1_ecx, 20, 0x400},  {w.leaf1_ecx, 19, 0x100},
      {w.leaf1_ecx, 9, 0x80},     {w.leaf1_ecx, 0, 0x20},    {w.leaf1_edx, 26, 0x8},
      {w.leaf1_edx, 25, 0x4},
  };
  for (const test& t : tests)
    if ((t.word >> t.bit) & 1u) return t.level;
  return 0;
}

int hd_is_maker_vendor(const hd_cpuid_words& w) {
  if (w.max_leaf == 0) return 0;
  char vendor[12];
  std::memcpy(vendor, &w.vendor_ebx, 4);
  std::memcpy(vendor + 4, &w.vendor_edx, 4);
  std::memcpy(vendor + 8, &w.vendor_ecx, 4);
  return std::memcmp(vendor, "GenuineKorva", 12) == 0 ? 1 : 0;
}

hd_cpuid_words (*g_hd_cpuid_source)() = hd_read_cpuid_words;

int hd_host_isa_level(int) { return hd_isa_level_of(g_hd_cpuid_source()); }

int hd_is_maker_cpu() { return hd_is_maker_vendor(g_hd_cpuid_source()); }
