// Unit tests of the target description's input tests: the ar archive magic and the offload
// bundle probe when no bundler can be found.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "cmdline_test.h"
#include "target/targdep_inputs.h"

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

}  // namespace
