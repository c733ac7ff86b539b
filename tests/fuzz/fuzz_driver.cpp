// The shared part of the fuzz targets (see fuzz_driver.h). The targets are linked with
// --wrap=exit: every call of exit in the program, the fuzzer's own included, reaches
// __wrap_exit, which jumps back only while a body runs.
#include "fuzz_driver.h"

#include <fcntl.h>
#include <unistd.h>

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "driver.h"
#include "support/messages.h"

namespace {

std::jmp_buf g_exit_jump;
bool g_in_body = false;
std::string g_private_dir;
int g_private_fd = -1;
int g_home_fd = -1;  // the fuzzer's own working directory, where its relative paths lead

// The fuzzer ends through exit when its time is up: the folder and the last input go with it.
void remove_private_dir() {
  std::error_code ignored;
  std::filesystem::remove_all(g_private_dir, ignored);
}

}  // namespace

extern "C" [[noreturn]] void __real_exit(int status);

extern "C" [[noreturn]] void __wrap_exit(int status) {
  if (!g_in_body) __real_exit(status);
  g_in_body = false;
  std::longjmp(g_exit_jump, 1);
}

void fuzz_start_driver() {
  static bool started = false;
  if (started) return;
  started = true;
  drv_start_up("kvc");
  g_msg_settings.output_path = "/dev/null";
  msg_init();
  std::string dir = (std::filesystem::temp_directory_path() / "kvc-fuzzXXXXXX").string();
  if (mkdtemp(dir.data()) == nullptr) {
    std::perror("kvc fuzz: private folder");
    __real_exit(1);
  }
  g_private_dir = dir;
  std::atexit(remove_private_dir);
  g_private_fd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  g_home_fd = open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (g_private_fd < 0 || g_home_fd < 0) {
    std::perror("kvc fuzz: working directories");
    __real_exit(1);
  }
}

std::string fuzz_write_input(const uint8_t* data, size_t size, const char* name) {
  const int fd = openat(g_private_fd, name, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0 || write(fd, data, size) != static_cast<ssize_t>(size)) {
    std::perror("kvc fuzz: input file");
    __real_exit(1);
  }
  close(fd);
  return g_private_dir + "/" + name;
}

void fuzz_run(void (*body)()) {
  // The driver works in the private folder, where relative names of nested files lead.
  if (fchdir(g_private_fd) != 0) __real_exit(1);
  if (setjmp(g_exit_jump) == 0) {
    g_in_body = true;
    body();
    g_in_body = false;
  } else {
    msg_init();  // the exit routine closed the messages' file
  }
  if (fchdir(g_home_fd) != 0) __real_exit(1);
}
