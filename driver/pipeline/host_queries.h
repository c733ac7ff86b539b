// Queries of the host toolchain that the information requests answer with: gcc's answer to one
// option, the path of a program and of a library file; and the owned-string replacement.
#pragma once

// New string or null: the first line that the host gcc prints for the option, null when it
// fails or prints nothing.
char* drv_query_gcc(const char* option);
// Prints the path of the program that "-print-prog-name=" names: beside the driver, in the
// LLVM family under bin/compiler, else as the host gcc answers, else the bare name.
void drv_print_prog_name();
// When dir holds a readable *name, prints that path and ends the run with status 0; otherwise
// returns.
void drv_print_file_if_found(char** name, const char* dir);
// Stores value in the slot and frees the string it held.
void drv_replace_owned_string(char** slot, char* value);
