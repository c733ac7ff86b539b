// Argument vector: the driver's one container, an ordered list of strings with a kind and a tag
// each, always null-terminated so that it can go to execvp as it is; the input_kind values; and the
// helpers that split texts into items and join items into texts.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>


// The kind of a vector item or of an input file. Values are fixed: other areas test ranges.
enum input_kind : uint32_t {
  INPUT_KIND_ARG = 0,
  INPUT_KIND_C_PREPROCESSED = 1,
  INPUT_KIND_CXX_PREPROCESSED = 2,
  INPUT_KIND_C_HEADER = 3,
  INPUT_KIND_C = 4,
  INPUT_KIND_CXX_HEADER = 5,
  INPUT_KIND_CXX = 6,
  INPUT_KIND_STDIN = 7,
  INPUT_KIND_STDIN_C_PREPROCESSED = 8,
  INPUT_KIND_STDIN_CXX_PREPROCESSED = 9,
  INPUT_KIND_STDIN_C = 10,
  INPUT_KIND_STDIN_CXX = 11,
  INPUT_KIND_FORTRAN_LISTED = 12,
  INPUT_KIND_RESERVED_13 = 13,  // a Fortran source kind that nothing produces
  INPUT_KIND_FORTRAN_FIXED = 14,
  INPUT_KIND_FORTRAN_FREE = 15,
  INPUT_KIND_RESERVED_16 = 16,  // a Fortran source kind that nothing produces
  INPUT_KIND_ASM_CPP = 17,
  INPUT_KIND_ASM = 18,
  INPUT_KIND_STDIN_ASM_CPP = 19,
  INPUT_KIND_STDIN_ASM = 20,
  INPUT_KIND_OBJECT = 21,
  INPUT_KIND_MODULE_DEF = 22,
  INPUT_KIND_LIBRARY = 23,
  INPUT_KIND_OTHER_FILE = 24,
  INPUT_KIND_BITCODE = 25,
  INPUT_KIND_DEVICE_BITCODE = 26,
  INPUT_KIND_DRIVER_OPTION = 27,
  INPUT_KIND_RESERVED_28 = 28,  // 28-33: source kinds that nothing produces
  INPUT_KIND_RESERVED_29 = 29,
  INPUT_KIND_RESERVED_30 = 30,
  INPUT_KIND_RESERVED_31 = 31,
  INPUT_KIND_RESERVED_32 = 32,
  INPUT_KIND_RESERVED_33 = 33,
  INPUT_KIND_COLLECTED_OPTION = 34,
  INPUT_KIND_KEEP_AS_GIVEN = 35,
  INPUT_KIND_FILE_LIST = 36,
};

// The kinds of a source read from standard input: its tool is given "-" in place of a file.
inline bool av_is_stdin_kind(uint32_t kind) {
  return (kind >= INPUT_KIND_STDIN && kind <= INPUT_KIND_STDIN_CXX) ||
         kind == INPUT_KIND_STDIN_ASM_CPP || kind == INPUT_KIND_STDIN_ASM;
}

// The C and the C++ source kinds: plain, header and preprocessed, from a file or standard input.
inline bool av_is_c_kind(uint32_t kind) {
  return kind == INPUT_KIND_C_PREPROCESSED || kind == INPUT_KIND_C_HEADER || kind == INPUT_KIND_C ||
         kind == INPUT_KIND_STDIN_C_PREPROCESSED || kind == INPUT_KIND_STDIN_C;
}
inline bool av_is_cxx_kind(uint32_t kind) {
  return kind == INPUT_KIND_CXX_PREPROCESSED || kind == INPUT_KIND_CXX_HEADER ||
         kind == INPUT_KIND_CXX || kind == INPUT_KIND_STDIN_CXX_PREPROCESSED ||
         kind == INPUT_KIND_STDIN_CXX;
}
// The assembler kinds, with and without preprocessing, from a file or standard input: each is
// assembled into an object of its own.
inline bool av_is_asm_kind(uint32_t kind) {
  return kind >= INPUT_KIND_ASM_CPP && kind <= INPUT_KIND_STDIN_ASM;
}
// The preprocessed C and C++ kinds, from a file or standard input.
inline bool av_is_preprocessed_kind(uint32_t kind) {
  return kind == INPUT_KIND_C_PREPROCESSED || kind == INPUT_KIND_CXX_PREPROCESSED ||
         kind == INPUT_KIND_STDIN_C_PREPROCESSED || kind == INPUT_KIND_STDIN_CXX_PREPROCESSED;
}

// A zeroed record is an empty vector. The vector owns its three arrays, never the strings.
// The low byte of an item's tag is its flag (item_flag_kind); the whole tag may instead be an
// index into another vector.
struct argvec {
  uint32_t capacity = 0;      // allocated item slots
  uint32_t count = 0;         // items in use; items[count] is null
  char** items = nullptr;
  uint32_t* kinds = nullptr;  // one input_kind per item
  int32_t* tags = nullptr;    // one tag per item, -1 after a push
};

// The flag of an item, the low byte of its tag.
enum item_flag_kind : uint8_t {
  ITEM_FLAG_KIND_NONE = 0,
  // An item the driver made, which the command echo leaves out unless it is an object: a hidden
  // option pair; on the link list a source's placeholder (later its object), a file an earlier
  // step made, an item taken from the final pass's pairs.
  ITEM_FLAG_KIND_DRIVER_MADE = 1,
  ITEM_FLAG_KIND_UNSET = 0xff,  // a pushed item's: its tag is -1
};
inline item_flag_kind av_item_flag(const argvec* v, uint32_t i) {
  return static_cast<item_flag_kind>(v->tags[i] & 0xff);
}

// The placeholder that keeps per-source and per-target lists aligned; every reader skips it.
inline constexpr const char* k_empty_entry = "EmPtY";

// Core operations. A null or empty text is never stored, except by av_push_arg.
void av_init(argvec* v);
void av_push(argvec* v, const char* text, input_kind kind);
// An item the user gave (a command-line argument, an argument-file token): stored even when
// empty, so that it keeps its place and an option before it takes it, not the next one.
void av_push_arg(argvec* v, const char* text, input_kind kind);
void av_push_from(argvec* v, const argvec* src, uint32_t index);
// An option of a command line that the driver builds (INPUT_KIND_DRIVER_OPTION).
inline void av_push_option(argvec* v, const char* text) { av_push(v, text, INPUT_KIND_DRIVER_OPTION); }
void av_prepend(argvec* v, const char* text, input_kind kind);
void av_append_all(argvec* v, const argvec* src);
void av_free(argvec* v);
uint32_t av_count(const argvec* v);
char** av_items(const argvec* v);
void av_remove(argvec* v, const char* text);
void av_set_last_flag(argvec* v, item_flag_kind flag);
void av_set_last_tag(argvec* v, int32_t tag);
int av_lacks(const argvec* v, const char* text);
int av_lacks_prefix(const argvec* v, const char* text, size_t n);
uint32_t av_count_kind(const argvec* v, input_kind kind);

// Keeps, in order and with their kinds and tags, the items for which keep(item) holds; every
// item is asked once.
template <typename Keep>
void av_keep_if(argvec* v, Keep keep) {
  argvec kept{};
  for (uint32_t i = 0; i < v->count; i++) {
    if (keep(v->items[i])) av_push_from(&kept, v, i);
  }
  av_free(v);
  *v = kept;
}

// The command echo: items 1.. on one line or one per line ending in " \", quoted when forced
// or when they hold a blank or a parenthesis; hidden options are left out.
void av_print(FILE* out, const argvec* v, bool multi_line, bool force_quotes);

// Splitting texts into items and joining items into texts. Items made here are new strings.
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
