// kvc-sup run [options] [--] program args...: one command through the runner; prints the
// runner's result. Options besides the shared ones: --flags=N (run flags), --out=FILE,
// --err=FILE, --tool=NAME, --keep-argfiles, --job-id=N (per-job argument-file names), --netbsd,
// --device-objects=STATE (a device-objects run in that pass state), --triple=TEXT.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "kvc_sup.h"
#include "pipeline/pass.h"
#include "support/argvects.h"
#include "support/run.h"
#include "support/signals.h"
#include "support/state.h"
#include "support/text.h"

int sup_run(int argc, char** argv) {
  // Comes before the option loop, because several options write straight into the library's
  // globals.
  sup_start();
  run_flags flags = 0;
  const char* out_file = nullptr;
  const char* err_file = nullptr;
  const char* tool = nullptr;
  int i = 1;
  // Stops at the first argument without a leading "--", so the program keeps its own options: in
  // "run --flags=1 prog --out=x", "--out=x" goes to prog.
  for (; i < argc && std::strncmp(argv[i], "--", 2) == 0; ++i) {
    const char* a = argv[i];
    // Tested before the other options, or it would be rejected as unknown. Skipping it lets a
    // program name that itself begins with "--" follow.
    if (std::strcmp(a, "--") == 0) {
      ++i;
      break;
    }
    if (sup_common_option(a)) continue;
    if (std::strncmp(a, "--flags=", 8) == 0) {
      flags = static_cast<run_flags>(std::strtoul(a + 8, nullptr, 0));
    } else if (std::strncmp(a, "--out=", 6) == 0) {
      out_file = a + 6;
    } else if (std::strncmp(a, "--err=", 6) == 0) {
      err_file = a + 6;
    } else if (std::strncmp(a, "--tool=", 7) == 0) {
      tool = a + 7;
    } else if (std::strcmp(a, "--keep-argfiles") == 0) {
      g_keep_argfiles = 1;
    } else if (std::strncmp(a, "--job-id=", 9) == 0) {
      // The number takes effect together with this switch, so one option sets both.
      g_per_job_argfiles = 1;
      g_job_id = std::atoi(a + 9);
    } else if (std::strcmp(a, "--netbsd") == 0) {
      g_target_os_kind = TARGET_OS_KIND_NETBSD;
    } else if (std::strncmp(a, "--device-objects=", 17) == 0) {
      g_naming_offload_mode = OFFLOAD_MODE_KIND_DEVICE_OBJECTS;
      g_naming_pass_state = std::atoi(a + 17);
    } else if (std::strncmp(a, "--triple=", 9) == 0) {
      g_target.text = du_strdup(a + 9);
    } else {
      std::fprintf(stderr, "kvc-sup run: unknown option %s\n", a);
      return 2;
    }
  }
  // Also catches a "--" with nothing after it. Past this check the command has at least one item,
  // which the use of items[0] below relies on.
  if (i >= argc) {
    std::fprintf(stderr, "kvc-sup run: no program\n");
    return 2;
  }
  argvec cmd{};
  for (; i < argc; ++i) av_push(&cmd, argv[i], INPUT_KIND_ARG);
  // Without --tool the program's own path serves as the tool name; the output files stay null
  // unless given.
  const int result = hu_run_tool_wait(tool ? tool : cmd.items[0], &cmd, out_file, err_file, flags);
  std::printf("result=%d\n", result);
  std::fflush(stdout);
  av_free(&cmd);
  // The exit status is 0 whatever the command returned; a test reads the outcome from the printed
  // result.
  hu_exit(0);
}
