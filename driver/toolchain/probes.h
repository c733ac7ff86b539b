// Probes of the host toolchain: quiet runs of gcc, ld, ldd and clang in a fixed locale, the
// per-pass caches of their answers, and the readers of what those tools print.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "support/argvects.h"
#include "support/state.h"

// Bits of g_probe_cache_flags: a cached answer is used only while its bit is set. The pass
// reset clears the whole word.
constexpr uint8_t PROBE_CACHE_LIBRARY_DIRS = 0x01;
constexpr uint8_t PROBE_CACHE_LD_VERSION = 0x02;
constexpr uint8_t PROBE_CACHE_DASHV_FILE = 0x04;
constexpr uint8_t PROBE_CACHE_SEARCHDIRS_FILE = 0x08;
constexpr uint8_t PROBE_CACHE_LIBGCC_DIR = 0x10;
constexpr uint8_t PROBE_CACHE_LDD_VERSION = 0x20;
constexpr uint8_t PROBE_CACHE_PROGRAM_DIRS = 0x40;

// The answers of a gcc probe, one for each compiler asked (its path as given): the prescan asks
// gcc, a C++ run g++, and "-gcc-name"/"-gxx-name" another compiler, and none of them answers for
// another.
using probe_answers = std::map<std::string, std::string>;

extern uint8_t g_probe_cache_flags;
extern probe_answers g_probe_library_dirs;
extern char* g_probe_ld_version;
extern probe_answers g_probe_dashv_file;
extern probe_answers g_probe_searchdirs_file;
extern probe_answers g_probe_libgcc_dir;
extern char* g_probe_ldd_version;
extern probe_answers g_probe_program_dirs;
extern probe_answers g_probe_dynamic_library_dirs;  // kept for the whole run once found
extern char* g_saved_language;
extern char* g_saved_lang;
extern char* g_saved_lc_all;

extern uint8_t g_ld_is_gold;           // the last linker probe named gold
extern uint8_t g_force_ld_version;     // "i_force_script": the linker version is fixed
extern char* g_ld_version_override;    // "i_ld_version": the linker version as given

// Word size 1 is a 64-bit target and 2 a 32-bit one; data model 1 is x32.

// Search lists: the entries of a ':'-list without their leading '=' and blanks (gcc marks
// sysroot entries '='), and the word-size variant of a library directory: ".../32" for a 32-bit
// target; for a 64-bit one the sibling lib64 (libx32 for the x32 data model) of the entry, or
// below it when the entry's last component holds "..".
std::vector<std::string> hu_list_entries(const char* list);
std::string hu_library_dir_variant(const std::string& entry, int word_size, int data_model);

// Runner and locale.
int hu_run_probe(const char* tool, const argvec* items, const char* out_file);
void hu_set_probe_locale(int on);
int hu_compare_outputs(const char* file_a, const char* file_b, int mode);

// gcc listings (file names owned by the cache).
const char* hu_gcc_arch_option(int word_size, int data_model);
const char* hu_gcc_search_dirs_file(const char* gcc, const char* sysroot, int data_model,
                                    int word_size);
const char* hu_gcc_dashv_file(const char* gcc, int word_size);

// Readers. `file` is a prepared listing (the standalone cache), used when readable. Results
// owned by a cache are const; every other text is new (du_free) and null means not found.
char* hu_gcc_install_dir(const char* gcc, const char* file, const char* sysroot, int word_size,
                         int data_model);
const char* hu_gcc_library_dirs(const char* gcc, const char* file, const char* sysroot,
                                int word_size, int data_model);
const char* hu_gcc_program_dirs(const char* gcc, const char* file, const char* sysroot,
                                int word_size, int data_model);
const char* hu_dynamic_library_dirs(const char* gcc, const char* file, int word_size);
char* hu_gnu_header_dirs(const char* gcc, const char* file, int word_size);
char* hu_gcc_include_search_list(const char* gcc, int word_size);
char* hu_gcc_configured_target(const char* gcc, const char* file, int word_size);
char* hu_gcc_configured_ld(const char* gcc, const char* file, int word_size, const char* dflt);
char* hu_gcc_configured_as(const char* gcc, const char* file, int word_size, const char* dflt);
char* hu_gcc_version_string(const char* gcc, const char* file, int word_size);
target_os_kind hu_gcc_target_os(const char* gcc, const char* file, int word_size);
char* hu_gcc_cxx_include_dir(const char* gcc, const char* isysroot, const char* default_dir,
                             int word_size);
char* hu_gcc_dashv_query(const char* gcc, const argvec* items, const char* key, char** out_line);
char* hu_existing_dirs(const char* list);

// Tool versions and directory lookups.
std::optional<std::string> hu_scan_version(std::string_view line, int depth);
const char* hu_ld_version(const char* linker);
const char* hu_ldd_version(const char* ldd);
char* hu_clang_version(const char* clang, int part);
const char* hu_libgcc_dir(const char* gcc, const char* sysroot, int word_size, int data_model);
char* hu_find_gcc_library_dir(const char* gcc, const char* file, const char* name,
                              const char* sysroot, int word_size, int data_model);
char* hu_find_in_dynamic_library_dirs(const char* gcc, const char* file, const char* name,
                                      int word_size);
char* hu_find_in_gcc_program_dirs(const char* gcc, const char* file, const char* sysroot,
                                  int word_size, int data_model, const char* name);
