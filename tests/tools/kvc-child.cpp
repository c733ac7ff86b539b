// kvc-child: the program that the runner tests start. It prints its arguments one per line
// (an "@file" argument as the file's raw bytes), then acts on the "--child-..." arguments:
// write its pid, report a pid or an environment variable, handle SIGTERM (remove a file, after a
// pause, as a compiler removes its partial output; or ignore it), ignore SIGINT, wait for a file
// to appear, signal its parent, wait until another child has ended or has been reaped, sleep,
// raise a signal or exit with a given status.
#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

namespace {

const char* g_remove_on_term = nullptr;

void remove_and_end(int sig) {
  const timespec pause{0, 200 * 1000000L};
  nanosleep(&pause, nullptr);
  unlink(g_remove_on_term);
  _exit(128 + sig);
}

bool option(const char* arg, const char* name, const char** value) {
  const std::size_t n = std::strlen(name);
  if (std::strncmp(arg, name, n) != 0 || arg[n] != '=') return false;
  *value = arg + n + 1;
  return true;
}

void print_file(const char* path) {
  std::FILE* f = std::fopen(path, "rb");
  if (!f) {
    std::printf("%s (unreadable)\n", path);
    return;
  }
  char buf[4096];
  for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;) std::fwrite(buf, 1, n, stdout);
  std::fclose(f);
}

int read_pid(const char* path) {
  std::FILE* f = std::fopen(path, "r");
  int pid = 0;
  if (f) {
    if (std::fscanf(f, "%d", &pid) != 1) pid = 0;
    std::fclose(f);
  }
  return pid;
}

// Whether the process has ended: reaped (gone), or also a zombie when that is enough.
bool has_ended(int pid, bool reaped) {
  std::FILE* f = std::fopen(("/proc/" + std::to_string(pid) + "/stat").c_str(), "r");
  if (!f) return true;
  char buf[512];
  const std::size_t n = std::fread(buf, 1, sizeof buf - 1, f);
  std::fclose(f);
  buf[n] = '\0';
  // The state follows the command name, which is in parentheses and may hold any byte.
  const char* close = std::strrchr(buf, ')');
  return !reaped && close != nullptr && close[1] == ' ' && close[2] == 'Z';
}

// Waits until the child whose pid the file holds (once it is written) has ended, so that a test
// orders the ends of two children itself. Two minutes only keep a broken run from hanging.
void wait_for_end(const char* pidfile, bool reaped) {
  const timespec poll{0, 10 * 1000000L};
  for (int i = 0; i < 120 * 100; ++i) {
    const int pid = read_pid(pidfile);
    if (pid > 0 && has_ended(pid, reaped)) return;
    nanosleep(&poll, nullptr);
  }
  std::fprintf(stderr, "kvc-child: the child of %s did not end\n", pidfile);
  std::exit(124);
}

// Waits until the file exists; the same two minutes keep a broken run from hanging.
void wait_for_file(const char* path) {
  const timespec poll{0, 10 * 1000000L};
  for (int i = 0; i < 120 * 100; ++i) {
    if (access(path, F_OK) == 0) return;
    nanosleep(&poll, nullptr);
  }
  std::fprintf(stderr, "kvc-child: %s did not appear\n", path);
  std::exit(124);
}

}  // namespace

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    if (argv[i][0] == '@') {
      print_file(argv[i] + 1);
    } else if (std::strncmp(argv[i], "--child-", 8) != 0) {
      std::printf("%s\n", argv[i]);
    }
  }
  std::fflush(stdout);

  int status = 0;
  for (int i = 1; i < argc; ++i) {
    const char* v;
    if (option(argv[i], "--child-exit", &v)) {
      status = std::atoi(v);
    } else if (option(argv[i], "--child-stderr", &v)) {
      std::fprintf(stderr, "%s\n", v);
    } else if (option(argv[i], "--child-pidfile", &v)) {
      std::FILE* f = std::fopen(v, "w");
      if (f) {
        std::fprintf(f, "%d\n", static_cast<int>(getpid()));
        std::fclose(f);
      }
    } else if (option(argv[i], "--child-alive", &v)) {
      const int pid = read_pid(v);
      std::printf("%s\n", pid > 0 && (kill(pid, 0) == 0 || errno == EPERM) ? "alive" : "gone");
    } else if (option(argv[i], "--child-env", &v)) {
      const char* value = std::getenv(v);
      std::printf("%s%s%s\n", v, value ? "=" : " unset", value ? value : "");
    } else if (option(argv[i], "--child-on-term", &v)) {
      g_remove_on_term = v;
      std::signal(SIGTERM, remove_and_end);
    } else if (std::strcmp(argv[i], "--child-ignore-term") == 0) {
      std::signal(SIGTERM, SIG_IGN);
    } else if (std::strcmp(argv[i], "--child-ignore-int") == 0) {
      std::signal(SIGINT, SIG_IGN);
    } else if (option(argv[i], "--child-wait-for", &v)) {
      wait_for_file(v);
    } else if (option(argv[i], "--child-kill-parent", &v)) {
      kill(getppid(), std::atoi(v));
    } else if (option(argv[i], "--child-wait-ended", &v)) {
      wait_for_end(v, false);
    } else if (option(argv[i], "--child-wait-reaped", &v)) {
      wait_for_end(v, true);
    } else if (option(argv[i], "--child-sleep", &v)) {
      const long ms = std::atol(v);
      timespec ts{ms / 1000, (ms % 1000) * 1000000};
      while (nanosleep(&ts, &ts) != 0 && errno == EINTR) {
      }
    } else if (std::strcmp(argv[i], "--child-core") == 0) {
      rlimit lim{};
      getrlimit(RLIMIT_CORE, &lim);
      lim.rlim_cur = lim.rlim_max;
      setrlimit(RLIMIT_CORE, &lim);
    } else if (option(argv[i], "--child-signal", &v)) {
      std::fflush(stdout);
      const int sig = std::atoi(v);
      std::signal(sig, SIG_DFL);
      std::raise(sig);
    }
  }
  return status;
}
