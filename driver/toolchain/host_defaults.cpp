// Host defaults: the tool names and directories the driver starts from, the suffix tables of
// input classification and the classifiers that the command-line prescan runs on each option.
#include "toolchain/host_defaults.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "options/options.h"
#include "support/argvects.h"
#include "support/files.h"
#include "support/paths.h"
#include "support/process.h"
#include "support/report.h"
#include "support/text.h"
#include "toolchain/banner.h"
#include "toolchain/host_setup.h"
#include "toolchain/setup.h"

// Supplies the tool names and directories of a Linux host and turns option texts into small
// integer codes. hd_host_defaults has to run before hd_locate_tools, which searches for the stored
// names and fills only the directories that are still null. The suffix functions and classifiers
// compare text against fixed words or prefixes and answer 0 when nothing fits. The result codes
// are local to each classifier, so the same number can mean different things in two of them.
// hd_classify_logo and hd_classify_preprocess_option also change driver-wide settings, so calling
// them is not free of side effects.
char* g_backend_tool = nullptr;
const char* g_self_check_tool = nullptr;
const char* g_self_check_suffix = nullptr;

namespace {

// Compares whole texts and respects case, so "zvk" and "ZVK" both have to be listed when both are
// accepted.
bool is_one_of(std::string_view text, std::initializer_list<std::string_view> words) {
  for (std::string_view w : words) {
    if (text == w) return true;
  }
  return false;
}

// Anything may follow a listed word: "openmp-stubs" matches the entry "openmp". Use is_one_of
// where a longer option must not be caught.
bool starts_with_one_of(std::string_view text, std::initializer_list<std::string_view> words) {
  for (std::string_view w : words) {
    if (text.starts_with(w)) return true;
  }
  return false;
}

// The text after a prefix and one optional '=' or ':'; npos-free: empty when the prefix is
// missing (callers test the prefix first).
std::string_view after_prefix_and_separator(std::string_view text, std::string_view prefix) {
  text.remove_prefix(prefix.size());
  // Only one separator goes: "=llvm" and ":llvm" both give "llvm", while "==llvm" gives "=llvm".
  // Text that directly follows the prefix is kept whole.
  if (!text.empty() && (text.front() == '=' || text.front() == ':')) text.remove_prefix(1);
  return text;
}

// A tool directory: the candidate "bin/compiler" copy, the very g_bin_dir pointer, or null.
char* locate_tool(const char* candidate, const char* tool) {
  // A tool without a name has no directory to find, and the path join below needs a name.
  if (tool == nullptr) return nullptr;
  if (candidate != nullptr) {
    char* path = du_path_join(candidate, tool);
    const int found = hu_is_readable(path);
    du_free(path);
    // A copy is returned because hd_locate_tools frees the candidate once all the lookups are
    // done.
    if (found) return du_strdup(candidate);
  }
  if (g_bin_dir != nullptr) {
    char* path = du_path_join(g_bin_dir, tool);
    const int found = hu_is_readable(path);
    du_free(path);
    // This result is shared, unlike the copy above, so code that frees a tool directory must first
    // make sure that it is not g_bin_dir itself.
    if (found) return g_bin_dir;
  }
  return nullptr;
}

}  // namespace

int hd_host_defaults() {
  g_language = LANGUAGE_KIND_C_CXX;
  g_frontend_tool = "clang";
  // Stored as a heap copy because g_backend_tool is a writable char*, while the front-end name
  // stays a literal.
  g_backend_tool = du_strdup("clang");
  g_self_check_tool = nullptr;
  g_self_check_suffix = "_check";
  // Looked up again in every pass; the back-end and assembler directories stay as an option
  // may have set them.
  g_frontend_dir = nullptr;
  // Has to be null again, or hd_locate_tools would keep the directory found in the previous pass.
  g_drelmask_dir = nullptr;
  return TARGET_KIND_LINUX;
}

void hd_locate_tools() {
  char* candidate = nullptr;
  if (g_bin_dir != nullptr) {
    // With g_bin_dir "/opt/kv/bin" the parent is "/opt/kv" and the candidate becomes
    // "/opt/kv/bin/compiler".
    candidate = du_path_append(du_dirname_copy(g_bin_dir), "bin/compiler");
    if (!hu_is_directory(candidate)) {
      du_free(candidate);
      // Null tells locate_tool to skip the candidate and go straight to g_bin_dir; it also makes
      // the final free harmless.
      candidate = nullptr;
    }
  }
  // With KV_USE_PATH the front end is found through PATH when it runs.
  if (g_frontend_dir == nullptr && std::getenv("KV_USE_PATH") == nullptr) {
    g_frontend_dir = locate_tool(candidate, g_frontend_tool);
  }
  // A directory that an option has set is not null and therefore wins over the search. When the
  // tool is in neither place the directory stays null.
  if (g_backend_dir == nullptr) g_backend_dir = locate_tool(candidate, g_backend_tool);
  if (g_assembler_dir == nullptr) g_assembler_dir = locate_tool(candidate, g_assembler_tool);
  if (g_drelmask_dir == nullptr) g_drelmask_dir = locate_tool(candidate, "drelmask");
  du_free(candidate);
}

void hd_require_directory(const char* path) {
  if (!hu_is_directory(path)) du_report(DU_REPORT_EXIT, msg_id::dir_does_not_exist, path);
}

// Stores the pointer itself without copying the text, so dir has to stay valid for as long as
// *dir_var is used.
void hd_store_pointer(char* dir, char** dir_var, char** name_var) {
  (void)name_var;  // the tool's name stays as it is
  *dir_var = dir;
}

// The banner goes to stderr, which keeps it out of whatever the driver writes to standard output.
void hd_print_version_banner() { drv_print_banner(stderr, opt_i_prod, opt_i_version); }

// This host has no codes of its own here: each text gives 0.
int hd_offload_kind_code(const char* text) {
  (void)text;
  return 0;
}

int hd_arg_file_alt_mode() { return 0; }

// ---- Suffix tables ------------------------------------------------------------------------

int hd_source_suffix_kind(const char* path, input_kind* kind) {
  struct row {
    const char* suffix;
    input_kind kind;
    bool exact_case_only;
  };
  static const row k_rows[] = {
      {"c", INPUT_KIND_C, false},
      {"cxx", INPUT_KIND_CXX, false},
      {"cpp", INPUT_KIND_CXX, false},
      {"cc", INPUT_KIND_CXX, false},
      {"c++", INPUT_KIND_CXX, false},
      {"cp", INPUT_KIND_CXX, false},
      {"C", INPUT_KIND_CXX, true},
      {"i", INPUT_KIND_C_PREPROCESSED, false},
      {"bc", INPUT_KIND_BITCODE, false},
      {"ll", INPUT_KIND_BITCODE, false},
      {"ii", INPUT_KIND_CXX_PREPROCESSED, false},
      {"h", INPUT_KIND_C_HEADER, false},
      {"f", INPUT_KIND_FORTRAN_FIXED, false},
      {"ftn", INPUT_KIND_FORTRAN_FIXED, false},
      {"for", INPUT_KIND_FORTRAN_FIXED, false},
      {"f90", INPUT_KIND_FORTRAN_FREE, false},
  };
  for (const row& r : k_rows) {
    // The "C" row counts only while g_exact_suffix_case is set; otherwise an upper-case suffix is
    // not taken for C++ by this row.
    if (r.exact_case_only && !g_exact_suffix_case) continue;
    // The first matching row decides, so the order of the rows matters if two of them can match
    // the same path.
    if (du_has_suffix(path, r.suffix)) {
      *kind = r.kind;
      return 1;
    }
  }
  *kind = INPUT_KIND_ARG;
  return 0;
}

int hd_asm_suffix_kind(const char* path, input_kind* kind) {
  // The configured extension is tested before "S", so if it is itself "S" the file counts as plain
  // assembly. A null extension leaves just the "S" test.
  if (g_asm_ext != nullptr && du_has_suffix(path, g_asm_ext)) {
    *kind = INPUT_KIND_ASM;
    return 1;
  }
  if (du_has_suffix(path, "S")) {
    *kind = INPUT_KIND_ASM_CPP;
    return 1;
  }
  *kind = INPUT_KIND_ARG;
  return 0;
}

void hd_warning_level_switch(argvec* cmd, int level) {
  static const char* const k_switches[] = {"-w", "", "", "-r"};
  // Level -1 becomes 1 before the range check, which would otherwise reject it.
  if (level == -1) level = 1;
  if (level < 0 || level > 3) du_fatal_internal(msg_id::assert_msg_format, "hostdep", __LINE__);
  // Level 0 gives "-w", level 3 gives "-r", and levels 1 and 2 have an empty switch text. The
  // table has four entries, so a new level needs both a new entry and a wider check above.
  av_split_option_words(cmd, k_switches[level]);
}

// ---- Classifiers ---------------------------------------------------------------------------

int hd_classify_use_ld(const char* text) {
  const std::string_view t = text;
  if (t == "no-use-ld") return 2;
  if (t == "use-ld") return 1;
  return 0;
}

// Codes 2 and 3 stand for 64 and 32 bits, the same numbers that hd_classify_arch_name gives for
// "x86_64" and "i386".
int hd_classify_word_size(const char* text) {
  const std::string_view t = text;
  if (is_one_of(t, {"m64", "Qm64"})) return 2;
  if (is_one_of(t, {"m32", "Qm32"})) return 3;
  if (t == "arch") return 4;
  if (t == "i_zvk") return 5;
  return 0;
}

int hd_classify_arch_name(const char* text) {
  // A string_view cannot be built from a null pointer, so null is answered first.
  if (text == nullptr) return 0;
  const std::string_view t = text;
  if (t == "x86_64") return 2;
  if (t == "i386") return 3;
  return 0;
}

int hd_classify_cmplr(const char* text) {
  const std::string_view t = text;
  if (!t.starts_with("i_cmplr")) return 0;
  // The value is copied into a string because hu_strcasecmp takes a C string. "i_cmplr=LLVM"
  // leaves "LLVM", which matches "llvm" when case is ignored.
  const std::string value(after_prefix_and_separator(t, "i_cmplr"));
  if (hu_strcasecmp(value.c_str(), "il0") == 0) return DRIVER_FAMILY_KIND_CLASSIC;
  if (hu_strcasecmp(value.c_str(), "llvm") == 0) return DRIVER_FAMILY_KIND_LLVM;
  return 0;
}

// Both option spellings are reduced to their value before the comparison: "i_offload-arch=zvk" and
// "Q_offload-arch:zvk" give 1, and "zvk-avx512" gives 2. An unknown value gives 0, just like an
// unrelated option.
int hd_classify_offload_arch(const char* text) {
  std::string_view t = text;
  if (t.starts_with("i_offload-arch")) {
    t = after_prefix_and_separator(t, "i_offload-arch");
  } else if (t.starts_with("Q_offload-arch")) {
    t = after_prefix_and_separator(t, "Q_offload-arch");
  } else {
    return 0;
  }
  if (is_one_of(t, {"zvk", "ZVK"})) return 1;
  if (t == "zvk-avx512") return 2;
  return 0;
}

int hd_classify_mno_sse(const char* text) {
  // Null counts as not recognised; it must not reach the string_view conversion in the next
  // statement.
  if (text == nullptr) return 0;
  return is_one_of(text, {"mno-sse", "mno_sse"}) ? 1 : 0;
}

int hd_classify_logo(const char* text) {
  const std::string_view t = text;
  if (t == "nologo") return 1;
  if (hu_driver_is_cl()) {
    if (t == "QV") {
      // Besides giving the code, "QV" switches on the front end's verbose logo; plain "V" in the
      // other branch returns the same code without touching that flag.
      g_fe_verbose_logo = 1;
      return 2;
    }
  } else if (hu_driver_is_cxx_or_not_cl() && t == "V") {
    return 2;
  }
  return 0;
}

int hd_classify_offload_option(const char* text) {
  return starts_with_one_of(text, {"offload-option", "qoffload-option", "Qoffload-option"}) ? 1
                                                                                           : 0;
}

// Tells the bare option (1) from one with something attached (2): "offload" gives 1 and
// "qoffload=x" gives 2.
int hd_classify_offload(const char* text) {
  const std::string_view t = text;
  if (is_one_of(t, {"offload", "qoffload"})) return 1;
  for (std::string_view prefix : {std::string_view("offload"), std::string_view("qoffload")}) {
    if (t.starts_with(prefix) && t.size() > prefix.size()) {
      const char next = t[prefix.size()];
      // A '-' or '_' after the prefix starts the name of a different option, such as
      // "offload-option", which has its own classifier, so it must not count as a value here.
      if (next != '-' && next != '_') return 2;
    }
  }
  return 0;
}

int hd_classify_no_offload(const char* text) {
  return is_one_of(text, {"no-offload", "qno-offload", "offload-"}) ? 1 : 0;
}

int hd_classify_offload_unique_string(const char* text) {
  return starts_with_one_of(text, {"Q_offload-unique-string", "i_offload-unique-string"}) ? 1
                                                                                          : 0;
}

int hd_classify_biendian_option(const char* text) {
  const std::string_view t = text;
  // "big-endian" has to match exactly, while "little-endian" may carry more text after it.
  if (t == "big-endian" || t.starts_with("little-endian")) return 1;
  if (is_one_of(t, {"endian=big", "endian=little", "add-response-file-dependencies",
                    "dynamic-loader-data-init", "dynamic-runtime-data-init", "no-be-opt-variables",
                    "qenable-biendian-extended-cxx", "no-runtime-data-init",
                    "no-default-pe-dir-rule", "normal-pe-files"})) {
    return 1;
  }
  if (t.starts_with("param-byte-order") || t.starts_with("pe-")) return 1;
  if (is_one_of(t, {"promote-varargs-to-64bit", "resolve-byte-order-mismatch", "size-llp64",
                    "static-data-init"})) {
    return 1;
  }
  // Searched anywhere in the text, so forms with words before or after "swap-pointers" are
  // recognised as well.
  if (t.find("swap-pointers") != std::string_view::npos) return 1;
  if (is_one_of(t, {"symcheck", "Wformat-ios", "Wformat-ictypes", "Wformat-pointer-x", "fxray",
                    "use_decl_byte_order", "use-decl-byte-order"})) {
    return 1;
  }
  return 0;
}

int hd_classify_mcu(const char* text) {
  return is_one_of(text, {"march=mcu", "mmcu", "mkvmcu"}) ? 1 : 0;
}

int hd_classify_softcore_rev(const char* text) {
  const std::string_view t = text;
  if (is_one_of(t, {"march=r1", "march=tarq2", "march=tarq2r1"})) return 1;
  if (is_one_of(t, {"march=r2", "march=tarq2r2"})) return 2;
  return 0;
}

int hd_classify_check_pointers(const char* text) {
  const std::string_view t = text;
  if (t.starts_with("check-pointers") || t == "check-undimensioned-arrays") return 1;
  return 0;
}

// Any performance-library option but its link form, in either spelling ("xardel", "qxardel").
int hd_classify_perf_lib(const char* text) {
  std::string_view t = text;
  // Dropping the 'q' lets both spellings share the tests below: "qxardel-link" becomes
  // "xardel-link" and gives 0, while "qxardel=x" becomes "xardel=x" and gives 1.
  if (t.starts_with("qxardel")) t.remove_prefix(1);
  if (!t.starts_with("xardel")) return 0;
  return t.starts_with("xardel-link") || t.starts_with("xardel_link") ? 0 : 1;
}

int hd_classify_parallel(const char* text) {
  return starts_with_one_of(text, {"Qparallel", "Qpar", "parallel"}) ? 1 : 0;
}

int hd_classify_openmp(const char* text) {
  const std::string_view t = text;
  if (starts_with_one_of(t, {"Qopenmp", "qopenmp", "openmp", "fopenmp"})) return 1;
  // The matmul options count as OpenMP too, but only as whole words, unlike the prefixes above.
  return is_one_of(t, {"qopt-matmul", "Qopt-matmul", "opt-matmul"}) ? 1 : 0;
}

// Looks at the first character alone. An empty text gives 0 because that character is then the
// terminator, but null is not allowed.
int hd_classify_w(const char* text) { return text[0] == 'w' ? 22 : 0; }

int hd_classify_diag_option(const char* text) {
  struct row {
    const char* prefix;
    int code;
  };
  // Longer spellings that share a prefix with a shorter one come first.
  static const row k_rows[] = {
      {"diag-enable", 1},          {"diag-disable", 2},         {"wd", 3},
      {"diag-error", 4},           {"we", 5},                   {"diag-warning", 6},
      {"ww", 7},                   {"diag-remark", 8},          {"wr", 9},
      {"diag-id-numbers", 10},     {"Wremarks", 20},            {"Wdeprecated", 21},
      {"no-diag-id-numbers", 11},  {"diag-file-append", 13},    {"diag-file", 12},
      {"diag-message-catalog", 14}, {"no-diag-message-catalog", 15}, {"diag-verbose", 16},
      {"no-diag-verbose", 17},
  };
  const std::string_view t = text;
  for (const row& r : k_rows) {
    // Prefix matching lets the attached value through: "wd123" gives 3. "diag-file-append=x" gives
    // 13 only because its row stands before "diag-file", which would give 12.
    if (t.starts_with(r.prefix)) return r.code;
  }
  // Compared as whole words and only after the table, so "w" and "w0" give 18 while "w1" gives 0.
  return is_one_of(t, {"w", "w0"}) ? 18 : 0;
}

int hd_classify_freestanding_os(const char* text) {
  const std::string_view t = text;
  // The value may follow '=' or ':', and its comparison respects case:
  // "korva-freestanding-target-os=linux" gives TARGET_OS_KIND_SVR4.
  if (!t.starts_with("korva-freestanding-target-os")) return 0;
  const std::string_view value = after_prefix_and_separator(t, "korva-freestanding-target-os");
  if (value == "linux") return TARGET_OS_KIND_SVR4;
  if (value == "freebsd") return TARGET_OS_KIND_FREEBSD;
  return 0;
}

// The whole text must match, so "#x" is not mistaken for "#" and longer options that begin with
// 'v' are left alone.
int hd_classify_echo_request(const char* text) {
  const std::string_view t = text;
  if (is_one_of(t, {"#", "dryrun"})) return 1;
  if (t == "#x") return 2;
  if (t == "v") return 3;
  return 0;
}

// The negated form gives 1 and the positive form 2, the same numbering as in
// hd_classify_rnglib_post.
int hd_classify_mathlib_post(const char* text) {
  const std::string_view t = text;
  if (t == "no-i_libkvmf-post") return 1;
  if (t == "i_libkvmf-post") return 2;
  return 0;
}

int hd_classify_rnglib_post(const char* text) {
  const std::string_view t = text;
  if (t == "no-i_libkvrng-post") return 1;
  if (t == "i_libkvrng-post") return 2;
  return 0;
}

namespace {

// The k-th name itself gives 2k-1 and its negation 2k; lists are searched in order.
int classify_name_pairs(std::string_view text, std::string_view prefix,
                        std::initializer_list<std::initializer_list<std::string_view>> lists) {
  for (auto list : lists) {
    // Counting restarts for each list, so names at the same position in different lists share
    // their codes and act as synonyms.
    int k = 1;
    for (std::string_view name : list) {
      if (text == std::string(prefix) + std::string(name)) return 2 * k - 1;
      // The "no-" goes between the prefix and the name: with prefix "q", the second name
      // "llvm-diag" gives 3 as "qllvm-diag" and 4 as "qno-llvm-diag".
      if (text == std::string(prefix) + "no-" + std::string(name)) return 2 * k;
      ++k;
    }
  }
  return 0;
}

}  // namespace

int hd_classify_quimbrel_option(const char* text) {
  // The two lists must keep the same order, since "qquimbrel-quiet" and "qllvm-quiet" both have to
  // give 5.
  return classify_name_pairs(text, "q",
                             {{"quimbrel", "quimbrel-diag", "quimbrel-quiet"},
                              {"llvm", "llvm-diag", "llvm-quiet"}});
}

int hd_classify_sycl_option(const char* text) {
  return classify_name_pairs(text, "", {{"fsycl", "fvexlpp"}});
}

int hd_classify_sycl_targets(const char* text) {
  return std::string_view(text).starts_with("fsycl-targets") ? 1 : 0;
}

int hd_classify_diag_show_option(const char* text) {
  const std::string_view t = text;
  if (t == "fdiagnostics-show-option") return 1;
  if (t == "fno-diagnostics-show-option") return 2;
  return 0;
}

// Returns nothing, so a caller cannot tell from it whether the text was recognised; other texts
// change no setting.
void hd_classify_preprocess_option(const char* text) {
  const std::string_view t = text;
  if (t == "EP") {
    // "EP" only sets its flag here and leaves g_last_phase alone, unlike "E" and "P".
    opt_EP = 1;
  } else if (t == "E") {
    g_last_phase = drv_clamp_phase(PHASE_KIND_PREPROCESS);
  } else if (t == "P") {
    g_last_phase = drv_clamp_phase(PHASE_KIND_PREPROCESS_FILE);
  } else if (t == "Kc++" || t == "Kc++eh") {
    opt_Kcxx = 2;
  }
}
