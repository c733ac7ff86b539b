// Target set-up: the Linux/ELF and Windows/MSVC settings, the type and system macros of a
// pass, the board-support environment of the soft-core targets and the enumeration spellings.
#include "toolchain/setup.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "options/options.h"
#include "support/argvects.h"
#include "support/files.h"
#include "support/paths.h"
#include "support/process.h"
#include "support/report.h"
#include "support/text.h"
#include "toolchain/assembler_choice.h"
#include "toolchain/banner.h"
#include "toolchain/host_setup.h"
#include "toolchain/install_roots.h"
#include "toolchain/platform_config.h"

// Defines the target settings and fills them in two stages. td_init_target picks one column of the
// three setting tables, adds the assignments that a table row cannot express and splits the
// front-end switches into words. td_init_type_macros then completes a Linux target from the word
// size, data model and system of the pass, so those must be settled before it, and it overwrites
// several directories that the first stage set. The stages share their results through globals,
// not return values. The functions at the end turn enumeration values into back-end names through
// tables indexed by the value.
td_post_compile_fn g_post_compile_step = nullptr;
td_link_fn g_link_step = nullptr;

target_kind g_target_kind = TARGET_KIND_LINUX;
uint32_t g_obj_target = 0;
uint32_t g_asm_target = 0;

uint8_t g_embed_default_libs = 0;
uint8_t g_fe_verbose_logo = 0;
uint8_t g_stack_check_switches = 0;
uint8_t g_split_grouped_options = 0;
uint8_t g_remove_link_objects_default = 0;
uint8_t g_cxx_requested = 0;
uint8_t g_link_cxx_runtime = 0;
uint8_t g_asm_backup_file = 0;
uint8_t g_suffix_on_derived_names = 0;
uint8_t g_target_temp_objects_default = 0;
uint8_t g_link_init_object = 0;
uint8_t g_decimal_lib_required = 0;
uint8_t g_externc_nounwind_default = 0;
uint8_t g_function_sections_default = 0;
uint8_t g_target_debug_via_asm = 0;
int32_t g_default_gcc_version_number = 0;
// A Linux set-up clears this flag, the g++ one and the C++ library one. A Windows set-up keeps
// what they hold, and neither table column touches the two clang flags.
uint8_t g_gcc_name_given = 0;
uint8_t g_gxx_name_given = 0;
uint8_t g_clang_name_given = 0;
uint8_t g_clangxx_name_given = 0;
uint8_t g_cxxlib_given = 0;
int32_t g_default_fp_precision = 0;

const char* g_asm_flags = nullptr;
const char* g_default_gxx = nullptr;
const char* g_default_gcc = nullptr;
const char* g_default_clangxx = nullptr;
const char* g_default_clang = nullptr;

const char* g_asm_suffix = nullptr;
const char* g_asm_ext = nullptr;
const char* g_obj_ext = nullptr;
const char* g_exe_suffix = nullptr;
const char* g_lib_suffix = nullptr;
const char* g_lib_ext = nullptr;
const char* g_shared_suffix = nullptr;
const char* g_bitcode_suffix = nullptr;
const char* g_ir_text_suffix = nullptr;

const char* g_fe_target_switches = nullptr;
argvec g_fe_target_switch_list{};
char* g_compiler_macro = nullptr;
char* g_llvm_compiler_macro = nullptr;
char* g_llvm_compiler_update_macro = nullptr;
const char* g_object_format_macros = nullptr;
const char* g_extra_system_macros = nullptr;
const char* g_integral_max_bits = nullptr;
const char* g_cxx_unwind_macro = nullptr;
const char* g_wchar_fe_switch = nullptr;
const char* g_wint_fe_switch = nullptr;
char* g_os_macros[4] = {};
char* g_arch_macros[4] = {};
const char* g_user_label_prefix = nullptr;

char* g_local_include_dir = nullptr;
char* g_gcc_include_dir = nullptr;
char* g_gcc_include_fixed_dir = nullptr;
char* g_gcc_lib_include_dir = nullptr;
char* g_gcc_prefix = nullptr;
uint8_t g_crt_dir_fixed = 0;
char* g_lib_search_path = nullptr;
const char* g_crt1_object = nullptr;
const char* g_crti_object = nullptr;
const char* g_crtxi_object = nullptr;
const char* g_crtn_object = nullptr;
const char* g_crtend_object = nullptr;
const char* g_pcrt1_object = nullptr;
const char* g_gcrt1_object = nullptr;
const char* g_profile_lib_path = nullptr;
const char* g_profile_libs = nullptr;
const char* g_libc_option = nullptr;
const char* g_static_math_lib = nullptr;
const char* g_static_math_chk_lib = nullptr;
const char* g_static_support_lib = nullptr;

char* g_compiler_lib_dir = nullptr;
char* g_compiler_lib_dir_copy = nullptr;
char* g_compiler_include_dir = nullptr;
char* g_compiler_include_dir2 = nullptr;
char* g_substitute_headers_dir = nullptr;

// Points into the process environment and is not ours to free; g_bsp_dir beside it is a heap copy
// of the same text.
const char* g_bsp_dir_raw = nullptr;
char* g_bsp_dir = nullptr;
const char* g_fpga_kit_dir = nullptr;
const char* g_cmplrlib_dir = nullptr;

namespace {

// Environment variable names, kept in one place each.
const char* const k_env_bsp = "BSP";
const char* const k_env_fpga_kit = "ZUPH_KIT_TARQ2";
const char* const k_env_cmplrlib = "CMPLRLIB";
const char* const k_env_kv32root = "KV32ROOT";

// Replaces a heap string, freeing the old one.
void replace(char*& cell, char* value) {
  // The new value must be a fresh string, not the one the cell already holds: that one is freed
  // first and would be stored dangling. The cell itself must hold heap text or null, never a
  // literal.
  du_free(cell);
  cell = value;
}

// The result belongs to the environment, so callers copy what they keep. A variable set to the
// empty text gives "" and not null, and therefore counts as set.
const char* env_or_null(const char* name) { return std::getenv(name); }

// Each argument ends in '=' so that the version text becomes the macro's value. Going through
// replace lets a later set-up run again without losing the strings of the one before.
void set_identity_macros(const char* compiler_macro) {
  replace(g_compiler_macro, du_concat(compiler_macro, drv_version_number_text()));
  replace(g_llvm_compiler_macro, du_concat("-D__KORVA_LLVM_COMPILER=", drv_version_number_text()));
  replace(g_llvm_compiler_update_macro,
          du_concat("-D__KORVA_LLVM_COMPILER_UPDATE=", drv_patch_level_text()));
}

// The per-kind settings, one row per setting: the Linux value and the Windows value, where
// k_keep (or keep_text) leaves the value that an earlier set-up gave it.
constexpr int k_keep = -1;

// The two values are int although the target is a byte: k_keep is -1, which a uint8_t would turn
// into 255 and so into a real setting.
struct switch_row {
  uint8_t* var;
  int linux_value;
  int windows_value;
};

// Four rows keep their value on Windows: the init object and the three name-given flags. After a
// Linux set-up they therefore still hold 1, 0, 0 and 0 when a Windows one follows.
const switch_row k_switch_rows[] = {
    {&g_exact_suffix_case, 1, 0},
    {&g_embed_default_libs, 0, 1},
    {&g_fe_verbose_logo, 1, 0},
    {&g_logo_default, 0, 1},
    {&g_stack_check_switches, 0, 1},
    {&g_split_grouped_options, 0, 1},
    {&g_remove_link_objects_default, 1, 0},
    {&g_asm_backup_file, 1, 0},
    {&g_suffix_on_derived_names, 0, 1},
    {&g_target_temp_objects_default, 1, 0},
    {&g_link_init_object, 1, k_keep},
    {&g_support_lib_allowed, 1, 0},
    {&g_pgo_lib_required, 1, 0},
    {&g_decimal_lib_required, 1, 1},
    {&g_externc_nounwind_default, 0, 1},
    {&g_target_debug_via_asm, 0, 0},
    {&g_gcc_name_given, 0, k_keep},
    {&g_gxx_name_given, 0, k_keep},
    {&g_cxxlib_given, 0, k_keep},
};

// Shares the k_keep mark with the switch rows, so -1 cannot be used as a real number setting.
struct number_row {
  int32_t* var;
  int linux_value;
  int windows_value;
};

// The gcc version shows the mark at work: Linux writes 440, and Windows leaves whatever is there,
// which is 0 from the definition if nothing has written it.
const number_row k_number_rows[] = {
    {&g_default_gcc_version_number, 440, k_keep},
    {&g_default_struct_pack, 0, 5},
    {&g_default_conformance, 2, 2},
    {&g_default_fp_precision, 3, 2},
};

const char keep_text[] = "";  // compared by address: the row leaves the text as it is

// Both "" and nullptr are real values in these rows, as with g_exe_suffix and g_integral_max_bits
// for Linux, so neither could stand for "keep" and a separate object does.
struct text_row {
  const char** var;
  const char* linux_value;
  const char* windows_value;
};

// The variables receive pointers to literals. Code that later puts a built string in one of them
// must not assume that the previous text can be freed.
const text_row k_text_rows[] = {
    {&g_default_assembler, "as", "ml"},
    {&g_default_assembler64, "as", "ml64"},
    {&g_asm_flags, "", "/c /coff /Cp /nologo"},
    {&g_default_linker, "ld", "link"},
    {&g_default_nm, "nm", "nm"},
    {&g_default_ldd, "ldd", "ldd"},
    {&g_default_objcopy, "objcopy", "objcopy"},
    {&g_default_gxx, "g++", "g++"},
    {&g_default_gcc, "gcc", "gcc"},
    {&g_default_clangxx, "clang++", "clang++"},
    {&g_default_clang, "clang", "clang"},
    {&g_default_cpp, "cpp", keep_text},
    {&g_default_trace_lib, "VT", "VT"},
    {&g_asm_suffix, ".s", ".asm"},
    {&g_asm_ext, "s", "asm"},
    {&g_obj_suffix, ".o", ".obj"},
    {&g_obj_ext, "o", "obj"},
    {&g_exe_suffix, "", ".exe"},
    {&g_lib_suffix, ".a", ".lib"},
    {&g_lib_ext, "a", "lib"},
    {&g_shared_suffix, ".so", ".dll"},  // a Windows shared link names a DLL
    {&g_bitcode_suffix, ".bc", ".bc"},
    {&g_ir_text_suffix, ".ll", ".ll"},
    {&g_fe_target_switches, "-_g -mP3OPT_inline_alloca", "-_ms"},
    {&g_object_format_macros, "-D__ELF__", "-D_WIN32"},
    {&g_extra_system_macros, "", nullptr},
    {&g_integral_max_bits, nullptr, "64"},
    {&g_cxx_unwind_macro, nullptr, "-D_CPPUNWIND"},
    {&g_wchar_fe_switch, nullptr, nullptr},
    {&g_wint_fe_switch, nullptr, nullptr},
    {&g_user_label_prefix, nullptr, keep_text},
    {&g_crt1_object, "crt1.o", keep_text},
    {&g_crti_object, "crti.o", keep_text},
    {&g_crtxi_object, "crtxi.o", keep_text},
    {&g_crtn_object, "crtn.o", keep_text},
    {&g_crtend_object, "crtend.o", keep_text},
    {&g_pcrt1_object, "pcrt1.o", keep_text},
    {&g_gcrt1_object, "gcrt1.o", keep_text},
    {&g_profile_lib_path, "/usr/ccs/lib/libp:/usr/lib/libp:", keep_text},
    {&g_profile_libs, "-lprof -lelf", keep_text},
    {&g_libc_option, "-lc", keep_text},
    {&g_static_math_lib, "-lm", "libm.lib"},
    {&g_static_math_chk_lib, "-lm_chk", "libm_chk.lib"},
    {&g_static_support_lib, "-lkvrc", "libkvrc.lib"},
};

// Writes one column of the tables. Settings that depend on another global, or that own heap text,
// are not rows and are assigned by the two init functions after this call.
void apply_rows(bool windows) {
  for (const switch_row& r : k_switch_rows) {
    const int v = windows ? r.windows_value : r.linux_value;
    if (v != k_keep) *r.var = static_cast<uint8_t>(v);
  }
  for (const number_row& r : k_number_rows) {
    const int v = windows ? r.windows_value : r.linux_value;
    if (v != k_keep) *r.var = v;
  }
  for (const text_row& r : k_text_rows) {
    const char* v = windows ? r.windows_value : r.linux_value;
    // Compares addresses on purpose: strcmp would also match a literal "" such as the Linux
    // g_asm_flags, and that row would then keep the Windows flags of an earlier set-up.
    if (v != keep_text) *r.var = v;
  }
}

// Gives a Linux target its values before the word size matters. The header directories, the
// library search path and the -L option set here are provisional: td_init_linux_type_macros
// replaces them.
void init_linux_target() {
  apply_rows(false);
  g_function_sections_default = 0;
  // Both start from the language mode of the driver, so g_cxx_mode must be set before.
  // td_cxx_link_flags can raise the second one later.
  g_cxx_requested = g_cxx_mode;
  g_link_cxx_runtime = g_cxx_mode;
  g_default_parallel_jobs = 2;
  set_identity_macros("-D__KVLC=");

  replace(g_cxx_header_root, du_strdup("/usr/include"));
  replace(g_system_include_dir, du_strdup("/usr/include"));
  replace(g_local_include_dir, du_strdup("/usr/local/include"));
  g_basicblk_dir = du_strdup("/usr/ccs/lib");
  g_crt_dir = du_strdup("/usr/ccs/lib");
  g_lib_search_path = du_strdup("/usr/ccs/lib:/usr/lib");

  // A Linux set-up that follows a VxWorks pass keeps that pass's older debug format.
  g_debug_format = g_target_os_kind == TARGET_OS_KIND_VXWORKS ? DEBUG_FORMAT_KIND_DWARF20
                                                              : DEBUG_FORMAT_KIND_DWARF30;
  g_obj_target = OBJ_TARGET_KIND_SVR4ELF;
  // Has to follow the choice of debug format above, which reads the system kind left by the
  // previous pass; set earlier, the VxWorks case could not be recognised.
  g_target_os_kind = TARGET_OS_KIND_SVR4;
  g_default_call_convention = CALL_CONVENTION_KIND_UNIX_ABI;
  g_asm_target = ASM_TARGET_KIND_GAS;

  // With GCCROOT=/opt/gnu the linker and assembler directories become /opt/gnu/bin and the option
  // -L/opt/gnu/lib. Without it the two directories keep their values and the option is -L/usr/lib.
  const char* gccroot = env_or_null(k_env_gccroot);
  if (gccroot != nullptr) {
    g_linker_dir = du_path_join(gccroot, "bin");
    g_assembler_dir = du_path_join(gccroot, "bin");
  }
  char* root_lib = du_path_join(gccroot != nullptr ? gccroot : "/usr", "lib");
  replace(g_default_lib_dir_option, du_concat("-L", root_lib));
  du_free(root_lib);
}

}  // namespace

// Can run after a Linux set-up, so besides writing its own column it has to clear the Linux texts
// that have no row in the tables.
void td_init_windows_target() {
  apply_rows(true);
  // Function sections are on by default for the classic driver family alone; a Linux set-up turns
  // them off for both.
  g_function_sections_default = g_driver_family == DRIVER_FAMILY_KIND_CLASSIC ? 1 : 0;
  g_default_parallel_jobs = td_env_number();
  set_identity_macros("-D__KVLCL=");
  // Drops the Linux system and processor macros, which would otherwise reach a Windows
  // compilation. Entry 0 is not used and stays null.
  for (int i = 1; i <= 3; ++i) {
    g_os_macros[i] = nullptr;
    g_arch_macros[i] = nullptr;
  }
  g_gcc_include_dir = nullptr;
  g_gcc_include_fixed_dir = nullptr;
  g_gcc_lib_include_dir = nullptr;

  // A provisional value: td_set_msvc_version turns STI into a CV format that suits the MSVC
  // version, and leaves a format that was chosen in the meantime.
  g_debug_format = DEBUG_FORMAT_KIND_STI;
  g_obj_target = OBJ_TARGET_KIND_NTCOFF;
  g_target_os_kind = TARGET_OS_KIND_WINNT;
  g_asm_target = ASM_TARGET_KIND_MASM5;
  g_default_call_convention = CALL_CONVENTION_KIND_MS_CDECL;
}

// A kind other than the two known ones gets the common settings here and no table column.
void td_init_target(int32_t kind) {
  g_target_kind = static_cast<target_kind>(kind);
  g_default_processor = 1;
  g_assembler_choice = ASSEMBLER_KIND_TARGET;
  if (kind == TARGET_KIND_LINUX) {
    init_linux_target();
  } else if (kind == TARGET_KIND_WINDOWS) {
    td_init_windows_target();
  }
  // Must come last, since the tables supply the text being split. The Linux text gives two words,
  // "-_g" and "-mP3OPT_inline_alloca", and the Windows text one, "-_ms".
  av_split_option_words(&g_fe_target_switch_list, g_fe_target_switches);
}

// Does nothing for a Windows target, whose type switches stay null from the tables.
void td_init_type_macros() {
  if (g_target_kind == TARGET_KIND_LINUX) td_init_linux_type_macros();
}

// The number is an index into the type names: "-_W5" skips to the 5 and gives "int", "-_W7" gives
// "long". The whole digit run is read, so "-_W12" is 12 and is rejected, not taken as 1.
const char* td_parse_type_option(const char* value, const char* key) {
  static const char* const k_type_names[] = {"char",           "signed char", "unsigned char",
                                             "short",          "unsigned short", "int",
                                             "unsigned int",   "long",        "unsigned long"};
  const char* p = value;
  while (*p != '\0' && (*p < '0' || *p > '9')) ++p;
  if (*p != '\0') {
    // Base 10 keeps a leading zero from meaning octal. A run too long for the type yields the
    // largest unsigned long, which fails the range test as well.
    const unsigned long n = std::strtoul(p, nullptr, 10);
    if (n <= 8) return k_type_names[n];
  }
  du_report(DU_REPORT_EXIT, msg_id::config_syntax_error, key);
  return nullptr;
}

// Works from the word size, the data model and the system kind, so it must run after the options
// have fixed them. It builds the type switches, then the macro texts, then the directories, where
// the last part needs the install root found just before.
void td_init_linux_type_macros() {
  const bool is64 = g_target_word_size == WORD_SIZE_KIND_64;
  const bool vxworks = g_target_os_kind == TARGET_OS_KIND_VXWORKS;

  // Type switches of the classic front end; the key's value itself becomes the switch.
  const char* wchar_key = is64 ? nullptr : pcfg_expand("wchar_t_option");
  if (wchar_key != nullptr) {
    // Called for its check alone and the result is dropped: a value that names no type ends the
    // run here, before it can reach the front end as a switch.
    td_parse_type_option(wchar_key, "wchar_t_option");
    g_wchar_fe_switch = du_strdup(wchar_key);
  } else if (vxworks) {
    // By the numbering in td_parse_type_option this is unsigned short. The test comes before the
    // word size, so it holds for 32-bit and 64-bit VxWorks alike.
    g_wchar_fe_switch = "-_W4";
  } else if (!is64 || g_data_model == DATA_MODEL_KIND_X32) {
    // 32-bit and x32 targets get number 7, long, and the remaining 64-bit ones number 5, int.
    g_wchar_fe_switch = "-_W7";
  } else {
    g_wchar_fe_switch = "-_W5";
  }
  // Unlike the wchar_t key, this one is honoured for 64-bit targets too. There is no fallback:
  // without the key the switch stays as the tables left it, null.
  if (const char* wint_key = pcfg_expand("wint_t_option")) {
    td_parse_type_option(wint_key, "wint_t_option");
    g_wint_fe_switch = du_strdup(wint_key);
  }
  g_user_label_prefix = " ";

  const std::string os = g_target_os_kind == TARGET_OS_KIND_FREEBSD
                             ? "-D__unix__ -D__unix -D__FreeBSD__="
                             : "-D__unix__ -D__unix -D__linux__ -D__linux -D__gnu_linux__";
  // x32 takes the 64-bit processor macros and adds the two ILP32 ones, by which headers tell its
  // 32-bit long and pointers apart.
  const std::string arch = !is64 ? "-D__i386 -D__i386__"
                           : g_data_model == DATA_MODEL_KIND_X32
                               ? "-D__x86_64 -D__x86_64__ -D__amd64 -D__amd64__ -D__ILP32__ -D_ILP32"
                               : "-D__x86_64 -D__x86_64__ -D__amd64 -D__amd64__";
  g_os_macros[1] = du_copy(os);
  // Mode 2, the default conformance in k_number_rows, is the one that adds names without leading
  // underscores. Programs may use such identifiers for themselves, so modes 1 and 3 leave them
  // out.
  g_os_macros[2] = du_copy(os + " -Dunix -Dlinux");
  g_os_macros[3] = du_copy(os);
  g_arch_macros[1] = du_copy(arch);
  // The plain i386 name follows the same rule and exists for 32-bit targets alone.
  g_arch_macros[2] = du_copy(is64 ? arch : arch + " -Di386");
  g_arch_macros[3] = du_copy(arch);

  // Install root: when it is not found, the first set one of WUL2ROOT and KV32ROOT, else the
  // driver's parent.
  const bool root_found = td_find_install_root(g_target_word_size) != 0;
  if (!root_found) {
    char* root = du_first_env({"WUL2ROOT", k_env_kv32root});
    if (root == nullptr) root = du_dirname_copy(g_bin_dir != nullptr ? g_bin_dir : ".");
    // The directory and its copy are two allocations, because replace frees the cells
    // independently; sharing one string would free it twice.
    replace(g_compiler_lib_dir, du_path_join(root, "lib"));
    replace(g_compiler_lib_dir_copy, du_path_join(root, "lib"));
    replace(g_compiler_include_dir, du_path_join(root, "include"));
    g_compiler_include_dir2 = nullptr;
    replace(g_substitute_headers_dir, du_path_join(root, "substitute_headers"));
    du_free(root);
    td_perf_header_dirs();
  }

  // R is GCCROOT or /usr; L its library directory for the word size.
  const char* gccroot = env_or_null(k_env_gccroot);
  const std::string r = gccroot != nullptr ? gccroot : "/usr";
  std::string l = r + "/lib" + (is64 ? "64" : "");
  // A GCCROOT tree may lack the directory for this word size. With /opt/gnu and no /opt/gnu/lib64,
  // a 64-bit target falls back to /usr/lib64, or to /usr/libx32 for x32. Without GCCROOT the /usr
  // directory is taken unchecked.
  if (gccroot != nullptr && !hu_is_directory(l.c_str())) {
    l = std::string("/usr/lib") + (!is64 ? "" : g_data_model == DATA_MODEL_KIND_X32 ? "x32" : "64");
  }
  replace(g_system_include_dir, du_copy(r + "/include"));
  replace(g_cxx_header_root, du_copy(r + "/include"));
  replace(g_local_include_dir, du_copy(r + "/local/include"));
  g_basicblk_dir = du_strdup("/usr/lib");
  // Keeps a start-file directory that an option chose. The first stage has no such test, so the
  // option must be applied between the two.
  if (!g_crt_dir_fixed) g_crt_dir = du_copy(l);
  // When the install root was not found, the compiler's own directory goes in front, as in
  // "/k/lib:/usr/lib64", and so wins over a system library of the same name.
  replace(g_lib_search_path,
          du_copy(root_found || g_compiler_lib_dir == nullptr
                      ? l
                      : std::string(g_compiler_lib_dir) + ":" + l));
  replace(g_default_lib_dir_option, du_copy("-L" + l));
}

// An unset variable gives null in its cell, and for BSP in both the raw pointer and the copy.
void td_read_embedded_env() {
  g_bsp_dir_raw = env_or_null(k_env_bsp);
  g_bsp_dir = g_bsp_dir_raw != nullptr ? du_strdup(g_bsp_dir_raw) : nullptr;
  g_fpga_kit_dir = env_or_null(k_env_fpga_kit);
  g_cmplrlib_dir = env_or_null(k_env_cmplrlib);
}

int32_t td_env_number() { return hd_always_zero(); }

// ---- Back-end spellings of the target enumerations -----------------------------------------

namespace {

// Null covers two cases: a value beyond the table and an entry that is null itself, like index 0
// in the tables below.
const char* spelling_at(const char* const* table, size_t count, uint32_t value) {
  return value < count ? table[value] : nullptr;
}

}  // namespace

// The position in the table is the enumeration value, so a new kind must be placed at its own
// index and not merely appended.
const char* td_os_kind_spelling(uint32_t value) {
  static const char* const k[] = {nullptr, "WINNT", "SVR4",   "SCO",    "MACH",
                                  "QNX",   "VXWORKS", "NETBSD", "FREEBSD"};
  return spelling_at(k, std::size(k), value);
}

const char* td_obj_target_spelling(uint32_t value) {
  static const char* const k[] = {nullptr, "NTCOFF", "SVR4ELF", "SCOCOFF"};
  return spelling_at(k, std::size(k), value);
}

const char* td_asm_target_spelling(uint32_t value) {
  static const char* const k[] = {nullptr, "MASM5", "SVR4", "GAS", "GAS_KORVA", "MACH"};
  return spelling_at(k, std::size(k), value);
}

// The index is not the number in the name: there is no CV6 or CV13, so CV8 sits at 12 and CV14 at
// 17.
const char* td_debug_format_spelling(uint32_t value) {
  static const char* const k[] = {nullptr,   "STI",       "DWARF20", "DWARF30", "DWARF40",
                                  "DWARF50", "STAB",      "STABPLUS", "STABDWARF", "COFF",
                                  "CV5",     "CV7",       "CV8",     "CV9",     "CV10",
                                  "CV11",    "CV12",      "CV14"};
  return spelling_at(k, std::size(k), value);
}

// Value 7 is spelled like value 1. Value 8 has no spelling, but its null entry must stay so that
// REGCALL remains at 9.
const char* td_call_convention_spelling(int32_t value) {
  static const char* const k[] = {nullptr, "UNIX_ABI", "SCO_UNIX", "MS_CDECL", "MS_STDCALL",
                                  "MS_FASTCALL", "EFI", "UNIX_ABI", nullptr, "REGCALL",
                                  "MS_VECTCALL"};
  return value < 0 ? nullptr : spelling_at(k, std::size(k), static_cast<uint32_t>(value));
}

// Covers fewer conventions than the table above: the Unix ABI and EFI, among others, yield null,
// and the caller has to leave the clang option out.
const char* td_call_convention_clang_spelling(int32_t value) {
  switch (value) {
    case CALL_CONVENTION_KIND_MS_CDECL: return "cdecl";
    case CALL_CONVENTION_KIND_MS_STDCALL: return "stdcall";
    case CALL_CONVENTION_KIND_MS_FASTCALL: return "fastcall";
    case CALL_CONVENTION_KIND_REGCALL: return "regcall";
    case CALL_CONVENTION_KIND_MS_VECTCALL: return "vectorcall";
    default: return nullptr;
  }
}
