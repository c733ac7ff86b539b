// Unit tests of the exit hook: without an installed routine a run ends as a plain exit with its
// status; with one, every way the lower support files end a run goes through it.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#include "support/exit.h"
#include "support/messages.h"
#include "support/report.h"

namespace {

// Routines that show they were called with the status: one ends the run with another status,
// the other returns.
void end_other(int status) {
  std::fprintf(stderr, "routine %d\n", status);
  std::_Exit(status + 40);
}
void come_back(int status) { std::fprintf(stderr, "returned %d\n", status); }

// Keeps the hook as it was once the test ends.
class ExitHook : public ::testing::Test {
 protected:
  void TearDown() override { g_exit_hook = saved_; }
  const exit_hook_fn saved_ = g_exit_hook;
};

TEST_F(ExitHook, WithoutARoutineThePlainExitRunsTheExitHandlers) {
  g_exit_hook = nullptr;
  EXPECT_EXIT(
      {
        std::atexit([] { std::fputs("handlers ran\n", stderr); });
        du_exit(3);
      },
      testing::ExitedWithCode(3), "handlers ran");
}

TEST_F(ExitHook, ARoutineThatReturnsStillEndsTheRunWithTheStatus) {
  g_exit_hook = come_back;
  EXPECT_EXIT(du_exit(6), testing::ExitedWithCode(6), "returned 6");
}

TEST_F(ExitHook, ReportsAndMessagesEndTheRunThroughTheRoutine) {
  g_exit_hook = end_other;
  msg_record rec;
  const struct {
    const char* what;
    void (*end)();
  } cases[] = {
      {"report", [] { du_report(DU_REPORT_EXIT, msg_id::name, "x"); }},
      {"command-line error", [] { du_cmdline_error(msg_id::name, "x"); }},
      {"internal error", [] { du_assert_failed("here", 1); }},
      {"out of memory", [] { du_out_of_memory("here", 1); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EXIT(c.end(), testing::ExitedWithCode(41), "routine 1");
  }
  EXPECT_EXIT(msg_record_at(g_msg_count, rec), testing::ExitedWithCode(41), "routine 1");
}

}  // namespace
