// Parallel job slots: the table of running jobs, reaping them one at a time or all at the end,
// ending them when the run ends early, and the dump that a failed wait prints.
#include <sys/wait.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>

#include "support/files.h"
#include "support/jobs.h"
#include "support/run.h"
#include "support/signals.h"
#include "support/text.h"

std::int32_t g_slot_count = HU_MAX_SLOTS;
job_signal_record g_job_signal_records[HU_MAX_SLOTS];

namespace {

// One job slot; the names are owned copies that the completion callback reads.
struct job_slot {
  std::uint8_t active = 0;
  std::int32_t id = 0;
  int pid = 0;
  std::int32_t status = 0;
  hu_slot_callback on_done = nullptr;
  char* src = nullptr;
  char* asm_name = nullptr;
  char* alt = nullptr;
  char* obj = nullptr;
  char* multisrc_src = nullptr;
  char* multisrc_clean = nullptr;
  char* driver_tempfile = nullptr;
  char* program = nullptr;  // for the report when a signal ends the job
  void* stack = nullptr;
};

job_slot g_slots[HU_MAX_SLOTS];

void set_name(char*& field, const char* name) {
  du_free(field);
  field = name ? du_strdup(name) : nullptr;
}

int first_active() {
  for (int i = 0; i < g_slot_count; ++i) {
    if (g_slots[i].active) return i;
  }
  return -1;
}

int slot_of_pid(int pid) {
  for (int i = 0; i < g_slot_count; ++i) {
    if (g_slots[i].active && g_slots[i].pid == pid) return i;
  }
  return -1;
}

// Waits for the job of a slot to end, then reaps it and forgets its pid. The wait stays open to
// signals, whose handler may have to end the job; the reaping holds them: the handler must never
// signal a pid that is no longer ours.
int reap(int slot, int* status) {
  const int pid = g_slots[slot].pid;
  siginfo_t info;
  while (waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOWAIT) != 0 && errno == EINTR) {
  }
  const sigset_t handled = hu_handled_signal_set();
  sigset_t old_set;
  sigprocmask(SIG_BLOCK, &handled, &old_set);
  int reaped;
  while ((reaped = waitpid(pid, status, 0)) == -1 && errno == EINTR) {
  }
  if (reaped == pid) {
    g_job_signal_records[slot].pid = 0;
    if (g_child_pid == pid) g_child_pid = 0;
  }
  sigprocmask(SIG_SETMASK, &old_set, nullptr);
  return reaped;
}

void release(int slot) {
  g_slots[slot].active = 0;
  du_free(g_slots[slot].stack);
  g_slots[slot].stack = nullptr;
}

const char* shown(const char* name) { return name ? name : "(none)"; }

}  // namespace

void hu_set_slot_count(int n) {
  if (n >= 1 && n <= HU_MAX_SLOTS - 1) g_slot_count = n;
  for (int i = 0; i < g_slot_count; ++i) {
    g_slots[i].active = 0;
    g_slots[i].stack = nullptr;
    g_job_signal_records[i].pid = 0;
  }
}

int hu_find_free_slot() {
  for (int i = 0; i < g_slot_count; ++i) {
    if (!g_slots[i].active) return i;
  }
  return -1;
}

void hu_slot_start(int slot, int pid, void* stack, const char* program) {
  job_slot& s = g_slots[slot];
  s.active = 1;
  s.id = g_job_id;
  s.pid = pid;
  s.stack = stack;
  set_name(s.program, program);
  g_job_signal_records[slot].frontend = pid == g_frontend_pid;
  g_job_signal_records[slot].pid = pid;
}

int hu_wait_slot() {
  if (g_slot_count <= 0) return -1;
  const int first = first_active();
  if (first < 0) return -1;
  const bool all_active = hu_find_free_slot() < 0;
  // Wait for an end without reaping: until the job is reaped the handler can still reach it, and
  // a signal that came meanwhile leaves it to the exit, which removes its partial output.
  siginfo_t info{};
  int ended;
  for (;;) {
    ended = all_active ? waitid(P_ALL, 0, &info, WEXITED | WNOWAIT)
                       : waitid(P_PID, static_cast<id_t>(g_slots[first].pid), &info,
                                WEXITED | WNOWAIT);
    if (ended == 0 || errno != EINTR) break;
    hu_exit_if_signalled();
  }
  hu_exit_if_signalled();
  int status = 0;
  int pid = ended == 0 ? info.si_pid : -1;
  const int ended_slot = pid > 0 ? slot_of_pid(pid) : -1;
  if (ended_slot >= 0) pid = reap(ended_slot, &status);
  if (pid == -1) {
    std::perror("wait exited with error");
    hu_dump_slots("Slots:");
    std::exit(1);
  }
  if (!WIFEXITED(status) && !WIFSIGNALED(status)) {
    std::fprintf(stderr, "     [ wait exited, unknown status %d ]\n", status);
    return first;
  }
  const int slot = slot_of_pid(pid);
  if (slot < 0) {
    std::fprintf(stderr, "ERROR: unable to find slot with pid %d\n", pid);
    std::exit(1);
  }
  job_slot& s = g_slots[slot];
  if (WIFSIGNALED(status)) {
    // A killed job failed whatever its follow-up step would say: report it as a synchronous
    // run does and drop the callback.
    hu_report_killed(s.program, status);
    s.status = 1;
    s.on_done = nullptr;
  } else {
    s.status = WEXITSTATUS(status);
    if (s.on_done) {
      hu_slot_callback cb = s.on_done;
      s.on_done = nullptr;
      s.status = cb(slot);
    }
  }
  release(slot);
  return slot;
}

int hu_wait_all_slots() {
  int result = 0;
  for (int slot; (slot = hu_wait_slot()) != -1;) result |= g_slots[slot].status;
  return result;
}

void hu_end_jobs() {
  bool any = false;
  for (int i = 0; i < g_slot_count; ++i) any = any || g_job_signal_records[i].pid > 0;
  if (!any) return;
  const sigset_t handled = hu_handled_signal_set();
  sigset_t old_set;
  // Held while they are terminated, so that a second signal does not interrupt the first round;
  // free while a front end spared after SIGINT is waited for, so that SIGTERM can end it.
  sigprocmask(SIG_BLOCK, &handled, &old_set);
  hu_terminate_children(g_pending_signal);
  sigprocmask(SIG_SETMASK, &old_set, nullptr);
  for (int i = 0; i < g_slot_count; ++i) {
    const int pid = g_job_signal_records[i].pid;
    if (pid <= 0) continue;
    int status = 0;
    if (reap(i, &status) != pid) continue;
    if (g_job_signal_records[i].frontend) hu_report_frontend_core(status);
    const bool ended_well = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    if (!ended_well && g_slots[i].obj != nullptr) du_remove_file(g_slots[i].obj);
    release(i);
  }
}

int hu_slot_status(int slot) { return g_slots[slot].status; }
void hu_slot_mark_active(int slot) { g_slots[slot].active = 1; }
void hu_slot_mark_free(int slot) { g_slots[slot].active = 0; }
void hu_slot_set_src(int slot, const char* name) { set_name(g_slots[slot].src, name); }
void hu_slot_set_asm(int slot, const char* name) { set_name(g_slots[slot].asm_name, name); }
void hu_slot_set_alt(int slot, const char* name) { set_name(g_slots[slot].alt, name); }
void hu_slot_set_obj(int slot, const char* name) { set_name(g_slots[slot].obj, name); }
void hu_slot_set_multisrc_src(int slot, const char* name) {
  set_name(g_slots[slot].multisrc_src, name);
}
void hu_slot_set_multisrc_clean(int slot, const char* name) {
  set_name(g_slots[slot].multisrc_clean, name);
}
void hu_slot_set_driver_tempfile(int slot, const char* name) {
  set_name(g_slots[slot].driver_tempfile, name);
}
void hu_slot_set_callback(int slot, hu_slot_callback cb) { g_slots[slot].on_done = cb; }
const char* hu_slot_src(int slot) { return g_slots[slot].src; }
const char* hu_slot_asm(int slot) { return g_slots[slot].asm_name; }
const char* hu_slot_alt(int slot) { return g_slots[slot].alt; }
const char* hu_slot_obj(int slot) { return g_slots[slot].obj; }
const char* hu_slot_multisrc_src(int slot) { return g_slots[slot].multisrc_src; }
const char* hu_slot_multisrc_clean(int slot) { return g_slots[slot].multisrc_clean; }
const char* hu_slot_driver_tempfile(int slot) { return g_slots[slot].driver_tempfile; }

void hu_dump_slot(int slot) {
  const job_slot& s = g_slots[slot];
  std::fprintf(stderr, "%d:  active=%s; pid=%d; status=%d\n", slot, s.active ? "T" : "F", s.pid,
               s.status);
  if (!s.active) return;
  std::fprintf(stderr,
               "    src=%s\n    asm=%s\n    alt=%s\n    obj=%s\n    multisrc_src=%s\n"
               "    multisrc_clean=%s\n    driver_tempfile=%s\n",
               shown(s.src), shown(s.asm_name), shown(s.alt), shown(s.obj),
               shown(s.multisrc_src), shown(s.multisrc_clean), shown(s.driver_tempfile));
}

void hu_dump_slots(const char* title) {
  std::fprintf(stderr, "%s:\n", title);
  for (int i = 0; i < g_slot_count; ++i) hu_dump_slot(i);
  std::fputc('\n', stderr);
}
