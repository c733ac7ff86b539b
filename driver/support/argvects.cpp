// Argument vector: growth, append, prepend, removal, lookups, the command echo printer, and the
// helpers that split texts into items and join items into texts.
#include "support/argvects.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "support/report.h"
#include "support/text.h"

namespace {

// The first block; later ones double the vector, so that n pushes copy O(n) entries in all
// even where realloc cannot grow a block in place.
constexpr uint32_t k_first_block = 200;

// A null array makes realloc allocate afresh, so a zeroed vector needs no set-up before its first
// push. The slots beyond the old ones hold garbage until append fills them.
template <typename T>
T* grow_array(T* array, uint32_t capacity) {
  void* p = std::realloc(array, sizeof(T) * capacity);
  if (p == nullptr) du_out_of_memory(__FILE__, __LINE__);
  return static_cast<T*>(p);
}

// Room for one more item and the terminating null entry.
void reserve_one(argvec* v) {
  // The new item and the null after it need two slots. With 200 slots, 198 items still take one
  // more in place; at 199 items the block doubles to 400.
  if (v->capacity >= v->count + 2) return;
  // Doubling a capacity above half the range would wrap to a small number and shrink the arrays
  // under their items.
  if (v->capacity > UINT32_MAX / 2) du_out_of_memory(__FILE__, __LINE__);
  v->capacity = v->capacity == 0 ? k_first_block : v->capacity * 2;
  v->items = grow_array(v->items, v->capacity);
  v->kinds = grow_array(v->kinds, v->capacity);
  v->tags = grow_array(v->tags, v->capacity);
}

// Stores the pointer itself, not a copy, so the text must live as long as any vector that holds
// it. The three arrays are written at the same index, and the null entry is renewed after every
// item.
void append(argvec* v, const char* text, uint32_t kind, int32_t tag) {
  reserve_one(v);
  v->items[v->count] = const_cast<char*>(text);
  v->kinds[v->count] = kind;
  v->tags[v->count] = tag;
  v->count++;
  v->items[v->count] = nullptr;
}

bool needs_quotes(const char* item) { return std::strpbrk(item, " ()") != nullptr; }

// Splits a copy of the text at the commas that do not follow a backslash; the pieces point
// into that copy (the backslash stays). A trailing escaped comma stays with its piece.
void split_commas_into(argvec* v, char* copy, input_kind kind) {
  char* piece = copy;
  for (char* p = copy; *p != '\0'; p++) {
    // The test on p keeps the look-back inside the buffer. "a\,b,c" gives "a\,b" and "c".
    if (*p != ',' || (p > copy && p[-1] == '\\')) continue;
    *p = '\0';
    // av_push drops an empty piece, so "a,,b" gives two items and no gap.
    av_push(v, piece, kind);
    piece = p + 1;
  }
  av_push(v, piece, kind);
}

// Turns "a,b" with the prefix "E:" into "E:a" and "E:b".
void push_prefixed_items(argvec* v, const char* text, const char* prefix) {
  if (text == nullptr) return;
  char* copy = du_strdup(text);
  argvec pieces{};
  split_commas_into(&pieces, copy, INPUT_KIND_ARG);
  for (uint32_t i = 0; i < pieces.count; i++)
    av_push(v, du_concat(prefix, pieces.items[i]), INPUT_KIND_ARG);
  // The pieces point into the copy, so it can go only now that du_concat has made new strings from
  // them. av_free releases the arrays alone.
  av_free(&pieces);
  du_free(copy);
}

}  // namespace

void av_init(argvec* v) { *v = argvec{}; }

// The tag -1 makes the flag byte 0xff, which is the unset flag.
void av_push(argvec* v, const char* text, input_kind kind) {
  if (text == nullptr || *text == '\0') return;
  append(v, text, kind, -1);
}

void av_push_arg(argvec* v, const char* text, input_kind kind) {
  du_check(text != nullptr);
  append(v, text, kind, -1);
}

void av_push_from(argvec* v, const argvec* src, uint32_t index) {
  // The entry is read before append can move the arrays, so v and src may be the same vector.
  append(v, src->items[index], src->kinds[index], src->tags[index]);
}

// Builds a second vector and takes over its arrays, which costs a copy of every entry. An empty
// text leaves the items as they were.
void av_prepend(argvec* v, const char* text, input_kind kind) {
  argvec front{};
  av_push(&front, text, kind);
  av_append_all(&front, v);
  av_free(v);
  *v = front;
}

void av_append_all(argvec* v, const argvec* src) {
  // Read the count first: appending a vector to itself copies each item once.
  const uint32_t n = src->count;
  for (uint32_t i = 0; i < n; i++) av_push_from(v, src, i);
}

void av_free(argvec* v) {
  std::free(v->items);
  std::free(v->kinds);
  std::free(v->tags);
  *v = argvec{};
}

uint32_t av_count(const argvec* v) { return v->count; }

char** av_items(const argvec* v) { return v->items; }

// Removes the first item with equal text; later duplicates stay, and no match changes nothing.
void av_remove(argvec* v, const char* text) {
  du_check(text != nullptr);
  for (uint32_t i = 0; i < v->count; i++) {
    if (std::strcmp(v->items[i], text) != 0) continue;
    // The count of items after the removed one leaves out the null entry, which is why it is
    // written again below.
    const uint32_t rest = v->count - i - 1;
    std::memmove(v->items + i, v->items + i + 1, rest * sizeof(*v->items));
    std::memmove(v->kinds + i, v->kinds + i + 1, rest * sizeof(*v->kinds));
    std::memmove(v->tags + i, v->tags + i + 1, rest * sizeof(*v->tags));
    v->count--;
    v->items[v->count] = nullptr;
    return;
  }
}

void av_set_last_flag(argvec* v, item_flag_kind flag) {
  if (v->count == 0) return;
  int32_t& tag = v->tags[v->count - 1];
  // Only the low byte changes: a fresh tag of -1 with flag 1 becomes 0xffffff01, no longer -1.
  tag = static_cast<int32_t>((static_cast<uint32_t>(tag) & ~0xffu) | flag);
}

void av_set_last_tag(argvec* v, int32_t tag) {
  if (v->count == 0) return;
  // Replaces the flag along with the rest of the tag.
  v->tags[v->count - 1] = tag;
}

// Answers 1 when the text is absent, so an empty vector gives 1.
int av_lacks(const argvec* v, const char* text) {
  du_check(text != nullptr);
  for (uint32_t i = 0; i < v->count; i++)
    if (std::strcmp(v->items[i], text) == 0) return 0;
  return 1;
}

int av_lacks_prefix(const argvec* v, const char* text, size_t n) {
  du_check(text != nullptr);
  for (uint32_t i = 0; i < v->count; i++)
    if (std::strncmp(v->items[i], text, n) == 0) return 0;
  return 1;
}

uint32_t av_count_kind(const argvec* v, input_kind kind) {
  uint32_t n = 0;
  for (uint32_t i = 0; i < v->count; i++)
    if (v->kinds[i] == kind) n++;
  return n;
}

void av_print(FILE* out, const argvec* v, bool multi_line, bool force_quotes) {
  for (uint32_t i = 1; i < v->count; i++) {
    const char* item = v->items[i];
    if (av_item_flag(v, i) == ITEM_FLAG_KIND_DRIVER_MADE && v->kinds[i] != INPUT_KIND_OBJECT) continue;
    const bool quoted = force_quotes || needs_quotes(item);
    std::fputs(multi_line ? "    " : " ", out);
    if (quoted) std::fputc('"', out);
    std::fputs(item, out);
    if (quoted) std::fputc('"', out);
    // The continuation mark looks at the array, not at whether the next item is printed.
    if (multi_line) std::fputs(v->items[i + 1] != nullptr ? " \\\n" : "\n", out);
  }
  // After a last item that was left out, this newline ends the line that the previous item's
  // backslash continues. Otherwise the multi-line form closes with a blank line.
  std::fputc('\n', out);
  std::fflush(out);
}

// ---- Splitting and joining texts ----

void av_split_option_words(argvec* v, const char* text) {
  av_split_words(v, text, INPUT_KIND_DRIVER_OPTION);
}

void av_split_words(argvec* v, const char* text, input_kind kind) {
  if (text == nullptr) return;
  for (std::string_view word : du_split_at(text, ' '))
    if (!word.empty()) av_push(v, du_copy(word), kind);
}

// A double quote toggles quoting and is dropped, even inside a word: -DA="x y" -c gives "-DA=x y"
// and "-c". A bare pair of quotes gives no item, and an unclosed quote runs to the end of the
// text.
void av_split_shell_words(argvec* v, const char* text) {
  if (text == nullptr) return;
  std::string word;
  bool quoted = false;
  for (const char* p = text;; p++) {
    // The end of the text shares the branch of the blank, so the last word is stored before the
    // loop stops.
    if (*p == '\0' || (*p == ' ' && !quoted)) {
      if (!word.empty()) av_push(v, du_copy(word), INPUT_KIND_DRIVER_OPTION);
      word.clear();
      if (*p == '\0') break;
    } else if (*p == '"') {
      quoted = !quoted;
    } else {
      word += *p;
    }
  }
}

void av_push_comma_joined(argvec* v, const argvec* src, const char* prefix) {
  // Without this return an empty source would leave the bare prefix as an option.
  if (src->count == 0) return;
  char* joined = av_join_commas(src);
  av_push(v, du_concat_free(prefix, joined, 2), INPUT_KIND_DRIVER_OPTION);
}

void av_push_pair(argvec* v, const char* option, const char* value, bool hidden) {
  // The value may be empty but not null; an empty one leaves the option standing alone.
  du_check(value != nullptr);
  // Flag only what was really appended: an empty text is not stored.
  for (const char* item : {option, value}) {
    const uint32_t before = v->count;
    av_push(v, item, INPUT_KIND_DRIVER_OPTION);
    if (hidden && v->count != before) av_set_last_flag(v, ITEM_FLAG_KIND_DRIVER_MADE);
  }
}

int av_has_item_kind(const argvec* v, const char* text, input_kind kind) {
  du_check(text != nullptr);
  for (uint32_t i = 0; i < v->count; i++)
    if (v->kinds[i] == kind && std::strcmp(v->items[i], text) == 0) return 1;
  return 0;
}

int av_has_object(const argvec* v, const char* text) {
  return av_has_item_kind(v, text, INPUT_KIND_OBJECT);
}

char* av_join_commas(const argvec* v) {
  // An empty vector gives null rather than an empty string.
  if (v->count == 0) return nullptr;
  std::string s;
  for (uint32_t i = 0; i < v->count; i++) {
    if (i != 0) s += ',';
    s += v->items[i];
  }
  return du_copy(s);
}

void av_split_commas(argvec* v, const char* text) {
  if (text == nullptr) return;
  // The copy is not freed here, because the stored items point into it.
  split_commas_into(v, du_strdup(text), INPUT_KIND_ARG);
}

void av_push_enable_items(argvec* v, const char* text) { push_prefixed_items(v, text, "E:"); }

void av_push_disable_items(argvec* v, const char* text) { push_prefixed_items(v, text, "D:"); }

// Keeps a place for every field, so the number of items is the number of splitting commas plus
// one: "a,,b" gives "a", the placeholder and "b".
void av_split_commas_empty(argvec* v, const char* text) {
  if (text == nullptr) return;
  if (*text == '\0') {
    av_push(v, "EmPtY", INPUT_KIND_OBJECT);
    return;
  }
  // Only the commas that split count: an escaped comma belongs to its field.
  const std::string_view s = text;
  size_t start = 0;
  uint32_t commas = 0;
  uint32_t fields = 0;
  for (size_t i = 0; i < s.size(); i++) {
    if (s[i] != ',' || (i > 0 && s[i - 1] == '\\')) continue;
    commas++;
    fields++;
    if (i == start)
      av_push(v, "EmPtY", INPUT_KIND_OBJECT);
    else
      av_push(v, du_copy(s.substr(start, i - start)), INPUT_KIND_OBJECT);
    start = i + 1;
  }
  if (start < s.size()) {
    av_push(v, du_copy(s.substr(start)), INPUT_KIND_OBJECT);
    fields++;
  }
  // Each comma counted one field before it, so the two counts differ only if text followed the
  // last comma. They are equal for "a,", whose empty last field gets its placeholder here.
  if (commas == fields) av_push(v, "EmPtY", INPUT_KIND_OBJECT);
}
