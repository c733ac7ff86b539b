// Stand-in for gfortran with the suite's code-generator plug-in, which turns Fortran into LLVM
// bitcode: the host's gfortran cannot load that plug-in. This one drops the plug-in items
// ("-fplugin...") and "-c", runs the real gfortran (the next one on PATH after its own folder)
// with the rest and "-S", wraps the assembly into the "module asm" lines of an LLVM module for the
// target that "-m32"/"-mx32"/"-m64" chose, and writes that module's bitcode (llvm-as) to the "-o"
// name. The bitcode compiles with "clang -cc1 -x ir" into an object that links with C code.
//
// KVC_STANDIN_LOG: one JSON line per run (argv, what was dropped, cwd). KVC_STANDIN_FAIL naming
// "gfortran": fails with status 1 and writes nothing.
#include <limits.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "standin_log.h"

extern char** environ;

namespace {

constexpr const char* k_tool = "gfortran";

int fail(const std::string& text) {
  std::fprintf(stderr, "%s (stand-in): %s\n", k_tool, text.c_str());
  return 1;
}

std::optional<std::string> resolved(const std::string& path) {
  char buf[PATH_MAX];
  if (realpath(path.c_str(), buf) == nullptr) return std::nullopt;
  return std::string(buf);
}

std::string dir_of(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? "." : path.substr(0, slash);
}

// The real gfortran: the first on PATH after this program's own folder (from the start when that
// folder is not on PATH), never this program itself.
std::optional<std::string> real_gfortran() {
  const std::optional<std::string> self = resolved("/proc/self/exe");
  if (!self) return std::nullopt;
  const std::string own_dir = dir_of(*self);
  const char* path_env = std::getenv("PATH");
  std::vector<std::string> dirs;
  for (std::string_view rest = path_env != nullptr ? path_env : ""; ;) {
    const size_t colon = rest.find(':');
    const std::string_view dir = rest.substr(0, colon);
    dirs.emplace_back(dir.empty() ? "." : std::string(dir));
    if (colon == std::string_view::npos) break;
    rest.remove_prefix(colon + 1);
  }
  size_t from = 0;
  for (size_t i = 0; i < dirs.size(); ++i) {
    if (resolved(dirs[i]) == own_dir) from = i + 1;
  }
  for (size_t i = from; i < dirs.size(); ++i) {
    const std::string candidate = dirs[i] + "/" + k_tool;
    const std::optional<std::string> target = resolved(candidate);
    if (!target || *target == *self || access(candidate.c_str(), X_OK) != 0) continue;
    struct stat st {};
    if (stat(candidate.c_str(), &st) == 0 && S_ISREG(st.st_mode)) return candidate;
  }
  return std::nullopt;
}

int wait_status(pid_t pid) {
  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return 1;
  }
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  return 128 + (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
}

std::vector<char*> c_args(std::vector<std::string>& args) {
  std::vector<char*> out;
  for (std::string& a : args) out.push_back(a.data());
  out.push_back(nullptr);
  return out;
}

// Runs the program with its standard output collected into out; returns its status.
int run_collecting(std::vector<std::string> args, std::string* out) {
  int fds[2];
  if (pipe(fds) != 0) return fail(std::string("pipe: ") + std::strerror(errno));
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, fds[0]);
  posix_spawn_file_actions_addclose(&actions, fds[1]);
  std::vector<char*> argv = c_args(args);
  pid_t pid;
  const int err = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  close(fds[1]);
  if (err != 0) {
    close(fds[0]);
    return fail("cannot run " + args[0] + ": " + std::strerror(err));
  }
  char buf[65536];
  for (;;) {
    const ssize_t n = read(fds[0], buf, sizeof buf);
    if (n > 0) {
      out->append(buf, static_cast<size_t>(n));
    } else if (n == 0 || errno != EINTR) {
      break;
    }
  }
  close(fds[0]);
  return wait_status(pid);
}

// Runs the program (looked up on PATH) with in as its standard input; returns its status.
int run_feeding(std::vector<std::string> args, const std::string& in) {
  int fds[2];
  if (pipe(fds) != 0) return fail(std::string("pipe: ") + std::strerror(errno));
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fds[0], STDIN_FILENO);
  posix_spawn_file_actions_addclose(&actions, fds[0]);
  posix_spawn_file_actions_addclose(&actions, fds[1]);
  std::vector<char*> argv = c_args(args);
  pid_t pid;
  const int err = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  close(fds[0]);
  if (err != 0) {
    close(fds[1]);
    return fail("cannot run " + args[0] + ": " + std::strerror(err));
  }
  // A reader that ends early must not end this program with SIGPIPE: its status tells.
  std::signal(SIGPIPE, SIG_IGN);
  for (size_t done = 0; done < in.size();) {
    const ssize_t n = write(fds[1], in.data() + done, in.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
  close(fds[1]);
  return wait_status(pid);
}

// The text as the body of an LLVM string: quotes, backslashes and bytes outside printable ASCII
// as "\XX".
std::string ir_string(std::string_view text) {
  static constexpr char hex[] = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : text) {
    if (c < 0x20 || c >= 0x7f || c == '"' || c == '\\') {
      out += '\\';
      out += hex[c >> 4];
      out += hex[c & 0xf];
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

// An LLVM module holding the assembly as module-level inline assembly, for the target.
std::string wrap_assembly(const std::string& assembly, const char* triple) {
  std::string module = "; gfortran assembly wrapped as module-level inline assembly\n";
  module += std::string("target triple = \"") + triple + "\"\n\n";
  size_t start = 0;
  while (start < assembly.size()) {
    size_t end = assembly.find('\n', start);
    if (end == std::string::npos) end = assembly.size();
    module += "module asm \"" + ir_string(std::string_view(assembly).substr(start, end - start)) +
              "\"\n";
    start = end + 1;
  }
  return module;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<const char*> received(argv, argv + argc);
  std::vector<const char*> dropped;
  std::vector<std::string> kept;
  std::string output;
  const char* triple = "x86_64-unknown-linux-gnu";
  for (int i = 1; i < argc; ++i) {
    const std::string_view item = argv[i];
    if (item.starts_with("-fplugin") || item == "-c" || item == "-S") {
      if (item != "-S") dropped.push_back(argv[i]);
      continue;
    }
    if (item == "-o" && i + 1 < argc) {
      output = argv[++i];
      continue;
    }
    if (item.starts_with("-o") && item.size() > 2) {
      output = std::string(item.substr(2));
      continue;
    }
    if (item == "-m32") triple = "i386-unknown-linux-gnu";
    if (item == "-mx32") triple = "x86_64-unknown-linux-gnux32";
    if (item == "-m64") triple = "x86_64-unknown-linux-gnu";
    kept.emplace_back(item);
  }

  standin_log_line log(k_tool);
  log.add_list("argv", received);
  log.add_list("dropped", dropped);
  log.write();
  if (standin_fail_requested(k_tool)) return fail("failing on request (KVC_STANDIN_FAIL)");
  if (output.empty()) return fail("an output name (-o) is required");

  const std::optional<std::string> real = real_gfortran();
  if (!real) return fail("no gfortran on PATH after the stand-in's own folder");
  std::vector<std::string> compile{*real, "-S", "-o", "-"};
  compile.insert(compile.end(), kept.begin(), kept.end());
  std::string assembly;
  if (const int status = run_collecting(compile, &assembly); status != 0) return status;

  return run_feeding({KVC_LLVM_AS, "-o", output, "-"}, wrap_assembly(assembly, triple));
}
