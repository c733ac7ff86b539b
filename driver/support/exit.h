// How a run ends from inside the support library: one hook that the start-up points at the
// driver's exit routine, so that the files low in support end a run without calling up into the
// signal handling, the job slots and the runner that the routine closes down.
#pragma once

// The routine that ends the run with a status. The start-up installs hu_exit (support/signals.h),
// which ends the jobs and the running child first; null until then.
using exit_hook_fn = void (*)(int status);
extern exit_hook_fn g_exit_hook;

// Ends the run with the status through the installed routine. Without one (a program that never
// ran the start-up), or should it return, a plain std::exit with the same status: the exit
// handlers run and the streams are flushed.
[[noreturn]] void du_exit(int status);
