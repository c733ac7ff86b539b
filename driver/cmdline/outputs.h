// The options that name a file the run writes, and the check that none of those files is one of
// the inputs: writing it would destroy that input.
#pragma once

#include <vector>

#include "options/options.h"
#include "support/argvects.h"

// Whether a row's value names a file the run writes: "-o", "Fo", "Fa" and "MF".
bool cmdl_row_names_output(const option_row* row);
// The names the variables of those rows hold now (null for an option not given).
std::vector<const char*> cmdl_output_option_values();
// Ends the run with a command-line error (#10448, naming the input and the output) when an output
// is the same file as an input. Standard output ("-"), a name that does not exist yet and one that
// is no regular file (a device, a FIFO, a directory) replace no input.
void cmdl_check_outputs_are_no_inputs(const std::vector<const char*>& inputs,
                                      const std::vector<const char*>& outputs);

// Whether an item of a forwarded run's list is an input: not an option, or a file whose name
// begins with '-'.
bool cmdl_is_forwarded_input(const char* item);
// The output names of a forwarded run's list, every one given, and its inputs into *inputs: the
// output rows as the matcher reads them, "--output", and "Fe" and "Fi" (names of the executable
// and of the preprocessed text that the table has no row for); in cl mode '/' begins them too.
std::vector<const char*> cmdl_forwarded_outputs(const argvec* list,
                                                std::vector<const char*>* inputs);
