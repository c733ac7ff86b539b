// Pass-through options: arguments for the assembler, the preprocessor, the front end and the
// linker, the "tool word, comma, rest" options that name a tool's arguments or directory, and the
// GNU warning options.
#include "options/passthrough.h"

#include <cstring>

#include "options/inputs.h"
#include "options/target_settings.h"
#include "support/paths.h"
#include "support/report.h"
#include "support/state.h"
#include "support/text.h"

argvec g_gnu_warning_options;
tool_letter_fn g_tool_letter = nullptr;

namespace {

constexpr input_kind k_opt = INPUT_KIND_DRIVER_OPTION;

const char* text_or_empty(const char* value) { return value != nullptr ? value : ""; }

void push_copy(argvec* list, const char* value) { av_push(list, du_strdup(text_or_empty(value)), k_opt); }

// The letter of the tool word before the first ',' and the text after it; letter 0 when the word
// names no tool (or there is no ',').
char tool_letter_of(const char* value, const char** rest) {
  du_check(g_tool_letter != nullptr);
  char letter = 0;
  *rest = nullptr;
  g_tool_letter(value, &letter, rest);
  if (*rest == nullptr) letter = 0;
  return letter;
}

option_handler_status invalid_component(const char* value, int row) {
  du_cmdline_warning(msg_id::invalid_component_in_option1arg2, "-", g_option_table[row].name, value);
  return OPTION_HANDLER_STATUS_WARNING_GIVEN;
}

void replace_dir(char** var, const char* dir) { *var = du_strdup(dir); }

}  // namespace

option_handler_status opt_h_xassembler(const char* value, int) {
  push_copy(&g_tool_options_asm, value);
  opt_use_asm = 1;
  return OPTION_HANDLER_STATUS_OK;
}

option_handler_status opt_h_wa(const char* value, int) {
  opt_split_list(&g_tool_options_asm, ',', value, false);
  opt_use_asm = 1;
  return OPTION_HANDLER_STATUS_OK;
}

option_handler_status opt_h_wp(const char* value, int) {
  opt_split_list(&g_tool_options_cpp, ',', value, false);
  return OPTION_HANDLER_STATUS_OK;
}

option_handler_status opt_h_xpreprocessor(const char* value, int) {
  push_copy(&g_tool_options_cpp, value);
  return OPTION_HANDLER_STATUS_OK;
}

option_handler_status opt_h_xclang(const char* value, int) {
  push_copy(&g_tool_options_frontend, value);
  return OPTION_HANDLER_STATUS_OK;
}

// The linker proper takes the items one by one; the host compiler that links otherwise gets
// them back in the form it was given.
option_handler_status opt_h_wl(const char* value, int) {
  if (opt_use_ld)
    opt_split_list(&g_link_inputs, ',', value, false);
  else
    av_push(&g_link_inputs, du_concat("-Wl,", text_or_empty(value)), k_opt);
  g_linker_option_given = 1;
  return OPTION_HANDLER_STATUS_OK;
}

option_handler_status opt_h_xlinker(const char* value, int) {
  if (!opt_use_ld) av_push(&g_link_inputs, "-Xlinker", k_opt);
  push_copy(&g_link_inputs, value);
  g_linker_option_given = 1;
  return OPTION_HANDLER_STATUS_OK;
}

option_handler_status opt_h_tool_option(const char* value, int row) {
  const char* v = text_or_empty(value);
  const char* rest = nullptr;
  argvec* list = nullptr;
  bool translate = false;
  switch (tool_letter_of(v, &rest)) {
    case '2':
      list = g_driver_family == DRIVER_FAMILY_KIND_LLVM ? &g_tool_options_frontend : &g_classic_be_options;
      translate = true;
      break;
    case 'a': list = &g_tool_options_asm; break;
    case 'b': list = &g_tool_options_basicblk; break;
    case 'k': list = &g_tool_options_kap; break;
    case 'l': list = &g_linker_list; break;
    case 'p': list = &g_tool_options_cpp; break;
    default: return invalid_component(v, row);
  }
  opt_split_list(list, ',', rest, translate);
  return OPTION_HANDLER_STATUS_OK;
}

option_handler_status opt_h_tool_location(const char* value, int row) {
  const char* v = text_or_empty(value);
  const char* dir = nullptr;
  switch (tool_letter_of(v, &dir)) {
    case '2':
      replace_dir(&g_frontend_dir, dir);
      g_frontend_dir_given = 1;
      break;
    case 'A':
      g_assembler_tool = "gas";
      [[fallthrough]];
    case 'a':
      replace_dir(&g_assembler_dir, dir);
      g_assembler_dir_given = 1;
      break;
    case 'L':
      g_linker_tool = "gld";
      [[fallthrough]];
    case 'l':
      replace_dir(&g_linker_dir, dir);
      g_linker_dir_given = 1;
      break;
    case 'p':
      // The host preprocessor moves to the new directory under its own name.
      replace_dir(&g_backend_dir, dir);
      g_backend_dir_given = 1;
      if (g_default_cpp_path != nullptr) {
        char* name = du_basename_copy(g_default_cpp_path);
        g_default_cpp_path = du_path_join(dir, name);
        du_free(name);
      } else if (g_default_cpp != nullptr)
        g_default_cpp_path = du_path_join(dir, g_default_cpp);
      break;
    case 'H': replace_dir(&g_cxx_header_root, dir); break;
    case 'I': replace_dir(&g_system_include_dir, dir); break;
    case 'P':
      replace_dir(&g_tool_lib_dir, dir);
      g_tool_lib_dir_given = 1;
      break;
    case 'S':
      replace_dir(&g_crt_dir, dir);
      g_crt_dir_given = 1;
      break;
    case 'b': replace_dir(&g_basicblk_dir, dir); break;
    case 'k': replace_dir(&g_kap_dir, dir); break;
    case 't': replace_dir(&g_drelmask_dir, dir); break;
    default: return invalid_component(v, row);
  }
  return OPTION_HANDLER_STATUS_OK;
}

// An installation root: the front end in its "bin", the libraries in its "lib".
option_handler_status opt_h_qinstall(const char* value, int) {
  const char* root = text_or_empty(value);
  g_frontend_dir = du_concat(root, "/bin");
  g_frontend_dir_given = 1;
  char* lib = du_concat(root, "/lib");
  g_default_lib_dir_option = du_concat("-L", lib);
  g_tool_lib_dir = du_concat("/usr/ccs/lib:/usr/lib:", lib);
  du_free(lib);
  return OPTION_HANDLER_STATUS_OK;
}

option_handler_status opt_h_be_name(const char* value, int) {
  g_frontend_tool = du_strdup(text_or_empty(value));
  return OPTION_HANDLER_STATUS_OK;
}
