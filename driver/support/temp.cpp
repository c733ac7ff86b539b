// Temporary files in a private directory, their removal at exit, the SIGINT and SIGTERM
// handlers and the driver's one exit routine.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "support/text.h"
#include "support/report.h"
#include "support/state.h"
#include "support/files.h"
#include "support/run.h"
#include "support/messages.h"

volatile std::sig_atomic_t g_pending_signal = 0;
argvec g_temp_files{};
argvec g_temp_dirs{};
char* g_temp_dir = nullptr;
char* g_temp_subdir = nullptr;
char* g_temp_dir_override = nullptr;
std::uint8_t g_keep_temps = 0;

namespace {

// How long a child may take to end after SIGTERM before it is killed, and how often we look.
constexpr int k_grace_ms = 1000;
constexpr int k_poll_ms = 10;

bool traces_removals() {
  return g_echo_mode == ECHO_MODE_KIND_ECHO || g_echo_mode == ECHO_MODE_KIND_ECHO_RUN ||
         g_echo_mode >= ECHO_MODE_KIND_ECHO_QUOTED;
}

// A base directory from the first usable variable; one that is set but unusable is removed
// from the environment so that the programs we start do not trip over it either.
const char* temp_base() {
  for (const char* var : {"TMP", "TMPDIR", "TEMP"}) {
    const char* value = std::getenv(var);
    if (!value || !*value) continue;
    if (hu_is_directory(value) && hu_is_owner_writable(value) && hu_is_owner_executable(value)) {
      return value;
    }
    unsetenv(var);
  }
  return "/tmp";
}

// The private directory must be ours alone: a name that someone else created (or a link to
// somewhere else) is refused rather than used.
bool make_private_dir(const char* path) {
  if (mkdir(path, 0700) == 0) return chmod(path, 0700) == 0;
  if (errno != EEXIST) return false;
  struct stat st;
  return lstat(path, &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == geteuid() &&
         (st.st_mode & 07777) == 0700;
}

// Reads one line of any length; false at the end of the file.
bool read_line(std::FILE* f, std::string& line) {
  line.clear();
  int c;
  while ((c = std::getc(f)) != EOF && c != '\n') line += static_cast<char>(c);
  return c != EOF || !line.empty();
}

}  // namespace

const char* hu_temp_dir() {
  if (g_temp_dir) return g_temp_dir;
  const char* base = temp_base();
  if (!g_temp_subdir) return base;
  char* path = du_path_join(base, g_temp_subdir);
  if (!make_private_dir(path)) du_report(DU_REPORT_EXIT, msg_id::dir_can_not_create, path);
  // Cached only once it is known to be ours: the exit-time clean-up empties this directory.
  g_temp_dir = path;
  return g_temp_dir;
}

char* hu_temp_name(const char* stem) {
  const char* dir = g_temp_dir_override ? g_temp_dir_override : hu_temp_dir();
  const bool dotted = std::strchr(stem, '.') != nullptr;
  char* name = du_path_join(dir, du_program_name_underscored());
  if (!dotted) name = du_str_append(name, stem);
  name = du_str_append(name, "XXXXXX");
  const int fd = mkstemp(name);
  if (fd < 0) du_report(DU_REPORT_EXIT, msg_id::error_generating_temp_file_name_check);
  if (close(fd) != 0) du_report(DU_REPORT_EXIT, msg_id::error_generating_temp_file_name);
  du_remove_file(name);
  if (dotted) name = du_str_append(name, stem);
  return name;
}

std::FILE* hu_fopen_private(const char* path, const char* mode) {
  // A temporary may live in a directory the user named, where others can plant a link under
  // the name between its creation and this open: never follow one.
  const bool update = std::strchr(mode, '+') != nullptr;
  const int fd = open(path, (update ? O_RDWR : O_WRONLY) | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC,
                      0600);
  if (fd < 0) return nullptr;
  std::FILE* f = fdopen(fd, mode);
  if (f == nullptr) close(fd);
  return f;
}

void hu_remove_temp(const char* path) {
  const bool trace = traces_removals();
  if (trace) std::fprintf(stderr, "%s %s", g_keep_temps ? "keeping" : "rm", path);
  if (!g_keep_temps) du_remove_file(path);
  if (trace) std::fputc('\n', stderr);
}

void du_remove_temp_files() {
  // The count is read anew at every step: files added while removing are removed too.
  for (std::uint32_t i = 0; i < g_temp_files.count; ++i) {
    const char* item = g_temp_files.items[i];
    if (!item) continue;
    if (g_temp_files.kinds[i] == INPUT_KIND_FILE_LIST) {
      if (std::FILE* f = std::fopen(item, "r")) {
        for (std::string line; read_line(f, line);) {
          if (!line.empty()) hu_remove_temp(line.c_str());
        }
        std::fclose(f);
      }
    }
    hu_remove_temp(g_temp_files.items[i]);
  }
}

void du_remove_temp_dirs() {
  for (std::uint32_t i = 0; i < g_temp_dirs.count; ++i) {
    const char* dir = g_temp_dirs.items[i];
    if (!dir) continue;
    if (DIR* d = opendir(dir)) {
      std::vector<std::string> names;
      while (const dirent* e = readdir(d)) {
        if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0) {
          names.emplace_back(e->d_name);
        }
      }
      closedir(d);
      std::sort(names.begin(), names.end());
      for (const std::string& n : names) {
        char* path = du_path_join(dir, n.c_str());
        hu_remove_temp(path);
        du_free(path);
      }
    }
    rmdir(dir);
  }
}

void hu_install_signal_handlers() {
  // A wait must never fail with ECHILD because an inherited disposition ignores children.
  std::signal(SIGCHLD, SIG_DFL);
  struct sigaction sa {};
  sa.sa_handler = hu_on_signal;
  sigemptyset(&sa.sa_mask);
  sigaddset(&sa.sa_mask, SIGINT);
  sigaddset(&sa.sa_mask, SIGTERM);
  if (sigaction(SIGINT, &sa, nullptr) != 0) du_warning(msg_id::cant_set_ctrlc_handler);
  if (sigaction(SIGTERM, &sa, nullptr) != 0) du_warning(msg_id::cant_set_termination_handler);
}

void hu_on_signal(int sig) {
  const int saved_errno = errno;
  if (g_pending_signal == 0) g_pending_signal = sig;
  const int child = g_child_pid;
  // The front end gets the interrupt too: it ends by itself, and the runner waits for it.
  if (child > 0 && !(sig == SIGINT && child == g_frontend_pid)) {
    // A grace period to remove its partial output, then the child is killed. It is left
    // unreaped: the code that waits for it learns how it ended.
    kill(child, SIGTERM);
    for (int waited_ms = 0;; waited_ms += k_poll_ms) {
      siginfo_t info{};
      if (waitid(P_PID, static_cast<id_t>(child), &info, WEXITED | WNOHANG | WNOWAIT) != 0 ||
          info.si_pid != 0) {
        break;
      }
      if (waited_ms >= k_grace_ms) {
        kill(child, SIGKILL);
        break;
      }
      const timespec pause{0, k_poll_ms * 1000000L};
      nanosleep(&pause, nullptr);
    }
  }
  errno = saved_errno;
}

void hu_exit_if_signalled(int pid, int status) {
  const int sig = g_pending_signal;
  if (sig == 0) return;
  if (sig == SIGINT && pid > 0 && pid == g_frontend_pid && WIFSIGNALED(status) &&
      WCOREDUMP(status)) {
    du_report(DU_REPORT_CONTINUE, msg_id::core_dumped, g_frontend_tool);
  }
  hu_exit(sig);
}

void hu_kill_child() {
  const int child = g_child_pid;
  if (child <= 0) return;
  kill(child, SIGKILL);
  int status;
  hu_wait_child(child, &status);
}

void hu_exit(int status) {
  if (g_pending_signal != 0) status = g_pending_signal;
  hu_kill_child();
  msg_fini();
  std::exit(status);
}
