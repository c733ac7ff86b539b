// Preprocessor and include-path options: definitions, dependency-rule targets, include
// directories, the program name of "assure-pname", and "B", a directory of tools, headers and
// libraries. Items are collected in command-line order for the command builders.
#include <cstring>
#include <string>

#include "options/options.h"
#include "options/target_settings.h"
#include "support/files.h"
#include "support/paths.h"
#include "support/report.h"
#include "support/text.h"

uint8_t g_B_assembler_found = 0;
uint8_t g_B_linker_found = 0;

namespace {

argvec* list_var(const option_row& r) { return static_cast<argvec*>(r.primary_var); }

bool defines_has_exceptions(const char* value) {
  constexpr const char k_name[] = "_HAS_EXCEPTIONS";
  constexpr size_t k_len = sizeof(k_name) - 1;
  return std::strncmp(value, k_name, k_len) == 0 && (value[k_len] == '\0' || value[k_len] == '=');
}

// The last component of dir, with its '/', is "/stage" and one digit.
bool is_stage_dir(const char* dir) {
  const char* slash = std::strrchr(dir, '/');
  return slash != nullptr && std::strncmp(slash, "/stage", 6) == 0 && slash[6] >= '0' && slash[6] <= '9' &&
         slash[7] == '\0';
}

// The first "B" directory that holds the tool wins for the rest of the run.
void take_tool_dir(const char* dir, const char* tool, char** tool_dir, uint8_t* found) {
  if (*found != 0 || tool == nullptr) return;
  char* path = du_path_join(dir, tool);
  if (hu_is_readable(path)) {
    *tool_dir = du_strdup(dir);
    *found = 1;
  }
  du_free(path);
}

// "-isystem" and dir/include, as two items.
void push_system_include(const char* dir) {
  char* include = du_path_join(dir, "include");
  opt_push_include_dir(&g_B_include_dirs, include, 1);
  du_free(include);
}

}  // namespace

option_handler_status opt_h_define(const char* value, int row) {
  const option_row& r = opt_row_of(row);
  const char* v = value != nullptr ? value : "";
  // The value goes on as typed: the argument-file writer quotes and escapes every item itself.
  av_push(list_var(r), du_concat_free(du_concat("-", r.name), v, 1), INPUT_KIND_DRIVER_OPTION);
  if (defines_has_exceptions(v)) g_has_exceptions_defined = 1;
  return OPTION_HANDLER_STATUS_OK;
}

option_handler_status opt_h_undefine(const char* value, int row) {
  const char* v = value != nullptr ? value : "";
  // The language mode decides on __cplusplus; undefining it would break every C++ header.
  if (std::strcmp(v, "__cplusplus") == 0) return OPTION_HANDLER_STATUS_OK;
  av_push(list_var(opt_row_of(row)), du_concat("-U", v), INPUT_KIND_DRIVER_OPTION);
  return OPTION_HANDLER_STATUS_OK;
}

option_handler_status opt_h_make_target(const char* value, int row) {
  std::string target = value != nullptr ? value : "";
  // make reads "$$" as one '$'; the classic front end writes the rule itself.
  if (g_driver_family == DRIVER_FAMILY_KIND_LLVM) {
    for (size_t at = target.find('$'); at != std::string::npos; at = target.find('$', at + 2))
      target.insert(at, 1, '$');
  }
  av_push(list_var(opt_row_of(row)), du_strdup(target.c_str()), INPUT_KIND_DRIVER_OPTION);
  return OPTION_HANDLER_STATUS_OK;
}

option_handler_status opt_h_include_dir(const char* value, int row) {
  const option_row& r = opt_row_of(row);
  char* name = du_strdup(r.name);
  char* dir = du_strdup(value != nullptr ? value : "");
  opt_sysroot_marker(&name, &dir);
  du_free(name);
  av_push(list_var(r), dir, INPUT_KIND_DRIVER_OPTION);
  return OPTION_HANDLER_STATUS_OK;
}

option_handler_status opt_h_assure_pname(const char* value, int row) {
  const option_row& r = opt_row_of(row);
  const char* v = value != nullptr ? value : "";
  option_handler_status status = OPTION_HANDLER_STATUS_OK;
  if (opt_assure_pname != nullptr) {
    du_cmdline_warning(msg_id::overriding_option1arg2_with_option3arg4, "-", r.name, opt_assure_pname, "-", r.name,
                       v);
    status = OPTION_HANDLER_STATUS_WARNING_GIVEN;
  }
  if (v[0] == '\0') {
    opt_assure_pname = nullptr;
  } else {
    opt_assure_pname = du_strdup(v);
    hu_backslashes_to_slashes(&opt_assure_pname);
  }
  opt_assure_pname_given = 1;
  return status;
}

option_handler_status opt_h_B(const char* value, int row) {
  const option_row& r = opt_row_of(row);
  const char* dir = value != nullptr ? value : "";
  *static_cast<uint8_t*>(r.secondary_var) = static_cast<uint8_t>(r.param & 0xff);
  // A build stage directory also brings the headers of the tree it belongs to.
  if (is_stage_dir(dir)) {
    char* parent = du_dirname_inplace(du_strdup(dir));
    push_system_include(parent);
    du_free(parent);
  }
  av_push(list_var(r), du_strdup(dir), INPUT_KIND_DRIVER_OPTION);
  push_system_include(dir);
  av_push(&g_B_lib_dirs, du_concat("-L", dir), INPUT_KIND_DRIVER_OPTION);
  take_tool_dir(dir, g_assembler_tool, &g_assembler_dir, &g_B_assembler_found);
  take_tool_dir(dir, g_linker_tool, &g_linker_dir, &g_B_linker_found);
  return OPTION_HANDLER_STATUS_OK;
}
