// The host GNU toolchain: which gcc driver a compile uses, the GCC installation settled from the
// machine's gcc (expected values come from gcc itself), from $GXX_ROOT, from platform keys and
// from fake gcc programs, the fallbacks without gcc, and gcc's library directories.
#include "target/targdep_gcc.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <string>

#include "cmdline_test.h"
#include "driver.h"
#include "options/options.h"
#include "support/drvutils.h"
#include "target/driver_pcfg.h"
#include "target/hostdep.h"
#include "target/hostutil_toolchain.h"
#include "target/targdep_setup.h"
#include "target/targdep_triple.h"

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
  g_standalone_cache_in_use = 0;
  g_standalone_cache = nullptr;
  g_gcc_lib_dir = nullptr;
  for (const char* v : {"GXX_ROOT", "GCCROOT", "GCC_EXEC_PREFIX"}) unsetenv(v);
}

// A gcc that answers the search-directory and "-###" probes from fixed texts, and counts its
// runs in <dir>/runs.
std::string fake_gcc(const scratch_dir& d, const std::string& search_dirs,
                     const std::string& dashv) {
  d.write("searchdirs.txt", search_dirs);
  d.write("dashv.txt", dashv);
  return d.script("gcc", "echo run >> " + d.path +
                             "/runs\ncase \"$*\" in\n"
                             "  *--print-search-dirs*) cat " +
                             d.path +
                             "/searchdirs.txt ;;\n"
                             "  *-###*) cat " +
                             d.path +
                             "/dashv.txt ;;\n"
                             "esac");
}

TEST(targdep_gcc, driver_choice) {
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

  // $GCCROOT: the driver below its bin directory; an empty value counts as unset.
  scratch_dir d;
  mkdir((d.path + "/bin").c_str(), 0755);
  d.script("bin/gcc", "exit 0");
  fresh_pass();
  setenv("GCCROOT", "", 1);
  EXPECT_EQ(take(td_gcc_path()), "gcc");
  setenv("GCCROOT", d.path.c_str(), 1);
  EXPECT_EQ(take(td_gcc_path()), d.path + "/bin/gcc");
  g_cxx_mode = 1;
  // (The death-test child runs in a scratch directory of its own.)
  EXPECT_EXIT(td_gcc_path(), ::testing::ExitedWithCode(1),
              "error #10283: file '/[^']*/bin/g\\+\\+' not found, generated based on "
              "\\$GCCROOT environment variable set to '/[^']*'\n");
  unsetenv("GCCROOT");
}

TEST(targdep_gcc, machine_gcc_installation) {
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
    td_setup_after_options();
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
  }
  fresh_pass();
}

TEST(targdep_gcc, imposed_and_fake_installations) {
  scratch_dir d;
  // A gcc whose "install:" line ends in '/' and whose directory holds no dotted version.
  const std::string gcc =
      fake_gcc(d, "install: /fake/lib/gcc/x86_64-kvc-linux-gnu/11/\nlibraries: =/fake/lib/\n",
               "Target: x86_64-kvc-linux-gnu\ngcc version 11.4.0 (kvc test)\n");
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
  // The "gcc_install" key imposes the installation like $GXX_ROOT.
  fresh_pass();
  set_text(opt_gcc_name, gcc.c_str());
  pcfg_define("gcc_install", "/k/lib/gcc/x86_64-k-linux-gnu/8.3.0");
  td_setup_gcc_environment();
  EXPECT_EQ(str(g_gcc_target_alias), "x86_64-k-linux-gnu");
  EXPECT_EQ(str(g_gcc_prefix), "/k");
  EXPECT_EQ(key("gnuc_major") + key("gnuc_minor") + key("gnuc_patchlevel"), "830");
  fresh_pass();
}

TEST(targdep_gcc, missing_settings_end_the_run) {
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

TEST(targdep_gcc, without_gcc) {
  struct fallback_case {
    int word_size;
    int data_model;
    const char* dir;
  };
  const fallback_case cases[] = {{1, 0, "/usr/lib64"}, {1, 1, "/usr/libx32"}, {2, 0, "/usr/lib"}};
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
  }
  g_data_model = 0;
  fresh_pass();
}

TEST(targdep_gcc, standalone_cache) {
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
  EXPECT_EQ(shell_output("cat " + d.path + "/runs 2>/dev/null | wc -l"), "0");
  fresh_pass();
}

TEST(targdep_gcc, gnu_library_dirs) {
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
    int word_size;
    int flag;
    bool exec_prefix;
    strings held;  // already in the command
    strings pushed;
  };
  const std::string a_b = t + "/a/b";
  const std::string up = t + "/up/x/..";
  const dirs_case cases[] = {
      {1, 1, false, {}, {"-L" + t + "/a/lib64", "-L" + a_b, "-L" + up + "/../lib64", "-L" + up}},
      {1, 0, false, {}, {t + "/a/lib64", a_b, up + "/../lib64", up}},
      {2, 1, true, {"-L" + a_b}, {"-L" + t + "/exec", "-L" + a_b + "/32", "-L" + up}},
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
