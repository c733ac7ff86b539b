// Temporary files: names in a private directory that only the user can enter, the outputs and the
// driver's own files made under such names, and their removal at exit.
#pragma once

#include <cstdint>
#include <cstdio>

#include "support/argvects.h"

extern argvec g_temp_files;        // files removed at exit
extern argvec g_temp_dirs;         // directories emptied and removed at exit
extern std::uint8_t g_keep_temps;
extern char* g_temp_dir;           // the private directory once made
extern char* g_temp_subdir;        // its name under the base directory
extern char* g_temp_dir_override;  // a directory the user named for temporaries

char* hu_temp_name(const char* stem);
// A new temporary name (hu_temp_name) registered for removal at exit.
char* hu_temp_file(const char* stem, input_kind kind = INPUT_KIND_OTHER_FILE);
const char* hu_temp_dir();
// The name of a step's output: with naming, the source's base name with its suffix replaced by
// "-<part>", the role that index 1-3 gives and text; else a new temporary, removed at exit.
char* hu_output_name(const char* path, const char* text, const char* part, bool naming, int index);
// A C source with one declaration, written once per run and removed at exit.
char* du_dummy_c_file();
// A new name of the temporaries' form made in the base directory, without its folder.
char* du_random_temp_name();
// Whether the folder of path lies on a full disk: a probe written there under a temporary name
// comes out empty. The probe is removed.
bool hu_dir_is_full(const char* path);
std::FILE* hu_fopen_private(const char* path, const char* mode);
void hu_remove_temp(const char* path);
void du_remove_temp_files();
void du_remove_temp_dirs();
