// The assembler that turns a compile's assembly into an object: the target's own, the GNU
// assembler, or the front end's integrated assembler. Only the choice is kept here; the steps are
// command builders, and td_install_assembler (commands/assemble.h) puts the chosen one
// into g_post_compile_step.
#pragma once

#include <cstdint>

enum assembler_kind : int32_t {
  ASSEMBLER_KIND_TARGET = 0,  // the target set-up's step, until a choice is made
  ASSEMBLER_KIND_GNU = 1,
  ASSEMBLER_KIND_INTEGRATED = 2,
};

// The assembler chosen for the current pass; the target set-up starts it at the target's own.
extern assembler_kind g_assembler_choice;

// With a non-zero flag the GNU assembler is chosen; with 0 the integrated assembler, unless
// "fintegrated-as" was switched off (not given counts as on), which leaves the choice as it is.
void td_select_assembler(int flag);
