// kvc-sup jobs [options] job...: runs jobs in parallel slots. A job is one argument: words
// separated by blanks, first optional settings (cb=N: a completion callback that returns N;
// obj=NAME: the slot's object name), then the program and its arguments. The job "wait" reaps
// one job; "steal" reaps a child behind the slots' back, so that their next wait fails; "fail"
// ends the run with an error while the jobs run. At the end every slot is drained and the ORed
// status printed. Options besides the shared ones:
// --slots=N (hu_set_slot_count), --dump (slot dump before the drain).
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "kvc_sup.h"
#include "support/argvects.h"
#include "support/jobs.h"
#include "support/report.h"
#include "support/run.h"
#include "support/signals.h"
#include "support/text.h"

namespace {

int g_callback_result[HU_MAX_SLOTS];

std::int32_t on_done(int slot) {
  std::printf("callback slot=%d obj=%s status=%d -> %d\n", slot,
              hu_slot_obj(slot) ? hu_slot_obj(slot) : "(none)", hu_slot_status(slot),
              g_callback_result[slot]);
  return g_callback_result[slot];
}

void reap_one() {
  const int slot = hu_wait_slot();
  if (slot >= 0) {
    std::printf("reaped slot=%d status=%d\n", slot, hu_slot_status(slot));
  } else {
    std::printf("reaped none\n");
  }
}

}  // namespace

int sup_jobs(int argc, char** argv) {
  sup_start();
  bool dump = false;
  int i = 1;
  for (; i < argc && std::strncmp(argv[i], "--", 2) == 0; ++i) {
    if (sup_common_option(argv[i])) continue;
    if (std::strncmp(argv[i], "--slots=", 8) == 0) {
      hu_set_slot_count(std::atoi(argv[i] + 8));
    } else if (std::strcmp(argv[i], "--dump") == 0) {
      dump = true;
    } else {
      std::fprintf(stderr, "kvc-sup jobs: unknown option %s\n", argv[i]);
      return 2;
    }
  }
  std::printf("slots=%d\n", g_slot_count);
  for (int job = 1; i < argc; ++i, ++job) {
    if (std::strcmp(argv[i], "wait") == 0) {
      reap_one();
      continue;
    }
    if (std::strcmp(argv[i], "fail") == 0) {
      std::fflush(stdout);
      du_report(DU_REPORT_EXIT, msg_id::name, "the run ends while jobs run");
    }
    if (std::strcmp(argv[i], "steal") == 0) {
      int status;
      waitpid(-1, &status, 0);
      continue;
    }
    std::istringstream words(argv[i]);
    std::vector<std::string> cmd_words;
    int callback = -1;
    std::string obj;
    for (std::string w; words >> w;) {
      if (cmd_words.empty() && w.rfind("cb=", 0) == 0) {
        callback = std::atoi(w.c_str() + 3);
      } else if (cmd_words.empty() && w.rfind("obj=", 0) == 0) {
        obj = w.substr(4);
      } else {
        cmd_words.push_back(w);
      }
    }
    int slot = hu_find_free_slot();
    if (slot < 0) {
      reap_one();
      slot = hu_find_free_slot();
    }
    argvec cmd{};
    for (const std::string& w : cmd_words) av_push(&cmd, du_strdup(w.c_str()), INPUT_KIND_ARG);
    g_job_id = job;
    std::fflush(stdout);
    hu_run_command(cmd.items[0], &cmd, nullptr, nullptr, 0, slot);
    av_free(&cmd);
    if (!obj.empty()) hu_slot_set_obj(slot, obj.c_str());
    if (callback >= 0) {
      g_callback_result[slot] = callback;
      hu_slot_set_callback(slot, on_done);
    }
    std::printf("job %d in slot=%d\n", job, slot);
  }
  std::fflush(stdout);
  if (dump) hu_dump_slots("Slots");
  const int all = hu_wait_all_slots();
  std::printf("all=%d\n", all);
  std::fflush(stdout);
  hu_exit(0);
}
