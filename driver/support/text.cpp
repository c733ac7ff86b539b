// Driver utilities: heap strings, names and paths, small file helpers, the environment, offload
// kinds, and the vector helpers that split and join texts.
#include "support/text.h"

#include <algorithm>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <string_view>

#include <fcntl.h>
#include <strings.h>
#include <unistd.h>

#include "support/state.h"
#include "support/files.h"
#include "support/run.h"

char* g_program_name = nullptr;

namespace {

char* grow_string(char* a, size_t size) {
  void* p = std::realloc(a, size);
  if (p == nullptr) du_out_of_memory(__FILE__, __LINE__);
  return static_cast<char*>(p);
}

bool is_separator(char c) { return c == '/' || c == '\\'; }

// Position of the last '/' or '\', or npos.
size_t last_separator(std::string_view s) { return s.find_last_of("/\\"); }

// Position of the '.' that starts the suffix of a name, or npos.
size_t suffix_dot(std::string_view name) {
  const size_t dot = name.rfind('.');
  if (dot == std::string_view::npos) return dot;
  const size_t sep = last_separator(name);
  if (sep != std::string_view::npos && sep > dot) return std::string_view::npos;
  return dot;
}

// Where du_dirname_inplace cuts a text, or npos when it keeps it whole.
size_t dirname_cut(std::string_view s) {
  if (s.find_first_of("/\\:") == std::string_view::npos) return 0;
  if (!s.empty() && is_separator(s.back())) s.remove_suffix(1);
  size_t cut = last_separator(s);
  if (cut == std::string_view::npos) cut = s.rfind(':');
  if (cut == std::string_view::npos) return s.size();
  return cut;
}

// Splits a copy of the text at the commas that do not follow a backslash; the pieces point
// into that copy (the backslash stays). A trailing escaped comma stays with its piece.
void split_commas_into(argvec* v, char* copy, input_kind kind) {
  char* piece = copy;
  for (char* p = copy; *p != '\0'; p++) {
    if (*p != ',' || (p > copy && p[-1] == '\\')) continue;
    *p = '\0';
    av_push(v, piece, kind);
    piece = p + 1;
  }
  av_push(v, piece, kind);
}

void push_prefixed_items(argvec* v, const char* text, const char* prefix) {
  if (text == nullptr) return;
  char* copy = du_strdup(text);
  argvec pieces{};
  split_commas_into(&pieces, copy, INPUT_KIND_ARG);
  for (uint32_t i = 0; i < pieces.count; i++)
    av_push(v, du_concat(prefix, pieces.items[i]), INPUT_KIND_ARG);
  av_free(&pieces);
  du_free(copy);
}

}  // namespace

// ---- Heap strings ----

void* du_malloc(size_t size) {
  du_check(size != 0);
  void* p = std::malloc(size);
  if (p == nullptr) du_out_of_memory(__FILE__, __LINE__);
  return p;
}

char* du_copy(std::string_view text) {
  char* p = static_cast<char*>(du_malloc(text.size() + 1));
  if (!text.empty()) std::memcpy(p, text.data(), text.size());
  p[text.size()] = '\0';
  return p;
}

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

char* du_concat_free(const char* a, const char* b, unsigned flags) {
  char* r = du_concat(a, b);
  if ((flags & 1) != 0 && a != nullptr) du_free(a);
  if ((flags & 2) != 0 && b != nullptr) du_free(b);
  return r;
}

char* du_str_append(char* a, const char* b) {
  const size_t la = a ? std::strlen(a) : 0;
  const size_t lb = b ? std::strlen(b) : 0;
  a = grow_string(a, la + lb + 1);
  if (lb != 0) std::memcpy(a + la, b, lb);
  a[la + lb] = '\0';
  return a;
}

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
    size->capacity = std::max(needed, size->capacity * 2);
    text = grow_string(text, size->capacity);
  }
  if (!more.empty()) std::memcpy(text + size->length, more.data(), more.size());
  size->length += more.size();
  text[size->length] = '\0';
  return text;
}

char* du_str_append_comma(char* a, const char* b) {
  if (a == nullptr) return du_strdup(b);
  return du_str_append(du_str_append(a, ","), b);
}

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

char* du_program_name() { return g_program_name; }

char* du_program_name_copy() {
  const char* name = du_program_name();
  return du_strdup(name ? name : "");
}

char* du_program_name_underscored() {
  for (char* p = g_program_name; p != nullptr && *p != '\0'; p++)
    if (*p == '.') *p = '_';
  return g_program_name;
}

// ---- Names and paths ----

int du_has_suffix(const char* name, const char* suffix) {
  du_check(name != nullptr && suffix != nullptr);
  const std::string_view n = name;
  const size_t dot = suffix_dot(n);
  if (dot == std::string_view::npos) return 0;
  if (*suffix == '.') suffix++;
  const char* own = name + dot + 1;
  return (g_exact_suffix_case ? std::strcmp(own, suffix) : strcasecmp(own, suffix)) == 0;
}

int du_lacks_suffix(const char* name) {
  du_check(name != nullptr);
  return suffix_dot(name) == std::string_view::npos;
}

int du_is_absolute(const char* path) { return path != nullptr && path[0] == '/'; }

char* du_basename_copy(const char* path) {
  du_check(path != nullptr);
  std::string_view s = path;
  if (!s.empty() && s.back() == '/') s.remove_suffix(1);
  size_t cut = last_separator(s);
  if (cut == std::string_view::npos) cut = s.rfind(':');
  if (cut != std::string_view::npos) s.remove_prefix(cut + 1);
  return du_copy(s);
}

char* du_dirname_inplace(char* path) {
  du_check(path != nullptr);
  const size_t cut = dirname_cut(path);
  path[cut] = '\0';
  return path;
}

char* du_dirname_copy(const char* path) {
  du_check(path != nullptr);
  const std::string_view s = path;
  return du_copy(s.substr(0, dirname_cut(s)));
}

char* du_path_append(char* path, const char* part) {
  const size_t len = path ? std::strlen(path) : 0;
  if (len == 0 || path[len - 1] != '/') path = du_str_append(path, "/");
  return du_str_append(path, part);
}

char* du_path_join(const char* dir, const char* name) {
  du_check(dir != nullptr && name != nullptr);
  std::string s = dir;
  if (s.empty() || s.back() != '/') s += '/';
  s += name[0] == '/' ? name + 1 : name;
  return du_copy(s);
}

char* du_path_dotdot(const char* path) {
  du_check(path != nullptr);
  std::string s = path;
  if (s.empty() || s.back() != '/') s += '/';
  s += "..";
  return du_copy(s);
}

char* du_path_append_dotdot(char* path) { return du_path_append(path, ".."); }

char* drv_parent_dir(const char* dir) {
  if (std::strpbrk(dir, "/\\:") != nullptr) return du_dirname_copy(dir);
  return *dir == '\0' ? du_strdup("..") : du_path_dotdot(dir);
}

int du_is_empty_arg(const char* text) {
  return text == nullptr || text[0] == '\0' || std::strcmp(text, "\"\"") == 0;
}

int du_starts_with_version(const char* text) {
  if (text == nullptr) return 0;
  size_t i = 0;
  while (text[i] >= '0' && text[i] <= '9') i++;
  return i > 0 && text[i] == '.' && text[i + 1] >= '0' && text[i + 1] <= '9';
}

// ---- Files ----

int du_read_line(FILE* in, char* buf, size_t size) {
  du_check(in != nullptr && buf != nullptr && size >= 2);
  size_t n = 0;
  int c = std::fgetc(in);
  while (c != EOF && c != '\n') {
    if (n == size - 1) {
      // The buffer is full: leave this character for the next call.
      std::ungetc(c, in);
      break;
    }
    buf[n++] = static_cast<char>(c);
    c = std::fgetc(in);
  }
  if (n > 0) buf[n] = '\0';
  return c;
}

void du_remove_file(const char* path) {
  du_check(path != nullptr);
  FILE* f = std::fopen(path, "r");
  if (f == nullptr) return;
  std::fclose(f);
  if (std::remove(path) != 0) du_report(DU_REPORT_CONTINUE, msg_id::could_not_remove_file, path);
}

FILE* du_create_new_file(const char* path) {
  du_check(path != nullptr);
  const int fd = open(path, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) return nullptr;
  FILE* f = fdopen(fd, "w");
  if (f == nullptr) close(fd);
  return f;
}

long du_file_size(const char* path) {
  FILE* f = path ? std::fopen(path, "rb") : nullptr;
  if (f == nullptr) return -1;
  long size = -1;
  if (std::fseek(f, 0, SEEK_END) == 0) size = std::ftell(f);
  std::fclose(f);
  return size;
}

char* du_dummy_c_file() {
  static char* name = nullptr;
  if (name != nullptr) return name;
  name = du_str_append(hu_temp_name("dummy"), ".c");
  if (FILE* f = du_create_new_file(name)) {
    std::fputs("void foo();\n\n", f);
    std::fclose(f);
    av_push(&g_temp_files, name, INPUT_KIND_OTHER_FILE);
  }
  return name;
}

char* du_random_temp_name() {
  const unsigned seed = (static_cast<unsigned>(std::time(nullptr)) & 0xffffu) |
                        (static_cast<unsigned>(getpid()) << 16);
  std::srand(seed);
  char stem[16];
  std::snprintf(stem, sizeof stem, "%010d", std::rand());
  char* temp = hu_temp_name(stem);
  char* base = du_basename_copy(temp);
  du_free(temp);
  return base;
}

// ---- Environment and offload kinds ----

bool du_env_flag(bool dflt, const char* name) {
  du_check(name != nullptr);
  const char* value = std::getenv(name);
  if (value == nullptr || *value == '\0') return dflt;
  const size_t n = std::strlen(value);
  if (n <= 4 && strncasecmp(value, "true", n) == 0) return true;
  if (n <= 3 && strncasecmp(value, "yes", n) == 0) return true;
  return std::strcmp(value, "1") == 0;
}

char* du_first_env(std::initializer_list<const char*> names) {
  for (const char* name : names) {
    const char* value = std::getenv(name);
    if (value != nullptr && *value != '\0') return du_strdup(value);
  }
  return nullptr;
}

offload_kind du_offload_kind(const char* text) {
  if (text == nullptr) return OFFLOAD_KIND_NONE;
  const std::string_view s = text;
  if (s.size() > 5 && s.starts_with("sycl-")) return OFFLOAD_KIND_SYCL;
  if (s.size() > 7 && s.starts_with("openmp-")) return OFFLOAD_KIND_OPENMP;
  return OFFLOAD_KIND_NONE;
}

const char* du_strip_offload_prefix(const char* text) {
  du_check(text != nullptr);
  const std::string_view s = text;
  if (s.starts_with("sycl-")) return text + 5;
  if (s.starts_with("openmp-")) return text + 7;
  du_report(DU_REPORT_EXIT, msg_id::name, "Unknown offload kind");
  return nullptr;
}

// ---- Vector helpers ----

void av_split_option_words(argvec* v, const char* text) {
  av_split_words(v, text, INPUT_KIND_DRIVER_OPTION);
}

void av_split_words(argvec* v, const char* text, input_kind kind) {
  if (text == nullptr) return;
  for (std::string_view word : du_split_at(text, ' '))
    if (!word.empty()) av_push(v, du_copy(word), kind);
}

void av_split_shell_words(argvec* v, const char* text) {
  if (text == nullptr) return;
  std::string word;
  bool quoted = false;
  for (const char* p = text;; p++) {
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
  if (src->count == 0) return;
  char* joined = av_join_commas(src);
  av_push(v, du_concat_free(prefix, joined, 2), INPUT_KIND_DRIVER_OPTION);
}

void av_push_pair(argvec* v, const char* option, const char* value, bool hidden) {
  du_check(value != nullptr);
  // Flag only what was really appended: an empty text is not stored.
  for (const char* item : {option, value}) {
    const uint32_t before = v->count;
    av_push(v, item, INPUT_KIND_DRIVER_OPTION);
    if (hidden && v->count != before) av_set_last_flag(v, 1);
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
  split_commas_into(v, du_strdup(text), INPUT_KIND_ARG);
}

void av_push_enable_items(argvec* v, const char* text) { push_prefixed_items(v, text, "E:"); }

void av_push_disable_items(argvec* v, const char* text) { push_prefixed_items(v, text, "D:"); }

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
  if (commas == fields) av_push(v, "EmPtY", INPUT_KIND_OBJECT);
}

char* av_find_in_dirs(const argvec* v, const char* name) {
  for (uint32_t i = 0; i < v->count; i++) {
    char* path = du_path_join(v->items[i], name);
    if (hu_is_readable(path)) return path;
    du_free(path);
  }
  return nullptr;
}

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
