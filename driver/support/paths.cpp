// Names and paths: suffixes, the names derived from a source, directory parts and separators,
// absolute paths, links and globs, and the searches of PATH, of a list of folders and of the
// driver's own directory.
#include "support/paths.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include <dirent.h>
#include <fnmatch.h>
#include <sys/stat.h>
#include <unistd.h>

#include "support/files.h"
#include "support/process.h"
#include "support/report.h"
#include "support/state.h"
#include "support/text.h"

namespace {

// '/' separates the folders of a name. A Windows target's names also use '\', and ':' ends their
// drive or device prefix; for any other target both are characters of the name, as the file
// system takes them: read as separators, a source "a\b.c" would get the object name of "b.c".
bool windows_names() { return hu_is_windows_target(); }

// The '/' test comes first, so the target is asked about only when the character is a backslash.
bool is_separator(char c) { return c == '/' || (c == '\\' && windows_names()); }

// Position of the last separator, or npos.
size_t last_separator(std::string_view s) { return s.find_last_of(windows_names() ? "/\\" : "/"); }

// Position of the ':' that ends a drive or device prefix, or npos.
size_t prefix_end(std::string_view s) {
  return windows_names() ? s.rfind(':') : std::string_view::npos;
}

// For a Windows target a ':' is enough, so "C:a.c" has a directory part there although it holds no
// separator.
bool has_directory_part(std::string_view s) {
  return s.find_first_of(windows_names() ? "/\\:" : "/") != std::string_view::npos;
}

// Position of the '.' that starts the suffix of a name, or npos.
size_t suffix_dot(std::string_view name) {
  const size_t dot = name.rfind('.');
  if (dot == std::string_view::npos) return dot;
  // A dot ahead of the last separator belongs to a folder: in "lib.d/tool" the dot is at 3 and the
  // separator at 5, so the name has no suffix.
  const size_t sep = last_separator(name);
  if (sep != std::string_view::npos && sep > dot) return std::string_view::npos;
  return dot;
}

// Where du_dirname_inplace cuts a text, or npos when it keeps it whole.
size_t dirname_cut(std::string_view s) {
  if (!has_directory_part(s)) return 0;
  // One trailing separator is dropped before the search, so "a/b/" is cut at 1 and gives "a". For
  // "a/" no separator is left and the cut falls after the "a". "/usr" is cut at 0 and gives an
  // empty text.
  if (!s.empty() && is_separator(s.back())) s.remove_suffix(1);
  size_t cut = last_separator(s);
  if (cut == std::string_view::npos) cut = prefix_end(s);
  if (cut == std::string_view::npos) return s.size();
  return cut;
}

// getcwd with a null buffer allocates with malloc, so its result goes back through std::free and
// callers get a du_strdup copy to free with du_free. Null when the folder cannot be read.
char* current_dir() {
  char* cwd = getcwd(nullptr, 0);
  if (cwd == nullptr) return nullptr;
  char* copy = du_strdup(cwd);
  std::free(cwd);
  return copy;
}

}  // namespace

// ---- Names and suffixes ----

int du_has_suffix(const char* name, const char* suffix) {
  du_check(name != nullptr && suffix != nullptr);
  const std::string_view n = name;
  const size_t dot = suffix_dot(n);
  if (dot == std::string_view::npos) return 0;
  // The suffix may be given with or without its dot: both "c" and ".c" match "a.c".
  if (*suffix == '.') suffix++;
  const char* own = name + dot + 1;
  return (g_exact_suffix_case ? std::strcmp(own, suffix) : strcasecmp(own, suffix)) == 0;
}

int du_lacks_suffix(const char* name) {
  du_check(name != nullptr);
  return suffix_dot(name) == std::string_view::npos;
}

// Accepts versioned names as well: "libx.so.1" passes because text follows ".so.", while
// "libx.so." does not. g_exact_suffix_case affects only the plain "so" test; the ".so." search
// always heeds case.
int hu_is_shared_object(const char* name) {
  du_check(name != nullptr);
  if (du_has_suffix(name, "so")) return 1;
  const char* so = std::strstr(name, ".so.");
  return so != nullptr && so[4] != '\0';
}

// With keep_dir false and text ".o", "src/a.c" becomes "a.o" in mode 1, "a.c" in mode 0 and
// "a.c.o" in mode -1. A null text adds nothing, so mode 1 then just strips the suffix.
char* hu_derive_name(const char* path, const char* text, bool keep_dir, int mode) {
  du_check(path != nullptr);
  char* work = keep_dir ? du_strdup(path) : du_basename_copy(path);
  std::string name = work;
  du_free(work);
  const size_t dot = name.rfind('.');
  const size_t sep = last_separator(name);
  // A name that is nothing but its suffix (".x") has none.
  const bool has_suffix = dot != std::string::npos && dot > 0 && (sep == std::string::npos || dot > sep);
  if (has_suffix && mode == 0) return du_copy(name);
  if (has_suffix && mode == 1) name.resize(dot);
  name += text ? text : "";
  return du_copy(name);
}

// "a.c" with text "_1" gives "a_1.c", and with new_suffix ".o" it gives "a_1.o". new_suffix must
// bring its own dot; null keeps the old suffix, while an empty one drops it. Unlike in
// hu_derive_name, a bare ".x" counts as all suffix, so text lands in front of it.
char* hu_insert_before_suffix(const char* name, const char* text, const char* new_suffix) {
  du_check(name != nullptr);
  std::string_view n = name;
  const size_t dot = n.rfind('.');
  const size_t sep = last_separator(n);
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

// ---- Directories and separators ----

int du_is_absolute(const char* path) { return path != nullptr && path[0] == '/'; }

bool hu_has_directory_part(const char* path) {
  du_check(path != nullptr);
  return has_directory_part(path);
}

// Drops a single trailing '/' first, so "a/b/" yields "b", while "/" yields an empty string.
// Without a separator, a Windows drive prefix is cut off instead: "C:x.c" gives "x.c".
char* du_basename_copy(const char* path) {
  du_check(path != nullptr);
  std::string_view s = path;
  if (!s.empty() && s.back() == '/') s.remove_suffix(1);
  size_t cut = last_separator(s);
  if (cut == std::string_view::npos) cut = prefix_end(s);
  if (cut != std::string_view::npos) s.remove_prefix(cut + 1);
  return du_copy(s);
}

// Shortens the caller's writable buffer and returns the same pointer. The cut is at most the
// text's length, so the write lands no further than the existing terminator.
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

// Callers must go on with the returned pointer, since du_str_append's result replaces path. A null
// or empty path starts from "/", and a '/' that opens part is kept, unlike in du_path_join.
char* du_path_append(char* path, const char* part) {
  const size_t len = path ? std::strlen(path) : 0;
  if (len == 0 || path[len - 1] != '/') path = du_str_append(path, "/");
  return du_str_append(path, part);
}

// Exactly one '/' joins "/usr" or "/usr/" with "lib" or "/lib". An empty dir gives a path from the
// root.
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
  if (hu_has_directory_part(dir)) return du_dirname_copy(dir);
  // du_path_dotdot would turn an empty dir into "/..", which is the root, so the current folder's
  // parent is spelled "..".
  return *dir == '\0' ? du_strdup("..") : du_path_dotdot(dir);
}

std::string hu_without_trailing_separators(const char* path, size_t keep) {
  std::string s = path;
  while (s.size() > keep && is_separator(s.back())) s.pop_back();
  return s;
}

int hu_ends_with_separator(const char* text) {
  if (text == nullptr || text[0] == '\0') return 0;
  return is_separator(text[std::strlen(text) - 1]);
}

// The cell must own a du_free-able string: when a backslash is found, the old string is freed and
// the cell gets a new one, so other pointers to the old text become stale. Otherwise the cell is
// untouched.
void hu_backslashes_to_slashes(char** cell) {
  du_check(cell != nullptr);
  if (*cell == nullptr || std::strchr(*cell, '\\') == nullptr) return;
  char* copy = du_strdup(*cell);
  for (char* p = copy; *p != '\0'; p++)
    if (*p == '\\') *p = '/';
  du_free(*cell);
  *cell = copy;
}

// Purely textual: "../x" keeps its dots behind the current folder. If that folder cannot be read,
// the result is a copy of the path as given, still relative.
char* hu_absolute_path(const char* path) {
  du_check(path != nullptr);
  if (is_separator(path[0])) return du_strdup(path);
  char* cwd = current_dir();
  if (cwd == nullptr) return du_strdup(path);
  char* joined = du_path_join(cwd, path);
  du_free(cwd);
  return joined;
}

// Follows at most n - 1 links, so a cycle of links ends too; n of 1 or less returns a plain copy.
// Only the last component is tested, and a link whose target is missing still yields that target's
// name.
char* hu_resolve_symlinks(const char* path, int n) {
  du_check(path != nullptr);
  std::string cur = path;
  for (int looked = 1; looked < n; looked++) {
    struct stat st;
    if (lstat(cur.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) break;
    // Some file systems report size 0 for a link, hence the 255 fallback. readlink writes no
    // terminator, so the resize below sets the real length.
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
        // Plain files matched at an earlier level fail to open here and so drop out.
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
  // Longest means most characters, not highest version; on a tie the first one found stays.
  for (const std::string& c : candidates)
    if (best == nullptr || c.size() > best->size()) best = &c;
  if (best == nullptr) return nullptr;
  // With a base, the answer is the part after the base's text.
  const size_t skip = base != nullptr ? std::min(std::strlen(base), best->size()) : 0;
  // With base "/opt", "/opt/v10/lib" comes back as "/v10/lib"; with base "/opt/" the leading '/'
  // goes too.
  return du_copy(std::string_view(*best).substr(skip));
}

// ---- Search ----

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
    // The caller gets the folder as PATH spells it, not the joined path.
    if (found) return du_copy(dir);
  }
  return nullptr;
}

char* av_find_in_dirs(const argvec* v, const char* name) {
  for (uint32_t i = 0; i < v->count; i++) {
    char* path = du_path_join(v->items[i], name);
    if (hu_is_readable(path)) return path;
    du_free(path);
  }
  return nullptr;
}

// "./bin/drv" started in "/w" becomes "/w/bin/drv" and then "/w/bin". Other names with a folder
// keep it as written, possibly relative, and a bare name is searched in PATH, where null means not
// found; hu_driver_dir turns that null into an exit.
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
  if (hu_has_directory_part(program)) return du_dirname_copy(program);
  return hu_find_in_path(program);
}

char* hu_driver_dir(const char* argv0) {
  char* dir = hu_driver_dir_lookup(argv0);
  if (dir == nullptr) du_report(DU_REPORT_EXIT, msg_id::driver_dir_is_NULL, du_program_name());
  return dir;
}

char* drv_tool_path(const char* dir, const char* tool) {
  du_check(tool != nullptr);
  char* path = (du_is_absolute(tool) || dir == nullptr) ? du_strdup(tool) : du_path_join(dir, tool);
  hu_backslashes_to_slashes(&path);
  return path;
}
