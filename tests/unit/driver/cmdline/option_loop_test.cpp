// The option loop: handler statuses, inputs, the lists it fills, the joined "-X...-target=t"
// value, the offload pass lists, and the collection of a forwarded run's arguments.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "cmdline/cmdline.h"
#include "cmdline/matcher.h"
#include "driver/option_calls.h"
#include "options/options.h"
#include "options/offload.h"
#include "options/passthrough.h"
#include "pipeline/pass.h"
#include "support/text.h"
#include "toolchain/host_setup.h"
#include "toolchain/setup.h"

namespace {

std::vector<std::string> items(const argvec& v) {
  std::vector<std::string> out;
  for (uint32_t i = 0; i < v.count; ++i) out.emplace_back(v.items[i]);
  return out;
}

using list = std::vector<std::string>;

void set_args(const list& args) {
  av_free(&g_arg_vector);
  // As the acquisition stores them: an empty item keeps its place.
  for (const std::string& a : args) av_push_arg(&g_arg_vector, du_strdup(a.c_str()), INPUT_KIND_ARG);
}

void reset_lists() {
  for (argvec* v :
       {&g_clang_passthrough, &g_host_gnu_options, &g_gnu_warning_options, &g_unsupported_options,
        &g_source_list, &g_link_inputs, &g_offload_target_options, &g_xopenmp_frontend_opts,
        &g_xsycl_backend_opts, &g_xopenmp_backend_opts, &g_final_pass_pairs, &g_unbundled_inputs,
        &g_host_ir_files})
    av_free(v);
}

class Loop : public ::testing::Test {
 protected:
  void SetUp() override {
    // The prescan of every pass would probe the host compiler; these tests need no host.
    setenv("KORVA_USE_ENVIRONMENT", "CLANG", 1);
    g_driver_family = DRIVER_FAMILY_KIND_LLVM;
    td_init_target(TARGET_KIND_LINUX);  // input classification needs the target's suffixes
    opt_reset_defaults();
    g_platform_mask = 1 | 2 | 64 | 8192;
    g_pass_state = PASS_STATE_KIND_INITIAL;
    g_offload_mode = OFFLOAD_MODE_KIND_NOT_GIVEN;
    g_check_inputs_exist = 0;
    g_input_error = 0;
    g_collecting_passthrough = 0;
    g_target = target_triple{};
    reset_lists();
  }
  void TearDown() override {
    cmdl_set_match_table(nullptr, 0);
    g_pass_state = PASS_STATE_KIND_INITIAL;
    g_offload_mode = OFFLOAD_MODE_KIND_NOT_GIVEN;
    g_platform_mask = 0;
  }

  // Runs one pass; returns its result and what it wrote to standard error.
  static int parse(const list& args, std::string* messages = nullptr) {
    set_args(args);
    ::testing::internal::CaptureStderr();
    const int r = cmdl_parse_options(g_offload_mode);
    const std::string err = ::testing::internal::GetCapturedStderr();
    if (messages != nullptr) *messages = err;
    return r;
  }
  // For runs that end the process: the death test reads standard error itself.
  static int parse_uncaptured(const list& args) {
    set_args(args);
    return cmdl_parse_options(g_offload_mode);
  }
};

// Fixture rows whose handlers return a chosen status and note what they were given.
std::vector<std::string> g_calls;

option_handler_status note(const char* tag, const char* value) {
  const std::string sep = g_option_separator != 0 ? std::string(1, g_option_separator) : "0";
  g_calls.push_back(std::string(tag) + "(" + (value ? value : "null") + "," + sep + ")");
  return OPTION_HANDLER_STATUS_OK;
}
option_handler_status h_ok(const char* v, int) { return note("ok", v); }
option_handler_status h_next(const char* v, int) {
  note("next", v);
  return OPTION_HANDLER_STATUS_CONSUMED_NEXT;
}
option_handler_status h_warn(const char* v, int) {
  note("warn", v);
  return OPTION_HANDLER_STATUS_WARNING_GIVEN;
}
option_handler_status h_fail(const char* v, int) {
  note("fail", v);
  return OPTION_HANDLER_STATUS_FAILED;
}

option_row fixture_row(const char* name, option_handler handler,
                       option_arg_kind arg = OPTION_ARG_KIND_NONE) {
  option_row r{};
  r.name = name;
  r.name_len = static_cast<int32_t>(std::strlen(name));
  r.keyword = "";
  r.handler = handler;
  r.value_class = arg == OPTION_ARG_KIND_NONE ? OPTION_VALUE_CLASS_NONE : OPTION_VALUE_CLASS_ANY;
  r.arg_kind = arg;
  r.disposition = OPTION_DISPOSITION_KIND_NORMAL;
  r.availability = OPTION_AVAILABILITY_KIND_BOTH;
  r.flags = OPTION_FLAG_KIND_DEVICE;
  return r;
}

std::vector<option_row> status_fixture() {
  return {
      fixture_row("", opt_h_noop),
      fixture_row("Xsycl-target-backend", opt_h_xsycl_target_backend, OPTION_ARG_KIND_REQ_EITHER),
      fixture_row("fail", h_fail),
      fixture_row("next", h_next),
      fixture_row("ok", h_ok, OPTION_ARG_KIND_OPT_EITHER),
      fixture_row("warn", h_warn),
      fixture_row("", opt_h_noop)};
}

TEST_F(Loop, HandlerStatusesDecideWhatIsSkipped) {
  std::vector<option_row> rows = status_fixture();
  cmdl_set_match_table(rows.data(), static_cast<int>(rows.size()));
  g_calls.clear();
  EXPECT_EQ(parse({"-ok=1", "-next", "skipped", "-warn", "-ok", "v", "-fail", "-ok"}), 0);
  EXPECT_EQ(g_calls, (list{"ok(1,=)", "next(null,0)", "warn(null,0)", "ok(v, )", "fail(null,0)"}));
  // Only the items before the failing handler were registered.
  EXPECT_EQ(items(g_clang_passthrough), (list{"-ok=1", "-next", "-warn", "-ok", "v", "-fail"}));
  EXPECT_STREQ(g_recorded_command_line, "-ok=1 -next -warn -ok v -fail ");
}

TEST_F(Loop, JoinedOffloadTargetValueTakesTheNextItem) {
  std::vector<option_row> rows = status_fixture();
  cmdl_set_match_table(rows.data(), static_cast<int>(rows.size()));
  EXPECT_EQ(parse({"-Xsycl-target-backend=spir64", "-opt", "-Xsycl-target-backend", "-O3", "a.c"}),
            1);
  EXPECT_EQ(items(g_xsycl_backend_opts), (list{"spir64-unknown-unknown", "-opt", "EmPtY", "-O3"}));
  EXPECT_EQ(items(g_clang_passthrough),
            (list{"-Xsycl-target-backend=spir64", "-Xsycl-target-backend", "-O3", "a.c"}));
  EXPECT_EQ(g_input_count, 1u);
  // Without a next item the value has no ':' and the handler ends the run. (The handler names
  // its row from the real table, so the fixture's spelling is not checked here.)
  EXPECT_EXIT(parse_uncaptured({"-Xsycl-target-backend=spir64"}), ::testing::ExitedWithCode(1),
              "error: invalid argument for option");
  // An empty target after '=' makes the matcher take the next item as the value; nothing more is
  // joined to it, so the item after that is not swallowed: the value has no target and is refused.
  EXPECT_EXIT(parse_uncaptured({"-Xsycl-target-backend=", "-opt", "a.c"}),
              ::testing::ExitedWithCode(1), "error: invalid argument for option");
}

TEST_F(Loop, TargetOptionPairsStayAligned) {
  const int row = row_of("Xopenmp-target-backend");
  ASSERT_NE(row, 0);
  argvec* pairs = &g_xopenmp_backend_opts;
  av_free(pairs);
  g_option_separator = ' ';
  EXPECT_EQ(opt_h_xopenmp_target_backend("", row),
            OPTION_HANDLER_STATUS_OK);  // an empty text adds no half pair
  EXPECT_EQ(opt_h_xopenmp_target_backend("-O1", row), OPTION_HANDLER_STATUS_OK);
  g_option_separator = '=';
  EXPECT_EQ(opt_h_xopenmp_target_backend("spir64:-O2", row), OPTION_HANDLER_STATUS_CONSUMED_NEXT);
  EXPECT_EQ(opt_h_xopenmp_target_backend("spir64:", row), OPTION_HANDLER_STATUS_CONSUMED_NEXT);
  // OpenMP targets are not completed; SYCL targets are.
  EXPECT_EQ(items(*pairs), (list{"EmPtY", "-O1", "spir64", "-O2"}));
  av_free(&g_xsycl_linker_opts);
  EXPECT_EQ(opt_h_xsycl_target_linker("spir64_gen:-x", row), OPTION_HANDLER_STATUS_CONSUMED_NEXT);
  EXPECT_EQ(opt_h_xsycl_target_linker("x86_64-pc-linux:-y", row),
            OPTION_HANDLER_STATUS_CONSUMED_NEXT);
  EXPECT_EQ(opt_h_xsycl_target_linker(":-z", row), OPTION_HANDLER_STATUS_CONSUMED_NEXT);
  EXPECT_EQ(items(g_xsycl_linker_opts),
            (list{"spir64_gen-unknown-unknown", "-x", "x86_64-pc-linux", "-y"}));
}

TEST_F(Loop, ListsOfRecognisedOptionsAndInputs) {
  std::string messages;
  EXPECT_EQ(parse({"-c", "a.c", "-Wall", "-D", "X=1", "-o", "a.o", "-foo"}, &messages), 1);
  EXPECT_NE(messages.find("#10006: ignoring unknown option '-foo'"), std::string::npos) << messages;
  // The refused option is recorded but not passed on.
  EXPECT_EQ(items(g_clang_passthrough), (list{"-c", "a.c", "-Wall", "-D", "X=1", "-o", "a.o"}));
  EXPECT_EQ(items(g_gnu_warning_options), (list{"-Wall"}));
  EXPECT_EQ(items(g_host_gnu_options), (list{"-c", "-Wall", "-D", "X=1"}));
  EXPECT_STREQ(g_recorded_command_line, "-c -Wall -D X=1 -o a.o -foo ");
  EXPECT_EQ(g_input_count, 1u);
  EXPECT_EQ(items(g_source_list), (list{"a.c"}));
}

// An empty item is the value of the option before it: the item after it stays an input, and
// every list the value goes to keeps it in its place. "-o ''" names no output and ends the run.
TEST_F(Loop, EmptyValueStaysTheOptionsOwn) {
  EXPECT_EQ(parse({"-c", "-D", "", "a.c"}), 1);
  EXPECT_EQ(items(g_source_list), (list{"a.c"}));
  EXPECT_EQ(items(g_clang_passthrough), (list{"-c", "-D", "", "a.c"}));
  EXPECT_EQ(items(g_host_gnu_options), (list{"-c", "-D", ""}));
  EXPECT_EXIT(parse_uncaptured({"-o", "", "t.c", "u.c"}), ::testing::ExitedWithCode(1),
              "command line error: argument '' is not supported for option '-o'");
}

// "-R" and "-W" options join the flagged warning options in command-line order; each pass starts
// the list afresh, so a later pass does not hand them on twice.
TEST_F(Loop, GnuWarningOptionsBelongToOnePass) {
  EXPECT_EQ(parse({"-Wzzz-unknown", "-R/opt/lib", "-Wall", "-Wframe-larger-than=16", "-Rpass=inline",
                   "-Wno-char-subscripts", "-c", "a.c"}),
            1);
  EXPECT_EQ(items(g_gnu_warning_options), (list{"-Wzzz-unknown", "-R/opt/lib", "-Wall", "-Wframe-larger-than=16",
                                                "-Rpass=inline", "-Wno-char-subscripts"}));
  g_pass_state = PASS_STATE_KIND_DEVICE;
  EXPECT_EQ(parse({"-Wall", "-c", "a.c"}), 1);
  EXPECT_EQ(items(g_gnu_warning_options), (list{"-Wall"}));
}

TEST_F(Loop, MissingInputsAreErrorsUnlessOnlyEchoed) {
  g_check_inputs_exist = 1;
  std::string messages;
  EXPECT_EQ(parse({"-c", "/nonexistent/a.c"}, &messages), 1);
  EXPECT_NE(messages.find("#10236: File not found: '/nonexistent/a.c'"), std::string::npos)
      << messages;
  EXPECT_EQ(g_input_error, 1);
  EXPECT_EQ(g_input_count, 0u);
  EXPECT_EQ(items(g_clang_passthrough), (list{"-c", "/nonexistent/a.c"}));

  struct Case {
    const char* echo;
    bool reported;
  };
  for (const Case& c : {Case{"-#", false}, Case{"-dryrun", false}, Case{"-###", true}}) {
    SCOPED_TRACE(c.echo);
    opt_reset_defaults();
    reset_lists();
    g_input_error = 0;
    EXPECT_EQ(parse({c.echo, "-c", "/nonexistent/b.c"}, &messages), 1);
    EXPECT_EQ(messages.find("#10236") != std::string::npos, c.reported) << messages;
    EXPECT_EQ(g_input_error, c.reported ? 1 : 0);
  }
  // Argument files and directories are not checked.
  opt_reset_defaults();
  g_input_error = 0;
  EXPECT_EQ(parse({"@/nonexistent/args.c", "/tmp"}, &messages), 1);
  EXPECT_EQ(g_input_error, 0);
}

TEST_F(Loop, ClassicOnlyOptionsAreReportedTogether) {
  std::string messages;
  EXPECT_EQ(parse({"-qquimbrel", "-comp-obj", "-Wp64", "-c"}, &messages), 1);
  EXPECT_NE(
      messages.find(
          "#10430: Unsupported command line options encountered\nThese options as listed are not "
          "supported.\nFor more information, use '-qquimbrel-diag'.\noption list: "
          "\n\t-comp-obj\n\t-Wp64"),
      std::string::npos)
      << messages;
  EXPECT_EQ(messages.find("#10148"), std::string::npos);
  EXPECT_EQ(items(g_clang_passthrough), (list{"-qquimbrel", "-c"}));
  EXPECT_EQ(parse({"-qquimbrel", "-qquimbrel-quiet", "-comp-obj"}, &messages), 1);
  EXPECT_EQ(messages.find("#10430"), std::string::npos) << messages;
}

// Every pass parses the whole line again after the reset between passes: what the handlers
// append holds the items of one pass only.
TEST_F(Loop, EveryPassStartsFromEmptyOptionLists) {
  for (const pass_state_kind pass : {PASS_STATE_KIND_HOST, PASS_STATE_KIND_DEVICE}) {
    g_pass_state = pass;
    drv_reset_pass();
    ASSERT_EQ(parse({"-DA", "-Ia", "-diag-disable=0", "-B/usr/bin", "-Werror=x"}), 1);
  }
  EXPECT_EQ(items(opt_D), list{"-DA"});
  EXPECT_EQ(items(opt_I), list{"a"});
  EXPECT_EQ(items(g_fe_diag_options), list{"--diag_suppress=0"});
  EXPECT_EQ(items(opt_Werror_values), list{"x"});
  EXPECT_EQ(items(g_B_include_dirs), (list{"-isystem", "/usr/bin/include"}));
  EXPECT_EQ(items(g_B_lib_dirs), list{"-L/usr/bin"});
}

TEST_F(Loop, PassResetEmptiesDeviceOptionLists) {
  for (const pass_state_kind pass : {PASS_STATE_KIND_HOST, PASS_STATE_KIND_DEVICE}) {
    g_pass_state = pass;
    drv_reset_pass();
    ASSERT_EQ(parse({"-mllvm", "-paropt=3", "-fopenmp-device-code-split=spir64=per_kernel"}), 1);
  }
  EXPECT_EQ(items(opt_mllvm), list{"-paropt=3"});
  EXPECT_EQ(items(g_openmp_split_targets), list{"spir64"});
}

TEST_F(Loop, DevicePassListPutsCollectedIncludesFirst) {
  g_pass_state = PASS_STATE_KIND_DEVICE;
  g_offload_mode = OFFLOAD_MODE_KIND_DEVICE_OBJECTS;
  cmdl_parse_triple("spir64-unknown-unknown", &g_target);
  av_push(&g_offload_target_options, "-I/inc -g", INPUT_KIND_ARG);
  for (const char* s :
       {"EmPtY", "-fa", "spir64-unknown-unknown", "-fb", "x86_64-unknown-linux-gnu", "-fc"})
    av_push(&g_xopenmp_frontend_opts, s, INPUT_KIND_ARG);
  EXPECT_EQ(parse({"-c", "a.c", "-MD"}), 1);
  // "-MD" is no device option and is dropped; the collected options are kept.
  EXPECT_EQ(items(g_clang_passthrough),
            (list{"-I/inc", "-c", "a.c", "-g", "-Xclang", "-fa", "-Xclang", "-fb"}));
}

TEST_F(Loop, HostPassListReplacesUnbundledInputs) {
  g_pass_state = PASS_STATE_KIND_HOST;
  g_offload_mode = OFFLOAD_MODE_KIND_DEVICE_OBJECTS;
  av_push(&g_unbundled_inputs, "a.c", INPUT_KIND_OTHER_FILE);
  av_push(&g_host_ir_files, "a-host.bc", INPUT_KIND_OTHER_FILE);
  EXPECT_EQ(parse({"-c", "a.c", "b.o"}), 1);
  EXPECT_EQ(items(g_clang_passthrough), (list{"-c", "b.o", "a-host.bc"}));
}

TEST_F(Loop, FinalPassPairsKeepAlignment) {
  g_pass_state = PASS_STATE_KIND_FINAL;
  g_offload_mode = OFFLOAD_MODE_KIND_DEVICE_OBJECTS;
  for (const char* s : {"EmPtY", "wrap.o", "a.c", "a-host.o"})
    av_push(&g_final_pass_pairs, s, INPUT_KIND_OBJECT);
  EXPECT_EQ(parse({"a.c", "b.o", "-o", "prog"}), 1);
  EXPECT_EQ(items(g_clang_passthrough), (list{"wrap.o", "a-host.o", "b.o", "-o", "prog"}));
  // Items taken from the pairs carry flag 1 into the link list; the user's object does not.
  ASSERT_EQ(g_link_inputs.count, 3u);
  EXPECT_EQ(av_item_flag(&g_link_inputs, 0), ITEM_FLAG_KIND_DRIVER_MADE);
  EXPECT_EQ(av_item_flag(&g_link_inputs, 1), ITEM_FLAG_KIND_DRIVER_MADE);
  EXPECT_NE(av_item_flag(&g_link_inputs, 2), ITEM_FLAG_KIND_DRIVER_MADE);
}

class Collect : public Loop {
 protected:
  static int collect(const list& args, std::string* messages = nullptr) {
    set_args(args);
    ::testing::internal::CaptureStderr();
    const int r = cmdl_collect_clang_args();
    const std::string err = ::testing::internal::GetCapturedStderr();
    if (messages != nullptr) *messages = err;
    return r;
  }
};

TEST_F(Collect, DriverOnlyOptionsAreDroppedUnknownOnesPassed) {
  std::string messages;
  EXPECT_EQ(collect({"-O2", "-diag-disable=10006", "-V", "-qquimbrel-quiet", "-foo", "-comp-obj",
                     "-o", "a.out", "a.c", "-Xsycl-target-backend=spir64", "-opt", "-x", "c++"},
                    &messages),
            1);
  EXPECT_EQ(items(g_clang_passthrough),
            (list{"-O2", "-foo", "-o", "a.out", "a.c", "-Xsycl-target-backend=spir64", "-opt", "-x",
                  "c++"}));
  // The classic-only option is collected (the quiet option silences the report).
  EXPECT_EQ(items(g_unsupported_options), (list{"-comp-obj"}));
  EXPECT_EQ(messages, "");
  EXPECT_EQ(g_collecting_passthrough, 0);

  opt_reset_defaults();  // a run collects once; the quiet switch of the first one must go
  reset_lists();
  EXPECT_EQ(collect({"-comp-obj", "-c"}, &messages), 1);
  EXPECT_NE(messages.find("#10430"), std::string::npos) << messages;
  EXPECT_NE(messages.find("option list: \n\t-comp-obj"), std::string::npos) << messages;
}

TEST_F(Collect, EmptyItemsAreHandedOnInTheirPlace) {
  EXPECT_EQ(collect({"-o", "", "t.c", "", "-B", ""}), 1);
  EXPECT_EQ(items(g_clang_passthrough), (list{"-o", "", "t.c", "", "-B", ""}));
}

TEST_F(Collect, BannerOnlyUnlessSomethingElseIsAsked) {
  struct Case {
    list args;
    int banner_only;
  };
  const Case cases[] = {
      {{"-V"}, 1},        {{"-V", "a.c"}, 0},    {{"-V", "-help"}, 0},
      {{"-V", "-lm"}, 0}, {{"-V", "-Wl,-x"}, 0}, {{"-O2"}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.size());
    reset_lists();
    collect(c.args);
    EXPECT_EQ(g_banner_only, c.banner_only);
  }
}

}  // namespace
