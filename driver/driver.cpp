// Driver entry and start-up, and the clean-up that runs when the driver process ends.
#include "driver.h"

#include <cstdio>
#include <cstdlib>

#include "argvects.h"
#include "drvutils.h"
#include "drvutils_report.h"
#include "hostdep.h"
#include "hostutil.h"
#include "hostutil_run.h"

void drv_exit_cleanup() {
  du_remove_temp_files();
  av_push(&g_temp_dirs, g_temp_dir, INPUT_KIND_OTHER_FILE);
  du_remove_temp_dirs();
  hd_free_global_vectors();
}

void drv_start_up(const char* argv0) {
  static char stderr_buffer[8192];
  std::setvbuf(stderr, stderr_buffer, _IOLBF, sizeof stderr_buffer);
  g_program_name = hu_derive_name(argv0, "", false, -1);  // base name, suffix kept
  hd_driver_defaults();
  std::atexit(drv_exit_cleanup);
  hu_install_signal_handlers();
}

int drv_main(int argc, char** argv) {
  (void)argc;
  drv_start_up(argv[0]);

  // Nothing past the start-up exists yet: the driver ends as it does for a run without inputs.
  char* name = hd_program_name_for_messages(1);
  du_cmdline_error(msg_id::no_files_specified, name, "-");
}
