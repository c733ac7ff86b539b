// The front end's "-cc1" command of one input.
#include "commands/driver_cc1.h"

char* g_asm_output_name = nullptr;
