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

// What a forwarded run reads and writes, as its list tells.
struct forwarded_outputs {
  std::vector<const char*> inputs;   // the files named as inputs (in cl mode "Tc" and "Tp" too)
  std::vector<const char*> outputs;  // the files it may write
  bool several_sources_into_one = false;  // cl mode "P" with more than one source and "Fi" a file
};
// The inputs and outputs of a forwarded run's list (argument files read). The outputs are every
// name given: the output rows as the matcher reads them, "--output", "-Wp,-MD,f" and
// "-Wp,-MMD,f", and "Fe" and "Fi" (names of the executable and of the preprocessed text that the
// table has no row for), in cl mode also "Fp" and what "/clang:" hands on; in cl mode '/' begins
// them too. Then the names the Clang-based driver chooses itself: the files "-save-temps" keeps
// and, when no name was given, the default name of the run's output.
forwarded_outputs cmdl_forwarded_outputs(const argvec* list);
// Refuses a forwarded run (a command-line error) that would write one of its inputs, or several
// sources' text into one file, before the Clang-based driver starts: the typed list is read as
// that driver reads it (cmdl_forwarded_arg_list).
void cmdl_check_forwarded_run(const argvec* typed);
