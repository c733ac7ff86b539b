// The optimisation level of a pass and the defaults it implies, the options that imply
// optimisation, switching optimisation off, the unroll settings, the option conflicts with their
// messages and statuses, the profile-generation and IPO checks, and the symbol search in a
// library (real archives made with gcc and ar).
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "driver/settings_fixture.h"
#include "pipeline/opt_level_checks.h"
#include "support/text.h"

namespace {

// Table-driven checks of the code that settles a pass's optimisation options. Options, target and
// results live in global variables shared by the tests. A typical case therefore starts with
// fresh_pass, applies its own settings on top, calls the function under test and compares the
// globals and the captured messages with its row. The order matters: settings made before
// fresh_pass would not reliably reach the call. Cases that end the run are executed as death
// tests, and the symbol search works on files built in a scratch directory. The pointer here
// exists so that the environment is registered during static initialisation; googletest takes
// ownership of it.
const auto* g_env = ::testing::AddGlobalTestEnvironment(new driver_env);

constexpr driver_family_kind LLVM = DRIVER_FAMILY_KIND_LLVM;
constexpr driver_family_kind CLASSIC = DRIVER_FAMILY_KIND_CLASSIC;

// Checks three results of drv_settle_opt_level together: the level, the LLVM level that goes with
// it and the flag for a given level. For example, O1 in the LLVM family ends as LLVM level 3, and
// leaving out the option ends as O2 with LLVM level 7 but with the flag still 0.
TEST(opt_level_checks, opt_level) {
  struct level_case {
    const char* what;
    driver_family_kind family;
    std::function<void()> given;  // the options, set after the fresh pass
    opt_level_kind level;
    // The LLVM levels do not rise in step with the O levels: O1 is 3, Ox is 6, O2 is 7 and O3 is
    // 8. The classic rows expect -1.
    int32_t llvm_level;
    // This is not simply whether an O option was used. Debug without O and run-time checks without
    // O both settle on O0 and set the flag to 1, while Os settles on O2 and leaves it 0.
    uint8_t level_given;
    const char* message;  // "" for none
  };
  // The text is compared byte for byte, closing newline included, so it has to change together
  // with the driver's message.
  const char* const k_debug_remark =
      "remark #10440: Note that use of a debug option without any optimization-level option will "
      "turnoff most compiler optimizations similar to use of '-O0'\n";
  const char* const k_line_profiling =
      "warning #10170: compilation for line profiling disables optimization\n";
  // Several rows differ in one setting to show which one decides. Debug alone drops the level to
  // O0 with a remark. Debug together with opt_vec stays at O2 without one, because vectorisation
  // already implies optimisation. The same debug row in the classic family drops to O0 silently.
  // Line profiling overrides even an explicit O2 and warns, but has nothing to say when O0 was
  // given.
  const level_case cases[] = {
      {"no O", LLVM, [] {}, OPT_LEVEL_KIND_O2, 7, 0, ""},
      {"O0", LLVM, [] { opt_O = OPT_LEVEL_KIND_O0; }, OPT_LEVEL_KIND_O0, 1, 1, ""},
      {"O1", LLVM, [] { opt_O = OPT_LEVEL_KIND_O1; }, OPT_LEVEL_KIND_O1, 3, 1, ""},
      {"O2", LLVM, [] { opt_O = OPT_LEVEL_KIND_O2; }, OPT_LEVEL_KIND_O2, 7, 1, ""},
      {"O3", LLVM, [] { opt_O = OPT_LEVEL_KIND_O3; }, OPT_LEVEL_KIND_O3, 8, 1, ""},
      {"Ox", LLVM, [] { opt_O = OPT_LEVEL_KIND_OX; }, OPT_LEVEL_KIND_OX, 6, 1, ""},
      // The "Os" handler has chosen the LLVM level already.
      {"Os", LLVM, [] { opt_Os = 1, opt_llvm_opt_level = 2; }, OPT_LEVEL_KIND_O2, 2, 0, ""},
      {"debug without O", LLVM, [] { opt_g = 1; }, OPT_LEVEL_KIND_O0, 1, 1, k_debug_remark},
      {"debug with O2", LLVM, [] { opt_g = 1, opt_O = OPT_LEVEL_KIND_O2; }, OPT_LEVEL_KIND_O2, 7, 1,
       ""},
      {"debug without O, classic", CLASSIC, [] { opt_g = 1; }, OPT_LEVEL_KIND_O0, -1, 1, ""},
      {"run-time checks without O", LLVM, [] { g_runtime_checks = 1; }, OPT_LEVEL_KIND_O0, 1, 1,
       ""},
      {"implied by vec", LLVM, [] { opt_vec = 1; }, OPT_LEVEL_KIND_O2, 7, 0, ""},
      {"implied, with run-time checks", LLVM, [] { opt_vec = 1, g_runtime_checks = 1; },
       OPT_LEVEL_KIND_O2, 7, 1, ""},
      {"implied, with debug", LLVM, [] { opt_vec = 1, opt_g = 1; }, OPT_LEVEL_KIND_O2, 7, 0, ""},
      {"MCU", LLVM, [] { g_embedded_target_flags = 1; }, OPT_LEVEL_KIND_O2, 2, 0, ""},
      {"ql with O2", CLASSIC, [] { opt_ql = 1, opt_O = OPT_LEVEL_KIND_O2; }, OPT_LEVEL_KIND_O0, -1,
       1, k_line_profiling},
      // The "O2" handler has chosen LLVM level 7 already.
      {"ql with O2, LLVM", LLVM,
       [] { opt_ql = 1, opt_O = OPT_LEVEL_KIND_O2, opt_llvm_opt_level = 7; }, OPT_LEVEL_KIND_O0, 1,
       1, k_line_profiling},
      {"ql with O0", LLVM, [] { opt_ql = 1, opt_O = OPT_LEVEL_KIND_O0; }, OPT_LEVEL_KIND_O0, 1, 1,
       ""},
  };
  for (const level_case& c : cases) {
    // The row's settings are plain assignments over the fresh defaults, so the reset has to come
    // first.
    fresh_pass(c.family);
    c.given();
    const std::string err = messages_of(drv_settle_opt_level);
    EXPECT_EQ(opt_O, c.level) << c.what;
    EXPECT_EQ(opt_llvm_opt_level, c.llvm_level) << c.what;
    EXPECT_EQ(g_opt_level_given, c.level_given) << c.what;
    // A row without a message demands complete silence. A row with one asks for that text exactly
    // once, which catches a message that is repeated, for instance by settling the level twice.
    if (*c.message == '\0') {
      EXPECT_EQ(err, "") << c.what;
    } else {
      EXPECT_EQ(occurrences(err, c.message), 1) << c.what << ": " << err;
    }
  }
}

// Checks the set of defaults that drv_settle_opt_level stores in g_opt_level_template for a level.
// The family, target and processor can each change single entries: at O1 the classic and LLVM rows
// differ in the fifth number alone.
TEST(opt_level_checks, level_template) {
  struct template_case {
    const char* what;
    driver_family_kind family;
    opt_level_kind level;
    std::function<void()> given;
    // Filled by position, so the ten numbers in a row follow the declaration order of
    // opt_level_template. Reordering its members would silently shift every row.
    opt_level_template expected;
  };
  // Changes the target kind and nothing else, so the word size stays as fresh_pass left it. The
  // classic Windows row calls td_init_target instead, because it needs the defaults that the
  // target's own set-up brings.
  const auto windows64_kind = [] { g_target_kind = TARGET_KIND_WINDOWS; };
  // The O3 rows show that the last default depends on the processor as well as the level. The
  // default code path and the host processor both end in 3, while the generic 32-bit path ends in
  // 2, the same as O2.
  const template_case cases[] = {
      {"O0", LLVM, OPT_LEVEL_KIND_O0, [] {}, {0, 0, 1, 0, 1, 0, 0, 1, 0, 0}},
      {"O0 classic", CLASSIC, OPT_LEVEL_KIND_O0, [] {}, {0, 0, 1, 0, 0, 0, 0, 1, 0, 0}},
      {"O0 64-bit Windows", LLVM, OPT_LEVEL_KIND_O0, windows64_kind,
       {0, 0, 1, 0, 1, 1, 0, 1, 0, 0}},
      {"O1 classic", CLASSIC, OPT_LEVEL_KIND_O1, [] {}, {1, 0, 255, 1, 0, 1, 0, 3, 1, 0}},
      {"O1 LLVM", LLVM, OPT_LEVEL_KIND_O1, [] {}, {1, 0, 255, 1, 1, 1, 0, 3, 1, 0}},
      {"Ox", LLVM, OPT_LEVEL_KIND_OX, [] {}, {1, 0, 255, 1, 1, 1, 0, 3, 2, 2}},
      {"O2", LLVM, OPT_LEVEL_KIND_O2, [] {}, {1, 0, 255, 1, 1, 1, 0, 3, 2, 2}},
      // The function-sections default of the target: 1 for the classic family on Windows.
      {"O2 classic Windows",
       CLASSIC,
       OPT_LEVEL_KIND_O2,
       [] { td_init_target(TARGET_KIND_WINDOWS); },
       {1, 0, 255, 1, 1, 1, 1, 3, 2, 2}},
      {"O3, default code path", LLVM, OPT_LEVEL_KIND_O3, [] {}, {1, 0, 255, 1, 1, 1, 0, 3, 2, 3}},
      {"O3, host processor",
       LLVM,
       OPT_LEVEL_KIND_O3,
       [] { g_cpu_x_name = du_strdup("native"); },
       {1, 0, 255, 1, 1, 1, 0, 3, 2, 3}},
      // The generic 32-bit path has a processor code below -1.
      {"O3, generic 32-bit",
       LLVM,
       OPT_LEVEL_KIND_O3,
       [] { g_target_word_size = WORD_SIZE_KIND_32, g_cpu_generic32 = 1; },
       {1, 0, 255, 1, 1, 1, 0, 3, 2, 2}},
  };
  for (const template_case& c : cases) {
    fresh_pass(c.family);
    c.given();
    // Assigned after the row's own settings, so the level column decides even if a lambda were to
    // touch opt_O.
    opt_O = c.level;
    drv_settle_opt_level();
    const opt_level_template& t = g_opt_level_template;
    const opt_level_template& e = c.expected;
    // The members are compared one at a time so that a failure names the default that is off as
    // well as the case.
    EXPECT_EQ(t.ip, e.ip) << c.what;
    EXPECT_EQ(t.ieee_fp, e.ieee_fp) << c.what;
    EXPECT_EQ(t.float_store, e.float_store) << c.what;
    EXPECT_EQ(t.implied, e.implied) << c.what;
    EXPECT_EQ(t.builtin, e.builtin) << c.what;
    EXPECT_EQ(t.omit_frame_pointer, e.omit_frame_pointer) << c.what;
    EXPECT_EQ(t.function_sections, e.function_sections) << c.what;
    EXPECT_EQ(t.code_output_mode, e.code_output_mode) << c.what;
    EXPECT_EQ(t.size_level, e.size_level) << c.what;
    EXPECT_EQ(t.hlo, e.hlo) << c.what;
  }
}

// Checks which code path is filled in when the user chose none, and when the name is left empty.
// It uses the same call as the level tests, because settling the level also settles the code path.
TEST(opt_level_checks, default_code_path) {
  struct path_case {
    const char* what;
    driver_family_kind family;
    std::function<void()> given;
    // The text "(null)" stands for a name that is still a null pointer after the call, which is
    // different from the default "sse2".
    const char* x_name;
    // Tells a chosen path from a default one. With nothing chosen the name becomes "sse2" but the
    // flag stays 0; naming "vurn2" gives 1, and so does the generic 32-bit path, although there
    // the driver supplies the name "kv32" itself.
    uint8_t x_given;
  };
  // Some settings count only in combination. The generic 32-bit flag gives "kv32" with a 32-bit
  // word size, but on a 64-bit target it is ignored and "sse2" results. opt_fast leaves the name
  // empty unless opt_fast_given is set too. The soft-core flags leave it empty in the LLVM family
  // but not in the classic one.
  const path_case cases[] = {
      {"nothing chosen", LLVM, [] {}, "sse2", 0},
      {"a code path", LLVM, [] { g_cpu_x_name = du_strdup("vurn2"); }, "vurn2", 1},
      {"march", LLVM, [] { g_cpu_march_name = du_strdup("vurn2"); }, "(null)", 0},
      {"generic 32-bit", LLVM, [] { g_target_word_size = WORD_SIZE_KIND_32, g_cpu_generic32 = 1; },
       "kv32", 1},
      {"generic flag on a 64-bit target", LLVM, [] { g_cpu_generic32 = 1; }, "sse2", 0},
      {"fast from the option file", LLVM, [] { opt_fast = 1; }, "(null)", 0},
      {"fast given", LLVM, [] { opt_fast = 1, opt_fast_given = 1; }, "sse2", 0},
      {"soft-core", LLVM, [] { g_embedded_target_flags = 2; }, "(null)", 0},
      {"soft-core architecture", LLVM, [] { g_target.arch = TRIPLE_ARCH_KIND_SOFTCORE; }, "(null)",
       0},
      {"soft-core, classic", CLASSIC, [] { g_embedded_target_flags = 4; }, "sse2", 0},
  };
  for (const path_case& c : cases) {
    fresh_pass(c.family);
    c.given();
    drv_settle_opt_level();
    EXPECT_EQ(str(g_cpu_x_name), c.x_name) << c.what;
    EXPECT_EQ(g_cpu_x_given, c.x_given) << c.what;
  }
}

// Checks the predicate that decides whether other options amount to a request for optimisation
// when no O level was given. The opt_level rows with opt_vec show its effect: they stay at O2
// where debug alone would fall to O0.
TEST(opt_level_checks, optimization_implied) {
  struct implied_case {
    const char* what;
    std::function<void()> given;
    bool implied;
  };
  // An option explicitly set to 0 implies nothing, just as if it were absent, so most options
  // appear both on and off. A code path counts when its name is known: "vurn2" and "native" do,
  // "zz" does not. The generic path "kv32" does not count either, and it outweighs opt_hlo: hlo 1
  // alone answers true, hlo 1 with "kv32" answers false.
  const implied_case cases[] = {
      {"nothing", [] {}, false},
      {"fbuiltin", [] { opt_fbuiltin = 1; }, true},
      {"fno-builtin", [] { opt_fbuiltin = 0; }, false},
      {"inline level 1", [] { opt_Ob = 1; }, true},
      {"inline level 0", [] { opt_Ob = 0; }, false},
      {"ip", [] { opt_ip = 1; }, true},
      {"ip off", [] { opt_ip = 0; }, false},
      {"ipo", [] { opt_ipo_wp = 1; }, true},
      {"vec", [] { opt_vec = 1; }, true},
      {"vec off", [] { opt_vec = 0; }, false},
      {"a known code path", [] { g_cpu_x_name = du_strdup("vurn2"); }, true},
      {"the host processor", [] { g_cpu_x_name = du_strdup("native"); }, true},
      {"march", [] { g_cpu_march_name = du_strdup("vurn2"); }, true},
      {"the generic 32-bit path", [] { g_cpu_x_name = du_strdup("kv32"); }, false},
      {"an unknown code path", [] { g_cpu_x_name = du_strdup("zz"); }, false},
      {"hlo without a processor", [] { opt_hlo = 1; }, true},
      {"hlo 0", [] { opt_hlo = 0; }, false},
      {"an automatic-dispatch list", [] { av_push(&g_cpu_ax_list, "vurn2", INPUT_KIND_ARG); },
       true},
      {"hlo with the generic 32-bit path", [] { opt_hlo = 1, g_cpu_x_name = du_strdup("kv32"); },
       false},
  };
  for (const implied_case& c : cases) {
    fresh_pass();
    c.given();
    EXPECT_EQ(drv_optimization_implied(), c.implied) << c.what;
  }
}

// Checks that drv_disable_optimization undoes what a high level switched on. The first part of the
// loop sets the variables to values other than the expected ones wherever a change is expected, so
// a variable that was forgotten shows up.
TEST(opt_level_checks, disable_optimization) {
  struct off_case {
    const char* what;
    driver_family_kind family;
    target_kind kind;
    word_size_kind word_size;
    // Switching off does not clear this in the LLVM family, which keeps 1; the classic family goes
    // to 0.
    uint8_t builtin;
    // The loop starts from level 8. The LLVM family falls to 1, the level of O0, while the classic
    // family leaves the 8 untouched.
    int32_t llvm_level;
    // Stays on for 64-bit Windows alone. The 32-bit Windows row is there to show that the kind of
    // target does not decide this without the word size.
    uint8_t omit_frame_pointer;
  };
  const off_case cases[] = {
      {"LLVM family", LLVM, TARGET_KIND_LINUX, WORD_SIZE_KIND_64, 1, 1, 0},
      {"classic family", CLASSIC, TARGET_KIND_LINUX, WORD_SIZE_KIND_64, 0, 8, 0},
      {"64-bit Windows", LLVM, TARGET_KIND_WINDOWS, WORD_SIZE_KIND_64, 1, 1, 1},
      {"32-bit Windows", LLVM, TARGET_KIND_WINDOWS, WORD_SIZE_KIND_32, 1, 1, 0},
  };
  for (const off_case& c : cases) {
    fresh_pass(c.family);
    // Kind and word size are assigned after the fresh pass, which would otherwise put back its own
    // target.
    g_target_kind = c.kind;
    g_target_word_size = c.word_size;
    // Everything that optimisation turned on.
    opt_O = OPT_LEVEL_KIND_O3, opt_llvm_opt_level = 8, opt_Os = 2, opt_Ob = 2, opt_funroll_loops = 4;
    opt_hlo = 3;
    opt_ipo_wp = 1, g_memory_opts = 1, opt_vec = 1, opt_fbuiltin = 1, opt_fomit_frame_pointer = 1;
    opt_ffloat_store = 0, opt_mieee_fp = 1, g_code_output_mode = 3, g_opt_implied = 1;
    opt_ffunction_sections = 1;
    // One entry is enough to show that the list is emptied; without it the count of 0 below would
    // prove nothing.
    av_push(&g_cpu_ax_list, "vurn2", INPUT_KIND_ARG);
    drv_disable_optimization();
    EXPECT_EQ(opt_fbuiltin, c.builtin) << c.what;
    EXPECT_EQ(opt_llvm_opt_level, c.llvm_level) << c.what;
    EXPECT_EQ(opt_fomit_frame_pointer, c.omit_frame_pointer) << c.what;
    EXPECT_EQ(opt_O, OPT_LEVEL_KIND_O0) << c.what;
    // A braced list in a range-based for needs a single element type, so the 32-bit and the 8-bit
    // variables go through separate loops. A failure here names the case but not the variable.
    for (int32_t v : {opt_Os, opt_Ob, opt_funroll_loops, opt_hlo, opt_ipo_wp})
      EXPECT_EQ(v, 0) << c.what;
    for (uint8_t v : {g_memory_opts, opt_vec, opt_mieee_fp, g_opt_implied, opt_ffunction_sections})
      EXPECT_EQ(v, 0) << c.what;
    // This one goes the other way: it starts at 0 and has to be switched on, as floating-point
    // values are stored to memory when optimisation is off.
    EXPECT_EQ(opt_ffloat_store, 1) << c.what;
    EXPECT_EQ(g_code_output_mode, 1) << c.what;
    EXPECT_EQ(g_cpu_ax_list.count, 0u) << c.what;
  }
}

// Checks how drv_settle_unroll turns the raw option value into the final one and when it marks the
// unrolling as belonging to O2.
TEST(opt_level_checks, unroll) {
  struct unroll_case {
    driver_family_kind family;
    // A positive value is a count, 0 is off, -1 means not given and -2 is what the option handler
    // stores when the option came without a count.
    int32_t unroll;
    opt_level_kind level;
    int32_t size;
    int32_t unroll_after;
    // Depends on the value as it came in. At O2 an incoming -2 gives 1 although it leaves as -1,
    // while an incoming -1 gives 0. The decision therefore has to be made before -2 is rewritten
    // to -1.
    uint8_t at_o2;
  };
  // Optimising for size matters at level 1 but not at 2: with nothing given, size 1 turns
  // unrolling off (0) and size 2 leaves -1. An explicit 4 is kept at both O2 and O3, but the mark
  // is set at O2 alone.
  const unroll_case cases[] = {
      {CLASSIC, 4, OPT_LEVEL_KIND_O2, 0, 4, 1},    // a count with O2
      {CLASSIC, 4, OPT_LEVEL_KIND_O3, 0, 4, 0},    // with O3
      {CLASSIC, 0, OPT_LEVEL_KIND_O2, 0, 0, 0},    // unrolling off
      {CLASSIC, -1, OPT_LEVEL_KIND_O2, 1, 0, 0},   // not given, optimising for size: off
      {CLASSIC, -1, OPT_LEVEL_KIND_O2, 2, -1, 0},  // not given
      // the handler's "no count" counts as a count with O2
      {CLASSIC, -2, OPT_LEVEL_KIND_O2, 0, -1, 1},
      // the LLVM family leaves it alone
      {CLASSIC, -2, OPT_LEVEL_KIND_O1, 0, -1, 0}, {LLVM, -2, OPT_LEVEL_KIND_O2, 1, -2, 0},
  };
  for (const unroll_case& c : cases) {
    fresh_pass(c.family);
    opt_funroll_loops = c.unroll, opt_O = c.level, opt_Os = c.size;
    drv_settle_unroll();
    // The rows carry no title, so the three inputs printed here identify the failing case.
    EXPECT_EQ(opt_funroll_loops, c.unroll_after) << c.unroll << " " << c.level << " " << c.size;
    EXPECT_EQ(g_unroll_at_o2, c.at_o2) << c.unroll << " " << c.level << " " << c.size;
  }
}

// One case per condition of the conflict checks: an error ends the run with status 1 and its
// message; any other case goes on with its effect (and its message, when it has one).
TEST(opt_level_checks, option_conflicts) {
  struct conflict_case {
    const char* what;
    driver_family_kind family;
    std::function<void()> given;
    int status;           // 1: the run ends (a command-line error); -1: it goes on
    const char* message;  // the exact text that ends the message line; "" for none
    // Looked at after the call, and so just for rows that go on. In a row that ends the run, the
    // changes are lost with the child process.
    std::function<bool()> effect;
  };
  // For rows whose outcome is fully described by the status and the message.
  const auto none = [] { return true; };
  // Conflicts mostly come in pairs, one row that triggers the check and a near neighbour that must
  // not. Some rows also fix which check comes first. With mcmodel 4, static and fast all set, the
  // message names '-fast', not '-static'. With both auto-ilp32 and auto-p32 set, a single remark
  // about '-auto-ilp32' appears and both are cleared. The first row sets no phase because a fresh
  // pass already ends in a link.
  const conflict_case cases[] = {
      {"-emit-llvm with a link", LLVM, [] { opt_emit_llvm = 1; }, 1, "linking cannot be used with '-emit-llvm'", none},
      {"-emit-llvm without a link", LLVM, [] { opt_emit_llvm = 1, g_last_phase = PHASE_KIND_OBJECT; }, -1, "",
       none},
      {"offload-arch without OpenMP", LLVM, [] { g_offload_arch_given = 1; }, 1,
       "option '-qoffload-arch' requires '-qopenmp'", none},
      {"offload-arch with OpenMP stubs", LLVM,
       [] { g_offload_arch_given = 1, opt_fopenmp = OPENMP_KIND_STUBS; }, -1, "", none},
      {"instr-generate with profile-generate", LLVM, [] { opt_fprofile_instr_generate = 1, opt_fprofile_generate = 1; }, 1,
       "'-fprofile-instr-generate' conflicts with '-fprofile-generate'", none},
      {"instr-generate with profile-generate, classic family", CLASSIC,
       [] { opt_fprofile_instr_generate = 1, opt_fprofile_generate = 1; }, -1, "", none},
      {"profile-generate with profile-use", LLVM, [] { opt_fprofile_generate = 1, opt_fprofile_use = du_strdup("p"); }, 1,
       "'-fprofile-generate' conflicts with '-fprofile-use'", none},
      {"instr-generate with profile-use", LLVM, [] { opt_fprofile_instr_generate = 1, opt_fprofile_use = du_strdup("p"); }, 1,
       "'-fprofile-instr-generate' conflicts with '-fprofile-instr-use'", none},
      {"coverage mapping without instrumentation", LLVM, [] { opt_fcoverage_mapping = 1; }, 1,
       "option '-fcoverage-mapping' requires '-fprofile-instr-generate'", none},
      {"coverage mapping with instrumentation", LLVM,
       [] { opt_fcoverage_mapping = 1, opt_fprofile_instr_generate = 1; }, -1, "", none},
      {"check uninit with static", LLVM, [] { opt_check_uninit = 1, opt_static = 1; }, 1,
       "'-check uninit (or all)' conflicts with '-static'", none},
      {"memory optimisations, PIC", LLVM, [] { g_memory_opts = 1, opt_pic_requested = 1; }, -1,
       "warning #10175: PIC generation disables memory optimizations",
       [] { return g_memory_opts == 0; }},
      {"memory optimisations, IEEE precision", LLVM, [] { g_memory_opts = 1, opt_mieee_fp = 1; }, -1,
       "warning #10180: FP precision improvement disables memory optimizations",
       [] { return g_memory_opts == 0; }},
      {"memory optimisations, syntax check only", LLVM,
       [] { g_memory_opts = 1, opt_pic_requested = 1, g_last_phase = PHASE_KIND_SYNTAX_ONLY; },
       -1, "", [] { return g_memory_opts == 1; }},
      {"code output mode, assembly", CLASSIC, [] { g_code_output_mode = 3, g_last_phase = PHASE_KIND_ASSEMBLY; },
       -1, "", [] { return g_code_output_mode == 1; }},
      {"code output mode, use-asm", CLASSIC, [] { g_code_output_mode = 3, opt_use_asm = 1; }, -1, "",
       [] { return g_code_output_mode == 1; }},
      {"code output mode, LLVM family", LLVM, [] { g_code_output_mode = 3, g_last_phase = PHASE_KIND_ASSEMBLY; },
       -1, "", [] { return g_code_output_mode == 3; }},
      {"frame pointer omission without optimisation", LLVM, [] { g_opt_implied = 0, opt_fomit_frame_pointer = 1; }, -1,
       "warning #10181: disabling optimization; frame pointer omission ignored",
       [] { return opt_fomit_frame_pointer == 0; }},
      {"frame pointer omission, 64-bit Windows", LLVM,
       [] { g_opt_implied = 0, opt_fomit_frame_pointer = 1, g_target_kind = TARGET_KIND_WINDOWS; },
       -1, "", [] { return opt_fomit_frame_pointer == 1; }},
      {"runtime checks turn optimisation off", LLVM, [] { g_opt_implied = 1, g_runtime_checks = 1, opt_O = OPT_LEVEL_KIND_O2; }, -1,
       "warning #10182: disabling optimization; runtime debug checks enabled",
       [] { return opt_O == OPT_LEVEL_KIND_O0 && g_opt_implied == 0; }},
      {"reports without a size level", LLVM,
       [] { opt_vec_report_level = 3, opt_par_report_level = 2, opt_par_runtime_control = 1; }, -1,
       "",
       [] {
         // Without a size level the three settings go back to -1, whatever was asked for, and no
         // message tells the user.
         return opt_vec_report_level == -1 && opt_par_report_level == -1 &&
                opt_par_runtime_control == -1;
       }},
      {"reports with a size level", LLVM,
       [] {
         // The same three values as in the row before, with a size level added; this alone makes
         // them survive the check.
         opt_Os = 2, opt_vec_report_level = 3, opt_par_report_level = 2,
         opt_par_runtime_control = 1;
       },
       -1, "",
       [] {
         return opt_vec_report_level == 3 && opt_par_report_level == 2 &&
                opt_par_runtime_control == 1;
       }},
      {"qopenmp-lib without OpenMP", LLVM, [] { opt_qopenmp_lib = 1; }, -1,
       "warning #10288: usage of the '-qopenmp-lib' option requires an OpenMP* enabling option; "
       "ignoring",
       none},
      {"qopenmp-lib with OpenMP", LLVM,
       [] { opt_qopenmp_lib = 1, opt_fopenmp = OPENMP_KIND_ON; }, -1, "", none},
      {"guide with profile generation", CLASSIC,
       [] { opt_guide = 2, opt_O = OPT_LEVEL_KIND_O2, g_pgo_kind = PGO_KIND_PROF_GEN; }, -1,
       "command line warning #10328: '-guide' cannot be used with '-prof-gen'. Disabling "
       "'-prof-gen'",
       [] { return g_pgo_kind == PGO_KIND_NONE && opt_guide == 2; }},
      {"guide below O2", CLASSIC, [] { opt_guide = 2, opt_O = OPT_LEVEL_KIND_O1; }, -1,
       "command line warning #10327: '-guide' requires an optimization level of '-O2' or higher; "
       "ignoring",
       [] { return opt_guide == -1; }},
      {"guide at O3", CLASSIC, [] { opt_guide = 2, opt_O = OPT_LEVEL_KIND_O3; }, -1, "",
       [] { return opt_guide == 2; }},
      {"mcmodel with mx32", LLVM, [] { g_data_model = DATA_MODEL_KIND_X32, opt_mcmodel = 4; }, 1,
       "'-mcmodel' conflicts with '-mx32'", none},
      {"small mcmodel with mx32", LLVM,
       [] { g_data_model = DATA_MODEL_KIND_X32, opt_mcmodel = 1; }, -1, "", none},
      {"mcmodel with static", LLVM, [] { opt_mcmodel = 3, opt_static = 1; }, 1,
       "'-static' conflicts with '-mcmodel'", none},
      {"mcmodel with fast", LLVM, [] { opt_mcmodel = 4, opt_static = 1, opt_fast = 1; }, 1,
       "'-fast' conflicts with '-mcmodel'", none},
      {"mcmodel with static, 32-bit", LLVM,
       [] { opt_mcmodel = 4, opt_static = 1, g_target_word_size = WORD_SIZE_KIND_32; }, -1, "",
       none},
      {"mcmodel, runtime not chosen", LLVM, [] { opt_mcmodel = 4; }, -1, "",
       [] { return opt_shared_korva == 2; }},
      {"mcmodel, static runtime", LLVM, [] { opt_mcmodel = 3, opt_shared_korva = 1; }, 1,
       "option '-mcmodel=medium' requires '-shared-korva'", none},
      {"fminshared with pie", CLASSIC, [] { opt_fminshared = 1, opt_pie_requested = 1; }, 1,
       "'-fminshared' conflicts with '-fpie'", none},
      {"fminshared with pic", CLASSIC, [] { opt_fminshared = 1, opt_pic_requested = 1; }, 1,
       "'-fminshared' conflicts with '-fpic'", none},
      {"auto-ilp32 with pie", CLASSIC,
       [] { opt_auto_ilp32 = 1, opt_auto_p32 = 1, opt_pie_requested = 1; }, -1,
       "command line remark #10133: '-auto-ilp32' has no effect; '-fpie' specified",
       [] { return opt_auto_ilp32 == 0 && opt_auto_p32 == 0; }},
      {"auto-p32 with pie", CLASSIC, [] { opt_auto_p32 = 1, opt_pie_requested = 1; }, -1,
       "command line remark #10133: '-auto-p32' has no effect; '-fpie' specified",
       [] { return opt_auto_p32 == 0; }},
      {"auto-p32 with pie, x32", CLASSIC,
       [] { opt_auto_p32 = 1, opt_pie_requested = 1, g_data_model = DATA_MODEL_KIND_X32; }, -1,
       "", [] { return opt_auto_p32 == 1; }},
  };
  for (const conflict_case& c : cases) {
    fresh_pass(c.family);
    c.given();
    if (c.status >= 0) {
      // The call ends the process, so googletest runs it in a child and matches the child's error
      // output against a regular expression. The message is quoted first because texts such as
      // "(or all)" contain characters with a meaning in expressions. The closing anchor requires
      // that nothing follows the message.
      EXPECT_EXIT(drv_check_option_conflicts(), ::testing::ExitedWithCode(c.status),
                  "command line error: " + regex_quoted(c.message) + "\n$")
          << c.what;
      // The call has not run in this process, so there is neither output nor effect to examine.
      continue;
    }
    const std::string err = messages_of(drv_check_option_conflicts);
    if (*c.message == '\0') {
      EXPECT_EQ(err, "") << c.what;
    } else {
      // The table holds the end of the line without the program's name in front, so the search
      // includes the newline. Together with the newline count of one, this shows that the message
      // closes the single line printed.
      EXPECT_NE(err.find(std::string(c.message) + "\n"), std::string::npos)
          << c.what << ": " << err;
      EXPECT_EQ(occurrences(err, "\n"), 1) << c.what << ": " << err;
    }
    EXPECT_TRUE(c.effect()) << c.what;
  }
}

// Checks that drv_drop_emit_llvm removes the option from a list in place and warns once for each
// removal.
TEST(opt_level_checks, drop_emit_llvm) {
  struct drop_case {
    strings list;
    // Compared as a whole, so the order of the remaining arguments counts too.
    strings kept;
  };
  // Repeated and adjacent occurrences must both go, which a loop that skips the element after a
  // removal would miss. "-emit-llvm=x" stays because the whole argument has to match, not its
  // beginning. An empty list is accepted and stays silent.
  const drop_case cases[] = {
      {{"-emit-llvm", "-O2"}, {"-O2"}},
      {{"-emit-llvm", "-emit-llvm", "-x"}, {"-x"}},
      {{"-emit-llvm=x", "-O2"}, {"-emit-llvm=x", "-O2"}},
      {{}, {}},
  };
  for (const drop_case& c : cases) {
    fresh_pass();
    argvec v = vec(c.list);
    const std::string err = messages_of([&] { drv_drop_emit_llvm(&v); });
    EXPECT_EQ(items_of(v), c.kept);
    // The number of warnings is the number of arguments removed: the second row shrinks from three
    // to one, so two warnings are expected, and the third row expects none.
    EXPECT_EQ(occurrences(err,
                          "warning #10293: argument '-emit-llvm' is not supported for option "
                          "'pass-through'\n"),
              int(c.list.size() - c.kept.size()));
    av_free(&v);
  }
}

// Checks how instrumenting for a profile switches interprocedural optimisation off, what is
// remembered for restoring it later, and what -ipo sets when there is no instrumentation.
TEST(opt_level_checks, profile_generation_and_ipo) {
  struct pgo_case {
    const char* what;
    std::function<void()> given;
    strings messages;  // in order
    // With -ipo alone, ip is switched on as well and the output code becomes 4; a code that was
    // already given, such as 2, is kept. Under profile generation these three end at 0 in the rows
    // here.
    int32_t ipo, ip, ipo_c;
    uint8_t libs;        // the support and profiling runtimes are linked
    uint8_t no_restore;  // the IPO settings stay off after the link
    // The settings as they stood before being switched off. The first row saves the inline level 2
    // it had set; the objects-only row saves ip 255 and inline level -1, which it did not set
    // itself.
    ipo_saved_settings saved;
  };
  // These texts have neither the program's name nor a newline; the loop adds both when it builds
  // the expected output.
  const std::string ipo_off =
      "warning #10187: PGOPTI instrumentation disables multifile optimizations";
  const std::string ip_off = "warning #10188: PGOPTI instrumentation disables IP optimizations";
  const std::string ax_off =
      "warning #10191: PGOPTI instrumentation disables automatic CPU specialization";
  // Sets everything that instrumentation turns off. The dispatch list gets two entries on purpose,
  // since a single warning is expected for the whole list.
  const auto two_sources_ipo_ax = [] {
    g_pgo_kind = PGO_KIND_PROF_GEN, opt_ipo_wp = 1, opt_ip = 1, opt_Ob = 2, g_ip_enabled = 1,
    g_added_source_count = 2;
    av_push(&g_cpu_ax_list, "vurn2", INPUT_KIND_ARG);
    av_push(&g_cpu_ax_list, "kosmerid", INPUT_KIND_ARG);
  };
  // The rows separate the conditions. Compiling without a link gives the same warnings but saves
  // nothing. With objects only, no source was added, so no warning appears, yet -ipo is still
  // turned off and saved. Without -ipo the runtimes are still linked, but no_restore stays 0.
  const pgo_case cases[] = {
      {"profile generation, -ipo, two sources, a link",
       two_sources_ipo_ax,
       {ipo_off, ip_off, ax_off},
       0,
       0,
       0,
       1,
       1,
       {1, 1, 1, 2}},
      {"the same, compile only",
       [&] { two_sources_ipo_ax(), g_last_phase = PHASE_KIND_OBJECT; },
       {ipo_off, ip_off, ax_off},
       0,
       0,
       0,
       1,
       1,
       {}},
      {"objects only", [] { g_pgo_kind = PGO_KIND_PROF_GEN, opt_ipo_wp = 1; }, {}, 0, 0, 0, 1, 1,
       {1, 1, 255, -1}},
      {"without -ipo", [] { g_pgo_kind = PGO_KIND_PROF_GEN, g_added_source_count = 1; }, {}, 0, 0, 0,
       1, 0, {}},
      {"-ipo without profile generation", [] { opt_ipo_wp = 1; }, {}, 1, 1, 4, 0, 0, {}},
      {"-ipo with an output code", [] { opt_ipo_wp = 1, opt_ipo_c = 2; }, {}, 1, 1, 2, 0, 0, {}},
  };
  for (const pgo_case& c : cases) {
    fresh_pass(CLASSIC);
    td_init_target(TARGET_KIND_WINDOWS);  // links neither runtime by default
    c.given();
    const std::string err = messages_of(opt_check_pgo_ipo);
    std::string expected;
    for (const std::string& m : c.messages) expected += "kvc: " + m + "\n";
    // The entire output is compared, which checks the order of the warnings and rules out extra
    // ones.
    EXPECT_EQ(err, expected) << c.what;
    EXPECT_EQ(opt_ipo_wp, c.ipo) << c.what;
    EXPECT_EQ(opt_ip, c.ip) << c.what;
    EXPECT_EQ(opt_ipo_c, c.ipo_c) << c.what;
    EXPECT_EQ(g_support_lib_allowed, c.libs) << c.what;
    EXPECT_EQ(g_pgo_lib_required, c.libs) << c.what;
    EXPECT_EQ(g_ipo_no_restore, c.no_restore) << c.what;
    EXPECT_EQ(g_ipo_saved.valid, c.saved.valid) << c.what;
    EXPECT_EQ(g_ipo_saved.ipo, c.saved.ipo) << c.what;
    EXPECT_EQ(g_ipo_saved.ip, c.saved.ip) << c.what;
    EXPECT_EQ(g_ipo_saved.inline_level, c.saved.inline_level) << c.what;
    // The other rows put nothing in the list, so its being empty would say nothing about them.
    if (g_pgo_kind == PGO_KIND_PROF_GEN) {
      EXPECT_EQ(g_cpu_ax_list.count, 0u) << c.what;
    }
  }
}

// Archives made by the host gcc and ar: one defines the symbol, one only calls it, one defines a
// longer name that begins with it.
TEST(opt_level_checks, nm_has_symbol) {
  // Gives the sources, objects and archives a directory of their own, so the fixed file names
  // cannot clash with others.
  scratch_dir d;
  d.write("def.c", "int probe_symbol(void) { return 1; }\n");
  // The object made from this refers to the symbol without defining it, so the name is in its
  // symbol table but must not count.
  d.write("use.c", "int probe_symbol(void);\nint caller(void) { return probe_symbol(); }\n");
  // A search for the bare text would find the symbol inside this longer name.
  d.write("longer.c", "int probe_symbol_local(void) { return 2; }\n");
  // The combined archive lists the caller before the definition, so the search has to go on past
  // an undefined entry of the same name.
  shell_output("cd " + d.path +
               " && for f in def use longer; do gcc -c $f.c && ar rcs lib$f.a $f.o; done"
               " && ar rcs libboth.a use.o def.o");
  struct nm_case {
    const char* archive;
    bool defines;
  };
  // The last archive is not created, which covers a file that cannot be read: it counts as not
  // having the symbol.
  const nm_case cases[] = {
      {"libdef.a", true},     {"libboth.a", true},  {"libuse.a", false},
      {"liblonger.a", false}, {"libnone.a", false},
  };
  for (const nm_case& c : cases) {
    fresh_pass();
    const std::string archive = d.path + "/" + c.archive;
    // The function answers like a shell command, with 0 for found, so the result is compared with
    // 0 before it meets the expectation.
    EXPECT_EQ(drv_nm_has_symbol(archive.c_str(), "probe_symbol") == 0, c.defines) << c.archive;
  }
}

}  // namespace
