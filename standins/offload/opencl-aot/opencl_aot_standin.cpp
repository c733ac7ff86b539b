// Stand-in for "opencl-aot", the ahead-of-time compiler for CPU devices. No such device runs
// here, so the "compiled" image is the SPIR-V module itself:
//
//   opencl-aot --device=name -o=output input [device options...]
//
// The input must be SPIR-V (status 1 otherwise); it is copied to the output. The device options
// after the input (such as "--bo=...") are taken and not looked at. A command line of any other
// form gets one line on standard error and status 2.
//
// KVC_STANDIN_LOG: one JSON line per run (argv after response-file expansion, cwd).
// KVC_STANDIN_FAIL naming "opencl-aot": status 1 without writing anything.
#include <cstdio>
#include <string>
#include <vector>

#include "spirv_standin.h"

namespace {

constexpr const char* k_tool = "opencl-aot";

}  // namespace

int main(int argc, char** argv) {
  using spirv_standin::starts_with;
  const std::vector<std::string> args = spirv_standin::expanded_args(argc, argv);
  if (!spirv_standin::start(k_tool, args, [](standin_log_line&) {})) return 1;

  std::string device, output, input;
  for (size_t i = 1; i < args.size() && input.empty(); ++i) {
    const std::string& a = args[i];
    if (starts_with(a, "--device="))
      device = a.substr(9);
    else if (starts_with(a, "-o="))
      output = a.substr(3);
    else if (!a.empty() && a[0] != '-')
      input = a;
    else
      break;
  }
  if (device.empty() || output.empty() || input.empty()) {
    std::fprintf(stderr, "%s (stand-in): usage: opencl-aot --device=name -o=output input [options...]\n", k_tool);
    return 2;
  }
  return spirv_standin::copy_spirv(k_tool, input, output);
}
