// Argument acquisition: the order of the final argument list (include options, option file,
// PRE variable, command line, POST variable), argument files, the "-D_opt" rewrite, and the
// start of the message library with the diagnostic settings the prescan collected.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "cmdline/cmdline.h"
#include "cmdline/matcher.h"
#include "options/options.h"
#include "support/files.h"
#include "support/messages.h"
#include "support/paths.h"
#include "support/process.h"
#include "support/state.h"
#include "support/text.h"
#include "toolchain/banner.h"
#include "toolchain/host_defaults.h"
#include "toolchain/host_setup.h"
#include "toolchain/llvm_triple.h"
#include "toolchain/setup.h"

argvec g_arg_vector;
uint8_t g_env_options_used = 0;
argvec g_diag_lists[4];
uint8_t g_diag_verbose = 0;
char* g_early_diag_file_name = nullptr;
int32_t g_early_diag_file_mode = 0;
uint8_t g_parallel_option_seen = 0;

namespace {

bool is_option(const char* item) { return item[0] == '-'; }

// The run goes whole to the Clang-based driver, which gets the command line as typed: by default
// and always with "fsycl". Only the LLVM family forwards; the classic family's default of the
// flag means nothing.
bool forwarded_as_typed() {
  return g_driver_family == DRIVER_FAMILY_KIND_LLVM && (opt_i_use_clang_driver != 0 || opt_fsycl);
}

void add_env_options(const char* var, argvec* out) {
  const char* value = std::getenv(var);
  if (value == nullptr) return;
  cmdl_tokenize_arg_file(du_strdup(value), out, 0, nullptr, false);
  g_env_options_used = 1;
  if (g_echo_request >= 3) std::fprintf(stderr, "%s options:  %s\n", var, value);
}

// The option file: named by KVCPPCFG (C++ driver) or KVCCFG, else <driver dir>/<program>.cfg;
// null while the driver's directory is unknown.
char* option_file_path() {
  const char* named = std::getenv(hu_driver_is_cxx() ? "KVCPPCFG" : "KVCCFG");
  if (named != nullptr && *named != '\0') return du_strdup(named);
  if (g_bin_dir == nullptr || g_program_name == nullptr) return nullptr;
  char* program = du_program_name_underscored();
  char* file = du_concat(program, ".cfg");
  char* path = du_path_join(g_bin_dir, file);
  du_free(file);
  du_free(program);
  return path;
}

bool is_include_option(const char* item) {
  if (std::strncmp(item, "-I", 2) == 0) return true;
  // "/I" is an include option only where '/' introduces options; elsewhere it is a path.
  return hu_driver_is_cl() && std::strncmp(item, "/I", 2) == 0;
}

// Expands at-sign items (and, unless the prescan asks, "-Qcfg" configurations) into a new list.
argvec expand_list(argvec* list, bool keep, bool with_qcfg) {
  argvec out{};
  av_init(&out);
  g_arg_file_seen = 0;
  for (uint32_t i = 0; i < list->count; i++) {
    const char* item = list->items[i];
    if (item[0] == '@') {
      const bool after_xlinker = i > 0 && std::strcmp(list->items[i - 1], "-Xlinker") == 0;
      if (after_xlinker || hu_is_readable(item)) {
        av_push_from(&out, list, i);
        continue;
      }
      cmdl_read_arg_file(item + 1, &out, 0, false);
      cmdl_note_read_file(item + 1);
      g_arg_file_seen = 1;
      continue;
    }
    if (with_qcfg && is_option(item) && std::strncmp(item + 1, "Qcfg", 4) == 0) {
      const char* name = item + 5;
      if (*name == '\0') {
        if (i + 1 >= list->count) du_cmdline_error(msg_id::cfg_argument_required);
        name = list->items[++i];
      }
      char* path = cmdl_read_test_config(name);
      cmdl_read_arg_file(path, &out, 0, true);
      g_arg_file_seen = 1;
      g_qcfg_given = 1;
      continue;
    }
    av_push_from(&out, list, i);
  }
  if (!keep) av_free(list);
  return out;
}

}  // namespace

argvec cmdl_expand_response_files(argvec* list, bool keep) { return expand_list(list, keep, true); }

argvec cmdl_expand_at_files(argvec* list) { return expand_list(list, false, false); }

char* cmdl_read_test_config(const char* name) {
  du_check(name != nullptr);
  const char* env = std::getenv("TEST_CONFIG_DIR");
  char* dir = nullptr;
  if (env != nullptr && *env != '\0') {
    dir = du_strdup(env);
  } else {
    char* parent = du_dirname_copy(g_bin_dir != nullptr ? g_bin_dir : ".");
    dir = du_path_join(parent, "test_cfgs");
    du_free(parent);
  }
  const std::string path = std::string(dir) + "/" + name;
  du_free(dir);
  if (!hu_is_readable_file(path.c_str()))
    du_cmdline_error(msg_id::unable_to_open_argument_file1, path.c_str());
  return du_strdup(path.c_str());
}

void cmdl_inject_config_env(argvec* list, bool quiet) {
  for (uint32_t i = 0; i < list->count; i++) {
    const char* item = list->items[i];
    if (std::strcmp(item, "-no-cfg") == 0) opt_cfg = 0;
    if (std::strcmp(item, "-cfg") == 0) opt_cfg = 1;
    if (std::strcmp(item, "-no-i_tarq2-cfg") == 0) opt_i_tarq2_cfg = 0;
    if (std::strcmp(item, "-i_tarq2-cfg") == 0) opt_i_tarq2_cfg = 1;
  }
  argvec front{}, config{}, rest{}, post{};
  av_init(&front);
  av_init(&config);
  av_init(&rest);
  av_init(&post);

  // The soft-core targets read their board-support directory's "flags.cfg" first.
  if (td_is_softcore_target()) {
    td_read_embedded_env();
    if (opt_i_tarq2_cfg != 0 && g_bsp_dir != nullptr) {
      char* flags = du_path_join(g_bsp_dir, "flags.cfg");
      if (hu_is_readable_file(flags)) cmdl_read_arg_file(flags, &config, 0, true);
      du_free(flags);
    }
  }

  char* cfg = option_file_path();
  if (cfg != nullptr && hu_is_readable_file(cfg) && opt_cfg == 1) {
    if (!forwarded_as_typed()) cmdl_read_arg_file(cfg, &config, 0, true);
    cmdl_note_read_file(cfg);
  }
  du_free(cfg);

  add_env_options(k_pre_options_var, &config);

  for (uint32_t i = 0; i < list->count; i++) {
    const char* item = list->items[i];
    if (!is_include_option(item)) {
      av_push_from(&rest, list, i);
      continue;
    }
    if (item[2] != '\0') {
      av_push_from(&front, list, i);
    } else if (i + 1 < list->count) {
      av_push_from(&front, list, i);
      av_push_from(&front, list, ++i);
    } else if (!quiet) {
      du_warning(msg_id::ignoring_option1_argument_required, "", item);
    }
  }

  add_env_options(k_post_options_var, &post);

  av_append_all(&front, &config);
  av_append_all(&front, &rest);
  av_append_all(&front, &post);
  av_free(&config);
  av_free(&rest);
  av_free(&post);
  av_free(list);
  *list = front;
}

bool cmdl_rewrite_d_opt(const char* text, char** out) {
  du_check(text != nullptr && out != nullptr);
  // "_opt" alone is an ordinary macro name.
  if (std::strncmp(text, "_opt", 4) != 0 || text[4] == '\0') return false;
  std::string option = text + 4;
  option[0] = '-';
  if (option.size() > 2 && option.back() == '_') option.back() = '-';
  *out = du_strdup(option.c_str());
  return true;
}

char* cmdl_join_comma(const argvec* list) {
  std::string joined;
  for (uint32_t i = 0; i < list->count; i++) {
    if (i > 0) joined += ',';
    joined += list->items[i];
  }
  return du_strdup(joined.c_str());
}

void cmdl_rewrite_d_opt_items(argvec* list) {
  argvec out{}, collected{};
  av_init(&out);
  av_init(&collected);
  bool separate_macro = false;
  for (uint32_t i = 0; i < list->count; i++) {
    const char* item = list->items[i];
    const bool bare_d = is_option(item) && item[1] == 'D' && item[2] == '\0';
    char* option = nullptr;
    if (separate_macro) {
      separate_macro = false;
      if (!is_option(item)) {
        if (cmdl_rewrite_d_opt(item, &option)) {
          av_push(&collected, option, INPUT_KIND_DRIVER_OPTION);
        } else {
          av_push(&out, "-D", INPUT_KIND_DRIVER_OPTION);
          av_push_from(&out, list, i);
        }
        continue;
      }
      // A bare "-D" before an option is given back: the option loop takes that option for its
      // macro, which the front end reports. Before another bare "-D" it would end up alone.
      if (!bare_d) av_push(&out, "-D", INPUT_KIND_DRIVER_OPTION);
    }
    if (is_option(item) && item[1] == 'D') {
      if (bare_d) {
        separate_macro = true;
      } else if (cmdl_rewrite_d_opt(item + 2, &option)) {
        av_push(&collected, option, INPUT_KIND_DRIVER_OPTION);
      } else {
        av_push_from(&out, list, i);
      }
      continue;
    }
    av_push_from(&out, list, i);
  }
  // A bare "-D" at the end names no macro and is dropped: given back, the option loop would take
  // it for an abbreviation of another option. A run forwarded as typed keeps it for the
  // Clang-based driver to report.
  if (separate_macro && forwarded_as_typed()) av_push(&out, "-D", INPUT_KIND_DRIVER_OPTION);
  av_append_all(&out, &collected);
  av_free(&collected);
  av_free(list);
  *list = out;
}

void cmdl_acquire(int argc, char** argv) {
  av_init(&g_arg_vector);
  for (int i = 1; i < argc; i++) av_push_arg(&g_arg_vector, argv[i], INPUT_KIND_ARG);
  cmdl_inject_config_env(&g_arg_vector, false);
  // Before the files are read again here, or not at all in a forwarded run.
  cmdl_warn_held_arg_files();
  // A forwarded run leaves at-sign arguments to the Clang-based driver, which reads them itself.
  if (!forwarded_as_typed()) g_arg_vector = cmdl_expand_response_files(&g_arg_vector, false);
  drv_strip_trailing_cr(&g_arg_vector);
  cmdl_rewrite_d_opt_items(&g_arg_vector);

  std::string* lists[4] = {&g_msg_settings.enable_list, &g_msg_settings.error_list,
                           &g_msg_settings.warning_list, &g_msg_settings.remark_list};
  for (int k = 0; k < 4; k++) {
    if (g_diag_lists[k].count == 0) continue;
    char* joined = cmdl_join_comma(&g_diag_lists[k]);
    *lists[k] = joined;
    du_free(joined);
  }
  g_msg_settings.show_numbers = g_diag_id_numbers;
  g_msg_settings.show_alt_text = g_diag_verbose;
  // Groups are shown unless the user switched them off.
  g_msg_settings.show_wgroup = g_driver_family == DRIVER_FAMILY_KIND_LLVM &&
                               g_language != LANGUAGE_KIND_FORTRAN &&
                               opt_fdiagnostics_show_option != 0;
  if (g_early_diag_file_name != nullptr) g_msg_settings.output_path = g_early_diag_file_name;
  g_msg_settings.append = g_early_diag_file_mode == 2;
  msg_init();
  drv_set_product_identity(g_target_word_size);

  if (opt_V) {
    g_banner_only = 1;
    hd_print_version_banner();
    if (g_arg_file_seen) {
      argvec again = cmdl_expand_response_files(&g_arg_vector, true);
      // A fresh list: the tags of file tokens index file names and must not hide items.
      argvec shown{};
      av_init(&shown);
      av_push(&shown, g_program_name, INPUT_KIND_ARG);
      for (uint32_t i = 0; i < again.count; i++) av_push(&shown, again.items[i], INPUT_KIND_ARG);
      std::fputs(g_program_name, stderr);
      av_print(stderr, &shown, false, false);
      av_free(&shown);
      av_free(&again);
    }
  }
}

void drv_strip_trailing_cr(argvec* v) {
  for (uint32_t i = 0; i < v->count; i++) {
    const char* cr = std::strrchr(v->items[i], '\r');
    if (cr != nullptr) v->items[i] = du_copy(std::string_view(v->items[i], cr - v->items[i]));
  }
}
