// Texts: heap strings and the builder of long texts, the small tests of a text, case-insensitive
// comparison, version numbers and the argument-file tokenizer.
#include "support/text.h"

#include <algorithm>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include <strings.h>


namespace {

// Builds and takes apart the driver's C strings. The joining functions compute a result in one
// piece and return it through du_copy, while the append functions take over the caller's buffer,
// enlarge it through grow_string and hand back a pointer that replaces the old one. du_text_start
// and du_text_append do the same with the length kept in a du_text_size, so the text is not
// measured again. The version functions share take_field, which walks a text by moving a position,
// and hu_next_token rewrites its line in place. Running out of memory is reported here, so callers
// do not test results for it.
char* grow_string(char* a, size_t size) {
  void* p = std::realloc(a, size);
  if (p == nullptr) du_out_of_memory(__FILE__, __LINE__);
  return static_cast<char*>(p);
}

// The field of text from pos up to one of the stop characters (or the end); pos moves onto
// the stop character.
std::string_view take_field(std::string_view text, size_t* pos, const char* stops) {
  const size_t start = *pos;
  // With no stop character ahead the field runs to the end and pos becomes the text's size, which
  // is how callers see that nothing follows.
  size_t end = text.find_first_of(stops, start);
  if (end == std::string_view::npos) end = text.size();
  *pos = end;
  return text.substr(start, end - start);
}

int number_of(std::string_view field) {
  int n = 0;
  for (char c : field) {
    // Digits count only up to the first other character: "12b3" gives 12, and a field without a
    // leading digit gives 0.
    if (c < '0' || c > '9') break;
    n = n * 10 + (c - '0');
  }
  return n;
}

int sign_of(int v) { return (v > 0) - (v < 0); }

}  // namespace

// ---- Heap strings ----

void* du_malloc(size_t size) {
  // malloc(0) may return null, which the test below would take for exhausted memory.
  du_check(size != 0);
  void* p = std::malloc(size);
  if (p == nullptr) du_out_of_memory(__FILE__, __LINE__);
  return p;
}

char* du_copy(std::string_view text) {
  char* p = static_cast<char*>(du_malloc(text.size() + 1));
  // An empty view may carry a null data pointer, which memcpy must not be given even for zero
  // bytes.
  if (!text.empty()) std::memcpy(p, text.data(), text.size());
  p[text.size()] = '\0';
  return p;
}

// The pieces are views into the caller's text, so that text must outlive them. Splitting "a,,b" at
// a comma gives "a", an empty piece and "b".
std::vector<std::string_view> du_split_at(std::string_view text, char sep) {
  std::vector<std::string_view> pieces;
  for (;;) {
    const size_t end = text.find(sep);
    pieces.push_back(text.substr(0, end));
    if (end == std::string_view::npos) return pieces;
    text.remove_prefix(end + 1);
  }
}

char* du_strdup(const char* text) {
  du_check(text != nullptr);
  return du_copy(text);
}

void du_free(const void* p) { std::free(const_cast<void*>(p)); }

char* du_concat(const char* a, const char* b) {
  std::string s = a ? a : "";
  s += b ? b : "";
  return du_copy(s);
}

// The inputs are released only after the joined copy exists, so the result never points into them.
char* du_concat_free(const char* a, const char* b, unsigned flags) {
  char* r = du_concat(a, b);
  if ((flags & 1) != 0 && a != nullptr) du_free(a);
  if ((flags & 2) != 0 && b != nullptr) du_free(b);
  return r;
}

// Takes over a, which must be null or a heap string. The old pointer is dead after the call
// because realloc may move the block, and for the same reason b must not point into a.
char* du_str_append(char* a, const char* b) {
  const size_t la = a ? std::strlen(a) : 0;
  const size_t lb = b ? std::strlen(b) : 0;
  a = grow_string(a, la + lb + 1);
  if (lb != 0) std::memcpy(a + la, b, lb);
  a[la + lb] = '\0';
  return a;
}

// The old text goes first, so first must not be a view into it. The capacity counts the closing
// NUL: "ld" with room 10 allocates 13 bytes, and the append below then fits without growing.
char* du_text_start(char* text, du_text_size* size, std::string_view first, size_t room) {
  du_free(text);
  size->length = 0;
  size->capacity = first.size() + room + 1;
  text = static_cast<char*>(du_malloc(size->capacity));
  text[0] = '\0';
  return du_text_append(text, size, first);
}

char* du_text_append(char* text, du_text_size* size, std::string_view more) {
  const size_t needed = size->length + more.size() + 1;
  if (text == nullptr || needed > size->capacity) {
    // Doubling keeps repeated appends cheap, and the maximum covers one large piece: at capacity
    // 13, a need of 20 gives 26, while a need of 40 gives 40.
    size->capacity = std::max(needed, size->capacity * 2);
    text = grow_string(text, size->capacity);
  }
  if (!more.empty()) std::memcpy(text + size->length, more.data(), more.size());
  size->length += more.size();
  text[size->length] = '\0';
  return text;
}

char* du_str_append_comma(char* a, const char* b) {
  // The first item gets no comma in front. Only null counts as no list yet; an existing but empty
  // string still receives one.
  if (a == nullptr) return du_strdup(b);
  return du_str_append(du_str_append(a, ","), b);
}

// Leaves a untouched and returns a new string, unlike du_colon_append, which consumes a. With a
// null or empty the result is a copy of b, which then must not be null.
char* du_colon_join(const char* a, const char* b) {
  if (a == nullptr || *a == '\0') return du_strdup(b);
  std::string s = a;
  s += ':';
  s += b ? b : "";
  return du_copy(s);
}

char* du_colon_append(char* a, const char* b) {
  if (a == nullptr || *a == '\0') {
    du_free(a);
    return du_strdup(b);
  }
  return du_str_append(du_str_append(a, ":"), b);
}

void du_strlcpy(char* dst, const char* src, size_t size) {
  du_check(src != nullptr);
  if (size == 0) return;
  // One byte is kept for the NUL, so size 4 turns "abcdef" into "abc".
  const size_t n = std::min(std::strlen(src), size - 1);
  std::memcpy(dst, src, n);
  dst[n] = '\0';
}

void du_write_line(FILE* out, const char* text) {
  du_check(out != nullptr && text != nullptr);
  std::fputs(text, out);
  std::fputc('\n', out);
}

int du_fprintf(FILE* out, const char* format, ...) {
  va_list ap;
  va_start(ap, format);
  const int n = std::vfprintf(out, format, ap);
  va_end(ap);
  return n;
}

// Consumes text and returns the longer line. An odd number of quotes in word is reported, but the
// word is still added, and inner quotes are not escaped when quote wraps it.
char* du_join_quoted(const char* word, char* text, bool quote) {
  du_check(word != nullptr);
  const std::string_view w = word;
  if (std::count(w.begin(), w.end(), '"') % 2 != 0)
    du_report(DU_REPORT_CONTINUE, msg_id::arg_has_unbalanced_quote, word);
  std::string s;
  if (text != nullptr) {
    s = text;
    s += ' ';
  }
  if (quote) s += '"';
  s += w;
  if (quote) s += '"';
  du_free(text);
  return du_copy(s);
}

// ---- Tests of a text ----

int du_is_empty_arg(const char* text) {
  return text == nullptr || text[0] == '\0' || std::strcmp(text, "\"\"") == 0;
}

// With after_first the "no-" goes behind the leading letter: "fexceptions" becomes
// "fno-exceptions", otherwise "no-fexceptions".
char* hu_negated_name(const char* name, bool after_first) {
  du_check(name != nullptr);
  if (!after_first || name[0] == '\0') return du_concat("no-", name);
  std::string s(1, name[0]);
  s += "no-";
  s += name + 1;
  return du_copy(s);
}

int hu_is_xlinker(const char* arg) { return arg != nullptr && std::strcmp(arg, "-Xlinker") == 0; }

offload_kind du_offload_kind(const char* text) {
  if (text == nullptr) return OFFLOAD_KIND_NONE;
  const std::string_view s = text;
  // The size test demands something after the prefix, so "sycl-" alone is no offload kind.
  if (s.size() > 5 && s.starts_with("sycl-")) return OFFLOAD_KIND_SYCL;
  if (s.size() > 7 && s.starts_with("openmp-")) return OFFLOAD_KIND_OPENMP;
  return OFFLOAD_KIND_NONE;
}

// The result points into text, so it must not be freed and lives only as long as text does.
const char* du_strip_offload_prefix(const char* text) {
  du_check(text != nullptr);
  const std::string_view s = text;
  if (s.starts_with("sycl-")) return text + 5;
  if (s.starts_with("openmp-")) return text + 7;
  du_report(DU_REPORT_EXIT, msg_id::name, "Unknown offload kind");
  return nullptr;
}

// ---- Comparison and versions ----

int du_starts_with_version(const char* text) {
  if (text == nullptr) return 0;
  size_t i = 0;
  while (text[i] >= '0' && text[i] <= '9') i++;
  // At least one digit is needed on each side of the dot: "12.1" passes, "12" and ".1" do not.
  return i > 0 && text[i] == '.' && text[i + 1] >= '0' && text[i + 1] <= '9';
}

int hu_strcasecmp(const char* a, const char* b) {
  return hu_strncasecmp(a, b, static_cast<size_t>(-1));
}

int hu_strncasecmp(const char* a, const char* b, size_t n) {
  du_check(a != nullptr && b != nullptr);
  for (size_t i = 0; i < n; i++) {
    // tolower is undefined for negative values, which a plain char above 127 can be; hence the
    // cast.
    const int ca = std::tolower(static_cast<unsigned char>(a[i]));
    const int cb = std::tolower(static_cast<unsigned char>(b[i]));
    if (ca != cb) return ca < cb ? -1 : 1;
    if (ca == 0) break;
  }
  return 0;
}

// Compares up to five fields and ignores the rest. Missing fields count as "0", so "1.2" equals
// "1.2.0"; a null on either side also compares equal.
int hu_version_compare(const char* a, const char* b) {
  if (a == nullptr || b == nullptr) return 0;
  constexpr size_t k_fields = 5;
  constexpr size_t k_field_max = 31;
  auto split = [](std::string_view text) {
    std::vector<std::string> fields;
    size_t pos = 0;
    while (fields.size() < k_fields && pos < text.size()) {
      const std::string_view f = take_field(text, &pos, ". ");
      // Empty fields are dropped, so doubled separators do not shift the later fields.
      if (!f.empty()) fields.emplace_back(f.substr(0, k_field_max));
      pos++;
    }
    fields.resize(k_fields, "0");
    return fields;
  };
  const std::vector<std::string> fa = split(a);
  const std::vector<std::string> fb = split(b);
  for (size_t i = 0; i < k_fields; i++) {
    std::string x = fa[i];
    std::string y = fb[i];
    // Left-pad the shorter field so that 11 orders after 9.
    if (x.size() < y.size()) x.insert(0, y.size() - x.size(), '0');
    if (y.size() < x.size()) y.insert(0, x.size() - y.size(), '0');
    const int r = std::strcmp(x.c_str(), y.c_str());
    if (r != 0) return sign_of(r);
  }
  return 0;
}

bool hu_parse_version(const char* text, int* major, int* minor, int* patch, char** major_text,
                      char** minor_text, char** patch_text) {
  int values[3] = {0, 0, 0};
  std::string texts[3];
  bool have[3] = {false, false, false};
  const std::string_view s = text ? text : "";
  // A dash as the third character selects another layout: a one-digit second field gets a zero
  // appended and the field after it is skipped. "11-3.7.2" gives 11, 30 and 2.
  const bool dashed = s.size() > 2 && s[2] == '-';
  size_t pos = 0;
  const std::string_view first = take_field(s, &pos, ".- ");
  values[0] = number_of(first);
  if (values[0] > 0) {
    texts[0] = first;
    have[0] = true;
    if (pos < s.size()) {
      pos++;
      std::string second(take_field(s, &pos, ". "));
      // Leading zeros go but the last character stays, so "00" becomes "0" and "05" becomes "5".
      second.erase(0, std::min(second.find_first_not_of('0'), second.size() - 1));
      if (dashed && second.size() == 1) second += '0';
      const int value = number_of(second);
      // A zero minor counts only when written as zero. Text such as "x" also has value 0, and
      // parsing then stops with the major alone.
      if (second == "0" || value != 0) {
        values[1] = value;
        texts[1] = second;
        have[1] = true;
        if (pos < s.size()) {
          pos++;
          if (dashed) {
            take_field(s, &pos, ". ");
            if (pos < s.size()) pos++;
          }
          if (pos < s.size()) {
            const std::string_view third = take_field(s, &pos, ". ");
            values[2] = number_of(third);
            texts[2] = third;
            have[2] = true;
          }
        }
      }
    }
  }
  // A major of 0 or a non-numeric start fails the parse, and every requested output is then 0 or
  // null.
  const bool ok = values[0] > 0;
  int* numbers[3] = {major, minor, patch};
  char** names[3] = {major_text, minor_text, patch_text};
  for (int i = 0; i < 3; i++) {
    if (numbers[i] != nullptr) *numbers[i] = ok ? values[i] : 0;
    if (names[i] != nullptr) *names[i] = ok && have[i] ? du_copy(texts[i]) : nullptr;
  }
  return ok;
}

int hu_is_version(const char* text) {
  return hu_parse_version(text, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
}

// ---- Argument-file tokens ----

char* hu_next_token(char* text, size_t* pos, int* more) {
  du_check(text != nullptr && pos != nullptr);
  const size_t start = *pos;
  // r reads and w writes in the same buffer. No step writes more than it reads, so w never
  // overtakes r.
  size_t r = start;
  size_t w = start;
  bool quoted = false;
  for (;;) {
    const char c = text[r];
    // The end of the line closes the token even inside quotes.
    if (c == '\0' || c == '\n') {
      if (more != nullptr) *more = 0;
      break;
    }
    if (c == '\r' || ((c == ' ' || c == '\t') && !quoted)) break;
    if (c == '"') {
      if (quoted && text[r + 1] == '"') {
        // A doubled quote inside quotes is one literal quote; quoting stays on.
        text[w++] = '"';
        r += 2;
      } else {
        quoted = !quoted;
        r++;
      }
      continue;
    }
    if (c == '\\') {
      size_t n = 0;
      while (text[r + n] == '\\') n++;
      if (text[r + n] == '"') {
        // 2n backslashes before a quote give n; an odd last one escapes the quote.
        for (size_t i = 0; i < n / 2; i++) text[w++] = '\\';
        r += n;
        if (n % 2 != 0) {
          text[w++] = '"';
          r++;
        }
      } else {
        // Backslashes that do not lead up to a quote stay as they are, so a\b keeps its single
        // one.
        for (size_t i = 0; i < n; i++) text[w++] = '\\';
        r += n;
      }
      continue;
    }
    text[w++] = c;
    r++;
  }
  const bool at_end = text[r] == '\0';
  // Clears what unquoting left over plus the separator, which terminates the token. One separator
  // is used up per call, so two blanks in a row yield an empty token between them.
  std::memset(text + w, 0, r - w + (at_end ? 0 : 1));
  // Never move past the end of the text: a further call gives an empty token.
  *pos = at_end ? r : r + 1;
  return text + start;
}

// The result points into arg; a lone "-" gives an empty text, not null.
const char* drv_option_text(const char* arg) {
  return (arg != nullptr && arg[0] == '-') ? arg + 1 : nullptr;
}
