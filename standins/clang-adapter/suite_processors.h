// The suite's processors for clang 14, which knows them by none of their names: the adapter gives
// it their instruction-set features instead, as "-target-feature +<name>" in a "-cc1" or "-cc1as"
// command and as "-m<name>" in a forwarded run.
#pragma once

#include <string>
#include <string_view>
#include <vector>

// Whether clang 14 knows a processor by this name ("-target-cpu", "-march=").
bool clang_knows_cpu(std::string_view name);

// The slot of a "-target-cpu" name of the suite's processor tables: the architecture name the
// driver passes for a processor option, else a processor's own name; 0 for any other name.
int suite_processor_slot(std::string_view name);

// The driver's processor tables, built on first use; the lookups below need them.
void suite_processor_tables();

// The features that the driver's predefined macros promise for the processor in slot (its base
// and optional features), by the names clang 14 knows them by, in the table's order; features
// clang 14 does not know are left out.
std::vector<std::string> suite_processor_features(int slot);
