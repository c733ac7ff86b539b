// Pass-through options: the arguments given for one tool ("Qoption", "Xclang"), added to that
// tool's command line.
#pragma once

#include "support/argvects.h"

extern argvec g_tool_options_asm;
extern argvec g_tool_options_cpp;
extern argvec g_tool_options_frontend;
extern argvec g_tool_options_basicblk;
extern argvec g_tool_options_kap;
