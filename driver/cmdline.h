// Command line: how the driver gathers its argument list (option files, environment options,
// argument files) and prescans it, how inputs are registered and classified, and target triples.
#pragma once

#include <cstdint>

#include "argvects.h"

// ---- Target triples ----------------------------------------------------------------------

enum triple_arch_kind : uint32_t {
  TRIPLE_ARCH_KIND_UNKNOWN = 0,
  TRIPLE_ARCH_KIND_X86 = 2,
  TRIPLE_ARCH_KIND_X86_64 = 3,
  TRIPLE_ARCH_KIND_SOFTCORE = 15,
  TRIPLE_ARCH_KIND_SPIR = 37,
  TRIPLE_ARCH_KIND_SPIR64 = 38,
};

enum triple_sub_arch_kind : uint32_t {
  TRIPLE_SUB_ARCH_KIND_NONE = 0,
  TRIPLE_SUB_ARCH_KIND_GEN = 6,
  TRIPLE_SUB_ARCH_KIND_X86_64 = 7,
};

enum triple_vendor_kind : uint32_t {
  TRIPLE_VENDOR_KIND_OTHER = 0,
  TRIPLE_VENDOR_KIND_UNKNOWN = 1,
  TRIPLE_VENDOR_KIND_APPLE = 2,
  TRIPLE_VENDOR_KIND_PC = 3,
  TRIPLE_VENDOR_KIND_SCEI = 4,
  TRIPLE_VENDOR_KIND_BGP = 5,
  TRIPLE_VENDOR_KIND_BGQ = 6,
  TRIPLE_VENDOR_KIND_FSL = 7,
  TRIPLE_VENDOR_KIND_IBM = 8,
  TRIPLE_VENDOR_KIND_IMG = 9,
  TRIPLE_VENDOR_KIND_MTI = 10,
  TRIPLE_VENDOR_KIND_NVIDIA = 11,
  TRIPLE_VENDOR_KIND_CSR = 12,
  TRIPLE_VENDOR_KIND_VOSTRIN = 13,
  TRIPLE_VENDOR_KIND_AMD = 14,
  TRIPLE_VENDOR_KIND_MESA = 15,
};

enum triple_os_kind : uint32_t {
  TRIPLE_OS_KIND_OTHER = 0,
  TRIPLE_OS_KIND_UNKNOWN = 1,
  TRIPLE_OS_KIND_CLOUDABI = 3,
  TRIPLE_OS_KIND_DARWIN = 4,
  TRIPLE_OS_KIND_DRAGONFLY = 5,
  TRIPLE_OS_KIND_FREEBSD = 6,
  TRIPLE_OS_KIND_IOS = 7,
  TRIPLE_OS_KIND_KFREEBSD = 8,
  TRIPLE_OS_KIND_LINUX = 9,
  TRIPLE_OS_KIND_LV2 = 10,
  TRIPLE_OS_KIND_MACOSX = 11,
  TRIPLE_OS_KIND_NETBSD = 12,
  TRIPLE_OS_KIND_OPENBSD = 13,
  TRIPLE_OS_KIND_SOLARIS = 14,
  TRIPLE_OS_KIND_WINDOWS = 15,
  TRIPLE_OS_KIND_HAIKU = 16,
  TRIPLE_OS_KIND_MINIX = 17,
  TRIPLE_OS_KIND_RTEMS = 18,
  TRIPLE_OS_KIND_NACL = 19,
  TRIPLE_OS_KIND_CNK = 20,
  TRIPLE_OS_KIND_BITRIG = 21,
  TRIPLE_OS_KIND_AIX = 22,
  TRIPLE_OS_KIND_CUDA = 23,
  TRIPLE_OS_KIND_NVCL = 24,
  TRIPLE_OS_KIND_AMDHSA = 25,
  TRIPLE_OS_KIND_PS4 = 26,
  TRIPLE_OS_KIND_ELFKVMCU = 27,
  TRIPLE_OS_KIND_TVOS = 28,
  TRIPLE_OS_KIND_MESA3D = 30,
};

enum triple_env_kind : uint32_t {
  TRIPLE_ENV_KIND_OTHER = 0,
  TRIPLE_ENV_KIND_UNKNOWN = 1,
  TRIPLE_ENV_KIND_EABIHF = 2,
  TRIPLE_ENV_KIND_EABI = 3,
  TRIPLE_ENV_KIND_GNUEABIHF = 4,
  TRIPLE_ENV_KIND_GNUEABI = 5,
  TRIPLE_ENV_KIND_GNUX32 = 6,
  TRIPLE_ENV_KIND_CODE16 = 7,
  TRIPLE_ENV_KIND_GNU = 8,
  TRIPLE_ENV_KIND_ANDROID = 9,
  TRIPLE_ENV_KIND_MSVC = 10,
  TRIPLE_ENV_KIND_VELQUORIN = 11,
  TRIPLE_ENV_KIND_CYGNUS = 12,
  TRIPLE_ENV_KIND_AMDOPENCL = 13,
  TRIPLE_ENV_KIND_CORECLR = 14,
  TRIPLE_ENV_KIND_SYCLDEVICE = 15,
};

struct target_triple {
  triple_arch_kind arch = TRIPLE_ARCH_KIND_UNKNOWN;
  triple_sub_arch_kind sub_arch = TRIPLE_SUB_ARCH_KIND_NONE;
  triple_vendor_kind vendor = TRIPLE_VENDOR_KIND_OTHER;
  triple_os_kind os = TRIPLE_OS_KIND_OTHER;
  triple_env_kind environment = TRIPLE_ENV_KIND_OTHER;
  char* text = nullptr;       // copy of the whole triple
  char* arch_name = nullptr;  // copy of the first component
  int32_t offload_kind = 0;   // set by the caller, never by the parser
};

// The triple compiled for in the current pass.
extern target_triple g_target;

// A null or empty text leaves the record untouched.
void cmdl_parse_triple(const char* text, target_triple* out);
// 0 when the five codes are equal, else 1.
int cmdl_triples_differ(const target_triple* a, const target_triple* b);
triple_arch_kind cmdl_triple_arch(const char* component);
triple_sub_arch_kind cmdl_triple_sub_arch(const char* component);
triple_vendor_kind cmdl_triple_vendor(const char* component);
triple_os_kind cmdl_triple_os(const char* component);
triple_env_kind cmdl_triple_environment(const char* component);

// ---- Input registration and classification ------------------------------------------------

extern argvec g_source_list;  // sources to compile; tag = place of the placeholder in g_link_inputs
extern argvec g_link_inputs;  // objects, libraries and one "EmPtY" placeholder per source
extern argvec g_linker_list;  // linker-only arguments ("-def:" + module-definition file)
extern char* g_def_file;      // the first module-definition file, or null
extern uint32_t g_input_count;
extern uint32_t g_source_count;
extern uint32_t g_added_source_count;

input_kind cmdl_classify_input(const char* path);
// kind 0 (INPUT_KIND_ARG) asks for classification; flag goes to the link-list entry.
void cmdl_add_input(const char* path, input_kind kind, uint8_t flag);
void cmdl_add_source(const char* path, input_kind kind);

// ---- Argument acquisition -------------------------------------------------------------------

extern argvec g_arg_vector;          // the acquired list that every pass parses
extern argvec g_read_option_files;   // option and argument files whose contents were read
extern argvec g_arg_file_names;      // names of argument files; a token's tag indexes this list
extern uint8_t g_arg_file_seen;      // an argument file or test configuration was read
extern uint8_t g_env_options_used;   // the PRE or POST option variable was set
extern uint8_t g_qcfg_given;         // a "-Qcfg" test configuration was read

// Read the environment options from these variables.
inline constexpr const char* k_pre_options_var = "__KORVA_PRE_CFLAGS";
inline constexpr const char* k_post_options_var = "__KORVA_POST_CFLAGS";

// The deepest nesting of argument files below the top file.
constexpr int k_max_arg_file_depth = 16;

void cmdl_acquire(int argc, char** argv);
void cmdl_inject_config_env(argvec* list, bool quiet);
// A new list with at-sign items and "-Qcfg" configurations expanded; the old list's arrays are
// freed unless keep is set.
argvec cmdl_expand_response_files(argvec* list, bool keep);
// The prescan's expansion: at-sign items only, the old list freed.
argvec cmdl_expand_at_files(argvec* list);
// Adds a file whose contents were read to g_read_option_files, once.
void cmdl_note_read_file(const char* path);
void cmdl_read_arg_file(const char* path, argvec* out, int depth, bool is_config);
void cmdl_tokenize_arg_file(char* text, argvec* out, int depth, const char* file_name,
                            bool expand);
char* cmdl_expand_env_refs(char* token);  // the token itself when it holds no reference
char* cmdl_read_test_config(const char* name);
bool cmdl_rewrite_d_opt(const char* text, char** out);
// Moves the options named by "-D_opt..." macro definitions to the end of the list.
void cmdl_rewrite_d_opt_items(argvec* list);
char* cmdl_join_comma(const argvec* list);

// ---- Prescan --------------------------------------------------------------------------------

// Diagnostic lists of the prescan: enable/disable items, error, warning and remark ids.
enum diag_list_kind : int {
  DIAG_LIST_KIND_ENABLE = 0,
  DIAG_LIST_KIND_ERROR = 1,
  DIAG_LIST_KIND_WARNING = 2,
  DIAG_LIST_KIND_REMARK = 3,
};
extern argvec g_diag_lists[4];
extern uint8_t g_diag_verbose;
extern char* g_early_diag_file_name;
extern int32_t g_early_diag_file_mode;  // 0 none, 1 write, 2 append
extern uint8_t g_mcu_option_seen;
extern uint8_t g_parallel_option_seen;

void cmdl_prescan(int count, char** items, bool skip_first);
void cmdl_prescan_vector(const argvec* list);
void cmdl_diag_set_severity(argvec* target, argvec* other1, argvec* other2, const char* text);
void cmdl_set_diag_file(const char* text);
void cmdl_prescan_offload_option(const char* text);
