// What every stand-in shares: its JSON line per run in $KVC_STANDIN_LOG and the $KVC_STANDIN_FAIL test.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

// Appends s as a JSON string: short escapes for the quote, the backslash, \n, \t and \r, \u00XX for
// the other control bytes; every other byte as it is.
inline void standin_json_string(std::string& out, std::string_view s) {
  static constexpr char hex[] = "0123456789abcdef";
  out += '"';
  for (unsigned char c : s) {
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\t': out += "\\t"; break;
      case '\r': out += "\\r"; break;
      default:
        if (c < 0x20) {
          out += "\\u00";
          out += hex[c >> 4];
          out += hex[c & 0xf];
        } else {
          out += static_cast<char>(c);
        }
    }
  }
  out += '"';
}

// One line of $KVC_STANDIN_LOG: {"tool":..., the fields in the order added, "cwd":...}. Does nothing
// when the variable is unset or empty.
class standin_log_line {
 public:
  explicit standin_log_line(std::string_view tool) {
    const char* log = std::getenv("KVC_STANDIN_LOG");
    if (!log || !*log) return;
    path_ = log;
    line_ = "{\"tool\":";
    standin_json_string(line_, tool);
  }

  void add_string(std::string_view name, std::string_view value) {
    if (!add_name(name)) return;
    standin_json_string(line_, value);
  }

  // items: strings or C strings.
  template <typename item>
  void add_list(std::string_view name, const std::vector<item>& items) {
    if (!add_name(name)) return;
    append_list(items);
  }

  // A list of lists (several commands, each a list of items).
  template <typename item>
  void add_lists(std::string_view name, const std::vector<std::vector<item>>& lists) {
    if (!add_name(name)) return;
    line_ += '[';
    for (size_t i = 0; i < lists.size(); ++i) {
      if (i) line_ += ',';
      append_list(lists[i]);
    }
    line_ += ']';
  }

  // Ends the line with the working folder and appends it to the log.
  void write() {
    if (path_.empty()) return;
    std::vector<char> cwd(4096);
    while (!getcwd(cwd.data(), cwd.size())) {
      if (errno != ERANGE) {
        cwd.assign(1, '\0');
        break;
      }
      cwd.resize(cwd.size() * 2);
    }
    add_string("cwd", cwd.data());
    line_ += "}\n";
    int fd = open(path_.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd < 0) return;
    // One write per line, so that the lines of several writers never interleave.
    ssize_t n = ::write(fd, line_.data(), line_.size());
    (void)n;
    close(fd);
  }

 private:
  template <typename item>
  void append_list(const std::vector<item>& items) {
    line_ += '[';
    for (size_t i = 0; i < items.size(); ++i) {
      if (i) line_ += ',';
      standin_json_string(line_, items[i]);
    }
    line_ += ']';
  }

  bool add_name(std::string_view name) {
    if (path_.empty()) return false;
    line_ += ',';
    standin_json_string(line_, name);
    line_ += ':';
    return true;
  }

  std::string path_;
  std::string line_;
};

// True when $KVC_STANDIN_FAIL, a comma-separated list of tool names, names tool.
inline bool standin_fail_requested(std::string_view tool) {
  const char* v = std::getenv("KVC_STANDIN_FAIL");
  if (!v) return false;
  std::string_view list(v);
  size_t start = 0;
  while (start <= list.size()) {
    size_t comma = list.find(',', start);
    if (comma == std::string_view::npos) comma = list.size();
    if (list.substr(start, comma - start) == tool) return true;
    start = comma + 1;
  }
  return false;
}
