// The prescan classifiers over every spelling they know, the suffix tables under both suffix
// rules, the warning-level switch and the tool location beside the driver.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "driver.h"
#include "options/options.h"
#include "support/state.h"
#include "support/text.h"
#include "toolchain/host_defaults.h"
#include "toolchain/host_setup.h"
#include "toolchain/setup.h"

namespace {

// GoogleTest runs SetUp() once before the first test, so every test below starts from the state
// that drv_start_up("kvc") leaves. The tests then read and change driver globals directly, which
// is why they put back values such as the program name that another test may depend on.
class driver_env : public ::testing::Environment {
 public:
  // Runs once for the whole program, not before each test, so a global changed by one test stays
  // changed for the next.
  void SetUp() override { drv_start_up("kvc"); }
};
// The initializer runs during static initialization, so the environment is registered before the
// test runner starts. GoogleTest takes ownership of the object and deletes it, so it must come
// from new and must not be deleted here. The pointer itself is only there to hold the result of
// the call.
const auto* g_env = ::testing::AddGlobalTestEnvironment(new driver_env);

// One row is one call: fn(text) must return expected. The code has a meaning only within its own
// classifier, so 2 from one function is unrelated to 2 from another.
struct classify_case {
  int (*fn)(const char*);
  // Used only in the failure message, to show which classifier a row belongs to.
  const char* name;
  // Option text without its leading dash. It may be null, which the classifiers given a null row
  // must answer with 0.
  const char* text;
  int expected;
};

// Each classifier is called on its own, so one text can appear under two of them with different
// answers: "w1" gives 22 from hd_classify_w but 0 from hd_classify_diag_option, which takes only
// "w" and "w0" as 18.
TEST(host_defaults, classifiers) {
  // Near misses matter as much as matches. "i_cmplr=llvm2" gives 0, so the value must end where
  // the known word ends, and "i_offload-arch=Zvk" gives 0 although "zvk" and "ZVK" both give 1, so
  // mixed case is not folded. The logo rows hold for the driver name "kvc"; another name can swap
  // them.
  const classify_case cases[] = {
      {hd_classify_use_ld, "use_ld", "no-use-ld", 2},
      {hd_classify_use_ld, "use_ld", "use-ld", 1},
      {hd_classify_use_ld, "use_ld", "use-ld-", 0},
      {hd_classify_word_size, "word_size", "m64", 2},
      {hd_classify_word_size, "word_size", "Qm64", 2},
      {hd_classify_word_size, "word_size", "m32", 3},
      {hd_classify_word_size, "word_size", "Qm32", 3},
      {hd_classify_word_size, "word_size", "arch", 4},
      {hd_classify_word_size, "word_size", "i_zvk", 5},
      {hd_classify_word_size, "word_size", "m3", 0},
      {hd_classify_arch_name, "arch_name", "x86_64", 2},
      {hd_classify_arch_name, "arch_name", "i386", 3},
      {hd_classify_arch_name, "arch_name", nullptr, 0},
      {hd_classify_arch_name, "arch_name", "i686", 0},
      {hd_classify_cmplr, "cmplr", "i_cmplr=LLVM", 2},
      {hd_classify_cmplr, "cmplr", "i_cmplr:llvm", 2},
      {hd_classify_cmplr, "cmplr", "i_cmplrllvm", 2},
      {hd_classify_cmplr, "cmplr", "i_cmplr=il0", 1},
      {hd_classify_cmplr, "cmplr", "i_cmplr=IL0", 1},
      {hd_classify_cmplr, "cmplr", "i_cmplr=llvm2", 0},
      {hd_classify_offload_arch, "offload_arch", "i_offload-arch=zvk", 1},
      {hd_classify_offload_arch, "offload_arch", "Q_offload-arch:ZVK", 1},
      {hd_classify_offload_arch, "offload_arch", "i_offload-archzvk-avx512", 2},
      {hd_classify_offload_arch, "offload_arch", "i_offload-arch=Zvk", 0},
      {hd_classify_mno_sse, "mno_sse", "mno-sse", 1},
      {hd_classify_mno_sse, "mno_sse", "mno_sse", 1},
      {hd_classify_mno_sse, "mno_sse", nullptr, 0},
      {hd_classify_logo, "logo", "nologo", 1},
      {hd_classify_logo, "logo", "V", 2},
      {hd_classify_logo, "logo", "QV", 0},
      {hd_classify_offload_option, "offload_option", "offload-option,mic,compiler,x", 1},
      {hd_classify_offload_option, "offload_option", "qoffload-option", 1},
      {hd_classify_offload_option, "offload_option", "Qoffload-option", 1},
      {hd_classify_offload, "offload", "offload", 1},
      {hd_classify_offload, "offload", "qoffload", 1},
      {hd_classify_offload, "offload", "offload=mandatory", 2},
      {hd_classify_offload, "offload", "qoffload=none", 2},
      {hd_classify_offload, "offload", "offload-option=x", 0},
      {hd_classify_offload, "offload", "offload_x", 0},
      {hd_classify_no_offload, "no_offload", "no-offload", 1},
      {hd_classify_no_offload, "no_offload", "qno-offload", 1},
      {hd_classify_no_offload, "no_offload", "offload-", 1},
      {hd_classify_no_offload, "no_offload", "offload", 0},
      {hd_classify_offload_unique_string, "unique", "Q_offload-unique-string=a", 1},
      {hd_classify_offload_unique_string, "unique", "i_offload-unique-string", 1},
      {hd_classify_offload_unique_string, "unique", "offload-unique-string", 0},
      {hd_classify_mcu, "mcu", "march=mcu", 1},
      {hd_classify_mcu, "mcu", "mmcu", 1},
      {hd_classify_mcu, "mcu", "mkvmcu", 1},
      {hd_classify_mcu, "mcu", "march=mcu2", 0},
      {hd_classify_softcore_rev, "softcore", "march=r1", 1},
      {hd_classify_softcore_rev, "softcore", "march=tarq2", 1},
      {hd_classify_softcore_rev, "softcore", "march=tarq2r1", 1},
      {hd_classify_softcore_rev, "softcore", "march=r2", 2},
      {hd_classify_softcore_rev, "softcore", "march=tarq2r2", 2},
      {hd_classify_softcore_rev, "softcore", "march=r3", 0},
      {hd_classify_check_pointers, "check_pointers", "check-pointers=rw", 1},
      {hd_classify_check_pointers, "check_pointers", "check-pointers-sw", 1},
      {hd_classify_check_pointers, "check_pointers", "check-undimensioned-arrays", 1},
      {hd_classify_check_pointers, "check_pointers", "check-uninit", 0},
      {hd_classify_perf_lib, "perf_lib", "xardel", 1},
      {hd_classify_perf_lib, "perf_lib", "xardel=crypto", 1},
      {hd_classify_perf_lib, "perf_lib", "xardel-link=static", 0},
      {hd_classify_perf_lib, "perf_lib", "xardel_link=static", 0},
      {hd_classify_perf_lib, "perf_lib", "qxardel", 1},
      {hd_classify_perf_lib, "perf_lib", "qxardel-link=static", 0},
      {hd_classify_perf_lib, "perf_lib", "qxardel_link", 0},
      {hd_classify_perf_lib, "perf_lib", "qx", 0},
      {hd_classify_parallel, "parallel", "Qparallel", 1},
      {hd_classify_parallel, "parallel", "Qpar-threshold", 1},
      {hd_classify_parallel, "parallel", "parallel-source-info", 1},
      {hd_classify_parallel, "parallel", "qparallel", 0},
      {hd_classify_openmp, "openmp", "Qopenmp", 1},
      {hd_classify_openmp, "openmp", "qopenmp-simd", 1},
      {hd_classify_openmp, "openmp", "openmp", 1},
      {hd_classify_openmp, "openmp", "fopenmp", 1},
      {hd_classify_openmp, "openmp", "qopt-matmul", 1},
      {hd_classify_openmp, "openmp", "Qopt-matmul", 1},
      {hd_classify_openmp, "openmp", "opt-matmul", 1},
      {hd_classify_openmp, "openmp", "opt-matmul-", 0},
      {hd_classify_w, "w", "w1", 22},
      {hd_classify_w, "w", "W1", 0},
      {hd_classify_diag_option, "diag", "diag-enable=1", 1},
      {hd_classify_diag_option, "diag", "diag-disable:2", 2},
      {hd_classify_diag_option, "diag", "wd1234", 3},
      {hd_classify_diag_option, "diag", "diag-error=3", 4},
      {hd_classify_diag_option, "diag", "we1234", 5},
      {hd_classify_diag_option, "diag", "diag-warning=3", 6},
      {hd_classify_diag_option, "diag", "ww1", 7},
      {hd_classify_diag_option, "diag", "diag-remark=1", 8},
      {hd_classify_diag_option, "diag", "wr1", 9},
      {hd_classify_diag_option, "diag", "diag-id-numbers", 10},
      {hd_classify_diag_option, "diag", "no-diag-id-numbers", 11},
      {hd_classify_diag_option, "diag", "diag-file=x", 12},
      {hd_classify_diag_option, "diag", "diag-file-append=x", 13},
      {hd_classify_diag_option, "diag", "diag-message-catalog", 14},
      {hd_classify_diag_option, "diag", "no-diag-message-catalog", 15},
      {hd_classify_diag_option, "diag", "diag-verbose", 16},
      {hd_classify_diag_option, "diag", "no-diag-verbose", 17},
      {hd_classify_diag_option, "diag", "w", 18},
      {hd_classify_diag_option, "diag", "w0", 18},
      {hd_classify_diag_option, "diag", "w1", 0},
      {hd_classify_diag_option, "diag", "Wremarks", 20},
      {hd_classify_diag_option, "diag", "Wdeprecated", 21},
      {hd_classify_freestanding_os, "freestanding", "korva-freestanding-target-os=linux", 2},
      {hd_classify_freestanding_os, "freestanding", "korva-freestanding-target-os:freebsd", 8},
      {hd_classify_freestanding_os, "freestanding", "korva-freestanding-target-oslinux", 2},
      {hd_classify_freestanding_os, "freestanding", "korva-freestanding-target-os=Linux", 0},
      {hd_classify_echo_request, "echo", "#", 1},
      {hd_classify_echo_request, "echo", "dryrun", 1},
      {hd_classify_echo_request, "echo", "#x", 2},
      {hd_classify_echo_request, "echo", "v", 3},
      {hd_classify_echo_request, "echo", "###", 0},
      {hd_classify_mathlib_post, "mathlib", "no-i_libkvmf-post", 1},
      {hd_classify_mathlib_post, "mathlib", "i_libkvmf-post", 2},
      {hd_classify_rnglib_post, "rnglib", "no-i_libkvrng-post", 1},
      {hd_classify_rnglib_post, "rnglib", "i_libkvrng-post", 2},
      {hd_classify_quimbrel_option, "quimbrel", "qquimbrel", 1},
      {hd_classify_quimbrel_option, "quimbrel", "qllvm", 1},
      {hd_classify_quimbrel_option, "quimbrel", "qno-quimbrel", 2},
      {hd_classify_quimbrel_option, "quimbrel", "qno-llvm", 2},
      {hd_classify_quimbrel_option, "quimbrel", "qquimbrel-diag", 3},
      {hd_classify_quimbrel_option, "quimbrel", "qno-llvm-diag", 4},
      {hd_classify_quimbrel_option, "quimbrel", "qllvm-quiet", 5},
      {hd_classify_quimbrel_option, "quimbrel", "qno-quimbrel-quiet", 6},
      {hd_classify_quimbrel_option, "quimbrel", "qno-llvm-quiet", 6},
      {hd_classify_quimbrel_option, "quimbrel", "qquimbrel-quiet-", 0},
      {hd_classify_sycl_option, "sycl", "fsycl", 1},
      {hd_classify_sycl_option, "sycl", "no-fsycl", 2},
      {hd_classify_sycl_option, "sycl", "fvexlpp", 3},
      {hd_classify_sycl_option, "sycl", "no-fvexlpp", 4},
      {hd_classify_sycl_option, "sycl", "fsycl-targets=spir64", 0},
      {hd_classify_sycl_targets, "sycl_targets", "fsycl-targets=spir64", 1},
      {hd_classify_diag_show_option, "show", "fdiagnostics-show-option", 1},
      {hd_classify_diag_show_option, "show", "fno-diagnostics-show-option", 2},
  };
  for (const classify_case& c : cases) {
    // EXPECT lets the loop go on after a mismatch, so one run reports each wrong row. The
    // conditional prints a readable word for the rows whose text is null.
    EXPECT_EQ(c.fn(c.text), c.expected) << c.name << " " << (c.text ? c.text : "(null)");
  }
}

// The same two spellings as in the table, with the answers swapped: under "kvc" the text "V" gives
// 2 and "QV" gives 0, while under "kvc-cl" it is "QV" that gives 2.
TEST(host_defaults, logo_by_driver_name) {
  char* saved = g_program_name;
  g_program_name = du_strdup("kvc-cl");
  // Cleared first, so that the value 1 checked below can only come from the calls made in this
  // test.
  g_fe_verbose_logo = 0;
  EXPECT_EQ(hd_classify_logo("V"), 0);
  EXPECT_EQ(hd_classify_logo("QV"), 2);
  // The classifier has a side effect besides its return code: recognising the option also raises
  // this flag.
  EXPECT_EQ(g_fe_verbose_logo, 1);
  EXPECT_EQ(hd_classify_logo("nologo"), 1);
  // The classifier table expects the answers for the original name, so the name must go back
  // whatever order the tests run in. The checks above are EXPECT, not ASSERT, so this line is
  // reached even when one fails.
  g_program_name = saved;
}

// These options change globals during the call instead of returning a code, so the checks read the
// globals. The calls build on each other: the phase left by one is the starting point of the next,
// and reordering them changes what is tested.
TEST(host_defaults, preprocess_options_apply_at_once) {
  opt_EP = 0;
  opt_Kcxx = 0;
  // An unset phase must not count as an earlier stop, or the first "P" would be ignored.
  g_last_phase = PHASE_KIND_UNSET;
  hd_classify_preprocess_option("P");
  EXPECT_EQ(g_last_phase, PHASE_KIND_PREPROCESS_FILE);
  hd_classify_preprocess_option("E");
  EXPECT_EQ(g_last_phase, PHASE_KIND_PREPROCESS);
  hd_classify_preprocess_option("P");  // the earliest stop wins
  EXPECT_EQ(g_last_phase, PHASE_KIND_PREPROCESS);
  // Starts again from a late phase to show that "P" does move the stop forward when the current
  // one is later than its own.
  g_last_phase = PHASE_KIND_LINK;
  hd_classify_preprocess_option("P");
  EXPECT_EQ(g_last_phase, PHASE_KIND_PREPROCESS_FILE);
  hd_classify_preprocess_option("EP");
  EXPECT_EQ(opt_EP, 1);
  hd_classify_preprocess_option("Kc++eh");
  EXPECT_EQ(opt_Kcxx, 2);
  // Cleared between the two spellings; otherwise the 2 left by "Kc++eh" would satisfy the check
  // for "Kc++" even if that call did nothing.
  opt_Kcxx = 0;
  hd_classify_preprocess_option("Kc++");
  EXPECT_EQ(opt_Kcxx, 2);
  // "Ex" must not be taken as "E" by its first letter. The phase is still the one set by the last
  // "P", and a match with "E" would have moved it to PHASE_KIND_PREPROCESS, as shown earlier.
  hd_classify_preprocess_option("Ex");
  EXPECT_EQ(g_last_phase, PHASE_KIND_PREPROCESS_FILE);
  opt_EP = 0;
  opt_Kcxx = 0;
  g_last_phase = PHASE_KIND_LINK;
}

// The answer is only yes or no, so two plain lists are enough and the text itself serves as the
// failure message.
TEST(host_defaults, biendian_spellings) {
  const char* yes[] = {"big-endian", "little-endian", "little-endian-defaultlibs", "endian=big",
                       "endian=little", "add-response-file-dependencies",
                       "dynamic-loader-data-init", "dynamic-runtime-data-init",
                       "no-be-opt-variables", "qenable-biendian-extended-cxx",
                       "no-runtime-data-init", "no-default-pe-dir-rule", "normal-pe-files",
                       "param-byte-order=legacy", "pe-file-prefix=x", "promote-varargs-to-64bit",
                       "resolve-byte-order-mismatch", "size-llp64", "static-data-init",
                       "no-swap-pointers", "swap-pointers-", "symcheck", "Wformat-ios",
                       "Wformat-ictypes", "Wformat-pointer-x", "fxray", "use_decl_byte_order",
                       "use-decl-byte-order"};
  for (const char* t : yes) EXPECT_EQ(hd_classify_biendian_option(t), 1) << t;
  // Each is close to an accepted spelling: a trailing dash is refused on "big-endian-" although
  // "swap-pointers-" is accepted with one, "endian" lacks its value, and "fxray-instrument" shows
  // that "fxray" does not match as a mere prefix.
  const char* no[] = {"big-endian-", "endian", "normal-pe-files-", "pe", "fxray-instrument"};
  for (const char* t : no) EXPECT_EQ(hd_classify_biendian_option(t), 0) << t;
}

// Source suffixes are checked under both case rules, then assembler suffixes under two targets,
// since their meaning changes with the target.
TEST(host_defaults, suffix_tables) {
  struct suffix_case {
    // Copied into g_exact_suffix_case before the call: 1 compares the suffix with its case, 0
    // ignores case.
    uint8_t exact;
    const char* path;
    int known;
    input_kind kind;
  };
  // The case rule can change the language, not just the match: "a.C" is C++ when exact and C when
  // not, while "a.CPP" is unknown when exact and C++ when not. In "dir.c/a" the dot belongs to the
  // directory, so the file has no suffix.
  const suffix_case cases[] = {
      {1, "a.c", 1, INPUT_KIND_C},          {1, "a.C", 1, INPUT_KIND_CXX},
      {0, "a.C", 1, INPUT_KIND_C},          {0, "a.CPP", 1, INPUT_KIND_CXX},
      {1, "a.CPP", 0, INPUT_KIND_ARG},      {1, "a.cxx", 1, INPUT_KIND_CXX},
      {1, "a.cpp", 1, INPUT_KIND_CXX},      {1, "a.cc", 1, INPUT_KIND_CXX},
      {1, "a.c++", 1, INPUT_KIND_CXX},      {1, "a.cp", 1, INPUT_KIND_CXX},
      {1, "a.i", 1, INPUT_KIND_C_PREPROCESSED}, {1, "a.ii", 1, INPUT_KIND_CXX_PREPROCESSED},
      {1, "a.bc", 1, INPUT_KIND_BITCODE},   {1, "a.ll", 1, INPUT_KIND_BITCODE},
      {1, "a.h", 1, INPUT_KIND_C_HEADER},   {1, "a.f", 1, INPUT_KIND_FORTRAN_FIXED},
      {1, "a.ftn", 1, INPUT_KIND_FORTRAN_FIXED}, {1, "a.for", 1, INPUT_KIND_FORTRAN_FIXED},
      {1, "a.f90", 1, INPUT_KIND_FORTRAN_FREE}, {1, "a.F95", 0, INPUT_KIND_ARG},
      {1, "a.txt", 0, INPUT_KIND_ARG},      {1, "dir.c/a", 0, INPUT_KIND_ARG},
  };
  const uint8_t saved = g_exact_suffix_case;
  for (const suffix_case& c : cases) {
    g_exact_suffix_case = c.exact;
    // Seeded with a kind that no row expects, so the second check proves that the function writes
    // the kind even when it returns 0, where it must store INPUT_KIND_ARG.
    input_kind kind = INPUT_KIND_OBJECT;
    // The unary plus promotes the uint8_t to int; without it the message would print a control
    // character instead of 0 or 1.
    EXPECT_EQ(hd_source_suffix_kind(c.path, &kind), c.known) << c.path << " exact " << +c.exact;
    EXPECT_EQ(kind, c.kind) << c.path << " exact " << +c.exact;
  }

  td_init_target(TARGET_KIND_LINUX);
  struct asm_case {
    const char* path;
    int known;
    input_kind kind;
  };
  // Here the case of the letter separates "a.s" from "a.S", and the latter is the kind marked CPP.
  const asm_case linux_cases[] = {{"a.s", 1, INPUT_KIND_ASM},
                                  {"a.S", 1, INPUT_KIND_ASM_CPP},
                                  {"a.asm", 0, INPUT_KIND_ARG}};
  for (const asm_case& c : linux_cases) {
    input_kind kind = INPUT_KIND_OBJECT;
    EXPECT_EQ(hd_asm_suffix_kind(c.path, &kind), c.known) << c.path;
    EXPECT_EQ(kind, c.kind) << c.path;
  }
  td_init_target(TARGET_KIND_WINDOWS);
  // On this target "a.asm" is known in either case, and "a.s" changes from INPUT_KIND_ASM to
  // INPUT_KIND_ASM_CPP.
  const asm_case windows_cases[] = {{"a.asm", 1, INPUT_KIND_ASM},
                                    {"a.ASM", 1, INPUT_KIND_ASM},
                                    {"a.s", 1, INPUT_KIND_ASM_CPP}};
  for (const asm_case& c : windows_cases) {
    input_kind kind = INPUT_KIND_OBJECT;
    EXPECT_EQ(hd_asm_suffix_kind(c.path, &kind), c.known) << c.path;
    EXPECT_EQ(kind, c.kind) << c.path;
  }
  // Puts the Linux target back, so that the Windows choice does not leak into tests that run
  // later.
  td_init_target(TARGET_KIND_LINUX);
  g_exact_suffix_case = saved;
}

TEST(host_defaults, warning_level_switch) {
  // Only the two ends of the range add a switch: 0 adds "-w" and 3 adds "-r". Levels -1, 1 and 2
  // are valid but must leave the list empty.
  const std::pair<int, std::vector<std::string>> cases[] = {
      {0, {"-w"}}, {-1, {}}, {1, {}}, {2, {}}, {3, {"-r"}}};
  for (const auto& [level, expected] : cases) {
    argvec v{};
    hd_warning_level_switch(&v, level);
    // Copying into strings makes the comparison go by text instead of by pointer. With a count of
    // 0 the range is empty and got stays empty.
    std::vector<std::string> got(v.items, v.items + v.count);
    EXPECT_EQ(got, expected) << level;
    av_free(&v);
  }
  // The statement runs in a child process, so the exit with status 1 does not end the test run.
  // Level 4 is the first one past the accepted range. The pattern is matched against stderr and
  // stops at "line", so it does not depend on the line number in the message.
  EXPECT_EXIT(
      {
        argvec v{};
        hd_warning_level_switch(&v, 4);
      },
      ::testing::ExitedWithCode(1), "internal error: Assertion failed \\(hostdep, line");
}

// Three rounds share one temporary tree, each calling hd_host_defaults() and then
// hd_locate_tools(): front end beside the driver, front end in bin/compiler, and KV_USE_PATH set.
// Each round relies on the files made by the one before.
TEST(host_defaults, host_defaults_and_tool_location) {
  EXPECT_EQ(hd_host_defaults(), TARGET_KIND_LINUX);
  EXPECT_STREQ(g_frontend_tool, "clang");
  EXPECT_STREQ(g_backend_tool, "clang");
  EXPECT_STREQ(g_self_check_suffix, "_check");

  // A driver directory holding the front end, with no bin/compiler beside it.
  char tmpl[] = "/tmp/kvc-hd-XXXXXX";
  // mkdtemp() writes the final name over the X characters, so the template must be a writable
  // array and root may be copied from it only after the call. ASSERT stops the test here, since
  // the later shell commands need a real directory.
  ASSERT_NE(mkdtemp(tmpl), nullptr);
  const std::string root = tmpl;
  const std::string bin = root + "/bin";
  ASSERT_EQ(system(("mkdir -p " + bin + " && touch " + bin + "/clang").c_str()), 0);
  char* saved_bin = g_bin_dir;
  // Points the driver directory at the temporary tree, so the search cannot find tools of the
  // machine running the test.
  g_bin_dir = du_strdup(bin.c_str());

  // The variable may be inherited from the calling shell, and the last round shows that it would
  // leave the front end directory null.
  unsetenv("KV_USE_PATH");
  hd_host_defaults();
  hd_locate_tools();
  // Because both globals hold the same address, code that frees or replaces one of them affects
  // the other.
  EXPECT_EQ(g_frontend_dir, g_bin_dir);  // the very pointer, not a copy
  EXPECT_EQ(g_drelmask_dir, nullptr);

  // A bin/compiler directory wins, as a copy; a directory already set stays.
  ASSERT_EQ(system(("mkdir -p " + root + "/bin/compiler && touch " + root +
                    "/bin/compiler/clang").c_str()), 0);
  // Needed before locating again: hd_locate_tools() keeps a directory that is already set, so the
  // front end directory from the first round has to be cleared for the new one to be found.
  hd_host_defaults();
  char fixed[] = "/fixed";
  // Set between the two calls on purpose: earlier, the defaults could overwrite it, and later, the
  // search would already have filled it.
  g_backend_dir = fixed;
  hd_locate_tools();
  ASSERT_NE(g_frontend_dir, nullptr);
  // Compared by text, since this directory is a string of its own, while the check on the back end
  // below compares addresses to show that the preset pointer was left alone.
  EXPECT_EQ(std::string(g_frontend_dir), root + "/bin/compiler");
  EXPECT_NE(g_frontend_dir, g_bin_dir);
  EXPECT_EQ(g_backend_dir, fixed);

  // The files in bin/compiler still exist, so a null front end directory below is due to the
  // variable alone and not to a failed search.
  setenv("KV_USE_PATH", "1", 1);
  hd_host_defaults();
  hd_locate_tools();
  EXPECT_EQ(g_frontend_dir, nullptr);
  ASSERT_NE(g_backend_dir, nullptr);  // KV_USE_PATH affects only the front end
  unsetenv("KV_USE_PATH");

  // Restored before the tree is removed, so the driver directory does not go on naming a deleted
  // path.
  g_bin_dir = saved_bin;
  ASSERT_EQ(system(("rm -rf " + root).c_str()), 0);
}

}  // namespace
