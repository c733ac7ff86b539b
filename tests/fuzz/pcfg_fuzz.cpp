// Fuzz target: the platform-configuration reader over one file, then the expansion of every
// definition it read, with the option table registered so that conditions test real options.
#include <string>
#include <vector>

#include "fuzz_driver.h"
#include "options/options.h"
#include "toolchain/platform_config.h"

namespace {

std::string g_path;

void load_and_expand() {
  pcfg_load(g_path.c_str(), g_option_table, g_option_count, 1);
  std::vector<std::string> names;
  for (const pcfg_def* d = g_pcfg_defs; d != nullptr; d = d->next) names.push_back(d->name);
  for (const std::string& name : names) pcfg_expand(name.c_str());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz_start_driver();
  g_path = fuzz_write_input(data, size, "input.env");
  pcfg_free_all();
  fuzz_run(load_and_expand);
  return 0;
}
