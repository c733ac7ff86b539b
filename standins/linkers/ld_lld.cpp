// Stand-in for the suite's own ld.lld (bin/compiler/ld.lld, which "-fuse-ld=lld" takes): this
// machine's lld does the link. Its link-time optimiser refuses the whole link on a "-plugin-opt"
// word it does not know, so it gets the command without the suite's own words: it keeps those
// that LLVM 14 takes (lto_words.h), as the LTO plug-in shim does for LLVMgold. Response files are
// read first, so that their words are seen too; lld gets the items themselves.
//
// KVC_STANDIN_LOG: one JSON line per run (tool, argv after response-file expansion, the items
// left out as "dropped", cwd). KVC_STANDIN_FAIL naming ld.lld: the run fails.
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "lto_words.h"
#include "standin_log.h"
#include "standin_tool.h"

namespace {

constexpr std::string_view k_tool = "ld.lld";

// The word of a "-plugin-opt=<word>" item (one dash or two); empty for any other item.
std::string_view attached_word(std::string_view item) {
  if (item.starts_with("--")) item.remove_prefix(1);
  constexpr std::string_view k_prefix = "-plugin-opt=";
  return item.starts_with(k_prefix) ? item.substr(k_prefix.size()) : std::string_view();
}

bool is_separate_form(std::string_view item) {
  return item == "-plugin-opt" || item == "--plugin-opt";
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args{argv[0]};
  for (std::string& item : standin_expand_args(argc, argv)) args.push_back(std::move(item));
  // lld reads the linker it should be from its program name, which stays this one's.
  std::vector<std::string> kept{args[0]};
  std::vector<std::string> dropped;
  for (size_t i = 1; i < args.size(); ++i) {
    const std::string_view word = attached_word(args[i]);
    if (!word.empty() && !lto_word_handed_on(word)) {
      dropped.push_back(args[i]);
      continue;
    }
    if (is_separate_form(args[i]) && i + 1 < args.size() && !lto_word_handed_on(args[i + 1])) {
      dropped.push_back(args[i]);
      dropped.push_back(args[++i]);
      continue;
    }
    kept.push_back(args[i]);
  }

  standin_log_line log(k_tool);
  log.add_list("argv", args);
  log.add_list("dropped", dropped);
  log.write();
  if (standin_fail_requested(k_tool)) {
    std::fprintf(stderr, "%s: failing on request (KVC_STANDIN_FAIL)\n", std::string(k_tool).c_str());
    return 1;
  }

  std::vector<char*> run;
  for (std::string& item : kept) run.push_back(item.data());
  run.push_back(nullptr);
  std::fflush(nullptr);
  execv(KVC_SYSTEM_LLD, run.data());
  std::fprintf(stderr, "%s: cannot run %s: %s\n", std::string(k_tool).c_str(), KVC_SYSTEM_LLD,
               std::strerror(errno));
  return 100;
}
