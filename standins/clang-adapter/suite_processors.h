// The suite's processors in a "-cc1" or "-cc1as" command: clang 14 knows them by none of their
// names, so the adapter gives it their instruction-set features instead.
#pragma once

#include <string>
#include <string_view>
#include <vector>

// For a "-target-cpu" name of the suite's processor tables (an architecture name the driver
// passes for a processor option, else a processor's name), the features its predefined macros
// promise, as "+name" items that clang 14 takes after "-target-feature". Empty for any other name.
std::vector<std::string> suite_processor_features(std::string_view name);
