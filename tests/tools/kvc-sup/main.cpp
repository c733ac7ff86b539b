// kvc-sup: a test-only program over the driver support library. Each sub-command drives one
// area (messages, the command runner, job slots, temporaries and signals) with real children.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "driver.h"
#include "kvc_sup.h"
#include "support/run.h"
#include "support/state.h"
#include "support/temp.h"
#include "support/text.h"
#include "toolchain/host_setup.h"

namespace {
struct sub_command {
  const char* name;
  int (*run)(int argc, char** argv);
};

const sub_command g_sub_commands[] = {
    {"emit", sup_emit},
    {"run", sup_run},
    {"jobs", sup_jobs},
    {"temp", sup_temp},
};
}  // namespace

void sup_start() { drv_start_up("kvc-sup"); }

bool sup_common_option(const char* arg) {
  // The name passed in includes its "=", so the result points at the text after it. "--name="
  // alone yields an empty string, not null, and still counts as a match.
  auto value = [arg](const char* name) -> const char* {
    const std::size_t n = std::strlen(name);
    return std::strncmp(arg, name, n) == 0 ? arg + n : nullptr;
  };
  if (const char* v = value("--echo=")) {
    // Base 0 lets the number be written in decimal, in hex with 0x or in octal with a leading 0;
    // text that is no number gives 0.
    g_echo_mode = static_cast<echo_mode_kind>(std::strtoul(v, nullptr, 0));
  } else if (std::strcmp(arg, "--fork") == 0) {
    g_use_clone = 0;
  } else if (const char* v = value("--name=")) {
    g_program_name = du_strdup(v);
  } else if (std::strcmp(arg, "--keep") == 0) {
    g_keep_temps = 1;
  } else if (const char* v = value("--subdir=")) {
    g_temp_subdir = du_strdup(v);
  } else if (const char* v = value("--override=")) {
    g_temp_dir_override = du_strdup(v);
  } else if (const char* v = value("--frontend=")) {
    g_frontend_tool = du_strdup(v);
  } else {
    // Nothing has been changed at this point, so the caller can go on to compare the argument with
    // its own options.
    return false;
  }
  return true;
}

int main(int argc, char** argv) {
  if (argc >= 2) {
    for (const sub_command& c : g_sub_commands) {
      // Shifting by one makes the sub-command's options start at index 1: "kvc-sup run --fork
      // prog" arrives as argc 3 with argv[1] "--fork".
      if (std::strcmp(argv[1], c.name) == 0) return c.run(argc - 1, argv + 1);
    }
  }
  std::fprintf(stderr, "usage: kvc-sup emit|run|jobs|temp ...\n");
  return 2;
}
