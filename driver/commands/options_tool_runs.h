// Tool runs around a compile: the trace file of a C++ compile gains a header
// that says how it was made.
#pragma once

// After one compile, with its status, the source and the output file: a failed
// compile's status comes back untouched; otherwise, for a C++ compile to an
// object (or further) whose trace file (g_ti_file) can be read, the trace file
// is replaced by a copy that starts with three header lines (the command, the
// directory, the source) and the status of that replacement is the result. A C
// compile, a compile without an output and a trace file that cannot be read
// give 0.
int opt_post_compile_trace(int status, const char *source, const char *output);
