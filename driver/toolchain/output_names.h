// Output names that depend on the target: the default link output and its map and diagnostics
// files, where a "-o" name goes for the last phase, the preprocessed output, the error for
// several sources that one output name cannot serve, the host preprocessor's switch and the shown
// name of a source.
#pragma once

#include <cstdint>

#include "support/argvects.h"

// Set by the driver core when "-o -" asks for assembly on standard output: no listing file.
extern uint8_t g_asm_to_stdout;

// New string: the output that an output-name option names for one source. A directory kind
// gives the value followed by the source's base name with its suffix replaced; any other kind
// the value itself, with the suffix appended when it has none. The suffix counts only while
// g_suffix_on_derived_names is set.
char* drv_output_name(const char* value, const char* source, const char* suffix, int kind);

// New strings: the link output for the main input, its map file and the diagnostics file.
char* td_default_output_name(const char* source);
char* td_map_file_name(const char* output);
char* td_diag_file_name(const char* source);

// On a Linux target, moves the "-o" name to the output of a last phase that stops before the
// link; for a link, a named output becomes a file name. A Windows target keeps every name.
void td_settle_output_names();

// New string or null (standard output): the preprocessed output of a source, the same for the
// front end and the host preprocessor. Preprocessing to a file, or keeping temporaries, names the
// phase's output or the source's base name with ".i"; a dependency or "-E" run only the phase's
// output.
char* drv_preprocess_output_name(const char* path, input_kind kind);

// The host preprocessor's switch for a preprocessing last phase: "-P" (no line markers) with
// "EP", and on a Linux target also when preprocessing to a file; "-E" otherwise.
const char* td_preprocess_flag(int32_t last_phase);
// Shows the name of the source about to be compiled ("i_show_filename"): an "echo" line on
// standard error in the echo modes that show commands, then the name itself in the modes that run
// them, on standard output for a Windows target's phases after preprocessing (but phase 8), else
// on standard error.
void td_echo_command(const char* name);

// Several sources with one output name: a command-line error, status 1.
[[noreturn]] void td_error_multiple_sources(const char* word);
