// What input registration asks of the target description: the archive test, whether the
// library search may read LIBRARY_PATH, and whether an archive carries an offload bundle.
#pragma once

// The first eight bytes read by the archive test and a zero byte.
extern char g_archive_magic[9];

bool td_is_ar_archive(const char* path);
bool td_skip_library_path_env();
bool td_has_offload_bundle(const char* triple, const char* kind, const char* path);
