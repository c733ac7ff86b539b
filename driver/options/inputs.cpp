// The inputs of a pass and the linker-only arguments.
#include "options/inputs.h"

argvec g_source_list;
argvec g_link_inputs;
argvec g_linker_list;
argvec g_lto_plugin_options;
uint8_t g_linker_option_given = 0;
uint32_t g_input_count = 0;
input_sink_fn g_input_sink = nullptr;
library_note_fn g_library_bundle_check = nullptr;
default_lib_fn g_default_libm = nullptr;
default_lib_fn g_default_libc = nullptr;
