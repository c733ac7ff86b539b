// Version identity and banner: the version constants and the banner line assembled from the
// version catalog's templates.
#include "toolchain/banner.h"

#include <cstdarg>
#include <string>

#include "options/options.h"
#include "support/messages.h"
#include "support/process.h"
#include "support/text.h"
#include "toolchain/setup.h"

uint32_t g_product_identity = 0;
// Message id of the feature suffix; a negative value means none and yields an empty text.
int32_t g_banner_suffix_id = -1;
uint8_t g_biendian_option_seen = 0;
uint8_t g_mcu_option_seen = 0;

namespace {

// Layout of the identity word: bits 0-19 hold the product's message id, bits 20-22 the template
// selector, bits 24-25 the word size (1 for 32-bit, 2 for 64-bit).
constexpr uint32_t k_identity_base = 0x20000000;
constexpr uint32_t k_identity_vxworks = 0x300000;
constexpr uint32_t k_identity_biendian = 0x400000;
constexpr uint32_t k_identity_mcu = 0x600000;
constexpr uint32_t k_identity_product_mask = 0xfffff;

constexpr const char* k_version = "2024.1.0";
constexpr const char* k_copyright =
    "Copyright (C) 1985-2024 Korva Corporation.  All rights reserved.\n";

std::string text_of(msg_id id) {
  // The message text is owned here and freed after the copy; a null text becomes an empty string,
  // so callers can pass c_str() on without a check.
  char* t = msg_text(id);
  std::string s = t != nullptr ? t : "";
  du_free(t);
  return s;
}

std::string text_of_id(int32_t id) {
  return id < 0 ? std::string() : text_of(static_cast<msg_id>(id));
}

// Fills a template from the message table; the result is cut at 255 characters. The format is a
// plain pointer: va_start on a reference parameter is undefined.
std::string fill(const char* format, ...) {
  char buf[256];
  va_list args;
  va_start(args, format);
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
  std::vsnprintf(buf, sizeof buf, format, args);
#pragma GCC diagnostic pop
  va_end(args);
  return buf;
}

}  // namespace

void drv_set_product_identity(int word_size) {
  uint32_t word = word_size == WORD_SIZE_KIND_64   ? 0x22000000
                  : word_size == WORD_SIZE_KIND_32 ? 0x21000000
                                                   : k_identity_base;
  const bool vxworks = g_target_os_kind == TARGET_OS_KIND_VXWORKS;
  // The flavours are OR-ed, so they can merge: VxWorks (3) with bi-endian (4) or MCU (6) gives
  // selector 7, while bi-endian with MCU stays 6.
  if (vxworks) word |= k_identity_vxworks;
  if (g_biendian_option_seen && (g_platform_mask & 1) != 0) word |= k_identity_biendian;
  if (g_mcu_option_seen && g_driver_family == DRIVER_FAMILY_KIND_LLVM) word |= k_identity_mcu;
  // The MCU pattern contains the bi-endian bit, so an MCU identity takes the plain product name
  // too.
  const bool plain = vxworks || (word & k_identity_biendian) != 0;
  msg_id product;
  if (hu_driver_is_cxx()) {
    product = plain ? msg_id::VER_CPP_COMPILER : msg_id::VER_CPP_COMPILER_PROF;
  } else {
    product = plain ? msg_id::VER_C_COMPILER : msg_id::VER_C_COMPILER_PROF;
  }
  // The mask keeps the message id out of the selector and word-size bits above it.
  word |= static_cast<uint32_t>(product) & k_identity_product_mask;
  g_product_identity = word;
}

char* drv_compose_banner(const char* version) {
  static std::string first_version;
  // The first non-empty version sticks for the whole run: later calls get it whatever they pass. A
  // null version stands for k_version.
  if (first_version.empty()) first_version = version != nullptr ? version : k_version;
  const std::string& ver = first_version;

  const auto product_id = static_cast<msg_id>(g_product_identity & k_identity_product_mask);
  // An identity that was never set, or whose id is no product name, gives an empty product text
  // rather than an unrelated message.
  const std::string product = msg_is_product_name(product_id) ? text_of(product_id) : "";
  const unsigned selector = (g_product_identity >> 20) & 7;
  // A 32-bit identity such as 0x21400000 plus a product id gives 1 here and selector 4; any other
  // word size, the unset one included, is shown as Korva64.
  const std::string arch = text_of(((g_product_identity >> 24) & 3) == 1
                                       ? msg_id::VER_ARCH_KV32
                                       : msg_id::VER_ARCH_KORVA64);
  const std::string maker = text_of(msg_id::VER_KORVA);
  const char* date = drv_build_date_text();
  std::string vxworks;
  if (selector == 3 || selector == 7) vxworks = text_of(msg_id::VER_TARGET_VXW);
  // Applies when no suffix was settled beforehand; drv_print_banner sets one before it composes.
  if (selector == 4 && g_banner_suffix_id == -1) {
    g_banner_suffix_id = static_cast<int32_t>(msg_id::VER_BIENDIAN_FEATURES);
  }
  const std::string suffix = text_of_id(g_banner_suffix_id);

  std::string line;
  // The arguments of each call must match its template's placeholders in number and order, since
  // the compiler cannot check a format that comes from the message table.
  switch (selector) {
    case 0:
    case 4:
      line = fill(text_of(msg_id::VER_CLASSIC_TEMPLATE).c_str(), maker.c_str(),
                  product.c_str(), arch.c_str(), suffix.c_str(), ver.c_str(), date);
      break;
    case 3:
      line = fill(text_of(msg_id::VER_EMBEDDED_TEMPLATE).c_str(), maker.c_str(),
                  product.c_str(), arch.c_str(), vxworks.c_str(), suffix.c_str(), ver.c_str(),
                  date);
      break;
    case 1:
    case 2:
    case 5:
    case 6: {
      const msg_id tmpl = selector == 1   ? msg_id::VER_ZVK_TEMPLATE
                          : selector == 2 ? msg_id::VER_GFX_TEMPLATE
                          : selector == 5 ? msg_id::VER_CLASSIC_TEMPLATE_NO_ARCH
                                          : msg_id::VER_MCU_TEMPLATE;
      line = fill(text_of(tmpl).c_str(), maker.c_str(), product.c_str(), ver.c_str(), date);
      break;
    }
    default:
      // VxWorks combined with bi-endian or MCU: the target text where the template names the
      // offload kind, and the version where it expects one.
      line = fill(text_of(msg_id::VER_PRE_RELEASE_LLVM_OFFLOAD_TEMPLATE).c_str(),
                  maker.c_str(), product.c_str(), vxworks.c_str(), ver.c_str());
      break;
  }
  // Added after the fill, so a line cut at 255 characters still ends in a newline.
  line += '\n';
  return du_copy(line);
}

void drv_print_banner(std::FILE* out, int product_flag, const char* version) {
  // Must come before composing, which reads the suffix id. Bit 1 of the platform mask selects the
  // extended features text.
  if ((g_product_identity & k_identity_biendian) != 0) {
    g_banner_suffix_id = static_cast<int32_t>((g_platform_mask & 2) != 0
                                                  ? msg_id::VER_BIENDIAN_EXTENDED_FEATURES
                                                  : msg_id::VER_BIENDIAN_FEATURES);
  }
  // One cache per product flag state (off, on, not given); all hold the same text.
  static char* cache[3] = {nullptr, nullptr, nullptr};
  const int slot = product_flag == 0 ? 0 : product_flag == 1 ? 1 : 2;
  // The composed line is kept for the rest of the run, so a later change of identity, suffix or
  // version does not show in a slot already filled.
  if (cache[slot] == nullptr) cache[slot] = drv_compose_banner(version);
  std::fputs(cache[slot], out);
  std::fputs(k_copyright, out);
  std::fputc('\n', out);
  std::fflush(out);
}

void drv_print_copyright(std::FILE* out) {
  std::fputs(k_copyright, out);
  std::fflush(out);
}

const char* drv_version_text() { return k_version; }

const char* drv_version_text_arch(int word_size) {
  // These literals repeat the text of k_version and have to change together with it, as does the
  // number text below.
  if (word_size == WORD_SIZE_KIND_64) return "2024.1.0-korva64";
  if (word_size == WORD_SIZE_KIND_32) return "2024.1.0-kv32";
  return k_version;
}

const char* drv_version_number_text() { return "20240100"; }
const char* drv_patch_level_text() { return "0"; }
const char* drv_build_date_text() { return "20240308"; }
const char* drv_release_status_text() { return "Beta"; }
const char* drv_copyright_text() { return k_copyright; }
