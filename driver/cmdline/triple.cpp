// Target triple parser: splits an LLVM-style triple into the small codes the driver compares
// and switches on.
#include <cstring>
#include <string_view>
#include <vector>

#include "cmdline/cmdline.h"
#include "options/options.h"
#include "support/text.h"

namespace {

// One row of a word table. The codes are cast straight to the triple enums, so each must stay
// equal to its enumerator's value.
struct name_code {
  const char* name;
  uint32_t code;
};

// The first entry whose word starts the component decides; the order of the table matters.
uint32_t prefix_code(const char* component, const name_code* table, size_t n) {
  // The test is for a prefix, so a version suffix does no harm: "darwin19" matches "darwin" and
  // gives 4.
  for (size_t i = 0; i < n; i++)
    if (std::string_view(component).starts_with(table[i].name)) return table[i].code;
  // No row of the tables uses 0, so it stands for a component that no word starts.
  return 0;
}

// Matched as whole words, unlike the two tables below, so the order of these rows does not affect
// the result.
constexpr name_code k_vendors[] = {
    {"unknown", 1}, {"apple", 2},   {"pc", 3},      {"scei", 4},    {"bgp", 5},
    {"bgq", 6},     {"fsl", 7},     {"ibm", 8},     {"img", 9},     {"mti", 10},
    {"nvidia", 11}, {"csr", 12},    {"vostrin", 13}, {"amd", 14},   {"mesa", 15},
};

// Tested in this order; a component only has to start with the word.
constexpr name_code k_systems[] = {
    {"cloudabi", 3}, {"darwin", 4}, {"dragonfly", 5}, {"freebsd", 6}, {"ios", 7},
    {"kfreebsd", 8}, {"lv2", 10},   {"macosx", 11},   {"netbsd", 12}, {"openbsd", 13},
    {"solaris", 14}, {"linux", 9},  {"win32", 15},    {"windows", 15}, {"haiku", 16},
    {"minix", 17},   {"rtems", 18}, {"nacl", 19},     {"cnk", 20},    {"bitrig", 21},
    {"aix", 22},     {"cuda", 23},  {"nvcl", 24},     {"amdhsa", 25}, {"ps4", 26},
    {"elfkvmcu", 27}, {"tvos", 28}, {"mesa3d", 30},   {"unknown", 1},
};

// The longer words come first where one starts another ("eabihf" before "eabi").
constexpr name_code k_environments[] = {
    {"eabihf", 2},    {"eabi", 3},      {"gnueabihf", 4}, {"gnueabi", 5},    {"gnux32", 6},
    {"code16", 7},    {"gnu", 8},       {"android", 9},   {"msvc", 10},      {"velquorin", 11},
    {"cygnus", 12},   {"amdopencl", 13}, {"coreclr", 14}, {"sycldevice", 15}, {"unknown", 1},
};

}  // namespace

// Maps the first component to an architecture. The x86 names must match exactly, while the spir
// names may carry a suffix.
triple_arch_kind cmdl_triple_arch(const char* component) {
  du_check(component != nullptr);
  const std::string_view c = component;
  if (c == "i386" || c == "i486" || c == "i586" || c == "i686") return TRIPLE_ARCH_KIND_X86;
  if (c == "amd64" || c == "x86_64" || c == "x86_64h") return TRIPLE_ARCH_KIND_X86_64;
  if (c == "tarq2") return TRIPLE_ARCH_KIND_SOFTCORE;
  // Must come before the "spir" test, which "spir64" would also pass.
  if (c.starts_with("spir64")) return TRIPLE_ARCH_KIND_SPIR64;
  if (c.starts_with("spir")) return TRIPLE_ARCH_KIND_SPIR;
  if (g_driver_family == DRIVER_FAMILY_KIND_CLASSIC)
    du_cmdline_error(msg_id::non_x86_arch_fort, component);
  du_cmdline_warning(msg_id::non_x86_arch, component);
  // An unrecognised name falls back to x86 of the current target word size, so the result depends
  // on global state as well as on the component.
  return g_target_word_size == WORD_SIZE_KIND_32 ? TRIPLE_ARCH_KIND_X86 : TRIPLE_ARCH_KIND_X86_64;
}

// Reads the suffix after a spir name: "spir64_x86_64" leaves "_x86_64" once six characters are
// dropped. It reports nothing for an unknown suffix or another architecture.
triple_sub_arch_kind cmdl_triple_sub_arch(const char* component) {
  du_check(component != nullptr);
  const std::string_view c = component;
  std::string_view rest;
  if (c.starts_with("spir64"))
    rest = c.substr(6);
  else if (c.starts_with("spir"))
    rest = c.substr(4);
  else
    return TRIPLE_SUB_ARCH_KIND_NONE;
  if (rest == "_gen") return TRIPLE_SUB_ARCH_KIND_GEN;
  if (rest == "_x86_64") return TRIPLE_SUB_ARCH_KIND_X86_64;
  return TRIPLE_SUB_ARCH_KIND_NONE;
}

triple_vendor_kind cmdl_triple_vendor(const char* component) {
  du_check(component != nullptr);
  for (const name_code& v : k_vendors)
    if (std::strcmp(component, v.name) == 0) return static_cast<triple_vendor_kind>(v.code);
  return TRIPLE_VENDOR_KIND_OTHER;
}

triple_os_kind cmdl_triple_os(const char* component) {
  du_check(component != nullptr);
  return static_cast<triple_os_kind>(
      prefix_code(component, k_systems, sizeof k_systems / sizeof *k_systems));
}

triple_env_kind cmdl_triple_environment(const char* component) {
  du_check(component != nullptr);
  return static_cast<triple_env_kind>(
      prefix_code(component, k_environments, sizeof k_environments / sizeof *k_environments));
}

// Null or empty text leaves out untouched, so callers should initialise it first. Otherwise every
// field is overwritten without freeing old pointers, and the caller owns the new text and
// arch_name, as td_collect_offload_deps shows by freeing both.
void cmdl_parse_triple(const char* text, target_triple* out) {
  du_check(out != nullptr);
  if (text == nullptr || *text == '\0') return;
  std::vector<char*> parts;
  // Empty pieces are dropped before counting, so "x86_64--linux-gnu" has three parts and reads as
  // arch-os-environment. The copies give the component parsers terminated strings, which a view
  // does not.
  for (std::string_view piece : du_split_at(text, '-'))
    if (!piece.empty()) parts.push_back(du_copy(piece));

  out->arch = TRIPLE_ARCH_KIND_UNKNOWN;
  out->sub_arch = TRIPLE_SUB_ARCH_KIND_NONE;
  out->vendor = TRIPLE_VENDOR_KIND_OTHER;
  out->os = TRIPLE_OS_KIND_OTHER;
  out->environment = TRIPLE_ENV_KIND_OTHER;
  out->text = nullptr;
  out->arch_name = nullptr;
  if (!parts.empty()) {
    out->arch = cmdl_triple_arch(parts[0]);
    // A separate copy, because the parts are freed at the end.
    out->arch_name = du_strdup(parts[0]);
    out->sub_arch = cmdl_triple_sub_arch(parts[0]);
    // Two parts are arch-os, three arch-os-environment, four or more arch-vendor-os-environment.
    size_t os_at = 1;
    // "x86_64-unknown-linux-gnu" has four parts: vendor at 1, system at 2, environment at 3. Parts
    // after the environment are ignored.
    if (parts.size() >= 4) {
      os_at = 2;
      out->vendor = cmdl_triple_vendor(parts[1]);
    }
    // A lone architecture such as "spir64" keeps the default system and environment.
    if (os_at < parts.size()) {
      out->os = cmdl_triple_os(parts[os_at]);
      if (os_at + 1 < parts.size()) out->environment = cmdl_triple_environment(parts[os_at + 1]);
    }
  }
  out->text = du_strdup(text);
  for (char* p : parts) du_free(p);
}

// Compares the parsed codes, not the spelling: "i386-linux" and "i686-linux" count as equal, since
// both architectures map to x86.
int cmdl_triples_differ(const target_triple* a, const target_triple* b) {
  du_check(a != nullptr && b != nullptr);
  const bool same = a->arch == b->arch && a->sub_arch == b->sub_arch && a->vendor == b->vendor &&
                    a->os == b->os && a->environment == b->environment;
  return same ? 0 : 1;
}
