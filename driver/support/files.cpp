// Files and the file system: reading regular files and lines, the questions the driver asks of a
// path, and making and removing files. Nothing here waits for a writer.
#include "support/files.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "support/paths.h"
#include "support/report.h"
#include "support/text.h"

namespace {

bool stat_mode(const std::string& path, mode_t* mode) {
  struct stat st;
  if (path.empty() || stat(path.c_str(), &st) != 0) return false;
  *mode = st.st_mode;
  return true;
}

}  // namespace

// ---- Reading ----

std::FILE* hu_fopen_regular(const char* path) {
  if (path == nullptr) return nullptr;
  // Non-blocking: opening a FIFO without a writer would otherwise wait forever.
  const int fd = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return nullptr;
  struct stat st;
  std::FILE* f = fstat(fd, &st) == 0 && S_ISREG(st.st_mode) ? fdopen(fd, "rb") : nullptr;
  if (f == nullptr) close(fd);
  return f;
}

char* hu_read_file(const char* path) {
  FILE* f = hu_fopen_regular(path);
  if (f == nullptr) return nullptr;
  if (std::fseek(f, 0, SEEK_END) != 0) du_report(DU_REPORT_EXIT, msg_id::file_seek_error, path);
  const long size = std::ftell(f);
  if (size < 0) du_report(DU_REPORT_EXIT, msg_id::file_size_error, path);
  if (std::fseek(f, 0, SEEK_SET) != 0) du_report(DU_REPORT_EXIT, msg_id::file_seek_error, path);
  char* text = static_cast<char*>(du_malloc(static_cast<size_t>(size) + 1));
  const size_t got = std::fread(text, 1, static_cast<size_t>(size), f);
  text[got] = '\0';
  std::fclose(f);
  return text;
}

int du_read_line(FILE* in, char* buf, size_t size) {
  du_check(in != nullptr && buf != nullptr && size >= 2);
  size_t n = 0;
  int c = std::fgetc(in);
  while (c != EOF && c != '\n') {
    if (n == size - 1) {
      // The buffer is full: leave this character for the next call.
      std::ungetc(c, in);
      break;
    }
    buf[n++] = static_cast<char>(c);
    c = std::fgetc(in);
  }
  if (n > 0) buf[n] = '\0';
  return c;
}

long du_file_size(const char* path) {
  FILE* f = path ? std::fopen(path, "rb") : nullptr;
  if (f == nullptr) return -1;
  long size = -1;
  if (std::fseek(f, 0, SEEK_END) == 0) size = std::ftell(f);
  std::fclose(f);
  return size;
}

// ---- Questions of the file system ----

int hu_is_readable(const char* path) {
  const int fd = path != nullptr ? open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC) : -1;
  if (fd < 0) return 0;
  close(fd);
  return 1;
}

int hu_is_readable_file(const char* path) {
  FILE* f = hu_fopen_regular(path);
  if (f == nullptr) return 0;
  std::fclose(f);
  return 1;
}

int hu_is_regular_file(const char* path) {
  mode_t mode;
  return path != nullptr && stat_mode(path, &mode) && S_ISREG(mode);
}

int hu_is_directory(const char* path) {
  mode_t mode;
  return path != nullptr && stat_mode(hu_without_trailing_separators(path, 1), &mode) &&
         S_ISDIR(mode);
}

int hu_is_owner_writable(const char* path) {
  mode_t mode;
  return path != nullptr && stat_mode(hu_without_trailing_separators(path, 0), &mode) &&
         (mode & S_IWUSR) != 0;
}

int hu_is_owner_executable(const char* path) {
  mode_t mode;
  return path != nullptr && stat_mode(hu_without_trailing_separators(path, 0), &mode) &&
         (mode & S_IXUSR) != 0;
}

int hu_same_file(const char* a, const char* b) {
  struct stat sa, sb;
  if (a == nullptr || b == nullptr || stat(a, &sa) != 0 || stat(b, &sb) != 0) return 0;
  return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

int hu_is_executable_file(const char* path) {
  return path != nullptr && access(path, X_OK) == 0 && !hu_is_directory(path);
}

char* hu_first_version_entry(const char* dir) {
  DIR* d = dir ? opendir(dir) : nullptr;
  if (d == nullptr) return nullptr;
  char* found = nullptr;
  while (const dirent* e = readdir(d)) {
    if (hu_is_version(e->d_name)) {
      found = du_strdup(e->d_name);
      break;
    }
  }
  closedir(d);
  return found;
}

// ---- Making and removing ----

FILE* du_create_new_file(const char* path) {
  du_check(path != nullptr);
  const int fd = open(path, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) return nullptr;
  FILE* f = fdopen(fd, "w");
  if (f == nullptr) close(fd);
  return f;
}

void du_remove_file(const char* path) {
  du_check(path != nullptr);
  // Looked at, never opened: a FIFO would block. Only a regular file or a symbolic link (the
  // link itself) goes; a directory, device or FIFO that a name happens to give stays as it is.
  struct stat st;
  if (lstat(path, &st) != 0 || !(S_ISREG(st.st_mode) || S_ISLNK(st.st_mode))) return;
  if (unlink(path) != 0) du_report(DU_REPORT_CONTINUE, msg_id::could_not_remove_file, path);
}
