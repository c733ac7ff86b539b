// The classic back end's switch groups: their exact items and order, what the linker's version
// decides (with fixed versions, the real ld and ld.gold, and the scripted link's fixed version),
// the data-model switches, and the temporary names every back-end command gets afresh.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <regex>
#include <string>

#include "commands/classic_switches.h"
#include "driver/settings_fixture.h"
#include "driver/test_helpers.h"
#include "options/classic.h"
#include "options/options.h"
#include "options/pgo.h"
#include "options/target_settings.h"
#include "support/temp.h"
#include "support/text.h"
#include "toolchain/host_setup.h"
#include "toolchain/probes.h"

namespace {

// The initializer runs before main, so gtest knows the environment before the first test starts.
// gtest takes ownership of the pointer; nothing here may delete it.
const auto* g_env = ::testing::AddGlobalTestEnvironment(new driver_env);

// Both prefixes end in "=" because with_names_marked cuts an item at exactly this length to reach
// the file name.
constexpr const char* k_warch = "-mIPOPT_whole_archive_fixup_file_name=";
constexpr const char* k_tempfile = "-mGLOB_driver_tempfile_name=";

// A classic pass whose linker answers the version given (null: the probe of the pass asks the
// linker tool itself).
void classic_pass(const char* ld_version, const char* linker = "ld") {
  // The pass comes first so that the assignments below have the last word over what it sets up.
  fresh_pass(DRIVER_FAMILY_KIND_CLASSIC);
  // The loops start many passes in one process. Without this reset a version found, forced or
  // recognised as gold in one case could answer the query of the next.
  g_probe_ld_version = nullptr;
  g_probe_cache_flags = 0;
  g_force_ld_version = 0;
  g_ld_is_gold = 0;
  g_ld_version_override = ld_version != nullptr ? du_strdup(ld_version) : nullptr;
  // The bare pointer is kept, so the caller's string has to live as long as the pass is in use.
  g_linker_tool = linker;
  g_ipo_explicit = 1;
}

// The items with the two temporary names replaced by WARCH and TEMPFILE, after checking that
// they are the names the globals hold.
strings with_names_marked(const argvec& cmd) {
  strings out;
  for (std::string item : items_of(cmd)) {
    if (item.starts_with(k_warch)) {
      // The comparison has to come before the marker replaces the name, or a wrong name would go
      // unseen. It reads the globals, so it must run before another command takes new names.
      EXPECT_EQ(item.substr(std::strlen(k_warch)), str(g_whole_archive_fixup_file));
      item = std::string(k_warch) + "WARCH";
    } else if (item.starts_with(k_tempfile)) {
      EXPECT_EQ(item.substr(std::strlen(k_tempfile)), str(g_driver_tempfile));
      item = std::string(k_tempfile) + "TEMPFILE";
    }
    out.push_back(item);
  }
  return out;
}

// The items become strings before av_free releases the command. A call also replaces the two
// global temporary names, which FreshTemporaryNamesPerCommand relies on when it drops the result.
strings pgo_ipo_switches(const char* object_output) {
  argvec cmd{};
  opt_push_pgo_ipo_switches(&cmd, object_output);
  strings items = with_names_marked(cmd);
  av_free(&cmd);
  return items;
}

bool has(const strings& items, const std::string& item) {
  return std::find(items.begin(), items.end(), item) != items.end();
}

// Whole lists are compared, so an extra, missing or moved item fails the case. Version 2.40 keeps
// the fat LTO pair in and leaves the CFI item to the settings.
TEST(ClassicSwitches, GroupsInOrder) {
  struct group_case {
    const char* what;
    // A plain function pointer takes lambdas without captures, so a case can change globals but no
    // locals of the test.
    void (*set)();
    const char* object_output;
    strings expected;
  };
  const std::string warch = std::string(k_warch) + "WARCH";
  const std::string tempfile = std::string(k_tempfile) + "TEMPFILE";
  const group_case cases[] = {
      {"nothing asked", [] {}, nullptr,
       {"-mPGOPTI_gen_threadsafe_level=0", "-mIPOPT_lto_object_enabled", "-mIPOPT_lto_object_value=1",
        warch, "-mGLOB_linker_version=2.40", "-mGLOB_linker=ld", tempfile}},
      {"profile generation, function sections, explicit IPO with IP, object, CFI on",
       [] {
         g_pgo_kind = PGO_KIND_PROF_GEN;
         opt_ffunction_sections = 1;
         opt_ipo_wp = 1;
         g_ip_enabled = 1;
         opt_fdwarf2_cfi_asm = 1;
       },
       "sub/x.o",
       {"-mPGOPTI_gen_threadsafe_level=0", "-mPGOPTI_pgo_gen", "-mPGOPTI_func_group=FALSE",
        "-mIPOPT_lto_object_enabled", "-mIPOPT_lto_object_value=1", "-mIPOPT_dummy_obj_gen",
        "-mPGOPTI_conv_icall_pgosf", "-mIPOPT_il_in_obj", "-mIPOPT_obj_output_file_name=sub/x.o", warch,
        "-mGLOB_linker_version=2.40", "-mGLOB_linker=ld", "-mDEBUG_cfi=TRUE", tempfile}},
      {"IPO the driver turned on, no IP, function sections off, CFI off",
       [] {
         // With the explicit flag cleared, IPO adds no item for the dummy object or the IL in the
         // object: the list is that of "nothing asked" plus the CFI item.
         opt_ipo_wp = 1;
         g_ipo_explicit = 0;
         opt_ffunction_sections = 0;
         opt_fdwarf2_cfi_asm = 0;
       },
       nullptr,
       {"-mPGOPTI_gen_threadsafe_level=0", "-mIPOPT_lto_object_enabled", "-mIPOPT_lto_object_value=1",
        warch, "-mGLOB_linker_version=2.40", "-mGLOB_linker=ld", "-mDEBUG_cfi=FALSE", tempfile}},
      {"IP without IPO, no linker tool",
       [] {
         g_ip_enabled = 1;
         // Without a tool the "-mGLOB_linker=" item goes, but the version stays because the
         // override supplies it.
         g_linker_tool = nullptr;
       },
       nullptr,
       {"-mPGOPTI_gen_threadsafe_level=0", "-mIPOPT_lto_object_enabled", "-mIPOPT_lto_object_value=1",
        warch, "-mGLOB_linker_version=2.40", tempfile}},
  };
  for (const group_case& c : cases) {
    SCOPED_TRACE(c.what);
    // The order matters: classic_pass sets g_ipo_explicit and g_linker_tool, which two of the
    // cases then change.
    classic_pass("2.40");
    c.set();
    EXPECT_EQ(pgo_ipo_switches(c.object_output), c.expected);
  }
}

// The rows sit on both sides of two limits: 2.19 still turns CFI off while 2.20 does not, and the
// fat LTO pair starts at 2.21. A linker without a version is treated like the newest row.
TEST(ClassicSwitches, LinkerVersionDecidesCfiAndFatLto) {
  scratch_dir d;
  // The script succeeds but prints nothing, so the row with a null version has no text to find one
  // in.
  const std::string silent = d.script("ld", "exit 0");
  struct version_case {
    const char* version;  // null: a linker that names no version
    bool cfi_false;
    bool fat_lto;
  };
  const version_case cases[] = {
      {"2.19", true, false},
      {"2.20", false, false},
      {"2.21", false, true},
      {nullptr, false, true},
  };
  for (const version_case& c : cases) {
    SCOPED_TRACE(str(c.version));
    classic_pass(c.version, silent.c_str());
    const strings items = pgo_ipo_switches(nullptr);
    EXPECT_EQ(has(items, "-mDEBUG_cfi=FALSE"), c.cfi_false);
    EXPECT_FALSE(has(items, "-mDEBUG_cfi=TRUE"));
    // The call writes the setting back as well as adding the item: 2.19 leaves 0, the other rows
    // 255.
    EXPECT_EQ(opt_fdwarf2_cfi_asm, c.cfi_false ? 0 : 255);
    EXPECT_EQ(has(items, "-mIPOPT_lto_object_enabled"), c.fat_lto);
    EXPECT_EQ(has(items, "-mIPOPT_lto_object_value=1"), c.fat_lto);
    // For the null row this looks for the text "(null)" as a version; the count by prefix below is
    // what rules out a version item altogether.
    EXPECT_EQ(has(items, std::string("-mGLOB_linker_version=") + str(c.version)), c.version != nullptr);
    EXPECT_EQ(std::count_if(items.begin(), items.end(),
                            [](const std::string& s) { return s.starts_with("-mGLOB_linker_version="); }),
              c.version != nullptr ? 1 : 0);
  }
}

TEST(ClassicSwitches, RealLinkers) {
  // The versions come from the linkers themselves: "GNU ld (...) 2.40" and
  // "GNU gold (... 2.40) 1.16", where gold's binutils version is the one inside the parentheses.
  std::smatch m;
  const std::string ld_line = shell_output("ld --version | head -1");
  const std::string gold_line = shell_output("ld.gold --version | head -1");
  // The pattern wants ") " before the number, so digits inside the parentheses are passed over:
  // "GNU ld (...) 2.40" gives 2.40.
  ASSERT_TRUE(std::regex_search(ld_line, m, std::regex(R"(\) ([0-9][0-9.]*))"))) << ld_line;
  const std::string ld_version = m[1];
  // Here the number must stand right before ")", which picks 2.40 and not gold's own 1.16. The
  // first match was copied out already, since this search overwrites m.
  ASSERT_TRUE(std::regex_search(gold_line, m, std::regex(R"(([0-9]+\.[0-9.]+)\))"))) << gold_line;
  const std::string gold_version = m[1];

  struct linker_case {
    const char* linker;
    std::string version;
    bool gold;
  };
  const linker_case cases[] = {{"ld", ld_version, false}, {"ld.gold", gold_version, true}};
  for (const linker_case& c : cases) {
    SCOPED_TRACE(c.linker);
    classic_pass(nullptr, c.linker);
    argvec cmd{};
    opt_push_linker_switches(&cmd);
    strings expected = {"-mGLOB_linker_version=" + c.version};
    if (c.gold) expected.push_back("-mGLOB_linker_is_gold");
    expected.push_back(std::string("-mGLOB_linker=") + c.linker);
    EXPECT_EQ(items_of(cmd), expected);
    av_free(&cmd);
  }
}

TEST(ClassicSwitches, ScriptedLinkTellsItsFixedVersion) {
  // With "i_force_script" the first query of a pass fixes the version; a version the pass has
  // already found stays.
  for (const bool probed_before : {false, true}) {
    SCOPED_TRACE(probed_before ? "version already found" : "first query");
    classic_pass(nullptr, "ld");
    // hu_ld_version has to run before the force switch is set; that is what makes the version
    // "already found" in the second round.
    const std::string version = probed_before ? str(hu_ld_version("ld")) : "2.15.94.0.0";
    opt_i_force_script = 1;
    argvec cmd{};
    opt_push_linker_switches(&cmd);
    // Stops the test before items[0] is read from an empty command.
    ASSERT_GE(cmd.count, 1u);
    EXPECT_EQ(std::string(cmd.items[0]), "-mGLOB_linker_version=" + version);
    EXPECT_EQ(g_force_ld_version, probed_before ? 0 : 1);
    av_free(&cmd);
  }
  g_force_ld_version = 0;
}

TEST(ClassicSwitches, FreshTemporaryNamesPerCommand) {
  classic_pass("2.40");
  // Two commands with two names each must lengthen the list by 4.
  const uint32_t before = g_temp_files.count;
  strings warch, tempfile;
  for (int i = 0; i < 2; ++i) {
    pgo_ipo_switches("a.o");
    warch.push_back(str(g_whole_archive_fixup_file));
    tempfile.push_back(str(g_driver_tempfile));
  }
  EXPECT_NE(warch[0], warch[1]);
  EXPECT_NE(tempfile[0], tempfile[1]);
  for (const strings* names : {&warch, &tempfile}) {
    for (const std::string& name : *names) {
      // av_lacks gives 0 for a name that the list holds.
      EXPECT_EQ(av_lacks(&g_temp_files, name.c_str()), 0) << name;
    }
  }
  EXPECT_EQ(g_temp_files.count, before + 4);
  EXPECT_NE(warch[0].find("warch"), std::string::npos);
  EXPECT_NE(tempfile[0].find("tempfile"), std::string::npos);
}

TEST(ClassicSwitches, DataModels) {
  struct model_case {
    data_model_kind model;
    strings expected;
  };
  const model_case cases[] = {
      {DATA_MODEL_KIND_NONE, {}},
      {DATA_MODEL_KIND_X32,
       {"-mGLOB_routine_pointer_size_64=FALSE", "-mGLOB_int_size_64=FALSE", "-mGLOB_long_size_64=FALSE"}},
      {DATA_MODEL_KIND_ILP64,
       {"-mGLOB_int_byte_size=8", "-mGLOB_int_size_64", "-mGLOB_long_size_64", "-mGLOB_routine_pointer_size_64"}},
      {DATA_MODEL_KIND_LP64, {"-mGLOB_long_size_64", "-mGLOB_routine_pointer_size_64"}},
      {DATA_MODEL_KIND_P64, {"-mGLOB_routine_pointer_size_64"}},
      {DATA_MODEL_KIND_LLP64, {"-mGLOB_routine_pointer_size_64"}},
  };
  for (const model_case& c : cases) {
    g_data_model = c.model;
    argvec cmd{};
    opt_push_data_model_switches(&cmd);
    EXPECT_EQ(items_of(cmd), c.expected) << c.model;
    av_free(&cmd);
  }
  // The loop sets the global without starting a pass, so it is put back for the tests that follow.
  g_data_model = DATA_MODEL_KIND_NONE;
}

// The name needs both C++ mode and a trace source. An extension is replaced, "dir/t.cpp" giving
// "dir/t.ti", but the dot in "dir.d/trace" belongs to the directory, so ".ti" is appended.
// "(null)" is how str shows a null pointer.
TEST(ClassicSwitches, FrontEndBoolAndTraceName) {
  struct fe_case {
    uint8_t cxx;
    const char* trace_source;
    strings expected;
    std::string ti_file;
  };
  const fe_case cases[] = {
      {0, "dir/t.cpp", {}, "(null)"},
      {1, nullptr, {"--bool"}, "(null)"},
      {1, "dir/t.cpp", {"--bool"}, "dir/t.ti"},
      {1, "dir.d/trace", {"--bool"}, "dir.d/trace.ti"},
  };
  for (const fe_case& c : cases) {
    g_cxx_mode = c.cxx;
    g_ti_file = nullptr;
    argvec cmd{};
    opt_push_classic_fe_bool(&cmd, "ignored.cpp", c.trace_source);
    EXPECT_EQ(items_of(cmd), c.expected) << str(c.trace_source);
    EXPECT_EQ(str(g_ti_file), c.ti_file) << str(c.trace_source);
    av_free(&cmd);
  }
  g_cxx_mode = 0;
  g_ti_file = nullptr;
}

}  // namespace
