// The assemble steps: the command that turns one assembly file into one object, with the GNU
// assembler, the front end's integrated assembler or the Windows target's macro assembler, and the installation of the step that the
// pass's assembler choice names.
#pragma once

#include <cstdint>

#include "support/argvects.h"

// The input being assembled is read from standard input (kind 20): the steps then name no
// assembly file. The compile loop sets it around the step of such an input.
extern uint8_t g_asm_from_stdin;

// The steps share the post-compile step's signature: (main source or null, assembly file, object
// file) -> the assembler's exit status. Each builds its command, runs it and waits for it.
int td_assemble_gnu_as(const char* source, const char* asm_file, const char* obj);
int td_assemble_integrated(const char* source, const char* asm_file, const char* obj);
// The assembler options ("-Wa," and "-Xassembler" items) that the integrated assembler
// understands, onto cmd in its own spelling, as clang maps them ("--noexecstack" becomes
// "-mnoexecstack", "--fatal-warnings" "-massembler-fatal-warnings", "-gdwarf-4" a debug-info
// request with DWARF 4...); the items it has no spelling for onto ignored when that is given.
void td_push_integrated_asm_options(argvec* cmd, argvec* ignored);
// The macro assembler of a Windows target: the tool, its flag words, "/Fo" + the object, the
// "Qoption a" items and the assembly file, which it always names.
int td_assemble_masm(const char* source, const char* asm_file, const char* obj);

// Stores the step of g_assembler_choice in g_post_compile_step: GNU as, the integrated assembler,
// or the target's own (GNU as on Linux, the macro assembler on Windows). Option
// finalisation calls it once per pass; a later td_select_assembler must be followed by it.
void td_install_assembler();
