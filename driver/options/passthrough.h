// Pass-through options: the arguments given for one tool ("Qoption", "Xclang", "Wa,"), added to
// that tool's command line, and the options copied for the GNU warning pass-through. The tool
// lists are option variables, reset with the others: g_tool_options_asm, g_tool_options_cpp,
// g_tool_options_frontend, g_tool_options_basicblk, g_tool_options_kap and, for the classic
// compiler, g_classic_be_options.
#pragma once

#include "options/options.h"

// The options of the "W" and "R" families in command-line order (the option loop fills it and
// empties it when it starts): they go on to the front end.
extern argvec g_gnu_warning_options;

// The tool letter of a "word,rest" value ("as,-x" gives 'a' and "-x"); 0 for an unknown word.
// The host description installs it when the driver starts.
using tool_letter_fn = void (*)(const char* text, char* letter, const char** rest);
extern tool_letter_fn g_tool_letter;
