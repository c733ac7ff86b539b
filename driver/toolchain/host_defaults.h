// What the driver decides about its host before options are parsed: tool names and their
// directories, the suffix tables and the classifiers that the command-line prescan runs.
#pragma once

#include "options/target_settings.h"
#include "support/argvects.h"

extern char* g_backend_tool;
extern const char* g_self_check_tool;
extern const char* g_self_check_suffix;

// Stores the host's tool defaults and returns its target kind (TARGET_KIND_LINUX).
int hd_host_defaults();
// Fills the tool directories that no option has set yet.
void hd_locate_tools();
// Ends the run with #10142 when the path is not a directory.
void hd_require_directory(const char* path);
void hd_store_pointer(char* dir, char** dir_var, char** name_var);
void hd_print_version_banner();
int hd_offload_kind_code(const char* text);
int hd_arg_file_alt_mode();

// Suffix tables: 1 and the kind when the suffix is known, else 0 (and kind 0).
int hd_source_suffix_kind(const char* path, input_kind* kind);
int hd_asm_suffix_kind(const char* path, input_kind* kind);

// The classic front end's warning-level switch (-1 counts as level 1).
void hd_warning_level_switch(argvec* cmd, int level);

// Prescan classifiers over one option text without its leading '-'; 0 when not recognised.
int hd_classify_use_ld(const char* text);
int hd_classify_word_size(const char* text);
int hd_classify_arch_name(const char* text);
int hd_classify_cmplr(const char* text);
int hd_classify_offload_arch(const char* text);
int hd_classify_mno_sse(const char* text);
int hd_classify_logo(const char* text);
int hd_classify_offload_option(const char* text);
int hd_classify_offload(const char* text);
int hd_classify_no_offload(const char* text);
int hd_classify_offload_unique_string(const char* text);
int hd_classify_biendian_option(const char* text);
int hd_classify_mcu(const char* text);
int hd_classify_softcore_rev(const char* text);
int hd_classify_check_pointers(const char* text);
int hd_classify_perf_lib(const char* text);
int hd_classify_parallel(const char* text);
int hd_classify_openmp(const char* text);
int hd_classify_w(const char* text);
int hd_classify_diag_option(const char* text);
int hd_classify_freestanding_os(const char* text);
int hd_classify_echo_request(const char* text);
int hd_classify_mathlib_post(const char* text);
int hd_classify_rnglib_post(const char* text);
int hd_classify_quimbrel_option(const char* text);
int hd_classify_sycl_option(const char* text);
int hd_classify_sycl_targets(const char* text);
int hd_classify_diag_show_option(const char* text);

// Applies a preprocessing option at once: "EP", "E", "P", "Kc++" and "Kc++eh".
void hd_classify_preprocess_option(const char* text);
