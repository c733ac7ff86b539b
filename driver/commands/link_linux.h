// The Linux link step: the whole command for the GNU linker (or, with "no-use-ld", for the GNU
// compiler driver), run once per link, and its pieces.
#pragma once

#include "support/argvects.h"

// The offload begin and end objects that a link start names (read by the offload link).
extern const char* g_offload_begin_object;
extern const char* g_offload_end_object;

// The link step of a Linux/ELF target: builds the command, runs it, returns its status.
int td_link_linux();
// Installs the link step of the target kind in g_link_step.
void td_install_link_step();
// Fills cmd with the link arguments; *from_gnu_line is 1 when they are the words of the GNU
// driver's own link line, 0 when they were built here.
void td_build_gnu_link_args(argvec* cmd, int* from_gnu_line);

// The pieces, in command order.
void td_prepare_link_flags();
void td_push_link_start(argvec* cmd);
void td_push_gcc_link_switches(argvec* cmd);
void td_push_link_output(argvec* cmd);
void td_push_link_main_objects(argvec* cmd);
void td_push_ld_version_options(argvec* cmd);
void td_push_board_linker_script(argvec* cmd);
// The linker script that lets device code sections exceed the small code model ("-T" and it).
void td_write_device_code_script(argvec* cmd);
// The code-generation options of an LTO link, each behind the prefix.
void td_push_lto_codegen_options(argvec* cmd, const char* prefix);

// Shared with the Windows link. The LTO code generator's CPU: the target's, else the default of
// the word size.
const char* td_lto_cpu_name();
// Shared with the Windows link and the front end. The short-vector math library may be linked;
// the "fveclib" library the code generator is told about, or null when that library is off. The
// compiler support library may be linked; and the code generator may rely on it (not on an
// embedded target).
bool td_link_veclib_allowed();
const char* td_codegen_vector_library();
bool td_link_support_lib_allowed();
bool td_codegen_support_lib_allowed();
// Where multi-file optimisation stops before the link: 0 it does not, 1 at assembly files
// ("ipo-S"), 2 at objects ("ipo-c"), 3 silently (an "ipo" stop with "guide").
int td_ipo_link_stop();

// The IPO layout file; nothing assigns it, so the layout step never runs.
extern char* g_ipo_layout_file;
bool drv_make_ipo_layout_script(argvec* link, bool add);
