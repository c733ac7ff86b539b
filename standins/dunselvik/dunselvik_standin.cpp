// Stand-in for the post-link tool "dunselvik", which the driver runs on a linked program when a
// byte order was asked for, to prepare the program's runtime data. This machine's programs need
// no such step, so the stand-in only checks what it is given and leaves the program as it is:
//
//   dunselvik [-v] -dynamic-runtime-data-init [file]
//
// file (a.out when left out) must be an ELF executable or shared object (the magic and e_type of
// its header); it is opened for reading only, so it stays byte for byte the same and still runs.
// "-v" prints one version line on standard error. Any other command line, or a file that is no
// such program, gets one line on standard error and status 2.
//
// KVC_STANDIN_LOG: one JSON line per run (argv, cwd). KVC_STANDIN_FAIL naming "dunselvik": status
// 1 without looking at the file.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "standin_log.h"

namespace {

constexpr const char* k_tool = "dunselvik";
constexpr const char* k_usage = "usage: dunselvik [-v] -dynamic-runtime-data-init [file]";

int refuse(const std::string& text) {
  std::fprintf(stderr, "%s (stand-in): %s\n", k_tool, text.c_str());
  return 2;
}

// Empty when path names an ELF executable or shared object, else why not.
std::string elf_program_problem(const char* path) {
  const int fd = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return std::string("cannot open '") + path + "'";
  struct stat st {};
  unsigned char header[18] = {};
  ssize_t got = -1;
  if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) got = read(fd, header, sizeof header);
  close(fd);
  if (got < 0) return std::string("'") + path + "' is not a regular file that can be read";
  if (got < static_cast<ssize_t>(sizeof header) || header[0] != 0x7f || header[1] != 'E' ||
      header[2] != 'L' || header[3] != 'F')
    return std::string("'") + path + "' is not an ELF file";
  // e_type follows the 16 identification bytes, in the byte order that byte 5 names.
  const bool big = header[5] == 2;
  const uint16_t type = big ? (header[16] << 8) | header[17] : (header[17] << 8) | header[16];
  constexpr uint16_t k_exec = 2;
  constexpr uint16_t k_dyn = 3;
  if (type != k_exec && type != k_dyn)
    return std::string("'") + path + "' is neither an ELF executable nor a shared object";
  return {};
}

}  // namespace

int main(int argc, char** argv) {
  standin_log_line log(k_tool);
  log.add_list("argv", std::vector<const char*>(argv, argv + argc));
  log.write();
  if (standin_fail_requested(k_tool)) {
    std::fprintf(stderr, "%s (stand-in): failing on request (KVC_STANDIN_FAIL)\n", k_tool);
    return 1;
  }

  int i = 1;
  const bool verbose = i < argc && std::string_view(argv[i]) == "-v";
  if (verbose) ++i;
  if (i >= argc || std::string_view(argv[i]) != "-dynamic-runtime-data-init") return refuse(k_usage);
  ++i;
  const char* file = "a.out";
  if (i < argc) file = argv[i++];
  if (i < argc) return refuse(k_usage);

  if (verbose) std::fprintf(stderr, "%s (stand-in) version 1.0\n", k_tool);
  if (const std::string problem = elf_program_problem(file); !problem.empty()) return refuse(problem);
  return 0;
}
