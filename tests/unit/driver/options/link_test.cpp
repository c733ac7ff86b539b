// The pass-through, library and link handlers: what each adds to the link inputs and the tool
// lists, the math-library markers and their warnings, the link kind, the tool words of
// "Qoption,"/"Qlocation,", the dependency switches, the sysroot, the C++ library, and the host
// offload check of a "-l" archive through a bundler stub.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "driver/option_calls.h"
#include "options/options.h"
#include "options/inputs.h"
#include "options/passthrough.h"
#include "options/target_settings.h"
#include "support/text.h"
#include "support/state.h"
#include "toolchain/library_search.h"
#include "toolchain/host_setup.h"
#include "toolchain/setup.h"
#include "toolchain/os_switches.h"

namespace {

using strings = std::vector<std::string>;

strings items(const argvec& v) { return strings(v.items, v.items + v.count); }

// Runs the row's handler as the option loop does, capturing what it writes to standard error.
call_result run(const char* name, const char* value = nullptr, char separator = ' ') {
  return ::run(row_of(name), value, separator);
}

struct option_item {
  const char* name;
  const char* value;
};

class LinkHandlers : public ::testing::Test {
 protected:
  void SetUp() override {
    g_driver_family = DRIVER_FAMILY_KIND_LLVM;
    td_init_target(TARGET_KIND_LINUX);
    opt_reset_defaults();
    av_free(&g_link_inputs);
    av_free(&g_linker_list);
    g_linker_option_given = 0;
    g_input_count = 0;
    g_tool_letter = hd_tool_letter;
    g_default_libm = td_default_libm;
    g_default_libc = td_default_libc;
    g_mathlib_marker = "lkvmf_added";
    g_rnglib_marker = "lkvrng_added";
  }
  void TearDown() override {
    av_free(&g_link_inputs);
    av_free(&g_linker_list);
    g_input_count = 0;
    g_driver_family = DRIVER_FAMILY_KIND_LLVM;
  }
  // Runs the options in order; returns everything they wrote to standard error.
  static std::string run_all(const std::vector<option_item>& options) {
    std::string out;
    for (const option_item& o : options) out += run(o.name, o.value).diagnostics;
    return out;
  }
};

// The linker items keep their given form when the host compiler links; the linker proper gets
// them one by one.
TEST_F(LinkHandlers, PassThroughWithAndWithoutTheLinkerProper) {
  struct pass_case {
    uint8_t use_ld;
    std::vector<option_item> options;
    strings link;
    strings assembler;
    strings preprocessor;
    strings frontend;
    uint8_t use_asm;
    uint8_t linker_given;
  };
  const pass_case cases[] = {
      {0, {{"Xlinker", "-z"}}, {"-Xlinker", "-z"}, {}, {}, {}, 0, 1},
      {1, {{"Xlinker", "-z"}}, {"-z"}, {}, {}, {}, 0, 1},
      {0, {{"Wl,", "a,b"}}, {"-Wl,a,b"}, {}, {}, {}, 0, 1},
      {1, {{"Wl,", "a,b"}}, {"a", "b"}, {}, {}, {}, 0, 1},
      {1, {{"Wl,", "--defsym=a\\,b,c"}}, {"--defsym=a\\,b", "c"}, {}, {}, {}, 0, 1},
      {0, {{"Wa,", "-al,--64"}, {"Xassembler", "-L"}}, {}, {"-al", "--64", "-L"}, {}, {}, 1, 0},
      {0, {{"Wp,", "-DA,-DB"}, {"Xpreprocessor", "-C"}}, {}, {}, {"-DA", "-DB", "-C"}, {}, 0, 0},
      {0, {{"Xclang", "-ast-dump"}}, {}, {}, {}, {"-ast-dump"}, 0, 0},
  };
  for (const pass_case& c : cases) {
    SetUp();
    opt_use_ld = c.use_ld;
    EXPECT_EQ(run_all(c.options), "");
    SCOPED_TRACE(std::string(c.options[0].name) + " use-ld " + std::to_string(c.use_ld));
    EXPECT_EQ(items(g_link_inputs), c.link);
    EXPECT_EQ(items(g_tool_options_asm), c.assembler);
    EXPECT_EQ(items(g_tool_options_cpp), c.preprocessor);
    EXPECT_EQ(items(g_tool_options_frontend), c.frontend);
    EXPECT_EQ(opt_use_asm, c.use_asm);
    EXPECT_EQ(g_linker_option_given, c.linker_given);
    for (uint32_t i = 0; i < g_link_inputs.count; ++i) EXPECT_EQ(g_link_inputs.kinds[i], INPUT_KIND_DRIVER_OPTION);
  }
}

TEST_F(LinkHandlers, LinkerSwitchesKeepTheirPlace) {
  struct switch_case {
    driver_family_kind family;
    std::vector<option_item> options;
    strings link;
    uint8_t bstatic;
    uint8_t r;
    uint8_t lstdcxx_static;
  };
  const switch_case cases[] = {
      {DRIVER_FAMILY_KIND_LLVM, {{"Bstatic", nullptr}}, {"-Bstatic"}, 1, 0, 0},
      {DRIVER_FAMILY_KIND_LLVM, {{"Bstatic", nullptr}, {"Bdynamic", nullptr}}, {"-Bstatic", "-Bdynamic"}, 0, 0, 0},
      // The classic family has no library search to steer.
      {DRIVER_FAMILY_KIND_CLASSIC, {{"Bstatic", nullptr}}, {"-Bstatic"}, 255, 0, 0},
      {DRIVER_FAMILY_KIND_LLVM,
       {{"Bsymbolic", nullptr}, {"Bsymbolic-functions", nullptr}, {"N", nullptr}, {"s", nullptr}},
       {"-Bsymbolic", "-Bsymbolic-functions", "-N", "-s"},
       255,
       0,
       0},
      {DRIVER_FAMILY_KIND_LLVM, {{"export-dynamic", nullptr}}, {"-export-dynamic"}, 255, 0, 0},
      {DRIVER_FAMILY_KIND_LLVM, {{"r", nullptr}}, {"-r"}, 255, 1, 0},
      {DRIVER_FAMILY_KIND_LLVM, {{"i", nullptr}}, {"-i"}, 255, 1, 0},
      {DRIVER_FAMILY_KIND_LLVM, {{"-entry", "start"}}, {"--entry", "start"}, 255, 0, 0},
      {DRIVER_FAMILY_KIND_LLVM,
       {{"z", "now"}, {"rpath", "/opt/lib"}, {"T", "map.ld"}, {"Ttext-segment", "0x1000"}, {"u", "sym"}},
       {"-z", "now", "-rpath", "/opt/lib", "-T", "map.ld", "-Ttext-segment", "0x1000", "-u", "sym"},
       255,
       0,
       0},
      {DRIVER_FAMILY_KIND_LLVM, {{"e", "go"}, {"h", "libx.so.1"}}, {"-e", "go", "-h", "libx.so.1"}, 255, 0, 0},
      {DRIVER_FAMILY_KIND_LLVM, {{"lstdc++-static", nullptr}}, {"-lstdc++-static"}, 255, 0, 1},
      {DRIVER_FAMILY_KIND_LLVM, {{"lstdc++", nullptr}}, {"-lstdc++"}, 255, 0, 0},
  };
  for (const switch_case& c : cases) {
    SetUp();
    g_driver_family = c.family;
    av_push(&g_link_inputs, "a.o", INPUT_KIND_OBJECT);
    EXPECT_EQ(run_all(c.options), "");
    SCOPED_TRACE(c.options[0].name);
    strings expected{"a.o"};
    expected.insert(expected.end(), c.link.begin(), c.link.end());
    EXPECT_EQ(items(g_link_inputs), expected);
    EXPECT_EQ(opt_Bstatic, c.bstatic);
    EXPECT_EQ(opt_r, c.r);
    EXPECT_EQ(opt_lstdcxx_static, c.lstdcxx_static);
  }
  // "lstdc++" alone is enough to link a run without files.
  SetUp();
  run("lstdc++");
  EXPECT_EQ(g_linker_option_given, 1);
}

// "-lm" and "-lc" bring the markers of the suite's own math and random-number libraries; given
// before any file they warn that the system library may win.
TEST_F(LinkHandlers, MathAndCLibraryMarkers) {
  struct math_case {
    std::vector<option_item> options;
    uint32_t inputs_before;
    strings link;
    const char* message;  // "" for none
  };
  const math_case cases[] = {
      {{{"lm", nullptr}}, 0, {"lkvmf_added", "-lm"}, "warning #10315: specifying -lm before files"},
      {{{"lm", nullptr}}, 1, {"lkvmf_added", "-lm"}, ""},
      {{{"i_libkvmf-post", nullptr}, {"lm", nullptr}}, 0, {"-lm", "lkvmf_added"}, ""},
      {{{"lc", nullptr}}, 0, {"lkvrng_added", "-lc"}, "warning #10415: specifying -lc before files"},
      {{{"lc", nullptr}}, 2, {"lkvrng_added", "-lc"}, ""},
      {{{"i_libkvrng-post", nullptr}, {"lc", nullptr}}, 0, {"-lc", "lkvrng_added"}, ""},
      {{{"i_fusa", nullptr}, {"lc", nullptr}}, 0, {"-lc"}, ""},
      {{{"i_fusa", nullptr}, {"lm", nullptr}}, 1, {"lkvmf_added", "-lm"}, ""},
      {{{"ltesvar", nullptr}, {"lkvmf", nullptr}}, 0, {"-ltesvar", "-lkvmf"}, ""},
  };
  for (const math_case& c : cases) {
    SetUp();
    g_input_count = c.inputs_before;
    const std::string messages = run_all(c.options);
    SCOPED_TRACE(std::string(c.options.back().name) + " after " + std::to_string(c.inputs_before) + " inputs");
    EXPECT_EQ(items(g_link_inputs), c.link);
    if (c.message[0] == '\0')
      EXPECT_EQ(messages, "");
    else
      EXPECT_NE(messages.find(c.message), std::string::npos) << messages;
  }
  // A plain warning: the handler's status stays 0.
  SetUp();
  EXPECT_EQ(run("lm").status, OPTION_HANDLER_STATUS_OK);
  // The checked math library comes with the target's library directory, when there is one.
  for (const char* dir : {"-L/opt/kv/lib", static_cast<const char*>(nullptr)}) {
    SetUp();
    g_default_lib_dir_option = dir != nullptr ? du_strdup(dir) : nullptr;
    run("lm-chk");
    run("lm_chk");
    // The target set-up replaces the directory option later and frees the old text: the link
    // inputs keep copies of their own.
    du_free(g_default_lib_dir_option);
    g_default_lib_dir_option = dir != nullptr ? du_strdup("-L/new/kv/lib") : nullptr;
    const strings expected = dir != nullptr ? strings{dir, "-lm-chk", dir, "-lm_chk"} : strings{"-lm-chk", "-lm_chk"};
    EXPECT_EQ(items(g_link_inputs), expected);
    du_free(g_default_lib_dir_option);
    g_default_lib_dir_option = nullptr;
  }
}

// The last of "pie" and "shared" wins, with a warning; the off forms only clear "pie".
TEST_F(LinkHandlers, PieAndSharedInEitherOrder) {
  struct kind_case {
    std::vector<option_item> options;
    uint8_t pie;
    uint8_t shared;
    const char* message;
    option_handler_status last_status;
  };
  const kind_case cases[] = {
      {{{"pie", nullptr}, {"shared", nullptr}}, 255, 1, "warning #10120: overriding '-pie' with '-shared'",
       OPTION_HANDLER_STATUS_WARNING_GIVEN},
      {{{"shared", nullptr}, {"pie", nullptr}}, 1, 0, "warning #10120: overriding '-shared' with '-pie'",
       OPTION_HANDLER_STATUS_WARNING_GIVEN},
      {{{"shared", nullptr}}, 255, 1, "", OPTION_HANDLER_STATUS_OK},
      {{{"pie", nullptr}}, 1, 0, "", OPTION_HANDLER_STATUS_OK},
      {{{"pie", nullptr}, {"no-pie", nullptr}}, 0, 0, "", OPTION_HANDLER_STATUS_OK},
      {{{"shared", nullptr}, {"no_pie", nullptr}}, 0, 1, "", OPTION_HANDLER_STATUS_OK},
      // "pie-" is the off form, as the table's trailing '-' says everywhere else.
      {{{"pie", nullptr}, {"pie-", nullptr}}, 0, 0, "", OPTION_HANDLER_STATUS_OK},
      // The two-dash spelling only sets the switch.
      {{{"pie", nullptr}, {"-shared", nullptr}}, 1, 1, "", OPTION_HANDLER_STATUS_OK},
  };
  for (const kind_case& c : cases) {
    SetUp();
    std::string messages;
    option_handler_status last = OPTION_HANDLER_STATUS_OK;
    for (const option_item& o : c.options) {
      const call_result r = run(o.name, o.value);
      messages += r.diagnostics;
      last = r.status;
    }
    SCOPED_TRACE(std::string(c.options[0].name) + " then " + c.options.back().name);
    EXPECT_EQ(opt_pie, c.pie);
    EXPECT_EQ(opt_shared, c.shared);
    EXPECT_EQ(last, c.last_status);
    if (c.message[0] == '\0')
      EXPECT_EQ(messages, "");
    else
      EXPECT_NE(messages.find(c.message), std::string::npos) << messages;
  }
}

TEST_F(LinkHandlers, ToolOptionsByToolWord) {
  struct tool_case {
    driver_family_kind family;
    const char* value;
    const argvec* list;
    strings stored;
  };
  const tool_case cases[] = {
      {DRIVER_FAMILY_KIND_LLVM, "as,-x,-y", &g_tool_options_asm, {"-x", "-y"}},
      {DRIVER_FAMILY_KIND_LLVM, "asm,-x", &g_tool_options_asm, {"-x"}},
      {DRIVER_FAMILY_KIND_LLVM, "cpp,-DX", &g_tool_options_cpp, {"-DX"}},
      {DRIVER_FAMILY_KIND_LLVM, "ld,-z,now", &g_linker_list, {"-z", "now"}},
      {DRIVER_FAMILY_KIND_LLVM, "link,-s", &g_linker_list, {"-s"}},
      {DRIVER_FAMILY_KIND_LLVM, "basicblk,-q", &g_tool_options_basicblk, {"-q"}},
      {DRIVER_FAMILY_KIND_LLVM, "kap,-k", &g_tool_options_kap, {"-k"}},
      // The compiler's back-end switch prefixes are spelled out.
      {DRIVER_FAMILY_KIND_LLVM, "c,-mo_x=1,-ip_y", &g_tool_options_frontend, {"-mP2OPT_x=1", "-mIPOPT_y"}},
      {DRIVER_FAMILY_KIND_CLASSIC, "compiler,-mo_x", &g_classic_be_options, {"-mP2OPT_x"}},
  };
  for (const tool_case& c : cases) {
    SetUp();
    g_driver_family = c.family;
    const call_result r = run("Qoption,", c.value);
    EXPECT_EQ(r.status, OPTION_HANDLER_STATUS_OK) << c.value;
    EXPECT_EQ(r.diagnostics, "") << c.value;
    EXPECT_EQ(items(*c.list), c.stored) << c.value;
  }
  // Unknown words, and tool words that take no arguments, only warn.
  for (const char* value : {"foo,-x", "zvk,-x", "cinc,-x", "as"}) {
    SetUp();
    const call_result r = run("Qoption,", value);
    EXPECT_EQ(r.status, OPTION_HANDLER_STATUS_WARNING_GIVEN) << value;
    EXPECT_NE(r.diagnostics.find(std::string("warning #10139: invalid component in '-Qoption,") + value + "'"),
              std::string::npos)
        << r.diagnostics;
    EXPECT_EQ(g_tool_options_asm.count + g_tool_options_cpp.count + g_tool_options_frontend.count, 0u);
  }
}

TEST_F(LinkHandlers, ToolLocationsByToolWord) {
  struct location_case {
    const char* value;
    char* const* dir;
    const uint8_t* given;  // null when the directory has no flag
  };
  const location_case cases[] = {
      {"c,/d/fe", &g_frontend_dir, &g_frontend_dir_given},
      {"as,/d/as", &g_assembler_dir, &g_assembler_dir_given},
      {"ld,/d/ld", &g_linker_dir, &g_linker_dir_given},
      {"lib,/d/lib", &g_tool_lib_dir, &g_tool_lib_dir_given},
      {"crt,/d/crt", &g_crt_dir, &g_crt_dir_given},
      {"cxxinc,/d/cxx", &g_cxx_header_root, nullptr},
      {"cinc,/d/c", &g_system_include_dir, nullptr},
      {"basicblk,/d/bb", &g_basicblk_dir, nullptr},
      {"kap,/d/kap", &g_kap_dir, nullptr},
      {"prof,/d/prof", &g_drelmask_dir, nullptr},
  };
  for (const location_case& c : cases) {
    SetUp();
    g_frontend_dir_given = g_assembler_dir_given = g_linker_dir_given = 0;
    g_tool_lib_dir_given = g_crt_dir_given = 0;
    const call_result r = run("Qlocation,", c.value);
    EXPECT_EQ(r.status, OPTION_HANDLER_STATUS_OK) << c.value;
    ASSERT_NE(*c.dir, nullptr) << c.value;
    EXPECT_STREQ(*c.dir, std::strchr(c.value, ',') + 1);
    if (c.given != nullptr) {
      EXPECT_EQ(*c.given, 1) << c.value;
    }
  }

  // "gld" names the linker too; a later "fuse-ld" leaves the named directory alone.
  SetUp();
  run("Qlocation,", "gld,/opt/bin");
  EXPECT_STREQ(g_linker_tool, "gld");
  const int lld = row_of("fuse-ld", "lld");
  ASSERT_NE(lld, 0);
  g_frontend_dir = du_strdup("/fe");
  g_option_table[lld].handler("lld", lld);
  EXPECT_STREQ(g_linker_dir, "/opt/bin");
  SetUp();
  run("Qlocation,", "gas,/opt/gas");
  EXPECT_STREQ(g_assembler_tool, "gas");
  EXPECT_STREQ(g_assembler_dir, "/opt/gas");

  // The host preprocessor moves with "cpp" under its own name.
  SetUp();
  g_default_cpp_path = du_strdup("/usr/bin/x86_64-linux-gnu-cpp");
  run("Qlocation,", "cpp,/p");
  EXPECT_STREQ(g_backend_dir, "/p");
  EXPECT_EQ(g_backend_dir_given, 1);
  EXPECT_STREQ(g_default_cpp_path, "/p/x86_64-linux-gnu-cpp");
  g_default_cpp_path = nullptr;
  const char* saved_cpp = g_default_cpp;
  g_default_cpp = "cpp";
  run("Qlocation,", "fpp,/q");
  EXPECT_STREQ(g_default_cpp_path, "/q/cpp");
  g_default_cpp = saved_cpp;
  g_default_cpp_path = nullptr;

  // Unknown words only warn and change nothing.
  SetUp();
  char* linker_dir = g_linker_dir;
  const call_result r = run("Qlocation,", "clang,/x");
  EXPECT_EQ(r.status, OPTION_HANDLER_STATUS_WARNING_GIVEN);
  EXPECT_NE(r.diagnostics.find("warning #10139: invalid component in '-Qlocation,clang,/x'"), std::string::npos);
  EXPECT_EQ(g_linker_dir, linker_dir);
}

TEST_F(LinkHandlers, InstallRootAndFrontEndName) {
  run("Qinstall", "/opt/kv");
  EXPECT_STREQ(g_frontend_dir, "/opt/kv/bin");
  EXPECT_EQ(g_frontend_dir_given, 1);
  EXPECT_STREQ(g_default_lib_dir_option, "-L/opt/kv/lib");
  EXPECT_STREQ(g_tool_lib_dir, "/usr/ccs/lib:/usr/lib:/opt/kv/lib");
  g_default_lib_dir_option = nullptr;
  g_tool_lib_dir = nullptr;
  const char* saved = g_frontend_tool;
  run("i_be_name", "mycc");
  EXPECT_STREQ(g_frontend_tool, "mycc");
  g_frontend_tool = saved;
}

// "MM" stops after the dependencies even after "c"; "MMD" leaves the phase alone.
TEST_F(LinkHandlers, DependencySwitches) {
  g_last_phase = PHASE_KIND_LINK;
  run("c");
  run("MMD");
  EXPECT_EQ(g_last_phase, PHASE_KIND_OBJECT);
  EXPECT_EQ(opt_MD, 1);
  EXPECT_EQ(opt_MM, 1);
  SetUp();
  g_last_phase = PHASE_KIND_LINK;
  run("c");
  run("MM");
  EXPECT_EQ(g_last_phase, PHASE_KIND_DEPENDENCIES);
  EXPECT_EQ(opt_MM, 1);
  EXPECT_EQ(opt_MD, 0);
}

class TempDir {
 public:
  TempDir() {
    char pattern[] = "/tmp/kvc-link-XXXXXX";
    path = mkdtemp(pattern);
  }
  ~TempDir() { std::system(("rm -rf '" + path + "'").c_str()); }
  std::string path;
};

TEST_F(LinkHandlers, SysrootWithAndWithoutCanonicalPrefixes) {
  TempDir t;
  const std::string real = t.path + "/real";
  const std::string link = t.path + "/link";
  ASSERT_EQ(mkdir(real.c_str(), 0700), 0);
  ASSERT_EQ(symlink(real.c_str(), link.c_str()), 0);
  struct sysroot_case {
    const char* canonical;  // the row given before "-sysroot", null for none
    std::string value;
    std::string stored;
  };
  const sysroot_case cases[] = {
      {nullptr, link, real},  // on unless switched off
      {"canonical-prefixes", link, real},
      {"no-canonical-prefixes", link, link},
      {"no-canonical-prefixes", t.path + "/missing", t.path + "/missing"},
      // A path that does not resolve, or none, leaves the sysroot as it was.
      {"canonical-prefixes", t.path + "/missing", "/old"},
      {"canonical-prefixes", "", "/old"},
      {"no-canonical-prefixes", "", "/old"},
  };
  for (const sysroot_case& c : cases) {
    SetUp();
    opt_sysroot = du_strdup("/old");
    if (c.canonical != nullptr) run(c.canonical);
    EXPECT_EQ(run("-sysroot", c.value.c_str()).status, OPTION_HANDLER_STATUS_OK);
    EXPECT_STREQ(opt_sysroot, c.stored.c_str()) << c.value;
  }
}

TEST_F(LinkHandlers, CxxLibraryChoice) {
  EXPECT_EQ(run("cxxlib").diagnostics, "");
  EXPECT_EQ(opt_cxxlib, CXXLIB_KIND_GNU);
  EXPECT_STREQ(opt_cxxlib_spelling, "cxxlib");
  EXPECT_EQ(opt_cxxlib_dir, nullptr);
  const call_result r = run("cxxlib", "/opt/gcc", '=');
  EXPECT_EQ(r.status, OPTION_HANDLER_STATUS_OK);
  EXPECT_EQ(r.diagnostics, "");
  EXPECT_STREQ(opt_cxxlib_spelling, "cxxlib=/opt/gcc");
  EXPECT_STREQ(opt_cxxlib_dir, "/opt/gcc");
  // Another C++ library choice before it is overridden, with a warning.
  SetUp();
  opt_cxxlib = CXXLIB_KIND_MAKER;
  opt_cxxlib_spelling = du_strdup("cxxlib-nostd");
  const call_result o = run("cxxlib");
  EXPECT_EQ(o.status, OPTION_HANDLER_STATUS_WARNING_GIVEN);
  EXPECT_NE(o.diagnostics.find("warning #10121: overriding '-cxxlib-nostd' with '-cxxlib'"), std::string::npos);
  EXPECT_EQ(opt_cxxlib, CXXLIB_KIND_GNU);
}

// The lists of these handlers are option variables: the reset between passes empties them, so a
// second pass holds one copy.
TEST_F(LinkHandlers, PassResetLeavesOneCopy) {
  for (int pass = 0; pass < 2; ++pass) {
    opt_reset_defaults();
    run("Xassembler", "-a");
    run("Wp,", "-p");
    run("Xclang", "-f");
    run("Qoption,", "basicblk,-b");
    run("Qoption,", "kap,-k");
    run("L", "/lib");
  }
  for (const argvec* v : {&g_tool_options_asm, &g_tool_options_cpp, &g_tool_options_frontend,
                          &g_tool_options_basicblk, &g_tool_options_kap, &g_lib_dir_options})
    EXPECT_EQ(v->count, 1u);
  for (int pass = 0; pass < 2; ++pass) {
    opt_reset_defaults();
    g_driver_family = DRIVER_FAMILY_KIND_CLASSIC;
    run("Qoption,", "c,-x");
  }
  EXPECT_EQ(items(g_classic_be_options), strings{"-x"});
}

// A "-l" archive that holds a host offload bundle goes on the static offload libraries: the
// bundler (a stub that answers with a chosen status) decides. "-l:" names the same file.
TEST_F(LinkHandlers, LibraryArchiveWithHostOffloadCode) {
  TempDir t;
  const std::string libdir = t.path + "/libs";
  const std::string compiler = t.path + "/bin/compiler";
  ASSERT_EQ(std::system(("mkdir -p '" + libdir + "' '" + compiler + "'").c_str()), 0);
  { std::ofstream(t.path + "/member.txt") << "data\n"; }
  ASSERT_EQ(std::system(("cd '" + t.path + "' && ar rc libs/libdev.a member.txt").c_str()), 0);
  const std::string archive = libdir + "/libdev.a";
  const std::string stub = compiler + "/clang-offload-bundler";
  char* saved_bin = g_bin_dir;
  g_bin_dir = du_strdup((t.path + "/bin").c_str());
  const library_note_fn saved_check = g_library_bundle_check;
  g_library_bundle_check = drv_note_library_by_name;
  struct bundle_case {
    const char* row;
    const char* value;
    int answer;
    strings noted;
  };
  const bundle_case cases[] = {
      {"l", "dev", 0, {archive}},
      {"l", "dev", 1, {}},
      {"l:", "libdev.a", 0, {archive}},
      {"l:", "libdev.a", 1, {}},
      {"l", "missing", 0, {}},
  };
  for (const bundle_case& c : cases) {
    SetUp();
    av_free(&g_lib_dir_options);
    { std::ofstream(stub) << "#!/bin/sh\nexit " << c.answer << "\n"; }
    ASSERT_EQ(chmod(stub.c_str(), 0755), 0);
    run("L", libdir.c_str());
    EXPECT_EQ(run(c.row, c.value).status, OPTION_HANDLER_STATUS_OK);
    SCOPED_TRACE(std::string(c.row) + c.value + " answer " + std::to_string(c.answer));
    EXPECT_EQ(items(opt_foffload_static_lib), c.noted);
    EXPECT_EQ(items(g_link_inputs), strings{std::string("-") + c.row + c.value});
    // A linker option, not a file: a run that does not link never opens it.
    EXPECT_EQ(g_link_inputs.kinds[0], INPUT_KIND_DRIVER_OPTION);
  }
  // The bundler on PATH serves when the install has none.
  SetUp();
  std::remove(stub.c_str());
  const std::string path_dir = t.path + "/path";
  ASSERT_EQ(mkdir(path_dir.c_str(), 0700), 0);
  { std::ofstream(path_dir + "/clang-offload-bundler") << "#!/bin/sh\nexit 0\n"; }
  ASSERT_EQ(chmod((path_dir + "/clang-offload-bundler").c_str(), 0755), 0);
  const std::string old_path = std::getenv("PATH") != nullptr ? std::getenv("PATH") : "";
  setenv("PATH", (path_dir + ":" + old_path).c_str(), 1);
  av_free(&g_lib_dir_options);
  run("L", libdir.c_str());
  run("l", "dev");
  setenv("PATH", old_path.c_str(), 1);
  EXPECT_EQ(items(opt_foffload_static_lib), strings{archive});

  av_free(&g_lib_dir_options);
  g_library_bundle_check = saved_check;
  g_bin_dir = saved_bin;
}

}  // namespace
