// kvc-sup: a test-only program over the driver support library. Each sub-command drives one
// area (messages, the command runner, job slots, temporaries and signals) with real children.
#include <cstdio>
#include <cstring>

#include "kvc_sup.h"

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

int main(int argc, char** argv) {
  if (argc >= 2) {
    for (const sub_command& c : g_sub_commands) {
      if (std::strcmp(argv[1], c.name) == 0) return c.run(argc - 1, argv + 1);
    }
  }
  std::fprintf(stderr, "usage: kvc-sup emit|run|jobs|temp ...\n");
  return 2;
}
