// Temporary files in a private directory that only the user can enter, and their removal at exit.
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
const char* hu_temp_dir();
std::FILE* hu_fopen_private(const char* path, const char* mode);
void hu_remove_temp(const char* path);
void du_remove_temp_files();
void du_remove_temp_dirs();
