// The driver's own process: its program name and the language mode that name gives, the
// environment settings it reads, the terminal width and the verbose output.
#pragma once

#include <cstdint>
#include <initializer_list>

// The driver's source language; only C/C++ is ever stored.
enum language_kind : int32_t {
  LANGUAGE_KIND_C_CXX = 1,
  LANGUAGE_KIND_FORTRAN = 2,
};
extern language_kind g_language;

// The program name as the start-up set it (g_program_name of support/state.h); null before.
char* du_program_name();
// A new copy of the program name ("" while none is known).
char* du_program_name_copy();
// A new copy of the program name with every '.' replaced by '_', as temporary and option file
// names take it. The program name itself stays the one the driver was started by: a link to the
// driver is resolved under it.
char* du_program_name_underscored();
int hu_driver_is_cxx();
int hu_driver_is_cl();
int hu_driver_is_cxx_or_not_cl();
int hu_is_fortran();

// Environment and terminal.
bool du_env_flag(bool dflt, const char* name);
char* du_first_env(std::initializer_list<const char*> names);
int hu_terminal_width();
void hu_verbose_printf(int level, const char* format, ...) __attribute__((format(printf, 2, 3)));
