// The SIGINT and SIGTERM handlers, the safe points at which a signalled run ends, and the
// driver's one exit routine.
#pragma once

#include <csignal>


// The SIGINT or SIGTERM that came first, 0 while none did: the run ends at its next safe point.
extern volatile std::sig_atomic_t g_pending_signal;

void hu_install_signal_handlers();
// The handler does only what is safe in a handler: it notes the signal and deals with the running
// child. The run ends at the next safe point (hu_exit_if_signalled), where the clean-up may use
// the heap and the C library that the signal may have interrupted.
void hu_on_signal(int sig);
// A safe point: after a SIGINT or SIGTERM, ends the run with the signal number as its status.
// pid and status describe the child just waited for (pid 0: none): a front end that dumped core
// on the interrupt is reported.
void hu_exit_if_signalled(int pid = 0, int status = 0);
// Ends the run; after a SIGINT or SIGTERM with the signal number as its status.
[[noreturn]] void hu_exit(int status);
void hu_kill_child();
