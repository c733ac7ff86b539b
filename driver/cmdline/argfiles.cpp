// Argument files: reading one file, splitting its text into tokens with shell-like quoting and
// '#' comments, nested at-sign files, and the %$(NAME) references of option files.
#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "cmdline/cmdline.h"
#include "support/text.h"
#include "support/files.h"

argvec g_arg_file_names;
argvec g_read_option_files;
uint8_t g_arg_file_seen = 0;
uint8_t g_hold_arg_file_warnings = 0;

namespace {

// An argument file skipped as not text, and whether its warning was given: one warning per file
// and run, however often the file is read.
struct non_text_file {
  std::string path;
  msg_id what;  // Unicode or non_text
  bool warned;
};

std::vector<non_text_file>& non_text_files() {
  static std::vector<non_text_file> files;
  return files;
}

void warn_non_text(non_text_file& file) {
  char* what = du_msg_text(file.what);
  du_cmdline_warning(msg_id::ignoring_argument_file, file.path.c_str(), what);
  du_free(what);
  file.warned = true;
}

void note_non_text(const char* path, msg_id what) {
  std::vector<non_text_file>& files = non_text_files();
  auto it = std::find_if(files.begin(), files.end(),
                         [path](const non_text_file& f) { return f.path == path; });
  if (it == files.end()) it = files.insert(files.end(), {path, what, false});
  if (!g_hold_arg_file_warnings && !it->warned) warn_non_text(*it);
}

bool is_blank_space(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// Text in the C locale: printable characters and white space. A file that starts otherwise
// (a byte-order mark, a binary header) is not an argument file.
bool starts_as_text(const char* text) {
  const unsigned char c = static_cast<unsigned char>(text[0]);
  return (c >= 0x20 && c < 0x7f) || is_blank_space(static_cast<char>(c));
}

// The index of the file's name in g_arg_file_names, added on first use.
int32_t arg_file_index(const char* file_name) {
  const uint32_t n = g_arg_file_names.count;
  if (n > 0 && std::strcmp(g_arg_file_names.items[n - 1], file_name) == 0)
    return static_cast<int32_t>(n - 1);
  av_push(&g_arg_file_names, du_strdup(file_name), INPUT_KIND_OTHER_FILE);
  return static_cast<int32_t>(g_arg_file_names.count - 1);
}

}  // namespace

void cmdl_note_read_file(const char* path) {
  // The prescan and the acquisition read the same files; each is listed once.
  if (av_lacks(&g_read_option_files, path))
    av_push(&g_read_option_files, du_strdup(path), INPUT_KIND_OTHER_FILE);
}

void cmdl_read_arg_file(const char* path, argvec* out, int depth, bool is_config) {
  du_check(path != nullptr && out != nullptr);
  if (depth > k_max_arg_file_depth)
    du_report(DU_REPORT_EXIT, msg_id::argument_file_nesting_level_exceeded, k_max_arg_file_depth);
  char* text = hu_read_file(path);
  if (text == nullptr) du_report(DU_REPORT_EXIT, msg_id::unable_to_open_argument_file1, path);
  // A first byte of zero in a file that is not empty is not text either (the read stops there).
  const bool empty = text[0] == '\0' && du_file_size(path) <= 0;
  if (!empty && !starts_as_text(text)) {
    const unsigned char b0 = static_cast<unsigned char>(text[0]);
    const unsigned char b1 = static_cast<unsigned char>(text[1]);
    const bool utf16 = (b0 == 0xff && b1 == 0xfe) || (b0 == 0xfe && b1 == 0xff);
    note_non_text(path, utf16 ? msg_id::Unicode : msg_id::non_text);
    du_free(text);
    return;
  }
  // The tokens point into the text, which therefore lives until the end of the run.
  cmdl_tokenize_arg_file(text, out, depth, path, is_config);
}

void cmdl_warn_held_arg_files() {
  for (non_text_file& file : non_text_files())
    if (!file.warned) warn_non_text(file);
}

void cmdl_tokenize_arg_file(char* text, argvec* out, int depth, const char* file_name,
                            bool expand) {
  du_check(text != nullptr && out != nullptr);
  size_t pos = 0;
  for (;;) {
    while (is_blank_space(text[pos])) pos++;
    if (text[pos] == '\0') return;
    if (text[pos] == '#') {
      while (text[pos] != '\0' && text[pos] != '\n') pos++;
      continue;
    }
    int more = 1;
    if (text[pos] == '@') {
      pos++;
      const char* nested = hu_next_token(text, &pos, &more);
      cmdl_read_arg_file(nested, out, depth + 1, false);
      cmdl_note_read_file(nested);
      continue;
    }
    char* token = hu_next_token(text, &pos, &more);
    // A token written "" is an empty item in its place; one that only an unset reference
    // emptied is nothing, so an option file can name a variable that may be unset.
    const bool written_empty = *token == '\0';
    if (expand) token = cmdl_expand_env_refs(token);
    if (*token == '\0' && !written_empty) continue;
    av_push_arg(out, token, INPUT_KIND_ARG);
    if (file_name != nullptr) av_set_last_tag(out, arg_file_index(file_name));
  }
}

char* cmdl_expand_env_refs(char* token) {
  du_check(token != nullptr);
  if (std::strchr(token, '%') == nullptr) return token;
  std::string result;
  bool changed = false;
  const char* p = token;
  while (*p != '\0') {
    if (p[0] == '%' && p[1] == '$' && p[2] == '(' &&
        (std::isalpha(static_cast<unsigned char>(p[3])) || p[3] == '_')) {
      const char* name = p + 3;
      const char* end = name + 1;
      while (std::isalnum(static_cast<unsigned char>(*end)) || *end == '_') end++;
      if (*end == ')') {
        // The value goes in as it is: it is never scanned for references itself.
        const std::string var(name, end);
        const char* value = std::getenv(var.c_str());
        if (value != nullptr) result += value;
        changed = true;
        p = end + 1;
        continue;
      }
    }
    result += *p++;
  }
  if (!changed) return token;
  // Nothing left: the token itself, emptied, rather than a copy nobody keeps.
  if (result.empty()) {
    *token = '\0';
    return token;
  }
  return du_strdup(result.c_str());
}
