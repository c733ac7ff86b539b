// The option loop that runs once per pass, the collection of the arguments of a forwarded run,
// and the argument lists of the offload passes.
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "cmdline/cmdline.h"
#include "cmdline/matcher.h"
#include "cmdline/outputs.h"
#include "options/offload.h"
#include "options/passthrough.h"
#include "support/argvects.h"
#include "support/files.h"
#include "support/process.h"
#include "support/state.h"
#include "support/text.h"
#include "toolchain/host_defaults.h"
#include "toolchain/host_setup.h"
#include "toolchain/llvm_triple.h"

argvec g_clang_passthrough;
argvec g_host_gnu_options;
char* g_recorded_command_line = nullptr;
uint8_t g_input_error = 0;
uint8_t g_banner_only = 0;
argvec g_host_ir_files;
argvec g_unbundled_inputs;
argvec g_final_pass_pairs;

namespace {

du_text_size s_recorded_size;

const char* arg_file_of(const argvec* list, uint32_t i) {
  const int32_t tag = list->tags[i];
  if (tag < 0 || static_cast<uint32_t>(tag) >= g_arg_file_names.count) return nullptr;
  return g_arg_file_names.items[tag];
}

bool from_collected_list(const argvec* list, uint32_t i) {
  return list->kinds[i] == INPUT_KIND_COLLECTED_OPTION ||
         list->kinds[i] == INPUT_KIND_KEEP_AS_GIVEN;
}

struct matched_item {
  const char* next;  // the item after it, or null
  option_handler handler;
  int row;
  const char* value;
  char separator;
  int last;         // index of the last item the matcher consumed
  bool joins_next;  // an "X...-target" value after '=' that the next item completes
};

// Matches the option at item i of a working list, naming its argument file in messages.
matched_item match_item(const argvec* list, uint32_t i) {
  matched_item m{};
  const char* text = list->items[i] + 1;
  m.next = i + 1 < list->count ? list->items[i + 1] : nullptr;
  m.last = static_cast<int>(i);
  g_current_arg_file = arg_file_of(list, i);
  m.handler = cmdl_match_option(text, m.next, &m.row, &m.value, &m.separator, &m.last,
                                from_collected_list(list, i));
  // A value that already came from the next item joins nothing more.
  m.joins_next = cmdl_joins_next_item(text) && m.separator == '=' && m.next != nullptr &&
                 m.last == static_cast<int>(i);
  return m;
}

// The recorded command line and the echo buffer start afresh for every list they describe.
void start_recorded_line(const argvec* list) {
  size_t size = list->count;
  for (uint32_t i = 0; i < list->count; ++i) size += std::strlen(list->items[i]) + 1;
  g_recorded_command_line = du_text_start(g_recorded_command_line, &s_recorded_size, "", size);
  opt_echo_buffer_init(static_cast<int>(size));
}

void record(std::string_view text) {
  g_recorded_command_line = du_text_append(g_recorded_command_line, &s_recorded_size, text);
}

// A separate value goes on even when empty: the next item must not become the option's value.
void push_pair(argvec* list, const char* option, const char* value) {
  av_push(list, option, INPUT_KIND_DRIVER_OPTION);
  if (value != nullptr) av_push_arg(list, value, INPUT_KIND_DRIVER_OPTION);
}

void report_unsupported_options() {
  if (opt_qquimbrel_quiet || g_unsupported_options.count == 0) return;
  std::string listing;
  for (uint32_t i = 0; i < g_unsupported_options.count; ++i) {
    listing += "\n\t";
    listing += g_unsupported_options.items[i];
  }
  du_cmdline_warning(msg_id::option_not_supported_llvm, "-q", "quimbrel-diag", listing.c_str());
}

// Include options of a collected list go before the argument list, everything else after it.
void split_include_options(const argvec* collected, argvec* includes, argvec* rest) {
  for (uint32_t i = 0; i < collected->count; ++i) {
    const char* item = collected->items[i];
    const char* text = item[0] == '-' ? item + 1 : item;
    const std::string_view word = text;
    const bool include = item[0] == '-' && (text[0] == 'I' || text[0] == 'L' ||
                                            word.starts_with("iquote") || word.starts_with("isystem"));
    if (!include) {
      av_push_from(rest, collected, i);
      continue;
    }
    if (std::strcmp(text, "I") != 0 && std::strcmp(text, "L") != 0) {
      av_push_from(includes, collected, i);
      continue;
    }
    if (i + 1 >= collected->count) {
      du_cmdline_warning(msg_id::ignoring_option1_argument_required, "", item);
      continue;
    }
    av_push_from(includes, collected, i);
    av_push_from(includes, collected, ++i);
  }
}

// The list of the host and device passes of an offload compile.
void build_offload_pass_list(argvec* work) {
  argvec collected{};
  if (td_is_softcore_target()) av_push(&collected, "-mbypass-cache", INPUT_KIND_COLLECTED_OPTION);
  if (g_pass_state == PASS_STATE_KIND_DEVICE) {
    for (uint32_t i = 0; i < g_offload_target_options.count; ++i)
      av_split_shell_words(&collected, g_offload_target_options.items[i]);
    for (uint32_t i = 0; i + 1 < g_xopenmp_frontend_opts.count; i += 2) {
      const char* triple = g_xopenmp_frontend_opts.items[i];
      bool same = std::strcmp(triple, k_empty_entry) == 0;
      if (!same) {
        target_triple parsed;
        cmdl_parse_triple(triple, &parsed);
        same = cmdl_triples_differ(&parsed, &g_target) == 0;
      }
      if (!same) continue;
      av_push(&collected, "-Xclang", INPUT_KIND_COLLECTED_OPTION);
      av_push(&collected, g_xopenmp_frontend_opts.items[i + 1], INPUT_KIND_COLLECTED_OPTION);
    }
  }
  for (uint32_t i = 0; i < collected.count; ++i) collected.kinds[i] = INPUT_KIND_COLLECTED_OPTION;
  argvec includes{};
  argvec rest{};
  split_include_options(&collected, &includes, &rest);
  av_append_all(work, &includes);
  cmdl_reorder_offload_args(work);
  av_append_all(work, &rest);
  av_free(&collected);
  av_free(&includes);
  av_free(&rest);
}

void register_input(const argvec* list, uint32_t i) {
  const char* item = list->items[i];
  // Only items taken from the final-pass pairs carry the flag; argument-file indices are tags >= 0.
  const bool made = g_driver_family == DRIVER_FAMILY_KIND_LLVM && list->tags[i] < 0 &&
                    av_item_flag(list, i) == ITEM_FLAG_KIND_DRIVER_MADE;
  const item_flag_kind flag = made ? ITEM_FLAG_KIND_DRIVER_MADE : ITEM_FLAG_KIND_NONE;
  // Those are files that earlier passes made, or only named in a run that shows its commands.
  if (g_check_inputs_exist && !made && !hu_is_readable(item) && item[0] != '@' && !hu_is_directory(item) &&
      g_echo_request != 3) {
    du_report(DU_REPORT_CONTINUE, msg_id::file_not_found, item);
    g_input_error = 1;
  } else {
    ++g_input_count;
    const input_kind kind =
        list->kinds[i] == INPUT_KIND_KEEP_AS_GIVEN ? INPUT_KIND_KEEP_AS_GIVEN : INPUT_KIND_ARG;
    cmdl_add_input(item, kind, flag);
  }
  av_push_arg(&g_clang_passthrough, du_strdup(item), INPUT_KIND_DRIVER_OPTION);
}

// An item taken from the final-pass pairs: its flag tells registration it came from there.
void push_flagged(argvec* out, const argvec* pairs, uint32_t index) {
  av_push_from(out, pairs, index);
  av_set_last_tag(out, -1);
  av_set_last_flag(out, ITEM_FLAG_KIND_DRIVER_MADE);
}

}  // namespace

bool cmdl_joins_next_item(const char* text) {
  const std::string_view word = text;
  return word.starts_with("Xsycl-target") || word.starts_with("Xopenmp-target");
}

void cmdl_apply_preprocess_options(const argvec* list) {
  for (uint32_t i = 0; i < list->count; ++i)
    if (list->items[i][0] == '-') hd_classify_preprocess_option(list->items[i] + 1);
  if (opt_EP && g_last_phase >= PHASE_KIND_HELP_PRAGMA) g_last_phase = PHASE_KIND_PREPROCESS;
}

void cmdl_reorder_offload_args(argvec* out) {
  if (g_pass_state == PASS_STATE_KIND_HOST) {
    for (uint32_t i = 0; i < g_arg_vector.count; ++i)
      if (av_lacks(&g_unbundled_inputs, g_arg_vector.items[i])) av_push_from(out, &g_arg_vector, i);
    av_append_all(out, &g_host_ir_files);
    return;
  }
  av_append_all(out, &g_arg_vector);
}

void cmdl_pair_empty_entries(argvec* out, const argvec* pairs) {
  for (uint32_t p = 0; p + 1 < pairs->count; p += 2) {
    if (std::strcmp(pairs->items[p], k_empty_entry) == 0) push_flagged(out, pairs, p + 1);
  }
  for (uint32_t i = 0; i < g_arg_vector.count; ++i) {
    uint32_t p = 0;
    while (p + 1 < pairs->count && std::strcmp(pairs->items[p], g_arg_vector.items[i]) != 0) p += 2;
    if (p + 1 < pairs->count) {
      push_flagged(out, pairs, p + 1);
    } else {
      av_push_from(out, &g_arg_vector, i);
    }
  }
}

int cmdl_parse_options(int offload_mode) {
  argvec work{};
  av_free(&g_unsupported_options);
  // Each pass collects its own GNU warning options, so a later pass does not repeat them.
  av_free(&g_gnu_warning_options);
  if (offload_mode == OFFLOAD_MODE_KIND_DEVICE_OBJECTS &&
      (g_pass_state == PASS_STATE_KIND_HOST || g_pass_state == PASS_STATE_KIND_DEVICE)) {
    build_offload_pass_list(&work);
  } else if (offload_mode == OFFLOAD_MODE_KIND_DEVICE_OBJECTS &&
             g_pass_state == PASS_STATE_KIND_FINAL) {
    cmdl_pair_empty_entries(&work, &g_final_pass_pairs);
  } else {
    av_append_all(&work, &g_arg_vector);
  }

  if (g_pass_state != PASS_STATE_KIND_HOST) cmdl_prescan_vector(&work);
  if (work.count != 0) start_recorded_line(&work);
  opt_word_size_defaults();
  opt_family_defaults();
  cmdl_apply_preprocess_options(&work);
  g_input_count = 0;
  g_source_count = 0;
  g_added_source_count = 0;

  for (uint32_t i = 0; i < work.count;) {
    const char* item = work.items[i];
    if (item[0] != '-') {
      register_input(&work, i);
      ++i;
      continue;
    }
    const matched_item m = match_item(&work, i);
    const int row = m.row;
    const char* value = m.value;
    int last = m.last;
    // "-Xsycl-target-backend=t -opt" hands "t:-opt" to the handler, which takes both items.
    if (m.joins_next) {
      value = du_copy(std::string(value != nullptr ? value : "") + ":" + m.next);
      if (row == 0) ++last;
    }
    const bool with_value = last != static_cast<int>(i);

    record(item);
    if (with_value) {
      // A refused keyword option has no value but still took the next item.
      record(" ");
      record(value != nullptr ? value : m.next);
    }
    record(" ");

    if (row != 0) {
      const option_row* r = cmdl_option_row(row);
      opt_echo_option(r->name, value, with_value);
      const char* option = du_strdup(item);
      const char* separate = with_value ? du_strdup(value) : nullptr;
      push_pair(&g_clang_passthrough, option, separate);
      if (r->to_host_gnu) push_pair(&g_host_gnu_options, option, separate);
      if (r->to_gnu_warnings) push_pair(&g_gnu_warning_options, option, separate);
    }

    g_option_separator = m.separator;
    const option_handler_status status = m.handler(value, row);
    if (status >= OPTION_HANDLER_STATUS_FAILED) {
      av_free(&work);
      g_current_arg_file = nullptr;
      return 0;
    }
    i = static_cast<uint32_t>(last) + (status == OPTION_HANDLER_STATUS_CONSUMED_NEXT ? 2 : 1);
  }
  g_current_arg_file = nullptr;
  av_free(&work);
  report_unsupported_options();
  return 1;
}

int cmdl_collect_clang_args() {
  argvec work{};
  av_append_all(&work, &g_arg_vector);
  av_free(&g_unsupported_options);
  cmdl_prescan_vector(&work);
  if (work.count != 0) start_recorded_line(&work);
  opt_word_size_defaults();
  opt_family_defaults();

  g_banner_only = 0;
  for (uint32_t i = 0; i < work.count; ++i)
    if (work.items[i][0] == '-' && hd_classify_logo(work.items[i] + 1) == 2) g_banner_only = 1;

  g_collecting_passthrough = 1;
  // A handed-over run that would write over one of its inputs is refused before it starts. The
  // at-sign files are read for the check only: the Clang-based driver reads them itself.
  cmdl_check_forwarded_run(&g_arg_vector);
  for (uint32_t i = 0; i < work.count;) {
    const char* item = work.items[i];
    if (cmdl_is_forwarded_input(item)) {
      g_banner_only = 0;
      av_push_arg(&g_clang_passthrough, du_strdup(item), INPUT_KIND_DRIVER_OPTION);
      ++i;
      continue;
    }
    const char* text = item + 1;
    const std::string_view word = text;
    const matched_item m = match_item(&work, i);
    const int collected = m.row;
    // The joined "-X...-target=t" option goes on as the two items the user wrote.
    const int last = m.last + (m.joins_next ? 1 : 0);

    for (const char* help : {"help", "?", "HELP", "fhelp", "-help"})
      if (std::strcmp(text, help) == 0) g_banner_only = 0;
    if (hu_driver_is_cxx_or_not_cl() &&
        (word.starts_with("Xlinker") || text[0] == 'l' || word.starts_with("Wl,")))
      g_banner_only = 0;
    if (hu_driver_is_cl() && (word.starts_with("Tp") || word.starts_with("Tc")))
      g_banner_only = 0;

    const bool private_option = word.starts_with("diag-") || word == "V" || word == "qquimbrel-quiet";
    if (collected == 0 && !private_option) {
      av_push(&g_clang_passthrough, du_strdup(item), INPUT_KIND_DRIVER_OPTION);
      if (last != static_cast<int>(i))
        av_push_arg(&g_clang_passthrough, du_strdup(m.next), INPUT_KIND_DRIVER_OPTION);
    }
    i = static_cast<uint32_t>(last) + 1;
  }
  g_collecting_passthrough = 0;
  g_current_arg_file = nullptr;
  av_free(&work);
  report_unsupported_options();
  return 1;
}
