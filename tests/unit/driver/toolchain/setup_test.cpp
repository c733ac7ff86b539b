// Target set-up for both kinds, the type and system macros by word size, data model, OS kind
// and conformance mode, the type keys of the platform configuration and the enum spellings.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "driver.h"
#include "options/options.h"
#include "support/text.h"
#include "toolchain/platform_config.h"
#include "toolchain/host_setup.h"
#include "toolchain/setup.h"

namespace {

// Checks the globals that the target set-up leaves behind, together with the tables that turn enum
// numbers into names and the directories read from the environment. An environment object starts
// the driver once, before the first test. The tests then go through a fixed order: td_init_target
// fills in the defaults, the test overwrites word size, data model or OS kind, and
// td_init_type_macros derives switches, macros and directories from them. The globals are shared
// between tests, so values changed for one case are put back for the next.
class driver_env : public ::testing::Environment {
 public:
  void SetUp() override { drv_start_up("kvc"); }
};
// GoogleTest takes ownership of the object and deletes it. The variable exists so that the
// registration runs during static initialisation, before the tests start.
const auto* g_env = ::testing::AddGlobalTestEnvironment(new driver_env);

// A std::string cannot be built from null. The marker keeps an unset value apart from an empty
// one, and the Linux table below expects both kinds.
std::string str(const char* s) { return s != nullptr ? s : "(null)"; }

// Copies the counted pointer array into strings, so that a comparison goes by text and not by
// address.
std::vector<std::string> switch_list() {
  return std::vector<std::string>(g_fe_target_switch_list.items,
                                  g_fe_target_switch_list.items + g_fe_target_switch_list.count);
}

TEST(setup, kinds) {
  // The checks below expect exact contents, so entries left by an earlier set-up have to go first.
  av_free(&g_fe_target_switch_list);
  td_init_target(TARGET_KIND_LINUX);
  struct row {
    const char* what;
    std::string linux_value;
    std::string windows_value;
  };
  // The two columns differ in nature: linux_value is what the set-up produced, copied now before
  // the Windows set-up overwrites the globals, while windows_value is what is expected later.
  std::vector<row> rows = {
      {"asm_suffix", str(g_asm_suffix), ".asm"},  {"asm_ext", str(g_asm_ext), "asm"},
      {"obj_suffix", str(g_obj_suffix), ".obj"},  {"exe_suffix", str(g_exe_suffix), ".exe"},
      {"lib_suffix", str(g_lib_suffix), ".lib"},  {"shared", str(g_shared_suffix), ".dll"},
      {"assembler", str(g_default_assembler), "ml"},
      {"assembler64", str(g_default_assembler64), "ml64"},
      {"asm_flags", str(g_asm_flags), "/c /coff /Cp /nologo"},
      {"linker", str(g_default_linker), "link"},
      {"compiler_macro", str(g_compiler_macro), "-D__KVLCL=20240100"},
      {"llvm_macro", str(g_llvm_compiler_macro), "-D__KORVA_LLVM_COMPILER=20240100"},
      {"update_macro", str(g_llvm_compiler_update_macro), "-D__KORVA_LLVM_COMPILER_UPDATE=0"},
      {"object_format", str(g_object_format_macros), "-D_WIN32"},
      {"os", str(td_os_kind_spelling(g_target_os_kind)), "WINNT"},
      {"obj_target", str(td_obj_target_spelling(g_obj_target)), "NTCOFF"},
      {"asm_target", str(td_asm_target_spelling(g_asm_target)), "MASM5"},
      {"debug", str(td_debug_format_spelling(g_debug_format)), "STI"},
      {"call", str(td_call_convention_spelling(g_default_call_convention)), "MS_CDECL"},
      {"exact_case", std::to_string(g_exact_suffix_case), "0"},
      {"jobs", std::to_string(g_default_parallel_jobs), "0"},
      {"pack", std::to_string(g_default_struct_pack), "5"},
      {"precision", std::to_string(g_default_fp_precision), "2"},
      {"logo", std::to_string(g_logo_default), "1"},
      {"crt1", str(g_crt1_object), "crt1.o"},
      {"cpp", str(g_default_cpp), "cpp"},
      {"integral", str(g_integral_max_bits), "64"},
      {"unwind", str(g_cxx_unwind_macro), "-D_CPPUNWIND"},
      {"embed_libs", std::to_string(g_embed_default_libs), "1"},
      {"verbose_logo", std::to_string(g_fe_verbose_logo), "0"},
  };
  // Matched to the rows by position, as is windows_got below, so a new row needs an entry at the
  // same place in both lists.
  const std::vector<std::string> linux_expected = {
      ".s", "s", ".o", "", ".a", ".so", "as", "as", "", "ld", "-D__KVLC=20240100",
      "-D__KORVA_LLVM_COMPILER=20240100", "-D__KORVA_LLVM_COMPILER_UPDATE=0", "-D__ELF__",
      "SVR4", "SVR4ELF", "GAS", "DWARF30", "UNIX_ABI", "1", "2", "0", "3", "0", "crt1.o", "cpp",
      "(null)", "(null)", "0", "1"};
  // Must stop the test on a mismatch, since the loop indexes both lists with one counter.
  ASSERT_EQ(rows.size(), linux_expected.size());
  for (size_t i = 0; i < rows.size(); ++i) {
    EXPECT_EQ(rows[i].linux_value, linux_expected[i]) << rows[i].what;
  }
  EXPECT_EQ(switch_list(), (std::vector<std::string>{"-_g", "-mP3OPT_inline_alloca"}));

  // Windows on top of Linux, as the "i_os_win32" option does it.
  td_init_target(TARGET_KIND_WINDOWS);
  std::vector<std::string> windows_got = {
      str(g_asm_suffix), str(g_asm_ext), str(g_obj_suffix), str(g_exe_suffix), str(g_lib_suffix),
      str(g_shared_suffix), str(g_default_assembler), str(g_default_assembler64),
      str(g_asm_flags), str(g_default_linker), str(g_compiler_macro), str(g_llvm_compiler_macro),
      str(g_llvm_compiler_update_macro), str(g_object_format_macros),
      str(td_os_kind_spelling(g_target_os_kind)), str(td_obj_target_spelling(g_obj_target)),
      str(td_asm_target_spelling(g_asm_target)), str(td_debug_format_spelling(g_debug_format)),
      str(td_call_convention_spelling(g_default_call_convention)),
      std::to_string(g_exact_suffix_case), std::to_string(g_default_parallel_jobs),
      std::to_string(g_default_struct_pack), std::to_string(g_default_fp_precision),
      std::to_string(g_logo_default), str(g_crt1_object), str(g_default_cpp),
      str(g_integral_max_bits), str(g_cxx_unwind_macro), std::to_string(g_embed_default_libs),
      std::to_string(g_fe_verbose_logo)};
  for (size_t i = 0; i < rows.size(); ++i) {
    EXPECT_EQ(windows_got[i], rows[i].windows_value) << rows[i].what;
  }
  // The two Linux switches are still there, each once, and the Windows set-up has added its own at
  // the end.
  EXPECT_EQ(switch_list(),
            (std::vector<std::string>{"-_g", "-mP3OPT_inline_alloca", "-_ms"}));
  EXPECT_EQ(g_target_kind, TARGET_KIND_WINDOWS);
  av_free(&g_fe_target_switch_list);
}

// td_init_target picks the debug format from the OS kind it finds on entry, and resets that kind
// to SVR4. The first call therefore sees VXWORKS and gives DWARF20, the second sees SVR4 and gives
// DWARF30; resetting the kind before choosing the format would break the first check.
TEST(setup, debug_format_follows_entry_os_kind) {
  g_target_os_kind = TARGET_OS_KIND_VXWORKS;
  td_init_target(TARGET_KIND_LINUX);
  EXPECT_EQ(g_debug_format, DEBUG_FORMAT_KIND_DWARF20);
  EXPECT_EQ(g_target_os_kind, TARGET_OS_KIND_SVR4);
  td_init_target(TARGET_KIND_LINUX);
  EXPECT_EQ(g_debug_format, DEBUG_FORMAT_KIND_DWARF30);
}

// Numbers without a name give null, both outside the range, such as 0 and 9 for the OS kind, and
// in a gap, such as 8 between the call conventions 7 and 10. The clang names come from a separate
// lookup: 10 is MS_VECTCALL in one and vectorcall in the other, and 1 has no clang name.
TEST(setup, spellings) {
  EXPECT_STREQ(td_os_kind_spelling(8), "FREEBSD");
  EXPECT_EQ(td_os_kind_spelling(0), nullptr);
  EXPECT_EQ(td_os_kind_spelling(9), nullptr);
  EXPECT_STREQ(td_asm_target_spelling(4), "GAS_KORVA");
  EXPECT_STREQ(td_debug_format_spelling(17), "CV14");
  EXPECT_STREQ(td_call_convention_spelling(7), "UNIX_ABI");
  EXPECT_EQ(td_call_convention_spelling(8), nullptr);
  EXPECT_STREQ(td_call_convention_spelling(10), "MS_VECTCALL");
  const std::pair<int, const char*> clang[] = {
      {3, "cdecl"}, {4, "stdcall"}, {5, "fastcall"}, {9, "regcall"}, {10, "vectorcall"}};
  for (const auto& [v, s] : clang) EXPECT_STREQ(td_call_convention_clang_spelling(v), s);
  EXPECT_EQ(td_call_convention_clang_spelling(1), nullptr);
}

// The first three fields are inputs, the rest expected values. os1 and arch1 are checked against
// entries 1 and 3 of the macro arrays, os2 and arch2 against entry 2, which adds plain names such
// as -Dunix or -Di386.
struct macro_case {
  word_size_kind word_size;
  data_model_kind data_model;
  target_os_kind os;
  const char* wchar;
  const char* os1;
  const char* os2;
  const char* arch1;
  const char* arch2;
};

// For the wchar_t switch VXWORKS decides first and gives -_W4 at both word sizes. Otherwise 64-bit
// LP64 gives -_W5, while x32 and 32-bit give -_W7.
TEST(setup, type_macros) {
  const char* linux_os = "-D__unix__ -D__unix -D__linux__ -D__linux -D__gnu_linux__";
  const char* linux_os2 =
      "-D__unix__ -D__unix -D__linux__ -D__linux -D__gnu_linux__ -Dunix -Dlinux";
  const char* x64 = "-D__x86_64 -D__x86_64__ -D__amd64 -D__amd64__";
  const char* x32 = "-D__x86_64 -D__x86_64__ -D__amd64 -D__amd64__ -D__ILP32__ -D_ILP32";
  const macro_case cases[] = {
      {WORD_SIZE_KIND_64, DATA_MODEL_KIND_LP64, TARGET_OS_KIND_SVR4, "-_W5", linux_os, linux_os2, x64, x64},
      {WORD_SIZE_KIND_64, DATA_MODEL_KIND_X32, TARGET_OS_KIND_SVR4, "-_W7", linux_os, linux_os2, x32, x32},
      {WORD_SIZE_KIND_64, DATA_MODEL_KIND_LP64, TARGET_OS_KIND_VXWORKS, "-_W4", linux_os, linux_os2, x64,
       x64},
      {WORD_SIZE_KIND_32, DATA_MODEL_KIND_NONE, TARGET_OS_KIND_SVR4, "-_W7", linux_os, linux_os2,
       "-D__i386 -D__i386__", "-D__i386 -D__i386__ -Di386"},
      {WORD_SIZE_KIND_32, DATA_MODEL_KIND_NONE, TARGET_OS_KIND_VXWORKS, "-_W4", linux_os, linux_os2,
       "-D__i386 -D__i386__", "-D__i386 -D__i386__ -Di386"},
      {WORD_SIZE_KIND_64, DATA_MODEL_KIND_LP64, TARGET_OS_KIND_FREEBSD, "-_W5",
       "-D__unix__ -D__unix -D__FreeBSD__=",
       "-D__unix__ -D__unix -D__FreeBSD__= -Dunix -Dlinux", x64, x64},
  };
  // Platform keys and GCCROOT would both change the results, so they are cleared to test the
  // built-in values.
  pcfg_free_all();
  unsetenv("GCCROOT");
  for (const macro_case& c : cases) {
    // Comes before the assignments because it sets the OS kind itself and would overwrite the one
    // from the case.
    td_init_target(TARGET_KIND_LINUX);
    g_target_word_size = c.word_size;
    g_data_model = c.data_model;
    g_target_os_kind = c.os;
    td_init_type_macros();
    EXPECT_STREQ(g_wchar_fe_switch, c.wchar) << c.word_size << " " << c.os;
    EXPECT_STREQ(g_os_macros[1], c.os1);
    EXPECT_STREQ(g_os_macros[2], c.os2);
    EXPECT_STREQ(g_os_macros[3], c.os1);
    EXPECT_STREQ(g_arch_macros[1], c.arch1);
    EXPECT_STREQ(g_arch_macros[2], c.arch2);
    EXPECT_STREQ(g_arch_macros[3], c.arch1);
    EXPECT_STREQ(g_user_label_prefix, " ");
    // With GCCROOT unset the x32 row expects /usr/lib64 as well, unlike the GCCROOT test below,
    // which expects /usr/libx32.
    const std::string l = c.word_size == WORD_SIZE_KIND_64 ? "/usr/lib64" : "/usr/lib";
    EXPECT_EQ(str(g_default_lib_dir_option), "-L" + l);
    EXPECT_EQ(str(g_crt_dir), l);
    EXPECT_STREQ(g_system_include_dir, "/usr/include");
    EXPECT_STREQ(g_local_include_dir, "/usr/local/include");
  }
  g_target_os_kind = TARGET_OS_KIND_SVR4;
  g_target_word_size = WORD_SIZE_KIND_64;
  g_data_model = DATA_MODEL_KIND_NONE;
}

TEST(setup, gccroot_without_lib64) {
  // mkdtemp writes the final name into this array, so it cannot be a pointer to a string literal.
  char tmpl[] = "/tmp/kvc-gccroot-XXXXXX";
  ASSERT_NE(mkdtemp(tmpl), nullptr);
  // Has to be set before td_init_target, which already takes the linker and library directories
  // from it.
  setenv("GCCROOT", tmpl, 1);
  td_init_target(TARGET_KIND_LINUX);
  EXPECT_EQ(str(g_linker_dir), std::string(tmpl) + "/bin");
  EXPECT_EQ(str(g_default_lib_dir_option), "-L" + std::string(tmpl) + "/lib");
  g_target_word_size = WORD_SIZE_KIND_64;
  g_data_model = DATA_MODEL_KIND_X32;
  td_init_type_macros();
  // The new root is empty, so the library directory moves from <root>/lib to the system's
  // /usr/libx32, while the include directory stays below the root.
  EXPECT_STREQ(g_default_lib_dir_option, "-L/usr/libx32");
  EXPECT_EQ(str(g_system_include_dir), std::string(tmpl) + "/include");
  g_data_model = DATA_MODEL_KIND_LP64;
  // A second derivation replaces the first without another td_init_target, so switching the data
  // model is enough to get /usr/lib64.
  td_init_type_macros();
  EXPECT_STREQ(g_default_lib_dir_option, "-L/usr/lib64");
  unsetenv("GCCROOT");
  rmdir(tmpl);
  g_data_model = DATA_MODEL_KIND_NONE;
  // These still point below the removed root, so they are cleared for later tests.
  g_linker_dir = nullptr;
  g_assembler_dir = nullptr;
}

TEST(setup, type_keys) {
  // The number decides and the text around it is ignored: "x8y" reads as 8 and gives unsigned
  // long, and "07" reads as 7 and gives long, not char as 0 would.
  const std::pair<const char*, const char*> good[] = {
      {"-_W0", "char"}, {"-_W5", "int"}, {"x8y", "unsigned long"}, {"07", "long"}};
  for (const auto& [value, type] : good) {
    EXPECT_STREQ(td_parse_type_option(value, "wchar_t_option"), type) << value;
  }
  pcfg_free_all();
  pcfg_define("wchar_t_option", "-_W5");
  pcfg_define("wint_t_option", "-_W6");
  td_init_target(TARGET_KIND_LINUX);
  // A 32-bit target would get -_W7 by default, so the -_W5 below shows that the key was read.
  g_target_word_size = WORD_SIZE_KIND_32;
  td_init_type_macros();
  EXPECT_STREQ(g_wchar_fe_switch, "-_W5");
  EXPECT_STREQ(g_wint_fe_switch, "-_W6");
  g_target_word_size = WORD_SIZE_KIND_64;  // the wchar_t key is not read for a 64-bit target
  td_init_type_macros();
  EXPECT_STREQ(g_wchar_fe_switch, "-_W5");
  // -_W5 is both the key's earlier value and the 64-bit default, so the check before cannot tell
  // them apart. A key with another number and the same result proves that it is not read.
  pcfg_define("wchar_t_option", "-_W4x");
  td_init_type_macros();
  EXPECT_STREQ(g_wchar_fe_switch, "-_W5");

  // A number without a type, no number at all, and a plain word: each must end the run with a
  // message that names the key.
  const std::pair<const char*, const char*> bad[] = {
      {"wchar_t_option", "-_W9"}, {"wchar_t_option", "-_W"}, {"wint_t_option", "none"}};
  for (const auto& [key, value] : bad) {
    // The block runs in a child process, so its keys and word size do not reach this one. It picks
    // 32-bit because the wchar_t key is ignored for 64-bit targets.
    EXPECT_EXIT(
        {
          pcfg_free_all();
          pcfg_define(key, value);
          g_target_word_size = WORD_SIZE_KIND_32;
          td_init_type_macros();
        },
        ::testing::ExitedWithCode(1),
        std::string("error #10275: syntax error in platform configuration file '") + key + "'")
        << value;
  }
  pcfg_free_all();
  g_target_word_size = WORD_SIZE_KIND_64;
}

TEST(setup, embedded_env) {
  setenv("BSP", "/bsp", 1);
  // The host may have this variable set; removing it lets the null check below test the unset
  // case.
  unsetenv("ZUPH_KIT_TARQ2");
  setenv("CMPLRLIB", "/cl", 1);
  td_read_embedded_env();
  EXPECT_STREQ(g_bsp_dir_raw, "/bsp");
  EXPECT_STREQ(g_bsp_dir, "/bsp");
  // Equal text at different addresses: the two globals hold separate copies, so changing one
  // leaves the raw value as it was read.
  EXPECT_NE(g_bsp_dir, g_bsp_dir_raw);
  EXPECT_EQ(g_fpga_kit_dir, nullptr);
  EXPECT_STREQ(g_cmplrlib_dir, "/cl");
  unsetenv("BSP");
  unsetenv("CMPLRLIB");
}

}  // namespace
