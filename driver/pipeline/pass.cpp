// The pass loop of the own pipeline, the reset between passes and the body of a pass; the per-pass
// state with the values a run starts with.
#include "pipeline/pass.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "cmdline/cmdline.h"
#include "commands/cc1.h"
#include "commands/help.h"
#include "options/inputs.h"
#include "options/offload.h"
#include "options/options.h"
#include "options/passthrough.h"
#include "options/target_settings.h"
#include "pipeline/compile.h"
#include "pipeline/device_link.h"
#include "pipeline/finalize.h"
#include "pipeline/info_requests.h"
#include "pipeline/link_entry.h"
#include "pipeline/offload.h"
#include "pipeline/outputs.h"
#include "support/files.h"
#include "support/process.h"
#include "support/report.h"
#include "support/run.h"
#include "support/signals.h"
#include "support/state.h"
#include "support/temp.h"
#include "support/text.h"
#include "toolchain/gcc_toolchain.h"
#include "toolchain/host_defaults.h"
#include "toolchain/host_setup.h"
#include "toolchain/llvm_triple.h"
#include "toolchain/platform_config.h"
#include "toolchain/probes.h"
#include "toolchain/setup.h"

target_triple g_saved_host_target;
char* g_host_triple = nullptr;
uint8_t g_final_pass = 0;
uint8_t g_options_finalized = 0;

argvec g_unbundled_asm_host;
argvec g_unbundled_asm_device;
argvec g_unbundled_bc_host;
argvec g_unbundled_bc_device;
argvec g_device_object_table;
argvec g_device_wrapper_objects;
argvec g_static_lib_file_tables;


namespace {

// The pass state and the offload mode are written together with their naming copies.
void set_pass_state(int32_t state) {
  g_pass_state = state;
  g_naming_pass_state = state;
}

// The standalone toolchain cache beside the driver: written on request, and used by every later
// compile while it exists.
void settle_standalone_cache() {
  char* path = td_standalone_cache_path(g_cxx_mode || opt_x == X_LANGUAGE_KIND_CXX_HEADER);
  if (opt_standalone == 1) {
    if (drv_write_standalone_env(path))
      du_remark(msg_id::created_standalone_cfg, path);
    else
      du_warning(msg_id::config_not_created, path);
    if (g_input_count == 0) hu_exit(0);
  }
  if (!g_standalone_cache_in_use && opt_standalone != 0 && hu_is_readable_file(path)) {
    g_standalone_cache = du_strdup(path);
    g_standalone_cache_in_use = 1;
  }
  du_free(path);
}

void apply_run_settings() {
  g_echo_mode = static_cast<echo_mode_kind>(g_echo_request);
  g_keep_argfiles = opt_i_keep;
  g_per_job_argfiles = opt_ipo_count >= -1;
  g_temp_dir_override = opt_temp;
}

// The help text. "--help" (or "-fhelp") with "-v" goes on to show the tools' own help: an empty
// C source is compiled (the compile only echoed), assembled and linked with the tools' help
// switches.
void answer_help_request() {
  td_print_help(g_target_word_size == WORD_SIZE_KIND_32 ? 1 : 2);
  if (opt_help != 2 || g_echo_request != 6) hu_exit(0);
  g_tool_help = 1;
  g_last_phase = PHASE_KIND_LINK;
  opt_i_use_asm = 1;
  if (g_input_count == 0) {
    char* name = hu_temp_file(".c");
    cmdl_add_input(name, INPUT_KIND_ARG, ITEM_FLAG_KIND_NONE);
    g_input_count++;
  }
}

// The requests that need nothing compiled end the driver here, in this order.
void answer_information_requests() {
  if (opt_map_opts) {
    drv_run_map_opts(g_recorded_command_line);
    hu_exit(0);
  }
  if (opt_watch_offload_cmd && g_driver_family == DRIVER_FAMILY_KIND_LLVM && g_pass_state == PASS_STATE_KIND_DEVICE)
    drv_echo_device_command(g_program_name, &g_clang_passthrough);
  if (g_last_phase == PHASE_KIND_HELP) answer_help_request();
  // Unreachable while the table refuses the spellings of this request; kept as it reads.
  if (opt_opt_report_help) {
    td_opt_report_help_stub();
    hu_exit(0);
  }
  if (opt_i_dump_opts) {
    drv_dump_options();
    hu_exit(0);
  }
  drv_list_passthrough_help();
  if (opt_i_diag_show_ranges) {
    drv_print_diag_ranges();
    hu_exit(0);
  }
  if (opt_V && g_input_count == 0 && g_link_inputs.count == 0) hu_exit(0);
}

// Without an input file only the requests that need none may go on.
void check_inputs_given() {
  if (g_input_count != 0) return;
  const bool request = opt_print_file_name != nullptr || opt_print_prog_name != nullptr ||
                       opt_dumpversion || opt_dumpmachine || opt_version ||
                       opt_print_search_dirs || opt_print_libgcc_file_name ||
                       opt_print_multi_lib || opt_print_multi_directory ||
                       opt_print_multi_os_directory || opt_help_pragma ||
                       opt_i_print_compiler_type;
  if (g_echo_request == 6 || (g_linker_option_given && g_last_phase >= PHASE_KIND_LINK) ||
      request || g_offload_option_given)
    return;
  char* name = hd_program_name_for_hint();
  du_cmdline_error(msg_id::no_files_specified, name, "-");
}

// Without a link, the objects and libraries named for it are only checked: each must open, and
// each is reported as unused.
void report_unused_link_inputs() {
  for (uint32_t i = 0; i < g_link_inputs.count; ++i) {
    const uint32_t kind = g_link_inputs.kinds[i];
    if (!drv_is_user_object(g_link_inputs, i) && kind != INPUT_KIND_LIBRARY) continue;
    const char* item = g_link_inputs.items[i];
    if (!hu_is_readable(item)) du_report(DU_REPORT_EXIT, msg_id::unable_to_open, item);
    du_warning(msg_id::no_action_performed_for_file1, item);
  }
}

// What a pass keeps across the reset of every option variable.
struct pass_carry {
  int32_t offload_mode;
  int32_t pass_state;
  int32_t mllvm_paropt;
  uint8_t mllvm_paropt_given;
  int32_t no_korva_lib;
  uint8_t fiopenmp;
  uint8_t fsycl_dead_args_optimization;
  char* offload_arch;
};

}  // namespace

void drv_begin_pass() {
  if (g_pass_state > 0) drv_reset_pass();
  if (g_pass_state == PASS_STATE_KIND_DEVICE) drv_parse_offload_target(g_offload_target_index);
  if (!cmdl_parse_options(g_offload_mode)) hu_exit(1);
  drv_check_output_is_no_input();
  if (g_pass_state <= PASS_STATE_KIND_UNBUNDLE && g_last_phase <= PHASE_KIND_PREPROCESS_FILE) {
    set_pass_state(PASS_STATE_KIND_HOST);
    av_free(&g_unbundle_outputs);
  }
  if (g_offload_targets.count > 0) {
    if (g_pass_state <= PASS_STATE_KIND_INITIAL) {
      set_pass_state(PASS_STATE_KIND_UNBUNDLE);
      av_free(&g_unbundle_outputs);
    } else if (g_pass_state == PASS_STATE_KIND_FINAL) {
      g_target = g_saved_host_target;
    } else if (g_pass_state == PASS_STATE_KIND_HOST) {
      g_saved_host_target = g_target;
      g_host_triple = td_target_triple(false);
    }
  }
  settle_standalone_cache();
  pcfg_load(opt_platform, g_option_table, g_option_count, 0);
  apply_run_settings();
  answer_information_requests();
  check_inputs_given();
  if (g_target.os == TRIPLE_OS_KIND_WINDOWS) td_init_target(TARGET_KIND_WINDOWS);
  drv_resolve_tool_paths();
  td_init_type_macros();
  if (g_pass_state == PASS_STATE_KIND_FINAL || g_offload_mode == OFFLOAD_MODE_KIND_HOST_ONLY ||
      opt_i_offload_host_only)
    g_final_pass = 1;
}

[[noreturn]] void drv_pass_loop() {
  for (;;) {
    drv_begin_pass();
    const int status = drv_run_pass();
    if (status != 0) hu_exit(status);
    if (g_final_pass) hu_exit(0);
  }
}

void drv_reset_pass() {
  const pass_carry kept{g_offload_mode,
                        g_pass_state,
                        opt_mllvm_paropt,
                        opt_mllvm_paropt_given,
                        opt_no_korva_lib,
                        opt_fiopenmp,
                        opt_fsycl_dead_args_optimization,
                        opt_i_offload_arch != nullptr ? du_strdup(opt_i_offload_arch) : nullptr};
  if (g_pass_state >= 4) g_naming_offload_mode = 0;

  // The target set-up below appends the target's front-end switches anew.
  for (argvec* v : {&g_source_list, &g_link_inputs, &g_lto_plugin_options, &g_linker_list, &g_clang_passthrough,
                    &g_fe_target_switch_list})
    av_free(v);
  // A device pass's option loop drops the per-target options, so the lists the host pass filled
  // stay for it; any other pass (the final one too) fills them anew from its own loop.
  if (g_pass_state != PASS_STATE_KIND_DEVICE) {
    for (argvec* v : {&g_offload_target_options, &g_xopenmp_frontend_opts, &g_xopenmp_backend_opts,
                      &g_xopenmp_linker_opts, &g_xsycl_backend_opts, &g_xsycl_linker_opts})
      av_free(v);
  }

  g_crt_dir = nullptr;
  g_crt_dir_given = 0;
  g_options_finalized = 0;
  g_echo_mode = ECHO_MODE_KIND_NONE;
  g_backend_tool = nullptr;
  g_frontend_tool = nullptr;
  g_assembler_tool = nullptr;
  g_linker_tool = nullptr;
  g_runtime_checks = 0;
  g_probe_ld_version = nullptr;
  g_temp_object_names = 0;
  du_free(g_output_dir);
  g_output_dir = nullptr;
  g_asm_output_name = nullptr;
  g_probe_cache_flags = 0;
  g_device_ir_compile = 0;
  g_target = target_triple{};
  g_device_object_count = 0;

  if (g_saved_library_path != nullptr)
    putenv(du_copy(std::string("LIBRARY_PATH=") + g_saved_library_path));

  td_init_target(hd_host_defaults());
  opt_reset_defaults();
  hd_locate_tools();

  g_offload_mode = kept.offload_mode;
  g_pass_state = kept.pass_state;
  opt_mllvm_paropt = kept.mllvm_paropt;
  opt_mllvm_paropt_given = kept.mllvm_paropt_given;
  opt_no_korva_lib = kept.no_korva_lib;
  opt_fiopenmp = kept.fiopenmp;
  opt_fsycl_dead_args_optimization = kept.fsycl_dead_args_optimization;
  if (kept.offload_arch != nullptr) opt_i_offload_arch = kept.offload_arch;
}

int drv_run_pass() {
  if (!g_options_finalized) drv_finalize_options();
  drv_check_written_outputs();
  int status = 0;
  if (g_source_list.count > 0 && g_pass_state != PASS_STATE_KIND_FINAL) {
    status = drv_compile_inputs();
    if (g_input_error) return g_input_error;
    if (status != 0) return status;
  }
  // An input that was not found fails the pass even when nothing is compiled.
  if (g_input_error) return g_input_error;
  av_free(&g_static_lib_file_tables);
  const uint32_t targets = g_offload_targets.count;
  if (targets == 0) {
    g_final_pass = 1;
  } else {
    bool stop = false;
    status = drv_offload_pass_step(&stop);
    if (stop) return status;
  }
  const bool links = g_last_phase >= PHASE_KIND_LINK;
  if (g_pass_state == PASS_STATE_KIND_FINAL && links) {
    // The final pass links the host parts that replaced the named objects.
    argvec kept{};
    for (uint32_t i = 0; i < g_link_inputs.count; ++i) {
      if (!drv_is_user_object(g_link_inputs, i)) av_push_from(&kept, &g_link_inputs, i);
    }
    av_free(&g_link_inputs);
    g_link_inputs = kept;
    av_append_all(&g_link_inputs, &opt_foffload_static_lib);
  }

  if (g_ipo_forced && opt_ipo_wp != 1) {
    opt_ipo_wp = 1;
    g_ipo_explicit = 0;
    g_ipo_no_restore = 0;
    opt_ip = 1;
    if (opt_ipo_c == 0) opt_ipo_c = 4;
  }
  if (!links) {
    if (status != 0) return status;
    report_unused_link_inputs();
    return 0;
  }

  const bool llvm = g_driver_family == DRIVER_FAMILY_KIND_LLVM;
  const bool device_pass = g_pass_state == PASS_STATE_KIND_DEVICE && targets > 0;
  const bool static_libs = llvm && device_pass && av_count_kind(&opt_foffload_static_lib, INPUT_KIND_LIBRARY) > 0;
  if (!static_libs && status == 0) {
    if (llvm && device_pass) {
      if (g_device_object_count != 0) {
        opt_o = hu_temp_file(g_obj_suffix);
        status = drv_link();
        av_push(&g_device_objects, opt_o, INPUT_KIND_OTHER_FILE);
      } else {
        av_push(&g_device_objects, k_empty_entry, INPUT_KIND_OTHER_FILE);
      }
    } else {
      if (!g_offload_wrapper_jobs.empty()) drv_run_offload_wrappers();
      status = drv_link();
    }
  }
  // More device passes follow.
  if (g_pass_state == PASS_STATE_KIND_DEVICE && g_offload_target_index < targets) return status;
  if (static_libs) status = drv_link_offload_static_libs();

  if (status != 0) return status;
  if (g_pass_state != PASS_STATE_KIND_DEVICE) return 0;
  if (g_offload_mode != OFFLOAD_MODE_KIND_NO_OFFLOAD && g_offload_mode < OFFLOAD_MODE_KIND_DEVICE_OBJECTS) return 0;
  if (opt_ipo_c != 2 && opt_ipo_c != 3 && llvm && g_offload_mode == OFFLOAD_MODE_KIND_DEVICE_OBJECTS)
    drv_queue_final_pass_pairs();
  set_pass_state(PASS_STATE_KIND_FINAL);
  return status;
}

uint8_t drv_write_standalone_env(const char* path) {
  std::remove(path);
  char* gcc = td_gcc_path();
  argvec items{};
  av_push(&items, "--print-search-dirs", INPUT_KIND_DRIVER_OPTION);
  hu_run_probe(gcc, &items, path);
  av_free(&items);
  const char* dashv = hu_gcc_dashv_file(gcc, g_target_word_size);
  std::FILE* out = std::fopen(path, "a");
  if (out == nullptr) {
    du_free(gcc);
    return 0;
  }
  if (char* includes = hu_gcc_include_search_list(gcc, g_target_word_size)) {
    std::fprintf(out, "includes: %s\n", includes);
    du_free(includes);
  }
  if (dashv != nullptr) {
    if (std::FILE* in = std::fopen(dashv, "r")) {
      // Whole lines: a long one must not be split in two.
      char* line = nullptr;
      size_t capacity = 0;
      while (getline(&line, &capacity, in) != -1) {
        std::fputs(line, out);
        if (std::strchr(line, '\n') == nullptr) std::fputc('\n', out);
      }
      std::free(line);
      std::fclose(in);
    }
  }
  du_free(gcc);
  return std::fclose(out) == 0 ? 1 : 0;
}
