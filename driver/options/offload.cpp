// Offload-target, OpenMP and SYCL options: the per-target option lists and their handlers.
#include "options/offload.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "support/text.h"
#include "support/report.h"
#include "support/state.h"

// Turns offload, OpenMP and SYCL options into the driver's settings: which devices to build for,
// which extra arguments go to which device's tools, and which run-time and device libraries are
// used. Handlers get the option's text and its table row, and leave their results in the globals
// below or in the variable the row points to. The per-target handlers share one splitter, and the
// library masks share one keyword walk. The target and platform handlers call through function
// pointers that have to be installed before these options are handled.
argvec g_offload_targets;
uint8_t g_sycl_targets_given = 0;
uint8_t g_offload_option_given = 0;
char* g_temp_stem = nullptr;
argvec g_offload_target_options;
// This list and the four after it hold flat pairs: a target at each even index and its option text
// right behind it. Entries must be added two at a time.
argvec g_xopenmp_frontend_opts;
argvec g_xopenmp_backend_opts;
argvec g_xopenmp_linker_opts;
argvec g_xsycl_backend_opts;
argvec g_xsycl_linker_opts;

// The separator decides the form. After a space the value is the option text alone, stored with
// k_empty_entry in the target's place. Otherwise it is "target:text", split at the first colon, so
// later colons stay in the text. With complete set, "spir64:-O2" gives the pair
// "spir64-unknown-unknown", "-O2".
option_handler_status opt_x_target_args(const char* value, int row, argvec* list, bool complete) {
  const char* text = value != nullptr ? value : "";
  if (g_option_separator == ' ') {
    // An empty option text is dropped whole: a lone half would shift every later pair.
    if (text[0] != '\0') {
      av_push(list, k_empty_entry, INPUT_KIND_ARG);
      av_push(list, du_strdup(text), INPUT_KIND_ARG);
    }
    return OPTION_HANDLER_STATUS_OK;
  }
  // The option loop joined "target" and the next item with ':'; without a next item there is none.
  const char* colon = std::strchr(text, ':');
  if (colon == nullptr)
    du_cmdline_error(msg_id::invalid_argument_for_option1, "-", g_option_table[row].name);
  std::string target(text, static_cast<size_t>(colon - text));
  // Either half empty: the next item is still used up, but no half pair goes on the list.
  if (target.empty() || colon[1] == '\0') return OPTION_HANDLER_STATUS_CONSUMED_NEXT;
  if (complete && target.find('-') == std::string::npos) target += "-unknown-unknown";
  av_push(list, du_copy(target), INPUT_KIND_ARG);
  av_push(list, du_strdup(colon + 1), INPUT_KIND_ARG);
  return OPTION_HANDLER_STATUS_CONSUMED_NEXT;
}

// OpenMP targets are stored as typed, just as opt_h_offload_targets stores them behind "openmp-".
option_handler_status opt_h_xopenmp_target(const char* value, int row) {
  return opt_x_target_args(value, row, &g_xopenmp_frontend_opts, false);
}

option_handler_status opt_h_xopenmp_target_backend(const char* value, int row) {
  return opt_x_target_args(value, row, &g_xopenmp_backend_opts, false);
}

option_handler_status opt_h_xopenmp_target_linker(const char* value, int row) {
  return opt_x_target_args(value, row, &g_xopenmp_linker_opts, false);
}

// SYCL targets are completed here by the same rule that opt_h_offload_targets uses for its "sycl-"
// entries, so the short and the long spelling of a target give the same name.
option_handler_status opt_h_xsycl_target_backend(const char* value, int row) {
  return opt_x_target_args(value, row, &g_xsycl_backend_opts, true);
}

option_handler_status opt_h_xsycl_target_linker(const char* value, int row) {
  return opt_x_target_args(value, row, &g_xsycl_linker_opts, true);
}

// Both pointers are null until installed; opt_h_target and opt_h_platform check them before the
// call.
triple_parse_fn g_triple_parser = nullptr;
platform_expand_fn g_platform_expand = nullptr;

namespace {

std::string completed_target(std::string target) {
  if (target.find('-') == std::string::npos) target += "-unknown-unknown";
  return target;
}

// The options spelled the maker's way: "fiopenmp", and the "q" forms.
bool maker_spelling(const char* name) {
  return std::strstr(name, "iopenmp") != nullptr || name[0] == 'q' || name[0] == 'Q';
}

// Sets or clears, in the row's mask, the bits of every word of a comma list.
option_handler_status apply_lib_mask(const char* value, int row, const char* const* list, const int32_t* bits,
                                     int count, const char* negative_marker) {
  const option_row& r = opt_row_of(row);
  int32_t* mask = static_cast<int32_t*>(r.primary_var);
  // The direction comes from the row's name, not from the words, so one value either sets or
  // clears all its words.
  const bool clear = std::strstr(r.name, negative_marker) != nullptr;
  opt_each_keyword(value, row, list, count, [&](int index) {
    // Other bits stay as they are, so repeated options add up: clearing bit 2 in a mask of 7
    // leaves 5.
    if (clear)
      *mask &= ~bits[index];
    else
      *mask |= bits[index];
  });
  return OPTION_HANDLER_STATUS_OK;
}

}  // namespace

option_handler_status opt_h_platform(const char* value, int) {
  const char* name = value != nullptr ? value : "";
  // "default" also drops a sysroot that an earlier option set, so the order of the options matters
  // here.
  if (std::strcmp(name, "default") == 0) {
    opt_platform = nullptr;
    opt_sysroot = nullptr;
    opt_gnu_prefix = nullptr;
    return OPTION_HANDLER_STATUS_OK;
  }
  du_check(g_platform_expand != nullptr);
  opt_platform = du_strdup(name);
  // The prescan has loaded the platform's file; an explicit sysroot stays in force.
  if (const char* sysroot = g_platform_expand("sysroot"); sysroot != nullptr && opt_sysroot == nullptr)
    opt_sysroot = du_strdup(sysroot);
  // Only the presence of the entry counts. The warning does not change the returned status.
  if (g_platform_expand("android_api") != nullptr) du_warning(msg_id::android_not_supported);
  return OPTION_HANDLER_STATUS_OK;
}

option_handler_status opt_h_target(const char* value, int) {
  du_check(g_triple_parser != nullptr);
  g_triple_parser(value, &g_target);
  return OPTION_HANDLER_STATUS_OK;
}

option_handler_status opt_h_offload_targets(const char* value, int row) {
  const bool sycl = opt_row_of(row).param == 1;
  // Set before the test for an empty value, so the bare option counts as given too.
  if (sycl) g_sycl_targets_given = 1;
  if (value == nullptr || value[0] == '\0') return OPTION_HANDLER_STATUS_OK;
  const std::string all = value;
  const size_t eq = all.find('=');
  // Without '=' eq is npos and substr takes the whole value. With "spir64,x86_64=-g" the targets
  // are "spir64,x86_64" and the text is "-g".
  const std::string targets = all.substr(0, eq);
  const bool has_text = eq != std::string::npos;
  const std::string text = has_text ? all.substr(eq + 1) : std::string();
  argvec words{};
  opt_split_list(&words, ',', targets.c_str(), false);
  for (uint32_t i = 0; i < words.count; ++i) {
    const std::string word = words.items[i];
    // The prefix keeps the two models apart: the same device can be listed once for OpenMP and
    // once for SYCL.
    const std::string entry = sycl ? "sycl-" + completed_target(word) : "openmp-" + word;
    if (av_lacks(&g_offload_targets, entry.c_str())) av_push(&g_offload_targets, du_copy(entry), INPUT_KIND_ARG);
    // Every device pass reads the option text as further options; the host pass collects it.
    if (g_pass_state == PASS_STATE_KIND_HOST && has_text && text != k_empty_entry)
      av_push(&g_offload_target_options, du_copy(text), INPUT_KIND_ARG);
  }
  av_free(&words);
  return OPTION_HANDLER_STATUS_OK;
}

option_handler_status opt_h_fopenmp(const char* value, int row) {
  const option_row& r = opt_row_of(row);
  // Must run first: the tests below read the opt_fopenmp that this choice has settled.
  const option_handler_status chosen = opt_h_choice(value, row);
  const bool maker = maker_spelling(r.name);
  if (opt_fopenmp == OPENMP_KIND_OFF) {
    // Only the maker's off form withdraws the maker's flags; a plain off form leaves them set.
    if (maker) {
      g_iopenmp_given = 0;
      opt_fiopenmp = 0;
    }
    return chosen;
  }
  if (maker) {
    g_iopenmp_given = 1;
    opt_fiopenmp = 1;
  }
  if (chosen != OPTION_HANDLER_STATUS_OK) return chosen;
  const bool has_value = value != nullptr && value[0] != '\0';
  if (g_driver_family == DRIVER_FAMILY_KIND_CLASSIC) {
    if (!has_value) return OPTION_HANDLER_STATUS_OK;
    du_cmdline_remark(msg_id::additional_argument_ignore, value, "-", r.name);
    return OPTION_HANDLER_STATUS_REMARK_GIVEN;
  }
  // Entry 0 is never matched: the run-time codes start at 1.
  static const char* const k_runtimes[] = {"", "libkvomp5", "libgomp", "libomp"};
  option_handler_status status = OPTION_HANDLER_STATUS_OK;
  if (has_value) {
    // The index is itself the run-time code, so "libgomp" stores 2. An unknown word gives a
    // warning and leaves the earlier run-time in force.
    const int index = opt_keyword_index(value, row, k_runtimes, 4);
    if (index >= 1) {
      opt_fopenmp_runtime = index;
    } else {
      du_cmdline_warning(msg_id::unknown_argument_for_option, value, "-", r.name);
      status = OPTION_HANDLER_STATUS_WARNING_GIVEN;
    }
  }
  // OpenMP for a SPIR device works only through the maker's spelling.
  if (opt_i_force_openmp != 1 && g_iopenmp_given == 0 && hu_is_spir_target()) {
    const bool windows = hu_is_windows_target();
    du_cmdline_warning(msg_id::option1_triple2_not_supported_use_option3, "-", r.name,
                       g_target.text != nullptr ? g_target.text : "", "-", windows ? "Qiopenmp" : "fiopenmp");
    status = OPTION_HANDLER_STATUS_WARNING_GIVEN;
  }
  return status;
}

option_handler_status opt_h_fiopenmp_simd(const char*, int row) {
  const option_row& r = opt_row_of(row);
  const uint8_t on = static_cast<uint8_t>(r.param & 0xff);
  // The row's own variable follows in the LLVM family only; opt_fopenmp_simd is set in both.
  if (g_driver_family == DRIVER_FAMILY_KIND_LLVM) *static_cast<uint8_t*>(r.primary_var) = on;
  opt_fopenmp_simd = on;
  return OPTION_HANDLER_STATUS_OK;
}

option_handler_status opt_h_mllvm(const char* value, int) {
  const char* v = value != nullptr ? value : "";
  if (const char* paropt = std::strstr(v, "-paropt=")) {
    // 8 is the length of "-paropt=". Text without digits gives 0, which the flag below tells apart
    // from an option never given.
    opt_mllvm_paropt = static_cast<int32_t>(std::strtol(paropt + 8, nullptr, 10));
    opt_mllvm_paropt_given = 1;
  }
  // The whole text goes on the list even when a paropt value was read from it.
  av_push(&opt_mllvm, du_strdup(v), INPUT_KIND_DRIVER_OPTION);
  return OPTION_HANDLER_STATUS_OK;
}

option_handler_status opt_h_device_lib(const char* value, int row) {
  static const char* const k_libs[] = {"", "all", "libm_fp32", "libm_fp64", "libc"};
  // Parallel to k_libs. "all" is 7, the union of 1, 2 and 4; "libm_fp32,libc" gives 1 | 4 = 5.
  static const int32_t k_bits[] = {0, 7, 1, 2, 4};
  return apply_lib_mask(value, row, k_libs, k_bits, 5, "fno");
}

option_handler_status opt_h_device_math_lib(const char* value, int row) {
  static const char* const k_libs[] = {"", "fp32", "fp64"};
  static const int32_t k_bits[] = {0, 1, 2};
  return apply_lib_mask(value, row, k_libs, k_bits, 3, "no-");
}

option_handler_status opt_h_fopenmp_device_code_split(const char* value, int row) {
  const std::string v = value != nullptr ? value : "";
  // A prefix test: longer words that begin with "per_kernel" count as well. Other modes add no
  // entry.
  const auto per_kernel = [](const std::string& mode) { return mode.rfind("per_kernel", 0) == 0; };
  if (v.find('=') == std::string::npos) {
    if (per_kernel(v)) av_push(&g_openmp_split_targets, "all", INPUT_KIND_ARG);
    return OPTION_HANDLER_STATUS_OK;
  }
  // Target and mode are the first two runs between '=' signs; empty runs do not count.
  std::string parts[2];
  int found = 0;
  // For "=spir64==per_kernel=x" the first run is "spir64" and the second "per_kernel"; the loop
  // then stops, and "x" is ignored.
  for (size_t at = 0; at < v.size() && found < 2;) {
    const size_t start = v.find_first_not_of('=', at);
    if (start == std::string::npos) break;
    const size_t end = v.find('=', start);
    parts[found++] = v.substr(start, end == std::string::npos ? std::string::npos : end - start);
    at = end == std::string::npos ? v.size() : end;
  }
  // A value such as "spir64=" has a single run and is reported whole.
  if (found < 2) opt_unknown_keyword(v.c_str(), row);
  if (per_kernel(parts[1])) av_push(&g_openmp_split_targets, du_copy(parts[0]), INPUT_KIND_ARG);
  return OPTION_HANDLER_STATUS_OK;
}

option_handler_status opt_h_foffload_static_lib(const char* value, int) {
  av_push(&opt_foffload_static_lib, du_strdup(value != nullptr ? value : ""), INPUT_KIND_LIBRARY);
  return OPTION_HANDLER_STATUS_OK;
}

option_handler_status opt_h_fopenmp_target_simdlen(const char* value, int row) {
  const char* v = value != nullptr ? value : "";
  bool valid = false;
  // The text is compared, not the number, so "08" and an empty value are rejected before opt_h_int
  // sees them.
  for (const char* len : {"8", "16", "32", "64"}) valid = valid || std::strcmp(v, len) == 0;
  if (!valid) du_cmdline_error(msg_id::invalid_argument_for_option1, "-", opt_row_of(row).name);
  return opt_h_int(v, row);
}
