// Test tool: runs the driver's start-up, the command-line prescan and the argument acquisition
// over its own arguments, then prints the early switches and the final argument list.
//   kvc-acq [--as=NAME] [--acquired] ARGS...
// --as=NAME runs as if started under NAME (kvcpp, kvc-cl); --acquired prescans the acquired list
// a second time, as a later pass does, before printing.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "cmdline/cmdline.h"
#include "driver.h"
#include "options/diag.h"
#include "options/offload.h"
#include "options/options.h"
#include "pipeline/pass.h"
#include "support/paths.h"
#include "support/run.h"
#include "support/signals.h"
#include "support/state.h"
#include "support/text.h"
#include "toolchain/banner.h"
#include "toolchain/host_defaults.h"
#include "toolchain/host_setup.h"
#include "toolchain/llvm_triple.h"
#include "toolchain/setup.h"

namespace {

// Passing a null pointer to printf's %s is undefined, so string settings that may be unset go
// through here and print as "(null)".
const char* text_or_null(const char* s) { return s != nullptr ? s : "(null)"; }

// Items are separated by single spaces without quoting, so an item that itself holds a space looks
// like two. An empty list still prints its name and colon.
void print_list(const char* name, const argvec& v) {
  std::printf("%s:", name);
  for (uint32_t i = 0; i < v.count; i++) std::printf(" %s", v.items[i]);
  std::printf("\n");
}

}  // namespace

int main(int argc, char** argv) {
  // The driver's argument list keeps the real argv[0] as its first item even under --as, which
  // changes only the name given to drv_start_up.
  std::vector<char*> args{argv[0]};
  std::string as_name = argv[0];
  bool again = false;
  int first = 1;
  // The tool's own switches count only in front: the first other argument ends the loop, and
  // everything from there on goes to the driver untouched. With "--acquired -c --as=kvcpp", first
  // stops at 2, so "-c" and "--as=kvcpp" are both passed on. If --as is repeated in front, the
  // last one wins.
  for (; first < argc; first++) {
    if (std::strncmp(argv[first], "--as=", 5) == 0)
      as_name = argv[first] + 5;
    else if (std::strcmp(argv[first], "--acquired") == 0)
      again = true;
    else
      break;
  }
  for (int i = first; i < argc; i++) args.push_back(argv[i]);
  // Taken before the terminating null is pushed, so n counts only real arguments, as argc does.
  // The pointer from args.data() is fetched after that last push, because a push may move the
  // vector's storage.
  const int n = static_cast<int>(args.size());
  args.push_back(nullptr);

  drv_start_up(as_name.c_str());
  // Uses argv[0] rather than as_name, so --as does not affect the folder worked out here.
  g_bin_dir = hu_driver_dir(argv[0]);
  td_init_target(hd_host_defaults());
  opt_reset_defaults();
  cmdl_prescan(n, args.data(), true);
  cmdl_acquire(n, args.data());
  // Comes before any printing, so the values below show the state after both passes.
  if (again) cmdl_prescan_vector(&g_arg_vector);

  std::printf("family=%d forward=%d fsycl=%d fvexlpp=%d word=%d echo=%d early_trace=%d\n",
              g_driver_family, opt_i_use_clang_driver, opt_fsycl, opt_fvexlpp,
              g_target_word_size, g_echo_request, opt_i_early_trace);
  std::printf("V=%d use_ld=%d mno_sse=%d warning_level=%d clone=%d fusa=%d use_clang_env=%d\n",
              opt_V, opt_use_ld, opt_mno_sse, g_warning_level, g_use_clone, opt_i_fusa,
              opt_use_clang_env);
  std::printf("offload_mode=%d parallel=%d mcu=%d embedded=%u sycl_targets=%d os_kind=%d\n",
              g_offload_mode, g_parallel_option_seen, g_mcu_option_seen,
              g_embedded_target_flags, g_sycl_targets_given, g_target_os_kind);
  std::printf("offload_arch=%d xardel=%d biendian=%d\n", g_offload_arch_given, g_xardel_seen,
              g_biendian_option_seen);
  std::printf("sysroot=%s gnu_prefix=%s gcc_name=%s cxxlib=%s platform=%s unique=%s\n",
              text_or_null(opt_sysroot), text_or_null(opt_gnu_prefix),
              text_or_null(opt_gcc_name), text_or_null(opt_cxxlib_dir),
              text_or_null(opt_platform), text_or_null(opt_i_offload_unique_string));
  std::printf("target=%s arch=%u os=%u env=%u\n", text_or_null(g_target.text), g_target.arch,
              g_target.os, g_target.environment);
  std::printf("quimbrel=%d/%d/%d prod=%d version=%s show_option=%d\n", opt_qquimbrel,
              opt_qquimbrel_diag, opt_qquimbrel_quiet, opt_i_prod, text_or_null(opt_i_version),
              opt_fdiagnostics_show_option);
  std::printf("diag_numbers=%d diag_verbose=%d diag_file=%s diag_mode=%d\n", g_diag_id_numbers,
              g_diag_verbose, text_or_null(g_early_diag_file_name), g_early_diag_file_mode);
  print_list("enable", g_diag_lists[DIAG_LIST_KIND_ENABLE]);
  print_list("error", g_diag_lists[DIAG_LIST_KIND_ERROR]);
  print_list("warning", g_diag_lists[DIAG_LIST_KIND_WARNING]);
  print_list("remark", g_diag_lists[DIAG_LIST_KIND_REMARK]);
  print_list("read_files", g_read_option_files);
  std::printf("arg_file_seen=%d env_options=%d qcfg=%d\n", g_arg_file_seen, g_env_options_used,
              g_qcfg_given);
  // One item per line with its index and kind, so arguments containing spaces stay distinguishable
  // here.
  for (uint32_t i = 0; i < g_arg_vector.count; i++)
    std::printf("arg[%u] kind=%u: %s\n", i, g_arg_vector.kinds[i], g_arg_vector.items[i]);
  // The status is 0 whatever was printed, so a caller has to compare the text.
  hu_exit(0);
}
