// The device link of offload passes: which device libraries a target takes and how they are found,
// the post-link and translator arguments, the device compiler's options, the per-target option
// pairs, the two link stages, the tool sequence of the SPIR-V pipeline, and the wrapping of images.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "cmdline/cmdline.h"
#include "commands/cc1.h"
#include "driver/recorded_tools.h"
#include "driver/settings_fixture.h"
#include "options/inputs.h"
#include "options/offload.h"
#include "options/options.h"
#include "pipeline/device_link.h"
#include "pipeline/link_entry.h"
#include "pipeline/pass.h"
#include "support/run.h"
#include "support/state.h"
#include "support/temp.h"
#include "support/text.h"
#include "toolchain/host_setup.h"
#include "toolchain/install_roots.h"
#include "toolchain/setup.h"

namespace {

// The pointer is never read. It only gives the registration call a place at namespace scope, so
// the environment is known before main runs the tests. GoogleTest owns the object and deletes it,
// so nothing here may free it.
const auto* g_env = ::testing::AddGlobalTestEnvironment(new driver_env);

// device_pass stores this as the host triple and the wrapper checks build their "-host=" item from
// it, so both sides change together.
constexpr const char* k_host = "x86_64-unknown-linux-gnu";

// Every item gets the same kind. A list that needs a mixture is patched afterwards through kinds,
// as pass() does for "-lfoo". For option lists the items alternate between a target and its option
// string, so the count must be even.
argvec vec(std::initializer_list<const char*> items, input_kind kind = INPUT_KIND_DRIVER_OPTION) {
  argvec v{};
  for (const char* item : items) av_push(&v, item, kind);
  return v;
}

// A device pass of the LLVM family for the offload target entry ("sycl-<triple>" or
// "openmp-<triple>"), with every list the device link reads empty.
void device_pass(const char* entry) {
  // The reset comes first, because everything below writes into the settings of the new pass.
  fresh_pass(DRIVER_FAMILY_KIND_LLVM);
  g_pass_state = PASS_STATE_KIND_DEVICE;
  av_push(&g_offload_targets, entry, INPUT_KIND_DRIVER_OPTION);
  // The triple is parsed from the entry without its prefix, so "sycl-spir64-unknown-unknown" gives
  // the target spir64-unknown-unknown. The prefix is then no longer in the parsed text, which is
  // why the offload kind is taken from the whole entry, and after the parse that fills g_target.
  cmdl_parse_triple(du_strip_offload_prefix(entry), &g_target);
  g_target.offload_kind = du_offload_kind(entry);
  // g_offload_targets is not in this list, because it has just received the entry. Tests that need
  // contents in one of these lists must fill it after calling device_pass, or it is emptied here.
  for (argvec* v : {&g_openmp_split_targets, &g_xsycl_backend_opts, &g_xsycl_linker_opts,
                    &g_xopenmp_backend_opts, &g_xopenmp_linker_opts, &g_static_lib_file_tables,
                    &g_spirv_device_outputs, &g_host_bundle_pairs, &g_link_inputs, &g_linker_list,
                    &opt_foffload_static_lib, &g_device_wrapper_objects, &g_link_codegen_options})
    av_free(v);
  g_offload_wrapper_jobs.clear();
  g_host_triple = du_strdup(k_host);
  g_echo_mode = ECHO_MODE_KIND_RUN;
}

TEST(drv_target_opts_for, pairs_that_apply_to_the_triple) {
  // The items are pairs of target and options. "EmPtY" applies to every triple, and the words keep
  // the order of the pairs: spir64-unknown-unknown takes the first pair and then the second,
  // giving -a, "b c", -x, -y. Quotes keep "b c" together as one word, and the double blank between
  // -x and -y makes no empty word.
  argvec pairs = vec({"EmPtY", "-a \"b c\"", "spir64-unknown-unknown", "-x  -y", "spir64_gen-unknown-unknown",
                      "-gen", "spir64", "-bare"});
  struct opts_case {
    const char* triple;
    strings words;
  };
  const opts_case cases[] = {
      {"spir64-unknown-unknown", {"-a", "b c", "-x", "-y"}},
      {"spir64_gen-unknown-unknown", {"-a", "b c", "-gen"}},
      // A bare arch has no OS: it matches only the bare pair.
      {"spir64", {"-a", "b c", "-bare"}},
      {"x86_64-unknown-linux-gnu", {"-a", "b c"}},
  };
  for (const opts_case& c : cases) {
    target_triple triple{};
    cmdl_parse_triple(c.triple, &triple);
    argvec words{};
    drv_target_opts_for(&words, &pairs, &triple);
    EXPECT_EQ(items_of(words), c.words) << c.triple;
  }
}

// The masks add up from bits: 1 takes the math libraries without "fp64" in their names, 2 the fp64
// ones, and 4 the libc group. So 7 gives the eight math names followed by the three libc names.
// The comparison is ordered, so a change in the sequence of the libraries fails as well as a
// missing one.
TEST(drv_chosen_device_libs, the_options_select_by_kind) {
  const strings sycl_math = {"libsycl-complex", "libsycl-complex-fp64", "libsycl-cmath",
                             "libsycl-cmath-fp64", "libsycl-fallback-complex",
                             "libsycl-fallback-complex-fp64", "libsycl-fallback-cmath",
                             "libsycl-fallback-cmath-fp64"};
  const strings sycl_libc = {"libsycl-crt", "libsycl-fallback-cassert", "libsycl-fallback-cstring"};
  const strings sycl_itt = {"libsycl-itt-user-wrappers", "libsycl-itt-compiler-wrappers",
                            "libsycl-itt-stubs"};
  const strings omp_itt = {"libomp-itt-user-wrappers", "libomp-itt-compiler-wrappers", "libomp-itt-stubs"};
  const strings omp_libc = {"libomp-glibc", "libomp-fallback-cassert", "libomp-fallback-cstring"};
  // Joins the groups in the order given, which has to be the order in which the driver names them:
  // for OpenMP the run-time or Fortran library, then libc, then the itt group.
  const auto cat = [](std::initializer_list<strings> parts) {
    strings all;
    for (const strings& p : parts) all.insert(all.end(), p.begin(), p.end());
    return all;
  };
  struct lib_case {
    const char* what;
    const char* entry;
    int32_t sycl_mask;
    int32_t omp_mask;
    // The value 255 does not act alike for the three switches. For instrument and fortran it adds
    // nothing, while for opencl it leaves libomp-spirvdevicertl in, and only 0 takes that one out.
    // The itt group depends on instrument for SYCL alone: the OpenMP cases have it with 255 and
    // with 0.
    uint8_t instrument;
    uint8_t fortran;
    uint8_t opencl;
    bool no_offload_targets;
    strings names;
  };
  const lib_case cases[] = {
      {"sycl default", "sycl-spir64-unknown-unknown", 7, 7, 255, 255, 255, false, cat({sycl_math, sycl_libc})},
      {"sycl libc only", "sycl-spir64-unknown-unknown", 4, 7, 255, 255, 255, false, sycl_libc},
      {"sycl fp32 only", "sycl-spir64-unknown-unknown", 1, 7, 255, 255, 255, false,
       {"libsycl-complex", "libsycl-cmath", "libsycl-fallback-complex", "libsycl-fallback-cmath"}},
      {"sycl fp64 only", "sycl-spir64-unknown-unknown", 2, 7, 255, 255, 255, false,
       {"libsycl-complex-fp64", "libsycl-cmath-fp64", "libsycl-fallback-complex-fp64",
        "libsycl-fallback-cmath-fp64"}},
      {"sycl instrumented", "sycl-spir64-unknown-unknown", 4, 7, 1, 255, 255, false, cat({sycl_libc, sycl_itt})},
      {"sycl ignores the openmp mask", "sycl-spir64-unknown-unknown", 4, 0, 255, 255, 255, false, sycl_libc},
      {"openmp libc", "openmp-spir64", 7, 4, 255, 255, 255, false,
       cat({{"libomp-spirvdevicertl"}, omp_libc, omp_itt})},
      {"openmp fortran and no run-time", "openmp-spir64", 7, 4, 255, 1, 0, false,
       cat({{"libfortran-target"}, omp_libc, omp_itt})},
      {"openmp nothing but what is always taken", "openmp-spir64", 7, 0, 0, 0, 255, false,
       cat({{"libomp-spirvdevicertl"}, omp_itt})},
      {"not SPIR-V", "openmp-x86_64-unknown-linux-gnu", 7, 7, 1, 1, 1, false, {}},
      {"no offload targets", "sycl-spir64-unknown-unknown", 7, 7, 1, 1, 1, true, {}},
  };
  for (const lib_case& c : cases) {
    device_pass(c.entry);
    opt_fsycl_device_lib = c.sycl_mask;
    opt_device_math_lib = c.omp_mask;
    opt_fsycl_instrument_device_code = c.instrument;
    opt_i_fortran_target_lib = c.fortran;
    opt_i_opencl_target_lib = c.opencl;
    // The list is emptied after device_pass has set a SPIR-V target, so the empty result comes
    // from the missing offload targets and not from the target's kind.
    if (c.no_offload_targets) av_free(&g_offload_targets);
    const std::vector<const char*> chosen = drv_chosen_device_libs();
    EXPECT_EQ(strings(chosen.begin(), chosen.end()), c.names) << c.what;
  }
}

// The installed bundled objects of the device libraries are unbundled for the target; an
// uninstalled one is left out.
TEST(drv_add_device_libs, unbundled_from_the_installation) {
  tool_recorder rec;
  const std::string dir = rec.dir.path;
  rec.tool("bin/compiler/clang-offload-bundler");
  std::filesystem::create_directories(dir + "/lib");
  std::filesystem::create_directories(dir + "/opt/compiler/lib");
  std::filesystem::create_directories(dir + "/vq");
  rec.dir.write("lib/libsycl-crt.o", "bundle");
  // The two libraries lie in different folders, so the test covers both places that are searched:
  // the lib folder next to bin, and opt/compiler/lib.
  rec.dir.write("opt/compiler/lib/libsycl-fallback-cassert.o", "bundle");
  // The directories are named from the driver's own.
  const std::string crt = dir + "/bin/../lib/libsycl-crt.o";
  const std::string cassert = dir + "/bin/../opt/compiler/lib/libsycl-fallback-cassert.o";
  // Found beside the driver first.
  rec.dir.write("opt/compiler/lib/libsycl-crt.o", "second copy");

  device_pass("sycl-spir64-unknown-unknown");
  g_bin_dir = du_strdup((dir + "/bin").c_str());
  // Mask 4 chooses three libraries: crt, cassert and cstring. No file was written for cstring, so
  // two objects and two bundler runs are expected.
  opt_fsycl_device_lib = 4;
  argvec x{};
  drv_add_device_libs(&x);
  ASSERT_EQ(x.count, 2u);
  const std::string crt_part = x.items[0];
  const std::string cassert_part = x.items[1];
  // The name of an unbundled part ends in the library's own file name. drv_move_device_lib_items
  // is later tested on names of this form, so the two have to stay in step.
  EXPECT_NE(crt_part.find("-libsycl-crt.o"), std::string::npos) << crt_part;
  EXPECT_NE(cassert_part.find("-libsycl-fallback-cassert.o"), std::string::npos) << cassert_part;
  EXPECT_EQ(x.kinds[0], INPUT_KIND_OBJECT);
  const std::vector<recorded_run> runs = rec.runs();
  ASSERT_EQ(runs.size(), 2u);
  const std::string base = std::string("-base-temp-dir=") + hu_temp_dir();
  EXPECT_EQ(runs[0].items, (strings{"-allow-missing-bundles", "-type=o", "-targets=sycl-spir64-unknown-unknown",
                                    "-input=" + crt, "-output=" + crt_part, "-unbundle", base}));
  EXPECT_EQ(runs[1].items[3], "-input=" + cassert);

  // The numeric library's device part, linked statically.
  rec.clear();
  av_free(&x);
  // With mask 0 no SYCL library is chosen, so whatever reaches the list now comes from the numeric
  // library.
  opt_fsycl_device_lib = 0;
  opt_vequan = 3;
  g_vequan_lib_dir = du_strdup((dir + "/vq").c_str());
  // Both rounds append to the same list. One item and one bundler run at the end mean that only
  // one of the two settings adds the archive, which is unbundled as type "a" instead of "o".
  for (const uint8_t is_static : {0, 1}) {
    opt_static = is_static;
    drv_add_device_libs(&x);
  }
  ASSERT_EQ(x.count, 1u);
  EXPECT_NE(std::string(x.items[0]).find("-libvequan_sycl.a"), std::string::npos) << x.items[0];
  const std::vector<recorded_run> vq = rec.runs();
  ASSERT_EQ(vq.size(), 1u);
  EXPECT_EQ(vq[0].items[1], "-type=a");
  EXPECT_EQ(vq[0].items[3], "-input=" + dir + "/vq/libvequan_sycl.a");
  g_vequan_lib_dir = nullptr;
  opt_vequan = 0;
}

// For SYCL the split number picks the option: 4 gives -split=kernel, 3 gives -split=source, and 1
// and 2 give none. With 1 the tool is asked for --ir-output-only in place of the two symbol
// options. OpenMP does not look at that number: its CPU case has 4 and still gets no -split.
TEST(drv_post_link_args, by_target_kind_split_and_level) {
  struct post_case {
    const char* what;
    const char* entry;
    int32_t split;
    // Read for OpenMP only. "all" or the target's own name turns the split on, another target's
    // name does not ("spir64_gen" for spir64), and a name given twice still yields one
    // -split=kernel.
    std::initializer_list<const char*> split_targets;
    uint8_t simd;
    uint8_t dead_args;
    // A level of 0 is not the same as OPT_LEVEL_KIND_O0: 0 ends in -O2, while the named level ends
    // in -O0. OPT_LEVEL_KIND_OX also becomes -O2.
    int32_t level;
    strings args;
  };
  const post_case cases[] = {
      {"sycl per kernel", "sycl-spir64-unknown-unknown", 4, {}, 255, 255, 0,
       {"-split=kernel", "-spec-const=native", "-symbols", "-emit-exported-symbols", "-split-esimd",
        "-lower-esimd", "-device-globals", "-O2"}},
      {"sycl split off", "sycl-spir64-unknown-unknown", 1, {}, 255, 1, OPT_LEVEL_KIND_O1,
       {"-emit-param-info", "-spec-const=native", "--ir-output-only", "-split-esimd", "-lower-esimd",
        "-device-globals", "-O1"}},
      {"sycl per source", "sycl-spir64-unknown-unknown", 3, {}, 255, 255, OPT_LEVEL_KIND_OX,
       {"-split=source", "-spec-const=native", "-symbols", "-emit-exported-symbols", "-split-esimd",
        "-lower-esimd", "-device-globals", "-O2"}},
      {"sycl gpu", "sycl-spir64_gen-unknown-unknown", 2, {}, 255, 255, OPT_LEVEL_KIND_O0,
       {"-symbols", "-emit-exported-symbols", "-split-esimd", "-lower-esimd", "-device-globals", "-O0"}},
      {"openmp split for all", "openmp-spir64", 0, {"all"}, 1, 255, OPT_LEVEL_KIND_O3,
       {"-split=kernel", "--ompoffload-link-entries", "--ompoffload-sort-entries",
        "--ompoffload-make-globals-static", "--ompoffload-explicit-simd", "-spec-const=native", "-symbols",
        "-emit-exported-symbols", "-device-globals", "-O3"}},
      {"openmp split named once", "openmp-spir64", 0, {"spir64", "spir64"}, 255, 255, OPT_LEVEL_KIND_O2,
       {"-split=kernel", "--ompoffload-link-entries", "--ompoffload-sort-entries",
        "--ompoffload-make-globals-static", "-spec-const=native", "-symbols", "-emit-exported-symbols",
        "-device-globals", "-O2"}},
      {"openmp split of another target", "openmp-spir64", 0, {"spir64_gen"}, 255, 255, 0,
       {"--ompoffload-link-entries", "--ompoffload-sort-entries", "--ompoffload-make-globals-static",
        "-spec-const=native", "-symbols", "-emit-exported-symbols", "-device-globals", "-O2"}},
      {"openmp cpu, no split", "openmp-spir64_x86_64", 4, {}, 255, 255, 0,
       {"--ompoffload-link-entries", "--ompoffload-sort-entries", "--ompoffload-make-globals-static",
        "--ir-output-only", "-device-globals", "-O2"}},
  };
  for (const post_case& c : cases) {
    device_pass(c.entry);
    opt_fsycl_device_code_split = c.split;
    // Set after device_pass, which empties this list.
    g_openmp_split_targets = vec(c.split_targets);
    opt_fopenmp_target_simd = c.simd;
    opt_fsycl_dead_args_optimization = c.dead_args;
    opt_O = c.level;
    argvec p{};
    drv_post_link_args(&p);
    EXPECT_EQ(items_of(p), c.args) << c.what;
  }
}

TEST(drv_translator_args, extensions_and_intrinsics) {
  for (const uint8_t simd : {255, 1}) {
    for (const char* entry : {"sycl-spir64-unknown-unknown", "openmp-spir64"}) {
      device_pass(entry);
      opt_fopenmp_target_simd = simd;
      argvec t{};
      drv_translator_args(&t);
      // Fatal on purpose: the checks below index items up to 4 and would read past the end of a
      // shorter list.
      ASSERT_EQ(t.count, 5u);
      EXPECT_EQ(items_of(t)[0], "-spirv-max-version=1.3");
      EXPECT_EQ(items_of(t)[3], g_target.offload_kind == OFFLOAD_KIND_SYCL
                                    ? "-spirv-allow-unknown-intrinsics=llvm.ostvik."
                                    : "-spirv-allow-unknown-intrinsics");
      const std::string ext = t.items[4];
      // Searching backwards from position 0 can match only at the start, so this tests for a
      // prefix. The 11 characters cut off below are "-spirv-ext=", which leaves "-all" as the
      // first name, and it is counted in the totals of 46 and 47.
      ASSERT_EQ(ext.rfind("-spirv-ext=-all,", 0), 0u);
      std::vector<std::string> names;
      for (std::string_view n : du_split_at(std::string_view(ext).substr(11), ',')) names.emplace_back(n);
      EXPECT_EQ(names.size(), simd == 1 ? 46u : 47u) << entry;
      // Explicit SIMD code drops exactly this extension, which is the difference between 47 and 46
      // names.
      EXPECT_EQ(std::count(names.begin(), names.end(), "+SPV_KORVA_optnone"), simd == 1 ? 0 : 1);
      // The non-semantic-info extension comes twice, the second time just before the last entry.
      EXPECT_EQ(std::count(names.begin(), names.end(), "+SPV_KHR_non_semantic_info"), 2);
      EXPECT_EQ(names[names.size() - 2], "+SPV_KHR_non_semantic_info");
      EXPECT_EQ(names.back(), "+SPV_KORVA_debug_module");
    }
  }
}

// The same options take three shapes. A spir64 target gets them as separate items, a GPU target as
// one string after "-options", and the CPU target as one string joined to "--bo=". Some belong to
// certain targets: the buffer option appears for OpenMP but not for SYCL, -vc-codegen is absent
// from the OpenMP CPU case, and the -grenvo_opts string appears for GPU targets only.
TEST(drv_device_compile_opts, per_target_form) {
  struct opts_case {
    const char* what;
    const char* entry;
    uint8_t debug;
    bool o0_given;
    const char* backend;
    int32_t buffers;
    uint8_t simd;
    uint8_t fast;
    strings opts;
  };
  const opts_case cases[] = {
      {"nothing", "openmp-spir64", 0, false, nullptr, 0, 255, 0, {}},
      {"sycl spir64 takes the items", "sycl-spir64-unknown-unknown", 1, true, nullptr, 2, 1, 1,
       {"-g", "-cl-opt-disable"}},
      {"openmp spir64", "openmp-spir64", 1, false, nullptr, 2, 1, 1,
       {"-g", "-cl-korva-greater-than-4GB-buffer-required", "-vc-codegen"}},
      {"openmp gpu", "openmp-spir64_gen", 0, false, nullptr, 0, 255, 0,
       {"-options", "-cl-take-global-address -cl-match-sincospi"}},
      {"openmp gpu without sincospi matching", "openmp-spir64_gen", 1, false, "-cl-no-match-sincospi", 0, 1,
       1,
       {"-options", "-g -cl-take-global-address -vc-codegen -grenvo_opts "
                    "'PartitionUnit=1,SubroutineThreshold=50000'"}},
      {"sycl gpu", "sycl-spir64_gen-unknown-unknown", 1, true, nullptr, 2, 1, 1,
       {"-options", "-g -cl-opt-disable -grenvo_opts 'PartitionUnit=1,SubroutineThreshold=50000'"}},
      {"openmp cpu", "openmp-spir64_x86_64", 1, true, nullptr, 2, 1, 1,
       {"--bo=-g -cl-opt-disable -cl-korva-greater-than-4GB-buffer-required"}},
  };
  for (const opts_case& c : cases) {
    device_pass(c.entry);
    opt_g = c.debug;
    // The level is O0 in every case, so -cl-opt-disable depends on g_opt_level_given alone:
    // "openmp spir64" has the level without the flag and goes without the option.
    opt_O = OPT_LEVEL_KIND_O0;
    g_opt_level_given = c.o0_given;
    // The user's "-cl-no-match-sincospi" is looked up in the backend options of the target, and
    // finding it keeps the driver from adding its own "-cl-match-sincospi".
    if (c.backend != nullptr) g_xopenmp_backend_opts = vec({"EmPtY", c.backend});
    opt_fopenmp_target_buffers = c.buffers;
    opt_fopenmp_target_simd = c.simd;
    opt_ftarget_compile_fast = c.fast;
    argvec a{};
    drv_device_compile_opts(&a);
    EXPECT_EQ(items_of(a), c.opts) << c.what;
  }
}

TEST(drv_move_items, device_libraries_and_static_library_tables) {
  device_pass("sycl-spir64-unknown-unknown");
  g_static_lib_file_tables = vec({"/t/kvc_table1.txt"}, INPUT_KIND_OTHER_FILE);
  // Only the entry with "@" names a static library table: what follows the "@" equals the item in
  // g_static_lib_file_tables. The run-time and Fortran libraries carry library names too, but they
  // are not among the items that drv_move_device_lib_items takes.
  argvec l = vec({"a.bc", "/t/kvc_1-libsycl-crt.o", "/t/kvc_2-libsycl-cmath.o", "@/t/kvc_table1.txt",
                  "/t/kvc_3-libomp-spirvdevicertl.o", "/t/kvc_4-libfortran-target.o",
                  "/t/kvc_5-libomp-itt-stubs.o", "b.bc"},
                 INPUT_KIND_OTHER_FILE);
  argvec z{};
  drv_move_matching_items(&l, &z);
  EXPECT_EQ(items_of(z), strings{"@/t/kvc_table1.txt"});
  drv_move_device_lib_items(&l, &z);
  EXPECT_EQ(items_of(z), (strings{"@/t/kvc_table1.txt", "/t/kvc_1-libsycl-crt.o", "/t/kvc_2-libsycl-cmath.o",
                                  "/t/kvc_5-libomp-itt-stubs.o"}));
  // The items went in as INPUT_KIND_OTHER_FILE, so the move also changes their kind.
  for (uint32_t i = 0; i < z.count; i++) EXPECT_EQ(z.kinds[i], INPUT_KIND_OBJECT);
  // What stays keeps its order, with the gaps closed.
  EXPECT_EQ(items_of(l), (strings{"a.bc", "/t/kvc_3-libomp-spirvdevicertl.o", "/t/kvc_4-libfortran-target.o",
                                  "b.bc"}));
}

// An empty list must add no item at all, not a bare "-compile-opts=". The others are joined with
// single blanks and without quotes, so "-a" and "-b c" become "-link-opts=-a -b c" and the bounds
// between the words are lost.
TEST(drv_push_joined_option, one_item_or_none) {
  argvec w{};
  argvec none{};
  argvec two = vec({"-a", "-b c"});
  drv_push_joined_option(&w, "-compile-opts=", &none);
  drv_push_joined_option(&w, "-link-opts=", &two);
  EXPECT_EQ(items_of(w), strings{"-link-opts=-a -b c"});
}

// The host-dependence link sees the host parts and the pass's own inputs, without the program's
// output option; the pass's lists and output come back.
std::vector<strings> g_seen;
// Takes its copy while the link step runs, because the lists and opt_o are put back before the
// caller can look at them. The status 4 is there to be recognised when it comes back through
// drv_link_for_host_deps.
int recording_link_step() {
  g_seen = {items_of(g_link_inputs), items_of(g_linker_list), {str(opt_o)}};
  return 4;
}

TEST(drv_link_for_host_deps, host_side_link_and_restore) {
  device_pass("openmp-spir64");
  g_link_step = recording_link_step;
  // The pairs are an input and its host part. Both host parts lead the inputs of the link, the one
  // paired with "EmPtY" included.
  g_host_bundle_pairs = vec({"user.o", "/t/host-user.o", "EmPtY", "/t/host-src.o"}, INPUT_KIND_OBJECT);
  g_link_inputs = vec({"other.o", "/t/device.bc", "libx.a"}, INPUT_KIND_OBJECT);
  // The tagged input is the one the host link must not see; it is in the list again afterwards.
  g_link_inputs.tags[1] = 1;
  // Three spellings of the output option are dropped: with "-", "/" or nothing in front, in either
  // case, and with ":" or "=". "--output" must survive, so matching on the letters "out" alone
  // would take too much.
  g_linker_list = vec({"-out:prog", "/OUT=prog", "-lm", "out:prog", "--output"});
  opt_o = du_strdup("prog");
  EXPECT_EQ(drv_link_for_host_deps("/t/ldoffhostout"), 4);
  EXPECT_EQ(g_seen[0], (strings{"/t/host-user.o", "/t/host-src.o", "other.o", "libx.a"}));
  EXPECT_EQ(g_seen[1], (strings{"-lm", "--output"}));
  EXPECT_EQ(g_seen[2], strings{"/t/ldoffhostout"});
  EXPECT_EQ(items_of(g_link_inputs), (strings{"other.o", "/t/device.bc", "libx.a"}));
  EXPECT_EQ(g_linker_list.count, 5u);
  EXPECT_EQ(str(opt_o), "prog");
}

// The SPIR-V pipeline with recording tools in the installation's tool folder.
class SpirvPipeline : public ::testing::Test {
 protected:
  void SetUp() override {
    // These tools are found in the installation's folder, the two offline compilers below on PATH.
    // No device library is written to the scratch folder, so the bundler, though present, does not
    // show up in the expected tool sequences.
    for (const char* tool : {"clang-offload-bundler", "clang-offload-deps", "llvm-link", "clang-offload-wrapper",
                             "llc", "sycl-post-link", "file-table-tform", "llvm-foreach", "llvm-spirv"})
      rec_.tool(std::string("bin/compiler/") + tool);
    rec_.tool("path/opencl-aot");
    rec_.tool("path/pesmardol");
  }
  void pass(const char* entry) {
    device_pass(entry);
    g_bin_dir = du_strdup((rec_.dir.path + "/bin").c_str());
    opt_o = du_strdup("/t/device.o");
    // Pairs of a target and its device output. Only the pair whose key equals the text of g_target
    // may feed the link, so "/t/other.bc" must stay out of it.
    av_push(&g_spirv_device_outputs, g_target.text, INPUT_KIND_OTHER_FILE);
    av_push(&g_spirv_device_outputs, "/t/dev1.bc", INPUT_KIND_OTHER_FILE);
    av_push(&g_spirv_device_outputs, "openmp-other", INPUT_KIND_OTHER_FILE);
    av_push(&g_spirv_device_outputs, "/t/other.bc", INPUT_KIND_OTHER_FILE);
    // "/t/dev1.bc" is also a device output above, yet the first stage takes it once: its items
    // begin with "/t/dev1.bc" and "/t/obj.bc". The "EmPtY" entry is passed over.
    g_link_inputs = vec({"EmPtY", "/t/dev1.bc", "/t/obj.bc", "-lfoo"}, INPUT_KIND_OBJECT);
    g_link_inputs.kinds[3] = INPUT_KIND_DRIVER_OPTION;
    // A test may call pass() several times, and runs left from an earlier one would shift the
    // order and the counts.
    rec_.clear();
  }
  // The tools run, by base name.
  strings programs() const {
    strings out;
    for (const recorded_run& r : rec_.runs()) out.push_back(std::filesystem::path(r.program).filename());
    return out;
  }
  recorded_run run_of(const std::string& name, int nth = 0) const {
    for (const recorded_run& r : rec_.runs()) {
      // The count goes down only on a run whose name matches, since the right side is evaluated
      // after the left one holds. So nth counts from 0 among the runs of that tool, and 1 is its
      // second run.
      if (std::filesystem::path(r.program).filename() == name && nth-- == 0) return r;
    }
    // With too few runs the result is an empty record, so a caller that indexes its items needs
    // the run to have happened.
    return {};
  }

  tool_recorder rec_;
  // Must be declared after rec_: members are built in declaration order, and this one reads the
  // recorder's folder.
  path_led_by path_{rec_.dir.path + "/path"};
};

TEST_F(SpirvPipeline, SplitSyclImageIsWrappedAtOnce) {
  pass("sycl-spir64-unknown-unknown");
  opt_fsycl_device_code_split = 4;
  EXPECT_EQ(drv_link(), 0);
  // The split result is a table of images, not one file. It is handled by llvm-foreach between two
  // file-table-tform steps, and no llvm-spirv run is recorded, unlike in the unsplit case.
  EXPECT_EQ(programs(), (strings{"llvm-link", "llvm-link", "sycl-post-link", "file-table-tform", "llvm-foreach",
                                 "file-table-tform", "clang-offload-wrapper", "llc"}));
  // Stage one links the user code: the device output of the target and the pass's device code.
  const strings first = run_of("llvm-link").items;
  EXPECT_EQ(strings(first.begin(), first.begin() + 2), (strings{"/t/dev1.bc", "/t/obj.bc"}));
  const strings second = run_of("llvm-link", 1).items;
  EXPECT_EQ(second[0], "--only-needed");
  EXPECT_EQ(second[1], first[first.size() - 2]);  // stage one's output
  EXPECT_EQ(run_of("sycl-post-link").items[0], "-split=kernel");
  const strings wrapper = run_of("clang-offload-wrapper").items;
  const std::vector<std::string> tail(wrapper.end() - 5, wrapper.end());
  // The last of the five items is left out of the comparison. The target reads "spir64" although
  // the pass was set up for spir64-unknown-unknown.
  EXPECT_EQ(strings(tail.begin(), tail.end() - 1),
            (strings{"-batch", "-kind=sycl", std::string("-host=") + k_host, "-target=spir64"}));
  EXPECT_EQ(run_of("llc").items[2], "/t/device.o");
  // The wrapped object goes under the pass's own output name straight into the list of wrapper
  // objects, so nothing may be left in the queue to be wrapped a second time.
  EXPECT_EQ(items_of(g_device_wrapper_objects), strings{"/t/device.o"});
  EXPECT_TRUE(g_offload_wrapper_jobs.empty());
}

TEST_F(SpirvPipeline, UnsplitImageIsQueued) {
  pass("sycl-spir64-unknown-unknown");
  opt_fsycl_device_code_split = 1;
  // The job keeps the wrapper options of its own target: the SYCL lists, not the OpenMP ones.
  g_xsycl_backend_opts = vec({"spir64-unknown-unknown", "-foo bar", "spir64_gen-unknown-unknown", "-gen"});
  g_xsycl_linker_opts = vec({"EmPtY", "-lk"});
  g_xopenmp_backend_opts = vec({"EmPtY", "-omp"});
  EXPECT_EQ(drv_link(), 0);
  EXPECT_EQ(programs(), (strings{"llvm-link", "llvm-link", "sycl-post-link", "llvm-spirv"}));
  ASSERT_EQ(g_offload_wrapper_jobs.size(), 1u);
  EXPECT_EQ(g_offload_wrapper_jobs[0].kind, "sycl");
  EXPECT_EQ(g_offload_wrapper_jobs[0].target, "spir64");
  // The image in the queue is the translator's output file, which the later wrapping reads.
  EXPECT_EQ(run_of("llvm-spirv").items[2], g_offload_wrapper_jobs[0].image);
  EXPECT_EQ(g_offload_wrapper_jobs[0].options, (strings{"-compile-opts=-foo bar", "-link-opts=-lk"}));
  EXPECT_EQ(g_device_wrapper_objects.count, 0u);
}

TEST_F(SpirvPipeline, GpuImageGoesThroughTheOfflineCompiler) {
  pass("openmp-spir64_gen");
  // Both pairs apply to every target, so together they give -cl-no-match-sincospi, -x and again
  // -cl-no-match-sincospi.
  g_xopenmp_backend_opts = vec({"EmPtY", "-cl-no-match-sincospi -x", "EmPtY", "-cl-no-match-sincospi"});
  EXPECT_EQ(drv_link(), 0);
  EXPECT_EQ(programs(), (strings{"llvm-link", "llvm-link", "sycl-post-link", "llvm-spirv", "pesmardol",
                                 "pesmardol"}));
  const strings gpu = run_of("pesmardol", 1).items;
  // The compile options already answered the first "-cl-no-match-sincospi": only that one goes.
  EXPECT_EQ(strings(gpu.begin() + 6, gpu.end()),
            (strings{"-options", "-cl-take-global-address", "-x", "-cl-no-match-sincospi"}));
  ASSERT_EQ(g_offload_wrapper_jobs.size(), 1u);
  EXPECT_EQ(g_offload_wrapper_jobs[0].target, "spir64_gen");
}

TEST_F(SpirvPipeline, FailingStepEndsTheRun) {
  struct fail_case {
    const char* tool;
    const char* entry;
    // file-table-tform needs the split value 4 in the table below, since an unsplit image never
    // runs it and the failure would not occur.
    int32_t split;
    const char* message;
  };
  const fail_case cases[] = {
      {"bin/compiler/llvm-link", "sycl-spir64-unknown-unknown", 1, "error running 'llvm-link'"},
      {"bin/compiler/sycl-post-link", "sycl-spir64-unknown-unknown", 1, "error running 'sycl-post-link'"},
      {"bin/compiler/file-table-tform", "sycl-spir64-unknown-unknown", 4, "error running 'file-table-tform'"},
      {"bin/compiler/llvm-spirv", "sycl-spir64-unknown-unknown", 1, "error running 'llvm-spirv'"},
      {"path/opencl-aot", "openmp-spir64_x86_64", 1, "error running 'Offline Compiler'"},
      {"path/pesmardol", "openmp-spir64_gen", 1, "error running 'Offline Compiler'"},
  };
  for (const fail_case& c : cases) {
    pass(c.entry);
    opt_fsycl_device_code_split = c.split;
    rec_.set_status(rec_.dir.path + "/" + c.tool, 1);
    // The link runs in a child process, so its exit does not end the test and its changes to the
    // global state do not reach the next case.
    EXPECT_EXIT(drv_link(), ::testing::ExitedWithCode(1), c.message) << c.tool;
    // The status file would make the tool fail in later cases as well: llvm-link, for one, runs in
    // all of them, and its message would hide the expected one.
    std::filesystem::remove(rec_.dir.path + "/" + c.tool + ".status");
  }
  // The last step of a split image reports nothing itself: its status is the link's, and the
  // image is not wrapped.
  pass("sycl-spir64-unknown-unknown");
  opt_fsycl_device_code_split = 4;
  // The script opens each argument file and returns 3 only if it finds "-replace=" there. The
  // earlier file-table-tform step thus succeeds and only the last one fails.
  rec_.dir.script("bin/compiler/file-table-tform",
                  "for a; do case $a in @*) grep -q -- -replace= \"${a#@}\" && exit 3;; esac; done; exit 0");
  EXPECT_EQ(messages_of([] { EXPECT_EQ(drv_link(), 3); }), "");
  EXPECT_EQ(g_device_wrapper_objects.count, 0u);
  EXPECT_TRUE(g_offload_wrapper_jobs.empty());
}

// With offload static libraries the host side is linked first, the libraries' device dependencies
// collected from it, and the user code is only what the pass itself made; the libraries' tables
// join in the second stage.
int g_host_links = 0;
int counting_link_step() {
  ++g_host_links;
  return 0;
}

TEST_F(SpirvPipeline, StaticLibrariesAddTheirDependencies) {
  pass("openmp-spir64");
  g_link_step = counting_link_step;
  g_host_links = 0;
  opt_foffload_static_lib = vec({"/t/libdev.a"}, INPUT_KIND_LIBRARY);
  // A library's table lists its device files; the link reads it as an argument file.
  const std::string table = rec_.dir.write("tab.txt", "/t/from-table.bc\n");
  g_static_lib_file_tables = vec({table.c_str()}, INPUT_KIND_OTHER_FILE);
  av_push(&g_link_inputs, table.c_str(), INPUT_KIND_FILE_LIST);
  av_push(&g_link_inputs, "/t/mine.bc", INPUT_KIND_OBJECT);
  // The flag goes to the item pushed last, so "/t/mine.bc" counts as made by the driver.
  // "/t/obj.bc" has no such flag and is missing from the first stage.
  av_set_last_flag(&g_link_inputs, ITEM_FLAG_KIND_DRIVER_MADE);
  EXPECT_EQ(drv_link(), 0);
  EXPECT_EQ(g_host_links, 1);
  EXPECT_EQ(programs(), (strings{"clang-offload-deps", "llvm-link", "llvm-link", "sycl-post-link", "llvm-spirv"}));
  const strings deps = run_of("clang-offload-deps").items;
  ASSERT_EQ(deps.size(), 3u);
  EXPECT_EQ(deps[0], "-targets=openmp-spir64");
  const std::string deps_out = deps[1].substr(std::string("-outputs=").size());
  const strings first = run_of("llvm-link").items;
  // The dependency file written by clang-offload-deps closes the user code. The last three items,
  // which include the output, are left out of the comparison.
  EXPECT_EQ(strings(first.begin(), first.end() - 3), (strings{"/t/dev1.bc", "/t/mine.bc", deps_out}));
  const recorded_run second = run_of("llvm-link", 1);
  EXPECT_TRUE(second.argfile);
  // The first two items are "--only-needed" and the output of stage one. After them comes the
  // content of the table, not its name, because the tool reads the table as an argument file.
  EXPECT_EQ(strings(second.items.begin() + 2, second.items.end() - 3), strings{"/t/from-table.bc"});
}

TEST_F(SpirvPipeline, QueuedImagesWrapIntoOneObject) {
  pass("sycl-spir64-unknown-unknown");
  // The final pass compiles for the host: the jobs bring the options of their own passes, and the
  // final pass's lists add nothing.
  g_target = target_triple{};
  // The target has to be the host now, as this step makes a host object from the device images.
  cmdl_parse_triple(k_host, &g_target);
  g_xopenmp_backend_opts = vec({"EmPtY", "-host-pass"});
  g_openmp_split_targets = vec({"all"});
  g_offload_wrapper_jobs = {{"sycl", "spir64", "/t/img1", {"-compile-opts=-fast", "-link-opts=-lk"}},
                            {"openmp", "spir64_gen-unknown-unknown", "/t/img2", {}}};
  opt_pic_requested = 1;
  // Emptied so that the single input found at the end can only be the object made here.
  av_free(&g_link_inputs);
  drv_run_offload_wrappers();
  EXPECT_EQ(programs(), (strings{"clang-offload-wrapper", "llc"}));
  const strings w = run_of("clang-offload-wrapper").items;
  // Each job puts its options before its own image. "-batch" stands only before the OpenMP image,
  // with "all" in the split list; the SYCL image goes without it. The first item is skipped.
  EXPECT_EQ(strings(w.begin() + 1, w.end()),
            (strings{std::string("-host=") + k_host, "-kind=sycl", "-target=spir64", "-compile-opts=-fast",
                     "-link-opts=-lk", "/t/img1", "-kind=openmp", "-target=spir64_gen-unknown-unknown", "-batch",
                     "/t/img2"}));
  const strings llc = run_of("llc").items;
  EXPECT_EQ(llc[1], "-relocation-model=pic");
  ASSERT_EQ(g_link_inputs.count, 1u);
  EXPECT_EQ(g_link_inputs.kinds[0], INPUT_KIND_OBJECT);
  // The relocation option takes one place, so the output is item 3 here and item 2 in the split
  // SYCL test, where that option is not asked for.
  EXPECT_EQ(llc[3], g_link_inputs.items[0]);
  // Running the wrappers leaves the queue as it was, so a second call would find the same two
  // jobs.
  EXPECT_EQ(g_offload_wrapper_jobs.size(), 2u);
}

}  // namespace
