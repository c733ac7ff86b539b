// Platform configuration files: the reader of ".env" files and the expansion of their
// definitions (environment variables, other definitions, built-in functions, conditions).
#include "toolchain/platform_config.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "support/files.h"
#include "support/paths.h"
#include "support/report.h"
#include "support/text.h"
#include "toolchain/host_setup.h"

pcfg_def* g_pcfg_defs = nullptr;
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

uint64_t g_next_order = 0;

// The definitions of each name, oldest first, so that a lookup does not walk the list. A name has
// more than one only after a "rename" onto a name in use; the latest created is the one found,
// as it comes first in the list.
std::unordered_map<std::string, std::vector<pcfg_def*>>& def_index() {
  static std::unordered_map<std::string, std::vector<pcfg_def*>> index;
  return index;
}

void index_def(pcfg_def* d) {
  std::vector<pcfg_def*>& defs = def_index()[d->name];
  const auto newer = [](uint64_t order, const pcfg_def* e) { return order < e->order; };
  defs.insert(std::upper_bound(defs.begin(), defs.end(), d->order, newer), d);
}

void unindex_def(pcfg_def* d) {
  const auto it = def_index().find(d->name);
  std::vector<pcfg_def*>& defs = it->second;
  defs.erase(std::find(defs.begin(), defs.end(), d));
  if (defs.empty()) def_index().erase(it);
}

bool is_blank(char c) { return c == ' ' || c == '\t'; }

void trim_blanks(std::string_view& s) {
  while (!s.empty() && is_blank(s.front())) s.remove_prefix(1);
  while (!s.empty() && is_blank(s.back())) s.remove_suffix(1);
}

// ---- Reading a file -----------------------------------------------------------------------

int load_file(const char* name, int depth);

struct pcfg_reader {
  std::string text;  // the file after comments and continuations are removed
  size_t pos = 0;
  const char* path;
  int depth;  // of "include" directives above this file

  bool at_end() const { return pos >= text.size(); }
  char peek() const { return at_end() ? '\0' : text[pos]; }
  void skip_blanks() {
    while (!at_end() && is_blank(text[pos])) ++pos;
  }
  // Text up to the first character of stops (or the end); the stop is not consumed.
  std::string_view take_until(const char* stops) {
    const size_t start = pos;
    while (!at_end() && std::strchr(stops, text[pos]) == nullptr) ++pos;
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
  if (r.peek() == '\n') ++r.pos;  // the value may start on the next line
  std::string_view value = r.take_until("\n");
  trim_blanks(value);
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
  load_file(name.c_str(), r.depth + 1);
}

void read_rename(pcfg_reader& r) {
  r.skip_blanks();
  const std::string from(r.take_until(" \t\n"));
  r.skip_blanks();
  const std::string to(r.take_until(" \t\n"));
  if (from.empty() || to.empty()) r.syntax_error();
  if (pcfg_def* d = pcfg_find(from.c_str())) {
    unindex_def(d);
    d->name = to;
    index_def(d);
  }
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

// ---- Compiling a definition ---------------------------------------------------------------

// Parse errors, including nesting beyond k_pcfg_max_nesting, name the definition.
[[noreturn]] void parse_error(const pcfg_def& def) {
  du_report(DU_REPORT_EXIT, msg_id::config_var_parse_error, def.name.c_str());
  std::abort();  // du_report with DU_REPORT_EXIT never returns
}

// Turns a definition's raw text into steps that leave its expansion as the one text on the
// stack. Every part is evaluated in the order it is written, whatever the conditions say: text
// that a condition leaves out is still expanded, only not kept.
class pcfg_compiler {
 public:
  explicit pcfg_compiler(const pcfg_def& def) : def_(def), raw_(def.raw) {}

  std::vector<pcfg_op> compile() {
    text("");
    return std::move(code_);
  }

 private:
  const pcfg_def& def_;
  std::string_view raw_;
  size_t pos_ = 0;
  int depth_ = 0;
  std::vector<pcfg_op> code_;

  bool at_end() const { return pos_ >= raw_.size(); }
  char peek() const { return at_end() ? '\0' : raw_[pos_]; }
  void skip_blanks() {
    while (!at_end() && is_blank(peek())) ++pos_;
  }
  void expect(char c) {
    if (peek() != c) parse_error(def_);
    ++pos_;
  }
  void emit(pcfg_op_kind kind, uint32_t count = 0, std::string text = {}) {
    code_.push_back({kind, count, std::move(text)});
  }
  void nest_in() {
    if (++depth_ > k_pcfg_max_nesting) parse_error(def_);
  }
  void nest_out() { --depth_; }

  // Raw text up to a stop character (not consumed) or the end, as one text. Stop characters are
  // tested on the raw text only.
  void text(const char* stops) {
    uint32_t pieces = 0;
    std::string literal;
    auto flush = [&] {
      if (literal.empty()) return;
      emit(PCFG_OP_KIND_TEXT, 0, std::move(literal));
      literal.clear();
      ++pieces;
    };
    while (!at_end() && std::strchr(stops, peek()) == nullptr) {
      const char c = raw_[pos_++];
      if (c != '%') {
        literal += c;
      } else if (peek() == '%') {
        ++pos_;
        literal += '%';
      } else {
        flush();
        construct();
        ++pieces;
      }
    }
    flush();
    emit(PCFG_OP_KIND_JOIN, pieces);
  }

  // What follows a '%' other than a second '%'.
  void construct() {
    if (at_end()) parse_error(def_);
    nest_in();
    switch (raw_[pos_++]) {
      case '$':
        expect('(');
        name_in_parentheses();
        emit(PCFG_OP_KIND_ENV);
        break;
      case '(':
        name_in_parentheses();
        emit(PCFG_OP_KIND_DEF);
        break;
      case ':':
        function();
        break;
      case '{':
        conditional();
        break;
      default:
        parse_error(def_);
    }
    nest_out();
  }

  void name_in_parentheses() {
    skip_blanks();
    text(" \t\n)");
    skip_blanks();
    expect(')');
  }

  void function() {
    skip_blanks();
    text(" \t\n()");
    skip_blanks();
    expect('(');
    uint32_t args = 0;
    for (;;) {
      skip_blanks();
      if (at_end() || peek() == '(' || peek() == '\n') parse_error(def_);
      if (peek() == ')') break;
      text(" \t\n()");
      ++args;
    }
    ++pos_;  // ')'
    emit(PCFG_OP_KIND_CALL, args);
  }

  void conditional() {
    condition_or();
    skip_blanks();
    expect('?');
    text(";}\n");
    if (peek() == ';') {
      ++pos_;
      text("}\n");
    } else {
      emit(PCFG_OP_KIND_TEXT);
    }
    expect('}');
    emit(PCFG_OP_KIND_CHOOSE);
  }

  // Both operands are always evaluated, so every name is parsed and checked.
  void condition_or() {
    condition_and();
    for (;;) {
      skip_blanks();
      if (peek() != '|') return;
      ++pos_;
      condition_and();
      emit(PCFG_OP_KIND_OR);
    }
  }

  void condition_and() {
    condition_not();
    for (;;) {
      skip_blanks();
      if (peek() != '&') return;
      ++pos_;
      condition_not();
      emit(PCFG_OP_KIND_AND);
    }
  }

  void condition_not() {
    bool negate = false;
    for (;;) {
      skip_blanks();
      if (peek() != '!') break;
      ++pos_;
      negate = !negate;
    }
    if (peek() == '(') {
      ++pos_;
      nest_in();
      condition_or();
      skip_blanks();
      expect(')');
      nest_out();
    } else {
      text(" \t|&)?");
      emit(PCFG_OP_KIND_OPTION);
    }
    if (negate) emit(PCFG_OP_KIND_NOT);
  }
};

// ---- Expanding ----------------------------------------------------------------------------

std::string call_function(const pcfg_def& def, const std::string& name, const std::string* args,
                          size_t n) {
  if (name == "envvar") {
    if (n < 1) parse_error(def);
    const char* value = std::getenv(args[0].c_str());
    if (value != nullptr && *value != '\0') return value;
    return n >= 2 ? args[1] : std::string();
  }
  if (name == "if-dir-exists-else") {
    if (n != 2) parse_error(def);
    return hu_is_directory(args[0].c_str()) ? args[0] : args[1];
  }
  if (name == "if-file-exists-then-else") {
    if (n != 3) parse_error(def);
    return hu_is_readable(args[0].c_str()) ? args[1] : args[2];
  }
  if (name == "envvar-set") {
    if (n < 2) parse_error(def);
    if (std::getenv(args[0].c_str()) != nullptr) return args[1];
    return n >= 3 ? args[2] : std::string();
  }
  parse_error(def);
}

// Runs the steps of the definition and of every definition it refers to. Each definition's
// trimmed result is kept in its `expanded` and stands for it in the text that referred to it.
void run_expansion(pcfg_def* first) {
  struct frame {
    pcfg_def* def;
    size_t next;  // the step to run next
  };
  std::vector<frame> frames;
  std::vector<std::string> texts;
  std::vector<bool> truths;
  auto enter = [&frames](pcfg_def* d) {
    if (!d->compiled) {
      d->code = pcfg_compiler(*d).compile();
      d->compiled = true;
    }
    d->expanding = 1;
    frames.push_back({d, 0});
  };
  enter(first);
  while (!frames.empty()) {
    pcfg_def* def = frames.back().def;
    if (frames.back().next == def->code.size()) {
      std::string_view result = texts.back();
      trim_blanks(result);
      def->expanded.assign(result);
      texts.pop_back();
      def->expanding = 0;
      frames.pop_back();
      if (!frames.empty()) texts.push_back(def->expanded);
      continue;
    }
    const pcfg_op& op = def->code[frames.back().next++];
    switch (op.kind) {
      case PCFG_OP_KIND_TEXT:
        texts.push_back(op.text);
        break;
      case PCFG_OP_KIND_JOIN:
        if (op.count == 0) {
          texts.emplace_back();
        } else {
          std::string& joined = texts[texts.size() - op.count];
          for (size_t i = texts.size() - op.count + 1; i < texts.size(); ++i) joined += texts[i];
          texts.resize(texts.size() - op.count + 1);
        }
        break;
      case PCFG_OP_KIND_ENV: {
        const char* value = std::getenv(texts.back().c_str());
        texts.back() = value != nullptr ? value : "";
        break;
      }
      case PCFG_OP_KIND_DEF: {
        // A definition that is missing or being expanded (a reference to itself) gives nothing.
        pcfg_def* d = pcfg_find(texts.back().c_str());
        texts.pop_back();
        if (d == nullptr || d->expanding) {
          texts.emplace_back();
        } else {
          enter(d);
        }
        break;
      }
      case PCFG_OP_KIND_CALL: {
        const size_t name = texts.size() - op.count - 1;
        std::string result = call_function(*def, texts[name], &texts[name + 1], op.count);
        texts.resize(name);
        texts.push_back(std::move(result));
        break;
      }
      case PCFG_OP_KIND_OPTION:
        truths.push_back(pcfg_option_is_set(texts.back().c_str()));
        texts.pop_back();
        break;
      case PCFG_OP_KIND_NOT:
        truths.back() = !truths.back();
        break;
      case PCFG_OP_KIND_AND:
      case PCFG_OP_KIND_OR: {
        const bool rhs = truths.back();
        truths.pop_back();
        truths.back() = op.kind == PCFG_OP_KIND_AND ? truths.back() && rhs : truths.back() || rhs;
        break;
      }
      case PCFG_OP_KIND_CHOOSE: {
        const bool cond = truths.back();
        truths.pop_back();
        // The then-text lies below the else-text.
        if (!cond) texts[texts.size() - 2] = std::move(texts.back());
        texts.pop_back();
        break;
      }
    }
  }
}

// Whether text is the name, or with a value the name, '=' and the value. (A condition tests every
// row: no text is built for the comparison.)
bool is_key(std::string_view text, std::string_view name, const char* value) {
  if (!text.starts_with(name)) return false;
  text.remove_prefix(name.size());
  if (value == nullptr) return text.empty();
  return !text.empty() && text[0] == '=' && text.substr(1) == value;
}

bool byte_is(const void* var, uint32_t param) {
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
      const bool has_default = ((row.param >> 8) & 0xff) != 0;
      if (has_default) return value == static_cast<int16_t>(row.param >> 16);
      return value != 0;
    }
    case OPTION_VAR_KIND_STRING:
    case OPTION_VAR_KIND_CHOICE: {
      const void* second = row.secondary_var;
      const std::string_view name = row.name;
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
            return v == static_cast<int32_t>(row.param) && v != 0;
          }
          default:
            break;
        }
      }
      return *static_cast<char* const*>(row.primary_var) != nullptr;
    }
    default:
      return false;
  }
}

// Reads one file into the definition list (a name without a leading '/' is <g_bin_dir>/<name>.env);
// 1 when it is no file that opens.
int load_file(const char* name, int depth) {
  std::string path = name;
  if (path[0] != '/') {
    char* joined = du_path_join(g_bin_dir != nullptr ? g_bin_dir : ".", (path + ".env").c_str());
    path = joined;
    du_free(joined);
  }
  if (!hu_is_readable_file(path.c_str())) {
    if (!g_pcfg_quiet) du_warning(msg_id::cannot_find_config_for_platform, path.c_str());
    return 1;
  }
  // A file that includes itself would otherwise be read forever.
  if (depth > k_pcfg_max_include_depth) {
    du_report(DU_REPORT_EXIT, msg_id::config_syntax_error, path.c_str());
  }
  char* text = hu_read_file(path.c_str());
  if (text == nullptr) du_report(DU_REPORT_EXIT, msg_id::unable_to_open, path.c_str());
  pcfg_reader reader{strip_comments(text), 0, path.c_str(), depth};
  du_free(text);
  read_statements(reader);
  return 0;
}

}  // namespace

pcfg_def* pcfg_find(const char* name) {
  const auto it = def_index().find(name);
  return it == def_index().end() ? nullptr : it->second.back();
}

void pcfg_define(const char* name, const char* value) {
  pcfg_def* d = pcfg_find(name);
  if (d == nullptr) {
    d = new pcfg_def;
    d->name = name;
    d->order = g_next_order++;
    d->next = g_pcfg_defs;
    g_pcfg_defs = d;
    index_def(d);
  }
  if (value == nullptr || *value == '\0') {
    d->raw.clear();
  } else if (*value == '+') {
    d->raw += value + 1;
  } else {
    d->raw = value;
  }
  d->compiled = false;
}

int pcfg_is_defined(const char* name) { return pcfg_find(name) != nullptr ? 1 : 0; }

void pcfg_free_all() {
  def_index().clear();
  while (g_pcfg_defs != nullptr) {
    pcfg_def* d = g_pcfg_defs;
    g_pcfg_defs = d->next;
    delete d;
  }
}

const char* pcfg_expand(const char* name) {
  pcfg_def* d = pcfg_find(name);
  if (d == nullptr || d->expanding) return nullptr;
  run_expansion(d);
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
      if (value != nullptr && is_key(wanted, row.name, value)) return true;
    }
    const bool keyword = row.arg_kind == OPTION_ARG_KIND_KEYWORD_EITHER && row.keyword != nullptr &&
                         *row.keyword != '\0';
    if (is_key(wanted, row.name, keyword ? row.keyword : nullptr) && row_is_set(row)) return true;
  }
  return false;
}

int pcfg_load(const char* name, const option_row* rows, int row_count, int quiet) {
  g_pcfg_rows = rows;
  g_pcfg_row_count = row_count;
  g_pcfg_quiet = quiet;
  if (name != nullptr) return load_file(name, 0);
  g_pcfg_rows = nullptr;
  g_pcfg_row_count = 0;
  def_index().clear();
  while (g_pcfg_defs != nullptr) {
    pcfg_def* d = g_pcfg_defs;
    g_pcfg_defs = d->next;
    d->next = nullptr;
    retired_defs().emplace_back(d);
  }
  return 0;
}
