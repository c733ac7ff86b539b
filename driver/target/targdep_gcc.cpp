// The host GNU toolchain and the GCC installation the target description takes its directories
// from: which gcc driver, its installation, version, alias and prefix, and its library
// directories.
#include "target/targdep_gcc.h"

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "options/options.h"
#include "support/drvutils.h"
#include "support/drvutils_report.h"
#include "support/hostutil.h"
#include "support/hostutil_run.h"
#include "target/driver_pcfg.h"
#include "target/hostdep.h"
#include "target/hostutil_toolchain.h"
#include "target/targdep_roots.h"
#include "target/targdep_setup.h"
#include "target/targdep_triple.h"

char* g_standalone_cache = nullptr;
uint8_t g_standalone_cache_in_use = 0;
char* g_saved_library_path = nullptr;
char* g_gcc_lib_dir = nullptr;
char* g_gcc_version = nullptr;
char* g_gcc_version_dir = nullptr;
char* g_gcc_target_alias = nullptr;
char* g_clang_resource_dir = nullptr;

namespace {

// Platform keys that impose or publish the installation's settings.
const char* const k_key_install = "gcc_install";
const char* const k_key_version = "gcc_version";
const char* const k_key_alias = "gcc_target_alias";
const char* const k_key_prefix = "gcc_prefix";
const char* const k_key_library_paths = "gnu_library_search_paths";

bool gcc_in_use() { return opt_i_no_use_gcc != 0; }

void replace(char*& cell, char* value) {
  du_free(cell);
  cell = value;
}

const char* name_or(const char* name, const char* dflt) {
  return name != nullptr && name[0] != '\0' ? name : dflt;
}

// The part after the text's last '/', leaving the part before it in the text; nothing when the
// text has no '/'.
std::optional<std::string> cut_last(std::string& text) {
  const size_t slash = text.rfind('/');
  if (slash == std::string::npos) return std::nullopt;
  std::string tail = text.substr(slash + 1);
  text.resize(slash);
  return tail;
}

[[noreturn]] void missing_setting(const char* what) {
  char* gcc = td_gcc_path();
  du_report(DU_REPORT_CONTINUE, msg_id::tool_required_for_proper_setup, what, gcc);
  hu_exit(1);
}

// The installation directory and whether it was imposed ($GXX_ROOT, the platform key) rather
// than found; nothing without one.
std::optional<std::string> installation_dir(bool* given) {
  *given = true;
  const char* root = std::getenv("GXX_ROOT");
  if (root != nullptr && root[0] != '\0') return root;
  if (const char* key = pcfg_expand(k_key_install)) return key;
  if (!gcc_in_use()) return std::nullopt;
  *given = false;
  char* found = td_gcc_install_include_dir();
  if (found == nullptr) missing_setting("install path");
  std::string dir = found;
  du_free(found);
  return dir;
}

// The version text: the installation's last component when it is a dotted number (a versioned
// directory such as 12.2.0), else what gcc says; the platform key wins.
char* installation_version(const std::string& version_dir) {
  if (const char* key = pcfg_expand(k_key_version)) return du_strdup(key);
  char* version;
  if (du_starts_with_version(version_dir.c_str())) {
    version = du_copy(version_dir);
  } else {
    char* gcc = td_gcc_path();
    version = hu_gcc_version_string(gcc, g_standalone_cache, g_target_word_size);
    du_free(gcc);
  }
  if (version != nullptr) pcfg_define(k_key_version, version);
  return version;
}

// <prefix>/lib/gcc/<alias>/<version>: the library directory, version, alias and prefix of the
// installation, each published as its platform key unless the key imposes it.
void setup_gnu_installation() {
  bool given = true;
  const std::optional<std::string> found = installation_dir(&given);
  if (!found) return;
  // gcc's "install:" line ends in '/': without dropping it the cuts below would take the
  // version directory for the alias.
  const std::string install = hu_without_trailing_separators(found->c_str(), 1);
  pcfg_define(k_key_install, install.c_str());
  if ((!given && opt_use_install_dir != 0) || g_gcc_lib_dir == nullptr) {
    replace(g_gcc_lib_dir, du_copy(install));
  }

  std::string rest = install;
  const std::optional<std::string> version_dir = cut_last(rest);
  replace(g_gcc_version_dir, version_dir ? du_copy(*version_dir) : nullptr);
  char* version = installation_version(version_dir ? *version_dir : std::string());
  if (version == nullptr) missing_setting("version");
  replace(g_gcc_version, version);
  int numbers[3] = {0, 0, 0};
  std::sscanf(version, "%d.%d.%d", &numbers[0], &numbers[1], &numbers[2]);
  pcfg_define("gnuc_major", std::to_string(numbers[0]).c_str());
  pcfg_define("gnuc_minor", std::to_string(numbers[1]).c_str());
  pcfg_define("gnuc_patchlevel", std::to_string(numbers[2]).c_str());

  std::string alias;
  const std::optional<std::string> derived_alias = cut_last(rest);
  if (const char* key = pcfg_expand(k_key_alias)) {
    alias = key;
  } else {
    if (!derived_alias || derived_alias->empty()) missing_setting("target alias");
    alias = *derived_alias;
    pcfg_define(k_key_alias, alias.c_str());
  }
  replace(g_gcc_target_alias, du_copy(alias));

  std::string prefix;
  if (const char* key = pcfg_expand(k_key_prefix)) {
    prefix = key;
  } else {
    if (!cut_last(rest) || !cut_last(rest)) missing_setting("prefix");
    // An installation right below the root has the root as its prefix.
    prefix = rest.empty() ? "/" : rest;
    pcfg_define(k_key_prefix, prefix.c_str());
  }
  // The key of an earlier pass holds the prefix before this join: every pass joins alike.
  if (opt_isysroot != nullptr && prefix[0] != '/') {
    replace(g_gcc_prefix, du_path_join(opt_isysroot, prefix.c_str()));
  } else {
    replace(g_gcc_prefix, du_copy(prefix));
  }
}

}  // namespace

char* td_gcc_path() {
  bool cxx;
  if (g_cxx_mode) {
    cxx = !td_is_mcu_target() && !(g_gcc_name_given && !g_gxx_name_given);
  } else {
    cxx = g_gxx_name_given && !g_gcc_name_given;
  }
  const char* name =
      cxx ? name_or(opt_gxx_name, g_default_gxx) : name_or(opt_gcc_name, g_default_gcc);
  const char* root = std::getenv(k_env_gccroot);
  if (root == nullptr || root[0] == '\0') return du_strdup(name);
  char* path = du_path_append(du_path_join(root, "bin"), name);
  if (!hu_is_readable(path)) du_report(DU_REPORT_EXIT, msg_id::bad_gcc_name_root_env, path, root);
  return path;
}

char* td_gcc_libgcc_dir() {
  if (!gcc_in_use()) return nullptr;
  char* gcc = td_gcc_path();
  char* dir;
  if (g_standalone_cache != nullptr && hu_is_readable_file(g_standalone_cache)) {
    dir = hu_find_gcc_library_dir(gcc, g_standalone_cache, "libgcc.a", opt_sysroot,
                                  g_target_word_size, g_data_model);
  } else {
    const char* cached = hu_libgcc_dir(gcc, opt_sysroot, g_target_word_size, g_data_model);
    dir = cached != nullptr ? du_strdup(cached) : nullptr;
  }
  du_free(gcc);
  return dir;
}

char* td_gcc_install_include_dir() {
  if (!gcc_in_use()) return nullptr;
  char* gcc = td_gcc_path();
  char* install =
      hu_gcc_install_dir(gcc, g_standalone_cache, opt_sysroot, g_target_word_size, g_data_model);
  if (install == nullptr || !hu_is_directory(install)) {
    char* dir = hu_find_gcc_library_dir(gcc, g_standalone_cache, "include", opt_sysroot,
                                        g_target_word_size, g_data_model);
    if (dir != nullptr) {
      replace(install, du_copy(hu_without_trailing_separators(dir, 1)));
      du_free(dir);
    }
  }
  du_free(gcc);
  return install;
}

char* td_standalone_cache_path(bool cxx) {
  return du_path_join(g_bin_dir != nullptr ? g_bin_dir : ".", cxx ? ".kvcpp_env.cfg" : ".kvc_env.cfg");
}

void td_setup_after_options() { td_setup_gcc_environment(); }

void td_setup_gcc_environment() {
  if (g_standalone_cache_in_use) {
    replace(g_standalone_cache, td_standalone_cache_path(g_cxx_mode));
    if (!hu_is_readable_file(g_standalone_cache)) {
      du_report(DU_REPORT_EXIT, msg_id::standalone_cfg_problem, g_cxx_mode ? "kvcpp" : "kvc");
    }
  }
  // gcc's installation is used outside the Clang environment only.
  if (opt_use_clang_env != 1) {
    replace(g_gcc_lib_dir, td_gcc_libgcc_dir());
    setup_gnu_installation();
  }
  // No GCC installation at all: the system library directory stands in for it.
  if (g_gcc_lib_dir == nullptr) {
    const char* dir = g_target_word_size != 1 ? "/usr/lib"
                      : g_data_model == 1     ? "/usr/libx32"
                                              : "/usr/lib64";
    replace(g_gcc_lib_dir, du_strdup(dir));
    replace(g_gcc_prefix, du_strdup(dir));
    replace(g_gcc_version, du_strdup("3.1"));
    replace(g_gcc_target_alias, du_strdup("/i386-redhat-linux"));
  }
}

int td_push_gnu_library_dirs(argvec* list, int flag) {
  int pushed = 0;
  // Pushed without the separator that may end them: gcc lists one directory with and without
  // it, and the same directory must not be pushed twice.
  auto push_dir = [&](const std::string& path) {
    if (path.empty() || !hu_is_directory(path.c_str())) return;
    const std::string dir = hu_without_trailing_separators(path.c_str(), 1);
    char* item = flag ? du_concat("-L", dir.c_str()) : du_copy(dir);
    if (!av_lacks(list, item)) {
      du_free(item);
      return;
    }
    av_push(list, item, INPUT_KIND_DRIVER_OPTION);
    pushed = 1;
  };

  if (const char* exec_prefix = std::getenv("GCC_EXEC_PREFIX")) push_dir(exec_prefix);

  std::string paths;
  if (const char* key = pcfg_expand(k_key_library_paths)) {
    paths = key;
  } else if (gcc_in_use()) {
    char* gcc = td_gcc_path();
    const char* dirs =
        hu_gcc_library_dirs(gcc, g_standalone_cache, opt_sysroot, g_target_word_size, g_data_model);
    du_free(gcc);
    paths = dirs != nullptr ? dirs : "";
    if (opt_sysroot == nullptr) paths += ":/usr/lib/i386-linux-gnu";
  } else if (td_is_softcore_target() && g_fpga_kit_dir != nullptr) {
    char* gcc_lib =
        du_path_join(g_fpga_kit_dir, "bin/gnu/H-x86_64-pc-linux-gnu/lib/gcc/tarq2-elf/5.3.0");
    char* target_lib = du_path_join(g_fpga_kit_dir, "bin/gnu/H-x86_64-pc-linux-gnu/tarq2-elf/lib");
    paths = std::string(gcc_lib) + ":" + target_lib;
    du_free(gcc_lib);
    du_free(target_lib);
  } else {
    return pushed;
  }
  // Kept as the platform key: later calls of the run read it instead of asking gcc again.
  pcfg_define(k_key_library_paths, paths.c_str());

  for (const std::string& entry : hu_list_entries(paths.c_str())) {
    if (entry.empty()) continue;
    push_dir(hu_library_dir_variant(entry, g_target_word_size, g_data_model));
    push_dir(entry);
  }
  return pushed;
}

int32_t td_gcc_version_number() {
  if (g_gcc_version == nullptr) return g_default_gcc_version_number;
  // Fields split at '.' and ' ': "12.2.0" and "4.8.5 20150623" alike.
  std::vector<std::string> fields;
  std::string field;
  for (const char* p = g_gcc_version;; ++p) {
    if (*p == '.' || *p == ' ' || *p == '\0') {
      if (!field.empty()) fields.push_back(field);
      field.clear();
      if (*p == '\0') break;
    } else {
      field += *p;
    }
  }
  if (fields.empty()) return 320;
  const auto value = [&](size_t i) { return i < fields.size() ? std::atoi(fields[i].c_str()) : 0; };
  const int64_t major = value(0);
  // The patch counts only after a one-digit minor number: 4.10.3 is 500, not 503.
  const int64_t patch = fields.size() > 1 && fields[1].size() == 1 ? value(2) : 0;
  const int64_t n = major * 100 + value(1) * 10 + patch;
  if (major < 3 || n <= 320) return 320;
  return n > 4100 ? 4100 : static_cast<int32_t>(n);
}

void td_cxx_link_flags() {
  if (!g_cxx_requested && !g_cxx_mode) return;
  g_link_cxx_runtime = 1;
  opt_i_cxxmode = 1;
}

void td_cxx_link_setup() {
  td_cxx_link_flags();
  if (g_zovet_lib_dir == nullptr) return;
  const int32_t version = td_gcc_version_number();
  g_zovet_lib_dir = du_path_append(g_zovet_lib_dir, version >= 470 ? "gcc4.8" : version >= 440 ? "gcc4.4" : "gcc4.1");
}
