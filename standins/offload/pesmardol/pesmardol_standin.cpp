// Stand-in for "pesmardol", the OpenCL offline compiler for GPU devices. No such device runs
// here, so the "compiled" image is the SPIR-V module itself:
//
//   pesmardol -file input -output_no_suffix -spirv_input -output output [device options...]
//   pesmardol --help
//
// The input must be SPIR-V (status 1 otherwise); it is copied to the output, whose name is used
// as it is. The device options that follow (such as "-options" and its text, or "-device" and a
// name) are taken and not looked at. "--help" prints a usage line and ends with status 0, which is
// how the driver learns that the compiler is there. A command line of any other form gets one
// line on standard error and status 2.
//
// KVC_STANDIN_LOG: one JSON line per run (argv after response-file expansion, cwd).
// KVC_STANDIN_FAIL naming "pesmardol": status 1 without writing anything, also for "--help".
#include <cstdio>
#include <string>
#include <vector>

#include "spirv_standin.h"

namespace {

constexpr const char* k_tool = "pesmardol";
constexpr const char* k_usage =
    "usage: pesmardol -file input -output_no_suffix -spirv_input -output output [options...]";

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args = spirv_standin::expanded_args(argc, argv);
  if (!spirv_standin::start(k_tool, args, [](standin_log_line&) {})) return 1;

  if (args.size() == 2 && args[1] == "--help") {
    std::printf("%s (stand-in)\n%s\n", k_tool, k_usage);
    return 0;
  }
  const bool fixed_part = args.size() >= 7 && args[1] == "-file" && args[3] == "-output_no_suffix" &&
                          args[4] == "-spirv_input" && args[5] == "-output";
  if (!fixed_part) {
    std::fprintf(stderr, "%s (stand-in): %s\n", k_tool, k_usage);
    return 2;
  }
  return spirv_standin::copy_spirv(k_tool, args[2], args[6]);
}
