// Switches of the classic front end and back end that depend on the host: the C++ front end's
// boolean type and trace file, and the profile, IPO, linker, debug-frame and temporary-file
// switches of every back-end command (the linker's version comes from the linker probe).
#pragma once

#include "support/argvects.h"

// The name the back end writes its whole-archive fix-ups under: made again for every back-end
// command, null until the first.
extern char* g_whole_archive_fixup_file;

// In C++ mode: "--bool", and g_ti_file becomes trace_source with its suffix replaced by ".ti"
// (when trace_source is given). Nothing for C; source is not read.
void opt_push_classic_fe_bool(argvec* cmd, const char* source, const char* trace_source);

// Once per back-end command, in this order: the profile group, the IPO group (object_output is
// the object the back end writes, or null), the linker group, the debug-frame switch and the
// driver's temporary file.
void opt_push_pgo_ipo_switches(argvec* cmd, const char* object_output);
void opt_push_pgo_switches(argvec* cmd);
void opt_push_ipo_switches(argvec* cmd, const char* object_output);
void opt_push_linker_switches(argvec* cmd);
void opt_push_cfi_switch(argvec* cmd);
void opt_push_driver_tempfile_switch(argvec* cmd);
// Objects the linker can take with IR in them: only with a linker of 2.21 or later, or one whose
// version is not known.
void opt_push_fat_lto_switches(argvec* cmd);
// An explicit IPO request: the back end writes a placeholder object and converts indirect calls.
void opt_push_dummy_obj_switches(argvec* cmd);
