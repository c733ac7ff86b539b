// Stand-in for the suite's Clang-based driver (bin/compiler/clang, clang++ and clang-cl) and for
// its classic compiler, which the driver runs under the same name: reads its response files as
// clang does, then
// - for a command whose first item is "-cc1" or "-cc1as" (the front end and the integrated
//   assembler the driver runs itself), drops or respells what clang 14 refuses there
//   (cc1_tables.h), names a processor of the suite by its features (suite_processors.h), adds
//   what the suite's front end does by default and clang 14's "-cc1" only when told (the
//   interposition of a shared object's functions, writing the split debug information where
//   "-split-dwarf-file" names it, the const literals of "-Wwrite-strings" in C and the limit of
//   "-Wframe-larger-than="), checks a C++ source without exceptions for "throw" and "try" first
//   (which clang 14 lets pass with "-fopenmp-simd"), and runs clang 14 in the same mode with the
//   rest;
// - for a classic compiler command (it holds "-mP1OPT_version="), compiles with the host's GNU
//   compilers (classic_mode.cpp);
// - for any other command, drops what clang 14 does not know (the suite's marker options, its
//   private options and the suite driver's own set-up options), gives clang 14 the other options
//   of the suite's table in its own spelling or leaves them out (forwarded_options.cpp) and runs
//   the real clang 14 with the rest, as a child with a temporary folder of its own: a signal that
//   ends the run (passed on to clang, whose own compilers get it from the driver through the
//   process group), or a clang that fails, leaves none of clang's temporaries behind, and the
//   adapter ends after every program clang started; in cl mode it links through lld-link with
//   the stand-in MSVC libraries.
// clang 14 gets a response file of the adapter's own when the list is too long for the kernel.
//
// KVC_STANDIN_LOG: one JSON line per run (tool, the mode for "-cc1"/"-cc1as", argv after
// response-file expansion, what was dropped, rewritten and added, cwd). KVC_STANDIN_FAIL: a
// comma-separated list of tool names that fail on request; "cc1" names both "-cc1" modes.
// KVC_STANDIN_STATUS: in those modes, the status to exit with instead of running clang 14.
// KVC_STANDIN_WAIT=<input>=<path>: in those modes, a command whose last item is <input> waits
// until <path> exists (a compile still running when the tests of parallel jobs make another one
// fail); after about two minutes it gives up and fails. KVC_STANDIN_START_WAIT=<path>: where the
// adapter is about to start a compiler as its child (the signals it passes on held), it makes
// <path> and waits until one of those signals is pending, about two minutes at most: a test
// then sends its signal exactly while the child starts. The classic mode's settings are
// described in classic_mode.cpp.
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "llvm/ADT/SmallVector.h"
#include "llvm/ADT/Triple.h"
#include "llvm/Support/Allocator.h"
#include "llvm/ADT/SmallString.h"
#include "llvm/Support/CommandLine.h"
#include "llvm/Support/Path.h"
#include "llvm/Support/Program.h"
#include "llvm/Support/StringSaver.h"
#include "adapter_shared.h"
#include "cc1_tables.h"
#include "classic_mode.h"
#include "forwarded_options.h"
#include "suite_processors.h"
#include "standin_log.h"
#include "standin_msvc_lib.h"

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

// Makes run (null-terminated) fit the kernel's limits, through a response file named at_name when
// it is too long; false (reported) when it cannot.
bool fit_command(std::string_view tool, std::vector<char*>& run, std::string& at_name,
                 bool quoting_item) {
  const llvm::ArrayRef<const char*> listed(run.data() + 1, run.size() - 2);
  if (llvm::sys::commandLineFitsWithinSystemLimits(run[0], listed) ||
      use_response_file(run, at_name, quoting_item)) {
    return true;
  }
  std::fprintf(stderr, "%s: cannot write a response file: %s\n", std::string(tool).c_str(),
               std::strerror(errno));
  return false;
}

// Runs clang 14 with run (null-terminated) in the adapter's place, whose status then is the run's;
// returns 100 when it cannot.
int exec_clang(std::string_view tool, std::vector<char*>& run, bool quoting_item) {
  std::string at_name;
  if (!fit_command(tool, run, at_name, quoting_item)) return 100;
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

constexpr int k_passed_signals[] = {SIGHUP, SIGINT, SIGTERM};
volatile std::sig_atomic_t g_noted_signal = 0;
// The child that a signal is passed on to; 0 while none runs unreaped.
volatile std::sig_atomic_t g_running_child = 0;
// A signal is passed on only when the adapter does not lead its process group: one that does gets
// it together with its child, which then must not get it twice (clang's handler, once it has
// started, ends at a second one before removing its files).
volatile std::sig_atomic_t g_pass_on = 0;

void note_and_pass_on(int sig) {
  if (g_noted_signal == 0) g_noted_signal = sig;
  const pid_t child = g_running_child;
  if (g_pass_on != 0 && child > 0) kill(child, sig);
}

sigset_t passed_signal_set() {
  sigset_t set;
  sigemptyset(&set);
  for (const int sig : k_passed_signals) sigaddset(&set, sig);
  return set;
}

// True when one of the passed signals is pending (they are held while a child starts).
bool passed_signal_pending() {
  sigset_t pending;
  sigpending(&pending);
  for (const int sig : k_passed_signals) {
    if (sigismember(&pending, sig) == 1) return true;
  }
  return false;
}

// The test hook of $KVC_STANDIN_START_WAIT, called with the passed signals held.
void wait_in_start_window_on_request() {
  const char* path = std::getenv("KVC_STANDIN_START_WAIT");
  if (path == nullptr || *path == '\0') return;
  const int fd = open(path, O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
  if (fd >= 0) close(fd);
  constexpr int k_polls = 120 * 100;
  for (int i = 0; i < k_polls && !passed_signal_pending(); ++i) usleep(10 * 1000);
}

[[noreturn]] void end_by(int sig) {
  std::fflush(nullptr);
  std::signal(sig, SIG_DFL);
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, sig);
  sigprocmask(SIG_UNBLOCK, &set, nullptr);
  raise(sig);
  _exit(128 + sig);
}

}  // namespace

void pass_signals_to_children() {
  g_pass_on = getpgrp() != getpid();
  struct sigaction sa {};
  sa.sa_handler = note_and_pass_on;
  sa.sa_mask = passed_signal_set();
  for (const int sig : k_passed_signals) {
    struct sigaction inherited {};
    if (sigaction(sig, nullptr, &inherited) == 0 && inherited.sa_handler != SIG_IGN) {
      sigaction(sig, &sa, nullptr);
    }
  }
}

int run_and_wait_all(std::string_view tool, char* const* argv) {
  prctl(PR_SET_CHILD_SUBREAPER, 1);
  // Held until the handler knows the child: a signal that comes later reaches it, from the
  // process group or passed on. One that came before (noted, or pending when the child has been
  // made) may not have reached the child: the child then does not start the program. The child
  // waits for that verdict on a pipe.
  const sigset_t passed = passed_signal_set();
  sigset_t old_set;
  sigprocmask(SIG_BLOCK, &passed, &old_set);
  wait_in_start_window_on_request();
  int verdict_pipe[2];
  if (g_noted_signal != 0 || pipe2(verdict_pipe, O_CLOEXEC) != 0) {
    if (g_noted_signal == 0) {
      std::fprintf(stderr, "%s: cannot start %s: %s\n", std::string(tool).c_str(), argv[0],
                   std::strerror(errno));
    }
    sigprocmask(SIG_SETMASK, &old_set, nullptr);
    return -1;
  }
  std::fflush(nullptr);
  const pid_t pid = fork();
  if (pid == 0) {
    close(verdict_pipe[1]);
    char verdict = 0;
    while (read(verdict_pipe[0], &verdict, 1) < 0 && errno == EINTR) {
    }
    if (verdict != 'y') _exit(125);
    for (const int sig : k_passed_signals) {
      struct sigaction current {};
      if (sigaction(sig, nullptr, &current) == 0 && current.sa_handler == note_and_pass_on) {
        std::signal(sig, SIG_DFL);
      }
    }
    sigprocmask(SIG_SETMASK, &old_set, nullptr);
    execv(argv[0], argv);
    std::fprintf(stderr, "%s: cannot run %s: %s\n", std::string(tool).c_str(), argv[0],
                 std::strerror(errno));
    _exit(127);
  }
  close(verdict_pipe[0]);
  if (pid < 0) {
    std::fprintf(stderr, "%s: cannot start %s: %s\n", std::string(tool).c_str(), argv[0],
                 std::strerror(errno));
    close(verdict_pipe[1]);
    sigprocmask(SIG_SETMASK, &old_set, nullptr);
    return -1;
  }
  g_running_child = pid;
  const char verdict = passed_signal_pending() ? 'n' : 'y';
  while (write(verdict_pipe[1], &verdict, 1) < 0 && errno == EINTR) {
  }
  close(verdict_pipe[1]);
  sigprocmask(SIG_SETMASK, &old_set, nullptr);
  int status = -1;
  for (;;) {
    // Whatever ended is looked at before it is reaped, and reaped with the signals held: the
    // handler must never signal a pid that is no longer the child's.
    siginfo_t info{};
    if (waitid(P_ALL, 0, &info, WEXITED | WNOWAIT) != 0) {
      if (errno == EINTR) continue;
      break;  // nothing is left
    }
    sigprocmask(SIG_BLOCK, &passed, nullptr);
    int ended = 0;
    while (waitpid(info.si_pid, &ended, 0) < 0 && errno == EINTR) {
    }
    if (info.si_pid == pid) {
      status = ended;
      g_running_child = 0;
    }
    sigprocmask(SIG_SETMASK, &old_set, nullptr);
  }
  return status;
}

bool signal_noted() { return g_noted_signal != 0; }

void end_if_signalled() {
  if (g_noted_signal != 0) end_by(g_noted_signal);
}

namespace {

// clang 14's driver leaves its temporary files behind when a signal ends it: they go into a folder
// of the adapter's own under the temporary folder (TMPDIR is set to it), made here; empty when
// none can be made, and clang uses the temporary folder itself.
std::string make_private_temp_dir() {
  llvm::SmallString<128> base;
  llvm::sys::path::system_temp_directory(true, base);
  std::string dir = std::string(base.str()) + "/kvc-clang-XXXXXX";
  if (mkdtemp(dir.data()) == nullptr) return {};
  setenv("TMPDIR", dir.c_str(), 1);
  return dir;
}

// True when the folder holds a crash report of clang: the run script (".sh") it writes beside
// the reproducer, both named in its message.
bool holds_crash_report(const std::string& dir) {
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(dir, ec)) {
    if (entry.path().extension() == ".sh") return true;
  }
  return false;
}

// After clang (status: its wait status, negative when it did not start): the folder goes with
// what is left in it when clang did not end normally, cut short by a signal or failing (it leaves
// its temporary files after some failures, such as a standard error that nobody reads any more),
// unless clang wrote a crash report there, which stays where clang said. After a normal end it
// goes when it is empty.
void remove_private_temp_dir(const std::string& dir, int status) {
  if (dir.empty()) return;
  std::error_code ignored;
  const bool normal_end = status >= 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
  if (signal_noted() || (!normal_end && !holds_crash_report(dir))) {
    std::filesystem::remove_all(dir, ignored);
  } else {
    std::filesystem::remove(dir, ignored);
  }
}

// cl mode links as the suite's own Windows link does: with lld-link, the stand-in MSVC libraries
// (msvc/lib of the staged tree) searched after the folders of LIB. Left alone, clang-cl 14 runs
// GNU ld, or lld-link without any MSVC library. The option goes first, so that one the user gave
// wins; it is added to added.
void link_with_staged_msvc_libraries(forwarded_items& items, std::vector<const char*>& added) {
  added.push_back("-fuse-ld=lld");
  items.run.insert(items.run.begin() + 1, added.back());
  standin_append_to_lib(standin_own_dir() + "/../../msvc/lib");
}

// Forwarding: the run of a driver command; new items are kept by saver.
int run_forwarded(std::string_view tool, bool cl_mode, const std::vector<const char*>& received,
                  llvm::StringSaver& saver) {
  std::string real_tool = cl_mode ? "clang-cl" : tool == "clang++" ? "clang++" : "clang";
  std::string real_path = std::string(KVC_REAL_CLANG_DIR) + "/" + real_tool;
  forwarded_items items;
  items.run.push_back(real_path.c_str());
  for (size_t i = 1; i < received.size(); ++i) {
    if (const size_t n = unknown_items(received, i, cl_mode)) {
      items.dropped.insert(items.dropped.end(), received.begin() + i, received.begin() + i + n);
      i += n - 1;
      continue;
    }
    // The suite's table is that of the gcc-compatible spellings.
    if (const size_t n = cl_mode ? 0 : forward_suite_option(received, i, saver, items)) {
      i += n - 1;
      continue;
    }
    items.run.push_back(received[i]);
  }
  std::vector<const char*> added;
  if (cl_mode) link_with_staged_msvc_libraries(items, added);
  std::vector<char*> run;
  for (const char* item : items.run) run.push_back(const_cast<char*>(item));
  run.push_back(nullptr);

  standin_log_line run_log(tool);
  run_log.add_list("argv", received);
  run_log.add_list("dropped", items.dropped);
  run_log.add_list("rewritten", items.rewritten);
  run_log.add_list("added", added);
  run_log.write();
  if (fails_on_request(tool, tool)) return 1;
  std::string at_name;
  if (!fit_command(tool, run, at_name, true)) return 100;
  // clang runs as a child, so that the adapter can remove its temporaries after a signal.
  pass_signals_to_children();
  const std::string temp_dir = make_private_temp_dir();
  const int status = run_and_wait_all(tool, run.data());
  remove_private_temp_dir(temp_dir, status);
  end_if_signalled();
  if (status < 0) return 100;
  if (WIFSIGNALED(status)) end_by(WTERMSIG(status));
  return WEXITSTATUS(status);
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
  if (item == "-target-cpu" && !clang_knows_cpu(value)) return 2;
  return 0;
}

// The features that take the place of a "-target-cpu" at args[i] naming one of the suite's
// processors, which clang 14 knows by no name; empty for any other item.
std::vector<std::string> suite_cpu_features(const std::vector<const char*>& args, size_t i) {
  if (std::string_view(args[i]) != "-target-cpu" || i + 1 == args.size() ||
      clang_knows_cpu(args[i + 1])) {
    return {};
  }
  std::vector<std::string> features;
  for (const std::string& feature : suite_processor_features(suite_processor_slot(args[i + 1])))
    features.push_back("+" + feature);
  return features;
}

// Waits as $KVC_STANDIN_WAIT asks when the command's input (its last item) is the one named;
// false when the file did not come. The test makes the file appear: the bound only keeps a
// broken run from hanging.
bool wait_on_request(std::string_view tool, const std::vector<const char*>& received) {
  const char* text = std::getenv("KVC_STANDIN_WAIT");
  if (text == nullptr || received.size() < 2) return true;
  const std::string_view setting = text;
  const size_t equals = setting.find('=');
  if (equals == std::string_view::npos || setting.substr(0, equals) != received.back()) return true;
  const std::string path(setting.substr(equals + 1));
  constexpr int k_polls = 120 * 100;
  for (int i = 0; i < k_polls; ++i) {
    if (access(path.c_str(), F_OK) == 0) return true;
    usleep(10 * 1000);
  }
  std::fprintf(stderr, "%s: KVC_STANDIN_WAIT: %s did not appear\n", std::string(tool).c_str(),
               path.c_str());
  return false;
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

// In C, the front end this stands for reads "-Wwrite-strings" as gcc does: string literals become
// const, so that giving one to a plain char pointer warns. clang 14's "-cc1" needs
// "-fconst-strings" for that, which clang 14's own driver adds; the last of the three options
// clang's driver weighs decides, and C++ has const literals anyway.
bool wants_const_strings(const std::vector<const char*>& received) {
  if (std::string_view(received[1]) != "-cc1" || value_of(received, "-x").starts_with("c++")) {
    return false;
  }
  const auto last = std::find_if(received.rbegin(), received.rend(), [](std::string_view a) {
    return a == "-Wwrite-strings" || a == "-Wno-write-strings" || a == "-w";
  });
  return last != received.rend() && std::string_view(*last) == "-Wwrite-strings";
}

// The front end this stands for warns of a stack frame larger than "-Wframe-larger-than=" says;
// clang 14's "-cc1" needs the limit as "-fwarn-stack-size=", which clang 14's own driver gives it
// from the last such option. The option to add, or empty.
std::string warn_stack_size(const std::vector<const char*>& received) {
  if (std::string_view(received[1]) != "-cc1") return {};
  constexpr std::string_view option = "-Wframe-larger-than=";
  const auto last = std::find_if(received.rbegin(), received.rend(),
                                 [option](std::string_view a) { return a.starts_with(option); });
  if (last == received.rend()) return {};
  return "-fwarn-stack-size=" + std::string(std::string_view(*last).substr(option.size()));
}

// The front end this stands for refuses "throw" and "try" in C++ without exceptions, also with
// the "-fopenmp-simd" that the driver gives every compile; clang 14 with that option alone defers
// those errors and never reports them, and the program aborts at run time. Such a compile is
// preceded by a check: the same command without "-fopenmp-simd", for the syntax only, writing
// nothing (a precompiled header made with the option is read without its validation). The check
// command, null-terminated; empty when the compile needs none.
std::vector<char*> exceptions_check(const std::vector<char*>& run) {
  std::vector<std::string_view> items(run.begin(), run.end() - 1);
  const auto has = [&items](std::string_view item) {
    return std::ranges::find(items, item) != items.end();
  };
  const auto value_after = [&items](std::string_view option) {
    const auto at = std::ranges::find(items, option);
    return at != items.end() && at + 1 != items.end() ? *(at + 1) : std::string_view();
  };
  const bool offload = std::ranges::any_of(
      items, [](std::string_view a) { return a.starts_with("-fopenmp-targets="); });
  if (items.size() < 2 || items[1] != "-cc1" || !has("-fopenmp-simd") || has("-fopenmp") ||
      has("-fopenmp-is-device") || offload || has("-fcxx-exceptions") ||
      !value_after("-x").starts_with("c++") || has("-E") || has("-Eonly") || has("-verify-pch")) {
    return {};
  }
  static char syntax_only[] = "-fsyntax-only";
  static char no_pch_validation[] = "-fno-validate-pch";
  constexpr std::string_view actions[] = {"-emit-obj", "-S", "-emit-llvm", "-emit-llvm-bc",
                                          "-emit-llvm-uselists", "-emit-pch", "-fsyntax-only"};
  std::vector<char*> check{run[0], run[1], syntax_only, no_pch_validation};
  for (size_t i = 2; i + 1 < run.size(); ++i) {
    const std::string_view item = run[i];
    if (item == "-o" || item == "-dependency-file") {
      ++i;
      continue;
    }
    if (item != "-fopenmp-simd" && std::ranges::find(actions, item) == std::end(actions)) {
      check.push_back(run[i]);
    }
  }
  check.push_back(nullptr);
  return check;
}

// Runs the check with its output kept back; 0 when it passes, else the compile's status after
// its output went to standard error.
int run_exceptions_check(std::string_view tool, std::vector<char*>& check) {
  const int kept = memfd_create("clang-check-output", 0);
  if (kept < 0) {
    std::fprintf(stderr, "%s: cannot keep the output of the source check: %s\n",
                 std::string(tool).c_str(), std::strerror(errno));
    return 100;
  }
  std::fflush(nullptr);
  const int out = dup(STDOUT_FILENO);
  const int err = dup(STDERR_FILENO);
  dup2(kept, STDOUT_FILENO);
  dup2(kept, STDERR_FILENO);
  pass_signals_to_children();
  const int status = run_and_wait_all(tool, check.data());
  std::fflush(nullptr);
  dup2(out, STDOUT_FILENO);
  dup2(err, STDERR_FILENO);
  close(out);
  close(err);
  end_if_signalled();
  if (status == 0) {
    close(kept);
    return 0;
  }
  char buffer[4096];
  for (off_t at = 0;;) {
    const ssize_t n = pread(kept, buffer, sizeof buffer, at);
    if (n <= 0) break;
    at += n;
    for (ssize_t done = 0; done < n;) {
      const ssize_t w = write(STDERR_FILENO, buffer + done, static_cast<size_t>(n - done));
      if (w <= 0) break;
      done += w;
    }
  }
  close(kept);
  if (status < 0) return 100;
  return WIFEXITED(status) ? WEXITSTATUS(status) : 1;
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
  if (wants_const_strings(received)) {
    added.push_back("-fconst-strings");
    add(added.back());
  }
  if (const std::string stack_size = warn_stack_size(received); !stack_size.empty()) {
    added.push_back(saver.save(llvm::StringRef(stack_size)).data());
    add(added.back());
  }
  if (const std::string_view dwo = split_dwarf_output(received); !dwo.empty()) {
    added.insert(added.end(), {"-split-dwarf-output", dwo.data()});
    add(added[added.size() - 2]);
    add(added.back());
  }
  for (size_t i = 2; i < received.size(); ++i) {
    if (const std::vector<std::string> features = suite_cpu_features(received, i);
        !features.empty()) {
      std::string to;
      for (const std::string& feature : features) {
        add("-target-feature");
        add(feature);
        to += (to.empty() ? "-target-feature " : " -target-feature ") + feature;
      }
      rewritten.push_back("-target-cpu " + std::string(received[i + 1]) + " -> " + to);
      ++i;
      continue;
    }
    if (std::string_view(received[i]) == "-mllvm" && i + 1 < received.size()) {
      const std::string_view value = received[i + 1];
      const auto mllvm = std::ranges::find_if(
          k_cc1_mllvm_rewrites, [value](const cc1_mllvm_rewrite& r) { return r.from == value; });
      if (mllvm != std::ranges::end(k_cc1_mllvm_rewrites)) {
        std::string to = "-mllvm " + std::string(mllvm->to);
        add("-mllvm");
        add(mllvm->to);
        if (!mllvm->with.empty()) {
          add(mllvm->with);
          to += " " + std::string(mllvm->with);
        }
        rewritten.push_back("-mllvm " + std::string(value) + " -> " + to);
        ++i;
        continue;
      }
    }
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

  std::vector<char*> check = exceptions_check(run);

  standin_log_line run_log(tool);
  run_log.add_string("mode", std::string_view(received[1]).substr(1));
  run_log.add_list("argv", received);
  run_log.add_list("dropped", dropped);
  run_log.add_list("rewritten", rewritten);
  run_log.add_list("added", added);
  if (!check.empty()) {
    run_log.add_list("checked_first", std::vector<const char*>(check.begin(), check.end() - 1));
  }
  run_log.write();
  if (!wait_on_request(tool, received)) return 1;
  if (fails_on_request(tool, tool) || fails_on_request(tool, "cc1")) return 1;
  if (const std::optional<int> status = requested_status(tool)) return *status;
  if (!check.empty()) {
    if (const int status = run_exceptions_check(tool, check); status != 0) return status;
  }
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
  return run_forwarded(tool, cl_mode, received, saver);
}
