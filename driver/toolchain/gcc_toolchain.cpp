// The host GNU toolchain and the GCC installation the target description takes its directories
// from: which gcc or clang driver and where, the installation, version, alias and prefix, the
// dynamic linker, the Clang environment, and gcc's library directories.
#include "toolchain/gcc_toolchain.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "options/offload.h"
#include "options/options.h"
#include "support/files.h"
#include "support/paths.h"
#include "support/report.h"
#include "support/signals.h"
#include "support/state.h"
#include "support/temp.h"
#include "support/text.h"
#include "toolchain/host_setup.h"
#include "toolchain/llvm_triple.h"
#include "toolchain/platform_config.h"
#include "toolchain/probes.h"
#include "toolchain/setup.h"

char* g_standalone_cache = nullptr;
uint8_t g_standalone_cache_in_use = 0;
char* g_saved_library_path = nullptr;
char* g_gcc_lib_dir = nullptr;
char* g_gcc_version = nullptr;
char* g_gcc_version_dir = nullptr;
char* g_gcc_target_alias = nullptr;
char* g_dev_usr_root = nullptr;
char* g_dev_usr_bin = nullptr;
char* g_clang_path = nullptr;
char* g_clangxx_path = nullptr;
char* g_gcc_dynamic_linker = nullptr;
char* g_gcc_dashv_line = nullptr;
char* g_gxx_include_dir = nullptr;
char* g_clang_resource_dir = nullptr;

namespace {

// Platform keys that impose or publish the installation's settings.
const char* const k_key_install = "gcc_install";
const char* const k_key_version = "gcc_version";
const char* const k_key_alias = "gcc_target_alias";
const char* const k_key_prefix = "gcc_prefix";
const char* const k_key_library_paths = "gnu_library_search_paths";

// opt_stdlib: "-stdlib=libc++".
constexpr int32_t k_stdlib_libcxx = 2;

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
  *given = false;
  char* found = nullptr;
  if (td_gcc_in_use()) {
    found = td_gcc_install_include_dir();
    if (found == nullptr) missing_setting("install path");
  } else if (td_is_mcu_target()) {
    // The microcontroller's GNU toolchain is installed beside the compiler.
    if (g_bin_dir != nullptr) {
      found = du_path_join(g_bin_dir, "../../../compiler/lib/gcc/i586-korva-elfkvmcu/5.3.1");
    }
  } else if (td_is_softcore_target() && g_fpga_kit_dir != nullptr) {
    found = du_path_join(g_fpga_kit_dir,
                         "/bin/gnu/H-x86_64-pc-linux-gnu/bin/../lib/gcc/tarq2-elf/5.3.0/");
  }
  if (found == nullptr) return std::nullopt;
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

// The target's header and start-file directories: imposed by the platform keys, or made
// sysroot-relative; then the library search path and the default link's "-L" entry.
void setup_target_dirs() {
  if (const char* key = pcfg_expand("target_include")) {
    replace(g_cxx_header_root, du_strdup(key));
    replace(g_system_include_dir, du_strdup(key));
    replace(g_local_include_dir, nullptr);
  } else if (opt_isysroot != nullptr) {
    for (char** dir : {&g_cxx_header_root, &g_system_include_dir, &g_local_include_dir}) {
      if (*dir != nullptr) replace(*dir, du_concat("=", *dir));
    }
  }
  if (const char* key = pcfg_expand("target_lib")) {
    replace(g_crt_dir, du_strdup(key));
    g_crt_dir_fixed = 1;
  } else if (opt_sysroot != nullptr && g_crt_dir != nullptr) {
    replace(g_crt_dir, du_concat("=", g_crt_dir));
  }
  replace(g_lib_search_path, du_colon_join(g_compiler_lib_dir, g_crt_dir));
  replace(g_default_lib_dir_option, du_concat("-L", g_crt_dir));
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
  replace(g_gcc_include_dir, du_path_join(install.c_str(), "include"));
  replace(g_gcc_include_fixed_dir, du_path_join(install.c_str(), "include-fixed"));
  if (opt_use_install_dir == 0) {
    replace(g_gcc_lib_include_dir, du_path_join(g_gcc_lib_dir, "include"));
  }

  std::string rest = install;
  const std::optional<std::string> version_dir = cut_last(rest);
  replace(g_gcc_version_dir, version_dir ? du_copy(*version_dir) : nullptr);
  char* version = installation_version(version_dir ? *version_dir : std::string());
  if (version == nullptr) missing_setting("version");
  setup_target_dirs();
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

  // An embedded target takes its system headers from its own toolchain, not from the host.
  if (td_is_mcu_target() || td_is_softcore_target()) {
    char* headers = nullptr;
    if (g_gcc_lib_dir != nullptr && g_gcc_target_alias != nullptr) {
      headers = du_path_append(du_path_append(du_path_join(g_gcc_lib_dir, "../../../.."),
                                              g_gcc_target_alias),
                               "include");
    }
    replace(g_cxx_header_root, headers);
    replace(g_system_include_dir, headers != nullptr ? du_strdup(headers) : nullptr);
    replace(g_local_include_dir, nullptr);
  }
}

// The Clang environment: the system's library directory, a fixed GNU compatibility version,
// the C++ headers and clang's runtime directory.
void setup_clang_environment() {
  const bool libcxx = opt_stdlib == k_stdlib_libcxx;
  replace(g_gcc_lib_dir, du_strdup("/usr/lib"));
  replace(g_gcc_version, du_strdup(libcxx ? "4.9.0" : "4.2.1"));
  replace(g_gcc_target_alias, nullptr);
  replace(g_gcc_prefix, du_strdup("/usr"));
  replace(g_default_lib_dir_option, du_concat("-L", g_gcc_lib_dir));

  const char* gxx_include = std::getenv("GXX_INCLUDE");
  if (gxx_include != nullptr && gxx_include[0] != '\0') {
    replace(g_gxx_include_dir, du_strdup(gxx_include));
  } else if (libcxx) {
    char* beside = du_path_join(g_gcc_lib_dir, "c++/v1");
    if (hu_is_directory(beside)) {
      replace(g_gxx_include_dir, beside);
    } else {
      du_free(beside);
      if (hu_is_directory("/usr/include/c++/v1")) {
        replace(g_gxx_include_dir, du_strdup("/usr/include/c++/v1"));
      }
    }
  } else {
    replace(g_gxx_include_dir, du_strdup("/usr/include/c++/4.2.1"));
  }

  replace(g_clang_resource_dir, td_clang_rt_darwin_lib());
  char* clang = td_clang_path();
  char* version = hu_clang_version(clang, 0);
  du_free(clang);
  if (version != nullptr && g_clang_resource_dir == nullptr) {
    replace(g_clang_resource_dir, du_path_join("/usr/lib/clang", version));
  }
  du_free(version);
}

// Whether the file at path is the program that is running (a link to the driver under any name).
bool is_running_program(const char* path) {
  struct stat self;
  struct stat other;
  return stat("/proc/self/exe", &self) == 0 && stat(path, &other) == 0 &&
         self.st_dev == other.st_dev && self.st_ino == other.st_ino;
}

// A host compiler that is this driver would start the driver again and again: refused, with
// the path as given.
void check_not_self(const char* path) {
  if (g_standalone_cache_in_use || !td_gcc_in_use()) return;
  char* resolved = hu_resolve_symlinks(path, 20);
  char* last = du_basename_copy(resolved);
  const bool self = (g_program_name != nullptr && std::strcmp(last, g_program_name) == 0) ||
                    is_running_program(resolved);
  du_free(last);
  du_free(resolved);
  if (self) du_report(DU_REPORT_EXIT, msg_id::kvlc_gcc_symbolic_link, path);
}

// New string or null: the first -B directory, in command-line order, joined with name that
// opens for reading and is no directory.
char* in_b_dirs(const char* name) {
  if (!opt_B_given) return nullptr;
  for (uint32_t i = 0; i < opt_B.count; ++i) {
    char* path = du_path_join(opt_B.items[i], name);
    if (hu_is_readable(path) && !hu_is_directory(path)) return path;
    du_free(path);
  }
  return nullptr;
}

// The path below a root that must hold the driver: a missing one ends the run with the message
// that names where the root came from.
char* required_below(char* path, msg_id missing, const char* origin) {
  if (!hu_is_readable(path)) du_report(DU_REPORT_EXIT, missing, path, origin);
  return path;
}

char* find_gnu_driver(const char* option_name, const char* dflt) {
  const char* name = name_or(option_name, dflt);
  if (opt_cxxlib_dir != nullptr && opt_cxxlib_dir[0] != '\0') {
    return required_below(du_path_append(du_path_join(opt_cxxlib_dir, "bin"), name),
                          msg_id::bad_gcc_name_root_switch, opt_cxxlib_dir);
  }
  const char* root = std::getenv(k_env_gccroot);
  if (root != nullptr && root[0] != '\0') {
    return required_below(du_path_append(du_path_join(root, "bin"), name),
                          msg_id::bad_gcc_name_root_env, root);
  }
  // Without an existing "-dev-usr-root" directory the default tools are used.
  if (g_dev_usr_bin != nullptr) {
    return required_below(du_path_join(g_dev_usr_bin, name), msg_id::bad_dev_usr_bin_dir,
                          g_dev_usr_root);
  }
  if (char* path = in_b_dirs(name)) return path;
  return du_strdup(name);
}

const char* find_clang(char*& cache, const char* option_name, const char* dflt) {
  if (cache == nullptr) {
    const char* name = name_or(option_name, dflt);
    char* path = in_b_dirs(name);
    cache = path != nullptr ? path : du_strdup(name);
  }
  return cache;
}

// The C++ driver of a pair is meant for C++ unless only the C one was named (or the target is
// the microcontroller, which has no C++ driver), and for C when only the C++ one was named.
bool cxx_driver_meant(bool c_given, bool cxx_given, bool mcu) {
  if (g_cxx_mode) return !mcu && !(c_given && !cxx_given);
  return cxx_given && !c_given;
}

}  // namespace

bool td_gcc_in_use() { return opt_i_no_use_gcc != 0; }

char* td_gcc_path() {
  char* path = cxx_driver_meant(g_gcc_name_given, g_gxx_name_given, td_is_mcu_target())
                   ? td_find_gxx()
                   : td_find_gcc();
  check_not_self(path);
  return path;
}

char* td_find_gcc() { return find_gnu_driver(opt_gcc_name, g_default_gcc); }

char* td_find_gxx() { return find_gnu_driver(opt_gxx_name, g_default_gxx); }

char* td_clang_path() {
  char* path = du_strdup(cxx_driver_meant(g_clang_name_given, g_clangxx_name_given, false)
                             ? td_find_clangxx()
                             : td_find_clang());
  check_not_self(path);
  return path;
}

const char* td_find_clang() { return find_clang(g_clang_path, opt_clang_name, g_default_clang); }

const char* td_find_clangxx() {
  return find_clang(g_clangxx_path, opt_clangxx_name, g_default_clangxx);
}

char* td_gcc_libgcc_dir() {
  if (!td_gcc_in_use()) return nullptr;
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
  if (!td_gcc_in_use()) return nullptr;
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

namespace {

// The saved copies of the link line, oldest first.
constexpr int k_line_stack_depth = 4;
char* g_gnu_line_stack[k_line_stack_depth] = {};
int g_gnu_line_stack_count = 0;

// The dynamic-linker question: the host driver and the items that describe the pass's kind of
// link, both as the discovery sees them.
struct dynamic_linker_question {
  char* driver = nullptr;
  char* sysroot = nullptr;  // the "--sysroot=" item
  argvec items{};
};

void forget(dynamic_linker_question& q) {
  du_free(q.driver);
  du_free(q.sysroot);
  av_free(&q.items);
  q = dynamic_linker_question{};
}

dynamic_linker_question dynamic_linker_question_now() {
  dynamic_linker_question q;
  argvec& items = q.items;
  av_push(&items, du_dummy_c_file(), INPUT_KIND_C);
  q.sysroot = opt_sysroot != nullptr ? du_concat("--sysroot=", opt_sysroot) : nullptr;
  av_push(&items, q.sysroot, INPUT_KIND_DRIVER_OPTION);
  const int32_t word_size =
      g_target_word_size == WORD_SIZE_KIND_64 ? WORD_SIZE_KIND_64 : WORD_SIZE_KIND_32;
  av_push(&items, hu_gcc_arch_option(word_size, g_data_model), INPUT_KIND_DRIVER_OPTION);
  if (opt_shared) {
    av_push(&items, "-shared", INPUT_KIND_DRIVER_OPTION);
  } else {
    if (opt_static) av_push(&items, "-static", INPUT_KIND_DRIVER_OPTION);
    if (opt_pie == 1) {
      av_push(&items, "-pie", INPUT_KIND_DRIVER_OPTION);
    } else if (opt_pg) {
      av_push(&items, "-p", INPUT_KIND_DRIVER_OPTION);
    }
  }
  av_push(&items, "-nodefaultlibs", INPUT_KIND_DRIVER_OPTION);
  q.driver = opt_use_clang_env == 1 ? td_clang_path() : td_gcc_path();
  return q;
}

// Asks the host driver for the link line of the question's kind of link; the "-dynamic-linker"
// text, raw (null when none). The question is used up.
char* ask_dynamic_linker(dynamic_linker_question& q) {
  char* line = nullptr;
  char* found = hu_gcc_dashv_query(q.driver, &q.items, "-dynamic-linker", &line);
  // The link command reads the line later; a failed query leaves none.
  replace(g_gcc_dashv_line, line);
  forget(q);
  return found;
}

// The question that the discovery of a linking pass leaves for the link: a run that links
// nothing (an information request, a pass of an offload run that links in a later one) never
// starts it.
std::optional<dynamic_linker_question> s_open_dynamic_linker;

// Saves the line for the link command, then the path out of the raw answer: quoted where the
// listing quotes it, else up to the first blank.
char* dynamic_linker_answer(char* found) {
  td_tool_path_stack(0);
  if (found == nullptr) return nullptr;
  std::string_view text = found;
  if (!text.empty() && text.front() == '"') {
    text.remove_prefix(1);
    text = text.substr(0, text.find('"'));
  } else {
    text = text.substr(0, text.find_first_of(" \t"));
  }
  char* answer = du_copy(text);
  du_free(found);
  return answer;
}

}  // namespace

void td_tool_path_stack(int restore) {
  if (g_offload_targets.count != 0 && g_pass_state != PASS_STATE_KIND_FINAL) return;
  if (restore == 0) {
    if (g_gnu_line_stack_count == k_line_stack_depth) du_assert_failed(__FILE_NAME__, __LINE__);
    g_gnu_line_stack[g_gnu_line_stack_count++] =
        g_gcc_dashv_line != nullptr ? du_strdup(g_gcc_dashv_line) : nullptr;
    return;
  }
  // Nothing saved: a link start after an earlier one in the same pass keeps the line it has.
  if (g_gnu_line_stack_count == 0) return;
  replace(g_gcc_dashv_line, g_gnu_line_stack[--g_gnu_line_stack_count]);
  g_gnu_line_stack[g_gnu_line_stack_count] = nullptr;
}

char* td_probe_dynamic_linker() {
  if (!td_gcc_in_use()) return dynamic_linker_answer(nullptr);
  dynamic_linker_question q = dynamic_linker_question_now();
  return dynamic_linker_answer(ask_dynamic_linker(q));
}

void td_settle_dynamic_linker() {
  if (!s_open_dynamic_linker) return;
  dynamic_linker_question q = *s_open_dynamic_linker;
  s_open_dynamic_linker.reset();
  replace(g_gcc_dynamic_linker, dynamic_linker_answer(ask_dynamic_linker(q)));
}

char* td_clang_rt_darwin_lib() {
  char* clang = td_clang_path();
  char* dir = hu_find_gcc_library_dir(clang, g_standalone_cache, "lib/darwin/libclang_rt.osx.a",
                                      opt_sysroot, g_target_word_size, g_data_model);
  du_free(clang);
  return dir;
}

void td_prefer_prefixed_tool(const char* prefix, const char** cell) {
  if (*cell == nullptr) return;
  char* path = du_concat(prefix, *cell);
  if (hu_is_readable(path)) {
    du_free(*cell);
    *cell = path;
  } else {
    du_free(path);
  }
}

void td_prefer_prefixed_tool(const char* prefix, char** cell) {
  const char* name = *cell;
  td_prefer_prefixed_tool(prefix, &name);
  *cell = const_cast<char*>(name);
}

char* td_standalone_cache_path(bool cxx) {
  return du_path_join(g_bin_dir != nullptr ? g_bin_dir : ".", cxx ? ".kvcpp_env.cfg" : ".kvc_env.cfg");
}

void td_setup_gcc_environment() {
  if (g_standalone_cache_in_use) {
    replace(g_standalone_cache, td_standalone_cache_path(g_cxx_mode));
    if (!hu_is_readable_file(g_standalone_cache)) {
      du_report(DU_REPORT_EXIT, msg_id::standalone_cfg_problem, g_cxx_mode ? "kvcpp" : "kvc");
    }
  }
  const bool clang_env = opt_use_clang_env == 1;
  if (!clang_env) replace(g_gcc_lib_dir, td_gcc_libgcc_dir());
  // Only a link needs the dynamic linker; a device pass of an offload compile links nothing.
  // The question is taken now and asked by the link (td_settle_dynamic_linker); without the
  // host compiler there is nothing to ask.
  if (g_last_phase == PHASE_KIND_LINK &&
      (g_offload_targets.count == 0 || g_pass_state != PASS_STATE_KIND_DEVICE)) {
    if (td_gcc_in_use()) {
      if (s_open_dynamic_linker) forget(*s_open_dynamic_linker);
      s_open_dynamic_linker = dynamic_linker_question_now();
    } else {
      replace(g_gcc_dynamic_linker, td_probe_dynamic_linker());
    }
  }
  if (const char* key = pcfg_expand("gcc_lib")) replace(g_gcc_lib_dir, du_strdup(key));
  if (clang_env) {
    setup_clang_environment();
  } else {
    setup_gnu_installation();
  }

  // The GNU C++ library unless the GNU compiler is too old for it.
  if (opt_cxxlib == CXXLIB_KIND_NOT_CHOSEN)
    opt_cxxlib = td_gcc_version_number() < 320 ? CXXLIB_KIND_MAKER : CXXLIB_KIND_GNU;
  // No GCC installation at all: the system library directory stands in for it.
  if (g_gcc_lib_dir == nullptr) {
    const char* dir = g_target_word_size != WORD_SIZE_KIND_64    ? "/usr/lib"
                      : g_data_model == DATA_MODEL_KIND_X32 ? "/usr/libx32"
                                                            : "/usr/lib64";
    replace(g_gcc_lib_dir, du_strdup(dir));
    replace(g_gcc_prefix, du_strdup(dir));
    replace(g_gcc_version, du_strdup("3.1"));
    replace(g_gcc_target_alias, du_strdup("/i386-redhat-linux"));
  }
  // A 64-bit gcc keeps its 32-bit libraries in a subdirectory.
  if (g_target_word_size == WORD_SIZE_KIND_32 && g_gcc_target_alias != nullptr &&
      std::strstr(g_gcc_target_alias, "x86_64") != nullptr) {
    g_gcc_lib_dir = du_path_append(g_gcc_lib_dir, "32");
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
  } else if (td_gcc_in_use()) {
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
