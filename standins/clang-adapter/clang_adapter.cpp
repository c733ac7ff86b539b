// Stand-in for the suite's Clang-based driver (bin/compiler/clang, clang++ and clang-cl) and for
// its classic compiler, which the driver runs under the same name: reads its response files as
// clang does, then
// - for a command whose first item is "-cc1" or "-cc1as" (the front end and the integrated
//   assembler the driver runs itself), drops or respells what clang 14 refuses there
//   (cc1_tables.h), adds what the suite's front end does by default and clang 14's "-cc1" only
//   when told (the interposition of a shared object's functions, writing the split debug
//   information where "-split-dwarf-file" names it), and runs clang 14 in the same mode with
//   the rest;
// - for a classic compiler command (it holds "-mP1OPT_version="), compiles with the host's GNU
//   compilers (classic_mode.cpp);
// - for any other command, drops what clang 14 does not know (the suite's marker options, its
//   private options and the suite driver's own set-up options) and runs the real clang 14 with
//   the rest.
// clang 14 gets a response file of the adapter's own when the list is too long for the kernel.
//
// KVC_STANDIN_LOG: one JSON line per run (tool, the mode for "-cc1"/"-cc1as", argv after
// response-file expansion, what was dropped, rewritten and added, cwd). KVC_STANDIN_FAIL: a
// comma-separated list of tool names that fail on request; "cc1" names both "-cc1" modes.
// KVC_STANDIN_STATUS: in those modes, the status to exit with instead of running clang 14.
// KVC_STANDIN_DELAY=<input>=<ms>: in those modes, a command whose last item is <input> waits that
// long first (a slow compile for the tests of parallel jobs). The classic mode's settings are
// described in classic_mode.cpp.
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "llvm/ADT/SmallVector.h"
#include "llvm/ADT/Triple.h"
#include "llvm/Support/Allocator.h"
#include "llvm/Support/CommandLine.h"
#include "llvm/Support/Program.h"
#include "llvm/Support/StringSaver.h"
#include "adapter_shared.h"
#include "cc1_tables.h"
#include "classic_mode.h"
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
// and named through /proc: the exec replaces this process, and nothing is left to remove. The
// file is written with GNU quoting, which quoting_item asks for in cl mode too. A "-cc1" list goes
// without that item, as clang wants "-cc1" first after expansion; it runs as "clang", which reads
// GNU quoting anyway. Returns false when no such file can be made.
bool use_response_file(std::vector<char*>& run, std::string& at_name, bool quoting_item) {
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
  if (quoting_item) {
    run = {run[0], posix, at_name.data(), nullptr};
  } else {
    run = {run[0], at_name.data(), nullptr};
  }
  return true;
}

// Runs clang 14 with run (null-terminated), whose status then is the run's; returns 100 when it
// cannot.
int exec_clang(std::string_view tool, std::vector<char*>& run, bool quoting_item) {
  std::string at_name;
  const llvm::ArrayRef<const char*> listed(run.data() + 1, run.size() - 2);
  if (!llvm::sys::commandLineFitsWithinSystemLimits(run[0], listed) &&
      !use_response_file(run, at_name, quoting_item)) {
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

}  // namespace

// ---- shared by the modes (adapter_shared.h) ---------------------------------------------------

bool fails_on_request(std::string_view tool, std::string_view name) {
  if (!standin_fail_requested(name)) return false;
  std::fprintf(stderr, "%s: failing on request (KVC_STANDIN_FAIL)\n", std::string(tool).c_str());
  return true;
}

std::string_view reserved_macro(std::string_view item) {
  if (!item.starts_with("-D")) return {};
  std::string_view name = item.substr(2);
  name = name.substr(0, name.find_first_of("=("));
  const bool reserved = name.size() >= 2 && name[0] == '_' &&
                        (name[1] == '_' || (name[1] >= 'A' && name[1] <= 'Z'));
  return reserved ? name : std::string_view();
}

std::optional<int> requested_status(std::string_view tool) {
  const char* text = std::getenv("KVC_STANDIN_STATUS");
  if (text == nullptr || *text == '\0') return std::nullopt;
  char* end = nullptr;
  errno = 0;
  const long status = std::strtol(text, &end, 10);
  if (errno == 0 && *end == '\0' && status >= 0 && status <= 255) return static_cast<int>(status);
  std::fprintf(stderr, "%s: KVC_STANDIN_STATUS is not a status from 0 to 255\n",
               std::string(tool).c_str());
  return 100;
}

namespace {

// Forwarding: the run of a driver command.
int run_forwarded(std::string_view tool, bool cl_mode, const std::vector<const char*>& received) {
  std::string real_tool = cl_mode ? "clang-cl" : tool == "clang++" ? "clang++" : "clang";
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
  if (fails_on_request(tool, tool)) return 1;
  return exec_clang(tool, run, true);
}

// ---- "-cc1" and "-cc1as" ---------------------------------------------------------------------

// True when an entry of an offload target list ("a,b-vendor-os,...") has a refused architecture.
bool names_refused_offload_target(std::string_view list) {
  while (!list.empty()) {
    const size_t comma = list.find(',');
    const std::string_view entry = list.substr(0, comma);
    const std::string_view arch = entry.substr(0, entry.find('-'));
    for (const std::string_view refused : k_cc1_spir_archs) {
      if (arch.starts_with(refused) &&
          (arch.size() == refused.size() || arch[refused.size()] == '_')) {
        return true;
      }
    }
    if (comma == std::string_view::npos) break;
    list.remove_prefix(comma + 1);
  }
  return false;
}

// The triple with the sub-architecture of a SPIR architecture left out ("spir64_gen-unknown-unknown"
// gives "spir64-unknown-unknown"); empty for any other triple.
std::string without_spir_sub_arch(std::string_view triple) {
  const size_t dash = triple.find('-');
  const std::string_view arch = triple.substr(0, dash);
  for (const std::string_view spir : k_cc1_spir_archs) {
    if (arch.size() > spir.size() && arch.starts_with(spir) && arch[spir.size()] == '_') {
      return std::string(spir) + std::string(dash == std::string_view::npos ? "" : triple.substr(dash));
    }
  }
  return {};
}

// How many items from args[i] on clang 14 must not see (0: keep args[i]). An option whose value
// the rules read is left alone at the end of the list, for clang 14 to report.
size_t cc1_refused_items(const std::vector<const char*>& args, size_t i, bool clang_profile) {
  const std::string_view item = args[i];
  if (standin_listed(k_cc1_refused_items, item)) return 1;
  // clang 14 crashes on coverage mapping without its own profile instrumentation.
  if (item == "-fcoverage-mapping" && !clang_profile) return 1;
  constexpr std::string_view offload_targets = "-fopenmp-targets=";
  if (item.starts_with(offload_targets) &&
      names_refused_offload_target(item.substr(offload_targets.size()))) {
    return 1;
  }
  if (i + 1 == args.size()) return 0;
  const std::string_view value = args[i + 1];
  for (const cc1_refused_pair& p : k_cc1_refused_pairs) {
    if (item == p.option && (p.value.empty() || value == p.value)) return 2;
  }
  if (item == "-mllvm" && !standin_listed(k_mllvm_allowed, value)) return 2;
  if (item == "-target-cpu" && std::ranges::find(k_cc1_target_cpus, value) ==
                                   std::ranges::end(k_cc1_target_cpus)) {
    return 2;
  }
  return 0;
}

// Waits as $KVC_STANDIN_DELAY asks when the command's input (its last item) is the one named.
void delay_on_request(const std::vector<const char*>& received) {
  const char* text = std::getenv("KVC_STANDIN_DELAY");
  if (text == nullptr || received.size() < 2) return;
  const std::string_view setting = text;
  const size_t equals = setting.rfind('=');
  if (equals == std::string_view::npos || setting.substr(0, equals) != received.back()) return;
  const long ms = std::strtol(std::string(setting.substr(equals + 1)).c_str(), nullptr, 10);
  if (ms > 0) usleep(static_cast<useconds_t>(ms) * 1000);
}

// The value after the first item equal to option, or empty.
std::string_view value_of(const std::vector<const char*>& args, std::string_view option) {
  for (size_t i = 1; i + 1 < args.size(); ++i) {
    if (args[i] == option) return args[i + 1];
  }
  return {};
}

// The front end this stands for takes a default-visibility function of a shared object (ELF, PIC,
// not PIE) for interposable: its address comes from the GOT, the same as a program's canonical
// PLT address. clang 14's "-cc1" takes the function for local there unless told otherwise, as
// clang 14's own driver does for such a command.
bool wants_half_no_semantic_interposition(const std::vector<const char*>& received) {
  if (std::string_view(received[1]) != "-cc1") return false;
  const std::string_view model = value_of(received, "-mrelocation-model");
  if (model.empty() || model == "static") return false;
  if (!llvm::Triple(value_of(received, "-triple")).isOSBinFormatELF()) return false;
  return std::ranges::none_of(received, [](std::string_view a) {
    return a == "-pic-is-pie" || a == "-fsemantic-interposition" || a == "-fhalf-no-semantic-interposition";
  });
}

// The front end this stands for writes the split debug information to the file that
// "-split-dwarf-file" names; clang 14's "-cc1" only names it in the object and writes it where
// "-split-dwarf-output" says. The name to add that option with, or empty.
std::string_view split_dwarf_output(const std::vector<const char*>& received) {
  if (std::string_view(received[1]) != "-cc1") return {};
  if (std::ranges::any_of(received, [](std::string_view a) { return a == "-split-dwarf-output"; })) return {};
  return value_of(received, "-split-dwarf-file");
}

// The run of a "-cc1" or "-cc1as" command (received[1]); new items are kept by saver.
int run_cc1(std::string_view tool, const std::vector<const char*>& received,
            llvm::StringSaver& saver) {
  const bool clang_profile = std::ranges::any_of(received, [](std::string_view a) {
    return a == "-fprofile-instrument=clang";
  });
  std::vector<const char*> dropped;
  std::vector<std::string> rewritten;
  std::string real_path = std::string(KVC_REAL_CLANG_DIR) + "/clang";
  std::vector<char*> run{const_cast<char*>(real_path.c_str()), const_cast<char*>(received[1])};
  const auto add = [&run, &saver](std::string_view item) {
    run.push_back(const_cast<char*>(saver.save(llvm::StringRef(item)).data()));
  };
  std::vector<const char*> added;
  if (wants_half_no_semantic_interposition(received)) {
    added.push_back("-fhalf-no-semantic-interposition");
    add(added.back());
  }
  if (const std::string_view dwo = split_dwarf_output(received); !dwo.empty()) {
    added.insert(added.end(), {"-split-dwarf-output", dwo.data()});
    add(added[added.size() - 2]);
    add(added.back());
  }
  for (size_t i = 2; i < received.size(); ++i) {
    if (const size_t n = cc1_refused_items(received, i, clang_profile)) {
      dropped.insert(dropped.end(), received.begin() + i, received.begin() + i + n);
      i += n - 1;
      continue;
    }
    const std::string_view item = received[i];
    // clang 14 knows no sub-architecture of a SPIR target ("spir64_gen"): it compiles for the
    // plain architecture, which the later device steps take the same way.
    if (std::string_view(received[i - 1]) == "-triple") {
      if (const std::string plain = without_spir_sub_arch(item); !plain.empty()) {
        rewritten.push_back(std::string(item) + " -> " + plain);
        add(plain);
        continue;
      }
    }
    const auto rewrite = std::ranges::find_if(k_cc1_rewrites, [item](const cc1_rewrite& r) {
      return standin_matches(r.from, item);
    });
    if (rewrite != std::ranges::end(k_cc1_rewrites)) {
      const std::string to =
          std::string(rewrite->to) + std::string(item.substr(rewrite->from.size()));
      rewritten.push_back(std::string(item) + " -> " + to);
      add(to);
      continue;
    }
    // An undefinition first, so that a macro clang predefines is redefined without a warning.
    if (const std::string_view name = reserved_macro(item); !name.empty()) {
      const std::string undef = "-U" + std::string(name);
      rewritten.push_back(std::string(item) + " -> " + undef + " " + std::string(item));
      add(undef);
    }
    run.push_back(const_cast<char*>(received[i]));
  }
  run.push_back(nullptr);

  standin_log_line run_log(tool);
  run_log.add_string("mode", std::string_view(received[1]).substr(1));
  run_log.add_list("argv", received);
  run_log.add_list("dropped", dropped);
  run_log.add_list("rewritten", rewritten);
  run_log.add_list("added", added);
  run_log.write();
  delay_on_request(received);
  if (fails_on_request(tool, tool) || fails_on_request(tool, "cc1")) return 1;
  if (const std::optional<int> status = requested_status(tool)) return *status;
  return exec_clang(tool, run, false);
}

}  // namespace

int main(int argc, char** argv) {
  std::string_view tool = base_name(argv[0]);
  const bool cl_mode = tool == "clang-cl";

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

  const std::vector<const char*> received(expanded.begin(), expanded.end());
  if (received.size() > 1 && (std::strcmp(received[1], "-cc1") == 0 ||
                              std::strcmp(received[1], "-cc1as") == 0)) {
    return run_cc1(tool, received, saver);
  }
  if (is_classic_command(received)) return run_classic(tool, received);
  return run_forwarded(tool, cl_mode, received);
}
