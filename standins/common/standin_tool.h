// What the device tool stand-ins share beyond the log: "@file" expansion of the command line,
// running other programs with an argument vector (fork and exec, no shell), whole-file I/O, and
// the LLVM bitcode magic and IR quoting for the tools that hand modules to the LLVM tools.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "standin_log.h"

// Splits the text of a response file into items: blanks separate them, single and double quotes
// group, a backslash takes the next byte as it is.
inline std::vector<std::string> standin_split_response_text(std::string_view text) {
  std::vector<std::string> items;
  std::string cur;
  bool have = false;
  char quote = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\\' && i + 1 < text.size()) {
      cur += text[++i];
      have = true;
    } else if (quote) {
      if (c == quote) {
        quote = 0;
      } else {
        cur += c;
      }
    } else if (c == '"' || c == '\'') {
      quote = c;
      have = true;
    } else if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v') {
      if (have) items.push_back(cur);
      cur.clear();
      have = false;
    } else {
      cur += c;
      have = true;
    }
  }
  if (have) items.push_back(cur);
  return items;
}

// Reads the whole file into out; false when it cannot be read.
inline bool standin_read_file(const std::string& path, std::string& out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream text;
  text << in.rdbuf();
  if (in.bad()) return false;
  out = text.str();
  return true;
}

// Writes text as the whole file; false when that fails.
inline bool standin_write_file(const std::string& path, std::string_view text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (!out) return false;
  out.write(text.data(), static_cast<std::streamsize>(text.size()));
  out.close();
  return static_cast<bool>(out);
}

// The lines of text, without their line ends ("\n" or "\r\n"); empty lines are left out.
inline std::vector<std::string> standin_lines(std::string_view text) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (!line.empty()) lines.emplace_back(line);
    start = end + 1;
  }
  return lines;
}

// The arguments after argv[0], each "@file" replaced by the items of that file (nested files too,
// to a fixed depth); an item naming a file that cannot be read stays as it is.
inline std::vector<std::string> standin_expand_args(int argc, char** argv) {
  constexpr int k_max_depth = 16;
  struct pending {
    std::string item;
    int depth;
  };
  std::vector<pending> todo;
  for (int i = argc - 1; i >= 1; --i) todo.push_back({argv[i], 0});
  std::vector<std::string> args;
  while (!todo.empty()) {
    pending p = std::move(todo.back());
    todo.pop_back();
    std::string text;
    if (p.item.size() < 2 || p.item[0] != '@' || p.depth >= k_max_depth ||
        !standin_read_file(p.item.substr(1), text)) {
      args.push_back(std::move(p.item));
      continue;
    }
    std::string_view view = text;
    if (view.starts_with("\xef\xbb\xbf")) view.remove_prefix(3);  // a byte-order mark is no item
    std::vector<std::string> items = standin_split_response_text(view);
    for (size_t i = items.size(); i-- > 0;) todo.push_back({std::move(items[i]), p.depth + 1});
  }
  return args;
}

// Starts cmd (item 0 looked up on PATH when it has no '/'); its standard output goes to out_fd and
// its standard input comes from in_fd when those are not -1. Returns the child's id, or -1 when no
// process could be made. A program that cannot be run makes the child end with status 127 after
// one line on standard error.
inline pid_t standin_start(const std::vector<std::string>& cmd, int out_fd = -1, int in_fd = -1) {
  if (cmd.empty()) return -1;
  std::vector<char*> argv;
  for (const std::string& s : cmd) argv.push_back(const_cast<char*>(s.c_str()));
  argv.push_back(nullptr);
  const pid_t pid = fork();
  if (pid == 0) {
    if (out_fd != -1 && out_fd != STDOUT_FILENO) {
      dup2(out_fd, STDOUT_FILENO);
      close(out_fd);
    }
    if (in_fd != -1 && in_fd != STDIN_FILENO) {
      dup2(in_fd, STDIN_FILENO);
      close(in_fd);
    }
    execvp(argv[0], argv.data());
    std::fprintf(stderr, "cannot run '%s': %s\n", argv[0], std::strerror(errno));
    _exit(127);
  }
  return pid;
}

// The exit status of a wait() status: the child's code, or 128 + the signal that ended it.
inline int standin_exit_status(int wait_status) {
  if (WIFEXITED(wait_status)) return WEXITSTATUS(wait_status);
  if (WIFSIGNALED(wait_status)) return 128 + WTERMSIG(wait_status);
  return 1;
}

// Waits for the child pid and returns its exit status (standin_exit_status).
inline int standin_wait(pid_t pid) {
  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return 1;
  }
  return standin_exit_status(status);
}

// Runs cmd to its end and returns its exit status; 1 when it could not be started.
inline int standin_run(const std::vector<std::string>& cmd) {
  const pid_t pid = standin_start(cmd);
  return pid < 0 ? 1 : standin_wait(pid);
}

// Runs cmd with its standard output read into out; returns its exit status.
inline int standin_run_capture(const std::vector<std::string>& cmd, std::string& out) {
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) return 1;
  const pid_t pid = standin_start(cmd, fds[1]);
  close(fds[1]);
  char buf[4096];
  for (;;) {
    const ssize_t n = read(fds[0], buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    out.append(buf, static_cast<size_t>(n));
  }
  close(fds[0]);
  return pid < 0 ? 1 : standin_wait(pid);
}

// Runs cmd with text on its standard input and returns its exit status; 1 when it could not be
// started. A program that stops reading early ends the writing, and its status tells.
inline int standin_run_feed(const std::vector<std::string>& cmd, std::string_view text) {
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) return 1;
  std::fflush(nullptr);
  const pid_t pid = standin_start(cmd, -1, fds[0]);
  close(fds[0]);
  signal(SIGPIPE, SIG_IGN);
  size_t done = 0;
  while (pid >= 0 && done < text.size()) {
    const ssize_t n = write(fds[1], text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
  close(fds[1]);
  return pid < 0 ? 1 : standin_wait(pid);
}

// LLVM bitcode: the raw "BC" 0xC0DE magic or the wrapper header 0x0B17C0DE.
inline bool standin_is_bitcode(std::string_view data) {
  return data.substr(0, 4) == std::string_view("BC\xC0\xDE", 4) ||
         data.substr(0, 4) == std::string_view("\xDE\xC0\x17\x0B", 4);
}

// Bytes in the double quotes of LLVM IR text (a quoted name or, after a 'c', a string): printable
// ASCII as it is, the quote, the backslash and every other byte as \XX.
inline std::string standin_ir_quoted(std::string_view bytes) {
  static constexpr char hex[] = "0123456789ABCDEF";
  std::string out = "\"";
  for (unsigned char c : bytes) {
    if (c >= 0x20 && c < 0x7f && c != '"' && c != '\\') {
      out += static_cast<char>(c);
    } else {
      out += '\\';
      out += hex[c >> 4];
      out += hex[c & 0xf];
    }
  }
  return out + '"';
}

// The start of a tool that logs nothing else: its argv (program first) as one JSON line, then the
// failure switch. False when KVC_STANDIN_FAIL names the tool; it has said so on standard error and
// must end with status 1 without writing anything.
inline bool standin_begin(const char* tool, const char* program, const std::vector<std::string>& args) {
  std::vector<std::string> logged{program};
  logged.insert(logged.end(), args.begin(), args.end());
  standin_log_line log(tool);
  log.add_list("argv", logged);
  log.write();
  if (!standin_fail_requested(tool)) return true;
  std::fprintf(stderr, "%s (stand-in): failing on request (KVC_STANDIN_FAIL)\n", tool);
  return false;
}
