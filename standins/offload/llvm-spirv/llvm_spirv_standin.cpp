// Stand-in for the suite's SPIR-V translator "llvm-spirv": runs this machine's llvm-spirv-14 with
// the same arguments, except that "-spirv-ext=" loses the extension names llvm-spirv-14 does not
// know (it refuses the whole run for any of them), and goes away when none is left:
//
//   llvm-spirv input -o output [-spirv-max-version=V] [-spirv-debug-info-version=V]
//              [-spirv-allow-extra-diexpressions] [-spirv-allow-unknown-intrinsics[=prefixes]]
//              [-spirv-ext=(+|-)name,...] [-r] ...
//
// Every other argument reaches llvm-spirv-14 as it is, which checks it. The status is
// llvm-spirv-14's.
//
// KVC_STANDIN_LOG: one JSON line per run (argv after response-file expansion, the extension
// names dropped, cwd). KVC_STANDIN_FAIL naming "llvm-spirv": status 1 without running anything.
#include <string>
#include <string_view>
#include <vector>

#include "spirv_standin.h"

namespace {

constexpr std::string_view k_tool = "llvm-spirv";
constexpr std::string_view k_ext_option = "-spirv-ext=";

// The suite's own extensions, and the two standard ones that llvm-spirv-14 predates.
bool unknown_to_translator(std::string_view name) {
  return spirv_standin::starts_with(name, "SPV_KORVA_") || name == "SPV_KHR_non_semantic_info" ||
         name == "SPV_KHR_uniform_group_instructions";
}

// The "-spirv-ext=" value without the unknown names; those go to dropped, with their sign.
std::string filter_extensions(std::string_view list, std::vector<std::string>& dropped) {
  std::string kept;
  size_t start = 0;
  while (start <= list.size()) {
    size_t comma = list.find(',', start);
    if (comma == std::string_view::npos) comma = list.size();
    const std::string_view entry = list.substr(start, comma - start);
    const bool signed_entry = !entry.empty() && (entry[0] == '+' || entry[0] == '-');
    if (signed_entry && unknown_to_translator(entry.substr(1))) {
      dropped.emplace_back(entry);
    } else {
      if (!kept.empty()) kept += ',';
      kept += entry;
    }
    start = comma + 1;
  }
  return kept;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args = spirv_standin::expanded_args(argc, argv);
  std::vector<std::string> cmd{"llvm-spirv-14"};
  std::vector<std::string> dropped;
  for (size_t i = 1; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (!spirv_standin::starts_with(a, k_ext_option)) {
      cmd.push_back(a);
      continue;
    }
    // A list left empty goes away: llvm-spirv-14 refuses an empty one too.
    const std::string kept = filter_extensions(std::string_view(a).substr(k_ext_option.size()), dropped);
    if (!kept.empty()) cmd.push_back(std::string(k_ext_option) + kept);
  }
  if (!spirv_standin::start(k_tool, args, [&](standin_log_line& log) { log.add_list("dropped", dropped); }))
    return 1;
  return spirv_standin::run(cmd);
}
