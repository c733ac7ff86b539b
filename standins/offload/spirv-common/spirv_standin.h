// What the SPIR-V tool stand-ins share: response files read by GNU rules, the log line and the
// failure switch, running a real tool with an argument vector, whole-file reads and writes, the
// SPIR-V and bitcode magic numbers, and the copy that stands in for ahead-of-time compiling.
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "standin_log.h"

namespace spirv_standin {

// Splits the text of a response file: blanks separate items; single quotes keep everything up to
// the next single quote; a backslash keeps the next character as it is, also inside double quotes.
inline std::vector<std::string> split_gnu(std::string_view text) {
  std::vector<std::string> items;
  std::string cur;
  bool in_item = false;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v') {
      if (in_item) items.push_back(cur);
      cur.clear();
      in_item = false;
      continue;
    }
    in_item = true;
    if (c == '\\' && i + 1 < text.size()) {
      cur += text[++i];
    } else if (c == '\'' || c == '"') {
      for (++i; i < text.size() && text[i] != c; ++i) {
        if (c == '"' && text[i] == '\\' && i + 1 < text.size()) ++i;
        cur += text[i];
      }
    } else {
      cur += c;
    }
  }
  if (in_item) items.push_back(cur);
  return items;
}

inline bool read_file(const std::string& path, std::string& data) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  data.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return !in.bad();
}

inline bool write_file(const std::string& path, std::string_view data) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(data.data(), static_cast<std::streamsize>(data.size()));
  out.close();
  return static_cast<bool>(out);
}

// "@file" items replaced by the items of the file, which may name further files; an item whose
// file cannot be read stays as it is. The depth bound stops a file that names itself.
inline void expand_response_files(const std::vector<std::string>& in, std::vector<std::string>& out,
                                  int depth = 0) {
  constexpr int k_max_depth = 16;
  for (const std::string& item : in) {
    std::string text;
    if (item.size() < 2 || item[0] != '@' || depth >= k_max_depth || !read_file(item.substr(1), text)) {
      out.push_back(item);
      continue;
    }
    expand_response_files(split_gnu(text), out, depth + 1);
  }
}

// The start of every stand-in: the arguments after expansion (item 0 the program), logged as one
// JSON line with the fields that extra adds. False when the failure switch names the tool; it has
// then said so on standard error and must end with status 1 without writing anything.
template <typename extra_fields>
bool start(std::string_view tool, const std::vector<std::string>& args, extra_fields&& extra) {
  standin_log_line log(tool);
  log.add_list("argv", args);
  extra(log);
  log.write();
  if (standin_fail_requested(tool)) {
    std::fprintf(stderr, "%s (stand-in): failing on request (KVC_STANDIN_FAIL)\n",
                 std::string(tool).c_str());
    return false;
  }
  return true;
}

inline std::vector<std::string> expanded_args(int argc, char** argv) {
  std::vector<std::string> args{argv[0]};
  expand_response_files(std::vector<std::string>(argv + 1, argv + argc), args);
  return args;
}

// Runs cmd (item 0 found through PATH) and waits: its exit status, 1 when it could not be started
// or a signal ended it (said on standard error).
inline int run(const std::vector<std::string>& cmd) {
  std::vector<char*> av;
  for (const std::string& s : cmd) av.push_back(const_cast<char*>(s.c_str()));
  av.push_back(nullptr);
  std::fflush(nullptr);
  const pid_t pid = fork();
  if (pid < 0) {
    std::perror("fork");
    return 1;
  }
  if (pid == 0) {
    execvp(av[0], av.data());
    std::fprintf(stderr, "cannot run '%s': %s\n", av[0], std::strerror(errno));
    _exit(127);
  }
  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return 1;
  }
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  std::fprintf(stderr, "'%s' ended by signal %d\n", av[0], WTERMSIG(status));
  return 1;
}

// SPIR-V starts with its magic number as a 32-bit word in the module's own byte order.
inline bool is_spirv(std::string_view data) {
  if (data.size() < 4) return false;
  const auto b = [&](size_t i) { return static_cast<unsigned char>(data[i]); };
  const uint32_t little = b(0) | b(1) << 8 | b(2) << 16 | static_cast<uint32_t>(b(3)) << 24;
  const uint32_t big = b(3) | b(2) << 8 | b(1) << 16 | static_cast<uint32_t>(b(0)) << 24;
  return little == 0x07230203u || big == 0x07230203u;
}

// LLVM bitcode: the raw "BC" 0xC0DE magic or the wrapper header 0x0B17C0DE.
inline bool is_bitcode(std::string_view data) {
  return data.substr(0, 4) == std::string_view("BC\xC0\xDE", 4) ||
         data.substr(0, 4) == std::string_view("\xDE\xC0\x17\x0B", 4);
}

// What the ahead-of-time compilers do here: the SPIR-V input copied to the output. 0, or 1 with
// one line on standard error when the input is no SPIR-V or a file cannot be read or written.
inline int copy_spirv(std::string_view tool, const std::string& input, const std::string& output) {
  std::string data;
  std::string problem;
  if (!read_file(input, data))
    problem = "cannot read '" + input + "'";
  else if (!is_spirv(data))
    problem = "'" + input + "' is no SPIR-V module";
  else if (!write_file(output, data))
    problem = "cannot write '" + output + "'";
  if (problem.empty()) return 0;
  std::fprintf(stderr, "%s (stand-in): %s\n", std::string(tool).c_str(), problem.c_str());
  return 1;
}

inline bool starts_with(std::string_view s, std::string_view prefix) {
  return s.substr(0, prefix.size()) == prefix;
}

}  // namespace spirv_standin
