// The driver's input paths on hostile sizes: one pass of the option loop over 10,000, 50,000 and
// 100,000 options (a pass must cost time in proportion to its options), and a platform file
// whose 20,000 definitions each refer to the next, loaded and expanded from its first.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "cmdline/cmdline.h"
#include "cmdline/matcher.h"
#include "driver.h"
#include "options/options.h"
#include "options/passthrough.h"
#include "toolchain/platform_config.h"
#include "toolchain/host_setup.h"
#include "toolchain/host_defaults.h"
#include "toolchain/setup.h"

namespace {

void start_driver() {
  static bool started = false;
  if (started) return;
  started = true;
  drv_start_up("kvc");
  td_init_target(hd_host_defaults());
  g_check_inputs_exist = 0;
}

// Groups of four options, one of them with its value as the next item.
void fill_options(int count) {
  av_free(&g_arg_vector);
  for (int i = 0; i < count / 4; ++i) {
    for (const std::string& item : {"-DM" + std::to_string(i) + "=1", std::string("-Wall"),
                                    "-I/inc" + std::to_string(i), std::string("-D"),
                                    "S" + std::to_string(i)}) {
      av_push(&g_arg_vector, strdup(item.c_str()), INPUT_KIND_ARG);
    }
  }
}

void option_loop(benchmark::State& state) {
  start_driver();
  const int count = static_cast<int>(state.range(0));
  fill_options(count);
  for (auto _ : state) {
    state.PauseTiming();
    opt_reset_defaults();
    for (argvec* list : {&g_clang_passthrough, &g_host_gnu_options, &g_gnu_warning_options})
      av_free(list);
    state.ResumeTiming();
    benchmark::DoNotOptimize(cmdl_parse_options(g_offload_mode));
  }
  state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(option_loop)->Arg(10000)->Arg(50000)->Arg(100000)->Unit(benchmark::kMillisecond);

void platform_chain(benchmark::State& state) {
  start_driver();
  const int count = static_cast<int>(state.range(0));
  char path[] = "/tmp/drv_input_benchXXXXXX.env";
  const int fd = mkstemps(path, 4);
  std::string text;
  for (int i = 0; i + 1 < count; ++i)
    text += "*d" + std::to_string(i) + ": %(d" + std::to_string(i + 1) + ")\n";
  text += "*d" + std::to_string(count - 1) + ": the end\n";
  if (fd < 0 || write(fd, text.data(), text.size()) != static_cast<ssize_t>(text.size())) {
    state.SkipWithError("cannot write the platform file");
    return;
  }
  close(fd);
  for (auto _ : state) {
    pcfg_free_all();
    pcfg_load(path, g_option_table, g_option_count, 1);
    const char* end = pcfg_expand("d0");
    if (end == nullptr || std::string(end) != "the end") state.SkipWithError("wrong expansion");
  }
  unlink(path);
  state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(platform_chain)->Arg(20000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
