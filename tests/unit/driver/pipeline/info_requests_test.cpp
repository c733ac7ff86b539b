// The information requests' helpers: the texts of the option listing, the device-pass echo, the
// tool paths and the option-translation run.
#include <gtest/gtest.h>

#include <string>

#include "options/options.h"
#include "options/target_settings.h"
#include "pipeline/info_requests.h"
#include "support/argvects.h"
#include "support/run.h"
#include "support/state.h"
#include "support/text.h"
#include "toolchain/host_defaults.h"
#include "toolchain/host_setup.h"
#include "toolchain/setup.h"

namespace {

TEST(HelpListing, SpellingsAndTabLines) {
  const struct {
    // A "no-" right after a leading W, f, q, Q or m, or at the very start, keeps a name off the
    // list, as does an underscore or a trailing dash. "nofoo" has no dash after its "no" and stays
    // listed.
    const char* name;
    bool listed;
  } cases[] = {{"Wall", true},     {"nofoo", true},   {"Wno-foo", false}, {"fno-x", false},
               {"foo_bar", false}, {"foo-", false},   {"qno-x", false},   {"no-x", false},
               {"Qno-x", false},   {"mno-sse", false}, {"O2", true}};
  for (const auto& c : cases) EXPECT_EQ(drv_is_listed_spelling(c.name), c.listed) << c.name;

  // An empty vector gives null, not an empty string. Otherwise every item, the first included,
  // brings its own newline and tab.
  argvec v{};
  EXPECT_EQ(drv_join_tab_lines(&v), nullptr);
  av_push(&v, "a", INPUT_KIND_ARG);
  av_push(&v, "b", INPUT_KIND_ARG);
  EXPECT_STREQ(drv_join_tab_lines(&v), "\n\ta\n\tb");
  EXPECT_STREQ(drv_append_tab_line(nullptr, "a"), "\n\ta");
  EXPECT_STREQ(drv_append_tab_line("x", "b"), "x\n\tb");
  av_free(&v);
}

TEST(DeviceEcho, PrintsTheTripleAndTheCommandWithoutOffloadItems) {
  g_target.text = du_strdup("spir64-unknown-unknown");
  argvec list{};
  EXPECT_EQ(drv_echo_device_command("clang", &list), 0);
  // The offload architecture, the TARGET_ARCH_ZVK define and -offload_cmd must vanish from the
  // echo; the other three items keep their order.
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
  // A name that already holds a path wins over its directory, so "/ignored" must not show up.
  g_kap_tool = du_strdup("/abs/kap");
  g_kap_dir = du_strdup("/ignored");
  g_frontend_tool = "clang";
  g_frontend_dir = nullptr;
  g_basicblk_tool = du_strdup("basicblk");
  g_basicblk_dir = du_strdup("/usr/lib");
  g_assembler_tool = "as";
  // The directory's own trailing slash serves as the separator: the result is "/usr/bin/as",
  // without a double slash.
  g_assembler_dir = du_strdup("/usr/bin/");
  g_linker_tool = "ld";
  // With a null directory the plain name stays as it is.
  g_linker_dir = nullptr;
  drv_resolve_tool_paths();
  EXPECT_EQ(std::string(g_backend_tool), "/opt/k/bin/compiler/clang");
  EXPECT_EQ(std::string(g_kap_tool), "/abs/kap");
  EXPECT_EQ(std::string(g_frontend_tool), "clang");
  EXPECT_EQ(std::string(g_basicblk_tool), "/usr/lib/basicblk");
  EXPECT_EQ(std::string(g_assembler_tool), "/usr/bin/as");
  EXPECT_EQ(std::string(g_linker_tool), "ld");
}

TEST(MapOpts, EveryWordOfTheTextIsOneArgument) {
  g_program_name = du_strdup("kvc");
  g_echo_mode = ECHO_MODE_KIND_ECHO;  // echo only: the tool is not on this machine
  testing::internal::CaptureStderr();
  // Space, tab, newline and carriage return all separate words here, and blanks at either end must
  // not yield empty arguments.
  drv_run_map_opts(" -O2\t-xHost\n-g\r ");
  const std::string echo = testing::internal::GetCapturedStderr();
  g_echo_mode = ECHO_MODE_KIND_RUN;
  // The echo may break the line ("\\" and a newline): compare the words only.
  std::string words;
  // Backslashes are dropped and each run of blanks shrinks to one space, so "-tw \", a newline and
  // "-lc" become "-tw -lc".
  for (char ch : echo) {
    if (ch == '\\') continue;
    const bool blank = ch == ' ' || ch == '\n';
    if (blank && (words.empty() || words.back() == ' ')) continue;
    words += blank ? ' ' : ch;
  }
  // The space after "-g" matters: a carriage return left on the word would survive the loop above
  // and break the match.
  EXPECT_NE(words.find("map_opts -tw -lc -opts -O2 -xHost -g "), std::string::npos) << echo;
}

}  // namespace
