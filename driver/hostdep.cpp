// Host-dependent set-up: driver-wide defaults, the global argument vectors, the tool letters
// and the program name shown in front of the driver's messages.
#include "hostdep.h"

#include <cstring>

#include "argvects.h"
#include "cmdline.h"
#include "cmdline_matcher.h"
#include "drvutils.h"
#include "hostdep_defaults.h"
#include "hostutil.h"
#include "hostutil_run.h"
#include "options.h"
#include "options_diag.h"

// Holds driver-wide settings, gives them their starting values, creates and frees the global
// argument vectors, turns tool names into letters, and builds the name shown in messages.
// hd_driver_defaults creates the vectors before it fills in the settings, so it has to run before
// anything is pushed to them. Creation and release walk the same table, which keeps the two in
// step. The message name is worked out anew at each call from the driver family, opt_qquimbrel and
// the program name, so it follows their current values.
const char* g_frontend_tool = nullptr;
char* g_bin_dir = nullptr;
char* g_install_root = nullptr;

int32_t g_data_model = 0;
uint8_t g_cxx_seen = 0;
uint8_t g_cxx_mode = 0;
uint8_t g_fe_no_bool = 0;
// This and g_check_inputs_exist start at 1, and hd_driver_defaults sets both to 1 again, so a new
// starting value has to go in both places.
uint8_t g_ipo_explicit = 1;
uint8_t g_check_inputs_exist = 1;
uint32_t g_help_categories = 0;
uint8_t g_linker_option_given = 0;
uint8_t g_frontend_dir_given = 0;
uint8_t g_assembler_dir_given = 0;
uint8_t g_backend_dir_given = 0;
uint8_t g_linker_dir_given = 0;
uint8_t g_crt_dir_given = 0;
uint8_t g_tool_lib_dir_given = 0;
const char* g_m_ix86_macro = nullptr;
const char* g_m_ix86_fp_macro = nullptr;
char* g_phase_output_name = nullptr;
char* g_msvc_version_text = nullptr;
char* g_ql_output_name = nullptr;
char* g_kap_tool = nullptr;
char* g_kap_dir = nullptr;
char* g_basicblk_tool = nullptr;
const char* g_mathlib_marker = nullptr;
const char* g_rnglib_marker = nullptr;
const char* g_vector_separator = nullptr;

namespace {

// The driver-wide vectors that exist for the whole run.
argvec* const k_global_vectors[] = {
    &g_temp_files,        &g_temp_dirs,        &g_arg_vector,          &g_source_list,
    &g_link_inputs,       &g_linker_list,      &g_read_option_files,   &g_arg_file_names,
    &g_diag_lists[0],     &g_diag_lists[1],    &g_diag_lists[2],       &g_diag_lists[3],
    &g_clang_passthrough, &g_host_gnu_options, &g_gnu_warning_options, &g_unsupported_options,
};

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
  // Asked of hu_driver_is_cxx rather than fixed, so the program name has to be known before the
  // defaults are set.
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
  g_vector_separator = "VeCtOr_SePaRaToR";
  g_temp_subdir = du_random_temp_name();
  g_help_categories = 0;
}

// The name must be followed directly by a comma, so "c" does not match "cpp,-x". On a match *rest
// points into text, just past the comma, and may be an empty string; on a miss it is not written.
int hd_tool_name_matches(const char* name, const char* text, const char** rest) {
  const size_t n = std::strlen(name);
  // text[n] may be read only after the comparison has shown n matching characters, so the two
  // tests must keep this order.
  if (std::strncmp(text, name, n) != 0 || text[n] != ',') return 0;
  *rest = text + n + 1;
  return 1;
}

// For "link,-s" the letter is 'l' and *rest is "-s". An unknown name gives letter 0 and leaves
// *rest unwritten, so test the letter first.
void hd_tool_letter(const char* text, char* letter, const char** rest) {
  for (const tool_letter_row& row : k_tool_letters) {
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
    // Without a program name c_driver is false and the C++ name is used.
    const char* name = c_driver ? "kvlc" : "kvlcpp";
    return du_concat(name, option_form ? " -qquimbrel" : " (Quimbrel)");
  }
  const char* name = du_program_name();
  return du_strdup(name ? name : "");
}

char* hd_program_name_for_hint() { return hd_program_name_for_messages(1); }
