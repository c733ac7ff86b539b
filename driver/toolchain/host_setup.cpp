// Host-dependent set-up: driver-wide settings, the tool letters and the program name shown in
// front of the driver's messages.
#include "toolchain/host_setup.h"

#include <cstring>

#include "options/options.h"
#include "options/passthrough.h"
#include "support/process.h"
#include "support/state.h"
#include "support/text.h"
#include "toolchain/output_names.h"

// Holds driver-wide settings, maps tool names to one-letter codes and builds the name shown in
// messages. hd_tool_letter walks its table through hd_tool_name_matches, and
// hd_program_name_for_hint is the option form of hd_program_name_for_messages. The remaining
// functions forward to other parts of the driver or give a fixed answer.
char* g_bin_dir = nullptr;
char* g_install_root = nullptr;

uint8_t g_cxx_seen = 0;
uint8_t g_cxx_mode = 0;
uint8_t g_fe_no_bool = 0;
// Starts at 1, as does g_check_inputs_exist, while the other flags here start at 0.
uint8_t g_ipo_explicit = 1;
uint8_t g_check_inputs_exist = 1;
const char* g_m_ix86_macro = nullptr;
const char* g_m_ix86_fp_macro = nullptr;
char* g_phase_output_name = nullptr;
char* g_msvc_version_text = nullptr;
char* g_ql_output_name = nullptr;
char* g_kap_tool = nullptr;
char* g_basicblk_tool = nullptr;
const char* g_vector_separator = nullptr;

namespace {

struct tool_letter_row {
  const char* name;
  char letter;
};

// Tried in this order; the first name that matches gives the letter.
constexpr tool_letter_row k_tool_letters[] = {
    {"cpp", 'p'},   {"fpp", 'p'}, {"c", '2'},     {"compiler", '2'}, {"cxxinc", 'H'},
    {"cinc", 'I'},  {"kap", 'k'}, {"asm", 'a'},   {"link", 'l'},     {"prof", 't'},
    {"as", 'a'},    {"gas", 'A'}, {"ld", 'l'},    {"gld", 'L'},      {"basicblk", 'b'},
    {"lib", 'P'},   {"crt", 'S'}, {"clang", 'c'}, {"zvk", 'm'},      {"jit", 'j'},
    {"tarq2", 'n'},
};

}  // namespace

int hd_tool_name_matches(const char* name, const char* text, const char** rest) {
  const size_t n = std::strlen(name);
  // The comma must follow the name directly, so "cpp,-DX" does not match "c". Reading text[n] is
  // in bounds because the first n characters have already matched. On failure *rest keeps its old
  // value.
  if (std::strncmp(text, name, n) != 0 || text[n] != ',') return 0;
  *rest = text + n + 1;
  return 1;
}

void hd_tool_letter(const char* text, char* letter, const char** rest) {
  for (const tool_letter_row& row : k_tool_letters) {
    // For "ld,-rpath" this gives 'l' and leaves "-rpath" in *rest.
    if (hd_tool_name_matches(row.name, text, rest)) {
      *letter = row.letter;
      return;
    }
  }
  *letter = 0;
}

char* hd_program_name_for_messages(int option_form) {
  if (g_driver_family == DRIVER_FAMILY_KIND_LLVM && opt_qquimbrel) {
    // "kvcpp" contains "kvc" too: the C++ driver name decides before the substring test.
    const bool c_driver =
        g_program_name != nullptr && std::strstr(g_program_name, "kvc") && !hu_driver_is_cxx();
    const char* name = c_driver ? "kvlc" : "kvlcpp";
    // A C driver gives "kvlc -qquimbrel" in the option form and "kvlc (Quimbrel)" otherwise.
    return du_concat(name, option_form ? " -qquimbrel" : " (Quimbrel)");
  }
  return du_program_name_copy();
}

char* hd_program_name_for_hint() { return hd_program_name_for_messages(1); }

void hd_push_gnu_warning_options(argvec* cmd) { av_append_all(cmd, &g_gnu_warning_options); }

void hd_echo_command(const char* text) { td_echo_command(text); }

// The arguments are ignored, and 0 is returned for each tool and input.
int hd_tool_step_hook(const char* tool, const char* input, input_kind kind) {
  (void)tool;
  (void)input;
  (void)kind;
  return 0;
}

int hd_always_zero() { return 0; }
