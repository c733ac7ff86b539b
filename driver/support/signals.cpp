// The handlers of the signals that end a run, the safe points at which a signalled run ends, and
// the driver's one exit routine.
#include "support/signals.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <ctime>

#include "support/jobs.h"
#include "support/messages.h"
#include "support/report.h"
#include "support/run.h"
#include "support/state.h"

volatile std::sig_atomic_t g_pending_signal = 0;

namespace {

// How long a child may take to end after SIGTERM before it is killed, and how often we look.
constexpr int k_grace_ms = 1000;

constexpr int k_poll_ms = 10;

// The interrupt goes to the front ends once: a second one would end a front end that is still
// removing its partial output on the first.
volatile std::sig_atomic_t interrupt_passed_on = 0;

}  // namespace

void hu_install_signal_handlers() {
  // A wait must never fail with ECHILD because an inherited disposition ignores children.
  std::signal(SIGCHLD, SIG_DFL);
  struct sigaction sa {};
  sa.sa_handler = hu_on_signal;
  sa.sa_mask = hu_handled_signal_set();
  if (sigaction(SIGINT, &sa, nullptr) != 0) du_warning(msg_id::cant_set_ctrlc_handler);
  if (sigaction(SIGTERM, &sa, nullptr) != 0) du_warning(msg_id::cant_set_termination_handler);
  // A hang-up or a reader that went away ends the run the same way, so that the children and the
  // temporaries go too; unless whoever started us chose to ignore the signal.
  for (const int sig : {SIGHUP, SIGPIPE}) {
    struct sigaction inherited {};
    if (sigaction(sig, nullptr, &inherited) == 0 && inherited.sa_handler != SIG_IGN) {
      sigaction(sig, &sa, nullptr);
    }
  }
}

sigset_t hu_handled_signal_set() {
  sigset_t set;
  sigemptyset(&set);
  for (const int sig : HU_HANDLED_SIGNALS) sigaddset(&set, sig);
  return set;
}

void hu_on_signal(int sig) {
  const int saved_errno = errno;
  if (g_pending_signal == 0) g_pending_signal = sig;
  hu_terminate_children(sig);
  errno = saved_errno;
}

void hu_terminate_children(int sig) {
  // Only what is safe in a handler: the pids come from sig_atomic_t records, the lists are on the
  // stack, and the calls are system calls.
  int pids[HU_MAX_SLOTS + 1];
  bool ended[HU_MAX_SLOTS + 1];
  int count = 0;
  // The terminal's interrupt no longer reaches a front end in a group of its own: pass it on.
  const bool pass_interrupt = sig == SIGINT && interrupt_passed_on == 0;
  const auto take = [&](int pid, bool frontend) {
    if (sig == SIGINT && frontend) {
      if (pass_interrupt) hu_signal_child(pid, SIGINT);
    } else {
      ended[count] = false;
      pids[count++] = pid;
    }
  };
  const int child = g_child_pid;
  if (child > 0) take(child, child == g_frontend_pid);
  for (const job_signal_record& job : g_job_signal_records) {
    const int pid = job.pid;
    if (pid > 0 && pid != child) take(pid, job.frontend != 0);
  }
  if (pass_interrupt) interrupt_passed_on = 1;
  for (int i = 0; i < count; ++i) hu_signal_child(pids[i], SIGTERM);
  for (int waited_ms = 0; waited_ms < k_grace_ms; waited_ms += k_poll_ms) {
    int running = 0;
    for (int i = 0; i < count; ++i) {
      if (ended[i]) continue;
      siginfo_t info{};
      if (waitid(P_PID, static_cast<id_t>(pids[i]), &info, WEXITED | WNOHANG | WNOWAIT) != 0 ||
          info.si_pid != 0) {
        ended[i] = true;
      } else {
        ++running;
      }
    }
    if (running == 0) break;
    const timespec pause{0, k_poll_ms * 1000000L};
    nanosleep(&pause, nullptr);
  }
  // A child that ended may have left programs of its group running: they go too. Its pid, not yet
  // reaped, still names the group.
  for (int i = 0; i < count; ++i) hu_signal_child(pids[i], SIGKILL);
}

void hu_signal_child(int pid, int sig) { kill(getpgid(pid) == pid ? -pid : pid, sig); }

void hu_exit_if_signalled(int pid, int status) {
  const int sig = g_pending_signal;
  if (sig == 0) return;
  if (pid > 0 && pid == g_frontend_pid) hu_report_frontend_core(status);
  hu_exit(sig);
}

void hu_report_frontend_core(int status) {
  if (g_pending_signal == SIGINT && WIFSIGNALED(status) && WCOREDUMP(status)) {
    du_report(DU_REPORT_CONTINUE, msg_id::core_dumped, g_frontend_tool);
  }
}

void hu_kill_child() {
  const int child = g_child_pid;
  if (child <= 0) return;
  hu_signal_child(child, SIGKILL);
  int status;
  hu_wait_child(child, &status);
}

void hu_exit(int status) {
  if (g_pending_signal != 0) status = g_pending_signal;
  hu_end_jobs();
  hu_kill_child();
  msg_fini();
  std::exit(status);
}
