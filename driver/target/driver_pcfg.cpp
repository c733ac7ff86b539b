// Platform configuration files: the reader of ".env" files and the expansion of their
// definitions (environment variables, other definitions, built-in functions, conditions).
#include "target/driver_pcfg.h"

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string_view>
#include <vector>

#include "support/drvutils.h"
#include "support/drvutils_report.h"
#include "support/hostutil.h"
#include "target/hostdep.h"

// Loads named text definitions from configuration files and expands them on request. pcfg_load
// strips comments, then read_statements walks the text and feeds pcfg_define, with includes
// calling pcfg_load again. Values are stored raw; pcfg_expand interprets them later, so they see
// the environment, options and definitions of that moment. Conditions are answered from the option
// table given to the latest load, so a load must come before any expansion that tests options. The
// definition list, the table and the include depth are shared globals, and expansion keeps its
// cursor inside the definition itself.
pcfg_def* g_pcfg_defs = nullptr;
// The table is borrowed, not copied, and must stay alive while conditions may be expanded.
// Included files are loaded with these same three settings.
const option_row* g_pcfg_rows = nullptr;
int g_pcfg_row_count = 0;
int g_pcfg_quiet = 0;

namespace {

// Definitions taken off the list by a load without a file: texts handed out earlier must stay
// valid, so they are kept until the process ends.
std::vector<std::unique_ptr<pcfg_def>>& retired_defs() {
  static std::vector<std::unique_ptr<pcfg_def>> defs;
  return defs;
}

// Loads now in progress, raised around read_statements to bound nested includes.
int g_include_depth = 0;

bool is_blank(char c) { return c == ' ' || c == '\t'; }

// Moves only the ends of the view; the characters beneath are not changed.
void trim_blanks(std::string_view& s) {
  while (!s.empty() && is_blank(s.front())) s.remove_prefix(1);
  while (!s.empty() && is_blank(s.back())) s.remove_suffix(1);
}

// ---- Reading a file -----------------------------------------------------------------------

struct pcfg_reader {
  std::string text;  // the file after comments and continuations are removed
  size_t pos = 0;
  // Borrowed from the path string in pcfg_load, which outlives the reader.
  const char* path;

  bool at_end() const { return pos >= text.size(); }
  // The text never contains a NUL, because stripping stops at one, so this value can only mean the
  // end.
  char peek() const { return at_end() ? '\0' : text[pos]; }
  void skip_blanks() {
    while (!at_end() && is_blank(text[pos])) ++pos;
  }
  // Text up to the first character of stops (or the end); the stop is not consumed.
  std::string_view take_until(const char* stops) {
    const size_t start = pos;
    while (!at_end() && std::strchr(stops, text[pos]) == nullptr) ++pos;
    // The view stays valid because text is not modified once reading has begun.
    return std::string_view(text).substr(start, pos - start);
  }
  [[noreturn]] void syntax_error() const {
    du_report(DU_REPORT_EXIT, msg_id::config_syntax_error, path);
    std::abort();  // du_report with DU_REPORT_EXIT never returns
  }
};

// '#' removes the rest of its line with the newline; a backslash-newline pair is dropped.
std::string strip_comments(const char* text) {
  std::string out;
  for (const char* p = text; *p != '\0'; ++p) {
    if (*p == '#') {
      while (*p != '\0' && *p != '\n') ++p;
      // Leaves before the loop's own increment, which would step past the terminator.
      if (*p == '\0') break;
      continue;
    }
    if (*p == '\\' && p[1] == '\n') {
      ++p;
      continue;
    }
    out += *p;
  }
  return out;
}

void read_definition(pcfg_reader& r) {
  ++r.pos;  // '*'
  r.skip_blanks();
  const std::string name(r.take_until(" \t\n:"));
  if (name.empty()) r.syntax_error();
  r.skip_blanks();
  if (r.peek() != ':') r.syntax_error();
  ++r.pos;
  r.skip_blanks();
  // Only one newline is skipped. A definition with nothing after its colon therefore takes the
  // whole next line as its value, even one starting with '*'; a blank line there gives an empty
  // value.
  if (r.peek() == '\n') ++r.pos;  // the value may start on the next line
  std::string_view value = r.take_until("\n");
  trim_blanks(value);
  // A leading '+' is still part of the value here; pcfg_define turns it into an append.
  pcfg_define(name.c_str(), std::string(value).c_str());
}

void read_include(pcfg_reader& r) {
  r.skip_blanks();
  if (r.peek() != '<') r.syntax_error();
  ++r.pos;
  std::string_view file = r.take_until("\n>");
  trim_blanks(file);
  if (file.empty() || r.peek() != '>') r.syntax_error();
  ++r.pos;
  std::string name(file);
  if (name[0] != '/') {
    char* dir = du_dirname_inplace(du_strdup(r.path));
    char* joined = du_path_join(dir, name.c_str());
    name = joined;
    du_free(joined);
    du_free(dir);
  }
  // The result is not checked: an include that cannot be found is at most warned about, and
  // reading goes on.
  pcfg_load(name.c_str(), g_pcfg_rows, g_pcfg_row_count, g_pcfg_quiet);
}

void read_rename(pcfg_reader& r) {
  r.skip_blanks();
  const std::string from(r.take_until(" \t\n"));
  r.skip_blanks();
  // Both names must stand on one line, since blanks are skipped but a newline is not.
  const std::string to(r.take_until(" \t\n"));
  if (from.empty() || to.empty()) r.syntax_error();
  // An unknown old name is ignored. Raw values that refer to the old name are not rewritten.
  if (pcfg_def* d = pcfg_find(from.c_str())) d->name = to;
}

void read_directive(pcfg_reader& r) {
  ++r.pos;  // '%'
  r.skip_blanks();
  const std::string word(r.take_until(" \t\n<"));
  if (word == "include") {
    read_include(r);
  } else if (word == "rename") {
    read_rename(r);
  } else {
    du_report(DU_REPORT_EXIT, msg_id::config_unexpected_command, word.c_str(), r.path);
  }
}

void read_statements(pcfg_reader& r) {
  // Statements need no newline between them after a directive, but anything that starts with
  // neither '*' nor '%' ends the run.
  for (;;) {
    while (!r.at_end() && (is_blank(r.peek()) || r.peek() == '\n')) ++r.pos;
    if (r.at_end()) return;
    if (r.peek() == '*') {
      read_definition(r);
    } else if (r.peek() == '%') {
      read_directive(r);
    } else {
      r.syntax_error();
    }
  }
}

// ---- Expansion ----------------------------------------------------------------------------

struct pcfg_expander {
  // The read position is the definition's own raw_pos, so a nested expansion of another definition
  // leaves this one's place alone.
  pcfg_def* def;

  const std::string& raw() const { return def->raw; }
  bool at_end() const { return def->raw_pos >= def->raw.size(); }
  char peek() const { return at_end() ? '\0' : def->raw[def->raw_pos]; }
  void skip_blanks() {
    while (!at_end() && is_blank(peek())) ++def->raw_pos;
  }
  [[noreturn]] void parse_error() const {
    du_report(DU_REPORT_EXIT, msg_id::config_var_parse_error, def->name.c_str());
    std::abort();  // du_report with DU_REPORT_EXIT never returns
  }
  void expect(char c) {
    if (peek() != c) parse_error();
    ++def->raw_pos;
  }

  // Reads raw text up to a stop character (not consumed) or the end, appending to out when
  // output is on. Stop characters are tested on the raw text only.
  void expand_into(std::string& out, const char* stops, bool output) {
    while (!at_end()) {
      const char c = peek();
      if (std::strchr(stops, c) != nullptr) return;
      ++def->raw_pos;
      if (c != '%') {
        if (output) out += c;
        continue;
      }
      // Runs even with output off, because the construct must be consumed and checked to find
      // where the skipped branch ends.
      expand_construct(out, output);
    }
  }

  // A name or argument: raw text up to one of stops, itself expanded.
  std::string expand_word(const char* stops) {
    std::string word;
    // Output is on even inside a skipped branch: the name or argument itself is needed to carry
    // on.
    expand_into(word, stops, true);
    return word;
  }

  void expand_construct(std::string& out, bool output) {
    if (at_end()) parse_error();
    const char c = peek();
    ++def->raw_pos;
    // The character after '%' chooses the construct: a literal percent, an environment variable,
    // another definition, a function or a condition. Others are errors.
    switch (c) {
      case '%':
        if (output) out += '%';
        return;
      case '$': {
        expect('(');
        skip_blanks();
        const std::string name = expand_word(" \t\n)");
        skip_blanks();
        expect(')');
        const char* value = std::getenv(name.c_str());
        if (output && value != nullptr) out += value;
        return;
      }
      case '(': {
        skip_blanks();
        const std::string name = expand_word(" \t\n)");
        skip_blanks();
        expect(')');
        // Null comes back for an unknown or empty definition and for one already being expanded;
        // each adds nothing. The value is copied into out before its definition can be expanded
        // again.
        const char* value = pcfg_expand(name.c_str());
        if (output && value != nullptr) out += value;
        return;
      }
      case ':':
        expand_function(out, output);
        return;
      case '{':
        expand_conditional(out, output);
        return;
      default:
        parse_error();
    }
  }

  void expand_function(std::string& out, bool output) {
    skip_blanks();
    const std::string name = expand_word(" \t\n()");
    skip_blanks();
    expect('(');
    std::vector<std::string> args;
    for (;;) {
      skip_blanks();
      // expand_word stops at these characters without consuming them, so without this test the
      // loop would collect empty arguments forever.
      if (at_end() || peek() == '(' || peek() == '\n') parse_error();
      if (peek() == ')') break;
      // Arguments are separated by blanks, as in "%:envvar(HOME /root)". Each is expanded first,
      // so it may contain constructs of its own.
      args.push_back(expand_word(" \t\n()"));
    }
    ++def->raw_pos;  // ')'
    const size_t n = args.size();
    std::string result;
    // A variable that is set but empty counts as missing here and yields the second argument;
    // "envvar-set" below treats the same variable as set.
    if (name == "envvar") {
      if (n < 1) parse_error();
      const char* value = std::getenv(args[0].c_str());
      if (value != nullptr && *value != '\0') {
        result = value;
      } else if (n >= 2) {
        result = args[1];
      }
    } else if (name == "if-dir-exists-else") {
      if (n != 2) parse_error();
      // Yields the tested directory itself when it exists, whereas the file test below yields a
      // separate argument.
      result = hu_is_directory(args[0].c_str()) ? args[0] : args[1];
    } else if (name == "if-file-exists-then-else") {
      if (n != 3) parse_error();
      result = hu_is_readable(args[0].c_str()) ? args[1] : args[2];
    } else if (name == "envvar-set") {
      if (n < 2) parse_error();
      if (std::getenv(args[0].c_str()) != nullptr) {
        result = args[1];
      } else if (n >= 3) {
        result = args[2];
      }
    } else {
      parse_error();
    }
    if (output) out += result;
  }

  // "%{m32?lib32;lib64}" gives lib32 when m32 is set and lib64 otherwise. Both branches are read
  // but only one is output. A nested construct consumes its own ';' and '}', so these do not end
  // the outer branch.
  void expand_conditional(std::string& out, bool output) {
    const bool cond = condition_or();
    skip_blanks();
    expect('?');
    expand_into(out, ";}\n", output && cond);
    if (peek() == ';') {
      ++def->raw_pos;
      expand_into(out, "}\n", output && !cond);
    }
    expect('}');
  }

  // Both operands are always evaluated, so every name is parsed and checked.
  bool condition_or() {
    // '&' is handled one level down and so binds tighter: "a|b&c" means a or both b and c.
    bool value = condition_and();
    for (;;) {
      skip_blanks();
      if (peek() != '|') return value;
      ++def->raw_pos;
      const bool rhs = condition_and();
      value = value || rhs;
    }
  }

  bool condition_and() {
    bool value = condition_not();
    for (;;) {
      skip_blanks();
      if (peek() != '&') return value;
      ++def->raw_pos;
      const bool rhs = condition_not();
      value = value && rhs;
    }
  }

  bool condition_not() {
    bool negate = false;
    for (;;) {
      skip_blanks();
      if (peek() != '!') break;
      ++def->raw_pos;
      // Each '!' flips the result, so "!!a" is the same as "a".
      negate = !negate;
    }
    bool value;
    if (peek() == '(') {
      ++def->raw_pos;
      value = condition_or();
      skip_blanks();
      expect(')');
    } else {
      // '=' is not a stop, so a name such as "std=c99" reaches pcfg_option_is_set whole.
      const std::string name = expand_word(" \t|&)?");
      value = pcfg_option_is_set(name.c_str());
    }
    return negate ? !value : value;
  }
};

bool byte_is(const void* var, uint32_t param) {
  // Only the low byte of param is compared; an integer row keeps other data in the higher bits.
  return *static_cast<const uint8_t*>(var) == static_cast<uint8_t>(param);
}

// Whether one row is set when its key matched the text.
bool row_is_set(const option_row& row) {
  if (row.primary_var == nullptr) return false;
  switch (row.primary_kind) {
    case OPTION_VAR_KIND_BOOL:
    case OPTION_VAR_KIND_TRISTATE:
      return byte_is(row.primary_var, row.param);
    case OPTION_VAR_KIND_INT: {
      const int32_t value = *static_cast<const int32_t*>(row.primary_var);
      // A nonzero second byte says that the upper 16 bits hold the value to match, read as signed:
      // param 0xFFFF0100 is set when the variable is -1. Without it, any nonzero value counts as
      // set.
      const bool has_default = ((row.param >> 8) & 0xff) != 0;
      if (has_default) return value == static_cast<int16_t>(row.param >> 16);
      return value != 0;
    }
    case OPTION_VAR_KIND_STRING:
    case OPTION_VAR_KIND_CHOICE: {
      const void* second = row.secondary_var;
      const std::string_view name = row.name;
      // For these two names the secondary integer alone decides, and its values 0 and 2 leave
      // reentrancy unset.
      if (name == "reentrancy") {
        if (second == nullptr) return false;
        const int32_t v = *static_cast<const int32_t*>(second);
        return v != 0 && v != 2;
      }
      if (name == "morvet") return second != nullptr && *static_cast<const int32_t*>(second) != 0;
      if (second != nullptr) {
        switch (row.secondary_kind) {
          case OPTION_VAR_KIND_BOOL:
          case OPTION_VAR_KIND_TRISTATE:
            return byte_is(second, row.param);
          case OPTION_VAR_KIND_INT: {
            const int32_t v = *static_cast<const int32_t*>(second);
            // The value must match and be nonzero, so a row whose param is 0 is never set through
            // this path.
            return v == static_cast<int32_t>(row.param) && v != 0;
          }
          default:
            break;
        }
      }
      // With no secondary variable of a kind handled above, a text or choice is set once its
      // pointer is non-null.
      return *static_cast<char* const*>(row.primary_var) != nullptr;
    }
    default:
      return false;
  }
}

}  // namespace

// The newest definition is at the head, so with two entries of one name, as a rename can leave,
// the one nearer the head wins.
pcfg_def* pcfg_find(const char* name) {
  for (pcfg_def* d = g_pcfg_defs; d != nullptr; d = d->next) {
    if (d->name == name) return d;
  }
  return nullptr;
}

void pcfg_define(const char* name, const char* value) {
  pcfg_def* d = pcfg_find(name);
  if (d == nullptr) {
    d = new pcfg_def;
    d->name = name;
    d->next = g_pcfg_defs;
    g_pcfg_defs = d;
  }
  // An empty value clears the text but keeps the entry, so pcfg_is_defined still answers 1.
  if (value == nullptr || *value == '\0') {
    d->raw.clear();
  } else if (*value == '+') {
    // Nothing is put between the parts: "-a" followed by "+ -b" gives "-a -b" because the blank
    // comes after the '+'.
    d->raw += value + 1;
  } else {
    d->raw = value;
  }
}

int pcfg_is_defined(const char* name) { return pcfg_find(name) != nullptr ? 1 : 0; }

// Deletes the entries at once, so texts returned by pcfg_expand for them become invalid; a load
// with a null name keeps them alive instead.
void pcfg_free_all() {
  while (g_pcfg_defs != nullptr) {
    pcfg_def* d = g_pcfg_defs;
    g_pcfg_defs = d->next;
    delete d;
  }
}

const char* pcfg_expand(const char* name) {
  pcfg_def* d = pcfg_find(name);
  // The expanding mark breaks cycles: a definition that refers to itself, directly or through
  // others, contributes nothing at that point.
  if (d == nullptr || d->expanding) return nullptr;
  const size_t saved_pos = d->raw_pos;
  d->expanding = 1;
  d->raw_pos = 0;
  std::string result;
  pcfg_expander{d}.expand_into(result, "", true);
  std::string_view trimmed = result;
  trim_blanks(trimmed);
  // The result lives in the definition and is replaced by its next expansion, so a caller that
  // needs it longer must copy it.
  d->expanded.assign(trimmed);
  d->expanding = 0;
  d->raw_pos = saved_pos;
  // Empty and undefined look alike to callers; pcfg_is_defined tells them apart.
  return d->expanded.empty() ? nullptr : d->expanded.c_str();
}

bool pcfg_option_is_set(const char* text) {
  if (g_pcfg_rows == nullptr || g_pcfg_row_count <= 0) return false;
  const std::string_view wanted = text;
  for (int i = 0; i < g_pcfg_row_count; ++i) {
    const option_row& row = g_pcfg_rows[i];
    if (row.arg_kind == OPTION_ARG_KIND_REQ_ATTACHED && row.primary_kind == OPTION_VAR_KIND_CHOICE &&
        row.primary_var != nullptr) {
      const char* value = *static_cast<char* const*>(row.primary_var);
      // A choice with an attached argument matches by its current value: row "std" holding "c99"
      // answers to "std=c99". The plain "std" is left to the key test below.
      if (value != nullptr && wanted == std::string(row.name) + "=" + value) return true;
    }
    std::string key = row.name;
    if (row.arg_kind == OPTION_ARG_KIND_KEYWORD_EITHER && row.keyword != nullptr &&
        *row.keyword != '\0') {
      key += '=';
      key += row.keyword;
    }
    // A matching key that is not set does not end the search, since a later row may share the key.
    if (key == wanted && row_is_set(row)) return true;
  }
  return false;
}

// Returns 1 only when the file is not readable and 0 on success; failures after that point end the
// run. A null name empties the definitions and forgets the option table.
int pcfg_load(const char* name, const option_row* rows, int row_count, int quiet) {
  g_pcfg_rows = rows;
  g_pcfg_row_count = row_count;
  g_pcfg_quiet = quiet;
  if (name == nullptr) {
    g_pcfg_rows = nullptr;
    g_pcfg_row_count = 0;
    while (g_pcfg_defs != nullptr) {
      pcfg_def* d = g_pcfg_defs;
      g_pcfg_defs = d->next;
      d->next = nullptr;
      retired_defs().emplace_back(d);
    }
    return 0;
  }
  std::string path = name;
  if (path[0] != '/') {
    // A name without a leading slash is a platform name: "linux" becomes linux.env in g_bin_dir,
    // or in the current directory when that is unset.
    char* joined = du_path_join(g_bin_dir != nullptr ? g_bin_dir : ".", (path + ".env").c_str());
    path = joined;
    du_free(joined);
  }
  if (!hu_is_readable_file(path.c_str())) {
    if (!quiet) du_warning(msg_id::cannot_find_config_for_platform, path.c_str());
    return 1;
  }
  // A file that includes itself would otherwise be read forever.
  if (g_include_depth > k_pcfg_max_include_depth) {
    du_report(DU_REPORT_EXIT, msg_id::config_syntax_error, path.c_str());
  }
  char* text = hu_read_file(path.c_str());
  if (text == nullptr) du_report(DU_REPORT_EXIT, msg_id::unable_to_open, path.c_str());
  pcfg_reader reader{strip_comments(text), 0, path.c_str()};
  // The reader holds its own stripped copy, so the file's buffer can go before reading starts.
  du_free(text);
  ++g_include_depth;
  read_statements(reader);
  --g_include_depth;
  return 0;
}
