// The classic back end's switches: what its command line says about the link it takes part in.
#pragma once

// The name the link is known by: the first object or other file of g_link_inputs ("-loffload"
// for an offload-only link), else the first item, the module-definition file or "-loffload".
const char* drv_first_link_input_name();
