// Stand-in for the MSVC tool set's linker and macro assemblers, staged as msvc/bin/link, ml and
// ml64: reads response files by Windows command-line rules, then
// - link runs this machine's lld-link with the stand-in library folder (msvc/lib: empty archives
//   of the libraries a Windows link names by default) appended to LIB, without the items that
//   lld-link refuses (the suite's own "-opt:" words, "-mllvm:" options LLVM 14 does not know);
// - ml64 and ml run llvm-ml-14 with "-m64" and "-m32".
//
// KVC_STANDIN_LOG: one JSON line per run (tool, argv after response-file expansion, what was
// dropped, cwd). KVC_STANDIN_FAIL: a comma-separated list of tool names that fail on request.
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "mllvm_allowed.h"
#include "standin_log.h"
#include "standin_msvc_lib.h"

namespace {

// Response files nest; a file that names itself would otherwise expand for ever.
constexpr int k_max_depth = 20;

// The "-opt:" words of lld-link 14; anything else (the suite's own words) makes it fail.
constexpr std::string_view k_opt_allowed[] = {
    "ref",     "noref",       "icf",               "icf=",         "noicf",          "safeicf",
    "lbr",     "nolbr",       "lldlto=",           "lldltojobs=",  "lldltopartitions=",
    "lldtailmerge", "nolldtailmerge",
};
// LLVM options that lld-link takes after "-mllvm:" besides the shared list: its code generator
// registers the CPU option, which clang does not.
constexpr std::string_view k_link_mllvm_allowed[] = {"-mcpu="};

std::string_view base_name(std::string_view path) {
  const size_t slash = path.rfind('/');
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

std::string lower(std::string_view s) {
  std::string out(s);
  std::transform(out.begin(), out.end(), out.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return out;
}

// Splits text by Windows command-line rules: blanks and tabs (and line ends) separate words
// outside quotes; 2n backslashes before a quote give n backslashes and the quote opens or closes
// a quoted part, 2n+1 give n backslashes and a literal quote; two quotes inside a quoted part give
// one literal quote; other backslashes are literal.
std::vector<std::string> split_windows(std::string_view text) {
  std::vector<std::string> words;
  std::string word;
  bool in_word = false;
  bool quoted = false;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (!quoted && (c == ' ' || c == '\t' || c == '\r' || c == '\n')) {
      if (in_word) words.push_back(word);
      word.clear();
      in_word = false;
      continue;
    }
    in_word = true;
    if (c == '\\') {
      size_t n = 0;
      for (; i < text.size() && text[i] == '\\'; ++i) ++n;
      if (i == text.size() || text[i] != '"') {
        word.append(n, '\\');
        --i;  // the loop reads the character after the backslashes
        continue;
      }
      word.append(n / 2, '\\');
      if (n % 2 == 1) {
        word += '"';
        continue;
      }
    }
    if (text[i] == '"') {
      if (quoted && i + 1 < text.size() && text[i + 1] == '"') {
        word += '"';
        ++i;
      } else {
        quoted = !quoted;
      }
      continue;
    }
    word += text[i];
  }
  if (in_word) words.push_back(word);
  return words;
}

// Expands "@file" items in place, a UTF-8 byte-order mark skipped; an unreadable file stays as it
// is, for the real tool to report.
void expand(const std::vector<std::string>& in, std::vector<std::string>& out, int depth) {
  for (const std::string& item : in) {
    if (item.size() < 2 || item[0] != '@' || depth >= k_max_depth) {
      out.push_back(item);
      continue;
    }
    std::ifstream file(item.substr(1), std::ios::binary);
    if (!file) {
      out.push_back(item);
      continue;
    }
    std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    std::string_view view(text);
    if (view.starts_with("\xef\xbb\xbf")) view.remove_prefix(3);
    expand(split_windows(view), out, depth + 1);
  }
}

// Whether item is the switch "-name:" or "/name:" (any case) with a value; the value into value.
bool switch_value(std::string_view item, std::string_view name, std::string_view& value) {
  if (item.size() <= name.size() + 2 || (item[0] != '-' && item[0] != '/')) return false;
  if (lower(item.substr(1, name.size())) != name || item[name.size() + 1] != ':') return false;
  value = item.substr(name.size() + 2);
  return true;
}

bool refused_by_lld_link(std::string_view item) {
  std::string_view value;
  if (switch_value(item, "opt", value)) {
    const std::string words = lower(value);
    // "-opt:" takes a comma-separated list; one unknown word fails the link.
    size_t start = 0;
    while (start <= words.size()) {
      size_t comma = words.find(',', start);
      if (comma == std::string::npos) comma = words.size();
      if (!standin_listed(k_opt_allowed, std::string_view(words).substr(start, comma - start)))
        return true;
      start = comma + 1;
    }
    return false;
  }
  if (switch_value(item, "mllvm", value))
    return !standin_listed(k_mllvm_allowed, value) && !standin_listed(k_link_mllvm_allowed, value);
  return false;
}

int exec(std::string_view tool, const std::string& program, const std::vector<std::string>& args) {
  std::vector<char*> run{const_cast<char*>(program.c_str())};
  for (const std::string& a : args) run.push_back(const_cast<char*>(a.c_str()));
  run.push_back(nullptr);
  std::fflush(nullptr);
  execv(run[0], run.data());
  std::fprintf(stderr, "%s: cannot run %s: %s\n", std::string(tool).c_str(), program.c_str(),
               std::strerror(errno));
  return 100;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string_view tool = base_name(argv[0]);
  std::vector<std::string> received;
  expand(std::vector<std::string>(argv + 1, argv + argc), received, 0);

  const bool link = tool == "link";
  std::vector<std::string> run;
  std::vector<std::string> dropped;
  if (link) {
    for (const std::string& item : received)
      (refused_by_lld_link(item) ? dropped : run).push_back(item);
  } else {
    run.push_back(tool == "ml" ? "-m32" : "-m64");
    run.insert(run.end(), received.begin(), received.end());
  }

  standin_log_line log(tool);
  std::vector<std::string> logged{std::string(argv[0])};
  logged.insert(logged.end(), received.begin(), received.end());
  log.add_list("argv", logged);
  if (link) log.add_list("dropped", dropped);
  log.write();

  if (standin_fail_requested(tool)) {
    std::fprintf(stderr, "%s: failing on request (KVC_STANDIN_FAIL)\n", std::string(tool).c_str());
    return 1;
  }
  if (!link) return exec(tool, KVC_REAL_ML, run);

  // The staged libraries: lib beside this program's bin folder.
  standin_append_to_lib(standin_own_dir() + "/../lib");
  return exec(tool, KVC_REAL_LLD_LINK, run);
}
