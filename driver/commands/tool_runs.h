// Tool runs around a compile and a link: the trace file of a C++ compile gains
// a header that says how it was made; a link is framed by the restore of the
// saved IPO settings and the post-link tool of a byte-order link.
#pragma once

// After one compile, with its status, the source and the output file: a failed
// compile's status comes back untouched; otherwise, for a C++ compile to an
// object (or further) whose trace file (g_ti_file) can be read, the trace file
// is replaced by a copy that starts with three header lines (the command, the
// directory, the source) and the status of that replacement is the result. A C
// compile, a compile without an output and a trace file that cannot be read
// give 0.
int opt_post_compile_trace(int status, const char *source, const char *output);

// Before a link: the IPO settings saved for a compile come back (the output
// kind of "ipo-c" becomes 4 when it was 0) unless a finalisation step said
// not to. Always 0, so the link runs.
int opt_post_link_adjust();
// After a link, with its status: a failed link's status comes back untouched;
// otherwise, when a byte order was asked for ("endian"), the post-link tool
// re-processes the program and its status is the result; else 0.
int opt_run_dunselvik(int status);
