// The library search of the inputs and the link (the name, the -L directories, LIBRARY_PATH) and
// the offload static libraries it notes.
#pragma once

#include "support/argvects.h"

// Found: true, and *out (when out is given) receives a new copy of the path.
bool drv_find_library_file(const char* name, char** out);
bool drv_find_lib_by_name(const char* name, char** out, bool allow_shared);
// An archive that holds host offload code goes on the static offload libraries (opt_foffload_static_lib).
void drv_note_offload_static_lib(const char* file);
// "-l" + name: the library file found by name (shared files unless "Bstatic"), noted as above;
// "-l:" + name (exact_file): the file of that very name in the library directories.
void drv_note_library_by_name(const char* name, bool exact_file);
void drv_split_path_list(argvec* v, const char* text);
