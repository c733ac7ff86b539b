// The target's say in other tools' command lines: the switches of the classic front end and code
// generator that differ between a Windows and a Linux target, and the libraries that "-lm" and
// "-lc" stand for.
#pragma once

#include "options/inputs.h"
#include "support/argvects.h"

// "-_p" for a Windows target; nothing for Linux. The classic front end's command takes it unless
// g_code_output_mode is 1.
void td_push_fe_p_switch(argvec* cmd);
// The read-only strings switch of the code generator: on a Windows target always, set to TRUE
// when g_code_output_mode is 3; on a Linux target only "FALSE", for "fwritable-strings".
void td_push_read_only_strings_switch(argvec* cmd);
// "-mGLOB_split_functions=1" for "fnsplit" 1, any "fnsplit" value above 0 on a 32-bit Windows
// target, or "freorder-blocks-and-partition".
void td_push_split_functions_switch(argvec* cmd);

// The link items of "-lm" and "-lc": a library-directory option (none on Linux) and the library
// option. A Windows target has no such libraries; asking is an internal error.
using td_default_lib = link_lib_items;
td_default_lib td_default_libm();
td_default_lib td_default_libc();
