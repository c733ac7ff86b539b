// Stand-in for "spirv-to-ir-wrapper", which makes LLVM bitcode of a device-code file whatever
// form it came in:
//
//   spirv-to-ir-wrapper input -o output [-skip-unknown-input]
//
// SPIR-V input (its magic number 0x07230203) is read back by llvm-spirv-14 -r; anything else
// (bitcode, the object code of a target that is no SPIR-V one, a list of files) is copied as it is,
// an empty file giving an empty file. "-skip-unknown-input" is taken and changes nothing here. A
// command line of any other form gets one line on standard error and status 2.
//
// KVC_STANDIN_LOG: one JSON line per run (argv after response-file expansion, cwd).
// KVC_STANDIN_FAIL naming "spirv-to-ir-wrapper": status 1 without writing anything.
#include <cstdio>
#include <string>
#include <vector>

#include "spirv_standin.h"

namespace {

constexpr const char* k_tool = "spirv-to-ir-wrapper";

int refuse(const std::string& text, int status) {
  std::fprintf(stderr, "%s (stand-in): %s\n", k_tool, text.c_str());
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args = spirv_standin::expanded_args(argc, argv);
  if (!spirv_standin::start(k_tool, args, [](standin_log_line&) {})) return 1;

  std::string input, output;
  for (size_t i = 1; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "-o" && i + 1 < args.size() && output.empty()) {
      output = args[++i];
    } else if (a == "-skip-unknown-input") {
      continue;
    } else if (!a.empty() && a[0] != '-' && input.empty()) {
      input = a;
    } else {
      input.clear();
      break;
    }
  }
  if (input.empty() || output.empty())
    return refuse("usage: spirv-to-ir-wrapper input -o output [-skip-unknown-input]", 2);

  std::string data;
  if (!spirv_standin::read_file(input, data)) return refuse("cannot read '" + input + "'", 1);
  if (spirv_standin::is_spirv(data)) return spirv_standin::run({"llvm-spirv-14", "-r", input, "-o", output});
  if (!spirv_standin::write_file(output, data)) return refuse("cannot write '" + output + "'", 1);
  return 0;
}
