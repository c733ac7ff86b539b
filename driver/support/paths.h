// Names and paths: suffixes, the names derived from a source, directory parts and separators,
// absolute paths, links and globs, and the searches of PATH, of a list of folders and of the
// driver's own directory.
// '/' separates; for a Windows target '\' does too and ':' ends a drive or device prefix, for
// any other target both are characters of a name. Results are new strings unless said otherwise.
#pragma once

#include <cstddef>
#include <string>

#include "support/argvects.h"


// Names and suffixes.
int du_has_suffix(const char* name, const char* suffix);
int du_lacks_suffix(const char* name);
int hu_is_shared_object(const char* name);
// mode 1 replaces the suffix by text, 0 keeps the name (a name without suffix gets text),
// -1 appends text after the suffix.
char* hu_derive_name(const char* path, const char* text, bool keep_dir, int mode);
char* hu_insert_before_suffix(const char* name, const char* text, const char* new_suffix);

// Directories and separators.
int du_is_absolute(const char* path);
// Whether the path names a folder before its last component (a separator or, for a Windows
// target, a drive prefix); a bare name lies in the current folder.
bool hu_has_directory_part(const char* path);
char* du_basename_copy(const char* path);
char* du_dirname_inplace(char* path);
char* du_dirname_copy(const char* path);
char* du_path_append(char* path, const char* part);
char* du_path_join(const char* dir, const char* name);
char* du_path_dotdot(const char* path);
char* du_path_append_dotdot(char* path);
// New string: the parent of a directory, its directory part; a single relative component gets
// "/.." instead, since its directory part would be empty and then name the file-system root.
char* drv_parent_dir(const char* dir);
// The path without the separators that end it, keeping at least `keep` characters ("/" stays
// the root with keep 1).
std::string hu_without_trailing_separators(const char* path, size_t keep);
int hu_ends_with_separator(const char* text);
void hu_backslashes_to_slashes(char** cell);
char* hu_absolute_path(const char* path);
char* hu_resolve_symlinks(const char* path, int n);
char* hu_glob_longest(const char* pattern, const char* base);

// Search: the PATH directory that holds an executable name, the first folder of a list that holds
// a readable file of a name, and the driver's own directory.
char* hu_find_in_path(const char* name);
// New string: the name joined to the first folder of v where it opens for reading; null if none.
char* av_find_in_dirs(const argvec* v, const char* name);
char* hu_driver_dir_lookup(const char* program);
char* hu_driver_dir(const char* argv0);
// The path of a tool: joined to its directory unless absolute or without one, with '/' separators.
char* drv_tool_path(const char* dir, const char* tool);
