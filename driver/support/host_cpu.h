// Host processor probes for the option handlers: the highest instruction-set level and whether
// the processor is the maker's, as pure functions of the identification words plus a thin layer
// that asks the processor.
#pragma once
#include <cstdint>


// Identification words that the probes read: leaf 0 (highest leaf, vendor words), leaf 1 ECX and
// EDX, leaf 7 sub-leaf 0 EBX.
struct hd_cpuid_words {
  uint32_t max_leaf = 0;
  uint32_t vendor_ebx = 0;
  uint32_t vendor_edx = 0;
  uint32_t vendor_ecx = 0;
  uint32_t leaf1_ecx = 0;
  uint32_t leaf1_edx = 0;
  uint32_t leaf7_ebx = 0;
};

// Reads the words from the processor this runs on.
hd_cpuid_words hd_read_cpuid_words();
// Where the host probes take their words from: hd_read_cpuid_words unless a test substitutes
// the answers of another processor.
extern hd_cpuid_words (*g_hd_cpuid_source)();
// The highest instruction-set level as one bit (0x8 SSE2 ... 0x10000 AVX-512 ER), 0 for none.
int hd_isa_level_of(const hd_cpuid_words& w);
// 1 when the vendor string is the maker's.
int hd_is_maker_vendor(const hd_cpuid_words& w);

// The same questions asked of the host processor; the argument is not needed by the probe.
int hd_host_isa_level(int unused);
int hd_is_maker_cpu();

// The processor-type name of a classic processor id (never -1), as the LLVM-based tools spell it.
const char* hu_cpu_type_name(int id);
