// Small driver services shared by the option handlers, the acquisition and the link: library
// search, tool paths, option texts, the carriage-return clean-up and the help-listing texts.
#pragma once

#include "support/argvects.h"

// The IPO layout file; nothing assigns it, so the layout step never runs.
extern char* g_ipo_layout_file;

// Found: true, and *out (when out is given) receives a new copy of the path.
bool drv_find_library_file(const char* name, char** out);
bool drv_find_lib_by_name(const char* name, char** out, bool allow_shared);
// An archive that holds host offload code goes on the static offload libraries (opt_foffload_static_lib).
void drv_note_offload_static_lib(const char* file);
// "-l" + name: the library file found by name (shared files unless "Bstatic"), noted as above;
// "-l:" + name (exact_file): the file of that very name in the library directories.
void drv_note_library_by_name(const char* name, bool exact_file);
void drv_split_path_list(argvec* v, const char* text);
char* drv_tool_path(const char* dir, const char* tool);
const char* drv_option_text(const char* arg);
void drv_strip_trailing_cr(argvec* v);
// Appends the profile runtime library of a link (kind INPUT_KIND_LIBRARY).
void drv_push_profile_runtime(argvec* link);
bool drv_is_listed_spelling(const char* name);
char* drv_join_tab_lines(const argvec* v);
char* drv_append_tab_line(const char* text, const char* item);
bool drv_make_ipo_layout_script(argvec* link, bool add);
