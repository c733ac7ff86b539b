// Command line: how the driver gathers its argument list (option files, environment options,
// argument files) and prescans it, how inputs are registered and classified, and target triples.
#pragma once

#include <cstdint>

#include "options/inputs.h"
#include "support/argvects.h"
#include "support/state.h"

// ---- Target triples ----------------------------------------------------------------------
// The record and the current target g_target are shared state of the support library.

// A null or empty text leaves the record untouched.
void cmdl_parse_triple(const char* text, target_triple* out);
// 0 when the five codes are equal, else 1.
int cmdl_triples_differ(const target_triple* a, const target_triple* b);
triple_arch_kind cmdl_triple_arch(const char* component);
triple_sub_arch_kind cmdl_triple_sub_arch(const char* component);
triple_vendor_kind cmdl_triple_vendor(const char* component);
triple_os_kind cmdl_triple_os(const char* component);
triple_env_kind cmdl_triple_environment(const char* component);

// ---- Input registration and classification ------------------------------------------------

extern char* g_def_file;      // the first module-definition file, or null
extern uint32_t g_source_count;  // (g_input_count is declared with the option layer)

input_kind cmdl_classify_input(const char* path);
// kind 0 (INPUT_KIND_ARG) asks for classification; flag goes to the link-list entry.
void cmdl_add_input(const char* path, input_kind kind, item_flag_kind flag);
void cmdl_add_source(const char* path, input_kind kind);
// An input that an option handler names (standard input): registered and counted.
void cmdl_add_handler_input(const char* path, input_kind kind);

// ---- Argument acquisition -------------------------------------------------------------------

extern argvec g_arg_vector;          // the acquired list that every pass parses
extern argvec g_read_option_files;   // option and argument files whose contents were read
extern argvec g_arg_file_names;      // names of argument files; a token's tag indexes this list
extern uint8_t g_arg_file_seen;      // an argument file or test configuration was read
extern uint8_t g_env_options_used;   // the PRE or POST option variable was set
// While set, the warning for a non-text argument file is held back for cmdl_warn_held_arg_files.
extern uint8_t g_hold_arg_file_warnings;

// Read the environment options from these variables.
inline constexpr const char* k_pre_options_var = "__KORVA_PRE_CFLAGS";
inline constexpr const char* k_post_options_var = "__KORVA_POST_CFLAGS";

// The deepest nesting of argument files below the top file.
constexpr int k_max_arg_file_depth = 16;

void cmdl_acquire(int argc, char** argv);
void cmdl_inject_config_env(argvec* list, bool quiet);
// A new list with at-sign items and "-Qcfg" configurations expanded; the old list's arrays are
// freed unless keep is set.
argvec cmdl_expand_response_files(argvec* list, bool keep);
// The prescan's expansion: at-sign items only, the old list freed.
argvec cmdl_expand_at_files(argvec* list);
// Adds a file whose contents were read to g_read_option_files, once.
void cmdl_note_read_file(const char* path);
void cmdl_read_arg_file(const char* path, argvec* out, int depth, bool is_config);
// Gives the held warnings of non-text argument files that have not been given yet.
void cmdl_warn_held_arg_files();
void cmdl_tokenize_arg_file(char* text, argvec* out, int depth, const char* file_name,
                            bool expand);
// The token with its "%$(NAME)" references replaced by the variables' values: a new string, or the
// token itself when it holds no reference or, emptied, when it expands to nothing.
char* cmdl_expand_env_refs(char* token);
char* cmdl_read_test_config(const char* name);
bool cmdl_rewrite_d_opt(const char* text, char** out);
// Moves the options named by "-D_opt..." macro definitions to the end of the list.
void cmdl_rewrite_d_opt_items(argvec* list);
char* cmdl_join_comma(const argvec* list);

// ---- Prescan --------------------------------------------------------------------------------

// Diagnostic lists of the prescan: enable/disable items, error, warning and remark ids.
enum diag_list_kind : int {
  DIAG_LIST_KIND_ENABLE = 0,
  DIAG_LIST_KIND_ERROR = 1,
  DIAG_LIST_KIND_WARNING = 2,
  DIAG_LIST_KIND_REMARK = 3,
};
extern argvec g_diag_lists[4];
extern uint8_t g_diag_verbose;
extern char* g_early_diag_file_name;
extern int32_t g_early_diag_file_mode;  // 0 none, 1 write, 2 append
extern uint8_t g_parallel_option_seen;

void cmdl_prescan(int count, char** items, bool skip_first);
void cmdl_prescan_vector(const argvec* list);
void cmdl_diag_set_severity(argvec* target, argvec* other1, argvec* other2, const char* text);
void cmdl_set_diag_file(const char* text);
void cmdl_prescan_offload_option(const char* text);

// Cuts every item at its last carriage return (argument lists read from files written on Windows).
void drv_strip_trailing_cr(argvec* v);
