// Files and the file system: reading regular files and lines, the questions the driver asks of a
// path, and making and removing files. Nothing here waits for a writer: a FIFO is opened without
// blocking.
#pragma once

#include <cstddef>
#include <cstdio>


// Reading. A regular file opened for reading, else null: what the driver reads itself must be a
// file, not a directory, FIFO or device.
std::FILE* hu_fopen_regular(const char* path);
// The whole text of a regular file; null when it is no regular file or does not open.
char* hu_read_file(const char* path);
// Reads one line without its newline into buf (at most size-1 characters; an empty line leaves
// buf as it was). Returns '\n', EOF, or the next character of a line too long for buf: that
// character stays in the stream, so the next call goes on with the rest of the line.
int du_read_line(std::FILE* in, char* buf, size_t size);
long du_file_size(const char* path);

// Questions of the file system.
// Whether the path opens for reading (a directory, FIFO or device too).
int hu_is_readable(const char* path);
// Whether the path is a regular file that opens for reading: the test for a file the driver reads.
int hu_is_readable_file(const char* path);
// Whether the path is a regular file (links followed), whether or not it opens for reading.
int hu_is_regular_file(const char* path);
int hu_is_directory(const char* path);
int hu_is_owner_writable(const char* path);
int hu_is_owner_executable(const char* path);
int hu_is_executable_file(const char* path);
// Whether both names reach one existing file (device and inode, links followed); a name that
// does not exist is the same as nothing.
int hu_same_file(const char* a, const char* b);
char* hu_first_version_entry(const char* dir);

// Making and removing.
// Opens a new file for writing, readable by the user only; null when the name already exists
// (a planted link is never followed) or the file cannot be made.
std::FILE* du_create_new_file(const char* path);
// Removes a regular file or a symbolic link (never what it points to); any other kind of file,
// and a name that does not exist, is left alone without a word.
void du_remove_file(const char* path);
