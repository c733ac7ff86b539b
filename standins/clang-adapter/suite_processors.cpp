// The features of the suite's processors, read from the driver's processor tables and kept to
// those clang 14 knows (cc1_target_features.inc, read from it when the adapter is built).
#include "suite_processors.h"

#include <algorithm>

#include "cc1_tables.h"
#include "glob_cpu_info_drv.h"

namespace {

constexpr std::string_view k_clang_features[] = {
#include "cc1_target_features.inc"
};

}  // namespace

bool clang_knows_cpu(std::string_view name) {
  return std::ranges::find(k_cc1_target_cpus, name) != std::ranges::end(k_cc1_target_cpus);
}

void suite_processor_tables() {
  static const bool built = [] {
    cpu_init_tables();
    cpu_build_march_map();
    return true;
  }();
  (void)built;
}

// The architecture name of a processor option's map row comes first: the driver's macros for
// "-x<name>" are that row's processor's; "-march=<name>" passes a processor's own name.
int suite_processor_slot(std::string_view name) {
  suite_processor_tables();
  for (const cpu_march_row& row : g_cpu_march_map) {
    if (row.id > 0 && name == row.march) return row.id;
  }
  const int id = cpu_processor_id(std::string(name).c_str());
  return id > 0 ? id : 0;
}

std::vector<std::string> suite_processor_features(int slot) {
  suite_processor_tables();
  std::vector<std::string> features;
  const cpu_feature_set set = cpu_processor_feature_mask(slot, true);
  for (int row = 1; row < k_cpu_feature_rows; ++row) {
    const cpu_feature_row& feature = g_cpu_feature_table[row];
    if ((set & cpu_feature_bit(row)) == 0 || feature.option_names.empty()) continue;
    const std::string& spelling = feature.option_names.front();
    if (std::ranges::find(k_clang_features, spelling) != std::ranges::end(k_clang_features)) {
      features.push_back(spelling);
    }
  }
  return features;
}
