// The target set-up after the options of a pass: the dev-usr-root tools, the data model, the
// processor choice that names no processor, the MSVC debug formats, the platform configuration's
// keys (tool prefix and suffix, search path, library path, macros), the dependency output from the
// environment, the DWARF default and the root library directory of 64-bit links.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "cmdline/cmdline.h"
#include "driver/test_helpers.h"
#include "options/options.h"
#include "options/target_settings.h"
#include "support/state.h"
#include "support/text.h"
#include "toolchain/gcc_toolchain.h"
#include "toolchain/host_setup.h"
#include "toolchain/platform_config.h"
#include "toolchain/probes.h"
#include "toolchain/setup.h"
#include "toolchain/setup_after_options.h"

namespace {

const auto* g_env = ::testing::AddGlobalTestEnvironment(new driver_env);

// A pass of the given target kind as finalisation leaves it before the set-up runs: defaults for
// the host compilers, no platform keys, no dependency variables.
void fresh_pass(target_kind kind = TARGET_KIND_LINUX) {
  td_init_target(kind);
  opt_reset_defaults();
  pcfg_free_all();
  g_probe_cache_flags = 0;
  g_data_model = DATA_MODEL_KIND_NONE;
  g_dev_usr_root = nullptr;
  g_dev_usr_bin = nullptr;
  opt_gcc_name = du_strdup("gcc");
  opt_gxx_name = du_strdup("g++");
  av_free(&g_link_inputs);
  unsetenv("DEPENDENCIES_OUTPUT");
  unsetenv("SUNPRO_DEPENDENCIES");
  unsetenv("GCC_EXEC_PREFIX");
  // The set-up of a link saves the GNU driver's link line for a link start that never comes here.
  for (int i = 0; i < 4; ++i) td_tool_path_stack(1);
}

std::string messages_of_setup() {
  testing::internal::CaptureStderr();
  td_setup_after_options(true);
  return testing::internal::GetCapturedStderr();
}

TEST(AfterOptions, DevUsrRootDataModelAndProcessor) {
  scratch_dir dir;
  // The GNU drivers of a dev-usr-root are its own: stand-ins that hand over to the host's.
  mkdir((dir.path + "/bin").c_str(), 0755);
  dir.script("bin/gcc", "exec gcc \"$@\"");
  dir.script("bin/g++", "exec g++ \"$@\"");
  fresh_pass();
  opt_dev_usr_root = du_strdup(dir.path.c_str());
  messages_of_setup();
  EXPECT_EQ(str(g_dev_usr_bin), dir.path + "/bin");
  EXPECT_EQ(opt_use_install_dir, 0);
  EXPECT_EQ(g_data_model, DATA_MODEL_KIND_LP64);
  EXPECT_EQ(g_data_model_given, 0);

  // A missing directory: a warning and the default tools; the run goes on.
  fresh_pass();
  opt_dev_usr_root = du_strdup("/nonexistent-dev-usr");
  const std::string err = messages_of_setup();
  EXPECT_NE(err.find("#10291: '/nonexistent-dev-usr' '-dev-usr-root' directory not found; using default tools"),
            std::string::npos) << err;
  EXPECT_EQ(g_dev_usr_bin, nullptr);

  // A processor choice that names none falls back to the target's processor.
  fresh_pass();
  g_data_model = DATA_MODEL_KIND_X32;
  opt_m386 = 6;
  opt_m386_spelling = du_strdup("mvelmoric");
  EXPECT_NE(messages_of_setup().find("#10006: ignoring unknown option '-mvelmoric'"), std::string::npos);
  EXPECT_EQ(opt_m386, g_default_processor);
  EXPECT_EQ(g_data_model_given, 1);
}

TEST(AfterOptions, MsvcDebugFormats) {
  const struct {
    int32_t code;
    uint32_t format;
  } cases[] = {{4, DEBUG_FORMAT_KIND_CV8},  {5, DEBUG_FORMAT_KIND_CV9},  {6, DEBUG_FORMAT_KIND_CV10},
               {7, DEBUG_FORMAT_KIND_CV11}, {8, DEBUG_FORMAT_KIND_CV12}, {9, DEBUG_FORMAT_KIND_CV14},
               {11, DEBUG_FORMAT_KIND_CV14}};
  for (const auto& c : cases) {
    fresh_pass(TARGET_KIND_WINDOWS);
    opt_msvc_version = c.code;
    td_set_msvc_version();
    EXPECT_EQ(g_debug_format, c.format) << c.code;
    EXPECT_STREQ(g_object_format_macros, "-D_WIN32 -D__w64=");
  }
  // Codes outside 4..11 store their format, then end the run as an internal fault.
  for (int32_t code : {3, 12}) {
    fresh_pass(TARGET_KIND_WINDOWS);
    opt_msvc_version = code;
    EXPECT_EXIT(td_set_msvc_version(), testing::ExitedWithCode(1), "Assertion failed") << code;
  }
}

TEST(AfterOptions, PlatformToolNamesAndPath) {
  scratch_dir dir;
  const std::string saved_path = std::getenv("PATH");
  // The key's prefix and "-gnu-prefix" are applied once, never both; an absolute tool stays.
  fresh_pass();
  pcfg_define("exec_prefix", "x86-");
  g_linker_tool = "/opt/ld";
  td_apply_platform_config();
  EXPECT_STREQ(g_assembler_tool, "x86-as");
  EXPECT_STREQ(g_linker_tool, "/opt/ld");
  EXPECT_STREQ(opt_gcc_name, "x86-gcc");
  EXPECT_STREQ(g_nm_tool, "x86-nm");

  fresh_pass();
  pcfg_define("exec_prefix", "x86-");
  opt_gnu_prefix = du_strdup("mine-");
  td_apply_platform_config();
  td_apply_tool_prefix(opt_gnu_prefix);
  EXPECT_STREQ(g_assembler_tool, "mine-as");

  fresh_pass();
  pcfg_define("exec_suffix", "-12");
  td_apply_platform_config();
  EXPECT_STREQ(opt_gxx_name, "g++-12");
  EXPECT_STREQ(g_linker_tool, "ld-12");
  EXPECT_STREQ(g_default_cpp_path, "cpp-12");

  // The search path: the key's directory first, entries that do not exist dropped.
  fresh_pass();
  setenv("PATH", (dir.path + ":/nonexistent-path-entry:/usr/bin").c_str(), 1);
  pcfg_define("exec_path", "/opt/tools/bin");
  td_apply_platform_config();
  EXPECT_EQ(std::string(std::getenv("PATH")), "/opt/tools/bin:" + dir.path + ":/usr/bin");
  setenv("PATH", saved_path.c_str(), 1);
}

TEST(AfterOptions, PlatformLibraryPathAndMacros) {
  fresh_pass();
  setenv("LIBRARY_PATH", "/old/libs", 1);
  g_compiler_lib_dir = du_strdup("/kv/lib");
  av_push(&g_link_inputs, "a.o", INPUT_KIND_OBJECT);
  av_push(&g_link_inputs, "-L/kv/lib", INPUT_KIND_DRIVER_OPTION);
  pcfg_define("korva_lib", "/new/lib");
  pcfg_define("cfe_defines", "-DPLATFORM=1");
  td_apply_platform_config();
  EXPECT_EQ(std::getenv("LIBRARY_PATH"), nullptr);
  EXPECT_STREQ(g_saved_library_path, "/old/libs");
  EXPECT_EQ(items_of(g_link_inputs), (strings{"a.o", "-L/new/lib"}));
  EXPECT_STREQ(g_compiler_lib_dir, "/new/lib");
  EXPECT_STREQ(g_object_format_macros, "-DPLATFORM=1");
  EXPECT_EQ(g_os_macros[1], nullptr);
  g_saved_library_path = nullptr;
}

TEST(AfterOptions, DependencyOutputFromTheEnvironment) {
  fresh_pass();
  setenv("DEPENDENCIES_OUTPUT", "d.d mytarget", 1);
  messages_of_setup();
  EXPECT_STREQ(opt_MF, "d.d");
  EXPECT_EQ(opt_MD, 1);
  EXPECT_EQ(opt_MM, 1);
  // The programs started later read the variable as it was.
  EXPECT_STREQ(std::getenv("DEPENDENCIES_OUTPUT"), "d.d mytarget");

  fresh_pass();
  setenv("SUNPRO_DEPENDENCIES", "s.d", 1);
  messages_of_setup();
  EXPECT_STREQ(opt_MF, "s.d");
  EXPECT_EQ(opt_MD, 1);
  EXPECT_EQ(opt_MM, 0);
  unsetenv("SUNPRO_DEPENDENCIES");
}

TEST(AfterOptions, DwarfDefaultAndRootLibraryDirectory) {
  fresh_pass();
  messages_of_setup();
  // The machine's gcc is 4.8 or later: DWARF 4 unless a DWARF option chose.
  ASSERT_GE(td_gcc_version_number(), 480);
  EXPECT_EQ(g_debug_format, DEBUG_FORMAT_KIND_DWARF40);
  fresh_pass();
  g_dwarf_version_given = 1;
  messages_of_setup();
  EXPECT_NE(g_debug_format, DEBUG_FORMAT_KIND_DWARF40);

  // 64-bit links point "-LWUL2ROOT" at the compiler's library directory; 32-bit keeps it.
  for (word_size_kind word_size : {WORD_SIZE_KIND_64, WORD_SIZE_KIND_32}) {
    fresh_pass();
    g_target_word_size = word_size;
    g_compiler_lib_dir = du_strdup("/kv/lib");
    for (const char* item : {"first", "-LWUL2ROOT", "b.o"}) av_push(&g_link_inputs, item, INPUT_KIND_ARG);
    messages_of_setup();
    EXPECT_EQ(items_of(g_link_inputs)[1],
              word_size == WORD_SIZE_KIND_64 ? "-L/kv/lib" : "-LWUL2ROOT");
  }
  g_target_word_size = WORD_SIZE_KIND_64;
}

}  // namespace
