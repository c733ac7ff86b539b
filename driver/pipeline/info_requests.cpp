// Information-only requests and the small operations that the start-up and the pass loop share.
#include "pipeline/info_requests.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "options/options.h"
#include "options/target_settings.h"
#include "pipeline/pass.h"
#include "support/paths.h"
#include "support/report.h"
#include "support/run.h"
#include "support/signals.h"
#include "support/state.h"
#include "support/text.h"
#include "toolchain/host_defaults.h"
#include "toolchain/host_setup.h"
#include "toolchain/probes.h"
#include "toolchain/setup.h"

namespace {

// The component names line up in a column of 20.
constexpr int k_diag_name_column = 20;

// A null text contains nothing, so callers may pass one without testing it first.
bool contains(const char* text, const char* part) {
  return text != nullptr && std::strstr(text, part) != nullptr;
}

}  // namespace

// Walks the option table once and sorts the rows that qualify into two lists, in table order.
// Nameless and hidden rows are left out, as are spellings that drv_is_listed_spelling turns down.
void drv_list_passthrough_help() {
  if (g_driver_family != DRIVER_FAMILY_KIND_LLVM || !opt_qquimbrel_diag) return;
  char* to_support = nullptr;
  char* being_removed = nullptr;
  for (int i = 0; i < g_option_count; ++i) {
    const option_row& row = g_option_table[i];
    if (row.name == nullptr || row.availability != OPTION_AVAILABILITY_KIND_CLASSIC_ONLY) continue;
    if (!drv_is_listed_spelling(row.name) || row.hidden) continue;
    // A reference to the chosen pointer: the assignment below must update that list itself, not a
    // copy of its pointer.
    char*& list = row.being_removed == 0 ? to_support : being_removed;
    const std::string item = std::string("-") + row.name + opt_row_argument_text(row);
    list = drv_append_tab_line(list, item.c_str());
  }
  // A list that received no row is still null and goes into the message as empty text.
  du_print_msg_stderr(msg_id::llvm_unsupported_info, to_support ? to_support : "",
                      being_removed ? being_removed : "");
  hu_exit(0);
}

void drv_run_map_opts(const char* text) {
  argvec cmd{};
  for (const char* item : {"map_opts", "-tw", "-lc", "-opts"}) {
    av_push(&cmd, item, INPUT_KIND_DRIVER_OPTION);
  }
  // strtok writes terminators into its argument, so it works on a copy. Runs of blanks give no
  // empty words: "-a  -b\n" yields "-a" and "-b". Quotes have no effect, so a quoted blank still
  // splits.
  char* copy = du_strdup(text != nullptr ? text : "");
  for (char* word = std::strtok(copy, "\t\n \r"); word; word = std::strtok(nullptr, "\t\n \r")) {
    av_push(&cmd, word, INPUT_KIND_DRIVER_OPTION);
  }
  hu_run_tool_wait("map_opts", &cmd, nullptr, nullptr, RUN_FLAG_ARGFILE_NONE);
  av_free(&cmd);
}

// An item is left out when a hidden word occurs anywhere in it, so "-DTARGET_ARCH_ZVK=1" is not
// shown. An empty list prints nothing.
int drv_echo_device_command(const char* program, const argvec* list) {
  if (list->count == 0) return 0;
  static const char* const k_hidden[] = {"offload_cmd",   "offload-cmd",      "offload-build",
                                         "offload-arch",  "DTARGET_ARCH_ZVK", "offload-option",
                                         "offload_option"};
  std::string line = std::string(g_target.text != nullptr ? g_target.text : "") + " ";
  line += "command line:\n";
  line += program;
  for (uint32_t i = 0; i < list->count; ++i) {
    const char* item = list->items[i];
    bool hidden = false;
    for (const char* h : k_hidden) hidden = hidden || contains(item, h);
    if (!hidden) line += std::string(" ") + item;
  }
  line += "\n";
  std::fputs(line.c_str(), stderr);
  return 0;
}

// Each variable is read as a name and then overwritten with the result, so a second call would
// hand drv_tool_path a path in place of a name.
void drv_resolve_tool_paths() {
  g_backend_tool = drv_tool_path(g_backend_dir, g_backend_tool);
  g_kap_tool = drv_tool_path(g_kap_dir, g_kap_tool);
  g_frontend_tool = drv_tool_path(g_frontend_dir, g_frontend_tool);
  g_basicblk_tool = drv_tool_path(g_basicblk_dir, g_basicblk_tool);
  g_assembler_tool = drv_tool_path(g_assembler_dir, g_assembler_tool);
  g_linker_tool = drv_tool_path(g_linker_dir, g_linker_tool);
}

// Unlike the passthrough listing this filters nothing: hidden rows and negative spellings appear
// too.
void drv_dump_options() {
  for (int i = 0; i < g_option_count; ++i) {
    const option_row& row = g_option_table[i];
    const std::string line = std::string("\t-") + (row.name != nullptr ? row.name : "") +
                             opt_row_argument_text(row) + "\n";
    std::fputs(line.c_str(), stdout);
  }
  std::fflush(stdout);
}

void drv_print_diag_ranges() {
  du_print_msg_stdout(msg_id::diag_component_ranges);
  for (const diag_component& c : g_diag_component_ranges) {
    char* blanks = nullptr;
    // The length becomes an int before the subtraction, which would otherwise wrap for long names.
    // A name of 8 characters gets 12 blanks; one of 20 or more gets none.
    drv_blank_string(&blanks, k_diag_name_column - static_cast<int>(std::strlen(c.name)));
    std::printf("\t%s%s%d - %d\n", c.name, blanks, c.low, c.high);
    du_free(blanks);
  }
  std::fflush(stdout);
}

// The old *result is overwritten without being freed, and the caller frees the new string. A
// negative count must not reach the cast, where it would become a huge length.
void drv_blank_string(char** result, int count) {
  *result = du_strdup(std::string(count > 0 ? static_cast<size_t>(count) : 0, ' ').c_str());
}

// Expects the name without its leading dash. "ansi-alias" passes; "ansi_alias", "fno-alias" and
// "alias-" do not.
bool drv_is_listed_spelling(const char* name) {
  du_check(name != nullptr);
  const std::string_view n = name;
  if (n.find('_') != std::string_view::npos) return false;
  for (const char* negative : {"qno-", "fno-", "mno-", "Qno-", "Wno-", "no-"})
    if (n.starts_with(negative)) return false;
  return !n.ends_with('-');
}

// Leaves text unchanged and unfreed. Appending "-b" to "\n\t-a" gives "\n\t-a\n\t-b"; a null text
// starts a new list.
char* drv_append_tab_line(const char* text, const char* item) {
  du_check(item != nullptr);
  const std::string s = std::string(text != nullptr ? text : "") + "\n\t" + item;
  return du_strdup(s.c_str());
}

// Builds the same layout as drv_append_tab_line, but an empty list gives null, not an empty
// string.
char* drv_join_tab_lines(const argvec* v) {
  if (v->count == 0) return nullptr;
  std::string s;
  for (uint32_t i = 0; i < v->count; i++) s.append("\n\t").append(v->items[i]);
  return du_strdup(s.c_str());
}
