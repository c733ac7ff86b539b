// Stand-in for "clang-offload-deps", which writes, for one offload target, a device module that
// refers to the device code a linked host program depends on:
//
//   clang-offload-deps -targets=<kind>-<triple> -outputs=<module> <host program>
//
// The objects the host link took carry the symbols their device parts define, one section per
// target, which the offload bundler adds (offload_deps.h). The module declares each symbol listed
// for the target and refers to them all from one constant global, so that a device link that
// takes from libraries only what is needed takes their definitions; the post-link step removes
// the global again. Without such symbols (a program that is no ELF file, or whose objects have no
// device part for the target) the module is empty. The module is assembled by "llvm-as" (found on
// PATH, run with an argument vector). A malformed command line or an unreadable host program gets
// one line on standard error and status 2; a host program whose ELF sections cannot be read, or a
// failing llvm-as, status 1, with no module left behind. "@file" arguments are expanded.
//
// KVC_STANDIN_LOG: one JSON line per run (argv, cwd). KVC_STANDIN_FAIL naming
// "clang-offload-deps": status 1 and no output.
#include <cstdio>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "offload_deps.h"
#include "standin_elf.h"
#include "standin_log.h"
#include "standin_tool.h"

namespace {

constexpr const char* k_tool = "clang-offload-deps";

int refuse(const std::string& text) {
  std::fprintf(stderr, "%s (stand-in): %s\n", k_tool, text.c_str());
  return 2;
}

// The module that refers to each of names, in their order.
std::string deps_module(const std::vector<std::string>& names) {
  if (names.empty()) return std::string();
  std::string ir, refs;
  for (const std::string& name : names) {
    const std::string symbol = "@" + standin_ir_quoted(name);
    ir += "declare void " + symbol + "()\n";
    if (!refs.empty()) refs += ", ";
    refs += "i8* bitcast (void ()* " + symbol + " to i8*)";
  }
  const std::string type = "[" + std::to_string(names.size()) + " x i8*]";
  return ir + "\n@" + std::string(k_offload_deps_global) + " = constant " + type + " [" + refs + "]\n";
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
  std::string program;
  if (!standin_read_file(input, program)) return refuse("cannot read '" + input + "'");

  std::string error;
  const std::optional<std::map<std::string, std::string>> lists =
      standin_elf_sections(program, k_offload_symbols_section, error);
  if (!error.empty()) {
    std::fprintf(stderr, "%s (stand-in): '%s': %s\n", k_tool, input.c_str(), error.c_str());
    return 1;
  }
  // The linker joined the lists of all the objects: each symbol once, in the order first seen.
  std::vector<std::string> names;
  std::set<std::string_view> seen;
  if (lists && lists->count(targets)) {
    const std::string_view list = lists->at(targets);
    for (size_t start = 0; start < list.size();) {
      size_t end = list.find('\0', start);
      if (end == std::string_view::npos) end = list.size();
      const std::string_view name = list.substr(start, end - start);
      if (!name.empty() && seen.insert(name).second) names.emplace_back(name);
      start = end + 1;
    }
  }

  if (standin_run_feed({"llvm-as", "-", "-o", output}, deps_module(names)) != 0) {
    std::remove(output.c_str());
    std::fprintf(stderr, "%s (stand-in): llvm-as failed\n", k_tool);
    return 1;
  }
  return 0;
}
