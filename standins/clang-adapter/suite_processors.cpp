// The features of the suite's processors, read from the driver's processor tables and kept to
// those clang 14 knows (cc1_target_features.inc, read from it when the adapter is built).
#include "suite_processors.h"

#include <algorithm>

#include "glob_cpu_info_drv.h"

namespace {

constexpr std::string_view k_clang_features[] = {
#include "cc1_target_features.inc"
};

// The processor slot of a name, as the driver resolves it: the architecture name of a processor
// option's map row first (the driver's macros for "-x<name>" are that row's processor's), then a
// processor's own name ("-march=<name>").
int processor_slot(std::string_view name) {
  cpu_init_tables();
  cpu_build_march_map();
  for (const cpu_march_row& row : g_cpu_march_map) {
    if (row.id > 0 && name == row.march) return row.id;
  }
  const int id = cpu_processor_id(std::string(name).c_str());
  return id > 0 ? id : 0;
}

}  // namespace

std::vector<std::string> suite_processor_features(std::string_view name) {
  std::vector<std::string> features;
  const int slot = processor_slot(name);
  if (slot == 0) return features;
  // Base and optional features, the set whose macros the driver defines for the processor.
  const cpu_feature_set set = cpu_processor_feature_mask(slot, true);
  for (int row = 1; row < k_cpu_feature_rows; ++row) {
    const cpu_feature_row& feature = g_cpu_feature_table[row];
    if ((set & cpu_feature_bit(row)) == 0 || feature.option_names.empty()) continue;
    const std::string& spelling = feature.option_names.front();
    if (std::ranges::find(k_clang_features, spelling) != std::ranges::end(k_clang_features)) {
      features.push_back("+" + spelling);
    }
  }
  return features;
}
