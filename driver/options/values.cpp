// Option-value helpers shared by handlers and command builders: list splitting, keyword
// comparison, object-list counting, the command-line echo buffer and the include and library
// directory emitters with their sysroot rule.
#include <cstdio>
#include <cstring>
#include <string>

#include "options/options.h"
#include "options/target_settings.h"
#include "support/files.h"
#include "support/paths.h"
#include "support/state.h"
#include "support/text.h"

// These helpers turn option text into items of the command lists and keep the echoed command line
// in one growing buffer. A '=' at the front of a directory marks it as relative to the sysroot:
// opt_sysroot_marker puts it there, and the two sysroot path functions resolve it when the command
// is built. The list and if-exists emitters end in opt_push_include_dir, so its rules hold for
// them too. The path functions return a new string that the caller must free or hand on.
// g_echo_buffer and s_echo_size describe the same buffer and must change together.
char* g_echo_buffer = nullptr;

int32_t drv_clamp_phase(int32_t phase) {
  // With a last phase of 3, a request for 5 gives 3 and one for 2 gives 2. The result is only
  // returned; the caller stores it in g_last_phase.
  return g_last_phase != PHASE_KIND_UNSET && phase >= g_last_phase ? g_last_phase : phase;
}

void drv_set_if_unset(uint8_t* tristate, uint8_t value) {
  // 255 means that nothing was chosen yet, so an explicit 0 is kept just like an explicit 1.
  if (*tristate == 255) *tristate = value;
}

namespace {

du_text_size s_echo_size;

// Nested '@' list files are followed this deep, so a list that names itself ends.
constexpr int k_max_list_depth = 16;
constexpr size_t k_max_list_word = 4096;
// The object suffix of the target in use; before any target set-up, the Linux/ELF one.
const char* obj_suffix() { return g_obj_suffix != nullptr ? g_obj_suffix : "o"; }

// Counts the words with the object suffix and, when out is given, appends a copy of each in
// reading order. A list that cannot be opened counts as 0. The outer list has depth 0, so an '@'
// word is followed until it would lead to depth 17.
int count_list_objects(const char* path, argvec* out, int depth) {
  std::FILE* f = hu_fopen_regular(path);
  if (f == nullptr) return 0;
  int count = 0;
  std::string word;
  // Runs of white space arrive here with an empty word and do nothing. The word is cleared at the
  // end so that the reading loop can start the next one.
  auto take_word = [&]() {
    if (word.empty()) return;
    if (word[0] == '@') {
      if (depth + 1 > k_max_list_depth)
        du_report(DU_REPORT_EXIT, msg_id::argument_file_nesting_level_exceeded, k_max_list_depth);
      count += count_list_objects(word.c_str() + 1, out, depth + 1);
    } else if (du_has_suffix(word.c_str(), obj_suffix())) {
      ++count;
      if (out != nullptr) av_push(out, du_strdup(word.c_str()), INPUT_KIND_OBJECT);
    }
    word.clear();
  };
  for (int c; (c = std::fgetc(f)) != EOF;) {
    if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v') {
      take_word();
    } else if (word.size() < k_max_list_word) {
      word += static_cast<char>(c);
    } else {
      // A word longer than the limit is read as several words.
      take_word();
      // A word of 5000 characters is taken as 4096 and 904, and each piece is tested for '@' and
      // the suffix on its own.
      word += static_cast<char>(c);
    }
  }
  // The last word may end with the file instead of white space.
  take_word();
  std::fclose(f);
  return count;
}

bool blank_only(const char* text) {
  for (const char* p = text; *p != '\0'; ++p)
    if (*p != ' ' && *p != '\n') return false;
  return true;
}

}  // namespace

// Split at ',', the text "a,,b\,c" gives "a" and "b\,c": empty items are dropped, and a separator
// after a backslash stays in the item together with that backslash.
void opt_split_list(argvec* out, char separator, const char* text, bool translate) {
  if (text == nullptr) return;
  const std::string all = text;
  size_t start = 0;
  // start may equal the size, which yields an empty item that is skipped; one step further ends
  // the loop before substr would throw.
  while (start <= all.size()) {
    size_t end = start;
    while (end < all.size() && !(all[end] == separator && (end == 0 || all[end - 1] != '\\'))) ++end;
    std::string item = all.substr(start, end - start);
    start = end + 1;
    if (item.empty()) continue;
    if (translate) {
      if (item.starts_with("-mo_")) {
        // substr(3) keeps the underscore, so "-mo_x" becomes "-mP2OPT_x"; likewise "-ip_x" becomes
        // "-mIPOPT_x".
        item = "-mP2OPT" + item.substr(3);
      } else if (item.starts_with("-ip_")) {
        item = "-mIPOPT" + item.substr(3);
      } else if (item.starts_with("mo_") || item.starts_with("ip_")) {
        du_cmdline_error(msg_id::hyphen_required_before_option1, item.c_str());
      }
    }
    av_push(out, du_strdup(item.c_str()), INPUT_KIND_DRIVER_OPTION);
  }
}

// Compares without regard to case and with '-' read as '_' in the text, not in the keyword. Unless
// full is set, an abbreviation matches: "no-in" fits "no_inline", and an empty text fits every
// keyword. On a match *text points to the new folded copy; otherwise it is left alone.
bool opt_keyword_equal(char** text, const char* keyword, bool full) {
  char* folded = du_strdup(*text);
  for (char* p = folded; *p != '\0'; ++p)
    if (*p == '-') *p = '_';
  const bool equal = full ? hu_strcasecmp(folded, keyword) == 0
                          : hu_strncasecmp(folded, keyword, std::strlen(folded)) == 0;
  if (!equal) {
    du_free(folded);
    return false;
  }
  *text = folded;
  return true;
}

bool opt_pgo_gen_with_keyword() {
  return g_pgo_kind == PGO_KIND_PROF_GEN_KEYWORD || g_pgo_kind == PGO_KIND_PROF_GEN_SRCPOS ||
         g_pgo_kind == PGO_KIND_PROF_GEN_GLOBDATA;
}

int opt_count_list_objects(const char* path, argvec* out) { return count_list_objects(path, out, 0); }

void opt_echo_buffer_init(int size) {
  const char* program = g_program_name != nullptr ? g_program_name : "";
  g_echo_buffer = du_text_start(g_echo_buffer, &s_echo_size, program, size > 0 ? size + 3 : 3);
}

void opt_echo_option(const char* name, const char* value, bool with_value) {
  if (std::strcmp(name, "o") == 0 || std::strcmp(name, "c") == 0) return;
  // The buffer grows as needed: an abbreviated option is echoed by its longer row name.
  std::string add = " -";
  add += name;
  if (with_value) {
    add += ' ';
    add += value != nullptr ? value : "";
  }
  // An option echoed before the buffer was set up still gets the program name in front.
  if (g_echo_buffer == nullptr) opt_echo_buffer_init(0);
  g_echo_buffer = du_text_append(g_echo_buffer, &s_echo_size, add);
}

char* opt_sysroot_include_path(const char* path) {
  // Without opt_isysroot the '=' stays in the result, unlike in opt_sysroot_lib_path, which drops
  // it. opt_push_include_dir_if_exists builds on this.
  if (path[0] == '=' && opt_isysroot != nullptr) return du_path_join(opt_isysroot, path + 1);
  return du_strdup(path);
}

char* opt_sysroot_lib_path(const char* path) {
  if (path[0] != '=') return du_strdup(path);
  if (opt_sysroot != nullptr) return du_path_join(opt_sysroot, path + 1);
  return du_strdup(path + 1);
}

void opt_push_include_dir(argvec* cmd, const char* dir, int kind) {
  if (dir == nullptr || dir[0] == '\0' || blank_only(dir)) return;
  if (opt_wmissing_include_dirs == 1 && !hu_is_directory(dir)) du_warning(msg_id::dir_does_not_exist, dir);
  char* path = opt_sysroot_include_path(dir);
  if (kind == 1) {
    av_push(cmd, "-isystem", INPUT_KIND_DRIVER_OPTION);
    // The path itself becomes the item here, so it must not be freed; the "-I" form below builds a
    // new string and frees the path.
    av_push(cmd, path, INPUT_KIND_DRIVER_OPTION);
  } else if (kind == 2) {
    av_push(cmd, "-iquote", INPUT_KIND_DRIVER_OPTION);
    av_push(cmd, path, INPUT_KIND_DRIVER_OPTION);
  } else {
    av_push(cmd, du_concat("-I", path), INPUT_KIND_DRIVER_OPTION);
    du_free(path);
  }
}

void opt_push_include_path_list(argvec* cmd, const char* list, int kind) {
  if (list == nullptr) return;
  const std::string all = list;
  size_t start = 0;
  while (start <= all.size()) {
    size_t end = all.find(':', start);
    if (end == std::string::npos) end = all.size();
    const std::string part = all.substr(start, end - start);
    if (!part.empty()) opt_push_include_dir(cmd, part.c_str(), kind);
    start = end + 1;
  }
}

bool opt_push_include_dir_if_exists(argvec* cmd, const char* dir, int kind) {
  // The directory under the sysroot is tried first. Without opt_isysroot the text keeps its '=',
  // so the directory test normally fails and the plain directory is tried next.
  char* under_sysroot_text = du_concat("=", dir);
  char* found = opt_sysroot_include_path(under_sysroot_text);
  du_free(under_sysroot_text);
  if (!hu_is_directory(found)) {
    du_free(found);
    found = opt_sysroot_include_path(dir);
    if (!hu_is_directory(found)) {
      du_free(found);
      return false;
    }
  }
  opt_push_include_dir(cmd, found, kind);
  return true;
}

void opt_push_include_dirs(argvec* cmd, const argvec* dirs, int kind) {
  for (uint32_t i = 0; i < dirs->count; ++i) opt_push_include_dir(cmd, dirs->items[i], kind);
}

void opt_push_lib_dir(argvec* cmd, const char* dir) {
  if (dir == nullptr || dir[0] == '\0') return;
  char* path = opt_sysroot_lib_path(dir);
  av_push(cmd, du_concat("-L", path), INPUT_KIND_DRIVER_OPTION);
  du_free(path);
}

// The name "isystem=" with value "/inc" becomes "isystem" and "=/inc". The name is cut in place
// and the value is freed, so both must be heap copies owned by the caller, as opt_h_include_dir
// makes them.
void opt_sysroot_marker(char** name, char** value) {
  const size_t length = std::strlen(*name);
  if (length == 0 || (*name)[length - 1] != '=') return;
  (*name)[length - 1] = '\0';
  char* marked = du_concat("=", *value != nullptr ? *value : "");
  du_free(*value);
  *value = marked;
}
