// The version banner for the C and C++ driver names, 64-bit and 32-bit, with a given version
// and the bi-endian suffixes; and the version constants.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "cmdline/cmdline.h"
#include "driver.h"
#include "options/options.h"
#include "support/state.h"
#include "support/text.h"
#include "toolchain/banner.h"

namespace {

// Composes a banner from a chosen global state. The globals must be set before
// drv_set_product_identity and drv_compose_banner run, and they keep their values afterwards, so a
// caller can drop the returned text and inspect g_product_identity instead. The composed text is
// copied into a std::string before it is freed.
std::string banner_of(const char* program, int word_size, const char* version,
                      bool biendian = false, uint32_t platform_mask = 0) {
  g_program_name = du_strdup(program);
  g_biendian_option_seen = biendian ? 1 : 0;
  g_platform_mask = platform_mask;
  // Puts the suffix id back to -1, so that each composition starts from the same value whatever
  // ran before.
  g_banner_suffix_id = -1;
  drv_set_product_identity(word_size);
  char* text = drv_compose_banner(version);
  std::string s = text;
  du_free(text);
  return s;
}

TEST(banner, identity_and_first_line) {
  struct banner_case {
    const char* program;
    word_size_kind word_size;
    const char* version;
    const char* expected;
  };
  // The first composed version text stays for the run, so the given version comes first.
  const banner_case cases[] = {
      {"kvcpp", WORD_SIZE_KIND_64, "2025.0.1",
       "Korva(R) Ulmora Vexl++/C++ Compiler for applications running on Korva(R) 64, Version "
       "2025.0.1 Build 20240308\n"},
      {"kvc", WORD_SIZE_KIND_64, nullptr,
       "Korva(R) Ulmora Vexl++/C++ Compiler for applications running on Korva(R) 64, Version "
       "2025.0.1 Build 20240308\n"},
      {"kvc", WORD_SIZE_KIND_32, nullptr,
       "Korva(R) Ulmora Vexl++/C++ Compiler for applications running on KV-32, Version "
       "2025.0.1 Build 20240308\n"},
  };
  for (const banner_case& c : cases) {
    EXPECT_EQ(banner_of(c.program, c.word_size, c.version), c.expected) << c.program;
  }
  // Called for its effect on g_product_identity, not for its text. The mask 0xfff00000 keeps the
  // upper twelve bits, which differ by word size, and 0xfffff keeps the lower twenty, which hold
  // the message id of the product name.
  banner_of("kvc", WORD_SIZE_KIND_64, nullptr);
  EXPECT_EQ(g_product_identity & 0xfff00000u, 0x22000000u);
  banner_of("kvc", WORD_SIZE_KIND_32, nullptr);
  EXPECT_EQ(g_product_identity & 0xfff00000u, 0x21000000u);
  EXPECT_EQ(g_product_identity & 0xfffffu, static_cast<uint32_t>(msg_id::VER_C_COMPILER_PROF));
  banner_of("kvcpp", WORD_SIZE_KIND_64, nullptr);
  EXPECT_EQ(g_product_identity & 0xfffffu, static_cast<uint32_t>(msg_id::VER_CPP_COMPILER_PROF));

  // Bi-endian needs platform bit 0; it picks template 4 and the plain product name.
  EXPECT_EQ(banner_of("kvc", WORD_SIZE_KIND_64, nullptr, true, 1),
            "Korva(R) Ulmora Vexl++/C++ Compiler for applications running on Korva(R) 64 with "
            "Bi-Endian Technology, Version 2025.0.1 Build 20240308\n");
  EXPECT_EQ(g_product_identity & 0xfffffu, static_cast<uint32_t>(msg_id::VER_C_COMPILER));
  banner_of("kvc", WORD_SIZE_KIND_64, nullptr, true, 0);
  // The mask 0x700000 selects bits 20 to 22. With platform mask 0 the bi-endian option leaves them
  // clear, as in the plain 64-bit value 0x22000000.
  EXPECT_EQ(g_product_identity & 0x700000u, 0u);
}

TEST(banner, print_is_flushed_with_notice_and_empty_line) {
  char path[] = "/tmp/kvc-banner-XXXXXX";
  const int fd = mkstemp(path);
  ASSERT_GE(fd, 0);
  // The stream takes over the descriptor, so closing the stream closes both.
  std::FILE* out = fdopen(fd, "w");
  g_program_name = du_strdup("kvcpp");
  g_biendian_option_seen = 1;
  // Mask 3 sets bits 0 and 1. With mask 1 the banner says only "with Bi-Endian Technology"; bit 1
  // adds "(extended features)".
  g_platform_mask = 3;
  drv_set_product_identity(WORD_SIZE_KIND_64);
  drv_print_banner(out, 1, "2025.0.1");
  // Flushed: the text is in the file before the stream is closed.
  std::FILE* in = std::fopen(path, "r");
  char buf[1024] = {};
  const size_t n = std::fread(buf, 1, sizeof buf - 1, in);
  std::fclose(in);
  std::fclose(out);
  // The file is removed before the checks on its text, so a failed assertion leaves nothing
  // behind.
  unlink(path);
  const std::string text(buf, n);
  const size_t first = text.find('\n');
  ASSERT_NE(first, std::string::npos);
  EXPECT_NE(text.substr(0, first).find("Korva(R) 64 with Bi-Endian Technology (extended "
                                       "features), Version"),
            std::string::npos);
  // Compares the whole remainder, so a missing notice or a second empty line fails too.
  EXPECT_EQ(text.substr(first + 1), std::string(drv_copyright_text()) + "\n");
  g_biendian_option_seen = 0;
  g_platform_mask = 0;
}

TEST(banner, version_constants) {
  EXPECT_STREQ(drv_version_text(), "2024.1.0");
  EXPECT_STREQ(drv_version_text_arch(WORD_SIZE_KIND_64), "2024.1.0-korva64");
  EXPECT_STREQ(drv_version_text_arch(WORD_SIZE_KIND_32), "2024.1.0-kv32");
  // A word size that is neither 64-bit nor 32-bit gets the version without an architecture suffix.
  EXPECT_STREQ(drv_version_text_arch(0), "2024.1.0");
  EXPECT_STREQ(drv_version_number_text(), "20240100");
  EXPECT_STREQ(drv_patch_level_text(), "0");
  EXPECT_STREQ(drv_build_date_text(), "20240308");
  EXPECT_STREQ(drv_release_status_text(), "Beta");
}

}  // namespace
