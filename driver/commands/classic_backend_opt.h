// The classic back end's optimisation and code-generation switches: the middle section of its
// main switch list.
#pragma once

#include "support/argvects.h"

// The whole section, in command-line order.
void drv_push_be_opt_switches(argvec* cmd);

// Groups of the section.
// The x87 control word of "pc" and "rcd"; "rcd" switches float-to-int conversion to truncation
// on the first command of a pass only.
void drv_push_fpsetmask_switches(argvec* cmd);
void drv_push_uarch_tuning_switch(argvec* cmd);
void drv_push_cpu_switches(argvec* cmd);
void drv_push_inline_switches(argvec* cmd);
void drv_push_opt_level_switch(argvec* cmd);
void drv_push_vectorizer_switches(argvec* cmd);
void drv_push_math_lib_switches(argvec* cmd);
