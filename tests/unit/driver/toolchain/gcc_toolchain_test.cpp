// The host GNU toolchain: which gcc or clang driver a compile uses and where it is found, the
// GCC installation settled from the machine's gcc (expected values come from gcc itself), from
// $GXX_ROOT, from platform keys and from fake gcc programs, the dynamic linker, the Clang
// environment, the fallbacks without gcc, and gcc's library directories.
#include <gtest/gtest.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "driver.h"
#include "driver/test_helpers.h"
#include "options/offload.h"
#include "options/options.h"
#include "pipeline/pass.h"
#include "support/temp.h"
#include "support/text.h"
#include "toolchain/gcc_toolchain.h"
#include "toolchain/host_setup.h"
#include "toolchain/llvm_triple.h"
#include "toolchain/platform_config.h"
#include "toolchain/probes.h"
#include "toolchain/setup.h"
#include "toolchain/setup_after_options.h"

namespace {

const auto* g_env = ::testing::AddGlobalTestEnvironment(new driver_env);


void set_text(char*& cell, const char* value) {
  cell = value != nullptr ? du_strdup(value) : nullptr;
}

std::string key(const char* name) { return str(pcfg_expand(name)); }

// A fresh pass: every option at its default, the Linux target, no platform keys, no probe
// answers kept, none of the variables that impose a GCC installation.
void fresh_pass() {
  opt_reset_defaults();
  td_init_target(TARGET_KIND_LINUX);
  pcfg_free_all();
  g_probe_cache_flags = 0;
  g_cxx_mode = 0;
  g_embedded_target_flags = 0;
  g_gcc_name_given = 0;
  g_gxx_name_given = 0;
  g_clang_name_given = 0;
  g_clangxx_name_given = 0;
  // clang and clang++ are kept for the run: each test locates them afresh.
  g_clang_path = nullptr;
  g_clangxx_path = nullptr;
  g_standalone_cache_in_use = 0;
  g_standalone_cache = nullptr;
  g_gcc_lib_dir = nullptr;
  g_probe_libgcc_dir.clear();
  g_gcc_lib_include_dir = nullptr;
  g_crt_dir_fixed = 0;
  g_dev_usr_root = nullptr;
  g_dev_usr_bin = nullptr;
  g_gcc_dynamic_linker = nullptr;
  g_gcc_dashv_line = nullptr;
  g_gxx_include_dir = nullptr;
  g_clang_resource_dir = nullptr;
  // A compile: only a link asks gcc for its dynamic linker.
  g_last_phase = PHASE_KIND_OBJECT;
  for (const char* v : {"GXX_ROOT", "GCCROOT", "GCC_EXEC_PREFIX", "GXX_INCLUDE"}) unsetenv(v);
  // No offload run, no dynamic-linker question left open, and none of the link lines that
  // earlier set-ups saved for a link start.
  av_free(&g_offload_targets);
  g_pass_state = PASS_STATE_KIND_INITIAL;
  td_settle_dynamic_linker();
  for (int i = 0; i < 4; ++i) td_tool_path_stack(1);
}

// A gcc that answers the search-directory, libgcc and "-###" probes from fixed texts, and logs
// the arguments of each run as a line of <dir>/runs.
std::string fake_gcc(const scratch_dir& d, const std::string& search_dirs,
                     const std::string& dashv, const std::string& libgcc = "") {
  d.write("searchdirs.txt", search_dirs);
  d.write("dashv.txt", dashv);
  d.write("libgcc.txt", libgcc);
  return d.script("gcc", "echo \"$*\" >> " + d.path + "/runs\ncase \"$*\" in\n" +
                             "  *--print-search-dirs*) cat " + d.path + "/searchdirs.txt ;;\n" +
                             "  *--print-libgcc-file-name*) cat " + d.path + "/libgcc.txt ;;\n" +
                             "  *-###*) cat " + d.path + "/dashv.txt ;;\n" + "esac");
}

// The runs of a fake program whose arguments contain the text, one line each.
std::string runs_with(const scratch_dir& d, const std::string& text) {
  return shell_output("grep -F -e '" + text + "' " + d.path + "/runs 2>/dev/null");
}

// A fake gcc's listings: an installation without a dotted version directory, and a "-###"
// listing whose linker line quotes the dynamic linker.
const char* const k_fake_search_dirs =
    "install: /fake/lib/gcc/x86_64-kvc-linux-gnu/11/\nlibraries: =/fake/lib/\n";
const char* const k_fake_dashv =
    "Target: x86_64-kvc-linux-gnu\ngcc version 11.4.0 (kvc test)\n"
    " \"/fake/collect2\" \"-dynamic-linker\" \"/fake/ld.so\" \"-pie\"\n"
    "COLLECT_GCC_OPTIONS='-nodefaultlibs'\n";

// The real file of the running program: a link to it stands for a link to the driver.
std::string running_program() {
  char buf[PATH_MAX];
  return realpath("/proc/self/exe", buf) != nullptr ? buf : "";
}

TEST(gcc_toolchain, driver_choice) {
  struct path_case {
    uint8_t cxx_mode;
    uint32_t embedded;
    const char* gcc_name;  // given with "gcc-name=" when not null
    const char* gxx_name;
    const char* expected;
  };
  const path_case cases[] = {
      {0, 0, nullptr, nullptr, "gcc"},
      {0, 0, nullptr, "/opt/g++", "/opt/g++"},
      {0, 0, "/opt/gcc", "/opt/g++", "/opt/gcc"},
      {1, 0, nullptr, nullptr, "g++"},
      {1, 0, "/opt/gcc", nullptr, "/opt/gcc"},
      {1, 0, "/opt/gcc", "/opt/g++", "/opt/g++"},
      {1, 1, nullptr, nullptr, "gcc"},  // the microcontroller target has no C++ driver
      {1, 2, nullptr, nullptr, "g++"},
  };
  for (const path_case& c : cases) {
    fresh_pass();
    g_cxx_mode = c.cxx_mode;
    g_embedded_target_flags = c.embedded;
    set_text(opt_gcc_name, c.gcc_name);
    set_text(opt_gxx_name, c.gxx_name);
    g_gcc_name_given = c.gcc_name != nullptr;
    g_gxx_name_given = c.gxx_name != nullptr;
    EXPECT_EQ(take(td_gcc_path()), c.expected)
        << int(c.cxx_mode) << " " << str(c.gcc_name) << " " << str(c.gxx_name);
  }


  // The clang pair follows the same choice; the microcontroller plays no part in it.
  struct clang_case {
    uint8_t cxx_mode;
    uint32_t embedded;
    const char* clang_name;
    const char* clangxx_name;
    const char* expected;
  };
  const clang_case clang_cases[] = {
      {0, 0, nullptr, nullptr, "clang"},
      {0, 0, nullptr, "/opt/clang++", "/opt/clang++"},
      {0, 0, "/opt/clang", "/opt/clang++", "/opt/clang"},
      {1, 0, nullptr, nullptr, "clang++"},
      {1, 0, "/opt/clang", nullptr, "/opt/clang"},
      {1, 1, nullptr, nullptr, "clang++"},
  };
  for (const clang_case& c : clang_cases) {
    fresh_pass();
    g_cxx_mode = c.cxx_mode;
    g_embedded_target_flags = c.embedded;
    set_text(opt_clang_name, c.clang_name);
    set_text(opt_clangxx_name, c.clangxx_name);
    g_clang_name_given = c.clang_name != nullptr;
    g_clangxx_name_given = c.clangxx_name != nullptr;
    EXPECT_EQ(take(td_clang_path()), c.expected)
        << int(c.cxx_mode) << " " << str(c.clang_name) << " " << str(c.clangxx_name);
  }
  fresh_pass();
}

// Where the chosen GNU driver is looked for: below "-cxxlib=", $GCCROOT or "-dev-usr-root"
// (first of them wins, and the driver must be there), else in the -B directories, else by name.
TEST(gcc_toolchain, driver_location) {
  scratch_dir d;
  const std::string& t = d.path;
  for (const char* dir : {"cxx/bin", "root/bin", "dev/bin", "a/gcc", "b"}) {
    std::filesystem::create_directories(t + "/" + dir);
  }
  for (const char* tool : {"cxx/bin/gcc", "root/bin/gcc", "dev/bin/gcc", "b/gcc"}) {
    d.script(tool, "exit 0");
  }
  struct location_case {
    const char* cxxlib;   // "-cxxlib=" directory below the tree
    const char* gccroot;  // $GCCROOT below the tree; "" sets it empty
    const char* dev_usr;  // "-dev-usr-root" below the tree (its bin set only when it exists)
    strings b_dirs;       // -B directories below the tree
    uint8_t cxx_mode;
    const char* expected;  // below the tree, or a bare name
    const char* error;     // the message that ends the run instead
  };
  const location_case cases[] = {
      {"cxx", nullptr, nullptr, {}, 0, "cxx/bin/gcc", nullptr},
      {"cxx", "root", "dev", {"b"}, 0, "cxx/bin/gcc", nullptr},
      {"cxx", nullptr, nullptr, {}, 1, nullptr,
       "error #10282: file '[^']*/cxx/bin/g\\+\\+' not found, generated based on "
       "'-cxxlib=[^']*/cxx'\n"},
      {nullptr, "", nullptr, {}, 0, "gcc", nullptr},
      {nullptr, "root", "dev", {"b"}, 0, "root/bin/gcc", nullptr},
      {nullptr, "root", nullptr, {}, 1, nullptr,
       "error #10283: file '[^']*/root/bin/g\\+\\+' not found, generated based on "
       "\\$GCCROOT environment variable set to '[^']*/root'\n"},
      {nullptr, nullptr, "dev", {"b"}, 0, "dev/bin/gcc", nullptr},
      {nullptr, nullptr, "dev", {}, 1, nullptr,
       "error #10290: file '[^']*/dev/bin/g\\+\\+' not found, generated based on "
       "'-dev-usr-root [^']*/dev'\n"},
      {nullptr, nullptr, "missing", {"b"}, 0, "b/gcc", nullptr},
      {nullptr, nullptr, nullptr, {"a", "b"}, 0, "b/gcc", nullptr},  // the directory a/gcc
      {nullptr, nullptr, nullptr, {"a"}, 0, "gcc", nullptr},
      {nullptr, nullptr, nullptr, {"b"}, 1, "g++", nullptr},
  };
  for (const location_case& c : cases) {
    SCOPED_TRACE(str(c.expected) + " " + str(c.error));
    fresh_pass();
    g_cxx_mode = c.cxx_mode;
    if (c.cxxlib != nullptr) opt_cxxlib_dir = du_strdup((t + "/" + c.cxxlib).c_str());
    if (c.gccroot != nullptr) {
      setenv("GCCROOT", *c.gccroot != '\0' ? (t + "/" + c.gccroot).c_str() : "", 1);
    }
    if (c.dev_usr != nullptr) {
      const std::string root = t + "/" + c.dev_usr;
      if (std::filesystem::is_directory(root)) {
        g_dev_usr_root = du_strdup(root.c_str());
        g_dev_usr_bin = du_strdup((root + "/bin").c_str());
      }
    }
    opt_B_given = !c.b_dirs.empty();
    for (const std::string& dir : c.b_dirs) {
      av_push(&opt_B, du_strdup((t + "/" + dir).c_str()), INPUT_KIND_DRIVER_OPTION);
    }
    if (c.error != nullptr) {
      EXPECT_EXIT(td_gcc_path(), ::testing::ExitedWithCode(1), c.error);
    } else {
      const std::string expected = std::strchr(c.expected, '/') ? t + "/" + c.expected : c.expected;
      EXPECT_EQ(take(td_gcc_path()), expected);
    }
  }
  fresh_pass();
}

// A host compiler that is the driver itself, by its name or as its very file, is refused,
// unless the standalone cache answers for gcc or gcc is not used.
TEST(gcc_toolchain, self_link_refused) {
  scratch_dir d;
  const std::string& t = d.path;
  d.script("kvc", "exit 0");  // the unit tests run the driver as "kvc"
  const std::string by_name = t + "/gcc-by-name";
  const std::string by_file = t + "/gcc-by-file";
  ASSERT_EQ(symlink("kvc", by_name.c_str()), 0);
  ASSERT_EQ(symlink(running_program().c_str(), by_file.c_str()), 0);
  const std::string other = d.script("gcc", "exit 0");
  struct self_case {
    const std::string& path;
    bool clang;
    bool standalone;
    bool no_gcc;
    bool refused;
  };
  const self_case cases[] = {
      {by_name, false, false, false, true}, {by_file, false, false, false, true},
      {by_file, true, false, false, true},  {by_name, false, true, false, false},
      {by_file, false, false, true, false}, {other, false, false, false, false},
  };
  for (const self_case& c : cases) {
    SCOPED_TRACE(c.path + (c.clang ? " clang" : ""));
    fresh_pass();
    set_text(c.clang ? opt_clang_name : opt_gcc_name, c.path.c_str());
    g_standalone_cache_in_use = c.standalone;
    if (c.no_gcc) opt_i_no_use_gcc = 0;
    const auto located = [&] { return take(c.clang ? td_clang_path() : td_gcc_path()); };
    if (c.refused) {
      // (The death-test child makes a scratch directory of its own.)
      EXPECT_EXIT(located(), ::testing::ExitedWithCode(1),
                  "error #10313: The Korva Compiler is symbolically linked to \"[^\"]*/" +
                      c.path.substr(c.path.rfind('/') + 1) + "\", please remove link\n");
    } else {
      EXPECT_EQ(located(), c.path);
    }
  }
  fresh_pass();
}

// clang and clang++ are located once and kept for the run, across the reset of a later pass.
TEST(gcc_toolchain, clang_found_once) {
  scratch_dir d;
  std::filesystem::create_directories(d.path + "/b");
  const std::string clang = d.script("b/clang", "exit 0");
  fresh_pass();
  opt_B_given = 1;
  av_push(&opt_B, du_strdup((d.path + "/b").c_str()), INPUT_KIND_DRIVER_OPTION);
  EXPECT_EQ(str(td_find_clang()), clang);
  EXPECT_EQ(str(td_find_clangxx()), "clang++");  // the -B directory holds no clang++
  drv_reset_pass();
  set_text(opt_clang_name, "/elsewhere/clang");
  set_text(opt_clangxx_name, "/elsewhere/clang++");
  EXPECT_EQ(take(td_clang_path()), clang);
  g_cxx_mode = 1;
  EXPECT_EQ(take(td_clang_path()), "clang++");
  fresh_pass();
}

TEST(gcc_toolchain, machine_gcc_installation) {
  const std::string listing = shell_output("gcc -m64 --print-search-dirs");
  const std::string install_line = listing.substr(0, listing.find('\n'));
  ASSERT_EQ(install_line.rfind("install: ", 0), 0u) << install_line;
  ASSERT_EQ(install_line.back(), '/');
  const std::string install = install_line.substr(9, install_line.size() - 10);
  const std::string version_dir = install.substr(install.rfind('/') + 1);
  const std::string full_version = shell_output("gcc -dumpfullversion");
  const std::string alias = shell_output("gcc -dumpmachine");
  const std::string libgcc = shell_output("gcc -m64 -print-libgcc-file-name");

  for (int pass = 0; pass < 2; ++pass) {  // the second pass takes the published keys
    SCOPED_TRACE(pass);
    if (pass == 0) fresh_pass();
    g_probe_cache_flags = 0;
    td_setup_gcc_environment();
    EXPECT_EQ(str(g_gcc_lib_dir), pass == 0 ? install : libgcc.substr(0, libgcc.rfind('/')));
    EXPECT_EQ(str(g_gcc_version_dir), version_dir);
    // gcc's directory names its major version only: the version line gives the whole text.
    EXPECT_EQ(str(g_gcc_version), full_version);
    EXPECT_EQ(str(g_gcc_target_alias), alias);
    EXPECT_EQ(str(g_gcc_prefix) + "/lib/gcc/" + alias + "/" + version_dir, install);
    EXPECT_EQ(key("gcc_install"), install);
    EXPECT_EQ(key("gcc_version"), full_version);
    EXPECT_EQ(key("gcc_target_alias"), alias);
    EXPECT_EQ(key("gcc_prefix"), str(g_gcc_prefix));
    EXPECT_EQ(key("gnuc_major") + "." + key("gnuc_minor") + "." + key("gnuc_patchlevel"),
              full_version);
    // major x 100 + minor x 10 + patch: gcc's minor version has a single digit.
    EXPECT_EQ(td_gcc_version_number(), std::stoi(key("gnuc_major")) * 100 +
                                           std::stoi(key("gnuc_minor")) * 10 +
                                           std::stoi(key("gnuc_patchlevel")));
    EXPECT_EQ(opt_cxxlib, CXXLIB_KIND_GNU);  // the GNU C++ library
  }
  fresh_pass();
}

// The dynamic linker equals the one that gcc's own "-###" names for the same kind of link;
// a static link names none, and the line kept is then gcc's last one.
TEST(gcc_toolchain, machine_gcc_dynamic_linker) {
  struct link_case {
    uint8_t shared;
    uint8_t static_;
    word_size_kind word_size;
    const char* gcc_options;
  };
  const link_case cases[] = {
      {0, 0, WORD_SIZE_KIND_64, "-m64"}, {0, 0, WORD_SIZE_KIND_32, "-m32"}, {0, 1,
       WORD_SIZE_KIND_64, "-m64 -static"}, {1, 0, WORD_SIZE_KIND_64, "-m64 -shared"}};
  for (const link_case& c : cases) {
    SCOPED_TRACE(c.gcc_options);
    fresh_pass();
    g_last_phase = PHASE_KIND_LINK;
    g_target_word_size = c.word_size;
    opt_shared = c.shared;
    opt_static = c.static_;
    const std::string listing = shell_output(std::string("gcc -### ") + du_dummy_c_file() + " " +
                                             c.gcc_options + " -nodefaultlibs 2>&1");
    const size_t at = listing.find("-dynamic-linker ");
    const std::string expected =
        at == std::string::npos
            ? "(null)"
            : listing.substr(at + 16, listing.find_first_of(" \n", at + 16) - (at + 16));
    td_setup_gcc_environment();
    td_settle_dynamic_linker();
    EXPECT_EQ(str(g_gcc_dynamic_linker), expected);
    if (at == std::string::npos) {
      EXPECT_EQ(str(g_gcc_dashv_line), listing.substr(listing.rfind('\n') + 1) + "\n");
    } else {
      EXPECT_NE(str(g_gcc_dashv_line).find("-dynamic-linker " + expected), std::string::npos);
    }
  }
  g_target_word_size = WORD_SIZE_KIND_64;
  fresh_pass();
}

// Which runs ask gcc for the dynamic linker, and with which items.
TEST(gcc_toolchain, dynamic_linker_query) {
  scratch_dir d;
  const std::string gcc = fake_gcc(d, k_fake_search_dirs, k_fake_dashv);
  struct query_case {
    phase_kind phase;
    int32_t offload_pass;  // the pass of an offload compile; 0 without offload targets
    uint8_t shared, static_, pie, pg;
    word_size_kind word_size;
    data_model_kind data_model;
    const char* sysroot;
    bool no_gcc;
    const char* items;  // after the dummy source; null: no query
  };
  const phase_kind link = PHASE_KIND_LINK;
  const data_model_kind no_model = DATA_MODEL_KIND_NONE;
  const query_case cases[] = {
      {link, 0, 0, 0, 255, 0, WORD_SIZE_KIND_64, no_model, nullptr, false, "-m64 -nodefaultlibs"},
      {PHASE_KIND_OBJECT, 0, 0, 0, 255, 0, WORD_SIZE_KIND_64, no_model, nullptr, false, nullptr},
      {link, PASS_STATE_KIND_DEVICE, 0, 0, 255, 0, WORD_SIZE_KIND_64, no_model, nullptr, false, nullptr},
      {link, PASS_STATE_KIND_HOST, 0, 0, 255, 0, WORD_SIZE_KIND_64, no_model, nullptr, false,
       "-m64 -nodefaultlibs"},
      {link, 0, 0, 0, 255, 0, WORD_SIZE_KIND_64, no_model, nullptr, true, nullptr},
      {link, 0, 1, 1, 1, 1, WORD_SIZE_KIND_64, no_model, nullptr, false, "-m64 -shared -nodefaultlibs"},
      {link, 0, 0, 1, 1, 0, WORD_SIZE_KIND_64, no_model, nullptr, false,
       "-m64 -static -pie -nodefaultlibs"},
      {link, 0, 0, 1, 255, 1, WORD_SIZE_KIND_64, no_model, nullptr, false,
       "-m64 -static -p -nodefaultlibs"},
      {link, 0, 0, 0, 1, 1, WORD_SIZE_KIND_64, no_model, nullptr, false, "-m64 -pie -nodefaultlibs"},
      {link, 0, 0, 0, 0, 1, WORD_SIZE_KIND_64, no_model, nullptr, false, "-m64 -p -nodefaultlibs"},
      {link, 0, 0, 0, 255, 0, WORD_SIZE_KIND_32, no_model, "/sr", false,
       "--sysroot=/sr -m32 -nodefaultlibs"},
      {link, 0, 0, 0, 255, 0, WORD_SIZE_KIND_64, DATA_MODEL_KIND_X32, nullptr, false,
       "-mx32 -nodefaultlibs"},
  };
  for (const query_case& c : cases) {
    SCOPED_TRACE(str(c.items));
    fresh_pass();
    std::remove((d.path + "/runs").c_str());
    set_text(opt_gcc_name, gcc.c_str());
    g_last_phase = c.phase;
    if (c.offload_pass != 0) {
      av_push(&g_offload_targets, "spir64", INPUT_KIND_DRIVER_OPTION);
      g_pass_state = c.offload_pass;
    }
    opt_shared = c.shared;
    opt_static = c.static_;
    opt_pie = c.pie;
    opt_pg = c.pg;
    g_target_word_size = c.word_size;
    g_data_model = c.data_model;
    set_text(opt_sysroot, c.sysroot);
    if (c.no_gcc) opt_i_no_use_gcc = 0;
    td_setup_gcc_environment();
    // Asked when the link reads the answer, with the items of the discovery: options changed
    // in between do not count.
    EXPECT_EQ(runs_with(d, "-nodefaultlibs"), "");
    opt_shared = !c.shared;
    opt_static = !c.static_;
    g_target_word_size = c.word_size == WORD_SIZE_KIND_64 ? WORD_SIZE_KIND_32 : WORD_SIZE_KIND_64;
    set_text(opt_sysroot, "/later");
    td_settle_dynamic_linker();
    td_settle_dynamic_linker();
    const std::string queries = runs_with(d, "-nodefaultlibs");
    if (c.items == nullptr) {
      EXPECT_EQ(queries, "");
      EXPECT_EQ(str(g_gcc_dynamic_linker), "(null)");
    } else {
      EXPECT_EQ(queries, std::string("-### ") + du_dummy_c_file() + " " + c.items);
      EXPECT_EQ(str(g_gcc_dynamic_linker), "/fake/ld.so");
      EXPECT_EQ(str(g_gcc_dashv_line),
                " \"/fake/collect2\" \"-dynamic-linker\" \"/fake/ld.so\" \"-pie\"\n");
    }
    av_free(&g_offload_targets);
    g_pass_state = PASS_STATE_KIND_INITIAL;
  }
  g_data_model = DATA_MODEL_KIND_NONE;
  g_target_word_size = WORD_SIZE_KIND_64;
  fresh_pass();
}

// A later pass finds the keys of the first defined and takes them as given: gcc is not asked
// for its version again, and the found installation no longer replaces libgcc's directory.
TEST(gcc_toolchain, second_pass_takes_keys) {
  scratch_dir d;
  const std::string gcc = fake_gcc(d, k_fake_search_dirs, k_fake_dashv, "/libgcc/dir/libgcc.a\n");
  fresh_pass();
  set_text(opt_gcc_name, gcc.c_str());
  td_setup_gcc_environment();
  EXPECT_EQ(str(g_gcc_lib_dir), "/fake/lib/gcc/x86_64-kvc-linux-gnu/11");
  EXPECT_NE(runs_with(d, "-###"), "");
  std::remove((d.path + "/runs").c_str());
  g_probe_cache_flags = 0;
  td_setup_gcc_environment();
  EXPECT_EQ(str(g_gcc_lib_dir), "/libgcc/dir");
  EXPECT_EQ(str(g_gcc_version), "11.4.0");
  EXPECT_EQ(str(g_gcc_target_alias), "x86_64-kvc-linux-gnu");
  EXPECT_EQ(str(g_gcc_prefix), "/fake");
  EXPECT_EQ(runs_with(d, "-###"), "");
  fresh_pass();
}

// The GCC library directory: libgcc's, the installation's when it was found, the "gcc_lib" key
// (which the installation found still replaces), "/32" for a 32-bit compile with a 64-bit gcc;
// and the installation's header directories.
TEST(gcc_toolchain, gcc_library_dir) {
  scratch_dir d;
  const std::string gcc = fake_gcc(d, k_fake_search_dirs, k_fake_dashv, "/libgcc/dir/libgcc.a\n");
  const std::string found = "/fake/lib/gcc/x86_64-kvc-linux-gnu/11";
  struct lib_case {
    const char* gxx_root;
    const char* gcc_lib_key;
    uint8_t use_install_dir;
    word_size_kind word_size;
    std::string lib_dir;
    const char* lib_include_dir;
  };
  const std::string i686 = "/o/lib/gcc/i686-pc-linux-gnu/12.2.0";
  const std::string x86_64 = "/o/lib/gcc/x86_64-pc-linux-gnu/12.2.0";
  const lib_case cases[] = {
      {nullptr, nullptr, 255, WORD_SIZE_KIND_64, found, nullptr},
      {nullptr, nullptr, 0, WORD_SIZE_KIND_64, "/libgcc/dir", "/libgcc/dir/include"},
      {nullptr, "/key/lib", 255, WORD_SIZE_KIND_64, found, nullptr},
      {nullptr, "/key/lib", 0, WORD_SIZE_KIND_64, "/key/lib", "/key/lib/include"},
      {x86_64.c_str(), nullptr, 255, WORD_SIZE_KIND_64, "/libgcc/dir", nullptr},
      {x86_64.c_str(), "/key/lib", 255, WORD_SIZE_KIND_64, "/key/lib", nullptr},
      {nullptr, nullptr, 255, WORD_SIZE_KIND_32, found + "/32", nullptr},
      {x86_64.c_str(), nullptr, 255, WORD_SIZE_KIND_32, "/libgcc/dir/32", nullptr},
      {i686.c_str(), nullptr, 255, WORD_SIZE_KIND_32, "/libgcc/dir", nullptr},
  };
  for (const lib_case& c : cases) {
    SCOPED_TRACE(str(c.gxx_root) + " " + str(c.gcc_lib_key) + " " + c.lib_dir);
    fresh_pass();
    set_text(opt_gcc_name, gcc.c_str());
    if (c.gxx_root != nullptr) setenv("GXX_ROOT", c.gxx_root, 1);
    if (c.gcc_lib_key != nullptr) pcfg_define("gcc_lib", c.gcc_lib_key);
    opt_use_install_dir = c.use_install_dir;
    g_target_word_size = c.word_size;
    td_setup_gcc_environment();
    EXPECT_EQ(str(g_gcc_lib_dir), c.lib_dir);
    EXPECT_EQ(str(g_gcc_lib_include_dir), str(c.lib_include_dir));
    const std::string install = c.gxx_root != nullptr ? c.gxx_root : found;
    EXPECT_EQ(str(g_gcc_include_dir), install + "/include");
    EXPECT_EQ(str(g_gcc_include_fixed_dir), install + "/include-fixed");
  }
  g_target_word_size = WORD_SIZE_KIND_64;
  fresh_pass();
}

// The target's header and start-file directories: the platform keys impose them, "isysroot"
// and "--sysroot" make them sysroot-relative; the library path and "-L" entry follow.
TEST(gcc_toolchain, target_dirs) {
  struct dirs_case {
    const char* target_include;
    const char* target_lib;
    const char* isysroot;
    const char* sysroot;
    const char* headers;  // the C++ root and the system include directory
    const char* local;
    const char* crt;
    uint8_t crt_fixed;
  };
  const dirs_case cases[] = {
      {nullptr, nullptr, nullptr, nullptr, "/usr/include", "/usr/local/include", "/usr/ccs/lib", 0},
      {"/ti", nullptr, nullptr, nullptr, "/ti", nullptr, "/usr/ccs/lib", 0},
      {nullptr, nullptr, "/isys", nullptr, "=/usr/include", "=/usr/local/include", "/usr/ccs/lib",
       0},
      {"/ti", nullptr, "/isys", nullptr, "/ti", nullptr, "/usr/ccs/lib", 0},
      {nullptr, "/tl", nullptr, nullptr, "/usr/include", "/usr/local/include", "/tl", 1},
      {nullptr, nullptr, nullptr, "/sr", "/usr/include", "/usr/local/include", "=/usr/ccs/lib", 0},
      {nullptr, "/tl", nullptr, "/sr", "/usr/include", "/usr/local/include", "/tl", 1},
  };
  scratch_dir d;
  const std::string gcc = fake_gcc(d, k_fake_search_dirs, k_fake_dashv);
  for (const dirs_case& c : cases) {
    SCOPED_TRACE(std::string(c.headers) + " " + c.crt);
    fresh_pass();
    set_text(opt_gcc_name, gcc.c_str());
    setenv("GXX_ROOT", "/o/lib/gcc/x86_64-pc-linux-gnu/12.2.0", 1);
    if (c.target_include != nullptr) pcfg_define("target_include", c.target_include);
    if (c.target_lib != nullptr) pcfg_define("target_lib", c.target_lib);
    set_text(opt_isysroot, c.isysroot);
    set_text(opt_sysroot, c.sysroot);
    g_compiler_lib_dir = du_strdup("/kv/lib");
    td_setup_gcc_environment();
    EXPECT_EQ(str(g_cxx_header_root), c.headers);
    EXPECT_EQ(str(g_system_include_dir), c.headers);
    EXPECT_EQ(str(g_local_include_dir), str(c.local));
    EXPECT_EQ(str(g_crt_dir), c.crt);
    EXPECT_EQ(g_crt_dir_fixed, c.crt_fixed);
    EXPECT_EQ(str(g_lib_search_path), std::string("/kv/lib:") + c.crt);
    EXPECT_EQ(str(g_default_lib_dir_option), std::string("-L") + c.crt);
  }
  g_compiler_lib_dir = nullptr;
  fresh_pass();
}

TEST(gcc_toolchain, imposed_and_fake_installations) {
  scratch_dir d;
  // A gcc whose "install:" line ends in '/' and whose directory holds no dotted version.
  const std::string gcc = fake_gcc(d, k_fake_search_dirs, k_fake_dashv);
  struct env_case {
    const char* gxx_root;
    const char* isysroot;
    bool keys;  // gcc_version, gcc_target_alias and gcc_prefix defined beforehand
    const char* version;
    const char* version_dir;
    const char* alias;
    const char* prefix;
    const char* install_key;
  };
  const env_case cases[] = {
      {nullptr, nullptr, false, "11.4.0", "11", "x86_64-kvc-linux-gnu", "/fake",
       "/fake/lib/gcc/x86_64-kvc-linux-gnu/11"},
      {"/opt/gcc/lib/gcc/x86_64-pc-linux-gnu/12.2.0", nullptr, false, "12.2.0", "12.2.0",
       "x86_64-pc-linux-gnu", "/opt/gcc", "/opt/gcc/lib/gcc/x86_64-pc-linux-gnu/12.2.0"},
      {"/opt/gcc/lib/gcc/x86_64-pc-linux-gnu/12.2.0/", nullptr, false, "12.2.0", "12.2.0",
       "x86_64-pc-linux-gnu", "/opt/gcc", "/opt/gcc/lib/gcc/x86_64-pc-linux-gnu/12.2.0"},
      {"/opt/gcc/lib/gcc/x86_64-pc-linux-gnu/9", nullptr, false, "11.4.0", "9",
       "x86_64-pc-linux-gnu", "/opt/gcc", "/opt/gcc/lib/gcc/x86_64-pc-linux-gnu/9"},
      {"/lib/gcc/x86_64-pc-linux-gnu/12.2.0", nullptr, false, "12.2.0", "12.2.0",
       "x86_64-pc-linux-gnu", "/", "/lib/gcc/x86_64-pc-linux-gnu/12.2.0"},
      {"sys/lib/gcc/x86_64-pc-linux-gnu/7.5.0", "/isys", false, "7.5.0", "7.5.0",
       "x86_64-pc-linux-gnu", "/isys/sys", "sys/lib/gcc/x86_64-pc-linux-gnu/7.5.0"},
      {"/opt/gcc/lib/gcc/x86_64-pc-linux-gnu/12.2.0", nullptr, true, "9.1", "12.2.0", "my-alias",
       "/pfx", "/opt/gcc/lib/gcc/x86_64-pc-linux-gnu/12.2.0"},
  };
  for (const env_case& c : cases) {
    SCOPED_TRACE(str(c.gxx_root));
    fresh_pass();
    set_text(opt_gcc_name, gcc.c_str());
    set_text(opt_isysroot, c.isysroot);
    if (c.gxx_root != nullptr) setenv("GXX_ROOT", c.gxx_root, 1);
    if (c.keys) {
      pcfg_define("gcc_version", "9.1");
      pcfg_define("gcc_target_alias", "my-alias");
      pcfg_define("gcc_prefix", "/pfx");
    }
    td_setup_gcc_environment();
    EXPECT_EQ(str(g_gcc_version), c.version);
    EXPECT_EQ(str(g_gcc_version_dir), c.version_dir);
    EXPECT_EQ(str(g_gcc_target_alias), c.alias);
    EXPECT_EQ(str(g_gcc_prefix), c.prefix);
    EXPECT_EQ(key("gcc_install"), c.install_key);
    EXPECT_EQ(key("gcc_target_alias"), c.alias);
  }
  // The "gcc_install" key imposes the installation like $GXX_ROOT, a '/' that ends it dropped.
  for (const char* install :
       {"/k/lib/gcc/x86_64-k-linux-gnu/8.3.0", "/k/lib/gcc/x86_64-k-linux-gnu/8.3.0/"}) {
    fresh_pass();
    set_text(opt_gcc_name, gcc.c_str());
    pcfg_define("gcc_install", install);
    td_setup_gcc_environment();
    EXPECT_EQ(str(g_gcc_version_dir), "8.3.0");
    EXPECT_EQ(str(g_gcc_target_alias), "x86_64-k-linux-gnu");
    EXPECT_EQ(str(g_gcc_prefix), "/k");
    EXPECT_EQ(key("gnuc_major") + key("gnuc_minor") + key("gnuc_patchlevel"), "830");
  }
  fresh_pass();
}

TEST(gcc_toolchain, missing_settings_end_the_run) {
  scratch_dir d;
  const std::string silent = d.script("gcc", "exit 0");
  struct missing_case {
    const char* gxx_root;
    const char* setting;
  };
  const missing_case cases[] = {
      {nullptr, "install path"},
      {"/opt/gcc/lib/gcc/x86_64-pc-linux-gnu/12", "version"},
      {"/12.2.0", "target alias"},
      {"gcc/x86_64-pc-linux-gnu/12.2.0", "prefix"},
  };
  for (const missing_case& c : cases) {
    fresh_pass();
    set_text(opt_gcc_name, silent.c_str());
    if (c.gxx_root != nullptr) setenv("GXX_ROOT", c.gxx_root, 1);
    EXPECT_EXIT(td_setup_gcc_environment(), ::testing::ExitedWithCode(1),
                std::string("error #10417: .* Requires '") + c.setting +
                    "' setting gathered from '/[^']*/gcc'\n")
        << c.setting;
  }
  fresh_pass();
}

TEST(gcc_toolchain, without_gcc) {
  struct fallback_case {
    word_size_kind word_size;
    data_model_kind data_model;
    const char* dir;
  };
  const fallback_case cases[] = {{WORD_SIZE_KIND_64, DATA_MODEL_KIND_NONE, "/usr/lib64"},
                                 {WORD_SIZE_KIND_64, DATA_MODEL_KIND_X32, "/usr/libx32"},
                                 {WORD_SIZE_KIND_32, DATA_MODEL_KIND_NONE, "/usr/lib"}};
  for (const fallback_case& c : cases) {
    fresh_pass();
    opt_i_no_use_gcc = 0;
    g_target_word_size = c.word_size;
    g_data_model = c.data_model;
    td_setup_gcc_environment();
    EXPECT_EQ(str(g_gcc_lib_dir), c.dir);
    EXPECT_EQ(str(g_gcc_prefix), c.dir);
    EXPECT_EQ(str(g_gcc_version), "3.1");
    EXPECT_EQ(str(g_gcc_target_alias), "/i386-redhat-linux");
    EXPECT_EQ(td_gcc_version_number(), 320);
    EXPECT_EQ(opt_cxxlib, CXXLIB_KIND_GNU);
    EXPECT_EQ(key("gcc_install"), "(null)");
  }
  g_data_model = DATA_MODEL_KIND_NONE;
  fresh_pass();
}

// Without the host gcc the embedded targets take their installation from their own GNU
// toolchains, and their system headers from beside it.
TEST(gcc_toolchain, embedded_toolchains) {
  char* const bin_dir = g_bin_dir;
  const char* const kit_dir = g_fpga_kit_dir;
  struct embedded_case {
    uint32_t flags;
    const char* kit;
    const char* install;
    const char* version;
    const char* alias;
    const char* prefix;
  };
  const embedded_case cases[] = {
      {1, nullptr, "/k/bin/../../../compiler/lib/gcc/i586-korva-elfkvmcu/5.3.1", "5.3.1",
       "i586-korva-elfkvmcu", "/k/bin/../../../compiler"},
      {2, "/kit", "/kit/bin/gnu/H-x86_64-pc-linux-gnu/bin/../lib/gcc/tarq2-elf/5.3.0", "5.3.0",
       "tarq2-elf", "/kit/bin/gnu/H-x86_64-pc-linux-gnu/bin/.."},
      // No kit: no installation.
      {4, nullptr, nullptr, "3.1", "/i386-redhat-linux", "/usr/lib64"},
  };
  for (const embedded_case& c : cases) {
    SCOPED_TRACE(c.flags);
    fresh_pass();
    opt_i_no_use_gcc = 0;
    g_embedded_target_flags = c.flags;
    g_bin_dir = du_strdup("/k/bin");
    g_fpga_kit_dir = c.kit;
    td_setup_gcc_environment();
    EXPECT_EQ(key("gcc_install"), str(c.install));
    EXPECT_EQ(str(g_gcc_version), c.version);
    EXPECT_EQ(str(g_gcc_target_alias), c.alias);
    EXPECT_EQ(str(g_gcc_prefix), c.prefix);
    if (c.install == nullptr) continue;
    EXPECT_EQ(str(g_gcc_lib_dir), c.install);
    const std::string headers = std::string(c.install) + "/../../../../" + c.alias + "/include";
    EXPECT_EQ(str(g_cxx_header_root), headers);
    EXPECT_EQ(str(g_system_include_dir), headers);
    EXPECT_EQ(str(g_local_include_dir), "(null)");
  }
  g_bin_dir = bin_dir;
  g_fpga_kit_dir = kit_dir;
  fresh_pass();
}

// The Clang environment: fixed GNU settings, the C++ headers by "-stdlib=" and $GXX_INCLUDE,
// and clang's runtime directory from its library list or its version.
TEST(gcc_toolchain, clang_environment) {
  scratch_dir d;
  const std::string& t = d.path;
  std::filesystem::create_directories(t + "/rt/lib/darwin");
  d.write("rt/lib/darwin/libclang_rt.osx.a", "!<arch>\n");
  d.write("plain.txt", "libraries: =/nowhere/lib\n");
  d.write("rt.txt", "libraries: =/nowhere/lib:" + t + "/rt\n");
  // A clang that answers "-cc1 -version" (unless told to fail) and the search-directory probe.
  const std::string clang = d.script(
      "clang", "case \"$*\" in\n"
               "  *-cc1*) [ -f " + t + "/fail ] && exit 1\n"
               "    echo 'clang version 14.0.6 (kvc test)' ;;\n"
               "  *--print-search-dirs*) cat " + t + "/list.txt ;;\n"
               "esac");
  const auto first_dir = [](std::initializer_list<const char*> dirs) {
    for (const char* dir : dirs) {
      if (std::filesystem::is_directory(dir)) return std::string(dir);
    }
    return std::string("(null)");
  };
  struct clang_case {
    int32_t stdlib;
    const char* gxx_include;
    bool runtime_listed;
    bool version_fails;
    const char* version;
    std::string gxx_include_dir;
    std::string resource_dir;
  };
  const clang_case cases[] = {
      {0, nullptr, false, false, "4.2.1", "/usr/include/c++/4.2.1", "/usr/lib/clang/14.0.6"},
      {2, nullptr, false, false, "4.9.0", first_dir({"/usr/lib/c++/v1", "/usr/include/c++/v1"}),
       "/usr/lib/clang/14.0.6"},
      {2, "/gi", false, false, "4.9.0", "/gi", "/usr/lib/clang/14.0.6"},
      {0, "", true, false, "4.2.1", "/usr/include/c++/4.2.1", t + "/rt"},
      {0, nullptr, false, true, "4.2.1", "/usr/include/c++/4.2.1", "(null)"},
  };
  for (const clang_case& c : cases) {
    SCOPED_TRACE(c.gxx_include_dir + " " + c.resource_dir);
    fresh_pass();
    set_text(opt_clang_name, clang.c_str());
    opt_use_clang_env = 1;
    opt_stdlib = c.stdlib;
    if (c.gxx_include != nullptr) setenv("GXX_INCLUDE", c.gxx_include, 1);
    std::filesystem::copy_file(t + (c.runtime_listed ? "/rt.txt" : "/plain.txt"), t + "/list.txt",
                               std::filesystem::copy_options::overwrite_existing);
    if (c.version_fails) d.write("fail", "");
    pcfg_define("gcc_lib", "/key/lib");  // the Clang environment has its own
    td_setup_gcc_environment();
    EXPECT_EQ(str(g_gcc_lib_dir), "/usr/lib");
    EXPECT_EQ(str(g_gcc_version), c.version);
    EXPECT_EQ(str(g_gcc_target_alias), "(null)");
    EXPECT_EQ(str(g_gcc_prefix), "/usr");
    EXPECT_EQ(str(g_default_lib_dir_option), "-L/usr/lib");
    EXPECT_EQ(str(g_gxx_include_dir), c.gxx_include_dir);
    EXPECT_EQ(str(g_clang_resource_dir), c.resource_dir);
    EXPECT_EQ(opt_cxxlib, CXXLIB_KIND_GNU);
    EXPECT_EQ(key("gcc_install"), "(null)");
    std::remove((t + "/fail").c_str());
  }
  fresh_pass();
}

// A tool name behind $GCC_EXEC_PREFIX is taken only where that file exists.
TEST(gcc_toolchain, prefixed_tools) {
  scratch_dir d;
  const std::string as = d.script("x-as", "exit 0");
  const std::string prefix = d.path + "/x-";
  const char* assembler = du_strdup("as");
  td_prefer_prefixed_tool(prefix.c_str(), &assembler);
  EXPECT_EQ(str(assembler), as);
  char* nm = du_strdup("nm");
  td_prefer_prefixed_tool(prefix.c_str(), &nm);
  EXPECT_EQ(str(nm), "nm");
  const char* none = nullptr;
  td_prefer_prefixed_tool(prefix.c_str(), &none);
  EXPECT_EQ(none, nullptr);
  du_free(assembler);
  du_free(nm);
}

TEST(gcc_toolchain, standalone_cache) {
  scratch_dir d;
  const std::string gcc = fake_gcc(d, "", "");
  fresh_pass();
  set_text(opt_gxx_name, gcc.c_str());
  g_cxx_mode = 1;
  g_bin_dir = du_strdup(d.path.c_str());
  g_standalone_cache_in_use = 1;
  EXPECT_EXIT(td_setup_gcc_environment(), ::testing::ExitedWithCode(1),
              "error #10357: Could not locate proper -standalone configuration file. Run "
              "'kvcpp -standalone' to generate the needed file");

  // The cache answers for gcc: no probe runs.
  d.write(".kvcpp_env.cfg",
          "install: /c/lib/gcc/x86_64-c-linux-gnu/7/\nlibraries: =/c/lib/\n"
          "includes: /c/include\ngcc version 7.5.0 (cached)\n");
  g_probe_cache_flags = 0;
  td_setup_gcc_environment();
  EXPECT_EQ(str(g_standalone_cache), d.path + "/.kvcpp_env.cfg");
  EXPECT_EQ(str(g_gcc_version), "7.5.0");
  EXPECT_EQ(str(g_gcc_target_alias), "x86_64-c-linux-gnu");
  EXPECT_EQ(shell_output("cat " + d.path + "/runs 2>/dev/null"), "");
  fresh_pass();
}

TEST(gcc_toolchain, gnu_library_dirs) {
  scratch_dir d;
  const std::string& t = d.path;
  for (const char* dir : {"a/b/32", "a/lib64", "up/x", "lib64", "exec",
                          "kit/bin/gnu/H-x86_64-pc-linux-gnu/tarq2-elf/lib"}) {
    shell_output("mkdir -p " + t + "/" + dir);
  }
  // An existing entry, the same written without its '/', one whose last component is "..",
  // and a missing one.
  const std::string list = "=" + t + "/a/b/:" + t + "/a/b:" + t + "/up/x/..:" + t + "/gone/x";
  const std::string gcc = fake_gcc(d, "libraries: " + list + "\n", "");
  const std::string runs = "cat " + t + "/runs | wc -l";

  struct dirs_case {
    word_size_kind word_size;
    int flag;
    bool exec_prefix;
    strings held;  // already in the command
    strings pushed;
  };
  const std::string a_b = t + "/a/b";
  const std::string up = t + "/up/x/..";
  const dirs_case cases[] = {
      {WORD_SIZE_KIND_64, 1, false, {},
       {"-L" + t + "/a/lib64", "-L" + a_b, "-L" + up + "/../lib64", "-L" + up}},
      {WORD_SIZE_KIND_64, 0, false, {}, {t + "/a/lib64", a_b, up + "/../lib64", up}},
      {WORD_SIZE_KIND_32, 1, true, {"-L" + a_b},
       {"-L" + t + "/exec", "-L" + a_b + "/32", "-L" + up}},
  };
  for (const dirs_case& c : cases) {
    fresh_pass();
    set_text(opt_gcc_name, gcc.c_str());
    set_text(opt_sysroot, "/sysroot");  // keeps the host's own i386 directory out of the list
    g_target_word_size = c.word_size;
    if (c.exec_prefix) setenv("GCC_EXEC_PREFIX", (t + "/exec").c_str(), 1);
    argvec cmd{};
    for (const std::string& item : c.held) av_push(&cmd, item.c_str(), INPUT_KIND_DRIVER_OPTION);
    const uint32_t before = cmd.count;
    EXPECT_EQ(td_push_gnu_library_dirs(&cmd, c.flag), 1);
    const strings all = items_of(cmd);
    EXPECT_EQ(strings(all.begin() + before, all.end()), c.pushed);
    EXPECT_EQ(key("gnu_library_search_paths"), list);
    // A second call of the run reads the key even after the probe cache is cleared.
    const std::string probes = shell_output(runs);
    g_probe_cache_flags = 0;
    argvec again{};
    td_push_gnu_library_dirs(&again, c.flag);
    EXPECT_EQ(shell_output(runs), probes);
    av_free(&cmd);
    av_free(&again);
  }
  // Without a sysroot the list kept as the key ends with the host's i386 directory.
  fresh_pass();
  set_text(opt_gcc_name, gcc.c_str());
  argvec cmd{};
  EXPECT_EQ(td_push_gnu_library_dirs(&cmd, 1), 1);
  EXPECT_EQ(key("gnu_library_search_paths"), list + ":/usr/lib/i386-linux-gnu");
  av_free(&cmd);

  // Nothing to push: 0, and the command stays as it was.
  fresh_pass();
  const std::string held = t + "/a/b/32";
  av_push(&cmd, held.c_str(), INPUT_KIND_DRIVER_OPTION);
  pcfg_define("gnu_library_search_paths", (held + ":" + t + "/gone/x").c_str());
  EXPECT_EQ(td_push_gnu_library_dirs(&cmd, 0), 0);
  EXPECT_EQ(items_of(cmd), strings{held});
  av_free(&cmd);

  // Without gcc only a soft-core target has a list: its kit's directories.
  fresh_pass();
  opt_i_no_use_gcc = 0;
  EXPECT_EQ(td_push_gnu_library_dirs(&cmd, 1), 0);
  g_embedded_target_flags = 2;
  g_fpga_kit_dir = du_strdup((t + "/kit").c_str());
  EXPECT_EQ(td_push_gnu_library_dirs(&cmd, 1), 1);
  EXPECT_EQ(items_of(cmd), strings{"-L" + t + "/kit/bin/gnu/H-x86_64-pc-linux-gnu/tarq2-elf/lib"});
  av_free(&cmd);
  g_fpga_kit_dir = nullptr;
  fresh_pass();
}

}  // namespace
