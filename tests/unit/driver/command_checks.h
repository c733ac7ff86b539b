// Shared by the tests of the command builders: what a built command must hold, as runs of items
// that stand together, in the order of the runs, and as items that it must not hold.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "commands/fragments.h"
#include "driver/settings_fixture.h"
#include "driver/test_helpers.h"
#include "options/cpu.h"
#include "support/text.h"
#include "toolchain/gcc_toolchain.h"
#include "toolchain/install_roots.h"

// The expectations of one built command. An absent entry ending in '*' forbids every item that
// starts with the text before it; any other forbids that item exactly.
struct command_expectation {
  std::vector<strings> runs;
  strings absent;
};

inline std::string joined(const strings& items) {
  std::string out;
  for (const std::string& s : items) out += (out.empty() ? "" : " ") + ("[" + s + "]");
  return out;
}

// Each run is found in the items, whole and contiguous, after the previous run.
inline void expect_command(const strings& items, const command_expectation& e,
                           const std::string& what) {
  size_t from = 0;
  for (const strings& run : e.runs) {
    size_t at = from;
    for (; at + run.size() <= items.size(); ++at) {
      if (std::equal(run.begin(), run.end(), items.begin() + static_cast<long>(at))) break;
    }
    if (at + run.size() > items.size()) {
      ADD_FAILURE() << what << ": no " << joined(run) << " after item " << from << " of "
                    << joined(items);
      return;
    }
    from = at + run.size();
  }
  for (const std::string& a : e.absent) {
    const bool prefix = !a.empty() && a.back() == '*';
    const std::string text = prefix ? a.substr(0, a.size() - 1) : a;
    for (const std::string& item : items) {
      if (prefix ? item.rfind(text, 0) == 0 : item == text) {
        ADD_FAILURE() << what << ": holds " << item << " in " << joined(items);
      }
    }
  }
}

// A fresh pass (settings_fixture.h) for a C compile, with the settings that the builders read
// besides the option variables as a 64-bit Linux pass gives them: the OS and architecture macro
// texts by conformance mode, and no GCC installation, performance library or processor macro.
inline void fresh_command_pass(driver_family_kind family = DRIVER_FAMILY_KIND_LLVM) {
  fresh_pass(family);
  g_cxx_mode = 0;
  g_source_language = 1;
  g_offload_mode = 0;
  av_free(&g_cpu_macros);
  g_ax_as_mauto_arch = 0;
  g_output_dir = nullptr;
  const std::string os = "-D__unix__ -D__unix -D__linux__ -D__linux -D__gnu_linux__";
  const std::string arch = "-D__x86_64 -D__x86_64__ -D__amd64 -D__amd64__";
  for (int mode = 1; mode <= 3; ++mode) {
    g_os_macros[mode] = du_copy(mode == 2 ? os + " -Dunix -Dlinux" : os);
    g_arch_macros[mode] = du_copy(arch);
  }
  for (char** dir : {&g_gcc_lib_dir, &g_gcc_version, &g_gcc_version_dir, &g_gcc_target_alias,
                     &g_clang_resource_dir, &g_xardel_include_dir, &g_xardelcp_include_dir,
                     &g_vequan_include_path, &g_zovet_include_dir, &g_perf_headers_dir})
    *dir = nullptr;
  g_standalone_cache_in_use = 0;
}

// The items of the command that build makes.
inline strings built(const std::function<void(argvec*)>& build) {
  argvec cmd{};
  build(&cmd);
  strings out = items_of(cmd);
  av_free(&cmd);
  return out;
}

// A vector of the items, each a new string.
inline argvec list_of(const strings& items) {
  argvec v{};
  for (const std::string& s : items) av_push(&v, du_copy(s), INPUT_KIND_DRIVER_OPTION);
  return v;
}

// A command that holds the linker and the given items.
inline argvec command_with(const strings& items) {
  argvec cmd{};
  av_push(&cmd, "ld", INPUT_KIND_ARG);
  for (const std::string& s : items) av_push(&cmd, du_copy(s), INPUT_KIND_DRIVER_OPTION);
  return cmd;
}

// The items that build appended to a command that held the given ones.
inline strings appended(const strings& start, const std::function<void(argvec*)>& build) {
  argvec cmd = command_with(start);
  build(&cmd);
  strings all = items_of(cmd);
  av_free(&cmd);
  return strings(all.begin() + 1 + static_cast<long>(start.size()), all.end());
}

// One command built after a fresh pass of the family and the settings of the case.
struct command_case {
  const char* what;
  driver_family_kind family;
  std::function<void()> given;
  command_expectation expected;
};

inline void run_command_cases(const std::vector<command_case>& cases,
                              const std::function<void(argvec*)>& build) {
  for (const command_case& c : cases) {
    fresh_command_pass(c.family);
    c.given();
    expect_command(built(build), c.expected, c.what);
  }
}

// The start and end objects of a gcc link line (crt1.o, Scrt1.o, gcrt1.o, crti.o, crtbeginS.o...),
// in order, quotes removed. gcc's own temporary object ("cc" and six random characters) may hold
// "crt" too and is never one of them.
inline strings gcc_line_start_end_objects(const std::string& line) {
  strings out;
  std::istringstream in(line);
  for (std::string w; in >> w;) {
    if (!w.empty() && w.front() == '"') w = w.substr(1, w.size() - 2);
    const std::string base = w.substr(w.rfind('/') + 1);
    if (base.ends_with(".o") && !base.starts_with("cc") &&
        (base.starts_with("crt") || base.substr(1).starts_with("crt")))
      out.push_back(w);
  }
  return out;
}
