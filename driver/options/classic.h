// The classic back end's data-model switches and the small fixed answers the classic steps ask
// of the option layer.
#pragma once

#include "support/argvects.h"

// The sizes of int, long and routine pointers that the data model (g_data_model) implies;
// nothing for any other model.
void opt_push_data_model_switches(argvec* cmd);
// The back end's ILP32 analysis needs options the table refuses, so its switch is never pushed
// and it never names an analysis file.
void opt_push_dtrans_ilp32_switch(argvec* cmd);
bool opt_ilp32_file_exists();
// The front-end step's status passes through unchanged.
int opt_identity_status(int status, const char* source, const char* output);
// The linker-version gate's hook: always 0.
int opt_return_zero();
// A heap copy of text for the back-end builders.
char* opt_strdup(const char* text);
