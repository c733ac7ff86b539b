// Unit tests of the target description's input tests: the ar archive magic and the offload
// bundle probe, with the install's bundler (a recording program) and with none.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "driver/test_helpers.h"
#include "options/options.h"
#include "driver/recorded_tools.h"
#include "support/text.h"
#include "support/state.h"
#include "support/run.h"
#include "toolchain/host_setup.h"
#include "toolchain/input_checks.h"

namespace {

TEST(ArArchive, MagicOfPlainAndThinArchives) {
  const scratch_dir dir;
  const struct {
    const char* name;
    std::string bytes;
    bool archive;
  } cases[] = {
      {"plain", "!<arch>\nmember", true},
      {"exact", "!<arch>\n", true},
      {"thin", "!<thin>\n/x.o", true},
      {"seven", "!<arch>", false},
      {"empty", "", false},
      {"object", "\x7f" "ELF\x02\x01\x01\x00\x00", false},
      {"text", "!<arch> \nx", false},
  };
  for (const auto& c : cases) {
    const std::string path = dir.write(c.name, c.bytes);
    EXPECT_EQ(td_is_ar_archive(path.c_str()), c.archive) << c.name;
  }
  EXPECT_FALSE(td_is_ar_archive((dir.path + "/missing").c_str()));
  EXPECT_FALSE(td_is_ar_archive(nullptr));
}

TEST(OffloadBundle, NoBundlerMeansNoBundle) {
  const char* old = std::getenv("PATH");
  const std::string saved = old != nullptr ? old : "";
  setenv("PATH", "/nonexistent-kvc-dir", 1);
  EXPECT_FALSE(td_has_offload_bundle("x86_64-unknown-linux-gnu", "host", "/dev/null"));
  setenv("PATH", saved.c_str(), 1);
}

// The probe runs the bundler of the install's bin/compiler, not one found through PATH, and
// answers its status; it runs even when commands are only echoed.
TEST(OffloadBundle, InstallBundlerAnswers) {
  tool_recorder rec;
  tool_recorder decoy;
  const std::string bundler = rec.tool("bin/compiler/clang-offload-bundler");
  decoy.tool("clang-offload-bundler");
  const path_led_by path(decoy.dir.path);
  g_driver_family = DRIVER_FAMILY_KIND_LLVM;
  g_bin_dir = du_strdup((rec.dir.path + "/bin").c_str());
  g_echo_mode = ECHO_MODE_KIND_ECHO;
  struct probe_case {
    int status;
    bool bundle;
  };
  for (const probe_case c : {probe_case{0, true}, probe_case{1, false}}) {
    tool_recorder::set_status(bundler, c.status);
    EXPECT_EQ(td_has_offload_bundle("x86_64-unknown-linux-gnu", "host", "/tmp/lib.a"), c.bundle) << c.status;
    const std::vector<recorded_run> runs = rec.runs();
    rec.clear();
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0].program, bundler);
    EXPECT_EQ(runs[0].items,
              (strings{"-type=ao", "-targets=host-x86_64-unknown-linux-gnu", "-input=/tmp/lib.a", "-check-section"}));
  }
  EXPECT_TRUE(decoy.runs().empty());
  g_echo_mode = ECHO_MODE_KIND_NONE;
  du_free(g_bin_dir);
  g_bin_dir = nullptr;
}

}  // namespace
