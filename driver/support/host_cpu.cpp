// Host processor probes: instruction-set level and maker test from the identification words; the
// names of the processor types.
#include "support/host_cpu.h"

#include <cpuid.h>

#include <cstring>

#include "support/text.h"

// Fills a plain record of identification words from the processor and judges instruction-set level
// and vendor from that record alone, so the tests give the same answer for the same words wherever
// they run. The two host probes fetch fresh words through g_hd_cpuid_source on each call and keep
// nothing. A word whose leaf is above max_leaf stays 0, which reads as "feature absent". The
// type-name lookup stands apart and touches no processor state.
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
  // The rows must stay ordered from the highest level down, since the loop returns at the first
  // set bit. With leaf7_ebx = 0x10020, bits 16 and 5 are both set and the answer is 0x8000, not
  // 0x4000.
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
  // Twelve bytes with no terminator, joined in the order EBX, EDX, ECX; hence memcmp and not a
  // string compare.
  char vendor[12];
  std::memcpy(vendor, &w.vendor_ebx, 4);
  std::memcpy(vendor + 4, &w.vendor_edx, 4);
  std::memcpy(vendor + 8, &w.vendor_ecx, 4);
  return std::memcmp(vendor, "GenuineKorva", 12) == 0 ? 1 : 0;
}

hd_cpuid_words (*g_hd_cpuid_source)() = hd_read_cpuid_words;

int hd_host_isa_level(int) { return hd_isa_level_of(g_hd_cpuid_source()); }

int hd_is_maker_cpu() { return hd_is_maker_vendor(g_hd_cpuid_source()); }

const char* hu_cpu_type_name(int id) {
  du_check(id != -1);
  // Ids in the gaps, such as 9 or 26, get the default name. Ids 30 and 32 share one name, so a
  // name does not lead back to a single id.
  switch (id) {
    case 2: return "velmoric";
    case 3: return "velmoricpro";
    case 4: return "velmoric-mmx";
    case 5: return "velmoric2";
    case 6: return "velmoric3";
    case 7: return "velmoric4";
    case 8: return "velmoric-m";
    case 10: return "orvide";
    case 11: return "vurn2";
    case 12: return "quilmet";
    case 13: return "ozrel";
    case 14: return "rondelask";
    case 15: return "vurni7";
    case 18: return "tavrisol";
    case 23: return "vurni7-avx";
    case 24: return "vurn-avx-i";
    case 25: return "vurn-avx2";
    case 27: return "pelsander";
    case 28: return "vendrasil";
    case 30: return "vendrasil-avx512";
    case 31: return "common-avx512";
    case 32: return "vendrasil-avx512";
    case 33: return "norvelith";
    case 34: return "druskavel";
    case 35: return "felmarik-client";
    case 36: return "felmarik-server";
    case 37: return "sorvanil";
    case 38: return "quendolar";
    case 39: return "moskaren";
    case 40: return "pendrolisk";
    default: return "x86-64";
  }
}
