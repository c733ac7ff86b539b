// The target triple and the target CPU name handed to the LLVM-based tools.
#include <gtest/gtest.h>

#include <string>

#include "cmdline/cmdline.h"
#include "glob_cpu_info_drv.h"
#include "options/options.h"
#include "support/host_cpu.h"
#include "support/state.h"
#include "support/text.h"
#include "toolchain/llvm_triple.h"

namespace {

// Checks the triple and CPU name strings that are derived from global state: target word size,
// embedded flags, parsed triple, OS kind and the CPU options. SetUp puts these globals at a known
// start, and tests also call it midway to begin a new scenario. Within a scenario the settings add
// up, so the order of the assignments matters. The helpers triple and cpu turn the C strings into
// std::string so that results can be compared directly.
class TargetTriple : public ::testing::Test {
 protected:
  void SetUp() override {
    g_driver_family = DRIVER_FAMILY_KIND_LLVM;
    opt_reset_defaults();
    g_target = target_triple{};
    g_target_os_kind = TARGET_OS_KIND_SVR4;
    g_embedded_target_flags = 0;
    g_cpu_generic32 = 0;
    g_cpu_x_given = 0;
    g_cpu_x_name = nullptr;
    g_cpu_march_name = nullptr;
    opt_macos_version = nullptr;
  }
  // Running SetUp again leaves the globals at their defaults, so the last values of a test don't
  // reach the next suite in the same process.
  void TearDown() override { SetUp(); }

  static std::string triple(bool host_form) {
    // The triple is a heap string owned by the caller, so it is copied and then freed.
    char* t = td_target_triple(host_form);
    std::string s = t;
    du_free(t);
    return s;
  }
  static std::string cpu() {
    const char* name = td_target_cpu_name();
    // Building a std::string from a null pointer is undefined, so "no CPU name" becomes a text
    // that can be compared.
    return name == nullptr ? "(null)" : name;
  }
};

TEST_F(TargetTriple, TripleByTargetAndForm) {
  struct Case {
    const char* what;
    word_size_kind word_size;
    uint32_t embedded;
    const char* target;
    target_os_kind os_kind;
    const char* device_form;
    const char* host_form;
  };
  // The embedded and SPIR rows are the ones where the two forms differ. With 32 bits and embedded
  // flags 1 the device form is the MCU triple, while the host form ignores the flags and gives the
  // plain 32-bit Linux triple.
  const Case cases[] = {
      {"64-bit Linux", WORD_SIZE_KIND_64, 0, nullptr, TARGET_OS_KIND_SVR4,
       "x86_64-unknown-linux-gnu", "x86_64-unknown-linux-gnu"},
      {"32-bit Linux", WORD_SIZE_KIND_32, 0, nullptr, TARGET_OS_KIND_SVR4, "i386-unknown-linux-gnu",
       "i386-unknown-linux-gnu"},
      {"MCU", WORD_SIZE_KIND_32, 1, nullptr, TARGET_OS_KIND_SVR4, "i586-korva-elfkvmcu",
       "i386-unknown-linux-gnu"},
      {"soft-core revision", WORD_SIZE_KIND_32, 4, nullptr, TARGET_OS_KIND_SVR4,
       "tarq2-korva-elftarq2", "i386-unknown-linux-gnu"},
      {"spir64 device", WORD_SIZE_KIND_64, 0, "spir64-unknown-unknown", TARGET_OS_KIND_SVR4,
       "spir64", "x86_64-unknown-linux-gnu"},
      {"Windows triple", WORD_SIZE_KIND_64, 0, "x86_64-pc-windows-msvc", TARGET_OS_KIND_SVR4,
       "x86_64-pc-windows-msvc", "x86_64-pc-windows-msvc"},
      {"Windows OS kind", WORD_SIZE_KIND_32, 0, nullptr, TARGET_OS_KIND_WINNT,
       "i386-pc-windows-msvc", "i386-pc-windows-msvc"},
      {"macOS triple", WORD_SIZE_KIND_64, 0, "x86_64-apple-macosx10.15-unknown",
       TARGET_OS_KIND_SVR4, "x86_64-apple-macosx10.15", "x86_64-apple-macosx10.15"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Without a fresh start, a triple parsed for one row would still be in g_target for a later
    // row that has none.
    SetUp();
    g_target_word_size = c.word_size;
    g_embedded_target_flags = c.embedded;
    g_target_os_kind = c.os_kind;
    if (c.target != nullptr) cmdl_parse_triple(c.target, &g_target);
    // Set for every row, so the rows also show that the version leaves triples other than the
    // macOS one alone.
    opt_macos_version = const_cast<char*>("10.15");
    EXPECT_EQ(triple(false), c.device_form);
    EXPECT_EQ(triple(true), c.host_form);
  }
}

TEST_F(TargetTriple, CpuNameRules) {
  EXPECT_EQ(cpu(), "x86-64");
  // From here each step keeps the earlier settings. The generic32 and SIMD values are still on
  // when the embedded flags are set, which shows that the flags take precedence over both.
  g_target_word_size = WORD_SIZE_KIND_32;
  EXPECT_EQ(cpu(), "velmoric4");
  g_cpu_generic32 = 1;
  EXPECT_EQ(cpu(), "i386");
  opt_simd = 1;
  EXPECT_EQ(cpu(), "velmoric");
  g_embedded_target_flags = 1;
  EXPECT_EQ(cpu(), "tredalvin");
  g_embedded_target_flags = 2;
  EXPECT_EQ(cpu(), "tarq2r1");
  g_embedded_target_flags = 4;
  EXPECT_EQ(cpu(), "tarq2r2");

  SetUp();
  g_cpu_march_name = const_cast<char*>("vurn-avx2");
  EXPECT_EQ(cpu(), "vurn-avx2");
  cmdl_parse_triple("spir64-unknown-unknown", &g_target);
  EXPECT_EQ(cpu(), "(null)");  // "-march" never reaches a SPIR target

  SetUp();
  cmdl_parse_triple("tarq2-korva-elftarq2", &g_target);
  EXPECT_EQ(cpu(), "(null)");  // the soft-core architecture without a revision option
}

TEST_F(TargetTriple, CpuNameFromTheCodePathOption) {
  g_cpu_x_given = 1;
  g_cpu_x_name = const_cast<char*>("vurn-avx2");
  const int id = opt_selected_cpu_code();
  ASSERT_GT(id, 0);
  EXPECT_EQ(cpu(), cpu_march_name(id));
  // The reset may clear the code path option, so the family is switched first and the option is
  // then given again. The same name now has to resolve through hu_cpu_type_name instead of
  // cpu_march_name.
  g_driver_family = DRIVER_FAMILY_KIND_CLASSIC;
  opt_reset_defaults();
  g_cpu_x_given = 1;
  g_cpu_x_name = const_cast<char*>("vurn-avx2");
  const int classic_id = opt_selected_cpu_code();
  ASSERT_GT(classic_id, 0);
  EXPECT_EQ(cpu(), hu_cpu_type_name(classic_id));
  // The host request has no classic name (asking for one was an internal error): the word size
  // decides.
  g_cpu_x_name = const_cast<char*>("host");
  ASSERT_EQ(opt_selected_cpu_code(), -1);
  EXPECT_EQ(cpu(), "x86-64");
}

TEST_F(TargetTriple, PushTargetCpu) {
  argvec cmd{};
  td_push_target_cpu(&cmd);
  ASSERT_EQ(cmd.count, 2u);
  EXPECT_STREQ(cmd.items[0], "-target-cpu");
  EXPECT_STREQ(cmd.items[1], "x86-64");
  av_free(&cmd);
  cmdl_parse_triple("spir64-unknown-unknown", &g_target);
  td_push_target_cpu(&cmd);
  // A target without a CPU name gets neither the option nor an empty value. The zero count also
  // relies on av_free having emptied the list above.
  EXPECT_EQ(cmd.count, 0u);
}

}  // namespace
