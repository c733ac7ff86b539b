// Stand-in for the suite's Clang-based driver (bin/compiler/clang, clang++ and clang-cl): reads
// its response files as clang does, drops what this machine's clang 14 does not know (the suite's
// marker options, its private options and the suite driver's own set-up options) and runs the
// real clang 14 with the rest, through a response file of its own when the list is too long for
// the kernel.
//
// KVC_STANDIN_LOG: one JSON line per run (tool, argv after response-file expansion, what was
// dropped, cwd). KVC_STANDIN_FAIL: a comma-separated list of tool names that fail on request.
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "llvm/ADT/SmallVector.h"
#include "llvm/Support/Allocator.h"
#include "llvm/Support/CommandLine.h"
#include "llvm/Support/Program.h"
#include "llvm/Support/StringSaver.h"
#include "standin_log.h"

namespace {

std::string_view base_name(const char* path) {
  std::string_view p(path);
  size_t slash = p.rfind('/');
  return slash == std::string_view::npos ? p : p.substr(slash + 1);
}

// Private options of the suite that take their value as the next argument.
constexpr const char* k_private_with_value[] = {
    "i_be_name", "i_ipo_list", "i_ld_version", "i_tapi-file", "i_tapi_file", "i_cmplr", "i_use-as"};
// Options of the suite's Clang-based driver that clang 14 lacks.
constexpr const char* k_unknown_to_clang14[] = {"--korva", "--vexlpp", "-fsycl-unnamed-lambda"};

// How a set-up option of the suite's driver is written.
enum setup_form_kind {
  SETUP_FORM_KIND_EXACT,     // the name alone
  SETUP_FORM_KIND_ATTACHED,  // the name with its value attached
  SETUP_FORM_KIND_EITHER,    // attached, or the name alone and the value as the next item
};

struct setup_option {
  const char* name;  // after the leading '-' ('/' too in cl mode)
  setup_form_kind form;
};

// The suite driver's own set-up options, which it passes on in a forwarded run and its
// Clang-based driver accepts: they choose the driver's option file, platform file, host compilers
// and their environment, and its standalone cache, and mean nothing to a compile. clang 14
// refuses them, or reads "-use-clang-env" as "-u" with a symbol name.
constexpr setup_option k_driver_setup_options[] = {
    {"platform", SETUP_FORM_KIND_EITHER},
    {"gcc-name=", SETUP_FORM_KIND_ATTACHED},
    {"gxx-name=", SETUP_FORM_KIND_ATTACHED},
    {"clang-name", SETUP_FORM_KIND_ATTACHED},
    {"clangxx-name", SETUP_FORM_KIND_ATTACHED},
    {"gnu-prefix=", SETUP_FORM_KIND_ATTACHED},
    {"use-clang-env", SETUP_FORM_KIND_EXACT},
    {"use-clang-env-", SETUP_FORM_KIND_EXACT},
    {"no-use-clang-env", SETUP_FORM_KIND_EXACT},
    {"cfg", SETUP_FORM_KIND_EXACT},
    {"cfg-", SETUP_FORM_KIND_EXACT},
    {"no-cfg", SETUP_FORM_KIND_EXACT},
    {"standalone", SETUP_FORM_KIND_EXACT},
    {"standalone-", SETUP_FORM_KIND_EXACT},
    {"no-standalone", SETUP_FORM_KIND_EXACT},
};

// How many items a set-up option at args[i] takes (0: it is none).
size_t setup_items(const std::vector<const char*>& args, size_t i, bool cl_mode) {
  std::string_view a(args[i]);
  if (a.empty() || !(a[0] == '-' || (cl_mode && a[0] == '/'))) return 0;
  a.remove_prefix(1);
  for (const setup_option& o : k_driver_setup_options) {
    if (!a.starts_with(o.name)) continue;
    const bool alone = a.size() == std::string_view(o.name).size();
    switch (o.form) {
      case SETUP_FORM_KIND_EXACT:
        if (alone) return 1;
        break;
      case SETUP_FORM_KIND_ATTACHED:
        return 1;
      case SETUP_FORM_KIND_EITHER:
        return alone && i + 1 < args.size() ? 2 : 1;
    }
  }
  return 0;
}

// How many items starting at args[i] clang 14 would not know (0: keep args[i]).
size_t unknown_items(const std::vector<const char*>& args, size_t i, bool cl_mode) {
  std::string_view a(args[i]);
  for (const char* u : k_unknown_to_clang14) {
    if (a == u) return 1;
  }
  if (size_t n = setup_items(args, i, cl_mode)) return n;
  // Private options: "-i_..." ("-Q_..." and "/Q_..." in cl mode).
  std::string_view name;
  if (a.substr(0, 3) == "-i_") {
    name = a.substr(1);
  } else if (cl_mode && (a.substr(0, 3) == "-Q_" || a.substr(0, 3) == "/Q_")) {
    name = a.substr(1);
  } else {
    return 0;
  }
  for (const char* p : k_private_with_value) {
    if (name.substr(1) == std::string_view(p).substr(1) && i + 1 < args.size()) return 2;
  }
  return 1;
}

// GNU quoting, which clang reads with "--rsp-quoting=posix" in every mode.
std::string quoted(std::string_view arg) {
  std::string q = "\"";
  for (char c : arg) {
    if (c == '\\' || c == '"') q += '\\';
    q += c;
  }
  return q + "\"\n";
}

// A list too long for the kernel goes to clang 14 in a response file of its own, kept in memory
// and named through /proc: the exec replaces this process, and nothing is left to remove.
// Returns false when no such file can be made.
bool use_response_file(std::vector<char*>& run, std::string& at_name) {
  const int fd = memfd_create("clang-arguments", 0);
  if (fd < 0) return false;
  std::string text;
  for (size_t i = 1; run[i] != nullptr; ++i) text += quoted(run[i]);
  for (size_t done = 0; done < text.size();) {
    const ssize_t n = write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      close(fd);
      return false;
    }
    done += static_cast<size_t>(n);
  }
  at_name = "@/proc/self/fd/" + std::to_string(fd);
  static char posix[] = "--rsp-quoting=posix";
  run = {run[0], posix, at_name.data(), nullptr};
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  std::string_view tool = base_name(argv[0]);
  const bool cl_mode = tool == "clang-cl";
  std::string real_tool = cl_mode ? "clang-cl" : tool == "clang++" ? "clang++" : "clang";

  // The same expansion as clang's: GNU quoting, Windows quoting in cl mode unless asked otherwise.
  llvm::BumpPtrAllocator alloc;
  llvm::StringSaver saver(alloc);
  llvm::SmallVector<const char*, 64> expanded(argv, argv + argc);
  bool windows_quoting = cl_mode;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--rsp-quoting=posix") == 0) windows_quoting = false;
    if (std::strcmp(argv[i], "--rsp-quoting=windows") == 0) windows_quoting = true;
  }
  llvm::cl::ExpandResponseFiles(
      saver,
      windows_quoting ? llvm::cl::TokenizeWindowsCommandLine : llvm::cl::TokenizeGNUCommandLine,
      expanded);

  std::vector<const char*> received(expanded.begin(), expanded.end());
  std::vector<const char*> dropped;
  std::string real_path = std::string(KVC_REAL_CLANG_DIR) + "/" + real_tool;
  std::vector<char*> run{const_cast<char*>(real_path.c_str())};
  for (size_t i = 1; i < received.size(); ++i) {
    size_t n = unknown_items(received, i, cl_mode);
    if (n == 0) {
      run.push_back(const_cast<char*>(received[i]));
      continue;
    }
    for (size_t k = 0; k < n; ++k) dropped.push_back(received[i + k]);
    i += n - 1;
  }
  run.push_back(nullptr);

  standin_log_line run_log(tool);
  run_log.add_list("argv", received);
  run_log.add_list("dropped", dropped);
  run_log.write();
  if (standin_fail_requested(tool)) {
    std::fprintf(stderr, "%s: failing on request (KVC_STANDIN_FAIL)\n", std::string(tool).c_str());
    return 1;
  }
  std::string at_name;
  const llvm::ArrayRef<const char*> listed(run.data() + 1, run.size() - 2);
  if (!llvm::sys::commandLineFitsWithinSystemLimits(run[0], listed) &&
      !use_response_file(run, at_name)) {
    std::fprintf(stderr, "%s: cannot write a response file: %s\n", std::string(tool).c_str(),
                 std::strerror(errno));
    return 100;
  }
  std::fflush(nullptr);
  execvp(run[0], run.data());
  std::fprintf(stderr, "%s: cannot run %s: %s\n", std::string(tool).c_str(), run[0],
               std::strerror(errno));
  return 100;
}
