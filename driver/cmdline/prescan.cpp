// The prescan: a quick pass over a copy of the arguments that settles the switches needed before
// the option table is consulted (family, forwarding, SYCL, word size, echo, diagnostic lists).
#include <cctype>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "cmdline/cmdline.h"
#include "options/diag.h"
#include "options/offload.h"
#include "options/options.h"
#include "support/argvects.h"
#include "support/files.h"
#include "support/paths.h"
#include "support/process.h"
#include "support/run.h"
#include "support/state.h"
#include "support/text.h"
#include "toolchain/banner.h"
#include "toolchain/gcc_toolchain.h"
#include "toolchain/host_defaults.h"
#include "toolchain/host_setup.h"
#include "toolchain/llvm_triple.h"
#include "toolchain/platform_config.h"
#include "toolchain/probes.h"
#include "toolchain/setup.h"

namespace {

// The inputs that can name the default diagnostics file, collected by each prescan.
argvec s_inputs;
// Whether this prescan has chosen a diagnostics file already (#10287 compares within one run
// of the prescan only).
bool s_diag_file_chosen = false;
// The platform handling skipped the host probe.
bool s_skip_probe = false;
// What the command line says of the standalone cache: "-standalone" writes it afresh (1),
// "-no-standalone" ignores it (0), -1 when it says nothing; and whether "-x c++-header" makes
// the compile C++.
int s_standalone = -1;
bool s_cxx_header = false;
bool s_platform_saved = false;
target_os_kind s_saved_os_kind = TARGET_OS_KIND_SVR4;
uint32_t s_saved_platform_mask = 0;

// Kinds that name a diagnostics file: 1-6, 8-16, 21, 25 and 26.
bool names_diag_file(uint32_t k) {
  return (k >= 1 && k <= 6) || (k >= 8 && k <= 16) || k == 21 || k == 25 || k == 26;
}

void collect_inputs(const argvec* list) {
  av_free(&s_inputs);
  av_init(&s_inputs);
  for (uint32_t i = 0; i < list->count; i++) {
    const char* item = list->items[i];
    if (std::strcmp(item, "-o") == 0) {
      i++;
      continue;
    }
    if (item[0] == '-') continue;
    if (names_diag_file(cmdl_classify_input(item))) av_push(&s_inputs, item, INPUT_KIND_ARG);
  }
}

// The value of a "diag-..." option: attached after one separator character, else the next
// item; null when there is none.
const char* diag_value(const char* text, size_t word_len, const char* next) {
  const char* rest = text + word_len;
  if (rest[0] == '\0' || rest[1] == '\0') return next;
  const char* v = rest + 1;
  if (v[0] == ':' || (v[0] != '\0' && v[1] == '=')) v++;
  return v;
}

void apply_diag_option(int code, const char* item, const char* text, const char* next) {
  argvec* lists = g_diag_lists;
  switch (code) {
    case 1:
    case 2:
    case 4:
    case 6:
    case 8: {
      static constexpr size_t k_word_len[] = {0, 11, 12, 0, 10, 0, 12, 0, 11};
      const char* v = diag_value(text, k_word_len[code], next);
      if (v == nullptr) return;
      if (code == 1) av_push_enable_items(&lists[DIAG_LIST_KIND_ENABLE], v);
      if (code == 2) av_push_disable_items(&lists[DIAG_LIST_KIND_ENABLE], v);
      if (code == 4)
        cmdl_diag_set_severity(&lists[DIAG_LIST_KIND_ERROR], &lists[DIAG_LIST_KIND_WARNING],
                               &lists[DIAG_LIST_KIND_REMARK], v);
      if (code == 6)
        cmdl_diag_set_severity(&lists[DIAG_LIST_KIND_WARNING], &lists[DIAG_LIST_KIND_ERROR],
                               &lists[DIAG_LIST_KIND_REMARK], v);
      if (code == 8)
        cmdl_diag_set_severity(&lists[DIAG_LIST_KIND_REMARK], &lists[DIAG_LIST_KIND_ERROR],
                               &lists[DIAG_LIST_KIND_WARNING], v);
      if (code >= 4) av_push_enable_items(&lists[DIAG_LIST_KIND_ENABLE], v);
      return;
    }
    case 3: av_push_disable_items(&lists[DIAG_LIST_KIND_ENABLE], text + 2); return;
    case 5:
      cmdl_diag_set_severity(&lists[DIAG_LIST_KIND_ERROR], &lists[DIAG_LIST_KIND_WARNING],
                             &lists[DIAG_LIST_KIND_REMARK], text + 2);
      av_push_enable_items(&lists[DIAG_LIST_KIND_ENABLE], text + 2);
      return;
    case 7:
      cmdl_diag_set_severity(&lists[DIAG_LIST_KIND_WARNING], &lists[DIAG_LIST_KIND_ERROR],
                             &lists[DIAG_LIST_KIND_REMARK], text + 2);
      av_push_enable_items(&lists[DIAG_LIST_KIND_ENABLE], text + 2);
      return;
    case 9:
      cmdl_diag_set_severity(&lists[DIAG_LIST_KIND_REMARK], &lists[DIAG_LIST_KIND_ERROR],
                             &lists[DIAG_LIST_KIND_WARNING], text + 2);
      av_push_enable_items(&lists[DIAG_LIST_KIND_ENABLE], text + 2);
      return;
    case 10: g_diag_id_numbers = 1; return;
    case 11: g_diag_id_numbers = 0; return;
    case 12:
    case 13: {
      if (s_diag_file_chosen) du_cmdline_warning(msg_id::overriding_diag_file_with_option1, item);
      cmdl_set_diag_file(text + (code == 12 ? 9 : 16));
      s_diag_file_chosen = true;
      g_early_diag_file_mode = code == 12 ? 1 : 2;
      return;
    }
    case 16: g_diag_verbose = 1; return;
    case 17: g_diag_verbose = 0; return;
    case 18: av_push(&lists[DIAG_LIST_KIND_ENABLE], "D:warn", INPUT_KIND_ARG); return;
    case 20: g_warning_level = 4; return;
    case 21: opt_Wdeprecated = 1; return;
    default: return;  // the message-catalog spellings change nothing that is read
  }
}

// "-W<group>" and "-Wno-<group>" of the LLVM family enable or disable the group's messages.
void apply_warning_group(const char* text) {
  const bool negative = std::string_view(text).starts_with("Wno-");
  const std::string named = negative ? std::string("W") + (text + 4) : std::string(text);
  char* numbers = du_diag_group_numbers(named.c_str());
  if (numbers == nullptr) return;
  for (std::string_view n : du_split_at(numbers, ',')) {
    const std::string entry = std::string(negative ? "D:" : "E:") + std::string(n);
    av_push(&g_diag_lists[DIAG_LIST_KIND_ENABLE], du_strdup(entry.c_str()), INPUT_KIND_ARG);
  }
  du_free(numbers);
}

void apply_platform(const char* name) {
  if (!s_platform_saved) {
    s_saved_os_kind = g_target_os_kind;
    s_saved_platform_mask = g_platform_mask;
    s_platform_saved = true;
  }
  if (std::strcmp(name, "default") == 0) {
    opt_platform = nullptr;
    opt_sysroot = nullptr;
    opt_gnu_prefix = nullptr;
    s_skip_probe = false;
    g_target_os_kind = s_saved_os_kind;
    g_platform_mask = s_saved_platform_mask;
    pcfg_free_all();
    return;
  }
  opt_platform = du_strdup(name);
  pcfg_load(name, g_option_table, g_option_count, 1);
  if (const char* platform = pcfg_expand("platform")) {
    const std::string_view p = platform;
    if (p == "qnx") {
      g_target_os_kind = TARGET_OS_KIND_QNX;
      g_platform_mask |= 16;
    } else if (p == "NetBSD") {
      g_target_os_kind = TARGET_OS_KIND_NETBSD;
      g_platform_mask |= 16;
    } else if (p == "vxworks") {
      g_target_os_kind = TARGET_OS_KIND_VXWORKS;
    } else if (p == "android") {
      du_warning_once(msg_id::android_not_supported);
    }
    opt_sysroot = nullptr;
    opt_gnu_prefix = nullptr;
    s_skip_probe = true;
  }
  if (const char* sysroot = pcfg_expand("sysroot"); sysroot != nullptr && opt_sysroot == nullptr)
    opt_sysroot = du_strdup(sysroot);
  if (pcfg_expand("android_api") != nullptr) du_warning_once(msg_id::android_not_supported);
}

// The text after a word and one separator character; null when nothing follows the word.
const char* attached_value(const char* text, size_t word_len) {
  return text[word_len] == '\0' ? nullptr : text + word_len + 1;
}

// The spellings that decide whether the run goes to the Clang-based driver or through the own
// pipeline: the fallback and the Clang-driver options and the data-parallel ones.
void settle_own_pipeline_option(const char* text) {
  const std::string_view t = text;
  const bool llvm = g_driver_family == DRIVER_FAMILY_KIND_LLVM;
  switch (hd_classify_sycl_option(text)) {
    case 1: opt_fsycl = 1; break;
    case 2: opt_fsycl = 0; break;
    case 3: opt_fvexlpp = 1; break;
    case 4: opt_fvexlpp = 0; break;
    default: break;
  }
  if (llvm && (t == "i_use-clang-driver" || t == "Q_use-clang-driver")) opt_i_use_clang_driver = 1;
  if (llvm && (t == "i_kvc-fallback" || t == "Q_kvc-fallback")) opt_i_use_clang_driver = 0;
  if (llvm && t == "fsycl") opt_fsycl = 1;
}

// Whether the option file is read depends on whether the run is forwarded: settle that first,
// from the PRE variable, the command line and the POST variable in that order (the last
// spelling wins), before the option file is looked at.
void settle_own_pipeline(const argvec* list) {
  argvec items{};
  if (const char* pre = std::getenv(k_pre_options_var)) av_split_words(&items, pre, INPUT_KIND_ARG);
  av_append_all(&items, list);
  if (const char* post = std::getenv(k_post_options_var)) av_split_words(&items, post, INPUT_KIND_ARG);
  for (uint32_t i = 0; i < items.count; i++)
    if (items.items[i][0] == '-') settle_own_pipeline_option(items.items[i] + 1);
  av_free(&items);
}

void prescan_option(const char* item, const char* next) {
  const char* text = item + 1;
  const std::string_view t = text;
  const bool llvm = g_driver_family == DRIVER_FAMILY_KIND_LLVM;

  if (t == "standalone") s_standalone = 1;
  if (t == "standalone-" || t == "no-standalone") s_standalone = 0;
  if (t == "x" && next != nullptr) s_cxx_header = std::strcmp(next, "c++-header") == 0;
  if (t == "xc++-header") s_cxx_header = true;

  if (int c = hd_classify_use_ld(text)) opt_use_ld = c == 1 ? 1 : 0;
  if (int c = hd_classify_logo(text)) opt_V = c == 2 ? 1 : 0;
  if (t == "w") g_warning_level = 1;
  switch (hd_classify_word_size(text)) {
    case 2: g_target_word_size = WORD_SIZE_KIND_64; break;
    case 3: g_target_word_size = WORD_SIZE_KIND_32; break;
    case 4: {
      const int arch = hd_classify_arch_name(next);
      if (arch == 2) g_target_word_size = WORD_SIZE_KIND_64;
      if (arch == 3) g_target_word_size = WORD_SIZE_KIND_32;
      break;
    }
    case 5: g_offload_arch_given = 0; break;
    default: break;
  }
  if (int c = hd_classify_cmplr(text)) g_driver_family = c;
  if (hd_classify_offload_arch(text) == 1) g_offload_arch_given = 1;
  if (hd_classify_mno_sse(text) == 1) opt_mno_sse = 1;
  if (int c = hd_classify_diag_option(text)) apply_diag_option(c, item, text, next);
  if (g_driver_family == DRIVER_FAMILY_KIND_CLASSIC && hd_classify_w(text) == 22) {
    const char* level = text[1] != '\0' ? text + 1 : next;
    if (level != nullptr && level[0] >= '1' && level[0] <= '9') {
      const std::string entry = std::string("E:level") + level;
      av_push(&g_diag_lists[DIAG_LIST_KIND_ENABLE], du_strdup(entry.c_str()), INPUT_KIND_ARG);
    }
  }
  if (llvm && g_language != LANGUAGE_KIND_FORTRAN && text[0] == 'W' && text[1] != '\0')
    apply_warning_group(text);
  if (int c = hd_classify_echo_request(text)) g_echo_request = c == 1 ? 3 : c == 2 ? 4 : 6;
  if (t == "i_early-trace" || t == "Q_early-trace") opt_i_early_trace = 1;
  if (int c = hd_classify_rnglib_post(text)) opt_i_libkvrng_post = c == 2 ? 1 : 0;
  if (int c = hd_classify_mathlib_post(text)) opt_i_libkvmf_post = c == 2 ? 1 : 0;
  if (t == "i_no-clone") g_use_clone = 0;
  // "-sysroot" and "-platform" take their value attached or as the next item.
  if (t == "-sysroot") {
    if (next != nullptr) opt_sysroot = du_strdup(next);
  } else if (t.starts_with("-sysroot")) {
    opt_sysroot = du_strdup(text + 9);
  }
  if (t.starts_with("gnu-prefix"))
    if (const char* v = attached_value(text, 10)) opt_gnu_prefix = du_strdup(v);
  if (t.starts_with("gcc-name"))
    if (const char* v = attached_value(text, 8)) opt_gcc_name = du_strdup(v);
  if (t.starts_with("cxxlib=")) opt_cxxlib_dir = du_strdup(text + 7);
  if (t.starts_with("use-clang-env")) opt_use_clang_env = 1;
  if (t.starts_with("no-use-clang-env")) opt_use_clang_env = 0;
  if (t == "platform") {
    if (next != nullptr) apply_platform(next);
  } else if (t.starts_with("platform")) {
    apply_platform(text + 9);
  }
  // hd_classify_offload 2 names an offload kind, which no host of this driver knows.
  if (hd_classify_offload(text) == 1 && g_offload_mode == 0) g_offload_mode = 4;
  if (hd_classify_no_offload(text) == 1 && g_pass_state <= 2) g_offload_mode = 2;
  if (hd_classify_offload_option(text) == 1) cmdl_prescan_offload_option(text);
  if (hd_classify_perf_lib(text) == 1) g_xardel_seen = 1;
  // The banner names the bi-endian compiler when such an option is on the line.
  if (hd_classify_biendian_option(text) == 1) g_biendian_option_seen = 1;
  if (hd_classify_offload_unique_string(text) == 1)
    if (const char* v = attached_value(text, 23)) opt_i_offload_unique_string = du_strdup(v);
  if (llvm && hd_classify_mcu(text) == 1) g_mcu_option_seen = 1;
  if (llvm) {
    const int rev = hd_classify_softcore_rev(text);
    if (rev == 1) g_embedded_target_flags |= k_embedded_softcore_r1;
    if (rev == 2) g_embedded_target_flags |= k_embedded_softcore_r2;
  }
  if (llvm && t == "target" && next != nullptr) cmdl_parse_triple(next, &g_target);
  if (hd_classify_openmp(text) == 1 || hd_classify_parallel(text) == 1) g_parallel_option_seen = 1;
  if (t == "help" || t == "?" || t == "HELP" || t == "fhelp" || t == "-help")
    g_parallel_option_seen = 1;
  if (t.starts_with("no-canonical-prefixes")) opt_canonical_prefixes = 0;
  if (t == "i_no-use-gcc" || t.starts_with("korva-freestanding")) opt_i_no_use_gcc = 0;
  if (int os = hd_classify_freestanding_os(text)) g_target_os_kind = static_cast<target_os_kind>(os);
  switch (hd_classify_quimbrel_option(text)) {
    case 1: opt_qquimbrel = 1; break;
    case 2: opt_qquimbrel = 0; break;
    case 3: opt_qquimbrel_diag = 1; break;
    case 4: opt_qquimbrel_diag = 0; break;
    case 5: opt_qquimbrel_quiet = 1; break;
    case 6: opt_qquimbrel_quiet = 0; break;
    default: break;
  }
  settle_own_pipeline_option(text);
  if (hd_classify_sycl_targets(text) == 1) g_sycl_targets_given = 1;
  if (int c = hd_classify_diag_show_option(text)) opt_fdiagnostics_show_option = c == 1 ? 1 : 0;
  if (t == "i_prod" || t == "Q_prod") opt_i_prod = 1;
  if (t == "i_no-prod" || t == "Q_no-prod") opt_i_prod = 0;
  if (t.starts_with("i_version=") || t.starts_with("Q_version=")) opt_i_version = du_strdup(text + 10);
}

// Symbolic links to the driver lead to the real installation, unless "no-canonical-prefixes"
// keeps the folder it was started from.
void resolve_bin_dir() {
  if (g_bin_dir == nullptr || opt_canonical_prefixes == 0) return;
  const std::string path = std::string(g_bin_dir) + "/" + g_program_name;
  char resolved[PATH_MAX];
  if (realpath(path.c_str(), resolved) == nullptr) return;
  g_bin_dir = du_dirname_copy(resolved);
}

// The standalone cache the first pass will read, as the command line says (the pass loop
// chooses it by the same rule): null when there is none to read or the run writes it afresh.
char* first_pass_standalone_cache() {
  if (s_standalone == 0 || s_standalone == 1) return nullptr;
  char* path = td_standalone_cache_path(g_cxx_mode || s_cxx_header);
  if (hu_is_readable_file(path)) return path;
  du_free(path);
  return nullptr;
}

// The GNU compiler whose target names the OS kind: -gcc-name, else the target's default,
// behind -gnu-prefix and, with -cxxlib=, in that installation's bin directory. The standalone
// cache, which holds that compiler's listing, answers in its place.
void probe_host_os() {
  if (g_driver_family == DRIVER_FAMILY_KIND_LLVM && g_target.environment == TRIPLE_ENV_KIND_ANDROID)
    du_warning_once(msg_id::android_not_supported);
  std::string name = opt_gcc_name != nullptr ? opt_gcc_name : g_default_gcc != nullptr ? g_default_gcc : "gcc";
  if (opt_gnu_prefix != nullptr) name = std::string(opt_gnu_prefix) + name;
  if (opt_cxxlib_dir != nullptr) name = std::string(opt_cxxlib_dir) + "/bin/" + name;
  char* cache = first_pass_standalone_cache();
  g_target_os_kind =
      static_cast<target_os_kind>(hu_gcc_target_os(name.c_str(), cache, g_target_word_size));
  du_free(cache);
}

void prescan_list(argvec* list, bool acquired) {
  s_diag_file_chosen = false;
  s_standalone = -1;
  s_cxx_header = false;
  if (!acquired) {
    settle_own_pipeline(list);
    cmdl_inject_config_env(list, true);
    // The warning level ("-w") is not known yet: the acquisition gives the warnings of the files
    // read here.
    g_hold_arg_file_warnings = 1;
    *list = cmdl_expand_at_files(list);
    g_hold_arg_file_warnings = 0;
  }
  if (std::getenv("KORVA_TARGET_ARCH_KV32") != nullptr) g_target_word_size = WORD_SIZE_KIND_32;
  if (std::getenv("KORVA_TARGET_FUSA") != nullptr) opt_i_fusa = 1;
  if (const char* env = std::getenv("KORVA_USE_ENVIRONMENT"); env != nullptr && *env != '\0') {
    if (std::string_view(env).starts_with("CLANG")) opt_use_clang_env = 1;
    if (std::string_view(env).starts_with("GCC")) opt_use_clang_env = 0;
  }
  collect_inputs(list);
  for (uint32_t i = 0; i < list->count; i++) {
    const char* item = list->items[i];
    if (item[0] != '-') continue;
    const char* next = i + 1 < list->count ? list->items[i + 1] : nullptr;
    prescan_option(item, next);
  }
  if (opt_use_clang_env == 255) opt_use_clang_env = 0;
  // The driver's folder holds the standalone cache that the host probe may read.
  if (!acquired) resolve_bin_dir();
  if (opt_use_clang_env != 1 && !s_skip_probe) probe_host_os();
  if (g_echo_request != 0 && opt_i_early_trace)
    g_echo_mode = static_cast<echo_mode_kind>(g_echo_request);
}

}  // namespace

void cmdl_prescan(int count, char** items, bool skip_first) {
  argvec list{};
  av_init(&list);
  for (int i = skip_first ? 1 : 0; i < count; i++) av_push_arg(&list, items[i], INPUT_KIND_ARG);
  prescan_list(&list, false);
  av_free(&list);
}

void cmdl_prescan_vector(const argvec* list) {
  argvec copy{};
  av_init(&copy);
  av_append_all(&copy, list);
  prescan_list(&copy, true);
  av_free(&copy);
}

void cmdl_diag_set_severity(argvec* target, argvec* other1, argvec* other2, const char* text) {
  if (text == nullptr) return;
  argvec ids{};
  av_init(&ids);
  av_split_commas(&ids, text);
  for (uint32_t i = 0; i < ids.count; i++) {
    const char* id = ids.items[i];
    char* other = std::isdigit(static_cast<unsigned char>(id[0])) ? du_diag_number_to_id(id)
                                                                   : du_diag_id_to_number(id);
    av_add_unique(target, id, other);
    for (argvec* list : {other1, other2}) {
      av_remove_all(list, id);
      av_remove_all(list, other);
    }
  }
  av_free(&ids);
}

void cmdl_set_diag_file(const char* text) {
  du_check(text != nullptr);
  if (*text == '=' || *text == ':') text++;
  char* name = nullptr;
  if (*text != '\0' && cmdl_classify_input(text) == INPUT_KIND_OTHER_FILE) {
    name = av_lacks(&s_inputs, text) ? du_strdup(text) : hu_derive_name(text, ".diag", true, 1);
  } else if (s_inputs.count > 0) {
    name = hu_derive_name(s_inputs.items[0], ".diag", true, 1);
  }
  if (name != nullptr) g_early_diag_file_name = name;
}

void cmdl_prescan_offload_option(const char* text) {
  du_check(text != nullptr);
  const auto fields = du_split_at(text, ',');
  if (fields.size() != 4) return;
  // Words are separated by blanks: spaces and tabs alike.
  std::string words(fields[3]);
  for (char& c : words)
    if (c == '\t') c = ' ';
  for (std::string_view word : du_split_at(words, ' ')) {
    if (word.size() < 2) continue;
    const std::string w(word.substr(1));
    if (hd_classify_openmp(w.c_str()) == 1 || hd_classify_parallel(w.c_str()) == 1)
      g_parallel_option_seen = 1;
  }
}
