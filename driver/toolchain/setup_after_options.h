// The target description completed after the options of a pass: data model, Windows macros and
// debug format, the platform configuration's keys, the tool prefix, suffix and search path, the
// GNU tools and their header directories, the dependency output from the environment, and whether
// the C++ runtime is linked.
#pragma once

#include <cstdint>

#include "options/target_settings.h"

extern uint8_t g_data_model_given;    // the data model had a value before this pass's set-up
extern char* g_sysroot_copy;          // the sysroot the platform keys were set from

// Once per pass, after the option handlers and the host compiler names' defaults. Without
// gnu_tools (a pass that reads nothing the host toolchain tells) the GNU tools and the GCC
// environment are not set up, and none of their probes starts.
void td_setup_after_options(bool gnu_tools);
void td_set_windows_macros();
// The link inputs again, "-LWUL2ROOT" items pointing at the compiler's library directory.
void td_replace_root_lib_dir();
void td_set_msvc_version();
void td_apply_platform_config();
// Puts the prefix in front of every tool name that is not an absolute path; nothing for null.
void td_apply_tool_prefix(const char* prefix);
// Puts the directory in front of PATH, whose entries that do not exist are dropped; nothing for
// null.
void td_prepend_path_env(const char* dir);
void td_setup_gnu_tools();
// New string or null: the first blank-separated word of the variable's value.
char* td_first_env_word(const char* name);

// C++ runtime linking: marked when the compile is C++ or C++ libraries were asked for; the setup
// also settles the GNU library subdirectory of the threading library.
void td_cxx_link_flags();
void td_cxx_link_setup();
void td_gcc_lib_subdir();
