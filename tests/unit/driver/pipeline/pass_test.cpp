// Unit tests of the own pipeline's pass pieces: the object names a pass gives its sources, the
// reset between passes, the removal of link objects at exit, the phase and output-name handlers
// and the blank padding of listings.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "cmdline/cmdline.h"
#include "driver.h"
#include "driver/option_calls.h"
#include "driver/test_helpers.h"
#include "options/offload.h"
#include "options/options.h"
#include "options/passthrough.h"
#include "options/target_settings.h"
#include "pipeline/finalize.h"
#include "pipeline/info_requests.h"
#include "pipeline/outputs.h"
#include "pipeline/pass.h"
#include "support/run.h"
#include "support/state.h"
#include "support/temp.h"
#include "support/text.h"
#include "toolchain/gcc_toolchain.h"
#include "toolchain/setup.h"

namespace {

// Exercises the steps around a single pass through the driver's global state. The fixture puts
// that state at the start of an LLVM-family pass for Linux; a test then sets options, registers
// inputs, calls the naming or reset function and reads the globals back. Inputs have to be
// registered before names are assigned, since the names are derived from them. The clean-up at
// exit can be seen only when a process ends, so it runs in a forked child. The handler tests skip
// the fixture and call the option handlers directly.
class PassTest : public ::testing::Test {
 protected:
  // googletest runs this before each test of the fixture, and some tests call it again to start
  // over between cases. It must therefore undo whatever an earlier case left behind, not just
  // prepare a new process.
  void SetUp() override {
    drv_start_up("kvc");
    td_init_target(TARGET_KIND_LINUX);
    opt_reset_defaults();
    g_driver_family = DRIVER_FAMILY_KIND_LLVM;
    g_pass_state = PASS_STATE_KIND_INITIAL;
    // Inputs are appended to these lists, so leftovers from an earlier case would turn up as
    // additional names.
    for (argvec* v : {&g_source_list, &g_link_inputs, &g_offload_targets}) av_free(v);
    g_temp_object_names = 0;
  }
  // Registers sources and objects as the option loop does.
  void add_inputs(std::initializer_list<const char*> inputs) {
    for (const char* in : inputs) cmdl_add_input(in, INPUT_KIND_ARG, ITEM_FLAG_KIND_NONE);
  }
};

// Checks where the object of each source goes: next to the user's work, into the temporary
// directory, or nowhere.
TEST_F(PassTest, ObjectNamesOfSources) {
  // The exact temporary names cannot be written into a table, so any name in the temporary
  // directory is replaced by this marker before the comparison.
  const char* const temp_prefix = "<temp>";
  const struct {
    const char* what;
    phase_kind phase;
    uint8_t temp_objects;
    const char* fo;
    output_name_kind fo_kind;
    int32_t ipo_c;
    opt_level_kind opt_level;
    int32_t guide;
    bool windows;
    // One name for each source, in the order they were added. The first also tells whether
    // g_temp_object_names should be set, as both sources of a row are treated alike.
    strings expected;
  } cases[] = {
      {"compile only: the base name, here", PHASE_KIND_OBJECT, 1, nullptr,
       OUTPUT_NAME_KIND_NOT_GIVEN, 0, OPT_LEVEL_KIND_NOT_GIVEN, -1, false, {"a.o", "b.o"}},
      {"link, temporary objects", PHASE_KIND_LINK, 1, nullptr, OUTPUT_NAME_KIND_NOT_GIVEN, 0,
       OPT_LEVEL_KIND_NOT_GIVEN, -1, false, {temp_prefix, temp_prefix}},
      {"link, objects kept", PHASE_KIND_LINK, 0, nullptr, OUTPUT_NAME_KIND_NOT_GIVEN, 0,
       OPT_LEVEL_KIND_NOT_GIVEN, -1, false, {"a.o", "b.o"}},
      {"ipo-c at O0 keeps them", PHASE_KIND_LINK, 1, nullptr, OUTPUT_NAME_KIND_NOT_GIVEN, 3,
       OPT_LEVEL_KIND_O0, -1, false, {"a.o", "b.o"}},
      {"a guide asks for temporaries", PHASE_KIND_OBJECT, 1, nullptr, OUTPUT_NAME_KIND_NOT_GIVEN, 0,
       OPT_LEVEL_KIND_NOT_GIVEN, 1, false, {temp_prefix, temp_prefix}},
      {"Fo names a directory (Windows)", PHASE_KIND_OBJECT, 1, "out/", OUTPUT_NAME_KIND_DIRECTORY,
       0, OPT_LEVEL_KIND_NOT_GIVEN, -1, true, {"out/a.obj", "out/b.obj"}},
      {"preprocessing names nothing", PHASE_KIND_PREPROCESS, 1, nullptr, OUTPUT_NAME_KIND_NOT_GIVEN,
       0, OPT_LEVEL_KIND_NOT_GIVEN, -1, false, {"EmPtY", "EmPtY"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The cases share one test body, so each has to reset the fixture itself.
    SetUp();
    // Comes after SetUp, which always selects Linux. The target decides the suffix: "a.obj" on
    // Windows, "a.o" on Linux.
    td_init_target(c.windows ? TARGET_KIND_WINDOWS : TARGET_KIND_LINUX);
    g_last_phase = c.phase;
    g_temp_objects = c.temp_objects;
    opt_Fo = c.fo != nullptr ? du_strdup(c.fo) : nullptr;
    opt_Fo_kind = c.fo_kind;
    opt_ipo_c = c.ipo_c;
    opt_O = c.opt_level;
    opt_guide = c.guide;
    // Both sources lie in other directories, so the results show that the directory part is
    // dropped: "../src/a.c" becomes "a.o", or "out/a.obj" when a directory was given.
    add_inputs({"../src/a.c", "sub/b.c"});
    drv_assign_output_names();
    strings names;
    for (uint32_t i = 0; i < g_link_inputs.count; ++i) {
      const std::string name = g_link_inputs.items[i];
      // rfind with position 0 tests for a prefix, so the temporary directory has to stand at the
      // very start of the name.
      names.push_back(name.rfind(hu_temp_dir(), 0) == 0 ? temp_prefix : name);
      // Even the "EmPtY" entries carry the flag. It is what later separates the driver's objects
      // from the user's when files are removed at exit.
      EXPECT_EQ(av_item_flag(&g_link_inputs, i), ITEM_FLAG_KIND_DRIVER_MADE);
    }
    EXPECT_EQ(names, c.expected);
    EXPECT_EQ(g_temp_object_names, c.expected[0] == temp_prefix ? 1 : 0);
  }
}

// Checks a given output name and the default one. A given name is also recorded separately and
// lends its stem to the map file, so "prog" gives "prog.map".
TEST_F(PassTest, OutputNameOfTheLink) {
  g_last_phase = PHASE_KIND_LINK;
  g_temp_objects = 0;
  add_inputs({"a.c"});
  opt_o = du_strdup("prog");
  opt_o_kind = OUTPUT_NAME_KIND_FILE;
  drv_assign_output_names();
  EXPECT_STREQ(g_given_output_name, "prog");
  EXPECT_STREQ(opt_o, "prog");
  EXPECT_STREQ(g_map_file_name, "prog.map");

  // Starts over within the same test; the "prog" from above must be gone before the default
  // "a.out" can appear.
  SetUp();
  g_last_phase = PHASE_KIND_LINK;
  add_inputs({"x.o"});
  drv_assign_output_names();
  EXPECT_STREQ(opt_o, "a.out");
}

// Fills the state with recognisable values, resets it and checks both sides: what is carried over
// to the next pass and what must not leak into it. The pass state is set first because it decides
// whether the per-target options are kept.
TEST_F(PassTest, ResetKeepsWhatTheNextPassNeeds) {
  scratch_dir dir;
  g_pass_state = PASS_STATE_KIND_DEVICE;
  g_offload_mode = OFFLOAD_MODE_KIND_DEVICE_OBJECTS;
  g_naming_offload_mode = OFFLOAD_MODE_KIND_DEVICE_OBJECTS;
  opt_mllvm_paropt = 7;
  opt_no_korva_lib = NO_KORVA_LIB_KIND_KVRC | NO_KORVA_LIB_KIND_KVMF;
  opt_fiopenmp = 1;
  opt_fsycl_dead_args_optimization = 0;
  opt_i_offload_arch = du_strdup("arch");
  opt_O = OPT_LEVEL_KIND_O2;
  g_options_finalized = 1;
  g_runtime_checks = 1;
  g_temp_object_names = 1;
  g_output_dir = du_strdup("out");
  g_target.arch = TRIPLE_ARCH_KIND_SPIR64;
  g_device_object_count = 2;
  add_inputs({"a.c", "b.o"});
  av_push(&g_tool_options_frontend, "-x", INPUT_KIND_ARG);
  av_push(&g_xsycl_backend_opts, "t", INPUT_KIND_ARG);
  g_saved_library_path = du_strdup(dir.path.c_str());
  // Differs from the saved path, so the later check can pass only if the reset writes the saved
  // path back to the environment.
  setenv("LIBRARY_PATH", "/elsewhere", 1);

  drv_reset_pass();

  EXPECT_EQ(g_pass_state, PASS_STATE_KIND_DEVICE);
  EXPECT_EQ(g_offload_mode, OFFLOAD_MODE_KIND_DEVICE_OBJECTS);
  EXPECT_EQ(g_naming_offload_mode, OFFLOAD_MODE_KIND_DEVICE_OBJECTS);
  EXPECT_EQ(opt_mllvm_paropt, 7);
  EXPECT_EQ(opt_no_korva_lib, NO_KORVA_LIB_KIND_KVRC | NO_KORVA_LIB_KIND_KVMF);
  EXPECT_EQ(opt_fiopenmp, 1);
  EXPECT_EQ(opt_fsycl_dead_args_optimization, 0);
  EXPECT_STREQ(opt_i_offload_arch, "arch");
  // Everything else starts afresh: the option variables, the pass's lists and flags.
  EXPECT_NE(opt_O, OPT_LEVEL_KIND_O2);
  EXPECT_EQ(g_options_finalized, 0);
  EXPECT_EQ(g_runtime_checks, 0);
  EXPECT_EQ(g_temp_object_names, 0);
  EXPECT_EQ(g_output_dir, nullptr);
  EXPECT_EQ(g_target.arch, TRIPLE_ARCH_KIND_UNKNOWN);
  EXPECT_EQ(g_device_object_count, 0);
  EXPECT_EQ(g_source_list.count, 0u);
  EXPECT_EQ(g_link_inputs.count, 0u);
  EXPECT_EQ(g_tool_options_frontend.count, 0u);
  // The target's front-end switches once, as the new set-up gave them.
  EXPECT_EQ(items_of(g_fe_target_switch_list), (strings{"-_g", "-mP3OPT_inline_alloca"}));
  // The device pass keeps the per-target options.
  EXPECT_EQ(g_xsycl_backend_opts.count, 1u);
  EXPECT_STREQ(std::getenv("LIBRARY_PATH"), dir.path.c_str());

  // Before a final pass the naming copy of the offload mode starts over, and the per-target
  // options go: its option loop reads them again, as a host pass's does.
  g_pass_state = PASS_STATE_KIND_FINAL;
  // The same reset under another pass state: the per-target entry that survived the device pass is
  // now dropped.
  drv_reset_pass();
  EXPECT_EQ(g_naming_offload_mode, 0);
  EXPECT_EQ(g_xsycl_backend_opts.count, 0u);
  // The list was just emptied, so it needs a new entry for the host pass to have something to
  // drop.
  av_push(&g_xsycl_backend_opts, "t", INPUT_KIND_ARG);
  g_pass_state = PASS_STATE_KIND_HOST;
  drv_reset_pass();
  EXPECT_EQ(g_xsycl_backend_opts.count, 0u);
  // Both the saved pointer and the environment outlive this test, so they are cleared for the
  // tests that follow.
  g_saved_library_path = nullptr;
  unsetenv("LIBRARY_PATH");
}

// Runs the exit-time clean-up in a child over one source's object; answers whether the object
// is still there afterwards.
bool object_survives_exit(const std::function<void()>& setup) {
  scratch_dir dir;
  const std::string object = dir.write("a.o", "object");
  const std::string other = dir.write("b.o", "user object");
  // The clean-up runs as part of ending the process, so a child has to end for it while the parent
  // stays to look at the files.
  const pid_t pid = fork();
  if (pid == 0) {
    // The child must not remove the parent's private directory at its exit.
    g_temp_dir = nullptr;
    drv_start_up("kvc");
    opt_reset_defaults();
    av_free(&g_link_inputs);
    av_push(&g_link_inputs, du_strdup(object.c_str()), INPUT_KIND_OBJECT);
    av_set_last_flag(&g_link_inputs, ITEM_FLAG_KIND_DRIVER_MADE);
    // A source without an object is recorded under this name, so the clean-up must cope with an
    // entry that is no file.
    av_push(&g_link_inputs, "EmPtY", INPUT_KIND_OBJECT);
    av_set_last_flag(&g_link_inputs, ITEM_FLAG_KIND_DRIVER_MADE);
    av_push(&g_link_inputs, du_strdup(other.c_str()), INPUT_KIND_OBJECT);
    // A link with temporary objects is the situation in which the driver's object is removed. The
    // caller's changes come after these lines so that each can override one condition.
    g_last_phase = PHASE_KIND_LINK;
    g_temp_objects = 1;
    setup();
    // std::exit runs the registered exit handlers, which _exit would skip.
    std::exit(0);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  // Requires a normal end with status 0; otherwise a child that crashed before the clean-up would
  // look like one that kept the object.
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  // A user object is never removed.
  EXPECT_EQ(access(other.c_str(), F_OK), 0);
  return access(object.c_str(), F_OK) == 0;
}

// The first case changes nothing and loses the object. Each of the next five breaks one condition
// for removal, and the object stays.
TEST(ExitCleanup, RemovesObjectsMadeOnlyForTheLink) {
  EXPECT_FALSE(object_survives_exit([] {}));
  EXPECT_TRUE(object_survives_exit([] { g_keep_temps = 1; }));
  EXPECT_TRUE(object_survives_exit([] { opt_Fo_kind = OUTPUT_NAME_KIND_FILE; }));
  EXPECT_TRUE(object_survives_exit([] { opt_ipo_c = 3; opt_O = OPT_LEVEL_KIND_O0; }));
  EXPECT_TRUE(object_survives_exit([] { g_last_phase = PHASE_KIND_OBJECT; }));
  EXPECT_TRUE(object_survives_exit([] { g_temp_objects = 0; }));
  // A guide request without an IPO output removes them even without a link.
  EXPECT_FALSE(object_survives_exit([] { g_last_phase = PHASE_KIND_OBJECT; opt_guide = 1; }));
}

TEST(ExitCleanup, KeptObjectsAreReportedAtEchoMode3) {
  testing::internal::CaptureStderr();
  EXPECT_TRUE(object_survives_exit([] {
    g_keep_temps = 1;
    g_echo_mode = ECHO_MODE_KIND_ECHO;
  }));
  // The child writes to the descriptor it inherited, which the capture redirected.
  const std::string err = testing::internal::GetCapturedStderr();
  // The child reports the real object it keeps but must not mention the "EmPtY" entry, as there is
  // no file to keep.
  EXPECT_NE(err.find("keeping "), std::string::npos) << err;
  EXPECT_EQ(err.find("EmPtY"), std::string::npos) << err;
}

// Runs the handlers in command-line order. Pairs are tried both ways round to show that the
// earlier phase wins, not the later option: "c E" and "E c" both stop after preprocessing.
TEST(PhaseHandlers, EarliestStopWins) {
  const struct {
    std::vector<const char*> options;
    phase_kind phase;
    // Becomes 1 when E and P are both given, in either order.
    uint8_t ep;
  } cases[] = {
      {{"c", "E"}, PHASE_KIND_PREPROCESS, 0},
      {{"E", "c"}, PHASE_KIND_PREPROCESS, 0},
      {{"E", "P"}, PHASE_KIND_PREPROCESS, 1},
      {{"P", "E"}, PHASE_KIND_PREPROCESS, 1},
      {{"S", "c"}, PHASE_KIND_ASSEMBLY, 0},
      {{"c", "S"}, PHASE_KIND_ASSEMBLY, 0},
      {{"fsyntax-only", "M"}, PHASE_KIND_DEPENDENCIES, 0},
      {{"i_edgil"}, PHASE_KIND_FRONTEND_IL, 0},
  };
  for (const auto& c : cases) {
    // The handlers compare with the phase reached so far, so each case needs to start from the
    // default phase.
    opt_reset_defaults();
    std::string trace;
    for (const char* o : c.options) {
      trace += std::string(" -") + o;
      const int row = row_of(o);
      EXPECT_EQ(g_option_table[row].handler(nullptr, row), OPTION_HANDLER_STATUS_OK);
    }
    SCOPED_TRACE(trace);
    EXPECT_EQ(g_last_phase, c.phase);
    EXPECT_EQ(opt_EP, c.ep);
  }
}

TEST(OutputNameHandler, NameAndKind) {
  drv_start_up("kvc");
  opt_reset_defaults();
  // Output options share one handler, which learns from the table row which variable to set; the
  // row of "Fo" is used the same way further down.
  const int o = row_of("o");
  // A backslash separates folders only in a Windows name.
  const struct {
    bool windows;
    // A null pointer means that the option came without a value. The kind then becomes unnamed and
    // the name stays null.
    const char* value;
    const char* name;
    output_name_kind kind;
  } cases[] = {
      {false, "out/", "out/", OUTPUT_NAME_KIND_DIRECTORY},
      {false, "out\\", "out\\", OUTPUT_NAME_KIND_FILE},
      {false, "a\\b.o", "a\\b.o", OUTPUT_NAME_KIND_FILE},
      {false, "x", "x", OUTPUT_NAME_KIND_FILE},
      {false, nullptr, nullptr, OUTPUT_NAME_KIND_UNNAMED},
      {true, "out/", "out/", OUTPUT_NAME_KIND_DIRECTORY},
      {true, "out\\", "out/", OUTPUT_NAME_KIND_DIRECTORY},
      {true, "a\\b.o", "a/b.o", OUTPUT_NAME_KIND_FILE},
      {true, "x", "x", OUTPUT_NAME_KIND_FILE},
  };
  // Kept so that the other rows run with the host's own setting and the tests that follow find it
  // unchanged.
  const target_os_kind host_os = g_target_os_kind;
  for (const auto& c : cases) {
    g_target_os_kind = c.windows ? TARGET_OS_KIND_WINNT : host_os;
    // A name left from the previous case would count as overridden and give the warning status
    // instead of OK.
    opt_o = nullptr;
    EXPECT_EQ(opt_h_output_name(c.value, o), OPTION_HANDLER_STATUS_OK);
    EXPECT_STREQ(opt_o, c.name) << (c.value ? c.value : "(none)")
                                << (c.windows ? " (Windows)" : "");
    EXPECT_EQ(opt_o_kind, c.kind);
  }
  g_target_os_kind = host_os;
  // A second name overrides the first with a warning.
  opt_o = du_strdup("first");
  testing::internal::CaptureStderr();
  EXPECT_EQ(opt_h_output_name("second", o), OPTION_HANDLER_STATUS_WARNING_GIVEN);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("overriding '-ofirst' with '-osecond'"),
            std::string::npos);
  EXPECT_STREQ(opt_o, "second");
  const int fo = row_of("Fo");
  opt_h_output_name("objs/", fo);
  EXPECT_STREQ(opt_Fo, "objs/");
  EXPECT_EQ(opt_Fo_kind, OUTPUT_NAME_KIND_DIRECTORY);
  // An empty value leaves the other names unset; "-o ''" names nothing at all and ends the run.
  testing::internal::CaptureStderr();
  opt_h_output_name("", fo);
  testing::internal::GetCapturedStderr();
  EXPECT_EQ(opt_Fo, nullptr);
  EXPECT_EQ(opt_Fo_kind, OUTPUT_NAME_KIND_UNNAMED);
  EXPECT_EXIT(opt_h_output_name("", o), testing::ExitedWithCode(1),
              "command line error: argument '' is not supported for option '-o'");
}

// A negative width is treated like 0 and gives an empty string, not a null pointer, so the result
// can be read in each case.
TEST(BlankString, Padding) {
  for (int n : {-3, 0, 1, 20}) {
    char* s = nullptr;
    drv_blank_string(&s, n);
    EXPECT_EQ(std::string(s), std::string(n > 0 ? n : 0, ' '));
    // The function allocates the string and the caller has to free it.
    du_free(s);
  }
}

}  // namespace
