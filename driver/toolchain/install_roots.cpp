// Install and library roots: the compiler's installation tree found from the front-end tool or
// KORVA_ROOT / KORVA_ALTROOT, the directories below it, and the performance-library roots.
#include "toolchain/install_roots.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "options/options.h"
#include "support/files.h"
#include "support/paths.h"
#include "support/process.h"
#include "support/state.h"
#include "support/text.h"
#include "toolchain/host_defaults.h"
#include "toolchain/host_setup.h"
#include "toolchain/llvm_triple.h"
#include "toolchain/probes.h"
#include "toolchain/setup.h"

// The directories below the install root. td_find_install_root sets them, and the softcore search
// leaves g_root_include_dir and g_root_lib_dir as they were.
char* g_root_include_dir = nullptr;
char* g_root_lib_dir = nullptr;
char* g_perf_headers_dir = nullptr;
char* g_clang_resource_include_dir = nullptr;
char* g_clang_runtime_lib_dir = nullptr;
char* g_llvm_lib_dir = nullptr;
char* g_llvm_include_dir = nullptr;
char* g_math_attr_lib = nullptr;

// Filled by the td_perf_* and td_parallel_stl_root functions without testing that the directories
// exist, so a non-null value is a place to look and no proof that the library is installed.
char* g_vequan_lib_dir = nullptr;
char* g_vequan_include_path = nullptr;
char* g_xardel_lib_dir = nullptr;
char* g_xardel_include_dir = nullptr;
char* g_xardelcp_lib_dir = nullptr;
char* g_xardelcp_include_dir = nullptr;
char* g_zovet_lib_dir = nullptr;
char* g_zovet_include_dir = nullptr;
char* g_pstl_include_dir = nullptr;
char* g_wozel_lib_dir = nullptr;

namespace {

// The value of a variable when it is set and not empty (new string), else null.
char* env_value(const char* name) { return du_first_env({name}); }

// An empty dir gives an absolute path, "/lib" for "lib", so a caller that may hold an empty root
// tests it first.
std::string join(const std::string& dir, const char* name) {
  std::string s = dir;
  if (s.empty() || s.back() != '/') s += '/';
  s += name;
  return s;
}

// The front end whose major version names the clang folders of the root last found, the root,
// and the runtime folder's system; asked when a reader first needs one of those folders: a
// compile reads neither, and the front end takes as long to start as the compile.
struct clang_dirs_question {
  // True while the question waits to be asked; a search that finds a new LLVM root opens it again.
  bool open = false;
  std::string front_end;
  std::string root;
  // Points at a string literal, so nobody frees it.
  const char* system = nullptr;
};
clang_dirs_question s_clang_dirs;

// Removes the last path component; a text without '/' becomes empty.
std::string drop_component(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  // Trailing slashes are gone by now, so "/a/b/" gives "/a". A cut at 0 keeps the slash, so that
  // "/a" gives "/" and not an empty text.
  const size_t cut = path.rfind('/');
  if (cut == std::string::npos) return std::string();
  path.erase(cut == 0 ? 1 : cut);
  return path;
}

bool is_dir(const std::string& path) { return hu_is_directory(path.c_str()) != 0; }

// The root of one library: its variable, else base/<parts...> (or base itself), else none.
char* library_root(const char* var, const char* base, const char* sub) {
  // The variable wins even when a base is given. Either way the result is a new string that the
  // caller frees, or null.
  char* root = env_value(var);
  if (root != nullptr || base == nullptr) return root;
  return du_copy(sub ? join(base, sub) : std::string(base));
}

}  // namespace

void td_perf_lib_dirs(const char* root, char** lib_out, char** include_out) {
  // Both outputs are written without a root too, so that directories from an earlier search do not
  // survive.
  if (root == nullptr) {
    *lib_out = nullptr;
    *include_out = nullptr;
    return;
  }
  std::string lib = join(root, "lib");
  if (g_target_word_size == WORD_SIZE_KIND_32) lib += "32";
  *lib_out = du_copy(lib);
  *include_out = du_copy(join(root, "include"));
}

void td_perf_math_root(const char* base) {
  char* root = library_root("VEQUANROOT", base, "vequan/latest");
  if (root == nullptr) {
    g_vequan_lib_dir = nullptr;
    g_vequan_include_path = nullptr;
    return;
  }
  std::string lib = join(root, "lib");
  if (g_target_word_size == WORD_SIZE_KIND_32) lib += "32";
  g_vequan_lib_dir = du_copy(lib);
  const std::string inc = join(root, "include");
  if (g_target_word_size == WORD_SIZE_KIND_32) {
    g_vequan_include_path = du_copy(join(inc, "vequan/kv32") + ":" + inc);
  } else if (g_target_word_size == WORD_SIZE_KIND_64) {
    const char* model =
        g_data_model == DATA_MODEL_KIND_ILP64 ? "vequan/korva64/ilp64" : "vequan/korva64/lp64";
    // The data model's directory comes before the common one, so its headers are found first.
    // VEQUANROOT=/m on a 64-bit target that is not ILP64 gives
    // "/m/include/vequan/korva64/lp64:/m/include".
    g_vequan_include_path = du_copy(join(inc, model) + ":" + inc);
  } else {
    g_vequan_include_path = du_copy(inc);
  }
  du_free(root);
}

void td_perf_primitives_root(const char* base) {
  char* root = library_root("XARDELROOT", base, "xardel/latest");
  td_perf_lib_dirs(root, &g_xardel_lib_dir, &g_xardel_include_dir);
  du_free(root);
  // The second library has a variable of its own, so either one can be moved without the other.
  root = library_root("XARDELCRYPTOROOT", base, "xardelcp/latest");
  td_perf_lib_dirs(root, &g_xardelcp_lib_dir, &g_xardelcp_include_dir);
  du_free(root);
}

void td_perf_threading_root(const char* base) {
  // No subdirectory is named, so the base itself is the root: base "/s" gives "/s/include" and
  // "/s/lib", or "/s/lib32" for a 32-bit target.
  char* root = library_root("ZOVETROOT", base, nullptr);
  td_perf_lib_dirs(root, &g_zovet_lib_dir, &g_zovet_include_dir);
  du_free(root);
}

void td_parallel_stl_root(const char* base) {
  char* root = library_root("PSTLROOT", base, nullptr);
  g_pstl_include_dir = root ? du_copy(join(root, "include")) : nullptr;
  du_free(root);
}

void td_perf_analytics_root(const char* base) {
  char* root = library_root("WOZELROOT", base, nullptr);
  // Only the library directory is kept; this local exists because td_perf_lib_dirs writes through
  // both pointers.
  char* include = nullptr;
  td_perf_lib_dirs(root, &g_wozel_lib_dir, &include);
  du_free(include);
  du_free(root);
}

namespace {

void set_library_roots(const char* base) {
  td_perf_math_root(base);
  td_perf_primitives_root(base);
  td_perf_threading_root(base);
  td_parallel_stl_root(base);
  td_perf_analytics_root(base);
}

}  // namespace

// This is also what sets g_clang_resource_include_dir, so a reader of that variable has to call
// this first.
const char* td_clang_runtime_lib_dir() {
  if (!s_clang_dirs.open) return g_clang_runtime_lib_dir;
  // Closed before the front end runs, so that a failed answer is not asked for again, at the cost
  // of another start, on each later call.
  s_clang_dirs.open = false;
  // Without an answer the folders stay as they were.
  char* major = hu_clang_version(s_clang_dirs.front_end.c_str(), 1);
  if (major == nullptr) return g_clang_runtime_lib_dir;
  const std::string clang_dir = join(join(s_clang_dirs.root, "lib/clang"), major);
  du_free(major);
  g_clang_resource_include_dir = du_copy(join(clang_dir, "include"));
  g_clang_runtime_lib_dir = du_copy(join(join(clang_dir, "lib"), s_clang_dirs.system));
  return g_clang_runtime_lib_dir;
}

// Depends on g_frontend_dir, so the searches call it after that directory is settled. Without one
// the earlier value stays.
void td_set_math_attr_lib() {
  if (g_frontend_dir != nullptr) g_math_attr_lib = du_path_join(g_frontend_dir, "libkvml_attr.so");
}

void td_perf_header_dirs() {
  // Done before the test of g_bin_dir, so the library variables count even when the driver's own
  // directory is unknown.
  set_library_roots(nullptr);
  if (g_bin_dir == nullptr) return;
  char* root = du_first_env({"KV32ROOT", "KORVA_ALTROOT"});
  if (root == nullptr) root = drv_parent_dir(g_bin_dir);
  const std::string headers = join(root, "perf_headers/c++");
  // The first place is used only when it exists; the second is stored untested as the last resort.
  g_perf_headers_dir = du_copy(is_dir(headers) ? headers : join(root, "include/perf_headers/c++"));
  du_free(root);
}

int td_find_install_root_softcore() {
  char* root = env_value("KORVA_ROOT");
  char* alt = env_value("KORVA_ALTROOT");
  std::string cdir = alt ? join(alt, "compiler") : std::string();
  du_free(alt);
  // KORVA_ROOT alone is not enough: the front end's base name is needed below to look for the tool
  // under the root.
  if (g_frontend_tool == nullptr) {
    du_free(root);
    return 0;
  }
  std::string r;
  if (root != nullptr) {
    r = root;
    du_free(root);
  } else {
    char* dir = du_dirname_copy(g_frontend_tool);
    r = join(dir, "../..");
    du_free(dir);
    // Only a root derived from the tool's place is tested here; one from KORVA_ROOT is judged
    // later by whether its front end can be read.
    if (!is_dir(r)) return 0;
  }
  if (cdir.empty()) cdir = join(r, "compiler");
  // Stored before the front end is tested, so a result of 0 does not mean that these directories
  // are unchanged.
  g_compiler_include_dir = du_copy(join(cdir, "include/tarq2"));
  g_compiler_include_dir2 = du_copy(join(cdir, "include"));
  g_substitute_headers_dir = du_copy(join(cdir, "substitute_headers/tarq2"));
  g_compiler_lib_dir = du_copy(join(cdir, "lib/tarq2"));
  g_perf_headers_dir = du_copy(join(cdir, "perf_headers/c++"));

  const std::string fe_dir = join(r, "bin/korva64");
  char* tool = du_basename_copy(g_frontend_tool);
  const std::string candidate = join(fe_dir, tool);
  du_free(tool);
  if (!hu_is_readable(candidate.c_str())) return 0;
  g_frontend_tool = du_copy(candidate);
  g_frontend_dir = du_copy(fe_dir);
  td_set_math_attr_lib();
  return 1;
}

int td_find_install_root(int word_size) {
  // Comes first because a softcore target has its own layout and takes any word size.
  if (td_is_softcore_target()) return td_find_install_root_softcore();
  char* alt = env_value("KORVA_ALTROOT");
  if ((word_size != WORD_SIZE_KIND_64 && word_size != WORD_SIZE_KIND_32) ||
      g_frontend_tool == nullptr) {
    du_free(alt);
    return 0;
  }
  const char* arch = word_size == WORD_SIZE_KIND_64 ? "korva64" : "kv32";
  const bool llvm = g_driver_family == DRIVER_FAMILY_KIND_LLVM;

  char* dir = du_dirname_copy(g_frontend_tool);
  const std::string tooldir = dir;
  du_free(dir);
  char* tool_name = du_basename_copy(g_frontend_tool);
  const std::string tool = tool_name;
  du_free(tool_name);

  // The candidate root, and whether the tool lives in a "korva64" folder below its bin folder.
  std::string r;
  bool tool_in_arch_dir = false;
  if (alt != nullptr) {
    r = tooldir;
  } else if (llvm) {
    // A tool directory "/k/bin/compiler" gives the root "/k". From "/k/bin/compiler/korva64" the
    // two drops reach only "/k/bin"; when that holds a "korva64" directory, one more drop gives
    // "/k".
    r = drop_component(drop_component(tooldir));
    if (!r.empty() && is_dir(join(r, "korva64"))) {
      r = drop_component(r);
      tool_in_arch_dir = true;
    }
  } else {
    // The classic tool sits two levels below the root, as in "/k/bin/korva64". The ".." parts stay
    // in the text, and so in the paths built from it.
    r = join(tooldir, "../..");
    tool_in_arch_dir = true;
  }

  // The root B, the library base and the compiler directory.
  std::string b;
  std::string base;
  bool have_root = true;
  bool have_base = false;
  char* korva_root = env_value("KORVA_ROOT");
  if (korva_root != nullptr) {
    // A root from KORVA_ROOT is not tested here and brings no library base, so the performance
    // libraries then come from their own variables only.
    b = korva_root;
    du_free(korva_root);
  } else if (!r.empty() && is_dir(r)) {
    b = r;
    // The libraries are looked for three levels above the root: with the root "/s/a/b/c", the base
    // is "/s" and the first library is sought in "/s/vequan/latest".
    base = join(b, "../../..");
    have_base = true;
  } else if (alt == nullptr) {
    return 0;
  } else {
    // Reached only with KORVA_ALTROOT set: the compiler headers can still be located, but nothing
    // that hangs on the root.
    have_root = false;
  }
  // Here KORVA_ALTROOT names the compiler directory itself, while the softcore search adds
  // "compiler" to it.
  const std::string cdir = alt ? std::string(alt) : join(join(b, "opt"), "compiler");

  g_compiler_include_dir = du_copy(join(join(cdir, "include"), arch));
  g_compiler_include_dir2 = du_copy(join(cdir, "include"));
  g_substitute_headers_dir = du_copy(join(cdir, "substitute_headers"));
  if (have_root) {
    g_root_include_dir = du_copy(join(b, "include"));
    // Only this directory follows the word size; g_root_lib_dir is "lib" for both.
    g_compiler_lib_dir = du_copy(join(b, word_size == WORD_SIZE_KIND_32 ? "lib32" : "lib"));
    g_root_lib_dir = du_copy(join(b, "lib"));
    g_compiler_lib_dir_copy = du_path_join(g_compiler_lib_dir, "crt");
    set_library_roots(have_base ? base.c_str() : nullptr);
  } else {
    // Cleared so that values from an earlier search are not taken for this one's.
    g_root_include_dir = nullptr;
    g_compiler_lib_dir = nullptr;
    g_root_lib_dir = nullptr;
    g_compiler_lib_dir_copy = nullptr;
  }

  // The front-end candidate and its directory.
  std::string fe_dir;
  if (alt != nullptr) {
    // With KORVA_ALTROOT the tool is expected where it already is; otherwise its place is rebuilt
    // from the root.
    fe_dir = tooldir;
  } else {
    fe_dir = join(b, llvm ? "bin/compiler" : "bin");
    if (tool_in_arch_dir) fe_dir = join(fe_dir, "korva64");
  }
  const std::string candidate = join(fe_dir, tool.c_str());
  du_free(alt);

  g_perf_headers_dir = du_copy(join(cdir, "perf_headers/c++"));

  if (llvm && have_root) {
    // Only records the question; the front end is not started here. It names the candidate tool,
    // even when the user gave another front-end directory.
    s_clang_dirs = {true, candidate, b, hu_is_windows_target() ? "windows" : "linux"};
    g_llvm_lib_dir = du_copy(join(b, "lib"));
    g_llvm_include_dir = du_copy(join(b, "include"));
  }

  // A microcontroller target needs no library directory of its own.
  const bool mcu = td_is_mcu_target();
  // The candidate has to be readable even when a front-end directory was given and the candidate
  // will not be used. On failure the directories set above keep their new values.
  const bool usable = hu_is_directory(g_compiler_include_dir2) &&
                      (mcu || hu_is_directory(g_compiler_lib_dir)) &&
                      hu_is_readable(candidate.c_str());
  if (!usable) return 0;
  // A directory given by the user wins over the one found.
  if (!g_frontend_dir_given) {
    g_frontend_tool = du_copy(candidate);
    g_frontend_dir = du_copy(fe_dir);
  }
  const char* frontend_dir = g_frontend_dir != nullptr ? g_frontend_dir : fe_dir.c_str();
  g_drelmask_dir = du_strdup(frontend_dir);
  // A back end that was neither given nor readable where it stands is taken to be beside the front
  // end, under the same base name. The new path is not tested.
  if (!g_backend_dir_given && g_backend_tool != nullptr && !hu_is_readable(g_backend_tool)) {
    char* last = du_basename_copy(g_backend_tool);
    g_backend_tool = du_path_join(frontend_dir, last);
    du_free(last);
  }
  td_set_math_attr_lib();
  return 1;
}
