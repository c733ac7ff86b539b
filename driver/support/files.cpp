// Host utilities: output and temporary name derivation, file-system queries, driver identity,
// versions, case-insensitive comparison and the argument-file tokenizer.
#include "support/files.h"

#include <cctype>
#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <fnmatch.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "support/text.h"
#include "support/run.h"

language_kind g_language = LANGUAGE_KIND_C_CXX;

std::string hu_without_trailing_separators(const char* path, size_t keep) {
  std::string s = path;
  while (s.size() > keep && (s.back() == '/' || s.back() == '\\')) s.pop_back();
  return s;
}

namespace {

bool stat_mode(const std::string& path, mode_t* mode) {
  struct stat st;
  if (path.empty() || stat(path.c_str(), &st) != 0) return false;
  *mode = st.st_mode;
  return true;
}

char* current_dir() {
  char* cwd = getcwd(nullptr, 0);
  if (cwd == nullptr) return nullptr;
  char* copy = du_strdup(cwd);
  std::free(cwd);
  return copy;
}

// The field of text from pos up to one of the stop characters (or the end); pos moves onto
// the stop character.
std::string_view take_field(std::string_view text, size_t* pos, const char* stops) {
  const size_t start = *pos;
  size_t end = text.find_first_of(stops, start);
  if (end == std::string_view::npos) end = text.size();
  *pos = end;
  return text.substr(start, end - start);
}

int number_of(std::string_view field) {
  int n = 0;
  for (char c : field) {
    if (c < '0' || c > '9') break;
    n = n * 10 + (c - '0');
  }
  return n;
}

int sign_of(int v) { return (v > 0) - (v < 0); }

}  // namespace

// ---- Names ----

char* hu_negated_name(const char* name, bool after_first) {
  du_check(name != nullptr);
  if (!after_first || name[0] == '\0') return du_concat("no-", name);
  std::string s(1, name[0]);
  s += "no-";
  s += name + 1;
  return du_copy(s);
}

int hu_is_shared_object(const char* name) {
  du_check(name != nullptr);
  if (du_has_suffix(name, "so")) return 1;
  const char* so = std::strstr(name, ".so.");
  return so != nullptr && so[4] != '\0';
}

int hu_ends_with_separator(const char* text) {
  if (text == nullptr || text[0] == '\0') return 0;
  const char last = text[std::strlen(text) - 1];
  return last == '/' || last == '\\';
}

void hu_backslashes_to_slashes(char** cell) {
  du_check(cell != nullptr);
  if (*cell == nullptr || std::strchr(*cell, '\\') == nullptr) return;
  char* copy = du_strdup(*cell);
  for (char* p = copy; *p != '\0'; p++)
    if (*p == '\\') *p = '/';
  du_free(*cell);
  *cell = copy;
}

char* hu_derive_name(const char* path, const char* text, bool keep_dir, int mode) {
  du_check(path != nullptr);
  char* work = keep_dir ? du_strdup(path) : du_basename_copy(path);
  std::string name = work;
  du_free(work);
  const size_t dot = name.rfind('.');
  const size_t sep = name.find_last_of("/\\");
  // A name that is nothing but its suffix (".x") has none.
  const bool has_suffix = dot != std::string::npos && dot > 0 && (sep == std::string::npos || dot > sep);
  if (has_suffix && mode == 0) return du_copy(name);
  if (has_suffix && mode == 1) name.resize(dot);
  name += text ? text : "";
  return du_copy(name);
}

char* hu_insert_before_suffix(const char* name, const char* text, const char* new_suffix) {
  du_check(name != nullptr);
  std::string_view n = name;
  const size_t dot = n.rfind('.');
  const size_t sep = n.find_last_of("/\\");
  std::string_view old_suffix;
  if (dot != std::string_view::npos && (sep == std::string_view::npos || dot > sep)) {
    old_suffix = n.substr(dot);
    n = n.substr(0, dot);
  }
  std::string s(n);
  if (text != nullptr) s += text;
  s += new_suffix != nullptr ? std::string_view(new_suffix) : old_suffix;
  return du_copy(s);
}

char* hu_output_name(const char* path, const char* text, const char* part, bool naming, int index) {
  du_check(part != nullptr);
  if (!naming) {
    char* name = hu_temp_name(text);
    av_push(&g_temp_files, name, INPUT_KIND_OTHER_FILE);
    return name;
  }
  static const char* const roles[] = {"", "-init", "-host", "-offload"};
  std::string added = "-";
  added += part;
  added += index >= 1 && index <= 3 ? roles[index] : "";
  added += text ? text : "";
  return hu_derive_name(path, added.c_str(), false, 1);
}

int hu_is_xlinker(const char* arg) { return arg != nullptr && std::strcmp(arg, "-Xlinker") == 0; }

// ---- Files and the file system ----

std::FILE* hu_fopen_regular(const char* path) {
  if (path == nullptr) return nullptr;
  // Non-blocking: opening a FIFO without a writer would otherwise wait forever.
  const int fd = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return nullptr;
  struct stat st;
  std::FILE* f = fstat(fd, &st) == 0 && S_ISREG(st.st_mode) ? fdopen(fd, "rb") : nullptr;
  if (f == nullptr) close(fd);
  return f;
}

char* hu_read_file(const char* path) {
  FILE* f = hu_fopen_regular(path);
  if (f == nullptr) return nullptr;
  if (std::fseek(f, 0, SEEK_END) != 0) du_report(DU_REPORT_EXIT, msg_id::file_seek_error, path);
  const long size = std::ftell(f);
  if (size < 0) du_report(DU_REPORT_EXIT, msg_id::file_size_error, path);
  if (std::fseek(f, 0, SEEK_SET) != 0) du_report(DU_REPORT_EXIT, msg_id::file_seek_error, path);
  char* text = static_cast<char*>(du_malloc(static_cast<size_t>(size) + 1));
  const size_t got = std::fread(text, 1, static_cast<size_t>(size), f);
  text[got] = '\0';
  std::fclose(f);
  return text;
}

int hu_is_readable(const char* path) {
  const int fd = path != nullptr ? open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC) : -1;
  if (fd < 0) return 0;
  close(fd);
  return 1;
}

int hu_is_readable_file(const char* path) {
  FILE* f = hu_fopen_regular(path);
  if (f == nullptr) return 0;
  std::fclose(f);
  return 1;
}

int hu_is_directory(const char* path) {
  mode_t mode;
  return path != nullptr && stat_mode(hu_without_trailing_separators(path, 1), &mode) &&
         S_ISDIR(mode);
}

int hu_is_owner_writable(const char* path) {
  mode_t mode;
  return path != nullptr && stat_mode(hu_without_trailing_separators(path, 0), &mode) &&
         (mode & S_IWUSR) != 0;
}

int hu_is_owner_executable(const char* path) {
  mode_t mode;
  return path != nullptr && stat_mode(hu_without_trailing_separators(path, 0), &mode) &&
         (mode & S_IXUSR) != 0;
}

int hu_is_executable_file(const char* path) {
  return path != nullptr && access(path, X_OK) == 0 && !hu_is_directory(path);
}

bool hu_dir_is_full(const char* path) {
  du_check(path != nullptr);
  // A bare file name lies in the current directory, not under the root.
  char* dir = std::strpbrk(path, "/\\:") ? du_dirname_copy(path) : du_strdup(".");
  char* temp = hu_temp_name("disk_check");
  char* base = du_basename_copy(temp);
  char* probe = du_path_join(dir, base);
  // Only a file made here is measured and removed, never one that was there before.
  struct stat st;
  bool stat_ok = false;
  if (FILE* f = du_create_new_file(probe)) {
    std::fputs("Disk Check Output\n", f);
    std::fclose(f);
    stat_ok = stat(probe, &st) == 0;
    if (hu_is_readable(probe)) du_remove_file(probe);
  }
  du_free(dir);
  du_free(temp);
  du_free(base);
  du_free(probe);
  return stat_ok && st.st_size == 0;
}

char* hu_resolve_symlinks(const char* path, int n) {
  du_check(path != nullptr);
  std::string cur = path;
  for (int looked = 1; looked < n; looked++) {
    struct stat st;
    if (lstat(cur.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) break;
    std::string target(static_cast<size_t>(st.st_size > 0 ? st.st_size : 255) + 1, '\0');
    const ssize_t len = readlink(cur.c_str(), target.data(), target.size());
    if (len < 0) break;
    target.resize(static_cast<size_t>(len));
    if (target[0] != '/') {
      // A relative target lies in the directory of the link.
      const size_t sep = cur.rfind('/');
      if (sep != std::string::npos) target = cur.substr(0, sep + 1) + target;
    }
    cur = target;
  }
  return du_copy(cur);
}

char* hu_glob_longest(const char* pattern, const char* base) {
  du_check(pattern != nullptr);
  std::string full = pattern;
  if (base != nullptr) {
    char* joined = du_path_join(base, pattern);
    full = joined;
    du_free(joined);
  }
  std::vector<std::string> candidates;
  const size_t star = full.find('*');
  if (star == std::string::npos) {
    struct stat st;
    if (stat(full.c_str(), &st) == 0) candidates.push_back(full);
  } else {
    const size_t start_end = full.rfind('/', star);
    if (start_end == std::string::npos) return nullptr;  // not an absolute pattern
    candidates.push_back(full.substr(0, start_end == 0 ? 1 : start_end));
    for (std::string_view piece : du_split_at(std::string_view(full).substr(start_end + 1), '/')) {
      if (piece.empty()) continue;
      const std::string component(piece);
      std::vector<std::string> next;
      for (const std::string& dir : candidates) {
        DIR* d = opendir(dir.c_str());
        if (d == nullptr) continue;
        while (const dirent* e = readdir(d)) {
          if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0) continue;
          if (fnmatch(component.c_str(), e->d_name, 0) != 0) continue;
          next.push_back(dir.back() == '/' ? dir + e->d_name : dir + "/" + e->d_name);
        }
        closedir(d);
      }
      candidates = std::move(next);
    }
  }
  const std::string* best = nullptr;
  for (const std::string& c : candidates)
    if (best == nullptr || c.size() > best->size()) best = &c;
  if (best == nullptr) return nullptr;
  // With a base, the answer is the part after the base's text.
  const size_t skip = base != nullptr ? std::min(std::strlen(base), best->size()) : 0;
  return du_copy(std::string_view(*best).substr(skip));
}

char* hu_first_version_entry(const char* dir) {
  DIR* d = dir ? opendir(dir) : nullptr;
  if (d == nullptr) return nullptr;
  char* found = nullptr;
  while (const dirent* e = readdir(d)) {
    if (hu_is_version(e->d_name)) {
      found = du_strdup(e->d_name);
      break;
    }
  }
  closedir(d);
  return found;
}

int hu_terminal_width() {
  winsize ws{};
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws) != 0) return 0;
  return ws.ws_col;
}

void hu_verbose_printf(int level, const char* format, ...) {
  if (level < 3) return;
  va_list ap;
  va_start(ap, format);
  std::vfprintf(stderr, format, ap);
  va_end(ap);
}

// ---- Search and driver identity ----

char* hu_find_in_path(const char* name) {
  du_check(name != nullptr);
  const char* path = std::getenv("PATH");
  if (path == nullptr) return nullptr;
  for (std::string_view entry : du_split_at(path, ':')) {
    // An empty entry means the current directory, as for execvp.
    const std::string dir = entry.empty() ? std::string(".") : std::string(entry);
    char* full = du_path_join(dir.c_str(), name);
    const bool found = hu_is_executable_file(full);
    du_free(full);
    if (found) return du_copy(dir);
  }
  return nullptr;
}

char* hu_absolute_path(const char* path) {
  du_check(path != nullptr);
  if (path[0] == '/' || path[0] == '\\') return du_strdup(path);
  char* cwd = current_dir();
  if (cwd == nullptr) return du_strdup(path);
  char* joined = du_path_join(cwd, path);
  du_free(cwd);
  return joined;
}

char* hu_driver_dir_lookup(const char* program) {
  du_check(program != nullptr);
  if (std::strncmp(program, "./", 2) == 0) {
    char* cwd = current_dir();
    if (cwd == nullptr) du_report(DU_REPORT_EXIT, msg_id::getcwd_failed);
    char* full = du_path_join(cwd, program + 2);
    du_free(cwd);
    du_dirname_inplace(full);
    return full;
  }
  if (std::strpbrk(program, "/\\:") != nullptr) return du_dirname_copy(program);
  return hu_find_in_path(program);
}

char* hu_driver_dir(const char* argv0) {
  char* dir = hu_driver_dir_lookup(argv0);
  if (dir == nullptr) du_report(DU_REPORT_EXIT, msg_id::driver_dir_is_NULL, du_program_name());
  return dir;
}

int hu_driver_is_cxx() {
  return g_program_name != nullptr && std::strstr(g_program_name, "cp") != nullptr;
}

int hu_driver_is_cl() {
  return g_program_name != nullptr && std::strstr(g_program_name, "-cl") != nullptr;
}

int hu_driver_is_cxx_or_not_cl() { return hu_driver_is_cxx() || !hu_driver_is_cl(); }

int hu_is_fortran() { return g_language == LANGUAGE_KIND_FORTRAN; }

// ---- Comparison and versions ----

int hu_strcasecmp(const char* a, const char* b) {
  return hu_strncasecmp(a, b, static_cast<size_t>(-1));
}

int hu_strncasecmp(const char* a, const char* b, size_t n) {
  du_check(a != nullptr && b != nullptr);
  for (size_t i = 0; i < n; i++) {
    const int ca = std::tolower(static_cast<unsigned char>(a[i]));
    const int cb = std::tolower(static_cast<unsigned char>(b[i]));
    if (ca != cb) return ca < cb ? -1 : 1;
    if (ca == 0) break;
  }
  return 0;
}

int hu_version_compare(const char* a, const char* b) {
  if (a == nullptr || b == nullptr) return 0;
  constexpr size_t k_fields = 5;
  constexpr size_t k_field_max = 31;
  auto split = [](std::string_view text) {
    std::vector<std::string> fields;
    size_t pos = 0;
    while (fields.size() < k_fields && pos < text.size()) {
      const std::string_view f = take_field(text, &pos, ". ");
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
      second.erase(0, std::min(second.find_first_not_of('0'), second.size() - 1));
      if (dashed && second.size() == 1) second += '0';
      const int value = number_of(second);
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

// ---- Argument-file tokens and processor names ----

char* hu_next_token(char* text, size_t* pos, int* more) {
  du_check(text != nullptr && pos != nullptr);
  const size_t start = *pos;
  size_t r = start;
  size_t w = start;
  bool quoted = false;
  for (;;) {
    const char c = text[r];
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
        for (size_t i = 0; i < n; i++) text[w++] = '\\';
        r += n;
      }
      continue;
    }
    text[w++] = c;
    r++;
  }
  const bool at_end = text[r] == '\0';
  std::memset(text + w, 0, r - w + (at_end ? 0 : 1));
  // Never move past the end of the text: a further call gives an empty token.
  *pos = at_end ? r : r + 1;
  return text + start;
}

const char* hu_cpu_type_name(int id) {
  du_check(id != -1);
  switch (id) {
    case 2: return "velmoric";
    case 3: return "velmoricpro";
    case 4: return "velmoric-mmx";
    case 5: return "velmoric2";
    case 6: return "velmoric3";
    case 7: return "velmoric4";
    case 8: return "velmoric-m";
    case 10: return "orvide";
    case 11: return "vurn2";
    case 12: return "quilmet";
    case 13: return "ozrel";
    case 14: return "rondelask";
    case 15: return "vurni7";
    case 18: return "tavrisol";
    case 23: return "vurni7-avx";
    case 24: return "vurn-avx-i";
    case 25: return "vurn-avx2";
    case 27: return "pelsander";
    case 28: return "vendrasil";
    case 30: return "vendrasil-avx512";
    case 31: return "common-avx512";
    case 32: return "vendrasil-avx512";
    case 33: return "norvelith";
    case 34: return "druskavel";
    case 35: return "felmarik-client";
    case 36: return "felmarik-server";
    case 37: return "sorvanil";
    case 38: return "quendolar";
    case 39: return "moskaren";
    case 40: return "pendrolisk";
    default: return "x86-64";
  }
}
