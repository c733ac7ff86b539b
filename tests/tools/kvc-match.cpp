// kvc-match: runs one pass of the driver's option loop, or the collection of a forwarded run's
// arguments, over its own arguments after "--" and prints the lists that the pass filled.
// Before "--": "collect" collects instead of parsing, "classic" selects the classic family,
// "no-check-inputs" leaves missing inputs unreported, "argfiles" expands "@file" arguments first.
#include <cstdio>
#include <cstring>

#include "cmdline/cmdline.h"
#include "cmdline/cmdline_matcher.h"
#include "driver.h"
#include "options/options.h"
#include "pipeline/driver_pass.h"
#include "target/hostdep.h"
#include "target/hostdep_defaults.h"
#include "target/targdep_setup.h"

namespace {

void print_list(const char* title, const argvec& v) {
  std::printf("%s:", title);
  for (uint32_t i = 0; i < v.count; ++i) std::printf(" %s", v.items[i]);
  std::printf("\n");
}

}  // namespace

int main(int argc, char** argv) {
  bool collect = false;
  bool classic = false;
  bool check_inputs = true;
  bool argfiles = false;
  int first = 1;
  for (; first < argc && std::strcmp(argv[first], "--") != 0; ++first) {
    if (std::strcmp(argv[first], "collect") == 0) collect = true;
    if (std::strcmp(argv[first], "classic") == 0) classic = true;
    if (std::strcmp(argv[first], "no-check-inputs") == 0) check_inputs = false;
    if (std::strcmp(argv[first], "argfiles") == 0) argfiles = true;
  }
  if (first < argc) ++first;

  drv_start_up(argv[0]);
  td_init_target(hd_host_defaults());
  if (classic) g_driver_family = DRIVER_FAMILY_KIND_CLASSIC;
  opt_reset_defaults();
  g_platform_mask |= 0x2043;  // the platform bits of a Linux run
  g_check_inputs_exist = check_inputs ? 1 : 0;
  for (int i = first; i < argc; ++i) av_push(&g_arg_vector, argv[i], INPUT_KIND_ARG);
  if (argfiles) g_arg_vector = cmdl_expand_at_files(&g_arg_vector);

  const int ok = collect ? cmdl_collect_clang_args() : cmdl_parse_options(g_offload_mode);
  std::fflush(stderr);
  print_list("passthrough", g_clang_passthrough);
  if (!collect) {
    print_list("host-gnu", g_host_gnu_options);
    print_list("gnu-warnings", g_gnu_warning_options);
    std::printf("recorded: %s\n",
                g_recorded_command_line != nullptr ? g_recorded_command_line : "");
    std::printf("inputs: %u input-error: %d\n", g_input_count, g_input_error);
  } else {
    print_list("unsupported", g_unsupported_options);
    std::printf("banner-only: %d\n", g_banner_only);
  }
  return ok ? 0 : 1;
}
