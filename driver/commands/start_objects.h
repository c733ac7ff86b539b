// Start and end objects of a Linux link and the small library-directory emitters: where crt1.o,
// crti.o, crtbegin.o and their variants live, found through "-B" directories, the fixed start-file
// directory, the GNU compiler driver's library directories and the link line it would use.
#pragma once

#include "support/argvects.h"

// A heap path of a readable start object, or null. The search flag allows the lookup in the GNU
// driver's captured link line.
char* td_find_crt_object(const char* dir, const char* name, int search);
// The item of g_gcc_dashv_line that lies in dir and names the object (crt1.o also matches
// Scrt1.o, crtbegin.o matches crtbeginS.o...); a heap copy without quotes, and the line then
// continues after it. Null, and the line unchanged, when there is none.
char* td_find_in_gnu_link_line(const char* dir, const char* name);
// The directory of the dynamic loader's file name (heap; null for a null name or none found).
char* td_crt_dir(const char* name);
// The longest path matching "ld-linux-*.so.2" in dir, or null.
char* td_find_dynamic_linker_glob(const char* dir);
// Each entry of a ':'-list as a "-L" item (a null or empty text adds none).
void td_push_library_path_list(argvec* cmd, const char* list);
// "-L" and dir when dir is a directory.
void td_push_existing_lib_dir(argvec* cmd, const char* dir);
// "-l:" and a file name, as an option item.
void td_push_lib_by_filename(argvec* cmd, const char* name);
// The data-initialisation objects of a byte-order link, before and after the program's objects.
void td_push_datainit_begin(argvec* cmd);
void td_push_datainit_end(argvec* cmd);
