// Stand-in for "clang-offload-deps", which writes, for one offload target, a device module that
// refers to the device code a linked host program depends on:
//
//   clang-offload-deps -targets=<kind>-<triple> -outputs=<module> <host program>
//
// The programs built here carry no such references, so the module is always an empty one, made
// by "llvm-as" (found on PATH, run with an argument vector) from an empty source; the host program
// must exist but is not read further. A malformed command line or a missing host program gets one
// line on standard error and status 2; a failing llvm-as status 1, with no module left behind.
// "@file" arguments are expanded.
//
// KVC_STANDIN_LOG: one JSON line per run (argv, cwd). KVC_STANDIN_FAIL naming
// "clang-offload-deps": status 1 and no output.
#include <unistd.h>

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "standin_log.h"
#include "standin_tool.h"

namespace {

constexpr const char* k_tool = "clang-offload-deps";

int refuse(const std::string& text) {
  std::fprintf(stderr, "%s (stand-in): %s\n", k_tool, text.c_str());
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args = standin_expand_args(argc, argv);
  if (!standin_begin(k_tool, argv[0], args)) return 1;

  std::string targets, output, input;
  for (const std::string& arg : args) {
    const std::string_view a = arg;
    if (a.starts_with("-targets=")) {
      targets = a.substr(9);
    } else if (a.starts_with("-outputs=")) {
      output = a.substr(9);
    } else if (a.size() > 1 && a[0] == '-') {
      return refuse("unknown option '" + arg + "'");
    } else if (input.empty()) {
      input = arg;
    } else {
      return refuse("more than one input ('" + input + "', '" + arg + "')");
    }
  }
  if (targets.empty()) return refuse("no target (-targets=)");
  if (output.empty()) return refuse("no output module (-outputs=)");
  if (input.empty()) return refuse("no host program");
  if (access(input.c_str(), R_OK) != 0) return refuse("cannot read '" + input + "'");

  if (standin_run({"llvm-as", "/dev/null", "-o", output}) != 0) {
    std::remove(output.c_str());
    std::fprintf(stderr, "%s (stand-in): llvm-as failed\n", k_tool);
    return 1;
  }
  return 0;
}
