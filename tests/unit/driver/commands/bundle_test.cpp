// The offload bundler's bundle and unbundle commands and the dependency tool's command, as a
// recording program in the install tree's bin/compiler receives them, and their statuses.
#include <gtest/gtest.h>

#include <string>

#include "commands/bundle.h"
#include "driver/recorded_tools.h"
#include "driver/settings_fixture.h"
#include "driver/test_helpers.h"
#include "support/run.h"
#include "support/state.h"
#include "support/temp.h"
#include "support/text.h"
#include "toolchain/host_setup.h"

namespace {

// Checks how bundling, unbundling and dependency collection are turned into tool commands, by
// letting recording programs run in the tools' places. The fixture creates these programs under
// the recorder's directory and points the driver's bin directory there, so the code under test
// finds them by its usual path. A test makes one call, takes the single recorded run, and compares
// its program and items. The last test needs no program and checks the shared helper that prefixes
// items.
const auto* g_env = ::testing::AddGlobalTestEnvironment(new driver_env);

constexpr const char* k_host = "x86_64-unknown-linux-gnu";

class OffloadCommands : public ::testing::Test {
 protected:
  void SetUp() override {
    g_driver_family = DRIVER_FAMILY_KIND_LLVM;
    // Has to be the recorder's own bin directory, or the driver would look for the tools
    // elsewhere. The copy is needed because the joined string is a temporary.
    g_bin_dir = du_strdup((rec_.dir.path + "/bin").c_str());
    g_echo_mode = ECHO_MODE_KIND_RUN;
    bundler_ = rec_.tool("bin/compiler/clang-offload-bundler");
    deps_ = rec_.tool("bin/compiler/clang-offload-deps");
  }

  // The one run since the last call: its program and items.
  recorded_run only_run() {
    const std::vector<recorded_run> runs = rec_.runs();
    // Forgets the runs just read, so that the next call in the same test is counted from zero.
    rec_.clear();
    // A fatal assertion cannot be used in a function that returns a value, so the empty case is
    // handled on the next line, where a blank record makes the caller's comparisons fail.
    EXPECT_EQ(runs.size(), 1u);
    return runs.empty() ? recorded_run{} : runs[0];
  }

  tool_recorder rec_;
  std::string bundler_;
  std::string deps_;
};

TEST_F(OffloadCommands, BundlerCommand) {
  const std::string temp = std::string("-base-temp-dir=") + hu_temp_dir();
  struct bundle_case {
    const char* what;
    const char* host;
    strings targets;
    strings files;
    // The rows show 4 as "bc", 5 as "s", 6 as "o", 10 as "aoo" and 12 as "a"; with 0 the command
    // has no "-type=".
    int32_t type;
    bool bundle;
    strings expected;  // without the closing "-base-temp-dir="
  };
  // The direction decides which side "b.o" is on: bundling writes it with "-output=" and reads the
  // files, unbundling reads it with "-input=", writes the files and adds "-unbundle". The host
  // target takes the prefix "host-" and stands first when unbundling but last when bundling, so
  // the files have to be listed in the matching order. With neither host nor targets there is no
  // "-targets=" at all.
  const bundle_case cases[] = {
      {"unbundle: the host first", k_host, {"sycl-spir64-unknown-unknown"}, {"h.o", "d.o"}, 6, false,
       {"-allow-missing-bundles", "-type=o", "-targets=host-x86_64-unknown-linux-gnu,sycl-spir64-unknown-unknown",
        "-input=b.o", "-output=h.o", "-output=d.o", "-unbundle"}},
      {"bundle: the host last", k_host, {"sycl-spir64-unknown-unknown"}, {"d.o", "h.o"}, 6, true,
       {"-allow-missing-bundles", "-type=o", "-targets=sycl-spir64-unknown-unknown,host-x86_64-unknown-linux-gnu",
        "-output=b.o", "-input=d.o", "-input=h.o"}},
      {"targets without a host", nullptr, {"sycl-spir64-unknown-unknown", "openmp-x86_64-pc-linux-gnu"}, {"a.bc"}, 4,
       true, {"-allow-missing-bundles", "-type=bc", "-targets=sycl-spir64-unknown-unknown,openmp-x86_64-pc-linux-gnu",
              "-output=b.o", "-input=a.bc"}},
      {"a host alone", k_host, {}, {"h.s"}, 5, false,
       {"-allow-missing-bundles", "-type=s", "-targets=host-x86_64-unknown-linux-gnu", "-input=b.o", "-output=h.s",
        "-unbundle"}},
      {"no targets, no host, type code 0", nullptr, {}, {"x.o"}, 0, false,
       {"-allow-missing-bundles", "-input=b.o", "-output=x.o", "-unbundle"}},
      {"archive type, no files, unbundling", k_host, {}, {}, 12, false,
       {"-allow-missing-bundles", "-type=a", "-targets=host-x86_64-unknown-linux-gnu", "-input=b.o", "-unbundle"}},
      {"no files, bundling", nullptr, {}, {}, 10, true, {"-allow-missing-bundles", "-type=aoo", "-output=b.o"}},
  };
  for (const bundle_case& c : cases) {
    argvec targets = vec(c.targets);
    argvec files = vec(c.files, INPUT_KIND_OTHER_FILE);
    EXPECT_EQ(td_bundle_offload_files(c.host, &targets, &files, "b.o", c.type, c.bundle), 0) << c.what;
    const recorded_run run = only_run();
    // Copied because the rows are constant, then completed with the temporary directory, which is
    // known only at run time.
    strings expected = c.expected;
    expected.push_back(temp);
    EXPECT_EQ(run.program, bundler_) << c.what;
    EXPECT_EQ(run.items, expected) << c.what;
    av_free(&targets);
    av_free(&files);
  }
}

TEST_F(OffloadCommands, StatusesComeBack) {
  argvec files = vec({"x.o"});
  // The two tools get different statuses, 3 and 2, so a result taken from the wrong one would
  // show.
  tool_recorder::set_status(bundler_, 3);
  // A null target list is accepted here alongside a host.
  EXPECT_EQ(td_bundle_offload_files(k_host, nullptr, &files, "b.o", 6, true), 3);
  tool_recorder::set_status(deps_, 2);
  EXPECT_EQ(td_collect_offload_deps("spir64-unknown-unknown", "d.bc", "x.o", 1), 2);
  av_free(&files);
}

TEST_F(OffloadCommands, DependencyToolCommand) {
  struct deps_case {
    const char* what;
    const char* triple;
    const char* output;
    const char* input;
    // 1 gives the target the prefix "sycl-" and 2 gives it "openmp-".
    int32_t kind;
    strings expected;
  };
  // A null output leaves out "-outputs=" and a null input leaves out the last item, each without
  // affecting the other.
  const deps_case cases[] = {
      {"SYCL", "spir64-unknown-unknown", "deps.bc", "x.o", 1,
       {"-targets=sycl-spir64-unknown-unknown", "-outputs=deps.bc", "x.o"}},
      {"OpenMP", "x86_64-pc-linux-gnu", "deps.bc", "x.o", 2,
       {"-targets=openmp-x86_64-pc-linux-gnu", "-outputs=deps.bc", "x.o"}},
      {"no output, no input", "spir64-unknown-unknown", nullptr, nullptr, 1, {"-targets=sycl-spir64-unknown-unknown"}},
      {"input without output", "x86_64-pc-linux-gnu", nullptr, "x.o", 2, {"-targets=openmp-x86_64-pc-linux-gnu", "x.o"}},
  };
  for (const deps_case& c : cases) {
    EXPECT_EQ(td_collect_offload_deps(c.triple, c.output, c.input, c.kind), 0) << c.what;
    const recorded_run run = only_run();
    EXPECT_EQ(run.program, deps_) << c.what;
    EXPECT_EQ(run.items, c.expected) << c.what;
  }
}

TEST(PrefixedItems, EachItemWithThePrefix) {
  struct prefix_case {
    strings dest;
    strings source;
    strings expected;
  };
  const prefix_case cases[] = {
      {{"-a"}, {"x.o", "y.o"}, {"-a", "-input=x.o", "-input=y.o"}},
      {{"-a"}, {}, {"-a"}},
      {{}, {"z"}, {"-input=z"}},
  };
  for (const prefix_case& c : cases) {
    argvec dest = vec(c.dest);
    argvec source = vec(c.source, INPUT_KIND_OBJECT);
    td_push_prefixed_items(&dest, &source, "-input=");
    EXPECT_EQ(items_of(dest), c.expected);
    // Starts at the old length, so only the added items are looked at. They must carry the driver
    // option kind, not the object kind of the items they were made from.
    for (uint32_t i = c.dest.size(); i < dest.count; i++) EXPECT_EQ(dest.kinds[i], INPUT_KIND_DRIVER_OPTION);
    av_free(&dest);
    av_free(&source);
  }
}

}  // namespace
