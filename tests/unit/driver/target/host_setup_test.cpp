// Unit tests of the host-dependent set-up and the small driver helpers: tool letters, the
// program name in messages, the device-pass echo, the tool paths and the option-translation run.
#include "target/host_setup.h"

#include <gtest/gtest.h>

#include <string>

#include "cmdline/cmdline.h"
#include "driver.h"
#include "options/options.h"
#include "pipeline/info_requests.h"
#include "support/argvects.h"
#include "support/text.h"
#include "support/run.h"
#include "target/host_defaults.h"
#include "target/setup.h"

namespace {

TEST(ToolLetter, FirstMatchingNameFollowedByACommaGivesTheLetter) {
  struct Case {
    const char* text;
    char letter;
    const char* rest;  // null: left untouched
  };
  // The whole name before the first comma has to match: "c" gives '2' but "clang" gives 'c', and
  // "cppx" gives nothing although it starts with "cpp". Later commas belong to the rest, so
  // "compiler,a,b" leaves "a,b". "link" has no comma and is refused.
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
    // Both start with marker values. Without a match the letter is still written, as 0, while the
    // rest pointer keeps what it had.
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
  // The name changes only when the family is LLVM and the option is set; otherwise the program
  // name comes back as it is. "kvc" then turns into "kvlc", and the other names tried, "other"
  // included, into "kvlcpp". The option form adds " -qquimbrel", the plain form " (Quimbrel)".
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
    du_free(name);
  }
  // Both values are process-wide, so they are put back for the tests that run later in the same
  // program.
  opt_qquimbrel = 0;
  g_driver_family = DRIVER_FAMILY_KIND_LLVM;
}

TEST(DeviceEcho, PrintsTheTripleAndTheCommandWithoutOffloadItems) {
  g_target.text = du_strdup("spir64-unknown-unknown");
  argvec list{};
  // An empty list must be accepted too. This call comes before the capture starts, so only its
  // result is checked.
  EXPECT_EQ(drv_echo_device_command("clang", &list), 0);
  // Three of the six items must be missing from the echo: the --offload-arch one, the
  // TARGET_ARCH_ZVK definition and -offload_cmd. The others keep their order.
  for (const char* item : {"-cc1", "-fsycl-is-device", "--offload-arch=x", "-DTARGET_ARCH_ZVK=1",
                           "-offload_cmd", "x.cpp"}) {
    av_push(&list, item, INPUT_KIND_DRIVER_OPTION);
  }
  testing::internal::CaptureStderr();
  EXPECT_EQ(drv_echo_device_command("clang", &list), 0);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "spir64-unknown-unknown command line:\nclang -cc1 -fsycl-is-device x.cpp\n");
  av_free(&list);
}

TEST(ToolPaths, PlainNamesJoinTheirDirectoriesAndPathsStay) {
  g_backend_tool = du_strdup("clang");
  g_backend_dir = du_strdup("/opt/k/bin/compiler");
  g_kap_tool = du_strdup("/abs/kap");
  g_kap_dir = du_strdup("/ignored");
  g_frontend_tool = "clang";
  g_frontend_dir = nullptr;
  g_basicblk_tool = du_strdup("basicblk");
  g_basicblk_dir = du_strdup("/usr/lib");
  g_assembler_tool = "as";
  g_assembler_dir = du_strdup("/usr/bin/");
  g_linker_tool = "ld";
  g_linker_dir = nullptr;
  // Reads the tool and directory variables set above and replaces each tool name with its full
  // path. An absolute name ignores its directory, a null directory leaves the name alone, and the
  // slash that ends "/usr/bin/" is not doubled.
  drv_resolve_tool_paths();
  EXPECT_EQ(std::string(g_backend_tool), "/opt/k/bin/compiler/clang");
  EXPECT_EQ(std::string(g_kap_tool), "/abs/kap");
  EXPECT_EQ(std::string(g_frontend_tool), "clang");
  EXPECT_EQ(std::string(g_basicblk_tool), "/usr/lib/basicblk");
  EXPECT_EQ(std::string(g_assembler_tool), "/usr/bin/as");
  EXPECT_EQ(std::string(g_linker_tool), "ld");
}

TEST(ParentDir, DirectoryPartOrTheRelativeParent) {
  struct Case {
    const char* dir;
    const char* parent;
  };
  // A slash at the end is ignored before the last part is cut off. Without a slash to cut at, the
  // parent is expressed by adding "/..", so "bin" gives "bin/..", and empty text gives just "..".
  const Case cases[] = {
      {"/opt/k/bin", "/opt/k"}, {"/opt/k/bin/", "/opt/k"}, {"rel/bin", "rel"},
      {"/bin", ""},  // joined with a name, the root
      {"bin", "bin/.."},        {".", "./.."},           {"", ".."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dir);
    char* parent = drv_parent_dir(c.dir);
    EXPECT_EQ(std::string(parent), c.parent);
    du_free(parent);
  }
}

TEST(MapOpts, EveryWordOfTheTextIsOneArgument) {
  g_program_name = du_strdup("kvc");
  g_echo_mode = ECHO_MODE_KIND_ECHO;  // echo only: the tool is not on this machine
  testing::internal::CaptureStderr();
  // Mixes blank, tab, newline and carriage return as separators and puts some at both ends; none
  // of them may produce an empty argument or stick to a word.
  drv_run_map_opts(" -O2\t-xHost\n-g\r ");
  const std::string echo = testing::internal::GetCapturedStderr();
  g_echo_mode = ECHO_MODE_KIND_RUN;
  // The echo may break the line ("\\" and a newline): compare the words only.
  std::string words;
  // Drops the backslashes and folds each run of blanks and newlines into one blank, with none at
  // the start, so that the place of a line break does not matter.
  for (char ch : echo) {
    if (ch == '\\') continue;
    const bool blank = ch == ' ' || ch == '\n';
    if (blank && (words.empty() || words.back() == ' ')) continue;
    words += blank ? ' ' : ch;
  }
  // The blank after -g is part of the match: it shows that the carriage return behind the word was
  // not taken into the argument.
  EXPECT_NE(words.find("map_opts -tw -lc -opts -O2 -xHost -g "), std::string::npos) << echo;
}

}  // namespace

#ifndef __SANITIZE_ADDRESS__  // the sanitizer's allocator stops the run itself
// drv_start_up runs inside the child process, so its effects do not reach the other tests. Half of
// max_size passes the length check of std::string, which would otherwise throw length_error, and
// so the request gets as far as the allocator and fails there.
TEST(StartUp, ExhaustedMemoryInAContainerIsAnInternalError) {
  EXPECT_EXIT(
      {
        drv_start_up("kvc-cc");
        std::string text;
        text.reserve(text.max_size() / 2);
      },
      testing::ExitedWithCode(1), "kvc-cc: internal error: out of memory \\(.*driver.cpp, line [0-9]+\\)");
}
#endif
