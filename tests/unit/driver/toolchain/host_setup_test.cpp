// Unit tests of the host-dependent set-up: tool letters and the program name in messages.
#include <gtest/gtest.h>

#include <string>

#include "cmdline/cmdline.h"
#include "driver.h"
#include "options/options.h"
#include "support/argvects.h"
#include "support/paths.h"
#include "support/state.h"
#include "support/text.h"
#include "toolchain/host_defaults.h"
#include "toolchain/host_setup.h"
#include "toolchain/setup.h"

namespace {

// The text before the first comma has to be a whole known name: "cppx,-DX" gives no letter
// although it begins with "cpp", and "link" gives none because no comma follows. On a match, rest
// points just past that comma, so "compiler,a,b" keeps "a,b" and "ld," leaves an empty string, not
// null.
TEST(ToolLetter, FirstMatchingNameFollowedByACommaGivesTheLetter) {
  struct Case {
    const char* text;
    char letter;
    const char* rest;  // null: left untouched
  };
  const Case cases[] = {
      {"cpp,-DX", 'p', "-DX"},
      {"fpp,-DX", 'p', "-DX"},
      {"cppx,-DX", 0, nullptr},
      {"as,-x", 'a', "-x"},
      {"asm,-x", 'a', "-x"},
      {"c,-O2", '2', "-O2"},
      {"compiler,a,b", '2', "a,b"},
      {"gld,/usr/bin", 'L', "/usr/bin"},
      {"ld,", 'l', ""},
      {"link", 0, nullptr},
      {"tarq2,v", 'n', "v"},
      {"clang,-g", 'c', "-g"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // No case expects these starting values, so a miss has to write 0 to the letter itself while
    // leaving rest alone.
    char letter = 'x';
    const char* rest = "untouched";
    hd_tool_letter(c.text, &letter, &rest);
    EXPECT_EQ(letter, c.letter);
    EXPECT_EQ(std::string(rest), c.rest ? c.rest : "untouched");
  }
}

TEST(ProgramNameForMessages, NextGenerationRunsNameTheLlvmFamilyDriver) {
  struct Case {
    const char* program;
    int family;
    uint8_t quimbrel;
    int option_form;
    const char* expected;
  };
  // Without the next-generation flag, or in the classic family, the program name comes back
  // unchanged. With both, "kvc" becomes "kvlc" and other names become "kvlcpp"; option_form picks
  // the suffix "-qquimbrel" over "(Quimbrel)".
  const Case cases[] = {
      {"kvcpp", DRIVER_FAMILY_KIND_LLVM, 0, 1, "kvcpp"},
      {"kvc", DRIVER_FAMILY_KIND_LLVM, 1, 1, "kvlc -qquimbrel"},
      {"kvc", DRIVER_FAMILY_KIND_LLVM, 1, 0, "kvlc (Quimbrel)"},
      {"other", DRIVER_FAMILY_KIND_LLVM, 1, 0, "kvlcpp (Quimbrel)"},
      {"kvcpp", DRIVER_FAMILY_KIND_LLVM, 1, 1, "kvlcpp -qquimbrel"},
      {"kvc", DRIVER_FAMILY_KIND_CLASSIC, 1, 1, "kvc"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected);
    g_program_name = du_strdup(c.program);
    g_driver_family = c.family;
    opt_qquimbrel = c.quimbrel;
    char* name = hd_program_name_for_messages(c.option_form);
    EXPECT_EQ(std::string(name), c.expected);
    // The returned string belongs to the caller, even when it equals the program name.
    du_free(name);
  }
  // These globals outlive the test, so they are put back for whatever runs next in the same
  // process.
  opt_qquimbrel = 0;
  g_driver_family = DRIVER_FAMILY_KIND_LLVM;
}

}  // namespace
