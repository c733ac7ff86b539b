// The front end's "-cc1" command of one input.
#pragma once

// The assembly output name chosen for the latest compile.
extern char* g_asm_output_name;
