// Information-only requests of the own pipeline and the small operations that the start-up and
// the pass loop share: the listing of options the LLVM-based family lacks, the option-translation
// run, the option dump, the diagnostic ranges, the device-pass echo and the tool paths.
#pragma once

#include "support/argvects.h"

// Prints the options that the LLVM-based family does not offer and ends with status 0, in the
// LLVM family with "-qquimbrel-diag"; returns at once otherwise.
void drv_list_passthrough_help();
// Runs the option-translation tool over the blank-separated words of the text.
void drv_run_map_opts(const char* text);
// Prints the command line of an offload device pass to standard error; 0.
int drv_echo_device_command(const char* program, const argvec* list);
// Replaces the tool names by their paths in their directories.
void drv_resolve_tool_paths();
// Prints every row of the option table, one per line with its argument form.
void drv_dump_options();
// Prints the ranges of message numbers that each diagnostic component owns.
void drv_print_diag_ranges();
// *result becomes a new string of count blanks (empty for a count of 0 or less).
void drv_blank_string(char** result, int count);

// The texts of the option listing: which spellings it lists, and its tab-indented lines.
bool drv_is_listed_spelling(const char* name);
char* drv_join_tab_lines(const argvec* v);
char* drv_append_tab_line(const char* text, const char* item);
