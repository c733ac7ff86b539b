// The assembler choice of a pass.
#include "toolchain/assembler_choice.h"

#include "options/options.h"

// Keeps the assembler chosen for a pass; a non-zero flag outranks the integrated-assembler option,
// and with neither the earlier choice stays.
assembler_kind g_assembler_choice = ASSEMBLER_KIND_TARGET;

void td_select_assembler(int flag) {
  if (flag != 0) {
    g_assembler_choice = ASSEMBLER_KIND_GNU;
  } else if (opt_fintegrated_as != 0) {
    g_assembler_choice = ASSEMBLER_KIND_INTEGRATED;
  }
}
