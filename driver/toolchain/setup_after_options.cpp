// The target description completed after the options of a pass.
#include "toolchain/setup_after_options.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "options/inputs.h"
#include "options/options.h"
#include "options/target_settings.h"
#include "support/files.h"
#include "support/paths.h"
#include "support/report.h"
#include "support/state.h"
#include "support/text.h"
#include "toolchain/gcc_toolchain.h"
#include "toolchain/host_setup.h"
#include "toolchain/install_roots.h"
#include "toolchain/llvm_triple.h"
#include "toolchain/platform_config.h"
#include "toolchain/probes.h"
#include "toolchain/setup.h"

// Completes the target description once the options of a pass are known. td_setup_after_options
// settles the data model, lets the platform configuration adjust systems, roots, tool names and
// macros, then applies the prefix and path options and, if asked, looks up the GNU tools. The
// steps pass their results on through globals and rewrite tool names in place, so their order
// decides the outcome. The functions for C++ linking at the end stand apart and are called on
// their own.
uint8_t g_data_model_given = 0;
char* g_sysroot_copy = nullptr;

namespace {

bool is_windows_kind() { return g_target_kind == TARGET_KIND_WINDOWS; }

// The "dev-usr-root" tools: a directory whose "bin" holds them, or a warning and the defaults.
void settle_dev_usr_root() {
  if (opt_dev_usr_root == nullptr) return;
  if (hu_is_directory(opt_dev_usr_root)) {
    g_dev_usr_root = du_strdup(opt_dev_usr_root);
    g_dev_usr_bin = du_path_join(opt_dev_usr_root, "bin");
  } else {
    du_warning(msg_id::dev_usr_root_does_not_exist, opt_dev_usr_root);
  }
  // Reached for a missing directory too: giving the option at all settles this to 0, unless it is
  // exactly 1.
  if (opt_use_install_dir != 1) opt_use_install_dir = 0;
}

// Expects g_data_model back at NONE at the start of a pass. Otherwise the default filled in by the
// pass before would look like a model given by an option.
void settle_data_model() {
  g_default_data_model = !opt_target_64bit() ? DATA_MODEL_KIND_NONE
                         : is_windows_kind()  ? DATA_MODEL_KIND_LLP64
                                              : DATA_MODEL_KIND_LP64;
  if (g_data_model != DATA_MODEL_KIND_NONE)
    g_data_model_given = 1;
  else
    g_data_model = g_default_data_model;
}

// A tool name becomes the prefix followed by it unless it is an absolute path.
template <typename Cell>
void prefix_tool(Cell& cell, const char* prefix) {
  // "ld" with prefix "tarq2-elf-" becomes "tarq2-elf-ld", while "/opt/bin/ld" stays. The result
  // goes back into the cell, so a second call would stack another prefix on the first.
  if (cell == nullptr || du_is_absolute(cell)) return;
  cell = du_concat(prefix, cell);
}

template <typename Cell>
void suffix_tool(Cell& cell, const char* suffix) {
  // Absolute paths get the suffix as well, unlike the prefix, because it extends the file name at
  // the end and leaves the directory intact.
  if (cell != nullptr) cell = du_concat(cell, suffix);
}

// "platform": the operating system of a configured target.
void apply_platform_kind() {
  const char* platform = pcfg_expand("platform");
  if (platform == nullptr) return;
  const bool qnx = std::strcmp(platform, "qnx") == 0;
  const bool netbsd = std::strcmp(platform, "NetBSD") == 0;
  // Other platform names leave before the assertion; "vxworks" is dealt with by apply_vxworks. The
  // comparison is case-sensitive, so "netbsd" is not recognised.
  if (!qnx && !netbsd) return;
  if ((g_platform_mask & 0x10u) == 0) du_assert_failed(__FILE_NAME__, __LINE__);
  g_target_os_kind = qnx ? TARGET_OS_KIND_QNX : TARGET_OS_KIND_NETBSD;
}

// The first source that has a value gives the root: KV32ROOT, KORVA_ALTROOT, the korva_root key,
// then the parent of the driver's directory. An empty variable counts as unset.
void apply_roots() {
  const char* env_root = std::getenv("KV32ROOT");
  if (env_root == nullptr || *env_root == '\0') env_root = std::getenv("KORVA_ALTROOT");
  std::string root;
  if (env_root != nullptr && *env_root != '\0') {
    root = env_root;
  } else if (const char* key = pcfg_expand("korva_root")) {
    root = key;
  } else if (g_bin_dir != nullptr) {
    char* parent = drv_parent_dir(g_bin_dir);
    root = parent;
    du_free(parent);
  }
  // Written back whatever the source was, so later expansions of the key agree with the choice,
  // even where an environment variable overrode the configuration.
  pcfg_define("korva_root", root.c_str());

  const char* sysroot_key = pcfg_expand("sysroot");
  if (sysroot_key == nullptr) sysroot_key = pcfg_expand("target_root");
  // An option wins over the configuration, and the sysroot key over target_root.
  if (opt_sysroot == nullptr && sysroot_key != nullptr) opt_sysroot = du_strdup(sysroot_key);
  if (opt_isysroot == nullptr) {
    if (const char* key = pcfg_expand("isysroot")) opt_isysroot = du_strdup(key);
  }
  // Has to come after both the option and the isysroot key had their chance. With sysroot /sr and
  // nothing else given, headers are looked up under /sr too.
  if (opt_isysroot == nullptr && opt_sysroot != nullptr) opt_isysroot = du_strdup(opt_sysroot);
  if (opt_sysroot != nullptr) {
    pcfg_define("sysroot", opt_sysroot);
    pcfg_define("target_root", opt_sysroot);
    g_sysroot_copy = du_strdup(opt_sysroot);
    if (opt_isysroot != nullptr) pcfg_define("isysroot", opt_isysroot);
  }
}

void apply_vxworks() {
  const char* platform = pcfg_expand("platform");
  if (platform == nullptr || std::strcmp(platform, "vxworks") != 0) return;
  g_target_os_kind = TARGET_OS_KIND_VXWORKS;
  g_default_gcc = "cc";
  g_default_cpp = "cpp";
  // Replaces any gcc name given by an option. This must happen before apply_tool_names, so that
  // "cc" still receives the configured prefix and suffix.
  opt_gcc_name = du_strdup("cc");
  const struct {
    const char* key;
    const char* env;
  } keys[] = {{"wind_home", "WIND_HOME"}, {"vsb_home", "VSB_HOME"}, {"wind_base", "WIND_BASE"},
              {"wind_usr", "WIND_USR"}};
  for (const auto& k : keys) {
    const char* value = std::getenv(k.env);
    // The configuration wins: the environment supplies just the keys it leaves undefined.
    if (!pcfg_is_defined(k.key) && value != nullptr) pcfg_define(k.key, value);
  }
}

void apply_tool_names() {
  if (!pcfg_is_defined("bin_suffix")) pcfg_define("bin_suffix", "");
  // With a prefix option, the configured and built-in prefixes are skipped. td_setup_after_options
  // applies the option itself afterwards, and both together would give a doubly prefixed name.
  if (opt_gnu_prefix == nullptr) {
    if (const char* prefix = pcfg_expand("exec_prefix"))
      td_apply_tool_prefix(prefix);
    else if (td_is_mcu_target())
      td_apply_tool_prefix("i586-korva-elfkvmcu-");
    else if (td_is_softcore_target())
      td_apply_tool_prefix("tarq2-elf-");
  }
  if (const char* suffix = pcfg_expand("exec_suffix")) {
    suffix_tool(g_linker_tool, suffix);
    suffix_tool(g_assembler_tool, suffix);
    suffix_tool(opt_gcc_name, suffix);
    suffix_tool(opt_gxx_name, suffix);
    g_default_cpp_path = du_concat(g_default_cpp != nullptr ? g_default_cpp : "", suffix);
  }
  // A configured path replaces the built-in guesses for the two embedded targets instead of
  // joining them.
  if (const char* path = pcfg_expand("exec_path")) {
    td_prepend_path_env(path);
  } else if (td_is_mcu_target() && g_bin_dir != nullptr) {
    // Climbs three levels from the driver: /k/a/b/c leads to /k/compiler/bin. The string can be
    // freed right after the call, since td_prepend_path_env builds its own.
    char* dir = du_path_join(g_bin_dir, "../../../compiler/bin");
    td_prepend_path_env(dir);
    du_free(dir);
  } else if (td_is_softcore_target()) {
    const char* kit = std::getenv("ZUPH_KIT_TARQ2");
    if (kit != nullptr && *kit != '\0') {
      char* dir = du_path_join(kit, "bin/gnu/H-x86_64-pc-linux-gnu/bin");
      td_prepend_path_env(dir);
      du_free(dir);
    }
  }
}

void apply_macros_and_libraries() {
  if (const char* defines = pcfg_expand("cfe_defines")) {
    g_object_format_macros = du_strdup(defines);
    // The configured text stands for the whole set, so the built-in system macros must go or they
    // would be defined beside it.
    for (int i = 1; i <= 3; ++i) g_os_macros[i] = nullptr;
  }
  const char* proc_defines = pcfg_expand("cfe_proc_defines");
  if (proc_defines != nullptr || td_is_softcore_target()) {
    g_extra_system_macros = proc_defines != nullptr ? du_strdup(proc_defines) : nullptr;
    // Also done for a soft-core target without the key, as the built-in entries describe x86
    // processors.
    for (int i = 1; i <= 3; ++i) g_arch_macros[i] = nullptr;
  }
  const char* lib = pcfg_expand("korva_lib");
  if (lib == nullptr) return;
  if (const char* path = std::getenv("LIBRARY_PATH")) {
    // The copy must precede unsetenv, because getenv's pointer is into the environment. The
    // variable is removed so that the tools run later do not search its directories ahead of
    // korva_lib.
    g_saved_library_path = du_strdup(path);
    unsetenv("LIBRARY_PATH");
  }
  if (g_compiler_lib_dir != nullptr) {
    const std::string old_option = std::string("-L") + g_compiler_lib_dir;
    const std::string new_option = std::string("-L") + lib;
    // Swaps the driver's own -L option for the configured one: /k/lib in g_compiler_lib_dir and
    // korva_lib=/t/lib turn "-L/k/lib" into "-L/t/lib". It has to run before g_compiler_lib_dir is
    // overwritten below, since that is the text searched for.
    for (uint32_t i = 0; i < g_link_inputs.count; ++i) {
      if (std::strstr(g_link_inputs.items[i], old_option.c_str()) == nullptr) continue;
      g_link_inputs.items[i] = du_strdup(new_option.c_str());
      g_link_inputs.kinds[i] = INPUT_KIND_DRIVER_OPTION;
    }
  }
  g_compiler_lib_dir = du_strdup(lib);
  g_compiler_lib_dir_copy = du_strdup(lib);
}

// The dependency output the environment asks for, as gcc's preprocessor reads it.
void settle_dependency_output() {
  // DEPENDENCIES_OUTPUT takes precedence and leaves system headers out through opt_MM, while
  // SUNPRO_DEPENDENCIES keeps them. Just the first word is used, so in "deps.d main.o" the target
  // name is ignored.
  if (char* file = td_first_env_word("DEPENDENCIES_OUTPUT")) {
    opt_MD = 1;
    opt_MM = 1;
    opt_MF = file;
  } else if (char* sun_file = td_first_env_word("SUNPRO_DEPENDENCIES")) {
    opt_MD = 1;
    opt_MF = sun_file;
  }
}

// The version's directory when it is known ("12"), else the version text.
const char* version_component() {
  // Can still be null when neither text is known, and callers test for that.
  return g_gcc_version_dir != nullptr && *g_gcc_version_dir != '\0' ? g_gcc_version_dir
                                                                     : g_gcc_version;
}

void push_gnu_include(const std::string& dir) {
  av_push(&g_gnu_include_dirs, du_strdup(dir.c_str()), INPUT_KIND_OTHER_FILE);
}

}  // namespace

// The configuration runs before the prefix and path options so that these act on the configured
// names. The GNU tool lookup comes after both, as it compares and replaces the finished names.
void td_setup_after_options(bool gnu_tools) {
  settle_dev_usr_root();
  settle_data_model();
  if (opt_target_64bit()) {
    td_set_windows_macros();
    td_replace_root_lib_dir();
  }
  // This value marks a processor option that was not recognised. It falls back to the default
  // processor, with a warning that quotes the option as written.
  if (opt_m386 == 6) {
    opt_m386 = g_default_processor;
    du_cmdline_warning(msg_id::ignoring_unknown_option1, "-",
                       opt_m386_spelling != nullptr ? opt_m386_spelling : "");
  }
  if (is_windows_kind()) td_set_msvc_version();
  td_apply_platform_config();
  td_apply_tool_prefix(opt_gnu_prefix);
  // Called after the configuration has added its own directory, so the option's directory ends up
  // in front of it. A null option changes nothing.
  td_prepend_path_env(opt_i_exec_path);
  if (gnu_tools) td_setup_gnu_tools();
  settle_dependency_output();
  if (g_driver_family == DRIVER_FAMILY_KIND_LLVM && opt_fsycl) g_link_cxx_runtime = 1;
}

// Called for 64-bit targets of any system, not just Windows; the statements test their own
// conditions.
void td_set_windows_macros() {
  if (is_windows_kind()) g_object_format_macros = "-D_MSC_VER=1020 -D_WIN32";
  if (g_target_os_kind == TARGET_OS_KIND_VXWORKS)
    g_asm_flags = du_concat(g_asm_flags != nullptr ? g_asm_flags : "", "--64");
  if (g_driver_family == DRIVER_FAMILY_KIND_CLASSIC) opt_align = 0;
}

void td_replace_root_lib_dir() {
  // Needed because the first item is copied below without a look at it.
  if (g_link_inputs.count == 0) return;
  argvec rebuilt{};
  av_push_from(&rebuilt, &g_link_inputs, 0);
  for (uint32_t i = 1; i < g_link_inputs.count; ++i) {
    // Replaces the placeholder for the install root by the real directory, keeping the order of
    // the list. Without a known directory the placeholder stays. apply_macros_and_libraries later
    // looks for the very option written here.
    if (std::strstr(g_link_inputs.items[i], "-LWUL2ROOT") != nullptr && g_compiler_lib_dir != nullptr)
      av_push(&rebuilt, du_concat("-L", g_compiler_lib_dir), INPUT_KIND_DRIVER_OPTION);
    else
      av_push_from(&rebuilt, &g_link_inputs, i);
  }
  av_free(&g_link_inputs);
  // Hands the new list over by plain assignment, so the local one must not be freed.
  g_link_inputs = rebuilt;
}

void td_set_msvc_version() {
  // STI means that no option picked a format, and that is the case to be derived.
  if (g_debug_format == DEBUG_FORMAT_KIND_STI) {
    static const debug_format_kind k_formats[] = {
        DEBUG_FORMAT_KIND_CV5,  DEBUG_FORMAT_KIND_CV5,  DEBUG_FORMAT_KIND_CV7,  DEBUG_FORMAT_KIND_CV7,
        DEBUG_FORMAT_KIND_CV8,  DEBUG_FORMAT_KIND_CV9,  DEBUG_FORMAT_KIND_CV10, DEBUG_FORMAT_KIND_CV11,
        DEBUG_FORMAT_KIND_CV12, DEBUG_FORMAT_KIND_CV14};
    const int32_t code = opt_msvc_version;
    // The two range tests keep the index within 1 to 8: version 4 gives CV8, 6 gives CV10, and 9
    // or more gives CV14.
    g_debug_format = code <= 0 ? DEBUG_FORMAT_KIND_CV5 : code >= 9 ? DEBUG_FORMAT_KIND_CV14 : k_formats[code];
  }
  // Replaces the text that td_set_windows_macros set for a 64-bit target, so the order of the two
  // calls matters.
  g_object_format_macros = "-D_WIN32 -D__w64=";
  if (opt_msvc_version < 4 || opt_msvc_version > 11) du_assert_failed(__FILE_NAME__, __LINE__);
}

// The roots come first so that keys expanded later see them, and VxWorks comes before the tool
// names because it changes the compiler name they work on.
void td_apply_platform_config() {
  if (!pcfg_is_defined("path_separator")) pcfg_define("path_separator", ":");
  apply_platform_kind();
  apply_roots();
  apply_vxworks();
  apply_tool_names();
  apply_macros_and_libraries();
}

void td_apply_tool_prefix(const char* prefix) {
  if (prefix == nullptr) return;
  prefix_tool(g_linker_tool, prefix);
  prefix_tool(g_assembler_tool, prefix);
  prefix_tool(opt_gcc_name, prefix);
  prefix_tool(opt_gxx_name, prefix);
  prefix_tool(g_objcopy_tool, prefix);
  prefix_tool(g_nm_tool, prefix);
  // The preprocessor's default name stays untouched and the prefixed one goes to a variable of its
  // own, so here a second call replaces the prefix instead of stacking it.
  if (g_default_cpp != nullptr && !du_is_absolute(g_default_cpp))
    g_default_cpp_path = du_concat(prefix, g_default_cpp);
}

void td_prepend_path_env(const char* dir) {
  if (dir == nullptr) return;
  std::string entry = std::string("PATH=") + dir;
  if (char* kept = hu_existing_dirs(std::getenv("PATH"))) {
    // The colon is added only when something follows. A trailing one would make an empty PATH
    // entry, which POSIX systems read as the current directory.
    if (*kept != '\0') entry += std::string(":") + kept;
    du_free(kept);
  }
  // putenv keeps the string itself: it lives until exit.
  putenv(du_strdup(entry.c_str()));
}

// Chooses the binutils in one of three ways. GCC_EXEC_PREFIX, when set, offers its own tools;
// otherwise gcc is asked which ones it was configured with; with opt_i_use_path the names stay as
// they are. Header directories and the debug format follow in each case.
void td_setup_gnu_tools() {
  const char* exec_prefix = std::getenv("GCC_EXEC_PREFIX");
  td_setup_gcc_environment();
  if (exec_prefix != nullptr && *exec_prefix != '\0') {
    if (!opt_B_given) {
      td_prefer_prefixed_tool(exec_prefix, &g_assembler_tool);
      td_prefer_prefixed_tool(exec_prefix, &g_linker_tool);
      td_prefer_prefixed_tool(exec_prefix, &g_objcopy_tool);
      td_prefer_prefixed_tool(exec_prefix, &g_nm_tool);
    }
    // The parts are joined as they are, so the variable must end in '/'. "/g/lib/gcc/", alias
    // "x86_64-linux-gnu" and version "12" give "/g/lib/gcc/x86_64-linux-gnu/12/".
    if (opt_iprefix == nullptr && g_gcc_target_alias != nullptr && version_component() != nullptr)
      opt_iprefix = du_strdup((std::string(exec_prefix) + g_gcc_target_alias + "/" +
                               version_component() + "/").c_str());
  } else if (!opt_i_use_path) {
    // The tools gcc was configured with; the target's default ones, objcopy and nm are looked for
    // among gcc's program directories (a bare name when they are not there).
    char* gcc = td_gcc_path();
    const auto in_program_dirs = [gcc](const char* name) {
      return hu_find_in_gcc_program_dirs(gcc, g_standalone_cache, opt_sysroot, g_target_word_size,
                                         g_data_model, name);
    };
    const auto is_default = [](const char* tool, const char* dflt) {
      return tool != nullptr && dflt != nullptr && std::strcmp(tool, dflt) == 0;
    };
    g_linker_tool =
        hu_gcc_configured_ld(gcc, g_standalone_cache, g_target_word_size, g_linker_tool);
    // Looks up the plain default name alone. A linker that was configured by path, named by the
    // user or given a prefix differs from "ld" and is kept.
    if (is_default(g_linker_tool, g_default_linker)) g_linker_tool = in_program_dirs(g_linker_tool);
    g_assembler_tool =
        hu_gcc_configured_as(gcc, g_standalone_cache, g_target_word_size, g_assembler_tool);
    if (is_default(g_assembler_tool, g_default_assembler))
      g_assembler_tool = in_program_dirs(g_assembler_tool);
    if (g_objcopy_tool != nullptr) g_objcopy_tool = in_program_dirs(g_objcopy_tool);
    if (g_nm_tool != nullptr) g_nm_tool = in_program_dirs(g_nm_tool);
    // The lambda above holds this same pointer, so the string may go only after the last lookup.
    du_free(gcc);
  }

  if (opt_iprefix != nullptr && *opt_iprefix != '\0') {
    // Directory names are appended without a separator, so the prefix must end in '/'. From
    // "/g/lib/gcc/x86_64-linux-gnu/12/" the four steps up reach /g, and the third directory is
    // /g/x86_64-linux-gnu/include.
    const std::string prefix = opt_iprefix;
    push_gnu_include(prefix + "include");
    push_gnu_include(prefix + "include-fixed");
    push_gnu_include(prefix + "../../../../" + (g_gcc_target_alias ? g_gcc_target_alias : "") + "/include");
    for (uint32_t i = 0; i < opt_iwithprefixbefore.count; ++i)
      push_gnu_include(prefix + opt_iwithprefixbefore.items[i]);
  } else if (g_gcc_lib_dir != nullptr) {
    for (uint32_t i = 0; i < opt_iwithprefixbefore.count; ++i) {
      char* dir = du_path_join(g_gcc_lib_dir, opt_iwithprefixbefore.items[i]);
      av_push(&g_gnu_include_dirs, dir, INPUT_KIND_OTHER_FILE);
    }
  }
  // gcc 4.8 and later use DWARF 4 by default, and the output follows suit unless a version was
  // given or the clang environment is in use.
  if (!g_dwarf_version_given && opt_use_clang_env != 1 && td_gcc_version_number() >= 480)
    g_debug_format = DEBUG_FORMAT_KIND_DWARF40;
  if (td_is_mcu_target() || td_is_softcore_target()) g_link_init_object = 0;
}

char* td_first_env_word(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr || *value == '\0') return nullptr;
  // A copy: the environment keeps its value for the programs that read it after us.
  const std::string text = value;
  const size_t start = text.find_first_not_of(' ');
  if (start == std::string::npos) return nullptr;
  // "  deps.d main.o" starts at 2, the next blank is at 8, and six characters remain: "deps.d".
  // Without a further blank the length is huge and substr stops at the end of the text. The caller
  // owns the result.
  return du_strdup(text.substr(start, text.find(' ', start) - start).c_str());
}

// Only ever raises the two flags; a pass without C++ leaves them alone.
void td_cxx_link_flags() {
  if (!g_cxx_requested && !g_cxx_mode) return;
  g_link_cxx_runtime = 1;
  opt_i_cxxmode = 1;
}

void td_cxx_link_setup() {
  td_cxx_link_flags();
  td_gcc_lib_subdir();
}

void td_gcc_lib_subdir() {
  if (g_zovet_lib_dir == nullptr) return;
  const int32_t version = td_gcc_version_number();
  // Version 480 or 470 selects gcc4.8, 460 gcc4.4 and 430 gcc4.1. The name is appended to the
  // stored directory, so another call for the same value would add it twice.
  g_zovet_lib_dir = du_path_append(g_zovet_lib_dir,
                                   version >= 470 ? "gcc4.8" : version >= 440 ? "gcc4.4" : "gcc4.1");
}
