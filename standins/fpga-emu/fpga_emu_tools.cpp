// Helpers of the FPGA emulation platform stand-in: private work folders, reading files, shell-style
// option splitting, running the LLVM tools with execvp-style argument vectors, and the stand-in run log.
#include "fpga_emu.h"
#include "standin_log.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

// Gives each emulated build step a private temporary folder, runs external tools in child
// processes and hands back their text. A caller makes an emu_workdir, puts input files in it,
// splits option text into words, and passes the finished argument vector to emu_run_tool. That
// call logs the run, captures the tool's output in a file of the same folder and reads it back
// into the result. The folder object owns the files it has named and removes them when it is
// destroyed, so results must be read before then.
extern char **environ;

const char *emu_clang() { return KVEMU_CLANG; }
const char *emu_llvm_link() { return KVEMU_LLVM_LINK; }
const char *emu_llvm_spirv() { return KVEMU_LLVM_SPIRV; }
const char *emu_llvm_nm() { return KVEMU_LLVM_NM; }

emu_workdir::emu_workdir() {
  const char *tmp = std::getenv("TMPDIR");
  std::string base = (tmp && *tmp) ? tmp : "/tmp";
  std::string templ = base + "/kvfpgaemu.XXXXXX";
  std::vector<char> buf(templ.begin(), templ.end());
  // mkdtemp replaces the X characters in place and needs a terminated, writable buffer; on failure
  // path_ stays empty, which the destructor checks.
  buf.push_back('\0');
  // mkdtemp makes the folder with mode 0700: only this user can enter it.
  if (mkdtemp(buf.data()))
    path_ = buf.data();
}

emu_workdir::~emu_workdir() {
  if (path_.empty())
    return;
  // rmdir only removes an empty folder, so the files go first; one created here without going
  // through file() would keep the folder on disk.
  for (const auto &f : files_)
    unlink(f.c_str());
  rmdir(path_.c_str());
}

std::string emu_workdir::file(const std::string &name) {
  std::string p = path_ + "/" + name;
  // The name is recorded before anything exists under it; if nothing is ever created, the later
  // unlink just fails without effect.
  files_.push_back(p);
  return p;
}

bool emu_workdir::write(const std::string &name, std::string_view bytes) {
  std::string p = file(name);
  int fd = open(p.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0)
    return false;
  size_t done = 0;
  // A write may accept fewer bytes than asked, so done advances by what was taken and the rest is
  // sent again.
  while (done < bytes.size()) {
    ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR)
      continue;
    if (n <= 0) {
      close(fd);
      return false;
    }
    done += static_cast<size_t>(n);
  }
  return close(fd) == 0;
}

bool emu_workdir::read(const std::string &name, std::string &bytes) { return emu_read_file(path_ + "/" + name, bytes); }

bool emu_read_file(const std::string &path, std::string &bytes) {
  bytes.clear();
  // Non-blocking: a FIFO put where a file was looked at reads as empty instead of waiting.
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0)
    return false;
  char chunk[65536];
  for (;;) {
    ssize_t n = ::read(fd, chunk, sizeof chunk);
    if (n < 0 && errno == EINTR)
      continue;
    if (n < 0) {
      close(fd);
      return false;
    }
    if (n == 0)
      break;
    bytes.append(chunk, static_cast<size_t>(n));
  }
  close(fd);
  return true;
}

bool emu_split_options(std::string_view text, std::vector<std::string> &words) {
  words.clear();
  std::string cur;
  // Tells an empty quoted word from no word at all: -x '' a"b c"d gives three words, "-x", an
  // empty one and "ab cd".
  bool in_word = false;
  size_t i = 0;
  while (i < text.size()) {
    char c = text[i];
    if (c == ' ' || c == '\t' || c == '\n') {
      if (in_word)
        words.push_back(cur);
      cur.clear();
      in_word = false;
      ++i;
      continue;
    }
    in_word = true;
    if (c == '\\') {
      if (i + 1 < text.size()) {
        // A backslash before a newline joins the lines: both characters vanish and the current
        // word goes on.
        if (text[i + 1] != '\n')
          cur += text[i + 1];
        i += 2;
      } else {
        cur += c;
        ++i;
      }
    } else if (c == '\'') {
      size_t end = text.find('\'', i + 1);
      // An unclosed quote fails the split, though words may already hold the ones before it.
      if (end == std::string_view::npos)
        return false;
      cur.append(text.substr(i + 1, end - i - 1));
      i = end + 1;
    } else if (c == '"') {
      ++i;
      for (;;) {
        if (i >= text.size())
          return false;
        char d = text[i];
        if (d == '"') {
          ++i;
          break;
        }
        // Inside double quotes a backslash only escapes the characters that keep their meaning there.
        if (d == '\\' && i + 1 < text.size() &&
            (text[i + 1] == '"' || text[i + 1] == '\\' || text[i + 1] == '$' || text[i + 1] == '`')) {
          cur += text[i + 1];
          i += 2;
          continue;
        }
        cur += d;
        ++i;
      }
    } else {
      cur += c;
      ++i;
    }
  }
  if (in_word)
    words.push_back(cur);
  return true;
}

static void emu_append_log(const std::string &op, const std::vector<std::string> &argv,
                           const std::string *options) {
  standin_log_line line(emu_standin_name);
  line.add_string("op", op);
  if (options)
    line.add_string("options", *options);
  line.add_list("argv", argv);
  line.write();
}

void emu_log_operation(const std::string &op, const std::string &options) {
  emu_append_log(op, {}, &options);
}

emu_run_result emu_run_tool(const std::string &op, const std::vector<std::string> &argv,
                            const std::string &stdin_path, emu_workdir &dir) {
  emu_run_result result;
  emu_append_log(op, argv, nullptr);
  // The capture file is named after op, so a second run with the same op in one folder overwrites
  // the first one's output.
  std::string out_path = dir.file(op + ".out");
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, stdin_path.empty() ? "/dev/null" : stdin_path.c_str(),
                                   O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  // File actions run in the order added, so stderr joins stdout's file only after that is open;
  // sharing one offset keeps the two from overwriting each other.
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  std::vector<char *> args;
  for (const auto &a : argv)
    args.push_back(const_cast<char *>(a.c_str()));
  args.push_back(nullptr);
  pid_t pid = 0;
  // posix_spawnp returns the error number itself, hence strerror(rc) below and not errno.
  int rc = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) {
    result.output = std::string(argv[0]) + ": cannot run: " + std::strerror(rc) + "\n";
    return result;
  }
  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) {
      result.output = std::string(argv[0]) + ": lost track of the process\n";
      return result;
    }
  }
  // Read only after the child has ended, when its output is complete; a failing tool's messages
  // are kept too.
  dir.read(op + ".out", result.output);
  result.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  if (WIFSIGNALED(status))
    result.output += std::string(argv[0]) + ": killed by signal " + std::to_string(WTERMSIG(status)) + "\n";
  return result;
}
