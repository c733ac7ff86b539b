// The system include list of a compile: the environment's include variables, the "-isystem"
// directories, the compiler's header directories and the C++ library headers, and the search for
// the libstdc++ headers of the GCC installation.
#include "toolchain/system_includes.h"

#include <cstdlib>
#include <initializer_list>
#include <string>
#include <vector>

#include "options/options.h"
#include "support/files.h"
#include "support/paths.h"
#include "support/report.h"
#include "support/text.h"
#include "toolchain/gcc_toolchain.h"
#include "toolchain/host_setup.h"
#include "toolchain/install_roots.h"
#include "toolchain/llvm_triple.h"
#include "toolchain/platform_config.h"
#include "toolchain/probes.h"
#include "toolchain/setup.h"

namespace {

// Option kinds of the include helpers.
constexpr int k_kind_include = 0;  // "-I<dir>"
constexpr int k_kind_system = 1;   // "-isystem", <dir>

// The libc++ choice of "stdlib".
constexpr int32_t k_stdlib_libcxx = 2;

// The value of an environment variable that is set and not empty, else null.
const char* env_value(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr && value[0] != '\0' ? value : nullptr;
}

void push_env_list(argvec* out, const char* name, int kind) {
  if (const char* list = env_value(name)) opt_push_include_path_list(out, list, kind);
}

// Pushes an existing directory (or its form below "isysroot") as "-isystem"; whether it did.
bool offer(argvec* out, const char* dir) {
  return dir != nullptr && opt_push_include_dir_if_exists(out, dir, k_kind_system);
}

bool offer_subdir(argvec* out, const char* dir, const char* sub) {
  if (dir == nullptr) return false;
  char* path = du_path_join(dir, sub);
  const bool pushed = offer(out, path);
  du_free(path);
  return pushed;
}

// dir joined with each part in turn.
std::string path_of(const char* dir, std::initializer_list<const char*> parts) {
  std::string path = dir;
  for (const char* part : parts) {
    char* joined = du_path_join(path.c_str(), part);
    path = joined;
    du_free(joined);
  }
  return path;
}

// Replaces a heap string with a copy of the value.
void set_cell(char*& cell, const char* value) {
  du_free(cell);
  cell = du_strdup(value);
}

// The compiler's own header directories; "korva_include" moves the first one for the run. Like
// every directory of the installation, each is searched only where the installation has it:
// "-Wmissing-include-dirs" is about the directories the user names.
void push_compiler_headers(argvec* out) {
  if (const char* dir = pcfg_expand("korva_include")) set_cell(g_compiler_include_dir, dir);
  offer(out, g_compiler_include_dir);
  if (g_compiler_include_dir2 != nullptr) {
    if (g_driver_family == DRIVER_FAMILY_KIND_CLASSIC) {
      offer_subdir(out, g_compiler_include_dir2, "kvlc");
    }
    offer(out, g_compiler_include_dir2);
  }
  offer(out, g_root_include_dir);
}

void push_own_cxx_headers(argvec* out) {
  for (const char* dir : {g_compiler_include_dir, g_compiler_include_dir2}) {
    for (const char* sub : {"c++", "c++/backward", "c++/ext"}) offer_subdir(out, dir, sub);
  }
}

// The libstdc++ directory G with its word-size and target variants: gcc keeps the target's own
// headers (bits/c++config.h) below G/<alias>, in a subdirectory per multilib.
void push_gnu_cxx_headers(argvec* out) {
  const char* g = g_gxx_include_dir;
  const bool is64 = g_target_word_size == WORD_SIZE_KIND_64;
  const bool is32 = g_target_word_size == WORD_SIZE_KIND_32;
  const bool x32 = g_data_model == DATA_MODEL_KIND_X32;
  if (is32) offer_subdir(out, g, "32");
  offer(out, g);
  const char* alias = g_gcc_target_alias;
  if (g != nullptr && alias != nullptr && alias[0] != '\0') {
    char* t = du_path_join(g, alias);
    if (is64) offer_subdir(out, t, x32 ? "x32" : "x86_64");
    if (is32) offer_subdir(out, t, "32");
    if (is64 && !x32) {
      if (!offer_subdir(out, t, "64")) offer(out, t);
    } else {
      offer(out, t);
    }
    du_free(t);
  }
  offer_subdir(out, g, "backward");
}

void push_cxx_library_headers(argvec* out) {
  if (opt_cxxlib == CXXLIB_KIND_GNU) {
    td_libstdcxx_include_dir();
    // Without libstdc++ headers the compile falls back to the own library (below), this
    // command included.
    if (opt_cxxlib == CXXLIB_KIND_GNU) {
      push_gnu_cxx_headers(out);
      return;
    }
  }
  if (opt_cxxlib == CXXLIB_KIND_MAKER) push_own_cxx_headers(out);
}

// The directory that completes the search when neither the installation nor gcc names one.
std::string last_libstdcxx_candidate() {
  if (td_is_softcore_target()) {
    char* install = td_gcc_install_include_dir();
    const char* alias = g_gcc_target_alias;
    std::string dir;
    if (install != nullptr && alias != nullptr && g_gcc_version != nullptr) {
      dir = path_of(install, {"../../../../..", alias, "include/c++", g_gcc_version});
    }
    du_free(install);
    return dir;
  }
  return "/usr/include/g++";
}

}  // namespace

void td_build_include_list(const argvec* collected, argvec* out) {
  push_env_list(out, "CPATH", k_kind_include);
  if (!td_is_softcore_target()) push_env_list(out, "YORVEL_HEADER_PATH", k_kind_system);
  push_env_list(out, g_cxx_mode ? "CPLUS_INCLUDE_PATH" : "C_INCLUDE_PATH", k_kind_system);
  opt_push_include_dirs(out, &opt_isystem, k_kind_system);
  if (pcfg_is_defined("cfe_include_path")) {
    opt_push_include_path_list(out, pcfg_expand("cfe_include_path"), k_kind_system);
    return;
  }

  const bool cxx_headers = g_cxx_mode && !opt_cxxlib_nostd && !opt_nostdincxx;
  if (cxx_headers && opt_i_use_safe_cxx == 1) {
    offer_subdir(out, g_compiler_include_dir2, "safe_cpp");
    if (opt_i_use_ad_threading == 1) offer_subdir(out, g_compiler_include_dir2, "ad_threading");
  }
  const bool libcxx =
      g_driver_family == DRIVER_FAMILY_KIND_LLVM && opt_stdlib == k_stdlib_libcxx && g_cxx_mode;
  if (libcxx) offer_subdir(out, g_llvm_include_dir, "c++/v1");
  if (!libcxx && !opt_gnudefaultlibs) push_compiler_headers(out);
  // "i_no-use-gcc" and "i_no-cxxsys" set their tri-state to 0.
  if (cxx_headers && !g_standalone_cache_in_use && td_gcc_in_use() && opt_i_cxxsys != 0) {
    push_cxx_library_headers(out);
  }
  av_append_all(out, collected);
}

void td_libstdcxx_include_dir() {
  // Takes the first directory that exists.
  const auto take_if_dir = [](const std::string& dir) {
    if (dir.empty() || !hu_is_directory(dir.c_str())) return false;
    set_cell(g_gxx_include_dir, dir.c_str());
    return true;
  };
  // Imposed by the environment or the platform, whether it exists or not.
  const char* imposed = env_value("GXX_INCLUDE");
  if (imposed == nullptr) imposed = pcfg_expand("gxx_include");
  if (imposed != nullptr) {
    set_cell(g_gxx_include_dir, imposed);
    return;
  }

  // The installation's directories by its version text, then by its version directory.
  const char* prefix = g_gcc_prefix;
  const char* version = g_gcc_version;
  const char* alias = g_gcc_target_alias;
  std::vector<std::string> candidates;
  if (prefix != nullptr && version != nullptr) {
    candidates.push_back(path_of(prefix, {"include/c++", version}));
    if (alias != nullptr) candidates.push_back(path_of(prefix, {alias, "include/c++", version}));
    if (g_gcc_version_dir != nullptr) {
      candidates.push_back(path_of(prefix, {"include/c++", g_gcc_version_dir}));
    }
  }
  for (const std::string& dir : candidates) {
    if (take_if_dir(dir)) return;
  }
  if (opt_isysroot != nullptr && !candidates.empty() &&
      take_if_dir(path_of(opt_isysroot, {candidates.back().c_str()}))) {
    return;
  }

  char* gxx = td_find_gxx();
  const std::string default_dir = version != nullptr ? std::string("/include/c++/") + version : "";
  char* asked = hu_gcc_cxx_include_dir(gxx, opt_isysroot,
                                       version != nullptr ? default_dir.c_str() : nullptr,
                                       g_target_word_size);
  du_free(gxx);
  if (asked != nullptr) {
    du_free(g_gxx_include_dir);
    g_gxx_include_dir = asked;
    return;
  }
  if (take_if_dir(last_libstdcxx_candidate())) return;

  if (g_cxxlib_given) {
    du_report(DU_REPORT_EXIT, msg_id::tool_required_for_proper_setup, "C++ include files",
              td_gcc_path());
  }
  if (opt_cxxlib == CXXLIB_KIND_GNU) {
    du_warning(msg_id::driver_dir_is_NULL, "the set of libstdc++ include files");
    du_warning(msg_id::name, "reverting to Korva libraries and includes");
    opt_cxxlib = CXXLIB_KIND_MAKER;
  }
}
