// Host-dependent set-up of the driver: driver-wide defaults, the global argument vectors,
// the front-end tool and the program name shown in front of the driver's messages.
#pragma once

// The front end's program: its children are recognised by the runner and the SIGINT handler.
extern const char* g_frontend_tool;

// Driver-wide defaults, set once by the start-up before the exit handler is registered.
void hd_driver_defaults();
// The global argument vectors: created empty by the defaults, freed by the exit-time clean-up.
void hd_init_global_vectors();
void hd_free_global_vectors();
// New string (caller frees with du_free): the name printed in front of the driver's messages;
// the option form is the one used in hints that name the option.
char* hd_program_name_for_messages(int option_form);
