// Pass-through options: the arguments given for one tool ("Qoption", "Xclang"), added to that
// tool's command line, and the options copied for the GNU warning pass-through.
#pragma once

#include "support/argvects.h"

extern argvec g_tool_options_asm;
extern argvec g_tool_options_cpp;
extern argvec g_tool_options_frontend;
extern argvec g_tool_options_basicblk;
extern argvec g_tool_options_kap;
// The options of the "W" and "R" families in command-line order (the option loop fills it and
// empties it when it starts): they go on to the front end.
extern argvec g_gnu_warning_options;
