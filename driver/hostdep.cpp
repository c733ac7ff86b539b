// Host-dependent set-up: driver-wide defaults, the global argument vectors and the program
// name shown in front of the driver's messages.
#include "hostdep.h"

#include "argvects.h"
#include "drvutils.h"
#include "hostutil_run.h"

const char* g_frontend_tool = nullptr;

void hd_init_global_vectors() {
  av_init(&g_temp_files);
  av_init(&g_temp_dirs);
}

void hd_free_global_vectors() {
  av_free(&g_temp_files);
  av_free(&g_temp_dirs);
}

void hd_driver_defaults() {
  hd_init_global_vectors();
  g_temp_subdir = du_random_temp_name();
}

char* hd_program_name_for_messages(int option_form) {
  (void)option_form;  // the two forms differ only for next-generation runs, not known yet
  const char* name = du_program_name();
  return du_strdup(name ? name : "");
}
