// Option finalisation: the GNU compatibility version, the version line of "-v", deprecated and
// dependency options, the bi-endian options, the stack-protector probe (fake ldd, gcc and small
// archives), guide levels, diagnostic lists, IPO for a link of objects, thread checking, the
// floating-point and dependency conflicts, the linker check of the code models, the back end's
// code-generation keywords, processor macros, the use-asm snapshot and the assemble step installed
// for the pass.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "cmdline/cmdline.h"
#include "commands/assemble.h"
#include "commands/classic_backend.h"
#include "commands/classic_frontend.h"
#include "commands/fragments.h"
#include "driver.h"
#include "driver/settings_fixture.h"
#include "driver/test_helpers.h"
#include "options/cpu.h"
#include "options/options.h"
#include "options/passthrough.h"
#include "options/target_settings.h"
#include "pipeline/finalize.h"
#include "pipeline/pass.h"
#include "support/state.h"
#include "support/text.h"
#include "toolchain/assembler_choice.h"
#include "toolchain/gcc_toolchain.h"
#include "toolchain/probes.h"
#include "toolchain/setup.h"

namespace {

// Initialising this variable registers the environment before main runs the tests, which is the
// point of having it at namespace scope. GoogleTest takes ownership of the object and deletes it,
// so nothing here may do so.
const auto* g_env = ::testing::AddGlobalTestEnvironment(new driver_env);

// A pass with nothing on the command line but an object for the link's main input (the output
// names need one).
void fresh_finalize_pass() {
  // The general reset comes first and the settings below are laid over it. Tests change options
  // only after calling this helper, as an earlier change could be wiped.
  fresh_pass();
  g_echo_request = 2;
  for (argvec* v : {&g_source_list, &g_link_inputs, &g_codegen_options, &g_cpu_macros,
                    &g_cpu_feature_options, &g_system_preincludes})
    av_free(v);
  // The count stays at zero although the link list gets an object next. A test that needs
  // finalisation to see an input raises g_input_count itself, as VerboseVersion does.
  g_input_count = g_source_count = 0;
  // Pushed after the lists were freed, so it is entry 0 of g_link_inputs; IpoForALinkOfObjects
  // counts its indexes from there.
  av_push(&g_link_inputs, "x.o", INPUT_KIND_OBJECT);
  g_ipo_forced = 0;
  g_probe_cache_flags = 0;
  g_ld_version_override = nullptr;
  g_stack_protector_kind = 0;
}

// Runs finalisation; answers what it wrote to standard error.
std::string finalize() {
  // GoogleTest allows one capture of standard error at a time, so a caller must not hold one open.
  // A run that ends the process does not come back from here either, which is why the tests of
  // fatal errors call drv_finalize_options directly inside EXPECT_EXIT.
  testing::internal::CaptureStderr();
  drv_finalize_options();
  return testing::internal::GetCapturedStderr();
}

// Plain substring search, so brackets and dots in the expected text stand for themselves, unlike
// in the patterns given to EXPECT_EXIT.
bool has(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

TEST(GccVersion, NumberFromTheVersionText) {
  // With one-digit minor and patch parts the number is major * 100 + minor * 10 + patch: "4.8.5"
  // gives 400 + 80 + 5 = 485, and parts left out count as zero, so "12" gives 1200. Results stay
  // within 320 to 4100, as "45.1.0" shows. The weights alone do not explain all rows: "4.10.3"
  // settles at 500 and "2.95.3" at 320. A null text gives 440, whereas an empty one gives the
  // lower bound.
  const struct {
    const char* text;
    int32_t number;
  } cases[] = {{"4.8.5", 485},  {"11.4.0", 1140}, {"10.2.1", 1021}, {"4.10.3", 500},
               {"3.2", 320},    {"2.95.3", 320},  {"45.1.0", 4100}, {nullptr, 440},
               {"12", 1200},    {"", 320}};
  fresh_finalize_pass();
  for (const auto& c : cases) {
    // The text changes between calls within one process, so the number has to be worked out anew
    // on each call; a remembered result would fail from the second row on.
    g_gcc_version = c.text != nullptr ? du_strdup(c.text) : nullptr;
    EXPECT_EQ(td_gcc_version_number(), c.number) << (c.text ? c.text : "(none)");
  }
  // Leaves no version text behind, since the range test below also asks td_gcc_version_number for
  // its expected value.
  g_gcc_version = nullptr;
}

TEST(GccVersion, DecodedParts) {
  gcc_version_parts a, b;
  // The decoding reverses the weights: 485 / 100 = 4, 485 / 10 % 10 = 8 and 485 % 10 = 5. For 1130
  // the same steps give 11, 3 and 0. Both decodes run before either result is checked.
  drv_decode_gcc_version(485, &a);
  drv_decode_gcc_version(1130, &b);
  EXPECT_EQ(a.text, "4.8.5");
  EXPECT_EQ(std::vector<int>({a.major, a.minor, a.patch}), std::vector<int>({4, 8, 5}));
  // Each decode has its own text: an earlier one is not overwritten.
  EXPECT_EQ(b.text, "11.3.0");
  EXPECT_EQ(a.text, "4.8.5");
}

TEST(GccVersion, RangeOfTheCompatibilityVersion) {
  // A value outside the range moves to the nearest bound with warning #10126. The row for 320
  // shows that the lower bound itself is accepted in silence, so an off-by-one in that comparison
  // would show here.
  const struct {
    int32_t given;
    int32_t settled;
    bool warned;
  } cases[] = {{319, 320, true}, {4101, 4100, true}, {485, 485, false}, {320, 320, false}};
  for (const auto& c : cases) {
    fresh_finalize_pass();
    // A fresh pass ends at the link, which the guide test relies on, so a test that wants to stop
    // at the object has to say so after the reset.
    g_last_phase = PHASE_KIND_OBJECT;
    opt_gcc_version = c.given;
    const std::string err = finalize();
    EXPECT_EQ(opt_gcc_version, c.settled) << c.given;
    EXPECT_EQ(has(err, "#10126"), c.warned) << err;
  }
  // Not given: the host compiler's version, unchecked.
  fresh_finalize_pass();
  g_last_phase = PHASE_KIND_OBJECT;
  finalize();
  // The expected value comes from the same function instead of a fixed number, so the test holds
  // with whatever compiler the host has.
  EXPECT_EQ(opt_gcc_version, td_gcc_version_number());
}

TEST(VerboseVersion, LineAndEndOfARunWithoutInputs) {
  // The real compiler is asked, so gcc must be on the PATH. Its answer goes into the middle of the
  // expected line and therefore must come back without a trailing newline.
  const std::string gcc = shell_output("gcc -dumpfullversion");
  fresh_finalize_pass();
  g_echo_request = 6;
  // One input is enough to make finalisation return after writing the line. The next block leaves
  // the count at zero and expects the process to exit with status 0 instead.
  g_input_count = 1;
  const std::string err = finalize();
  EXPECT_TRUE(has(err, "kvc version 2024.1.0 (gcc version " + gcc + " compatibility)\n")) << err;

  // Nothing to compile or link: the line is all the run does. Not the product: the release status.
  fresh_finalize_pass();
  g_echo_request = 6;
  opt_i_prod = 0;
  // The exit happens in a child process, so this one carries on with the next block. The last
  // argument is a regular expression, hence the escaped bracket.
  EXPECT_EXIT(drv_finalize_options(), testing::ExitedWithCode(0), "kvc version 2024.1.0 Beta \\(gcc");
  // A compatibility version outside the known range gives the line without it.
  fresh_finalize_pass();
  g_echo_request = 6;
  g_input_count = 1;
  opt_korva_freestanding = 1;
  opt_use_clang_env = 0;
  // Zero lies below the lower bound of 320. The newline directly after the version number in the
  // expected text is what proves that no bracketed part follows it.
  opt_gcc_version = 0;
  EXPECT_TRUE(has(finalize(), "kvc version 2024.1.0\n"));
}

TEST(Deprecated, QansiAndAnsiAlias) {
  fresh_finalize_pass();
  opt_Qansi = 1;
  // The check is called by itself rather than through finalize(), so the captured text holds the
  // output of this step alone.
  testing::internal::CaptureStderr();
  drv_check_ansi_alias();
  EXPECT_TRUE(has(testing::internal::GetCapturedStderr(),
                  "#10009: option '-Qansi' is deprecated; use '-ansi_alias' instead"));
  // The deprecated option turns the new one on only where the new one was not given. The next
  // block gives an explicit 0, which must survive, so the unset value of opt_ansi_alias has to
  // differ from 0.
  EXPECT_EQ(opt_ansi_alias, 1);

  fresh_finalize_pass();
  opt_Qansi = 1;
  opt_ansi_alias = 0;
  testing::internal::CaptureStderr();
  drv_check_ansi_alias();
  EXPECT_TRUE(has(testing::internal::GetCapturedStderr(),
                  "#10011: '-ansi_alias' takes precedence over deprecated '-Qansi'"));
  EXPECT_EQ(opt_ansi_alias, 0);
}

TEST(Dependencies, TakenOutOfThePreprocessorOptions) {
  fresh_finalize_pass();
  // "-MMD" sets both MD and MM and takes the file name after it, so "deps.d" lands in opt_MF.
  // "-MT" and "-MQ" take one operand each, while "-MP" and "-MG" take none. The closing "-MF" has
  // no operand: it is still removed, must not read past the end of the list, and leaves opt_MF at
  // "deps.d".
  for (const char* item : {"-DX", "-MMD", "deps.d", "-MT", "tgt", "-MQ", "q", "-MP", "-MG", "-Iinc", "-MF"})
    av_push(&g_tool_options_cpp, item, INPUT_KIND_ARG);
  drv_take_dependency_options();
  // What is not a dependency option keeps its relative order, and operands such as "tgt" must not
  // stay behind as stray items.
  EXPECT_EQ(items_of(g_tool_options_cpp), (strings{"-DX", "-Iinc"}));
  EXPECT_STREQ(opt_MF, "deps.d");
  EXPECT_EQ(opt_MD, 1);
  EXPECT_EQ(opt_MM, 1);
  EXPECT_EQ(items_of(opt_MT), strings{"tgt"});
  EXPECT_EQ(items_of(opt_MQ), strings{"q"});
  EXPECT_EQ(opt_MP, 1);
  EXPECT_EQ(opt_MG, 1);
}

TEST(Endian, OptionsWithoutTheirPurpose) {
  fresh_finalize_pass();
  g_platform_mask |= 1;
  opt_pe_default_epilog = du_strdup("e");
  opt_swap_pointers = 1;
  opt_use_decl_byte_order = 1;
  opt_little_endian_defaultlibs = 1;
  testing::internal::CaptureStderr();
  drv_check_endian_options();
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_TRUE(has(err, "#10135: '-pe-default-epilog' has no effect without '-big-endian' or '-little-endian' specified")) << err;
  EXPECT_TRUE(has(err, "'-swap-pointers' has no effect")) << err;
  EXPECT_TRUE(has(err, "'-use-decl-byte-order' has no effect")) << err;
  EXPECT_TRUE(has(err, "#10134: '-little-endian-defaultlibs' has no effect without '-symcheck' specified")) << err;
  // An option without effect is also dropped, to null for a text and to 0 for a switch, so later
  // steps see it as not given. For '-little-endian-defaultlibs' only the warning is checked.
  EXPECT_EQ(opt_pe_default_epilog, nullptr);
  EXPECT_EQ(opt_swap_pointers, 0);
  EXPECT_EQ(opt_use_decl_byte_order, 0);

  // Nothing given: nothing to warn about.
  fresh_finalize_pass();
  // The platform bit is set here too, so the silence comes from the absence of options and not
  // from the bit being missing.
  g_platform_mask |= 1;
  testing::internal::CaptureStderr();
  drv_check_endian_options();
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");

  fresh_finalize_pass();
  g_platform_mask |= 1;
  // An explicit 0 changes the reason reported: #10133 names '-no-pe-files', where the first block,
  // which leaves opt_pe_files alone, gets #10135 about the missing endian option.
  opt_pe_files = 0;  // "no-pe-files"
  opt_pe_default_prolog = du_strdup("p");
  testing::internal::CaptureStderr();
  drv_check_endian_options();
  EXPECT_TRUE(has(testing::internal::GetCapturedStderr(),
                  "#10133: '-pe-default-prolog' has no effect; '-no-pe-files' specified"));
  EXPECT_EQ(opt_pe_default_prolog, nullptr);
}

// Fake ldd answering an old C library, and a fake gcc whose "--print-file-name" answers the
// archives made here.
struct probe_tools {
  scratch_dir dir;
  // Copied into a string before the constructor body changes PATH, because setenv may invalidate
  // the pointer that getenv returned. An unset PATH is held as an empty text.
  std::string saved_path = std::getenv("PATH") != nullptr ? std::getenv("PATH") : "";
  probe_tools(const std::string& libc_symbols, bool with_ssp) {
    dir.script("ldd", "#!/bin/sh\necho 'ldd (fake) 2.3'\n");
    // The archives have to be built before PATH changes at the end of the constructor.
    // make_archive runs gcc through the shell, and the fake gcc can only answer file-name queries,
    // not compile.
    make_archive("libc.a", libc_symbols);
    if (with_ssp) make_archive("libssp.a", "int __stack_chk_fail;");
    // The script strips "--print-file-name=" from its first argument and looks for the rest in
    // this directory. For a missing library it prints the bare name, as the real gcc does, so
    // without libssp.a the probe gets "libssp.a" back instead of a path.
    dir.script("gcc", "#!/bin/sh\nf=\"" + dir.path + "/${1#--print-file-name=}\"\n"
                      "if [ -e \"$f\" ]; then echo \"$f\"; else echo \"${1#--print-file-name=}\"; fi\n");
    // The directory goes in front, so the fake ldd and gcc are found first, while tools that are
    // not faked, such as nm, still come from the saved PATH.
    setenv("PATH", (dir.path + ":" + saved_path).c_str(), 1);
  }
  // Restores PATH at the end of each row, so the next row's constructor compiles its archives with
  // the real gcc again.
  ~probe_tools() { setenv("PATH", saved_path.c_str(), 1); }
  void make_archive(const std::string& name, const std::string& source) {
    // An empty source still compiles to an object without symbols, so libc.a exists in each row
    // and only its symbol table differs.
    const std::string c = dir.write(name + ".c", source + "\n");
    shell_output("cd " + dir.path + " && gcc -c -o " + name + ".o " + c + " && ar rc " + name + " " + name + ".o");
  }
};

TEST(StackProtector, KindsOfRuntime) {
  // The probe is told apart by symbols. A definition of __stack_chk_fail in libc.a gives kind 2,
  // and a __stack_chk_guard beside it gives 3. If libc.a merely refers to the function, an
  // existing libssp.a gives 4, and without one the result falls back to 2. A plain int is enough
  // as a definition, because the archive is only inspected and not linked into a program.
  const struct {
    const char* what;
    int32_t protector;
    std::string libc;
    bool ssp;
    int32_t kind;
  } cases[] = {
      {"none asked", 1, "", false, 0},
      {"the strong kinds need nothing", 2, "", false, 1},
      {"the C library's", 4, "int __stack_chk_fail;", false, 2},
      {"with its guard", 4, "int __stack_chk_fail; int __stack_chk_guard;", false, 3},
      {"libssp when the C library only calls it", 4, "extern void __stack_chk_fail(void); void f(void) { __stack_chk_fail(); }", true, 4},
      {"no libssp", 4, "extern void __stack_chk_fail(void); void f(void) { __stack_chk_fail(); }", false, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    probe_tools tools(c.libc, c.ssp);
    fresh_finalize_pass();
    // Bare tool names are looked up on the PATH, which makes gcc and ldd resolve to the fakes
    // while nm is the host's. They are set after the reset so that it cannot undo them.
    opt_gcc_name = du_strdup("gcc");
    g_ldd_tool = du_strdup("ldd");
    g_nm_tool = du_strdup("nm");
    opt_fstack_protector = c.protector;
    drv_probe_stack_protector();
    EXPECT_EQ(g_stack_protector_kind, c.kind);
  }
}

TEST(Guide, LevelsFromEachOther) {
  // Here -1 means not given. In the first row the general level 2 fills vec and data, while par
  // keeps its own 1. In the second no general level is given: guide takes 3, the largest of the
  // given ones, and par, left out, becomes 0 rather than 3. With nothing given, all four stay at
  // -1 and the last phase stays the link.
  const struct {
    int32_t guide, vec, par, data;
    std::vector<int32_t> settled;  // guide, vec, par, data
  } cases[] = {
      {2, -1, 1, -1, {2, 2, 1, 2}},
      {-1, 3, -1, 1, {3, 3, 0, 1}},
      {-1, -1, -1, -1, {-1, -1, -1, -1}},
  };
  for (const auto& c : cases) {
    fresh_finalize_pass();
    opt_guide = c.guide;
    opt_guide_vec = c.vec;
    opt_guide_par = c.par;
    opt_guide_data_trans = c.data;
    drv_settle_guide_levels();
    EXPECT_EQ(std::vector<int32_t>({opt_guide, opt_guide_vec, opt_guide_par, opt_guide_data_trans}),
              c.settled);
    // A guide without IPO stops at the object.
    EXPECT_EQ(g_last_phase, c.settled[0] != -1 ? PHASE_KIND_OBJECT : PHASE_KIND_LINK);
  }
}

TEST(Finalize, DiagnosticListOrder) {
  fresh_finalize_pass();
  g_last_phase = PHASE_KIND_OBJECT;
  opt_Wall = 3;
  opt_vec_report_level = 1;
  opt_par_report_level = 1;
  opt_openmp_report_level = 1;
  // This item is in the list before finalisation runs, yet it is expected last. The entries
  // derived from the report levels and from -Wall must therefore be put in front of what the
  // command line gave, not appended.
  av_push(&opt_diag_enable_disable, "E:10000", INPUT_KIND_ARG);
  finalize();
  EXPECT_EQ(items_of(opt_diag_enable_disable),
            (strings{"E:openmp", "E:par", "E:vec", "E:level3", "E:10000"}));

  fresh_finalize_pass();
  g_last_phase = PHASE_KIND_OBJECT;
  // Level 0 is a setting of its own and yields "D:warn", where level 3 above yields "E:level3".
  // opt_Werror_all feeds a different list, opt_diag_error, and adds two items to it.
  opt_Wall = 0;
  opt_Werror_all = 1;
  finalize();
  EXPECT_EQ(items_of(opt_diag_enable_disable), strings{"D:warn"});
  EXPECT_EQ(items_of(opt_diag_error), (strings{"warn", "all"}));
}

TEST(Finalize, IpoForALinkOfObjects) {
  scratch_dir dir;
  fresh_finalize_pass();
  g_last_phase = PHASE_KIND_LINK;
  opt_no_ipo = 0;
  // With "x.o" at index 0 these become entries 1 to 3. All three go in as other files, so the
  // change of "b.o" to an object can only come from finalisation.
  for (const char* item : {"-object_path_lto", "lto.o", "b.o"})
    av_push(&g_link_inputs, item, INPUT_KIND_OTHER_FILE);
  finalize();
  EXPECT_EQ(opt_ipo_wp, 1);
  // The fresh pass cleared this flag, so the 1 shows that finalisation switched IPO on by itself,
  // without an option asking for it.
  EXPECT_EQ(g_ipo_forced, 1);
  EXPECT_EQ(g_link_inputs.kinds[3], INPUT_KIND_OBJECT);
  // The operand of "-object_path_lto" is not an object of the link.
  EXPECT_EQ(g_link_inputs.kinds[2], INPUT_KIND_OTHER_FILE);
}

TEST(Finalize, ThreadChecking) {
  fresh_finalize_pass();
  // Ending at the assembly stands for "-S", which brings in #10167 beside the two messages about
  // optimisation and debug information. None of the three ends the run, since finalize() returns
  // with the text.
  g_last_phase = PHASE_KIND_ASSEMBLY;
  g_thread_tool_mode = THREAD_TOOL_MODE_KIND_ASSURE;
  opt_O = OPT_LEVEL_KIND_O2;
  const std::string err = finalize();
  EXPECT_TRUE(has(err, "#10164: thread checking compilation disables optimization")) << err;
  EXPECT_TRUE(has(err, "#10165: thread checking compilation enables debug information")) << err;
  EXPECT_TRUE(has(err, "#10167: combination of -morvet -S is invalid")) << err;
  EXPECT_EQ(opt_g, 1);
}

TEST(Finalize, ConflictsThatEndTheRun) {
  // Each row sets up one conflict on an otherwise fresh pass. "except alone" fails because leaving
  // the model out means fast, so it clashes just as the explicit value 3 does in the row before.
  // The -MMD row shows that this option alone does not count as the dependency output that -MG
  // needs. The messages are used as regular expressions and hold no character that needs escaping.
  const struct {
    const char* what;
    std::function<void()> set;
    const char* message;
  } cases[] = {
      {"fp-model with mieee-fp", [] { opt_fp_model = 1; opt_mieee_fp = 1; },
       "use of '-fp-model <arg>' option along with a floating point precision option not supported"},
      {"fast with except", [] { opt_fp_model = 3; opt_fp_model_except = 7; },
       "-fp-model fast and -fp-model except are conflicting options"},
      {"except alone", [] { opt_fp_model_except = 7; },
       "-fp-model except conflicts with the default -fp-model fast option"},
      {"-MF", [] { opt_MF = du_strdup("d.d"); }, "dependency generation to a file requires dependency option"},
      {"-MG", [] { opt_MG = 1; }, "generated includes dependency info requires dependency option"},
      {"-MG on a compile with -MMD", [] { opt_MMD = 1; opt_MG = 1; },
       "generated includes dependency info requires dependency option"},
      {"-MP", [] { opt_MP = 1; }, "generated phony dependency info requires dependency option"},
      {"-MT", [] { av_push(&opt_MT, "t", INPUT_KIND_ARG); }, "target dependency info requires dependency option"},
      {"-MQ", [] { av_push(&opt_MQ, "t", INPUT_KIND_ARG); }, "quoted target dependency info requires dependency option"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fresh_finalize_pass();
    g_last_phase = PHASE_KIND_OBJECT;
    // Runs in this process, after the reset; the child that EXPECT_EXIT starts sees the settings,
    // and the next row's reset clears them again.
    c.set();
    EXPECT_EXIT(drv_finalize_options(), testing::ExitedWithCode(1), c.message);
  }
  // With dependency output the dependency options are fine.
  fresh_finalize_pass();
  g_last_phase = PHASE_KIND_OBJECT;
  opt_MD = 1;
  opt_MF = du_strdup("d.d");
  opt_MP = 1;
  // No assertion follows because returning is the result: a conflict would end the whole test
  // program here.
  finalize();
}

TEST(Finalize, OldLinkerForTheLargeCodeModels) {
  fresh_finalize_pass();
  g_last_phase = PHASE_KIND_OBJECT;
  opt_mcmodel = 4;
  opt_pic_requested = 1;
  // The linker version is given by option, so the outcome depends on this text and not on the
  // binutils of the host. The second block differs only in the version, which pins the warning to
  // it.
  opt_i_ld_version = du_strdup("2.16");
  EXPECT_TRUE(has(finalize(), "#10307: -mcmodel option is incompatible with version of binutils installed"));
  fresh_finalize_pass();
  g_last_phase = PHASE_KIND_OBJECT;
  opt_mcmodel = 4;
  opt_pic_requested = 1;
  opt_i_ld_version = du_strdup("2.40");
  EXPECT_FALSE(has(finalize(), "#10307"));
}

TEST(Finalize, CodeGenerationKeywords) {
  fresh_finalize_pass();
  g_last_phase = PHASE_KIND_OBJECT;
  opt_falign_functions = 32;
  g_diag_power = 1;
  opt_falign_loops = 16;
  // The percentage counts only together with this flag. The second block gives 40 without it, and
  // finalisation puts opt_fnsplit back to -1 and writes no keyword.
  opt_fnsplit_given = 1;
  opt_fnsplit = 40;
  opt_mstringop_strategy = 2;
  // The sense is inverted on the way to the back end: 1 here becomes
  // "opt_ciscize_indirect_branch=false".
  opt_mindirect_branch_register = 1;
  opt_mindirect_branch = 4;
  opt_mfunction_return = 1;
  opt_mconditional_branch = 7;
  opt_mstringop_inline_threshold = 128;
  opt_fstack_protector = 3;
  // Zero is a given value and still produces "jump_padding_control=0". Left unset, as in the
  // second block, the option produces nothing.
  opt_mbranches_within_32B_boundaries = 0;
  finalize();
  // The whole list is compared, so both the order of the keywords and the absence of further ones
  // are part of the expectation.
  EXPECT_EQ(items_of(g_codegen_options),
            (strings{"function_alignment=32", "check_power_pitfalls=default",
                     "function_loops_alignment=16", "split_function_if_prob=40",
                     "memcall_lower_method=stores", "opt_ciscize_indirect_branch=false",
                     "indirect_branch=thunk", "function_return=keep",
                     "conditional_branch=all-fix-cmov", "memcall_inline_threshold=128",
                     "gs_compatibility=vc08", "jump_padding_control=0"}));
  // "fnsplit" not given: no split keyword.
  fresh_finalize_pass();
  g_last_phase = PHASE_KIND_OBJECT;
  opt_fnsplit = 40;
  finalize();
  EXPECT_EQ(opt_fnsplit, -1);
  EXPECT_EQ(items_of(g_codegen_options), strings{});
}

TEST(Finalize, ProcessorMacros) {
  fresh_finalize_pass();
  g_last_phase = PHASE_KIND_OBJECT;
  g_cpu_march_name = du_strdup("vurn-avx2");
  finalize();
  // Checked first, because the loop below would pass on an empty list.
  ASSERT_GT(g_cpu_macros.count, 0u);
  // Searching backwards from position 0 can match only at the very start, so this is a prefix
  // test.
  for (const std::string& m : items_of(g_cpu_macros)) EXPECT_EQ(m.rfind("-D", 0), 0u) << m;
  g_cpu_march_name = nullptr;
}

// The feature options act on the processor's features before its macros are chosen, in both
// families: a macro never promises a feature that the front end was told to leave out, and the
// processor's own name macros stay. Features the processor tables do not know add no macro.
TEST(Finalize, ProcessorMacrosFollowTheFeatureOptions) {
  struct macro_case {
    const char* what;
    driver_family_kind family;
    const char* march;
    const char* x;
    strings features;  // opt_m in the LLVM family, g_cpu_feature_options in the classic one
    strings present;
    strings absent;
  };
  // Removing a feature also removes what is built on it: "-avx" takes AVX2, FMA and F16C along but
  // leaves SSE4.2 and POPCNT. Adding works the other way and brings in what is needed, so "+avx2"
  // alone also defines __AVX__. The LLVM rows use signed names, while the classic row spells the
  // removal "no-avx2".
  const macro_case cases[] = {
      {"no-avx2 with -march", DRIVER_FAMILY_KIND_LLVM, "vurn-avx2", nullptr, {"-avx2"},
       {"-D__AVX__", "-D__FMA__", "-D__vurn_avx2"}, {"-D__AVX2__"}},
      {"no-avx takes what is built on it", DRIVER_FAMILY_KIND_LLVM, "vurn-avx2", nullptr, {"-avx"},
       {"-D__SSE4_2__", "-D__POPCNT__"}, {"-D__AVX__", "-D__AVX2__", "-D__FMA__", "-D__F16C__"}},
      {"no-avx512f on an AVX-512 processor", DRIVER_FAMILY_KIND_LLVM, "vendrasil-avx512", nullptr,
       {"-avx512f"}, {"-D__AVX2__", "-D__vendrasil_avx512"},
       {"-D__AVX512F__", "-D__AVX512DQ__", "-D__AVX512BW__", "-D__AVX512VL__", "-D__AVX512CD__"}},
      {"no-fma with -x", DRIVER_FAMILY_KIND_LLVM, nullptr, "gorvantil", {"-fma"},
       {"-D__AVX2__", "-D__gorvantil"}, {"-D__FMA__"}},
      {"no-sse4.2 on a suite processor", DRIVER_FAMILY_KIND_LLVM, "vurn-avx2", nullptr, {"-sse4.2"},
       {"-D__SSE4_1__"}, {"-D__SSE4_2__", "-D__AVX__", "-D__AVX2__"}},
      {"the last form of a feature counts", DRIVER_FAMILY_KIND_LLVM, "marovesk", nullptr,
       {"+avx2", "+retpoline-indirect-calls"}, {"-D__AVX2__", "-D__AVX__"}, {}},
      {"features without a processor", DRIVER_FAMILY_KIND_LLVM, nullptr, nullptr, {"+avx2"},
       {"-D__AVX2__", "-D__AVX__"}, {"-D__AVX512F__"}},
      {"classic family", DRIVER_FAMILY_KIND_CLASSIC, "vurn-avx2", nullptr, {"no-avx2"},
       {"-D__AVX__", "-D__vurn_avx2"}, {"-D__AVX2__"}},
  };
  for (const macro_case& c : cases) {
    fresh_finalize_pass();
    // The family decides which list finalisation reads the features from, so it is set before they
    // are pushed and has to match the list chosen below.
    g_driver_family = c.family;
    g_last_phase = PHASE_KIND_OBJECT;
    g_cpu_march_name = c.march != nullptr ? du_strdup(c.march) : nullptr;
    g_cpu_x_name = c.x != nullptr ? du_strdup(c.x) : nullptr;
    for (const std::string& f : c.features)
      av_push(c.family == DRIVER_FAMILY_KIND_LLVM ? &opt_m : &g_cpu_feature_options, du_strdup(f.c_str()),
              INPUT_KIND_ARG);
    finalize();
    // Whole items are compared, so "-D__AVX2__" cannot pass for "-D__AVX__".
    const strings macros = items_of(g_cpu_macros);
    for (const std::string& m : c.present)
      EXPECT_NE(std::find(macros.begin(), macros.end(), m), macros.end()) << c.what << ": " << m;
    for (const std::string& m : c.absent)
      EXPECT_EQ(std::find(macros.begin(), macros.end(), m), macros.end()) << c.what << ": " << m;
  }
  g_cpu_march_name = nullptr;
  g_cpu_x_name = nullptr;
  av_free(&opt_m);
  // The last row leaves the classic family set; the LLVM family is put back because the "-Fa" case
  // of the next test depends on it.
  g_driver_family = DRIVER_FAMILY_KIND_LLVM;
}

TEST(Finalize, UseAsmSnapshotAfterEveryStep) {
  // "-Fa" in the LLVM family and "-fno-integrated-as" set use-asm late in finalisation: the
  // snapshot the compile loop restores must hold it.
  fresh_finalize_pass();
  g_last_phase = PHASE_KIND_OBJECT;
  opt_Fa_kind = OUTPUT_NAME_KIND_UNNAMED;
  finalize();
  EXPECT_EQ(opt_use_asm, 1);
  EXPECT_EQ(g_use_asm_saved, 1);

  fresh_finalize_pass();
  g_last_phase = PHASE_KIND_OBJECT;
  opt_fintegrated_as = 0;
  finalize();
  // Compared with the live option rather than with 1: what matters is that the snapshot was taken
  // after the last change to it.
  EXPECT_EQ(g_use_asm_saved, opt_use_asm);
}

// Finalisation installs the assemble step of the pass's choice; choosing GNU as later (the
// compile loop does for a preprocessed assembler input of a SPIR target) and installing again
// replaces it.
TEST(Finalize, AssembleStepOfThePass) {
  struct step_case {
    const char* what;
    // 255 marks an option that was not given and must lead to the same step as an explicit 1.
    uint8_t integrated_as;
    td_post_compile_fn step;
  };
  const step_case cases[] = {
      {"no choice", 255, td_assemble_integrated},
      {"integrated-as", 1, td_assemble_integrated},
      {"fno-integrated-as", 0, td_assemble_gnu_as},
  };
  for (const step_case& c : cases) {
    fresh_finalize_pass();
    g_last_phase = PHASE_KIND_OBJECT;
    opt_fintegrated_as = c.integrated_as;
    // Cleared so that a step installed by the previous row cannot satisfy the check.
    g_post_compile_step = nullptr;
    finalize();
    EXPECT_EQ(g_post_compile_step, c.step) << c.what;
    // The choice has to be made before installing, as the install call takes no argument and works
    // from it. In the last row GNU as is already in place, which shows that selecting and
    // installing it again does no harm.
    td_select_assembler(1);
    td_install_assembler();
    EXPECT_EQ(g_post_compile_step, td_assemble_gnu_as) << c.what;
  }
}

}  // namespace
