// Output names and the requests that need no compile: checked and answered once per pass at
// the end of option finalisation, before anything runs.
#pragma once

#include <cstdint>
#include <vector>

#include "commands/fragments.h"  // g_temp_object_names

extern char* g_given_output_name;    // "-o" as given, before the default output name replaced it
extern char* g_offload_output_name;  // "-o" of the unbundling pass, put back in the final pass
extern char* g_map_file_name;        // the link map file

// The files the user named as inputs: the sources and what goes to the link as given (options
// for the link and standard input are none).
std::vector<const char*> drv_input_files();
// Ends the run with a command-line error when an option that names an output ("-o", "Fo", "Fa",
// "MF") names one of the inputs: writing it would destroy that input. Called right after the
// options are read, before anything runs.
void drv_check_output_is_no_input();
// Checks the output-name options against the sources and answers the information requests
// (version, search directories, file and program names, machine, compiler type): an answered
// request ends the driver with status 0; returns when there was none.
void drv_answer_print_requests();
// Whether the pass reads what the host toolchain's probes tell: false when it will answer an
// information request that reads none of it (the version, a program name, the multilib
// answers, the compiler type), true otherwise.
bool drv_answer_reads_toolchain();
// The name of source i of g_source_list that its outputs are named after: "-" for standard
// input, as gcc and clang name them ("-.o", "-.s", the dependency target "-.o"), not the
// placeholder it is registered under.
const char* drv_source_name(uint32_t i);
// Gives every source its object name (into its placeholder of g_link_inputs) and settles the
// "-o" name, the map file, the diagnostics file and the guide file.
void drv_assign_output_names();
