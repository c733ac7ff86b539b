// The SIGINT and SIGTERM handlers, the safe points at which a signalled run ends, and the
// driver's one exit routine.
#include "support/signals.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <ctime>

#include "support/messages.h"
#include "support/report.h"
#include "support/run.h"
#include "support/state.h"

volatile std::sig_atomic_t g_pending_signal = 0;

namespace {

// How long a child may take to end after SIGTERM before it is killed, and how often we look.
constexpr int k_grace_ms = 1000;

constexpr int k_poll_ms = 10;

}  // namespace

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
