// Pass-through options: the per-tool argument lists and the GNU warning options.
#include "options/options_passthrough.h"

argvec g_tool_options_asm;
argvec g_tool_options_cpp;
argvec g_tool_options_frontend;
argvec g_tool_options_basicblk;
argvec g_tool_options_kap;
argvec g_gnu_warning_options;
