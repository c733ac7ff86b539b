// The inputs of a pass and the linker-only arguments.
#include "options/options_inputs.h"

argvec g_source_list;
argvec g_link_inputs;
argvec g_linker_list;
argvec g_lto_plugin_options;
input_sink_fn g_input_sink = nullptr;
