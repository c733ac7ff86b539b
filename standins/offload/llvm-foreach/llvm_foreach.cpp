// Stand-in for "llvm-foreach", which runs one device tool once per entry of a file list:
//
//   llvm-foreach --in-file-list=<list> --in-replace=<text> [--out-file-list=<list>
//                --out-replace=<text> [--out-dir=<dir>] [--out-ext=<ext>]] [--jobs=<n>]
//                -- <program> <arguments>...
//
// For each non-empty line of the input list the command after "--" runs with every occurrence of
// the "--in-replace" text in its items replaced by the line, and of the "--out-replace" text by the
// entry's output name "<dir>/<stem>.<ext>" (stem: the line's base name without its suffix; no
// folder without "--out-dir", no suffix without "--out-ext"). At most "--jobs" commands (1 when
// not given) run at once, each with an argument vector, never through a shell. When every command
// succeeds the output names go to "--out-file-list", one per line, and the status is 0; otherwise
// no command is started after the first failure, the list is not written, and the status is that
// of the failing command earliest in the list. A malformed command line gets one line on standard
// error and status 2.
//
// "@file" arguments before "--" are expanded, and one may hold the "--" and the command; the
// command's own items are passed on as they are.
//
// KVC_STANDIN_LOG: one JSON line per run (argv, the commands, cwd). KVC_STANDIN_FAIL naming
// "llvm-foreach": status 1, no command run, no output.
#include <sys/types.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "standin_log.h"
#include "standin_tool.h"

namespace {

constexpr const char* k_tool = "llvm-foreach";

int refuse(const std::string& text) {
  std::fprintf(stderr, "%s (stand-in): %s\n", k_tool, text.c_str());
  return 2;
}

// item with each occurrence of in_text replaced by in_value and of out_text by out_value, read left
// to right; replaced text is not looked at again. An empty pattern never matches.
std::string substitute(std::string_view item, std::string_view in_text, std::string_view in_value,
                       std::string_view out_text, std::string_view out_value) {
  std::string out;
  for (size_t i = 0; i < item.size();) {
    if (!in_text.empty() && item.substr(i).starts_with(in_text)) {
      out += in_value;
      i += in_text.size();
    } else if (!out_text.empty() && item.substr(i).starts_with(out_text)) {
      out += out_value;
      i += out_text.size();
    } else {
      out += item[i++];
    }
  }
  return out;
}

// The base name of path without its last suffix.
std::string stem_of(std::string_view path) {
  const size_t slash = path.rfind('/');
  if (slash != std::string_view::npos) path.remove_prefix(slash + 1);
  const size_t dot = path.rfind('.');
  if (dot != std::string_view::npos && dot > 0) path = path.substr(0, dot);
  return std::string(path);
}

}  // namespace

int main(int argc, char** argv) {
  // Only the items before "--" are the tool's own; the command keeps its items unexpanded. The
  // "--" and the command may also come inside an argument file of the tool's own items.
  int split = 1;
  while (split < argc && std::string_view(argv[split]) != "--") ++split;
  std::vector<std::string> args = standin_expand_args(split, argv);
  std::vector<std::string> logged{argv[0]};
  logged.insert(logged.end(), args.begin(), args.end());
  std::vector<std::string> command;
  for (int i = split; i < argc; ++i) logged.emplace_back(argv[i]);
  bool has_separator = split < argc;
  if (const auto at = std::find(args.begin(), args.end(), "--"); at != args.end()) {
    command.assign(at + 1, args.end());
    args.erase(at, args.end());
    has_separator = true;
  }
  for (int i = split + 1; i < argc; ++i) command.emplace_back(argv[i]);

  std::string in_list, in_text, out_list, out_text, out_dir, out_ext, problem;
  bool has_out_ext = false;
  long jobs = 1;
  for (const std::string& arg : args) {
    const std::string_view a = arg;
    if (a.starts_with("--in-file-list=")) {
      in_list = a.substr(15);
    } else if (a.starts_with("--in-replace=")) {
      in_text = a.substr(13);
    } else if (a.starts_with("--out-file-list=")) {
      out_list = a.substr(16);
    } else if (a.starts_with("--out-replace=")) {
      out_text = a.substr(14);
    } else if (a.starts_with("--out-dir=")) {
      out_dir = a.substr(10);
    } else if (a.starts_with("--out-ext=")) {
      out_ext = a.substr(10);
      has_out_ext = true;
    } else if (a.starts_with("--jobs=")) {
      char* end = nullptr;
      jobs = std::strtol(arg.c_str() + 7, &end, 10);
      if (a.size() == 7 || *end || jobs < 1 || jobs > INT_MAX) problem = "bad job count '" + arg + "'";
    } else if (problem.empty()) {
      problem = "unknown option '" + arg + "'";
    }
  }
  if (problem.empty() && !has_separator) problem = "no '--' before the command";
  if (problem.empty() && command.empty()) problem = "no command after '--'";
  if (problem.empty() && in_list.empty()) problem = "no input list (--in-file-list=)";
  if (problem.empty() && out_list.empty() != out_text.empty())
    problem = "--out-file-list= and --out-replace= go together";

  // One command and one output name per entry of the input list.
  std::vector<std::vector<std::string>> commands;
  std::vector<std::string> outputs;
  std::string list_text;
  if (problem.empty() && !standin_read_file(in_list, list_text)) problem = "cannot read '" + in_list + "'";
  if (problem.empty()) {
    for (const std::string& line : standin_lines(list_text)) {
      std::string out_name;
      if (!out_text.empty()) {
        out_name = stem_of(line);
        if (has_out_ext) out_name += "." + out_ext;
        if (!out_dir.empty()) out_name = out_dir + "/" + out_name;
      }
      std::vector<std::string> cmd;
      for (const std::string& item : command)
        cmd.push_back(substitute(item, in_text, line, out_text, out_name));
      commands.push_back(std::move(cmd));
      outputs.push_back(std::move(out_name));
    }
  }

  standin_log_line log(k_tool);
  log.add_list("argv", logged);
  log.add_lists("commands", commands);
  log.write();
  if (standin_fail_requested(k_tool)) {
    std::fprintf(stderr, "%s (stand-in): failing on request (KVC_STANDIN_FAIL)\n", k_tool);
    return 1;
  }
  if (!problem.empty()) return refuse(problem);

  // Start commands in list order while fewer than jobs run and none has failed.
  std::map<pid_t, size_t> running;
  size_t next = 0;
  size_t failed_at = commands.size();
  int failed_status = 0;
  while (next < commands.size() || !running.empty()) {
    while (failed_at == commands.size() && next < commands.size() &&
           running.size() < static_cast<size_t>(jobs)) {
      const pid_t pid = standin_start(commands[next]);
      if (pid < 0) {
        failed_at = next;
        failed_status = 1;
        break;
      }
      running[pid] = next++;
    }
    if (running.empty()) break;
    int wait_status = 0;
    const pid_t pid = waitpid(-1, &wait_status, 0);
    if (pid < 0) {
      if (errno == EINTR) continue;
      return refuse("lost track of the commands");
    }
    const auto it = running.find(pid);
    if (it == running.end()) continue;
    const int status = standin_exit_status(wait_status);
    if (status != 0 && it->second < failed_at) {
      failed_at = it->second;
      failed_status = status;
    }
    running.erase(it);
  }
  if (failed_at != commands.size()) return failed_status;

  if (!out_list.empty()) {
    std::string text;
    for (const std::string& name : outputs) text += name + "\n";
    if (!standin_write_file(out_list, text)) return refuse("cannot write '" + out_list + "'");
  }
  return 0;
}
