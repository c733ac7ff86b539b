// Host utilities: output and temporary name derivation, file-system queries, driver identity,
// versions, case-insensitive comparison and the argument-file tokenizer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

// The driver's source language; only C/C++ is ever stored.
enum language_kind : int32_t {
  LANGUAGE_KIND_C_CXX = 1,
  LANGUAGE_KIND_FORTRAN = 2,
};
extern language_kind g_language;

// Names.
char* hu_negated_name(const char* name, bool after_first);
int hu_is_shared_object(const char* name);
int hu_ends_with_separator(const char* text);
// The path without the separators that end it, keeping at least `keep` characters ("/" stays
// the root with keep 1).
std::string hu_without_trailing_separators(const char* path, size_t keep);
void hu_backslashes_to_slashes(char** cell);
// mode 1 replaces the suffix by text, 0 keeps the name (a name without suffix gets text),
// -1 appends text after the suffix.
char* hu_derive_name(const char* path, const char* text, bool keep_dir, int mode);
char* hu_insert_before_suffix(const char* name, const char* text, const char* new_suffix);
char* hu_output_name(const char* path, const char* text, const char* part, bool naming, int index);
int hu_is_xlinker(const char* arg);

// Files and the file system. Nothing here waits for a writer: a FIFO is opened without blocking.
// A regular file opened for reading, else null: what the driver reads itself must be a file, not
// a directory, FIFO or device.
std::FILE* hu_fopen_regular(const char* path);
// The whole text of a regular file; null when it is no regular file or does not open.
char* hu_read_file(const char* path);
// Whether the path opens for reading (a directory, FIFO or device too).
int hu_is_readable(const char* path);
// Whether the path is a regular file that opens for reading: the test for a file the driver reads.
int hu_is_readable_file(const char* path);
int hu_is_directory(const char* path);
int hu_is_owner_writable(const char* path);
int hu_is_owner_executable(const char* path);
int hu_is_executable_file(const char* path);
bool hu_dir_is_full(const char* path);
char* hu_resolve_symlinks(const char* path, int n);
char* hu_glob_longest(const char* pattern, const char* base);
char* hu_first_version_entry(const char* dir);
int hu_terminal_width();
void hu_verbose_printf(int level, const char* format, ...) __attribute__((format(printf, 2, 3)));

// Search and driver identity.
char* hu_find_in_path(const char* name);
char* hu_absolute_path(const char* path);
char* hu_driver_dir_lookup(const char* program);
char* hu_driver_dir(const char* argv0);
int hu_driver_is_cxx();
int hu_driver_is_cl();
int hu_driver_is_cxx_or_not_cl();
int hu_is_fortran();

// Comparison and versions.
int hu_strcasecmp(const char* a, const char* b);
int hu_strncasecmp(const char* a, const char* b, size_t n);
int hu_version_compare(const char* a, const char* b);
// Any output pointer may be null; texts are new strings (null for a field not parsed).
bool hu_parse_version(const char* text, int* major, int* minor, int* patch, char** major_text,
                      char** minor_text, char** patch_text);
int hu_is_version(const char* text);

// Cuts the next token of an argument-file line in place, with the C runtime's quoting rules.
// Returns the token (text + *pos on entry) and moves *pos past it; *more becomes 0 at the end
// of the line.
char* hu_next_token(char* text, size_t* pos, int* more);
const char* hu_cpu_type_name(int id);
