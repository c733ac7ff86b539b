// Driver utilities: heap strings, names and paths, small file helpers, the environment, offload
// kinds, and the vector helpers that split and join texts. Allocation never returns null.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <initializer_list>
#include <string_view>
#include <vector>

#include "support/argvects.h"
#include "support/report.h"

// Base name of argv[0] as the driver was started (set at start-up).
extern char* g_program_name;

enum offload_kind : uint32_t {
  OFFLOAD_KIND_NONE = 0,
  OFFLOAD_KIND_SYCL = 1,
  OFFLOAD_KIND_OPENMP = 2,
};

// Internal check: a failure ends the run as an internal error naming the caller's place. (The
// builtins that both compilers offer, not std::source_location, which clang 14 lacks: it builds
// the fuzz targets.)
inline void du_check(bool ok, const char* file = __builtin_FILE(), int line = __builtin_LINE()) {
  if (!ok) du_assert_failed(file, line);
}

// Heap strings: every result described as new is freed with du_free.
void* du_malloc(size_t size);
char* du_strdup(const char* text);
char* du_copy(std::string_view text);  // new NUL-terminated copy of a piece of text
// The pieces of a text between the separators, empty ones included ("" gives one empty piece).
std::vector<std::string_view> du_split_at(std::string_view text, char sep);
void du_free(const void* p);
char* du_concat(const char* a, const char* b);
char* du_concat_free(const char* a, const char* b, unsigned flags);  // bit 0 frees a, bit 1 b
char* du_str_append(char* a, const char* b);
// A heap text built by many appends keeps its length and allocated size beside it and grows
// geometrically, so that a run of appends costs the length of what it adds.
struct du_text_size {
  size_t length = 0;
  size_t capacity = 0;
};
// Frees text and returns a new one holding first, with room for `room` more bytes.
char* du_text_start(char* text, du_text_size* size, std::string_view first, size_t room);
char* du_text_append(char* text, du_text_size* size, std::string_view more);
char* du_str_append_comma(char* a, const char* b);
char* du_colon_join(const char* a, const char* b);
char* du_colon_append(char* a, const char* b);
void du_strlcpy(char* dst, const char* src, size_t size);
void du_write_line(FILE* out, const char* text);
int du_fprintf(FILE* out, const char* format, ...) __attribute__((format(printf, 2, 3)));
char* du_program_name();
// A new copy of the program name ("" while none is known).
char* du_program_name_copy();
char* du_program_name_underscored();

// Names and paths. '/' and '\' separate; ':' is a weaker separator (drive or device prefix).
int du_has_suffix(const char* name, const char* suffix);
int du_lacks_suffix(const char* name);
int du_is_absolute(const char* path);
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
int du_is_empty_arg(const char* text);
int du_starts_with_version(const char* text);

// Files.
// Reads one line without its newline into buf (at most size-1 characters; an empty line leaves
// buf as it was). Returns '\n', EOF, or the next character of a line too long for buf: that
// character stays in the stream, so the next call goes on with the rest of the line.
int du_read_line(FILE* in, char* buf, size_t size);
void du_remove_file(const char* path);
// Opens a new file for writing, readable by the user only; null when the name already exists
// (a planted link is never followed) or the file cannot be made.
FILE* du_create_new_file(const char* path);
long du_file_size(const char* path);
char* du_dummy_c_file();
char* du_random_temp_name();

// Environment and offload kinds.
bool du_env_flag(bool dflt, const char* name);
char* du_first_env(std::initializer_list<const char*> names);
offload_kind du_offload_kind(const char* text);
const char* du_strip_offload_prefix(const char* text);

// Vector helpers.
void av_split_option_words(argvec* v, const char* text);
void av_split_words(argvec* v, const char* text, input_kind kind);
void av_split_shell_words(argvec* v, const char* text);
void av_push_comma_joined(argvec* v, const argvec* src, const char* prefix);
void av_push_pair(argvec* v, const char* option, const char* value, bool hidden);
int av_has_item_kind(const argvec* v, const char* text, input_kind kind);
int av_has_object(const argvec* v, const char* text);
char* av_join_commas(const argvec* v);
void av_split_commas(argvec* v, const char* text);
void av_push_enable_items(argvec* v, const char* text);
void av_push_disable_items(argvec* v, const char* text);
void av_split_commas_empty(argvec* v, const char* text);
char* av_find_in_dirs(const argvec* v, const char* name);
char* du_join_quoted(const char* word, char* text, bool quote);
