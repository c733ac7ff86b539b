// The shared part of the fuzz targets (see fuzz_driver.h). The targets are linked with
// --wrap=exit: every call of exit in the program, the fuzzer's own included, reaches
// __wrap_exit, which jumps back only while a body runs.
#include "fuzz_driver.h"

#include <fcntl.h>
#include <unistd.h>

#include <csetjmp>
#include <cstdio>
#include <cstdlib>

#include "driver.h"
#include "support/messages.h"

namespace {

std::jmp_buf g_exit_jump;
bool g_in_body = false;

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
  char dir[] = "/tmp/kvc-fuzzXXXXXX";
  if (mkdtemp(dir) == nullptr || chdir(dir) != 0) {
    std::perror("kvc fuzz: private folder");
    __real_exit(1);
  }
}

std::string fuzz_write_input(const uint8_t* data, size_t size, const char* name) {
  const int fd = open(name, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0 || write(fd, data, size) != static_cast<ssize_t>(size)) {
    std::perror("kvc fuzz: input file");
    __real_exit(1);
  }
  close(fd);
  char* cwd = getcwd(nullptr, 0);
  std::string path = std::string(cwd) + "/" + name;
  std::free(cwd);
  return path;
}

void fuzz_run(void (*body)()) {
  if (setjmp(g_exit_jump) == 0) {
    g_in_body = true;
    body();
    g_in_body = false;
  } else {
    msg_init();  // the exit routine closed the messages' file
  }
}
