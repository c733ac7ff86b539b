// Stand-in for the LLVM-family driver that a classic installation keeps one folder above the folder
// of its classic drivers: there the classic family hands a next-generation request ("-qquimbrel",
// "-qllvm" and their "-diag" and "-quiet" forms) over, with the command line as it was given.
//
// In the staged tree both families are the one driver in bin/, the classic one chosen by
// "-i_cmplr=il0"; handed over with the rest, that option would choose the classic family again.
// So this stand-in, staged as kvc and kvcpp in the tree's top folder, runs bin/kvc or bin/kvcpp (its
// own name) of its tree with the arguments it was given less those that choose the classic family
// (the driver's own prescan test), and the driver runs in its default family, the LLVM one.
//
// A classic choice that the stand-in does not see (in an argument file or an option variable)
// brings the run back here: the stand-in marks the environment of the driver it starts, and a run
// that finds the mark says so and ends with status 1 instead of starting one more driver.
//
// KVC_STANDIN_LOG: one JSON line per run (argv, cwd). KVC_STANDIN_FAIL naming kvc or kvcpp: status
// 1 without starting the driver.
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "options/options.h"
#include "standin_log.h"
#include "toolchain/host_defaults.h"

namespace {

constexpr const char* k_handover_mark = "KVC_LLVM_FAMILY_STANDIN";

// True for an option that chooses the classic family, as the driver's prescan reads it.
bool chooses_classic_family(const char* arg) {
  return arg[0] == '-' && hd_classify_cmplr(arg + 1) == DRIVER_FAMILY_KIND_CLASSIC;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string tool = std::filesystem::path(argv[0]).filename().string();
  standin_log_line log(tool);
  log.add_list("argv", std::vector<const char*>(argv, argv + argc));
  log.write();
  if (standin_fail_requested(tool)) {
    std::fprintf(stderr, "%s (stand-in): failing on request (KVC_STANDIN_FAIL)\n", tool.c_str());
    return 1;
  }
  if (std::getenv(k_handover_mark) != nullptr) {
    std::fprintf(stderr,
                 "%s (stand-in): the driver it started chose the classic family again (through an "
                 "argument file or an option variable): choose it on the command line instead\n",
                 tool.c_str());
    return 1;
  }

  // The tree is the folder of this program's own file, wherever it was started from.
  std::error_code error;
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) {
    std::fprintf(stderr, "%s (stand-in): cannot find its own file: %s\n", tool.c_str(),
                 error.message().c_str());
    return 1;
  }
  const std::string driver = (self.parent_path() / "bin" / tool).string();

  std::vector<char*> args{const_cast<char*>(driver.c_str())};
  for (int i = 1; i < argc; ++i)
    if (!chooses_classic_family(argv[i])) args.push_back(argv[i]);
  args.push_back(nullptr);
  setenv(k_handover_mark, "1", 1);
  execv(driver.c_str(), args.data());
  std::fprintf(stderr, "%s (stand-in): cannot run '%s': %s\n", tool.c_str(), driver.c_str(),
               std::strerror(errno));
  return 127;
}
