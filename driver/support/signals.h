// The handlers of the signals that end a run, the safe points at which a signalled run ends, and
// the driver's one exit routine.
#pragma once

#include <csignal>


// The signals that end a run through the handler. SIGHUP and SIGPIPE get it only when the driver
// did not inherit them as ignored (nohup, or a caller that wants write errors instead).
inline constexpr int HU_HANDLED_SIGNALS[] = {SIGHUP, SIGINT, SIGPIPE, SIGTERM};

// The handled signal that came first, 0 while none did: the run ends at its next safe point.
extern volatile std::sig_atomic_t g_pending_signal;

void hu_install_signal_handlers();
// The set of the handled signals: held while the pids that the handler reads change.
sigset_t hu_handled_signal_set();
// The handler does only what is safe in a handler: it notes the signal and deals with the running
// children. The run ends at the next safe point (hu_exit_if_signalled), where the clean-up may use
// the heap and the C library that the signal may have interrupted.
void hu_on_signal(int sig);
// The handler's work on the children, also done by the exit: SIGTERM to the running child and to
// every running job (after SIGINT not to the front end, which gets the interrupt passed on and
// ends by itself), a grace period for them to remove their partial outputs, then SIGKILL to those
// still running and to whatever the others left running. Each signal goes to the child's process
// group. They are left unreaped: the code that waits for them learns how they ended.
void hu_terminate_children(int sig);
// Sends a signal to a child that has not been reaped: to its process group when it leads one
// (the programs it started get it too), else to the child alone.
void hu_signal_child(int pid, int sig);
// A safe point: after a handled signal, ends the run with the signal number as its status.
// pid and status describe the child just waited for (pid 0: none): a front end that dumped core
// on the interrupt is reported.
void hu_exit_if_signalled(int pid = 0, int status = 0);
// After SIGINT: reports a front end that dumped core on the interrupt (status: how it ended).
void hu_report_frontend_core(int status);
// Ends the run; after a handled signal with the signal number as its status. The start-up makes it
// the exit hook (support/exit.h) through which the lower support files end a run.
[[noreturn]] void hu_exit(int status);
void hu_kill_child();
