// Temporary files: names in a private directory that only the user can enter, the outputs and the
// driver's own files made under such names, and their removal at exit.
#include "support/temp.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "support/files.h"
#include "support/messages.h"
#include "support/paths.h"
#include "support/process.h"
#include "support/report.h"
#include "support/state.h"
#include "support/text.h"

argvec g_temp_files{};
argvec g_temp_dirs{};
char* g_temp_dir = nullptr;
char* g_temp_subdir = nullptr;
char* g_temp_dir_override = nullptr;
std::uint8_t g_keep_temps = 0;

namespace {

bool traces_removals() {
  return g_echo_mode == ECHO_MODE_KIND_ECHO || g_echo_mode == ECHO_MODE_KIND_ECHO_RUN ||
         g_echo_mode >= ECHO_MODE_KIND_ECHO_QUOTED;
}

// A base directory from the first usable variable; one that is set but unusable is removed
// from the environment so that the programs we start do not trip over it either.
const char* temp_base() {
  for (const char* var : {"TMP", "TMPDIR", "TEMP"}) {
    const char* value = std::getenv(var);
    if (!value || !*value) continue;
    if (hu_is_directory(value) && hu_is_owner_writable(value) && hu_is_owner_executable(value)) {
      return value;
    }
    unsetenv(var);
  }
  return "/tmp";
}

// The private directory must be ours alone: a name that someone else created (or a link to
// somewhere else) is refused rather than used.
bool make_private_dir(const char* path) {
  if (mkdir(path, 0700) == 0) return chmod(path, 0700) == 0;
  if (errno != EEXIST) return false;
  struct stat st;
  return lstat(path, &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == geteuid() &&
         (st.st_mode & 07777) == 0700;
}

// Reads one line of any length; false at the end of the file.
bool read_line(std::FILE* f, std::string& line) {
  line.clear();
  int c;
  while ((c = std::getc(f)) != EOF && c != '\n') line += static_cast<char>(c);
  return c != EOF || !line.empty();
}

}  // namespace

const char* hu_temp_dir() {
  if (g_temp_dir) return g_temp_dir;
  const char* base = temp_base();
  if (!g_temp_subdir) return base;
  char* path = du_path_join(base, g_temp_subdir);
  if (!make_private_dir(path)) du_report(DU_REPORT_EXIT, msg_id::dir_can_not_create, path);
  // Cached only once it is known to be ours: the exit-time clean-up empties this directory.
  g_temp_dir = path;
  return g_temp_dir;
}

char* hu_temp_name(const char* stem) {
  const char* dir = g_temp_dir_override ? g_temp_dir_override : hu_temp_dir();
  const bool dotted = std::strchr(stem, '.') != nullptr;
  char* program = du_program_name_underscored();
  char* name = du_path_join(dir, program);
  du_free(program);
  if (!dotted) name = du_str_append(name, stem);
  name = du_str_append(name, "XXXXXX");
  const int fd = mkstemp(name);
  if (fd < 0) du_report(DU_REPORT_EXIT, msg_id::error_generating_temp_file_name_check);
  if (close(fd) != 0) du_report(DU_REPORT_EXIT, msg_id::error_generating_temp_file_name);
  du_remove_file(name);
  if (dotted) name = du_str_append(name, stem);
  return name;
}

char* hu_temp_file(const char* stem, input_kind kind) {
  char* name = hu_temp_name(stem);
  av_push(&g_temp_files, name, kind);
  return name;
}

char* hu_output_name(const char* path, const char* text, const char* part, bool naming, int index) {
  du_check(part != nullptr);
  if (!naming) return hu_temp_file(text);
  static const char* const roles[] = {"", "-init", "-host", "-offload"};
  std::string added = "-";
  added += part;
  added += index >= 1 && index <= 3 ? roles[index] : "";
  added += text ? text : "";
  return hu_derive_name(path, added.c_str(), false, 1);
}

char* du_dummy_c_file() {
  static char* name = nullptr;
  if (name != nullptr) return name;
  name = du_str_append(hu_temp_name("dummy"), ".c");
  if (FILE* f = du_create_new_file(name)) {
    std::fputs("void foo();\n\n", f);
    std::fclose(f);
    av_push(&g_temp_files, name, INPUT_KIND_OTHER_FILE);
  }
  return name;
}

char* du_random_temp_name() {
  const unsigned seed = (static_cast<unsigned>(std::time(nullptr)) & 0xffffu) |
                        (static_cast<unsigned>(getpid()) << 16);
  std::srand(seed);
  char stem[16];
  std::snprintf(stem, sizeof stem, "%010d", std::rand());
  char* temp = hu_temp_name(stem);
  char* base = du_basename_copy(temp);
  du_free(temp);
  return base;
}

bool hu_dir_is_full(const char* path) {
  du_check(path != nullptr);
  // A bare file name lies in the current directory, not under the root.
  char* dir = hu_has_directory_part(path) ? du_dirname_copy(path) : du_strdup(".");
  char* temp = hu_temp_name("disk_check");
  char* base = du_basename_copy(temp);
  char* probe = du_path_join(dir, base);
  // Only a file made here is measured and removed, never one that was there before.
  struct stat st;
  bool stat_ok = false;
  if (FILE* f = du_create_new_file(probe)) {
    std::fputs("Disk Check Output\n", f);
    std::fclose(f);
    stat_ok = stat(probe, &st) == 0;
    if (hu_is_readable(probe)) du_remove_file(probe);
  }
  du_free(dir);
  du_free(temp);
  du_free(base);
  du_free(probe);
  return stat_ok && st.st_size == 0;
}

std::FILE* hu_fopen_private(const char* path, const char* mode) {
  // A temporary may live in a directory the user named, where others can plant a link under
  // the name between its creation and this open: never follow one.
  const bool update = std::strchr(mode, '+') != nullptr;
  const int fd = open(path, (update ? O_RDWR : O_WRONLY) | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC,
                      0600);
  if (fd < 0) return nullptr;
  std::FILE* f = fdopen(fd, mode);
  if (f == nullptr) close(fd);
  return f;
}

void hu_remove_temp(const char* path) {
  const bool trace = traces_removals();
  if (trace) std::fprintf(stderr, "%s %s", g_keep_temps ? "keeping" : "rm", path);
  if (!g_keep_temps) du_remove_file(path);
  if (trace) std::fputc('\n', stderr);
}

void du_remove_temp_files() {
  // The count is read anew at every step: files added while removing are removed too.
  for (std::uint32_t i = 0; i < g_temp_files.count; ++i) {
    const char* item = g_temp_files.items[i];
    if (!item) continue;
    if (g_temp_files.kinds[i] == INPUT_KIND_FILE_LIST) {
      if (std::FILE* f = std::fopen(item, "r")) {
        for (std::string line; read_line(f, line);) {
          if (!line.empty()) hu_remove_temp(line.c_str());
        }
        std::fclose(f);
      }
    }
    hu_remove_temp(g_temp_files.items[i]);
  }
}

void du_remove_temp_dirs() {
  for (std::uint32_t i = 0; i < g_temp_dirs.count; ++i) {
    const char* dir = g_temp_dirs.items[i];
    if (!dir) continue;
    if (DIR* d = opendir(dir)) {
      std::vector<std::string> names;
      while (const dirent* e = readdir(d)) {
        if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0) {
          names.emplace_back(e->d_name);
        }
      }
      closedir(d);
      std::sort(names.begin(), names.end());
      for (const std::string& n : names) {
        char* path = du_path_join(dir, n.c_str());
        hu_remove_temp(path);
        du_free(path);
      }
    }
    rmdir(dir);
  }
}
