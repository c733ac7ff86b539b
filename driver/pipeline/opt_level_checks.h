// The optimisation level of a pass with the defaults it implies, the unroll settings, the option
// conflicts, switching optimisation off, the removal of "-emit-llvm" from tool-option lists and
// the symbol search in a library.
#pragma once

#include <cstdint>

#include "commands/fragments.h"
#include "support/argvects.h"

// What the optimisation level implies for the options the user did not give. A byte field of 255
// leaves its option alone.
struct opt_level_template {
  uint8_t ip = 255;
  uint8_t ieee_fp = 1;
  uint8_t float_store = 255;
  uint8_t implied = 255;
  uint8_t builtin = 255;
  uint8_t omit_frame_pointer = 255;
  uint8_t function_sections = 255;
  int32_t code_output_mode = 0;
  int32_t size_level = 0;
  int32_t hlo = 0;
};
extern opt_level_template g_opt_level_template;

// Memory optimisations were asked for.
extern uint8_t g_memory_opts;

// Settles opt_O, the LLVM level, g_opt_level_given, the default code-path processor and
// g_opt_level_template.
void drv_settle_opt_level();
// Classic family: the unroll count against the level and the size setting.
void drv_settle_unroll();
// Reports the option combinations that conflict and adjusts what can be adjusted; a conflict
// that is an error ends the run with status 1.
void drv_check_option_conflicts();
// Options other than "O" ask for optimisation.
bool drv_optimization_implied();
// Switches optimisation off (O0 and everything it implies).
void drv_disable_optimization();
// Removes every "-emit-llvm" from a tool-option list, with a warning for each.
void drv_drop_emit_llvm(argvec* list);
// Exit status of grep on the library's listing of defined symbols: 0 when the file defines the
// symbol.
int drv_nm_has_symbol(const char* file, const char* symbol);
