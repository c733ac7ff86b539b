// The classic back end's switches: what its command line says about the link it takes part in.
#pragma once

#include <cstdint>

#include "support/argvects.h"

// Back-end code-generation keywords, "name=value" each, that finalisation settles.
extern argvec g_codegen_options;
// How the stack protector's runtime is linked: 1 nothing, 2 the C library's, 3 the C library's with
// its guard variable, 4 "libssp.a"; 0 while no protector was asked.
extern int32_t g_stack_protector_kind;
// An optimisation report needs debug information that is not on.
extern uint8_t g_report_needs_debug;

// The name the link is known by: the first object or other file of g_link_inputs ("-loffload"
// for an offload-only link), else the first item, the module-definition file or "-loffload".
const char* drv_first_link_input_name();
