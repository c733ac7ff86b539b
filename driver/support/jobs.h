// Parallel job slots: the table of running jobs with the files each one makes, reaping them one at
// a time or all at the end, ending them when the run ends early, and the dump that a failed wait
// prints.
#pragma once

#include <csignal>
#include <cstdint>


// Parallel job slots.
constexpr int HU_MAX_SLOTS = 512;
using hu_slot_callback = std::int32_t (*)(int slot);
extern std::int32_t g_slot_count;  // usable slots 0 .. g_slot_count-1; initial 512

// What the signal handler reads of the job in a slot. The slot code sets it when the job starts and
// clears it when the job is reaped, both with the handled signals held.
struct job_signal_record {
  volatile std::sig_atomic_t pid;       // 0: no unreaped job
  volatile std::sig_atomic_t frontend;  // the job runs the front end
};
extern job_signal_record g_job_signal_records[HU_MAX_SLOTS];

void hu_set_slot_count(int n);
int hu_find_free_slot();
int hu_wait_slot();
int hu_wait_all_slots();
// The run ends while jobs run (hu_exit): each gets SIGTERM, a grace period and SIGKILL as the
// signal handler gives them (after SIGINT a front end is waited for instead), is reaped, and the
// object of one that did not end with status 0 is removed: it is partial.
void hu_end_jobs();
int hu_slot_status(int slot);
void hu_slot_mark_active(int slot);
void hu_slot_mark_free(int slot);
// The runner's record of a job it started in the slot (marks it active); called with the handled
// signals held, right after g_frontend_pid was set when the job is the front end.
void hu_slot_start(int slot, int pid, void* stack, const char* program);
void hu_slot_set_src(int slot, const char* name);
void hu_slot_set_asm(int slot, const char* name);
void hu_slot_set_alt(int slot, const char* name);
void hu_slot_set_obj(int slot, const char* name);
void hu_slot_set_multisrc_src(int slot, const char* name);
void hu_slot_set_multisrc_clean(int slot, const char* name);
void hu_slot_set_driver_tempfile(int slot, const char* name);
void hu_slot_set_callback(int slot, hu_slot_callback cb);
const char* hu_slot_src(int slot);
const char* hu_slot_asm(int slot);
const char* hu_slot_alt(int slot);
const char* hu_slot_obj(int slot);
const char* hu_slot_multisrc_src(int slot);
const char* hu_slot_multisrc_clean(int slot);
const char* hu_slot_driver_tempfile(int slot);
void hu_dump_slots(const char* title);
void hu_dump_slot(int slot);
