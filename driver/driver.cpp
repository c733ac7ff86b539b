// Driver entry and start-up (with the driver-wide defaults and the global vectors of every layer),
// the hand-over of a run to the Clang-based driver or to another driver of the suite, the
// unsupported-option listing, and the clean-up at process end.
#include "driver.h"

#include <climits>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <string_view>

#include "cmdline/cmdline.h"
#include "cmdline/matcher.h"
#include "commands/runtime_libs.h"
#include "options/inputs.h"
#include "options/offload.h"
#include "options/options.h"
#include "options/passthrough.h"
#include "options/target_settings.h"
#include "pipeline/info_requests.h"
#include "pipeline/pass.h"
#include "support/argvects.h"
#include "support/exit.h"
#include "support/files.h"
#include "support/paths.h"
#include "support/process.h"
#include "support/report.h"
#include "support/run.h"
#include "support/signals.h"
#include "support/state.h"
#include "support/temp.h"
#include "support/text.h"
#include "toolchain/host_defaults.h"
#include "toolchain/host_setup.h"
#include "toolchain/library_search.h"
#include "toolchain/os_switches.h"
#include "toolchain/platform_config.h"
#include "toolchain/setup.h"

namespace {

// Run flags of the hand-overs: the SYCL hand-over quotes every item in a blank-separated file;
// the Clang-driver forward also writes a UTF-8 byte-order mark and escapes quotes.
constexpr run_flags k_sycl_forward_flags = RUN_FLAG_SPACE_SEPARATED | RUN_FLAG_ARGFILE_QUOTE_ALL;
constexpr run_flags k_clang_forward_flags = RUN_FLAG_ESCAPE_QUOTES | RUN_FLAG_SPACE_SEPARATED |
                                            RUN_FLAG_BOM_UTF8 | RUN_FLAG_ARGFILE_QUOTE_ALL;

const char* const k_llvm_product = "Korva LLVM Based";
const char* const k_sycl_product = "Korva(R) Ulmora Vexl++/C++";

bool contains(const char* text, const char* part) {
  return text != nullptr && std::strstr(text, part) != nullptr;
}

// The environment's locale when the first of LC_ALL, LC_CTYPE and LANG that is set and not
// empty names a UTF-8 locale; a fixed UTF-8 locale otherwise.
void set_locale() {
  const char* chosen = nullptr;
  for (const char* var : {"LC_ALL", "LC_CTYPE", "LANG"}) {
    const char* value = std::getenv(var);
    if (value != nullptr && *value != '\0') {
      chosen = value;
      break;
    }
  }
  std::setlocale(LC_ALL, contains(chosen, "UTF-8") ? "" : "en_US.UTF-8");
}

void set_nlspath() {
  char* pattern = du_path_join(g_install_root, "lib/kv32/locale/%L/%N");
  const char* old = std::getenv("NLSPATH");
  std::string entry = "NLSPATH=";
  if (old != nullptr && *old != '\0') entry += std::string(old) + ":";
  entry += pattern;
  du_free(pattern);
  // putenv keeps the string itself: it lives until exit.
  putenv(du_copy(entry));
}


// The parent of the directory that holds the driver as argv[0] names it.
std::string driver_parent_dir(const char* argv0) {
  char* dir = hu_driver_dir(argv0);
  char* parent = drv_parent_dir(dir);
  std::string result = parent;
  du_free(parent);
  du_free(dir);
  return result;
}

// The program path of a hand-over; a program that cannot be opened is reported and run anyway.
char* forward_program(const std::string& dir, const char* name, const char* product) {
  char* path = du_path_join(dir.c_str(), name);
  if (!hu_is_readable(path)) du_report(DU_REPORT_CONTINUE, msg_id::compiler_not_found, product);
  return path;
}

// A private option of the driver that the Clang-based driver must not see; `name` is the
// option text after its leading '-' and `letter` the private-option letter ('i', 'Q' in cl mode).
bool is_driver_private(std::string_view name, char letter) {
  if (name == "use-clang-driver" || name == "fvexlpp") return true;
  const std::string l(1, letter);
  if (name == l + "_prod" || name == l + "_use-clang-driver") return true;
  if (name.starts_with(l + "_version")) return true;
  return hd_classify_quimbrel_option(std::string(name).c_str()) != 0;
}

// Items of the collected list: options begin with '-' ('/' too in cl mode); inputs are kept.
bool drop_from_forward(const char* item, bool cl_mode, char letter) {
  if (item[0] != '-' && !(cl_mode && item[0] == '/')) return false;
  return is_driver_private(item + 1, letter);
}

// The command that hands an LLVM-family run to the Clang-based driver: the program found in
// bin/compiler under the install root (else beside the driver), the family markers, and the
// pass-through list without the driver's private options.
argvec clang_forward_command() {
  const bool cl_mode = hu_driver_is_cl() != 0;
  const char* base = hu_driver_is_cxx() ? "clang++" : cl_mode ? "clang-cl" : "clang";
  const std::string name = std::string(base) + (g_exe_suffix != nullptr ? g_exe_suffix : "");
  const char letter = cl_mode ? 'Q' : 'i';

  char* parent = drv_parent_dir(g_bin_dir);
  char* compiler_dir = du_path_join(parent, "bin/compiler");
  char* path = du_path_join(compiler_dir, name.c_str());
  du_free(compiler_dir);
  du_free(parent);
  if (!hu_is_readable(path)) {
    du_free(path);
    path = du_path_join(g_bin_dir, name.c_str());
    if (!hu_is_readable(path)) {
      du_report(DU_REPORT_CONTINUE, msg_id::compiler_not_found, k_llvm_product);
    }
  }

  argvec cmd{};
  av_push(&cmd, path, INPUT_KIND_DRIVER_OPTION);
  const char* first = g_clang_passthrough.count > 0 ? g_clang_passthrough.items[0] : "";
  const bool cc1 = std::strcmp(first, "-cc1") == 0 || std::strcmp(first, "-cc1as") == 0 ||
                   std::strcmp(first, "-cc1gen-reproducer") == 0;
  if (!cc1) {
    if (opt_fvexlpp) {
      av_push(&cmd, "--vexlpp", INPUT_KIND_DRIVER_OPTION);
      if (!opt_fsycl) av_push(&cmd, "-fsycl", INPUT_KIND_DRIVER_OPTION);
    }
    av_push(&cmd, "--korva", INPUT_KIND_DRIVER_OPTION);
    if (g_target_word_size == WORD_SIZE_KIND_32) av_push(&cmd, "-m32", INPUT_KIND_DRIVER_OPTION);
  }
  for (uint32_t i = 0; i < g_clang_passthrough.count; ++i) {
    const char* item = g_clang_passthrough.items[i];
    if (!drop_from_forward(item, cl_mode, letter)) av_push_arg(&cmd, item, INPUT_KIND_ARG);
  }
  if (cl_mode && g_linker_list.count > 0) {
    av_push(&cmd, "/link", INPUT_KIND_DRIVER_OPTION);
    for (uint32_t i = 0; i < g_linker_list.count; ++i) {
      av_push(&cmd, g_linker_list.items[i], INPUT_KIND_ARG);
    }
  }
  return cmd;
}

[[noreturn]] void forward_to_clang_driver() {
  cmdl_collect_clang_args();
  if (opt_V && g_banner_only) hu_exit(0);
  argvec cmd = clang_forward_command();
  hu_exit(hu_run_tool_wait(cmd.items[0], &cmd, nullptr, nullptr, k_clang_forward_flags));
}

// A run that is not handed over goes through the passes of the own pipeline.
[[noreturn]] void run_own_pipeline() {
  drv_start_own_pipeline();
  drv_pass_loop();
}

// Objects made from sources are removed at exit when they were only a means to an end: a link
// with temporary objects (unless "-Fo" named them, or "-ipo-c" at O0 keeps them), or a guide
// request without an IPO output. A placeholder whose object was never named stays alone.
void remove_link_objects() {
  const bool link_temps = g_last_phase >= PHASE_KIND_LINK &&
                          opt_Fo_kind == OUTPUT_NAME_KIND_NOT_GIVEN &&
                          g_temp_objects == 1 && !(opt_ipo_c == 3 && opt_O == OPT_LEVEL_KIND_O0);
  const bool guide_only = opt_guide >= 0 && opt_ipo_c == 0;
  if (!link_temps && !guide_only) return;
  for (uint32_t i = 0; i < g_link_inputs.count; ++i) {
    if (av_item_flag(&g_link_inputs, i) != ITEM_FLAG_KIND_DRIVER_MADE) continue;
    if (std::strcmp(g_link_inputs.items[i], k_empty_entry) == 0) continue;
    hu_remove_temp(g_link_inputs.items[i]);
  }
}

// The driver-wide vectors that exist for the whole run, of every layer.
argvec* const k_global_vectors[] = {
    &g_temp_files,        &g_temp_dirs,        &g_arg_vector,          &g_source_list,
    &g_link_inputs,       &g_linker_list,      &g_read_option_files,   &g_arg_file_names,
    &g_diag_lists[0],     &g_diag_lists[1],    &g_diag_lists[2],       &g_diag_lists[3],
    &g_clang_passthrough, &g_host_gnu_options, &g_gnu_warning_options, &g_unsupported_options,
};

}  // namespace

void hd_init_global_vectors() {
  for (argvec* v : k_global_vectors) av_init(v);
}

void hd_free_global_vectors() {
  for (argvec* v : k_global_vectors) av_free(v);
}

void hd_driver_defaults() {
  hd_init_global_vectors();
  g_cxx_seen = 0;
  g_fe_no_bool = 0;
  g_old_cpu_option = 0;
  g_linker_option_given = 0;
  g_frontend_dir_given = 0;
  g_assembler_dir_given = 0;
  g_backend_dir_given = 0;
  g_linker_dir_given = 0;
  g_crt_dir_given = 0;
  g_tool_lib_dir_given = 0;
  g_cxx_mode = static_cast<uint8_t>(hu_driver_is_cxx());
  g_ipo_explicit = 1;
  g_check_inputs_exist = 1;
  g_warning_level = 5;
  g_m_ix86_macro = "-D_M_IX86=";
  g_m_ix86_fp_macro = "-D_M_IX86_FP=";
  g_phase_output_name = nullptr;
  g_msvc_version_text = nullptr;
  g_ql_output_name = nullptr;
  g_install_root = nullptr;
  g_backend_tool = du_strdup("vorlesk");  // the host defaults replace it with the clang name
  g_backend_dir = nullptr;
  g_kap_tool = du_strdup("kap");
  g_kap_dir = nullptr;
  g_basicblk_tool = du_strdup("basicblk");
  g_mathlib_marker = "lkvmf_added";
  g_rnglib_marker = "lkvrng_added";
  g_crt_math_libs = k_crt_math_libs;
  g_crt_lib_tables = &k_crt_lib_tables;
  g_vector_separator = "VeCtOr_SePaRaToR";
  g_temp_subdir = du_random_temp_name();
  g_help_categories = 0;
}

void drv_exit_cleanup() {
  du_remove_temp_files();
  av_push(&g_temp_dirs, g_temp_dir, INPUT_KIND_OTHER_FILE);
  du_remove_temp_dirs();
  remove_link_objects();
  hd_free_global_vectors();
}

void drv_start_up(const char* argv0) {
  // From here on, a run that the support library ends goes through the driver's exit routine.
  g_exit_hook = hu_exit;
  static char stderr_buffer[8192];
  std::setvbuf(stderr, stderr_buffer, _IOLBF, sizeof stderr_buffer);
  set_locale();
  g_program_name = hu_derive_name(argv0, "", false, -1);  // base name, suffix kept
  g_message_name_source = hd_program_name_for_messages;
  g_input_sink = cmdl_add_handler_input;
  g_library_bundle_check = drv_note_library_by_name;
  g_tool_letter = hd_tool_letter;
  g_default_libm = td_default_libm;
  g_default_libc = td_default_libc;
  g_target_setup = td_init_target;
  g_target_type_macros = td_init_type_macros;
  g_triple_parser = cmdl_parse_triple;
  g_platform_expand = pcfg_expand;
  // Exhausted memory in a standard container ends the run like every other failed allocation.
  std::set_new_handler([] { du_out_of_memory(__FILE__, __LINE__); });
  g_driver_family = DRIVER_FAMILY_KIND_LLVM;
  // The clean-up and the handlers come before the defaults: these reserve a temporary name in
  // the temporary folder, which a signal must not leave behind.
  std::atexit(drv_exit_cleanup);
  hu_install_signal_handlers();
  hd_driver_defaults();
}

argvec drv_forward_to_llvm_family(int argc, char** argv) {
  argvec cmd{};
  const char* name = hu_driver_is_cxx() ? "kvcpp" : "kvc";
  av_push(&cmd, forward_program(driver_parent_dir(argv[0]), name, k_llvm_product),
          INPUT_KIND_DRIVER_OPTION);
  for (int i = 1; i < argc; ++i) av_push_arg(&cmd, argv[i], INPUT_KIND_ARG);
  return cmd;
}

argvec drv_forward_to_sycl_clang(int argc, char** argv) {
  argvec cmd{};
  const char* name = hu_driver_is_cxx() ? "clang++" : "clang";
  av_push(&cmd, forward_program(driver_parent_dir(argv[0]), name, k_sycl_product),
          INPUT_KIND_DRIVER_OPTION);
  if (!opt_fsycl) av_push(&cmd, "-fsycl", INPUT_KIND_DRIVER_OPTION);
  if (opt_fvexlpp) av_push(&cmd, "-fsycl-unnamed-lambda", INPUT_KIND_DRIVER_OPTION);
  for (int i = 1; i < argc; ++i) {
    const char* rest = argv[i][0] != '\0' ? argv[i] + 1 : argv[i];
    if (hd_classify_quimbrel_option(rest) != 0 || std::strcmp(rest, "fvexlpp") == 0) continue;
    av_push_arg(&cmd, argv[i], INPUT_KIND_ARG);
  }
  return cmd;
}

void drv_start_up_options(int argc, char** argv) {
  td_init_target(hd_host_defaults());
  opt_reset_defaults();
  opt_V = hu_driver_is_cl() && !hu_driver_is_cxx();
  cmdl_prescan(argc, argv, true);
  hd_locate_tools();
  char* parent = du_path_dotdot(g_bin_dir);
  g_install_root =
      g_driver_family == DRIVER_FAMILY_KIND_CLASSIC ? du_path_append_dotdot(parent) : parent;
  set_nlspath();
  g_platform_mask |= 0x2043;
  if (g_target_os_kind == TARGET_OS_KIND_VXWORKS) g_platform_mask |= 0x80;
}

void drv_start_own_pipeline() {
  if (g_env_options_used) du_cmdline_warning(msg_id::env_var_overriding);
  g_offload_option_given = g_offload_mode == OFFLOAD_MODE_KIND_OFFLOAD;
  if (opt_i_offload_unique_string != nullptr) {
    g_temp_stem = du_strdup(opt_i_offload_unique_string);
  } else {
    char stem[16];
    std::snprintf(stem, sizeof stem, "%010d", std::rand());
    g_temp_stem = du_strdup(stem);
  }
}

int drv_main(int argc, char** argv) {
  drv_start_up(argv[0]);
  g_bin_dir = hu_driver_dir(argv[0]);
  drv_start_up_options(argc, argv);

  const bool classic = g_driver_family == DRIVER_FAMILY_KIND_CLASSIC;
  if (classic && (opt_qquimbrel || opt_qquimbrel_diag || opt_qquimbrel_quiet)) {
    // The message library is not started: the LLVM-family driver reports for itself.
    argvec cmd = drv_forward_to_llvm_family(argc, argv);
    return hu_run_tool_wait(cmd.items[0], &cmd, nullptr, nullptr, RUN_FLAG_ARGFILE_NONE);
  }
  cmdl_acquire(argc, argv);
  drv_list_passthrough_help();
  if (classic && (opt_fvexlpp || opt_fsycl)) {
    argvec cmd = drv_forward_to_sycl_clang(argc, argv);
    hu_exit(hu_run_tool_wait(cmd.items[0], &cmd, nullptr, nullptr, k_sycl_forward_flags));
  }
  if (g_driver_family == DRIVER_FAMILY_KIND_LLVM && (opt_i_use_clang_driver || opt_fsycl)) {
    forward_to_clang_driver();
  }
  run_own_pipeline();
}
