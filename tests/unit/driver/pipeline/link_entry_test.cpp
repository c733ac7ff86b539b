// The link entry of a pass: host links never touch the device tools, other device targets link
// through the link step. The host link: the optimiser's groups for the link's code generation, the restore of
// the saved IPO settings before the link, the link step's status, and the post-link tool after it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "cmdline/cmdline.h"
#include "commands/tool_runs.h"
#include "driver/recorded_tools.h"
#include "driver/settings_fixture.h"
#include "driver/test_helpers.h"
#include "options/offload.h"
#include "options/options.h"
#include "options/pgo.h"
#include "pipeline/device_link.h"
#include "pipeline/link_entry.h"
#include "support/run.h"
#include "support/state.h"
#include "support/temp.h"
#include "support/text.h"
#include "toolchain/host_setup.h"
#include "toolchain/setup.h"

namespace {

const auto* g_env = ::testing::AddGlobalTestEnvironment(new driver_env);

int g_step_runs = 0;
int g_step_status = 0;
int fake_link_step() {
  ++g_step_runs;
  return g_step_status;
}

void link_entry_pass(driver_family_kind family) {
  fresh_pass(family);
  av_free(&g_link_codegen_options);
  g_link_step = fake_link_step;
  g_step_runs = 0;
  g_step_status = 0;
  opt_o = du_strdup("prog");
}

TEST(drv_link, host_link_status_and_codegen_groups) {
  struct entry_case {
    driver_family_kind family;
    int status;
    bool groups;
  };
  const entry_case cases[] = {
      {DRIVER_FAMILY_KIND_LLVM, 0, true},
      {DRIVER_FAMILY_KIND_LLVM, 3, true},
      {DRIVER_FAMILY_KIND_CLASSIC, 0, false},
  };
  for (const entry_case& c : cases) {
    link_entry_pass(c.family);
    g_step_status = c.status;
    EXPECT_EQ(drv_link(), c.status);
    EXPECT_EQ(g_step_runs, 1);
    // The groups are plain LLVM options, never behind "-mllvm".
    EXPECT_EQ(g_link_codegen_options.count != 0, c.groups) << c.family;
    for (const std::string& item : items_of(g_link_codegen_options)) EXPECT_NE(item, "-mllvm");
  }
}

// Outside a device pass of the LLVM family the link is the host link, even in an offload run
// compiling for a SPIR-V target: no device tool runs.
TEST(drv_link, host_links_never_run_device_tools) {
  tool_recorder rec;
  for (const char* tool : {"clang-offload-bundler", "llvm-link", "sycl-post-link", "llvm-spirv",
                           "clang-offload-wrapper", "llc"})
    rec.tool(std::string("bin/compiler/") + tool);
  struct host_case {
    driver_family_kind family;
    pass_state_kind state;
  };
  const host_case cases[] = {
      {DRIVER_FAMILY_KIND_CLASSIC, PASS_STATE_KIND_DEVICE},
      {DRIVER_FAMILY_KIND_LLVM, PASS_STATE_KIND_HOST},
      {DRIVER_FAMILY_KIND_LLVM, PASS_STATE_KIND_FINAL},
  };
  for (const host_case& c : cases) {
    link_entry_pass(c.family);
    g_bin_dir = du_strdup((rec.dir.path + "/bin").c_str());
    g_pass_state = c.state;
    av_push(&g_offload_targets, "sycl-spir64-unknown-unknown", INPUT_KIND_DRIVER_OPTION);
    cmdl_parse_triple("spir64-unknown-unknown", &g_target);
    g_target.offload_kind = OFFLOAD_KIND_SYCL;
    const size_t jobs = g_offload_wrapper_jobs.size();
    EXPECT_EQ(drv_link(), 0);
    EXPECT_EQ(g_step_runs, 1);
    EXPECT_EQ(str(opt_o), "prog");
    EXPECT_EQ(g_offload_wrapper_jobs.size(), jobs);
  }
  EXPECT_TRUE(rec.runs().empty());
}

// A device pass for a target that is not SPIR-V links its image with the ordinary link step into
// a temporary and queues it for wrapping; a failed link queues nothing.
TEST(drv_link, other_device_targets_use_the_link_step) {
  for (const int status : {0, 2}) {
    link_entry_pass(DRIVER_FAMILY_KIND_LLVM);
    g_pass_state = PASS_STATE_KIND_DEVICE;
    cmdl_parse_triple("x86_64-unknown-linux-gnu", &g_target);
    g_target.offload_kind = OFFLOAD_KIND_OPENMP;
    g_offload_wrapper_jobs.clear();
    g_step_status = status;
    EXPECT_EQ(drv_link(), status);
    EXPECT_EQ(g_step_runs, 1);
    const std::string image = str(opt_o);
    EXPECT_NE(image.find("spirv.out"), std::string::npos) << image;
    EXPECT_FALSE(av_lacks(&g_temp_files, opt_o));
    EXPECT_NE(g_link_codegen_options.count, 0u);
    if (status != 0) {
      EXPECT_TRUE(g_offload_wrapper_jobs.empty());
      continue;
    }
    ASSERT_EQ(g_offload_wrapper_jobs.size(), 1u);
    EXPECT_EQ(g_offload_wrapper_jobs[0].kind, "openmp");
    EXPECT_EQ(g_offload_wrapper_jobs[0].target, "x86_64-unknown-linux-gnu");
    EXPECT_EQ(g_offload_wrapper_jobs[0].image, image);
  }
}

TEST(drv_link, saved_ipo_settings_come_back) {
  fresh_pass();
  g_ipo_saved = ipo_saved_settings{1, 2, 1, 3};
  opt_ipo_wp = 0;
  opt_Ob = 0;
  EXPECT_EQ(opt_post_link_adjust(), 0);
  EXPECT_EQ(opt_ipo_c, 4);
  EXPECT_EQ(opt_ipo_wp, 2);
  EXPECT_EQ(opt_ip, 1);
  EXPECT_EQ(opt_Ob, 3);
  // Told not to: nothing changes.
  fresh_pass();
  g_ipo_saved = ipo_saved_settings{1, 2, 1, 3};
  g_ipo_no_restore = 1;
  EXPECT_EQ(opt_post_link_adjust(), 0);
  EXPECT_EQ(opt_ipo_c, 0);
  EXPECT_EQ(opt_ipo_wp, 0);
}

TEST(drv_link, post_link_tool) {
  scratch_dir d;
  d.script("dunselvik", "echo \"$@\" > " + d.path + "/args; exit 5");
  fresh_pass();
  g_frontend_dir = du_strdup(d.path.c_str());
  opt_o = du_strdup("a.out");
  // Without a byte order the link's status stands; a failed link skips the tool.
  EXPECT_EQ(opt_run_dunselvik(0), 0);
  opt_endian = 1;
  EXPECT_EQ(opt_run_dunselvik(2), 2);
  EXPECT_FALSE(std::ifstream(d.path + "/args").good());
  opt_V = 1;
  EXPECT_EQ(opt_run_dunselvik(0), 5);
  std::ifstream in(d.path + "/args");
  const std::string args((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(args, "-v -dynamic-runtime-data-init a.out\n");
  g_frontend_dir = nullptr;
}

std::string bytes_of(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(drv_link, ipo_saved_by_profile_generation_comes_back_after_the_link) {
  // Profile generation with -ipo for a link switches IPO and IP off for the compiles and saves
  // them; when the driver later takes IPO over for the link (which clears the no-restore mark)
  // the link sees the saved settings again.
  for (const bool cleared : {true, false}) {
    SCOPED_TRACE(cleared ? "restore allowed" : "restore refused");
    link_entry_pass(DRIVER_FAMILY_KIND_CLASSIC);
    g_pgo_kind = PGO_KIND_PROF_GEN;
    g_last_phase = PHASE_KIND_LINK;
    opt_ipo_wp = 2;
    opt_ip = 1;
    opt_Ob = 3;
    opt_check_pgo_ipo();
    EXPECT_EQ(opt_ipo_wp, 0);
    EXPECT_EQ(opt_ip, 0);
    if (cleared) g_ipo_no_restore = 0;
    EXPECT_EQ(drv_link(), 0);
    EXPECT_EQ(opt_ipo_wp, cleared ? 2 : 0);
    EXPECT_EQ(opt_ip, cleared ? 1 : 0);
    EXPECT_EQ(opt_Ob, 3);
    EXPECT_EQ(opt_ipo_c, cleared ? 4 : 0);
  }
}

// The post-link tool of the staged tree on a program the host compiler links: its command line
// (as the tool logs it), its status as the step's result, and the program unchanged and running.
class PostLinkTool : public ::testing::Test {
 protected:
  void SetUp() override {
    program_ = dir_.path + "/hello";
    const std::string source = dir_.write("hello.c", "#include <stdio.h>\nint main(void) { puts(\"hello\"); return 0; }\n");
    ASSERT_EQ(std::system(("cc -o " + program_ + " " + source).c_str()), 0);
    fresh_pass(DRIVER_FAMILY_KIND_CLASSIC);
    g_frontend_dir = du_strdup(KVC_STAGE_DIR "/bin/compiler");
    opt_o = du_strdup(program_.c_str());
    opt_endian = 1;
    log_ = dir_.path + "/standins.log";
    setenv("KVC_STANDIN_LOG", log_.c_str(), 1);
  }
  void TearDown() override {
    unsetenv("KVC_STANDIN_LOG");
    unsetenv("KVC_STANDIN_FAIL");
    g_frontend_dir = nullptr;
    g_keep_argfiles = 0;
  }
  // The log's lines, which are dropped.
  std::string take_log() {
    const std::string text = bytes_of(log_);
    std::remove(log_.c_str());
    return text;
  }
  std::string argv_line(bool verbose) const {
    return std::string("{\"tool\":\"dunselvik\",\"argv\":[\"") + KVC_STAGE_DIR "/bin/compiler/dunselvik\"," +
           (verbose ? "\"-v\"," : "") + "\"-dynamic-runtime-data-init\",\"" + program_ + "\"],";
  }

  scratch_dir dir_;
  std::string program_;
  std::string log_;
};

TEST_F(PostLinkTool, ByteOrderLinkRunsTheToolOnTheProgram) {
  const std::string before = bytes_of(program_);
  struct tool_case {
    const char* what;
    uint8_t verbose;
    int link_status;
    const char* fail;
    int status;
    bool runs;
  };
  const tool_case cases[] = {
      {"plain", 0, 0, nullptr, 0, true},
      {"with -V", 1, 0, nullptr, 0, true},
      {"tool fails", 0, 0, "dunselvik", 1, true},
      {"failed link", 0, 7, nullptr, 7, false},
  };
  for (const tool_case& c : cases) {
    SCOPED_TRACE(c.what);
    opt_V = c.verbose;
    if (c.fail != nullptr) setenv("KVC_STANDIN_FAIL", c.fail, 1);
    EXPECT_EQ(opt_run_dunselvik(c.link_status), c.status);
    unsetenv("KVC_STANDIN_FAIL");
    const std::string log = take_log();
    if (c.runs) {
      EXPECT_EQ(log.rfind(argv_line(c.verbose), 0), 0u) << log;
      EXPECT_EQ(occurrences(log, "\n"), 1) << log;
    } else {
      EXPECT_EQ(log, "");
    }
    EXPECT_EQ(bytes_of(program_), before);
  }
  EXPECT_EQ(shell_output(program_), "hello");
}

TEST_F(PostLinkTool, WithoutByteOrderNothingRuns) {
  opt_endian = 0;
  EXPECT_EQ(opt_run_dunselvik(0), 0);
  EXPECT_EQ(take_log(), "");
}

TEST_F(PostLinkTool, AnObjectIsNoProgram) {
  // The link's output must be a program or shared object; the tool's refusal is the step's status.
  const std::string object = dir_.path + "/hello.o";
  ASSERT_EQ(std::system(("cc -c -o " + object + " " + dir_.path + "/hello.c").c_str()), 0);
  opt_o = du_strdup(object.c_str());
  EXPECT_EQ(opt_run_dunselvik(0), 2);
}

TEST_F(PostLinkTool, KeptArgumentFileAndOneRun) {
  // With kept argument files the command's file is written first (nothing runs for it), then the
  // tool runs once with the items themselves.
  char cwd[4096];
  ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
  ASSERT_EQ(chdir(dir_.path.c_str()), 0);
  g_keep_argfiles = 1;
  const std::string messages = messages_of([] { EXPECT_EQ(opt_run_dunselvik(0), 0); });
  EXPECT_EQ(messages, "");
  const std::string argfile = bytes_of(dir_.path + "/dunselvik.arg");
  EXPECT_NE(argfile.find("-dynamic-runtime-data-init"), std::string::npos) << argfile;
  EXPECT_NE(argfile.find(program_), std::string::npos) << argfile;
  EXPECT_EQ(take_log().rfind(argv_line(false), 0), 0u);
  ASSERT_EQ(chdir(cwd), 0);
}

}  // namespace
