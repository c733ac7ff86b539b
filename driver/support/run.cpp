// The command runner: echoes a command, writes its argument file, starts the program with
// clone or fork, and waits for it or hands it to a job slot.
#include "support/run.h"

#include <fcntl.h>
#include <sched.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "support/files.h"
#include "support/jobs.h"
#include "support/paths.h"
#include "support/report.h"
#include "support/signals.h"
#include "support/state.h"
#include "support/temp.h"
#include "support/text.h"

volatile std::sig_atomic_t g_child_pid = 0;
volatile std::sig_atomic_t g_frontend_pid = 0;
std::uint8_t g_keep_argfiles = 0;
std::uint8_t g_per_job_argfiles = 0;
std::int32_t g_job_id = 0;
std::uint8_t g_use_clone = 1;

namespace {

constexpr std::size_t k_child_stack_size = 10 * 1024 * 1024;

void echo_header(const char* tool, const char* out_file, const char* err_file) {
  std::fprintf(stderr, "%s %s%s %s%s", tool, out_file ? ">" : "", out_file ? out_file : "",
               err_file ? "2>" : "", err_file ? err_file : "");
}

// Programs that split their argument files by Windows command-line rules rather than GNU ones.
bool reads_windows_rules(const char* program) {
  const char* base = std::strrchr(program, '/');
  base = base ? base + 1 : program;
  static const char* const k_names[] = {"clang-cl", "clang-cl.exe", "link", "link.exe",
                                        "lld-link", "lld-link.exe"};
  for (const char* n : k_names) {
    if (std::strcmp(base, n) == 0) return true;
  }
  return false;
}

// GNU readers (gcc, clang, ld, llc) split at any white space and treat quotes and backslashes
// specially; Windows readers split at blanks and tabs and only care about double quotes.
bool needs_quotes(const char* text, bool windows) {
  return std::strpbrk(text, windows ? " \t\r\n\"" : " \t\r\n\v\f\"'\\") != nullptr;
}

// Windows rules: backslashes are literal unless a double quote follows them, so only runs in
// front of a quote (inner or closing) are doubled, and every inner quote is escaped.
std::string quote_windows(const char* text) {
  std::string s = "\"";
  std::size_t run = 0;
  for (const char* p = text; *p; ++p) {
    if (*p == '\\') {
      ++run;
      continue;
    }
    if (*p == '"') {
      s.append(run * 2 + 1, '\\');
    } else {
      s.append(run, '\\');
    }
    run = 0;
    s += *p;
  }
  s.append(run * 2, '\\');
  s += '"';
  return s;
}

std::string quote_gnu(const char* text) {
  std::string s = "\"";
  for (const char* p = text; *p; ++p) {
    if (*p == '\\' || *p == '"') s += '\\';
    s += *p;
  }
  s += '"';
  return s;
}

// A child in a process group of its own is stopped at its first read of the terminal when the
// driver runs in the terminal's foreground: one that may read it (its command names standard
// input) stays in the driver's group, where the terminal's signals reach it directly.
bool reads_terminal(const argvec* cmd) {
  return !av_lacks(cmd, "-") && isatty(STDIN_FILENO) && tcgetpgrp(STDIN_FILENO) == getpgrp();
}

bool has_empty_item(const argvec* cmd) {
  for (std::uint32_t i = 1; i < cmd->count; ++i)
    if (cmd->items[i][0] == '\0') return true;
  return false;
}

// Writes the argument file of a command and returns its name.
char* write_argfile(const char* tool, const argvec* cmd, run_flags flags) {
  char* name;
  if (!g_keep_argfiles) {
    name = hu_temp_name("arg");
  } else if (g_per_job_argfiles && g_job_id != 0) {
    std::string text = std::to_string(g_job_id) + ".arg";
    name = hu_derive_name(tool, text.c_str(), 0, 1);
  } else {
    name = hu_derive_name(tool, ".arg", 0, -1);
  }
  // A device-objects run writes the files of its host and device passes side by side: the
  // pass goes into the name.
  if (g_naming_offload_mode == OFFLOAD_MODE_KIND_DEVICE_OBJECTS &&
      g_naming_pass_state != PASS_STATE_KIND_UNBUNDLE) {
    std::string pass = "LLVM";
    if (g_naming_pass_state == PASS_STATE_KIND_HOST) {
      pass = "-host";
    } else if (g_naming_pass_state == PASS_STATE_KIND_DEVICE) {
      pass = std::string("-") + (g_target.text ? g_target.text : "");
    }
    char* marked = hu_insert_before_suffix(name, pass.c_str(), nullptr);
    du_free(name);
    name = marked;
  }
  // Registered under the name actually written, so that the exit-time clean-up finds it.
  if (!g_keep_argfiles) av_push(&g_temp_files, name, INPUT_KIND_OTHER_FILE);
  const run_flags binary_bits =
      RUN_FLAG_BOM_UTF8 | RUN_FLAG_BOM_UTF16LE | RUN_FLAG_BOM_UTF16BE | RUN_FLAG_CRLF;
  const bool binary = (flags & binary_bits) != 0;
  std::FILE* f = hu_fopen_private(name, binary ? "wb+" : "w");
  if (!f) du_report(DU_REPORT_EXIT, msg_id::cant_open_internal_argument_file1, name);

  if (!(flags & RUN_FLAG_NO_BOM)) {
    const char* bom = nullptr;
    if (flags & RUN_FLAG_BOM_UTF16LE) {
      bom = "\xff\xfe";
    } else if (flags & RUN_FLAG_BOM_UTF16BE) {
      bom = "\xfe\xff";
    } else if (flags & RUN_FLAG_BOM_UTF8) {
      bom = "\xef\xbb\xbf";
    }
    if (bom && std::fputs(bom, f) < 0) {
      du_report(DU_REPORT_EXIT, msg_id::cant_write_internal_argument_file1, name);
    }
  }

  const run_flags mode = flags & RUN_FLAG_ARGFILE_MODE_MASK;
  if (reads_windows_rules(cmd->items[0])) flags |= RUN_FLAG_WINDOWS_READER;
  const char* separator = (flags & RUN_FLAG_CRLF) ? "\r\n"
                          : (flags & RUN_FLAG_SPACE_SEPARATED) ? " "
                                                                : "\n";
  for (std::uint32_t i = 1; i < cmd->count; ++i) {
    char* item = hu_quote_arg(cmd->items[i], mode == RUN_FLAG_ARGFILE_QUOTE_ALL, flags);
    const bool failed = std::fprintf(f, "%s", item) < 0 || std::fputs(separator, f) < 0;
    du_free(item);
    if (failed) du_report(DU_REPORT_EXIT, msg_id::cant_write_internal_argument_file1, name);
  }
  // A failing close can lose buffered items: the file would be incomplete.
  if (std::fclose(f) != 0) {
    du_report(DU_REPORT_EXIT, msg_id::cant_write_internal_argument_file1, name);
  }
  return name;
}

// The child of a clone runs on the stack we gave it, which the address sanitizer does not
// know; its bookkeeping for calls that never return would then warn about a false stack.
#define HU_CHILD_SIDE __attribute__((no_sanitize("address")))

HU_CHILD_SIDE int clone_entry(void* rec) {
  hu_child_exec(static_cast<const child_start_record*>(rec));
}

// Redirects one standard stream of the child to a file opened for appending.
bool redirect(const char* path, int fd) {
  int f = open(path, O_RDWR | O_CREAT | O_APPEND, 0666);
  if (f < 0) return false;
  if (f != fd) {
    if (dup2(f, fd) < 0) return false;
    close(f);
  }
  return true;
}

}  // namespace

char* hu_quote_arg(const char* text, int force, run_flags flags) {
  const bool windows = (flags & RUN_FLAG_WINDOWS_READER) != 0;
  // Quote-all modes quote the empty item too: written bare it would vanish from the command.
  if (!force && (!*text || !needs_quotes(text, windows))) return du_strdup(text);
  return du_strdup((windows ? quote_windows(text) : quote_gnu(text)).c_str());
}

std::string hu_signal_name(int sig) {
  // Indexed by the Linux signal number; SIGSTKFLT (16) and SIGPWR (30) have no record.
  static const msg_id k_names[] = {
      msg_id::uxsig_natural_death, msg_id::uxsig_hangup,        msg_id::uxsig_interrupt,
      msg_id::uxsig_quit,          msg_id::uxsig_illegal_instr, msg_id::uxsig_trace_trap,
      msg_id::uxsig_IOT_instr,     msg_id::uxsig_bus_error,     msg_id::uxsig_FP_exception,
      msg_id::uxsig_kill_signal,   msg_id::uxsig_user_def_1,    msg_id::uxsig_segv,
      msg_id::uxsig_user_def_2,    msg_id::uxsig_broken_pipe,   msg_id::uxsig_alarm,
      msg_id::uxsig_terminate,     msg_id::unknown_signal,      msg_id::uxsig_child_term,
      msg_id::uxsig_continue,      msg_id::uxsig_stop,          msg_id::uxsig_tty_stop,
      msg_id::uxsig_tty_in_reqd,   msg_id::uxsig_tty_out_reqd,  msg_id::uxsig_urgent_io,
      msg_id::uxsig_cpu_time_lim,  msg_id::uxsig_file_size_lim, msg_id::uxsig_virtual_time,
      msg_id::uxsig_prof_time,     msg_id::uxsig_window_size,   msg_id::uxsig_io_possible,
      msg_id::unknown_signal,      msg_id::uxsig_bad_scall_arg,
  };
  static_assert(sizeof k_names / sizeof k_names[0] == 32);
  msg_id id = (sig >= 0 && sig < 32) ? k_names[sig] : msg_id::unknown_signal;
  char* text = du_msg_text(id);
  std::string name;
  if (id == msg_id::unknown_signal) {
    int n = std::snprintf(nullptr, 0, text, sig);
    name.resize(static_cast<std::size_t>(n));
    std::snprintf(name.data(), name.size() + 1, text, sig);
  } else {
    name = text;
  }
  du_free(text);
  return name;
}

void hu_report_killed(const char* program, int status) {
  if (WCOREDUMP(status)) du_report(DU_REPORT_CONTINUE, msg_id::core_dumped, program);
  const int sig = WTERMSIG(status);
  if (sig != SIGINT && sig != SIGQUIT) {
    du_report(DU_REPORT_CONTINUE, msg_id::fatal_error_terminated, program,
              hu_signal_name(sig).c_str());
  }
}

int hu_stderr_not_tty() { return isatty(STDERR_FILENO) ? 0 : 1; }

void hu_echo_command(const char* tool, const argvec* cmd, const char* out_file,
                     const char* err_file, int multi_line) {
  echo_header(tool, out_file, err_file);
  std::fputs(multi_line ? "\\\n" : " ", stderr);
  av_print(stderr, cmd, multi_line != 0, false);
}

void hu_echo_command_quoted(const char* tool, const argvec* cmd, const char* out_file,
                            const char* err_file) {
  std::fprintf(stderr, "\"%s\" %s%s %s%s ", tool, out_file ? ">" : "", out_file ? out_file : "",
               err_file ? "2>" : "", err_file ? err_file : "");
  av_print(stderr, cmd, false, true);
}

void hu_echo_command_verbose(const char* tool, const argvec* cmd, const char* out_file,
                             const char* err_file) {
  argvec command{};
  argvec dirs{};
  for (std::uint32_t i = 0; i < cmd->count; ++i) {
    const char* item = cmd->items[i];
    if (std::strcmp(item, "--sys_include") == 0 || std::strcmp(item, "--fwk_include") == 0) {
      if (i + 1 < cmd->count) av_push(&dirs, cmd->items[i + 1], INPUT_KIND_OTHER_FILE);
      ++i;
      continue;
    }
    if (std::strncmp(item, "-I", 2) == 0 && hu_is_directory(item + 2)) {
      av_push(&dirs, item + 2, INPUT_KIND_OTHER_FILE);
    } else if (std::strcmp(item, "-isystem") == 0 && i + 1 < cmd->count &&
               hu_is_directory(cmd->items[i + 1])) {
      av_push(&dirs, cmd->items[i + 1], INPUT_KIND_OTHER_FILE);
    }
    av_push_from(&command, cmd, i);
  }
  hu_echo_command(tool, &command, out_file, err_file, 0);
  hu_print_include_dirs(av_items(&dirs), out_file, err_file);
  av_free(&command);
  av_free(&dirs);
}

void hu_print_include_dirs(char* const* dirs, const char* out_file, const char* err_file) {
  if (!dirs || !dirs[0]) return;
  std::fputs("#include \"...\" search starts here:\n#include <...> search starts here:\n", stderr);
  for (; *dirs; ++dirs) {
    std::fprintf(stderr, " %s", *dirs);
    if (out_file) std::fprintf(stderr, " >%s", out_file);
    if (err_file) std::fprintf(stderr, " 2>%s", err_file);
    std::fputc('\n', stderr);
  }
  std::fputs("End of search list.\n", stderr);
  std::fflush(stderr);
}

void hu_wait_child(int pid, int* status) {
  int st = 0;
  // Wait for the end without reaping first: a signal that the child sent just before it ended
  // is handled on the way out of this call, and the handler must still find the child. The
  // reaping and the clearing of g_child_pid hold the signals: the handler must never signal a pid
  // that is no longer ours.
  siginfo_t info;
  while (waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOWAIT) != 0 && errno == EINTR) {
  }
  const sigset_t handled = hu_handled_signal_set();
  sigset_t old_set;
  sigprocmask(SIG_BLOCK, &handled, &old_set);
  for (;;) {
    if (waitpid(pid, &st, 0) == pid) break;
    if (errno == EINTR) continue;
    // No such child any more: nothing to report for it.
    if (errno == ECHILD || kill(pid, 0) != 0) {
      st = 0;
      break;
    }
  }
  g_child_pid = 0;
  sigprocmask(SIG_SETMASK, &old_set, nullptr);
  *status = st;
}

HU_CHILD_SIDE void hu_child_exec(const child_start_record* rec) {
  if (rec->own_group) setpgid(0, 0);
  // The parent's handler would run its exit routine in the child: restore the defaults while
  // the handled signals are still blocked, and unblock them only just before the exec. A signal
  // that the driver left ignored stays ignored.
  for (const int sig : HU_HANDLED_SIGNALS) {
    struct sigaction current {};
    if (sigaction(sig, nullptr, &current) == 0 && current.sa_handler == hu_on_signal) {
      std::signal(sig, SIG_DFL);
    }
  }
  const mode_t old_mask = umask(077);
  const char* failed = nullptr;
  if (rec->out_file && !redirect(rec->out_file, STDOUT_FILENO)) failed = rec->out_file;
  if (!failed && rec->err_file) {
    if (rec->out_file && std::strcmp(rec->out_file, rec->err_file) == 0) {
      if (dup2(STDOUT_FILENO, STDERR_FILENO) < 0) failed = rec->err_file;
    } else if (!redirect(rec->err_file, STDERR_FILENO)) {
      failed = rec->err_file;
    }
  }
  if (failed) {
    du_report(DU_REPORT_CONTINUE, msg_id::unable_to_open, failed);
    _exit(1);
  }
  umask(old_mask);
  const sigset_t handled = hu_handled_signal_set();
  sigprocmask(SIG_UNBLOCK, &handled, nullptr);
  execvp(rec->program, rec->args);
  std::perror(rec->program);
  _exit(100);
}

bool hu_echo_mode_runs(echo_mode_kind mode) {
  return mode == ECHO_MODE_KIND_RUN || mode == ECHO_MODE_KIND_ECHO_RUN ||
         mode == ECHO_MODE_KIND_ECHO_SPLIT_RUN;
}

int hu_run_command(const char* tool, argvec* cmd, const char* out_file, const char* err_file,
                   run_flags flags, int slot) {
  // After a handled signal no new work starts.
  hu_exit_if_signalled();
  switch (g_echo_mode) {
    case ECHO_MODE_KIND_NONE:
    case ECHO_MODE_KIND_ARGFILE_ONLY:
    case ECHO_MODE_KIND_RUN:
      break;
    case ECHO_MODE_KIND_ECHO:
    case ECHO_MODE_KIND_ECHO_RUN:
      hu_echo_command(tool, cmd, out_file, err_file, 1);
      break;
    case ECHO_MODE_KIND_ECHO_QUOTED:
      hu_echo_command_quoted(tool, cmd, out_file, err_file);
      break;
    default:
      hu_echo_command_verbose(tool, cmd, out_file, err_file);
      break;
  }

  const char* program = cmd->items[0];
  std::string at_name;
  char* argfile_args[3] = {cmd->items[0], nullptr, nullptr};
  char* const* args = cmd->items;
  if (flags & RUN_FLAG_ARGFILE_MODE_MASK) {
    char* name = write_argfile(tool, cmd, flags);
    at_name = std::string("@") + name;
    if (g_keep_argfiles) du_free(name);  // otherwise g_temp_files holds it
    argfile_args[1] = at_name.data();
    // An empty item does not come through a response file for every reader (LLVM's tokenizer
    // drops it, and the next item would take its place): such a command keeps its vector.
    if (g_target_os_kind != TARGET_OS_KIND_NETBSD && !has_empty_item(cmd)) args = argfile_args;
  }
  if (!hu_echo_mode_runs(g_echo_mode)) return 0;

  std::fflush(stdout);
  std::fflush(stderr);
  // Until g_child_pid or the job's slot names the child, a signal could not reach it: hold them.
  // One handled before (the echo may have met a closed pipe, the flush a user's interrupt) found
  // no child to pass it on to: no child starts then.
  const sigset_t block = hu_handled_signal_set();
  sigset_t old_set;
  sigprocmask(SIG_BLOCK, &block, &old_set);
  if (g_pending_signal != 0) {
    sigprocmask(SIG_SETMASK, &old_set, nullptr);
    hu_exit_if_signalled();
  }
  char* stack = static_cast<char*>(du_malloc(k_child_stack_size));
  child_start_record rec{program, args, out_file, err_file, !reads_terminal(cmd)};
  int pid;
  if (g_use_clone) {
    // The stack grows down: the child starts at the top, aligned as the ABI wants.
    auto top = reinterpret_cast<std::uintptr_t>(stack + k_child_stack_size) & ~std::uintptr_t{15};
    pid = clone(clone_entry, reinterpret_cast<void*>(top), CLONE_VFORK | SIGCHLD, &rec);
  } else {
    pid = fork();
    if (pid == 0) hu_child_exec(&rec);
  }
  if (pid == -1) {
    const int err = errno;
    sigprocmask(SIG_SETMASK, &old_set, nullptr);
    du_report(DU_REPORT_EXIT, msg_id::cant_fork_process, std::strerror(err));
  }
  // Also on this side: after a fork the child may not have made its group yet when a signal
  // comes. (After a clone it has, and has already run the program: this then fails harmlessly.)
  if (rec.own_group) setpgid(pid, pid);
  g_child_pid = pid;
  if (g_frontend_tool && std::strcmp(g_frontend_tool, program) == 0) g_frontend_pid = pid;
  if (slot >= 0) {
    hu_slot_start(slot, pid, stack, program);
    sigprocmask(SIG_SETMASK, &old_set, nullptr);
    return 0;
  }
  sigprocmask(SIG_SETMASK, &old_set, nullptr);
  int status;
  hu_wait_child(pid, &status);
  du_free(stack);
  hu_exit_if_signalled(pid, status);
  if (status == 0) return 0;
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  if (WIFSIGNALED(status)) hu_report_killed(program, status);
  return 1;
}

int hu_run_tool_wait(const char* tool, argvec* cmd, const char* out_file, const char* err_file,
                     run_flags flags) {
  return hu_run_command(tool, cmd, out_file, err_file, flags, -1);
}
