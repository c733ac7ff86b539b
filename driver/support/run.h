// Running child programs: the echo of a command, its argument file, the start with clone or fork,
// and the wait for it or its hand-over to a job slot (support/jobs.h).
#pragma once

#include <csignal>
#include <cstdint>
#include <cstdio>
#include <string>

#include "support/argvects.h"
#include "support/state.h"

// The runner's flags word: the argument-file mode in the low byte, encoding bits above it.
using run_flags = std::uint32_t;
constexpr run_flags RUN_FLAG_ARGFILE_NONE = 0;
constexpr run_flags RUN_FLAG_ARGFILE_PLAIN = 1;
constexpr run_flags RUN_FLAG_ARGFILE_QUOTE_SPACED = 2;
constexpr run_flags RUN_FLAG_ARGFILE_QUOTE_ALL = 3;
constexpr run_flags RUN_FLAG_ARGFILE_MODE_MASK = 0xff;
constexpr run_flags RUN_FLAG_BOM_UTF8 = 0x100;
constexpr run_flags RUN_FLAG_BOM_UTF16LE = 0x200;
constexpr run_flags RUN_FLAG_BOM_UTF16BE = 0x400;
constexpr run_flags RUN_FLAG_CRLF = 0x800;
constexpr run_flags RUN_FLAG_NO_BOM = 0x1000;
constexpr run_flags RUN_FLAG_SPACE_SEPARATED = 0x2000;
constexpr run_flags RUN_FLAG_ESCAPE_QUOTES = 0x4000;
constexpr run_flags RUN_FLAG_DOUBLE_BACKSLASHES = 0x8000;
// Set by the runner itself (never by callers) when the program reads its argument file with
// Windows command-line rules; it selects the matching quoting in hu_quote_arg.
constexpr run_flags RUN_FLAG_WINDOWS_READER = 0x10000;

// Whether commands run in the echo mode: RUN, ECHO_RUN and ECHO_SPLIT_RUN; the others only show.
bool hu_echo_mode_runs(echo_mode_kind mode);

// What the child side of a start needs.
struct child_start_record {
  const char* program;
  char* const* args;  // null-terminated
  const char* out_file;
  const char* err_file;
  // The child leads a process group of its own, so that a signal reaches everything it starts.
  bool own_group;
};

// Shared by the runner, the job slots, the exit routine and the signal handler. The pids are
// read by the signal handler, hence volatile.
extern volatile std::sig_atomic_t g_child_pid;     // child started last, 0 when none runs
extern volatile std::sig_atomic_t g_frontend_pid;  // last child whose program is the front end
extern std::uint8_t g_keep_argfiles;
extern std::uint8_t g_per_job_argfiles;
extern std::int32_t g_job_id;
extern std::uint8_t g_use_clone;  // initial 1: start children with clone, else fork

// Command runner.
int hu_run_command(const char* tool, argvec* cmd, const char* out_file, const char* err_file,
                   run_flags flags, int slot);
[[noreturn]] void hu_child_exec(const child_start_record* rec);
void hu_wait_child(int pid, int* status);
void hu_echo_command(const char* tool, const argvec* cmd, const char* out_file,
                     const char* err_file, int multi_line);
void hu_echo_command_quoted(const char* tool, const argvec* cmd, const char* out_file,
                            const char* err_file);
void hu_echo_command_verbose(const char* tool, const argvec* cmd, const char* out_file,
                             const char* err_file);
void hu_print_include_dirs(char* const* dirs, const char* out_file, const char* err_file);
// One argument-file item as the program's reader must see it (new string).
char* hu_quote_arg(const char* text, int force, run_flags flags);
// The name of a signal by its Linux meaning, or "unknown signal(N)".
std::string hu_signal_name(int sig);
// Reports a child that a signal ended: #10105 when it dumped core, #10106 unless the signal
// was SIGINT or SIGQUIT (the user interrupted it and knows).
void hu_report_killed(const char* program, int status);
int hu_stderr_not_tty();
// The synchronous form of the command runner: the child runs at once and is waited for.
int hu_run_tool_wait(const char* tool, argvec* cmd, const char* out_file, const char* err_file,
                     run_flags flags);
