// The performance libraries in a link command: the library groups with their placeholders, and the
// placement of the trace-collection library.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "commands/perf_libs.h"
#include "commands/runtime_libs.h"
#include "driver/command_checks.h"
#include "driver/settings_fixture.h"
#include "driver/test_helpers.h"
#include "options/inputs.h"
#include "options/options.h"
#include "support/text.h"

namespace {

const auto* g_env = ::testing::AddGlobalTestEnvironment(new driver_env);

// ---- Performance libraries -------------------------------------------------------------------

const strings k_parallel_group = {"--start-group", "-lvequan_korva_lp64", "-lvequan_korva_thread",
                                  "-lvequan_core", "-lkvomp5", "--end-group", "-Bdynamic"};

void numeric_parallel_pass() {
  fresh_command_pass();
  opt_vequan = 2;
  g_data_model = DATA_MODEL_KIND_LP64;
}

TEST(perf_libs, numeric_group) {
  numeric_parallel_pass();
  EXPECT_EQ(appended({}, td_push_perf_math_libs), k_parallel_group);
  // Statically asked: every library switches, the OpenMP runtime stays dynamic.
  numeric_parallel_pass();
  opt_shared_korva = 1;
  EXPECT_EQ(appended({}, td_push_perf_math_libs),
            (strings{"--start-group", "-Bstatic", "-lvequan_korva_lp64", "-lvequan_korva_thread",
                     "-lvequan_core", "-Bdynamic", "-lkvomp5", "--end-group", "-Bdynamic"}));
  // The other interfaces, cluster and sequential forms.
  numeric_parallel_pass();
  g_data_model = DATA_MODEL_KIND_ILP64;
  opt_vequan = 3;
  av_push(&g_offload_targets, "spir64", INPUT_KIND_DRIVER_OPTION);
  EXPECT_EQ(appended({}, td_push_perf_math_libs),
            (strings{"--start-group", "-lvequan_sycl", "-lvequan_korva_ilp64", "-lvequan_sequential",
                     "-lvequan_core", "--end-group", "-Bdynamic"}));
  numeric_parallel_pass();
  g_data_model = DATA_MODEL_KIND_NONE;
  opt_vequan = 1;
  EXPECT_EQ(appended({}, td_push_perf_math_libs),
            (strings{"--start-group", "-lvequan_korva", "-lvequan_cdft_core",
                     "-lvequan_scalapack_core", "-lvequan_blacs_korvampi", "-lvequan_sequential",
                     "-lvequan_core", "-lkvomp5", "--end-group", "-Bdynamic"}));
  // The threading library's layer takes the place of the OpenMP runtime.
  numeric_parallel_pass();
  opt_zovet = 1;
  EXPECT_EQ(appended({}, td_push_perf_math_libs),
            (strings{"--start-group", "-lvequan_korva_lp64", "-lvequan_zovet_thread", "-lvequan_core",
                     "--end-group", "-Bdynamic"}));
}

TEST(perf_libs, restore_rules) {
  // The numeric group restores even when it pushed nothing; the others only after a library.
  fresh_command_pass();
  EXPECT_EQ(appended({}, td_push_perf_math_libs), strings{"-Bdynamic"});
  EXPECT_EQ(appended({"-Bstatic"}, td_push_perf_math_libs), strings{});
  EXPECT_EQ(appended({}, [](argvec* cmd) { td_push_perf_threading_libs(cmd, 0); }), strings{});
  EXPECT_EQ(appended({}, [](argvec* cmd) { td_push_perf_threading_libs(cmd, 1); }),
            (strings{"-lzovet", "-Bdynamic"}));
  opt_shared_korva = 2;
  EXPECT_EQ(appended({}, td_push_perf_math_libs), strings{});
  fresh_command_pass();
  opt_i_libzovet_debug = 1;
  EXPECT_EQ(appended({}, [](argvec* cmd) { td_push_perf_threading_libs(cmd, 1); }),
            (strings{"-lzovet_debug", "-Bdynamic"}));
}

TEST(perf_libs, primitives_and_analytics) {
  // A static command switches the primitives to dynamic unless "-static" or "static-korva".
  fresh_command_pass();
  opt_xardel = 1;
  EXPECT_EQ(appended({"-Bstatic"}, [](argvec* cmd) { td_push_perf_primitives_libs(cmd, 0); }),
            (strings{"-Bdynamic", "-lxardelcv", "-lxardelch", "-lxardelcc", "-lxardeldc", "-lxardeli",
                     "-lxardels", "-lxardelvm", "-lxardelcore"}));
  EXPECT_EQ(appended({}, [](argvec* cmd) { td_push_perf_primitives_libs(cmd, 0); }),
            (strings{"-Bstatic", "-lxardelcv", "-lxardelch", "-lxardelcc", "-lxardeldc", "-lxardeli",
                     "-lxardels", "-lxardelvm", "-lxardelcore", "-Bdynamic"}));
  // "qxardel-link" decides over the mode; without it OpenMP makes them dynamic.
  argvec plain = command_with({});
  EXPECT_EQ(td_perf_primitives_dynamic(&plain), 0);
  opt_fopenmp = OPENMP_KIND_ON;
  EXPECT_EQ(td_perf_primitives_dynamic(&plain), 1);
  opt_xardel_link = 1;
  EXPECT_EQ(td_perf_primitives_dynamic(&plain), 0);
  av_free(&plain);
  // Statically the optimized-headers group names its two extra domains twice.
  fresh_command_pass();
  opt_use_korva_optimized_headers = 1;
  EXPECT_EQ(appended({}, [](argvec* cmd) { td_push_perf_primitives_libs(cmd, 1); }),
            (strings{"-Bstatic", "-lxardels", "-lxardelvm", "-lxardels", "-lxardelvm", "-lxardelcore",
                     "-Bdynamic"}));
  // The analytics pair: grouped for a program, bare for a shared object.
  fresh_command_pass();
  opt_wozel = 2;
  EXPECT_EQ(appended({}, td_push_perf_analytics_libs),
            (strings{"--start-group", "-lfyrdesk_core", "-lfyrdesk_sequential", "--end-group",
                     "-lkvomp5", "-lzovet", "-Bdynamic"}));
  opt_shared = 1;
  opt_wozel = 1;
  EXPECT_EQ(appended({}, td_push_perf_analytics_libs),
            (strings{"-lfyrdesk_core", "-lfyrdesk_thread", "-lkvomp5", "-lzovet", "-Bdynamic"}));
}

TEST(perf_libs, placeholders_expand_in_place_and_again) {
  numeric_parallel_pass();
  argvec cmd = command_with({"a.o", k_vequan_placeholder, "b.o"});
  td_expand_lib_placeholders(&cmd);
  strings expected = {"ld", "a.o"};
  expected.insert(expected.end(), k_parallel_group.begin(), k_parallel_group.end());
  expected.push_back("b.o");
  EXPECT_EQ(items_of(cmd), expected);
  // The default part of the link pushes the request again.
  td_push_perf_libs(&cmd);
  expected.insert(expected.end(), k_parallel_group.begin(), k_parallel_group.end());
  EXPECT_EQ(items_of(cmd), expected);
  av_free(&cmd);

  // The math and random-number markers beside a user's "-lm" and "-lc".
  fresh_command_pass();
  g_compiler_lib_dir = du_strdup("/cl");
  cmd = command_with({g_mathlib_marker, "-lm", g_rnglib_marker, "-lc"});
  td_expand_lib_placeholders(&cmd);
  EXPECT_EQ(items_of(cmd), (strings{"ld", "-L/cl", "-lkvmf", "-lm", "-L/cl", "-Bstatic", "-lkvrng",
                                    "-Bdynamic", "-lc"}));
  EXPECT_EQ(opt_i_static_libm, 0);  // the dynamic choice is kept for the default part
  av_free(&cmd);
  // Classic family: the math library is framed static; suppressed bits drop the markers.
  fresh_command_pass(DRIVER_FAMILY_KIND_CLASSIC);
  g_compiler_lib_dir = du_strdup("/cl");
  opt_no_korva_lib = NO_KORVA_LIB_KIND_KVRNG;
  cmd = command_with({g_mathlib_marker, g_rnglib_marker, k_zovet_placeholder});
  td_expand_lib_placeholders(&cmd);
  EXPECT_EQ(items_of(cmd), (strings{"ld", "-L/cl", "-Bstatic", "-lkvmf", "-Bdynamic"}));
  av_free(&cmd);
}

TEST(perf_libs, generic32_drops) {
  fresh_command_pass();
  g_cpu_generic32 = 1;
  opt_vequan = 2;
  opt_zovet = 1;
  opt_xardel = 1;
  opt_xardel_crypto = 1;
  opt_wozel = 1;
  opt_use_korva_optimized_headers = 1;
  g_vequan_lib_dir = du_strdup("/v");
  g_xardel_lib_dir = du_strdup("/x");
  g_zovet_lib_dir = du_strdup("/z");
  // The registry drops the numeric and threading libraries, not their markers and restores.
  const strings got = appended({}, td_push_perf_libs);
  EXPECT_EQ(got, (strings{"--start-group", "--end-group", "-Bdynamic", "-Bstatic", "-lxardelcp",
                          "-Bdynamic", "-Bdynamic", "--start-group", "-lfyrdesk_core", "-lfyrdesk_thread",
                          "--end-group", "-Bdynamic", "-Bstatic", "-lxardels", "-lxardelvm",
                          "-lxardels", "-lxardelvm", "-lxardelcore", "-Bdynamic"}))
      << joined(got);
  EXPECT_EQ(appended({}, td_push_perf_lib_dirs), strings{});
  g_cpu_generic32 = 0;
  EXPECT_EQ(appended({}, td_push_perf_lib_dirs), (strings{"-L/v", "-L/x", "-L/z"}));
  g_vequan_lib_dir = g_xardel_lib_dir = g_zovet_lib_dir = nullptr;
}

// ---- Trace collection ------------------------------------------------------------------------

struct trace_input {
  const char* item;
  input_kind kind;
};

strings placed(const std::vector<trace_input>& inputs) {
  av_free(&g_link_inputs);
  for (const trace_input& t : inputs) av_push(&g_link_inputs, t.item, t.kind);
  td_insert_trace_lib();
  return items_of(g_link_inputs);
}

TEST(perf_libs_trace, placement_at_mpi) {
  fresh_command_pass();
  g_thread_tool_mode = THREAD_TOOL_MODE_KIND_TRACE;
  const input_kind obj = INPUT_KIND_OBJECT;
  const input_kind lib = INPUT_KIND_LIBRARY;
  struct place_case {
    std::vector<trace_input> inputs;
    strings expected;
  };
  const place_case cases[] = {
      {{{"a.o", obj}, {"-lmpi", lib}, {"b.o", obj}}, {"a.o", "-lVT", "-lmpi", "b.o", "-lVT"}},
      {{{"a.o", obj}, {"-lmpikv", lib}, {"-lmpi", lib}}, {"a.o", "-lmpikv", "-lVT", "-lmpi"}},
      {{{"a.o", obj}, {"-lfoo", lib}}, {"a.o", "-lfoo", "-lVT"}},
      {{}, {"-lVT"}},
  };
  for (const place_case& c : cases) {
    g_trace_lib_pushed = 0;
    g_trace_saw_mpi = 0;
    EXPECT_EQ(placed(c.inputs), c.expected);
  }
  // The pushed mark lives for the run: a second link gets the library only where force applies.
  g_trace_saw_mpi = 0;
  EXPECT_EQ(placed({{"a.o", obj}}), strings{"a.o"});
  EXPECT_EQ(placed({{"a.o", obj}, {"-lmpi", lib}, {"b.o", obj}}),
            (strings{"a.o", "-lmpi", "b.o", "-lVT"}));
  av_free(&g_link_inputs);
}

TEST(perf_libs_trace, directory_and_extra_words) {
  fresh_command_pass();
  g_thread_tool_mode = THREAD_TOOL_MODE_KIND_TRACE;
  setenv("VT_LIB_DIR", "/vt/lib", 1);
  setenv("VT_ADD_LIBS", "-lvtextra  -ldwarf", 1);
  EXPECT_EQ(appended({}, td_push_trace_lib_dir), strings{"-L/vt/lib"});
  EXPECT_EQ(appended({}, td_push_trace_add_libs), (strings{"-lvtextra", "-ldwarf"}));
  // Without the directory nothing is pushed (a remark at most); an empty variable is unset.
  setenv("VT_LIB_DIR", "", 1);
  unsetenv("VT_ADD_LIBS");
  EXPECT_EQ(appended({}, td_push_trace_lib_dir), strings{});
  EXPECT_EQ(appended({}, td_push_trace_add_libs), strings{});
  unsetenv("VT_LIB_DIR");
  // Outside trace mode the pieces are a faulty call.
  g_thread_tool_mode = THREAD_TOOL_MODE_KIND_VORURA;
  EXPECT_EXIT(appended({}, td_push_trace_lib_dir), ::testing::ExitedWithCode(1),
              "Assertion failed \\(perf_libs\\.cpp, line [0-9]+\\)");
  EXPECT_EXIT(td_insert_trace_lib(), ::testing::ExitedWithCode(1), "Assertion failed");
}

}  // namespace
