// Target-dependent output names: where "-o" goes for each last phase on both target kinds, the
// default link output with its map and diagnostics files, the preprocessed output, the
// multiple-sources error, the host preprocessor's switch and where the name of a source being
// compiled is shown.
#include <gtest/gtest.h>

#include <string>

#include "driver.h"
#include "driver/test_helpers.h"
#include "options/offload.h"
#include "options/options.h"
#include "support/run.h"
#include "support/temp.h"
#include "support/text.h"
#include "toolchain/host_setup.h"
#include "toolchain/output_names.h"
#include "toolchain/setup.h"

namespace {

// Runs the naming functions over tables of cases, since their results depend on global option
// variables more than on arguments. The environment registered here is set up before the first
// test runs. Each case calls start to select a target kind and drop earlier settings, then assigns
// the globals it needs, calls the function under test and compares texts or kinds. Values assigned
// before start could be lost, so that order has to be kept.
const auto* g_env = ::testing::AddGlobalTestEnvironment(new driver_env);


// Options get a heap copy rather than a pointer to a literal, and null stays null because it
// stands for an option that was not given.
char* heap(const char* s) { return s != nullptr ? du_strdup(s) : nullptr; }

// One target kind with every option variable back at its default.
void start(target_kind kind) {
  // The reset comes first, so whatever td_init_target sets for the chosen kind is left standing.
  opt_reset_defaults();
  td_init_target(kind);
  g_phase_output_name = nullptr;
  g_asm_to_stdout = 0;
}

TEST(output_names, settle_by_phase) {
  // The first fields are inputs, and those below the "After settling" mark are what the same
  // globals must hold afterwards. Settling can move a name from one variable to another, so each
  // row checks all of them.
  struct settle_case {
    target_kind kind;
    phase_kind phase;
    const char* o;
    output_name_kind o_kind;
    const char* fa;  // given before settling, a directory when it ends in '/', else a file
    const char* fo;
    uint8_t to_stdout;
    // After settling.
    const char* phase_output;
    const char* o_after;
    output_name_kind o_kind_after;
    const char* fa_after;
    output_name_kind fa_kind_after;
    const char* fo_after;
    output_name_kind fo_kind_after;
    uint8_t suffix_forced;
  };
  const target_kind L = TARGET_KIND_LINUX;
  const target_kind W = TARGET_KIND_WINDOWS;
  // Short names for the table: the phases by their options, the kinds of an output name.
  const phase_kind M = PHASE_KIND_DEPENDENCIES, E = PHASE_KIND_PREPROCESS,
                   P = PHASE_KIND_PREPROCESS_FILE, S = PHASE_KIND_ASSEMBLY, C = PHASE_KIND_OBJECT,
                   LINK = PHASE_KIND_LINK;
  const output_name_kind none = OUTPUT_NAME_KIND_NOT_GIVEN, file = OUTPUT_NAME_KIND_FILE,
                         dir = OUTPUT_NAME_KIND_DIRECTORY;
  // On Linux a phase before the link takes the name away from "-o": "x.o" with the object phase
  // ends in g_phase_output_name and opt_Fo, and opt_o becomes null. The link keeps opt_o, but even
  // "out/" is then treated as a file. On Windows the name and its kind stay in opt_o, no phase
  // output is set, and derived names get their suffix.
  const settle_case cases[] = {
      {L, M, "a.d", file, nullptr, nullptr, 0, "a.d", nullptr, none, nullptr, none, nullptr, none, 0},
      {L, E, "a.i", file, nullptr, nullptr, 0, "a.i", nullptr, none, nullptr, none, nullptr, none, 0},
      {L, P, "a.i", file, nullptr, nullptr, 0, "a.i", nullptr, none, nullptr, none, nullptr, none, 0},
      {L, S, "a.s", file, nullptr, nullptr, 0, "a.s", nullptr, none, "a.s", file, nullptr, none, 0},
      // "-S -o -": the phase writes to standard output and no listing file is named.
      {L, S, "-", file, nullptr, nullptr, 1, "-", nullptr, none, nullptr, file, nullptr, none, 0},
      // Without "-o" a listing directory given with "-Fa" stays.
      {L, S, nullptr, none, "asm/", nullptr, 0, nullptr, nullptr, none, "asm/", dir, nullptr, none, 0},
      {L, C, "x.o", file, nullptr, nullptr, 0, "x.o", nullptr, none, nullptr, none, "x.o", file, 0},
      // "-Fo" given too: it keeps its name and derived names get their suffix.
      {L, C, "x.o", file, nullptr, "y", 0, "x.o", nullptr, none, nullptr, none, "y", file, 1},
      // "-c a.c b.c" without "-o": no object name is imposed.
      {L, C, nullptr, none, nullptr, nullptr, 0, nullptr, nullptr, none, nullptr, none, nullptr, none, 0},
      {L, LINK, "out/", dir, nullptr, nullptr, 0, nullptr, "out/", file, nullptr, none, nullptr, none, 0},
      {L, LINK, "prog", file, nullptr, nullptr, 0, nullptr, "prog", file, nullptr, none, nullptr, none, 0},
      {L, LINK, nullptr, none, nullptr, nullptr, 0, nullptr, nullptr, none, nullptr, none, nullptr, none, 0},
      {W, C, "x.obj", file, nullptr, nullptr, 0, nullptr, "x.obj", file, nullptr, none, nullptr, none, 1},
      {W, S, "a.asm", file, nullptr, nullptr, 0, nullptr, "a.asm", file, nullptr, none, nullptr, none, 1},
      {W, LINK, "out/", dir, nullptr, nullptr, 0, nullptr, "out/", dir, nullptr, none, nullptr, none, 1},
  };
  for (const settle_case& c : cases) {
    start(c.kind);
    g_last_phase = c.phase;
    opt_o = heap(c.o);
    opt_o_kind = c.o_kind;
    opt_Fa = heap(c.fa);
    // The kind is derived from the last character, "asm/" being a directory. A name in the table
    // must not be empty, because back() on an empty string is undefined.
    opt_Fa_kind = c.fa == nullptr                  ? OUTPUT_NAME_KIND_NOT_GIVEN
                  : std::string(c.fa).back() == '/' ? OUTPUT_NAME_KIND_DIRECTORY
                                                    : OUTPUT_NAME_KIND_FILE;
    opt_Fo = heap(c.fo);
    opt_Fo_kind = c.fo == nullptr ? OUTPUT_NAME_KIND_NOT_GIVEN : OUTPUT_NAME_KIND_FILE;
    // Has to follow start, which clears it. In the "-o -" row this flag accompanies a null listing
    // name of kind file.
    g_asm_to_stdout = c.to_stdout;
    td_settle_output_names();
    const std::string what =
        std::to_string(c.kind) + " phase " + std::to_string(c.phase) + " -o " + str(c.o);
    // Either side may be null, so both go through str and are compared as text, not as pointers.
    EXPECT_EQ(str(g_phase_output_name), str(c.phase_output)) << what;
    EXPECT_EQ(str(opt_o), str(c.o_after)) << what;
    EXPECT_EQ(opt_o_kind, c.o_kind_after) << what;
    EXPECT_EQ(str(opt_Fa), str(c.fa_after)) << what;
    EXPECT_EQ(opt_Fa_kind, c.fa_kind_after) << what;
    EXPECT_EQ(str(opt_Fo), str(c.fo_after)) << what;
    EXPECT_EQ(opt_Fo_kind, c.fo_kind_after) << what;
    EXPECT_EQ(g_suffix_on_derived_names, c.suffix_forced) << what;
  }
}

TEST(output_names, output_names) {
  struct name_case {
    target_kind kind;
    uint8_t suffix_forced;
    uint8_t shared;
    const char* o;
    output_name_kind o_kind;
    const char* source;
    const char* output;
    const char* map;
  };
  const target_kind L = TARGET_KIND_LINUX;
  const target_kind W = TARGET_KIND_WINDOWS;
  // The forced suffix is added only to a name that has none: "bin/libx" becomes "bin/libx.so",
  // while "bin/libx.so.1" already ends in a suffix and stays. The map name replaces the last
  // suffix, which gives "bin/libx.map" for the first and "bin/libx.so.map" for the second. A
  // Windows executable named "bin/prog" stays without a suffix even when forced, unlike a DLL.
  const name_case cases[] = {
      {L, 0, 0, nullptr, OUTPUT_NAME_KIND_NOT_GIVEN, "src/main.o", "a.out", "a.map"},
      {L, 0, 1, nullptr, OUTPUT_NAME_KIND_NOT_GIVEN, "src/main.o", "a.out", "a.map"},
      {L, 0, 0, "bin/prog", OUTPUT_NAME_KIND_FILE, "src/main.o", "bin/prog", "bin/prog.map"},
      {L, 0, 1, "bin/libx", OUTPUT_NAME_KIND_FILE, "src/main.o", "bin/libx", "bin/libx.map"},
      {L, 1, 1, "bin/libx", OUTPUT_NAME_KIND_FILE, "src/main.o", "bin/libx.so", "bin/libx.map"},
      {L, 1, 1, "bin/libx.so.1", OUTPUT_NAME_KIND_FILE, "src/main.o", "bin/libx.so.1",
       "bin/libx.so.map"},
      // A directory: the source's base name goes into it, with the suffix only when forced.
      {L, 0, 1, "bin/", OUTPUT_NAME_KIND_DIRECTORY, "src/main.o", "bin/main", "bin/main.map"},
      {L, 1, 1, "bin/", OUTPUT_NAME_KIND_DIRECTORY, "src/main.o", "bin/main.so", "bin/main.map"},
      {L, 1, 0, "bin/", OUTPUT_NAME_KIND_DIRECTORY, "src/main.o", "bin/main", "bin/main.map"},
      // A PE image is named after the main input, with the executable or the DLL suffix.
      {W, 1, 0, nullptr, OUTPUT_NAME_KIND_NOT_GIVEN, "src/main.obj", "main.exe", "main.map"},
      {W, 1, 1, nullptr, OUTPUT_NAME_KIND_NOT_GIVEN, "src/main.obj", "main.dll", "main.map"},
      {W, 1, 0, "bin/prog", OUTPUT_NAME_KIND_FILE, "src/main.obj", "bin/prog", "bin/prog.map"},
      {W, 1, 1, "bin/prog", OUTPUT_NAME_KIND_FILE, "src/main.obj", "bin/prog.dll", "bin/prog.map"},
      {W, 1, 1, "bin/", OUTPUT_NAME_KIND_DIRECTORY, "src/main.obj", "bin/main.dll", "bin/main.map"},
  };
  for (const name_case& c : cases) {
    start(c.kind);
    // Assigned after start so that the row's value holds, whatever the target setup chose.
    g_suffix_on_derived_names = c.suffix_forced;
    opt_shared = c.shared;
    opt_o = heap(c.o);
    opt_o_kind = c.o_kind;
    const std::string what = std::to_string(c.kind) + " -o " + str(c.o) + " shared " +
                             std::to_string(c.shared) + " forced " +
                             std::to_string(c.suffix_forced);
    const std::string output = take(td_default_output_name(c.source));
    EXPECT_EQ(output, c.output) << what;
    // The map name is made from the output name just computed, not from the source, so a wrong
    // output name usually fails both checks.
    EXPECT_EQ(take(td_map_file_name(output.c_str())), c.map) << what;
  }

  // The link of an offload device pass goes to a temporary that the exit removes.
  start(TARGET_KIND_LINUX);
  // A device pass alone is not the whole condition: this block also lists an offload target and
  // starts from the default driver family.
  av_push(&g_offload_targets, "spir64", INPUT_KIND_ARG);
  g_pass_state = PASS_STATE_KIND_DEVICE;
  char* temp = td_default_output_name("main.o");
  EXPECT_NE(std::string(temp).find("out"), std::string::npos) << temp;
  // Zero means that the list does hold the name, which is what gets the file removed at exit.
  EXPECT_EQ(av_lacks(&g_temp_files, temp), 0);
  // With the offload target and the device pass unchanged, the classic family still gets the
  // ordinary default name.
  g_driver_family = DRIVER_FAMILY_KIND_CLASSIC;
  EXPECT_EQ(take(td_default_output_name("main.o")), "a.out");
  // Both are put back by hand, so that later tests don't run as an offload device pass.
  av_free(&g_offload_targets);
  g_pass_state = PASS_STATE_KIND_INITIAL;
}

TEST(output_names, diag_file_names) {
  struct diag_case {
    target_kind kind;
    const char* diag_file;
    output_name_kind diag_kind;
    const char* expected;
  };
  // Without a given name the source path is kept and its suffix replaced: "src/a.c" gives
  // "src/a.diag". With a directory only the base name is used, and "log/" gives "log/a" on Linux
  // but "log/a.diag" on Windows, where a given file name gets the suffix too.
  const diag_case cases[] = {
      {TARGET_KIND_LINUX, nullptr, OUTPUT_NAME_KIND_NOT_GIVEN, "src/a.diag"},
      {TARGET_KIND_LINUX, "log/", OUTPUT_NAME_KIND_DIRECTORY, "log/a"},
      {TARGET_KIND_LINUX, "log/d", OUTPUT_NAME_KIND_FILE, "log/d"},
      {TARGET_KIND_WINDOWS, "log/", OUTPUT_NAME_KIND_DIRECTORY, "log/a.diag"},
      {TARGET_KIND_WINDOWS, "log/d", OUTPUT_NAME_KIND_FILE, "log/d.diag"},
      {TARGET_KIND_WINDOWS, nullptr, OUTPUT_NAME_KIND_NOT_GIVEN, "src/a.diag"},
  };
  for (const diag_case& c : cases) {
    start(c.kind);
    opt_diag_file = heap(c.diag_file);
    opt_diag_file_kind = c.diag_kind;
    EXPECT_EQ(take(td_diag_file_name("src/a.c")), c.expected) << str(c.diag_file);
  }
}

TEST(output_names, multiple_sources_error) {
  start(TARGET_KIND_LINUX);
  // The function ends the process, so it runs in a child process and its exit code and standard
  // error are checked. The anchored pattern also rejects extra text around the message. The "obj"
  // argument appears only in the Windows wording.
  EXPECT_EXIT(td_error_multiple_sources("obj"), ::testing::ExitedWithCode(1),
              "^kvc: command line error: multiple sources not allowed with -o option\n$");
  start(TARGET_KIND_WINDOWS);
  EXPECT_EXIT(td_error_multiple_sources("obj"), ::testing::ExitedWithCode(1),
              "^kvc: command line error: multiple sources; obj output option must specify dir\n$");
  // Leaves the process on the Linux kind instead of the Windows kind chosen for the second check.
  start(TARGET_KIND_LINUX);
}

TEST(output_names, preprocess_flag) {
  struct flag_case {
    target_kind kind;
    uint8_t ep;
    phase_kind phase;
    const char* flag;
  };
  const target_kind L = TARGET_KIND_LINUX;
  const target_kind W = TARGET_KIND_WINDOWS;
  // "EP" gives "-P" whatever the phase and target. Without it the phase decides on Linux, while
  // Windows gives "-E" for both phases.
  const flag_case cases[] = {
      {L, 0, PHASE_KIND_PREPROCESS, "-E"}, {L, 0, PHASE_KIND_PREPROCESS_FILE, "-P"}, {L, 1,
       PHASE_KIND_PREPROCESS, "-P"}, {L, 1, PHASE_KIND_PREPROCESS_FILE, "-P"},
      // Preprocessing to a file keeps the line markers on Windows unless "EP" drops them.
      {W, 0, PHASE_KIND_PREPROCESS, "-E"}, {W, 0, PHASE_KIND_PREPROCESS_FILE, "-E"}, {W, 1,
       PHASE_KIND_PREPROCESS, "-P"}, {W, 1, PHASE_KIND_PREPROCESS_FILE, "-P"},
  };
  for (const flag_case& c : cases) {
    start(c.kind);
    opt_EP = c.ep;
    EXPECT_STREQ(td_preprocess_flag(c.phase), c.flag)
        << c.kind << " EP " << int(c.ep) << " phase " << c.phase;
  }
}

TEST(output_names, preprocess_output_by_phase) {
  // The two save_temps values separate the object rows: with 255 there is no preprocessed file,
  // with 1 there is "x.i". The preprocess-to-file phase names a file either way, and a name given
  // for that phase wins over the derived one.
  const struct {
    phase_kind phase;
    const char* phase_output;
    uint8_t save_temps;
    const char* expected;
  } cases[] = {
      {PHASE_KIND_PREPROCESS_FILE, nullptr, 255, "x.i"},
      {PHASE_KIND_PREPROCESS_FILE, "given.i", 255, "given.i"},
      {PHASE_KIND_PREPROCESS, nullptr, 255, nullptr},
      {PHASE_KIND_PREPROCESS, "given.i", 255, "given.i"},
      {PHASE_KIND_DEPENDENCIES, nullptr, 255, nullptr},
      {PHASE_KIND_OBJECT, nullptr, 255, nullptr},
      {PHASE_KIND_OBJECT, nullptr, 1, "x.i"},
      // A later phase's "-o" names the object, not the preprocessed text.
      {PHASE_KIND_OBJECT, "out.o", 1, "x.i"},
      {PHASE_KIND_PREPROCESS_FILE, "given.i", 1, "given.i"},
  };
  for (const auto& c : cases) {
    start(TARGET_KIND_LINUX);
    g_last_phase = c.phase;
    g_phase_output_name = heap(c.phase_output);
    opt_save_temps = c.save_temps;
    // The derived name drops the directory, so "src/x.c" gives "x.i" in the working directory. A
    // null result is valid here and is compared as text.
    EXPECT_EQ(take(drv_preprocess_output_name("src/x.c", INPUT_KIND_C)), str(c.expected)) << c.phase;
  }
  // start clears this only at the beginning of a case, so the last row's name would otherwise
  // remain set after the test.
  g_phase_output_name = nullptr;
}

TEST(output_names, echo_command) {
  struct echo_case {
    echo_mode_kind mode;
    target_kind kind;
    // A plain integer, because the rows with 5 and 8 use values for which the table has no named
    // phase.
    int32_t phase;  // also the phases between the named ones
    const char* out;
    const char* err;
  };
  const target_kind L = TARGET_KIND_LINUX;
  const target_kind W = TARGET_KIND_WINDOWS;
  // The bare name goes to standard error on Linux. On Windows it goes to standard output for
  // assembly, object, link and phase 5, but to standard error for the preprocessing phases and
  // phase 8. The "echo" line goes to standard error on both. In the echo-and-run mode the Linux
  // row therefore has both lines in one stream, with the echo line first.
  const echo_case cases[] = {
      {ECHO_MODE_KIND_RUN, L, PHASE_KIND_OBJECT, "", "src/a.c\n"},
      {ECHO_MODE_KIND_RUN, L, PHASE_KIND_LINK, "", "src/a.c\n"},
      {ECHO_MODE_KIND_RUN, W, PHASE_KIND_OBJECT, "src/a.c\n", ""},
      {ECHO_MODE_KIND_RUN, W, 5, "src/a.c\n", ""},
      {ECHO_MODE_KIND_RUN, W, PHASE_KIND_PREPROCESS_FILE, "", "src/a.c\n"},
      {ECHO_MODE_KIND_RUN, W, 8, "", "src/a.c\n"},
      // Commands are only shown: the name is shown the same way.
      {ECHO_MODE_KIND_ECHO, L, PHASE_KIND_OBJECT, "", "echo src/a.c\n"},
      {ECHO_MODE_KIND_ECHO, W, PHASE_KIND_OBJECT, "", "echo src/a.c\n"},
      {ECHO_MODE_KIND_ECHO_RUN, L, PHASE_KIND_OBJECT, "", "echo src/a.c\nsrc/a.c\n"},
      {ECHO_MODE_KIND_ECHO_RUN, W, PHASE_KIND_LINK, "src/a.c\n", "echo src/a.c\n"},
      {ECHO_MODE_KIND_ECHO_RUN, W, PHASE_KIND_PREPROCESS, "", "echo src/a.c\nsrc/a.c\n"},
      {ECHO_MODE_KIND_ECHO_SPLIT_RUN, L, PHASE_KIND_ASSEMBLY, "", "src/a.c\n"},
      {ECHO_MODE_KIND_ECHO_SPLIT_RUN, W, PHASE_KIND_ASSEMBLY, "src/a.c\n", ""},
      {ECHO_MODE_KIND_NONE, W, PHASE_KIND_OBJECT, "", ""},
      {ECHO_MODE_KIND_ECHO_SPLIT, L, PHASE_KIND_OBJECT, "", ""},
      {ECHO_MODE_KIND_ECHO_QUOTED, W, PHASE_KIND_OBJECT, "", ""},
  };
  for (const echo_case& c : cases) {
    start(c.kind);
    g_last_phase = c.phase;
    g_echo_mode = c.mode;
    ::testing::internal::CaptureStdout();
    ::testing::internal::CaptureStderr();
    td_echo_command("src/a.c");
    // Both captures end before the checks below, so a failure message is printed normally and not
    // swallowed into the captured text.
    const std::string err = ::testing::internal::GetCapturedStderr();
    const std::string out = ::testing::internal::GetCapturedStdout();
    // Put back before the checks, so that the echo mode of one row is not left on for code that
    // runs later.
    g_echo_mode = ECHO_MODE_KIND_RUN;
    const std::string what = "mode " + std::to_string(c.mode) + " kind " + std::to_string(c.kind) +
                             " phase " + std::to_string(c.phase);
    EXPECT_EQ(out, c.out) << what;
    EXPECT_EQ(err, c.err) << what;
  }
}

}  // namespace
