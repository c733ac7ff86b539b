// The inputs of a pass and the linker-only arguments: filled by the input classification of the
// command line and by option handlers, read by the target set-up, the builders and the link.
#pragma once

#include "support/argvects.h"

extern argvec g_source_list;  // sources to compile; tag = place of the placeholder in g_link_inputs
extern argvec g_link_inputs;  // objects, libraries and one "EmPtY" placeholder per source
extern argvec g_linker_list;  // linker-only arguments ("-def:" + module-definition file)
// Options for the linker's link-time optimiser, settled by option finalisation.
extern argvec g_lto_plugin_options;

// Registers an input that an option handler names and counts it among the command line's
// inputs; the input classification installs it when the driver starts.
using input_sink_fn = void (*)(const char* path, input_kind kind);
extern input_sink_fn g_input_sink;
