// Unit tests of the target triple parser: component counts, vendors, OS and environment
// prefixes, unknown architectures in both families, and the comparison of parsed triples.
#include <gtest/gtest.h>

#include <string>

#include "cmdline/cmdline.h"
#include "options/options.h"
#include "support/text.h"

namespace {

// One row of expectations: the five codes are compared as plain numbers, and arch_name is the
// first component as written. "amd64" and "x86_64" therefore share arch 3 but keep their own
// arch_name.
struct triple_case {
  const char* text;
  uint32_t arch, sub_arch, vendor, os, environment;
  const char* arch_name;
};

class TripleTest : public ::testing::Test {
 protected:
  // Tests below change both globals, so they are set again before each test. The parser's handling
  // of an unknown architecture depends on them.
  void SetUp() override {
    g_driver_family = DRIVER_FAMILY_KIND_LLVM;
    g_target_word_size = WORD_SIZE_KIND_64;
  }
};

// The number of components decides what each one means: with two the second is the OS, with three
// no vendor is read, with four the second is the vendor. For vendor, OS and environment, code 1 is
// the word "unknown", while 0 covers both a missing component and a word that is not recognised,
// such as the vendor "korva".
TEST_F(TripleTest, ParsesComponentsByCount) {
  const triple_case cases[] = {
      {"x86_64-unknown-linux-gnu", 3, 0, 1, 9, 8, "x86_64"},
      // Three components: arch-os-environment, no vendor.
      {"x86_64-linux-gnu", 3, 0, 0, 9, 8, "x86_64"},
      {"x86_64-unknown-linux", 3, 0, 0, 1, 0, "x86_64"},
      {"spir64_gen-unknown-unknown", 38, 6, 0, 1, 1, "spir64_gen"},
      {"spir64_x86_64-unknown-unknown-sycldevice", 38, 7, 1, 1, 15, "spir64_x86_64"},
      {"spir_gen-unknown-unknown", 37, 6, 0, 1, 1, "spir_gen"},
      {"spir64_fpga-unknown-unknown", 38, 0, 0, 1, 1, "spir64_fpga"},
      {"i686-pc-windows-msvc", 2, 0, 3, 15, 10, "i686"},
      // Three components put the OS second, whatever the word there.
      {"x86_64-pc-win32", 3, 0, 0, 0, 0, "x86_64"},
      {"x86_64-win32", 3, 0, 0, 15, 0, "x86_64"},
      {"amd64-apple-macosx10.15-x", 3, 0, 2, 11, 0, "amd64"},
      {"tarq2-korva-elfkvmcu-eabihf", 15, 0, 0, 27, 2, "tarq2"},
      // Components beyond the environment are ignored; empty components are skipped.
      {"x86_64-pc-linux-gnueabihf-extra", 3, 0, 3, 9, 4, "x86_64"},
      {"x86_64--linux-android", 3, 0, 0, 9, 9, "x86_64"},
      {"i386", 2, 0, 0, 0, 0, "i386"},
      // OS and environment are prefixes in table order.
      {"i486-x-kfreebsd9-gnux32", 2, 0, 0, 8, 6, "i486"},
      {"i586-x-freebsd12-code16", 2, 0, 0, 6, 7, "i586"},
      {"x86_64h-mesa-mesa3d-amdopencl", 3, 0, 15, 30, 13, "x86_64h"},
      {"x86_64-vostrin-nvcl-velquorin", 3, 0, 13, 24, 11, "x86_64"},
  };
  for (const triple_case& c : cases) {
    SCOPED_TRACE(c.text);
    target_triple t;
    // An arbitrary marker: a write by the parser would show in the last check of the loop.
    t.offload_kind = 7;
    cmdl_parse_triple(c.text, &t);
    EXPECT_EQ(t.arch, c.arch);
    EXPECT_EQ(t.sub_arch, c.sub_arch);
    EXPECT_EQ(t.vendor, c.vendor);
    EXPECT_EQ(t.os, c.os);
    EXPECT_EQ(t.environment, c.environment);
    // ASSERT rather than EXPECT, since building a std::string from a null pointer is undefined. A
    // failure here also ends the remaining rows.
    ASSERT_NE(t.text, nullptr);
    EXPECT_EQ(std::string(t.text), c.text);
    ASSERT_NE(t.arch_name, nullptr);
    EXPECT_EQ(std::string(t.arch_name), c.arch_name);
    EXPECT_EQ(t.offload_kind, 7) << "the parser never sets the offload kind";
  }
}

TEST_F(TripleTest, NullOrEmptyTextLeavesRecord) {
  target_triple t;
  cmdl_parse_triple("x86_64-unknown-linux-gnu", &t);
  // The pointer is kept, not the text, so that replacing the string with an equal copy would also
  // fail the test.
  char* before = t.text;
  cmdl_parse_triple(nullptr, &t);
  cmdl_parse_triple("", &t);
  EXPECT_EQ(t.text, before);
  EXPECT_EQ(t.os, TRIPLE_OS_KIND_LINUX);
}

// The word size picks the fallback: 64 gives x86_64, 32 gives x86. The other components are still
// parsed: in "linux-gnu" the word "linux" stands as the architecture and "gnu" as the OS, which
// gives OTHER.
TEST_F(TripleTest, UnknownArchWarnsAndFallsBackToX86InLlvmFamily) {
  const struct {
    const char* text;
    word_size_kind word_size;
    uint32_t arch;
    uint32_t os;
  } cases[] = {
      {"armv7-unknown-linux", WORD_SIZE_KIND_64, TRIPLE_ARCH_KIND_X86_64, TRIPLE_OS_KIND_UNKNOWN},
      {"armv7-unknown-linux", WORD_SIZE_KIND_32, TRIPLE_ARCH_KIND_X86, TRIPLE_OS_KIND_UNKNOWN},
      {"linux-gnu", WORD_SIZE_KIND_64, TRIPLE_ARCH_KIND_X86_64, TRIPLE_OS_KIND_OTHER},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    g_target_word_size = c.word_size;
    target_triple t;
    // Capture has to start before the parse and be collected within the same row, because a second
    // capture cannot begin while one is open.
    testing::internal::CaptureStderr();
    cmdl_parse_triple(c.text, &t);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("#10419"), std::string::npos) << err;
    EXPECT_EQ(t.arch, c.arch);
    EXPECT_EQ(t.os, c.os);
  }
}

TEST_F(TripleTest, UnknownArchIsFatalInClassicFamily) {
  g_driver_family = DRIVER_FAMILY_KIND_CLASSIC;
  target_triple t;
  // The parse runs in a child process, so its exit does not end the test program. The family must
  // be set beforehand for the child to see it.
  EXPECT_EXIT(cmdl_parse_triple("armv7-unknown-linux", &t), testing::ExitedWithCode(1),
              "target architecture triple setting of 'armv7' not supported with kvf");
}

// With three components the second word is the OS, so "pc" and "foo" both give OS 0 and compare
// equal, while "unknown" gives 1 and differs.
TEST_F(TripleTest, ComparesCodesOnly) {
  const struct {
    const char* a;
    const char* b;
    int differ;
  } cases[] = {
      {"x86_64-pc-linux", "x86_64-foo-linux", 0},
      {"x86_64-pc-linux", "x86_64-unknown-linux", 1},
      {"x86_64-unknown-linux-gnu", "amd64-unknown-linux-gnu", 0},
      {"spir64-unknown-unknown", "spir64_gen-unknown-unknown", 1},
      {"x86_64-pc-linux-gnu", "x86_64-unknown-linux-gnu", 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.a) + " / " + c.b);
    target_triple a, b;
    // Set on one side only, as the offload kind must not count in the comparison.
    a.offload_kind = 1;
    cmdl_parse_triple(c.a, &a);
    cmdl_parse_triple(c.b, &b);
    EXPECT_EQ(cmdl_triples_differ(&a, &b), c.differ);
    EXPECT_EQ(cmdl_triples_differ(&b, &a), c.differ);
  }
}

}  // namespace
