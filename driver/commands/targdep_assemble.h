// The assemble steps: the command that turns one assembly file into one object, with the GNU
// assembler or the front end's integrated assembler, and the installation of the step that the
// pass's assembler choice names.
#pragma once

#include <cstdint>

// The input being assembled is read from standard input (kind 20): the steps then name no
// assembly file. The compile loop sets it around the step of such an input.
extern uint8_t g_asm_from_stdin;

// The steps share the post-compile step's signature: (main source or null, assembly file, object
// file) -> the assembler's exit status. Each builds its command, runs it and waits for it.
int td_assemble_gnu_as(const char* source, const char* asm_file, const char* obj);
int td_assemble_integrated(const char* source, const char* asm_file, const char* obj);

// Stores the step of g_assembler_choice in g_post_compile_step: GNU as, the integrated assembler,
// or the target's own (GNU as on Linux; none yet on a Windows target, whose macro assembler step
// is not built, so the compile loop's check of a missing step stops such a run). Option
// finalisation calls it once per pass; a later td_select_assembler must be followed by it.
void td_install_assembler();
