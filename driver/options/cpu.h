// Processor and architecture options: the processor choices and feature lists that their
// handlers collect for option finalisation and the command builders, and the small routines that
// later steps use to ask which processor was chosen.
#pragma once

#include <cstdint>

#include "options/options.h"
#include "support/argvects.h"

// The processor choice variables of the registry (variables.def): g_cpu_x_name,
// g_cpu_march_name, g_cpu_tune_id, g_cpu_ax_list, g_cpu_feature_options, g_ax_as_mauto_arch,
// g_embedded_target_spelling, g_skip_registry_libs, g_tarq_hw_mul, g_tarq_hw_mulx.

// Soft-core and MCU target choice: value 1 the MCU target, 2 and 4 the soft-core revisions. Not a
// registry variable: the prescan sets it before the option loop resets the option variables.
extern uint32_t g_embedded_target_flags;
constexpr uint32_t k_embedded_mcu = 1;
constexpr uint32_t k_embedded_softcore_r1 = 2;
constexpr uint32_t k_embedded_softcore_r2 = 4;
// The generic 32-bit code path is selected ("-mkv32", the MCU target, "-march=i386").
extern uint8_t g_cpu_generic32;

// The LLVM target-feature spellings: slot 0 empty, slots 1..176 one name each. A row refers to
// a feature by its slot ("mhw-mul" 175, "mhw-mulx" 176).
constexpr int k_llvm_feature_slots = 177;
extern const char* const g_llvm_feature_table[k_llvm_feature_slots];
// The slot of a feature name (exact, case-sensitive), 0 for none.
int opt_llvm_feature_slot(const char* name);

// Sets a feature in a "+name"/"-name" list: every item of the opposite form goes, then the new
// form is appended (an equal item stays, so setting a form twice lists it twice).
void opt_set_feature(argvec* list, const char* name, bool enable);
// Stores an accepted code-path processor: list mode appends it to g_cpu_ax_list (the LLVM
// family its architecture name, nothing for none), single mode makes it g_cpu_x_name.
void opt_set_code_path_cpu(const char* name, bool list_mode);
// Classic-family feature option s ("m" + value, or "mkv32") with the spelling variable it
// overrides; the handler status.
option_handler_status opt_m_option_classic(const char* s, char** spelling_var);
// The processor id of the velmoricpro row of the processor tables.
constexpr int k_velmoricpro_id = 3;
// The old processor option's code (opt_m386) goes with a velmoricpro code path: the target's
// default (1), velmoricpro (5) or a later processor (6).
bool opt_m386_fits_velmoricpro();
// The velmoricpro code path implies the "tpp6" tuning unless an old processor option chose
// otherwise; true when it warned.
bool opt_check_tpp6(int code);

// CPU-name routines.
bool opt_selected_cpu_is(int code);
bool opt_ax_list_has_cpu(int code);
const char* opt_movbe_cpu_name();
// The processor name for a host instruction-set level (one bit, as the host probe reports it),
// or null when the level has no name; its processor id, 0 when there is no name.
const char* opt_host_cpu_name(int level);
int opt_host_cpu_id(int level);

// Handlers of the processor and architecture rows.
option_handler_status opt_h_code_path(const char* value, int row);
option_handler_status opt_h_march(const char* value, int row);
option_handler_status opt_h_embedded_target(const char* value, int row);
option_handler_status opt_h_mcu(const char* value, int row);
option_handler_status opt_h_mkv32(const char* value, int row);
option_handler_status opt_h_m(const char* value, int row);
option_handler_status opt_h_apx_features(const char* value, int row);
option_handler_status opt_h_mapxf(const char* value, int row);
option_handler_status opt_h_hw_mul(const char* value, int row);
option_handler_status opt_h_custom_fpu_cfg(const char* value, int row);
option_handler_status opt_h_emit_class_debug(const char* value, int row);
option_handler_status opt_h_param(const char* value, int row);
