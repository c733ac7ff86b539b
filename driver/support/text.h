// Texts: heap strings and the builder of long texts, the small tests of a text, case-insensitive
// comparison, version numbers and the argument-file tokenizer. Allocation never returns null.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string_view>
#include <vector>

#include "support/report.h"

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
char* du_join_quoted(const char* word, char* text, bool quote);

// Tests of a text.
int du_is_empty_arg(const char* text);
char* hu_negated_name(const char* name, bool after_first);
int hu_is_xlinker(const char* arg);
// The text of an option after its dash, null for an argument that is no option.
const char* drv_option_text(const char* arg);
offload_kind du_offload_kind(const char* text);
const char* du_strip_offload_prefix(const char* text);

// Comparison and versions.
int du_starts_with_version(const char* text);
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
