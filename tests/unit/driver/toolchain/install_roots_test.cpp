// Unit tests of the install and library roots: installation trees laid out in a temporary
// directory, the root variables, word sizes and data models.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "cmdline/cmdline.h"
#include "options/options.h"
#include "support/state.h"
#include "support/text.h"
#include "toolchain/host_defaults.h"
#include "toolchain/host_setup.h"
#include "toolchain/install_roots.h"
#include "toolchain/llvm_triple.h"
#include "toolchain/setup.h"

namespace {

// SetUp unsets these variables before each test, so that roots set in the developer's shell cannot
// change the expected paths. A test that wants one sets it afterwards.
const char* const k_root_vars[] = {"KORVA_ROOT", "KORVA_ALTROOT", "KV32ROOT",
                                   "VEQUANROOT", "XARDELROOT",    "XARDELCRYPTOROOT",
                                   "ZOVETROOT",  "PSTLROOT",      "WOZELROOT"};

// Makes a null path comparable and printable, since building a std::string from a null pointer is
// undefined. An unset root thus differs from an empty one.
std::string str(const char* s) { return s ? s : "<null>"; }

// Creates each prefix that ends before a slash or at the end of the path: "/a/b" makes "/a" at i =
// 2 and "/a/b" at i = 4. Starting at 1 skips the empty prefix before the leading slash. The result
// of mkdir is ignored because parents often exist already.
void make_dirs(const std::string& path) {
  for (size_t i = 1; i <= path.size(); ++i) {
    if (i == path.size() || path[i] == '/') mkdir(path.substr(0, i).c_str(), 0755);
  }
}

// A front end that answers "-cc1 -version" as clang 17.0.6 does, and notes each run beside it.
void make_front_end(const std::string& path) {
  make_dirs(path.substr(0, path.rfind('/')));
  // The script appends a line to a file named after its own path, which is what runs_of counts. It
  // prints the same version whatever arguments it gets.
  std::ofstream(path) << "#!/bin/sh\necho run >> \"$0.runs\"\necho 'clang version 17.0.6 (korva)'\n";
  // Without the execute bit the version probe could not start the script.
  chmod(path.c_str(), 0755);
}

// Counts the lines the fake front end has appended. A missing notes file reads as no lines, so a
// program that never ran gives 0.
int runs_of(const std::string& path) {
  std::ifstream in(path + ".runs");
  int count = 0;
  for (std::string line; std::getline(in, line);) ++count;
  return count;
}

// Gives each test an empty temporary tree and a known driver state. The lookup takes its inputs
// from globals and leaves its answers in globals, so a value left by one test could otherwise pass
// for a result of the next. Tests lay out a tree, set g_frontend_tool or g_bin_dir, call the
// lookup, then compare the globals as text.
class RootsTest : public ::testing::Test {
 protected:
  std::string tmp;

  void SetUp() override {
    for (const char* v : k_root_vars) unsetenv(v);
    // mkdtemp replaces the X characters in place, so the pattern has to be a writable array and
    // not a string literal.
    char pattern[] = "/tmp/kvc-roots-XXXXXX";
    tmp = mkdtemp(pattern);
    setenv("TMP", tmp.c_str(), 1);  // the version probes' output files go there too
    // The version probe of the front end names its temporary file after the program.
    if (g_program_name == nullptr) g_program_name = du_strdup("install_roots_test");
    g_driver_family = DRIVER_FAMILY_KIND_LLVM;
    g_target_word_size = WORD_SIZE_KIND_64;
    g_data_model = DATA_MODEL_KIND_NONE;
    g_embedded_target_flags = 0;
    g_target = target_triple{};
    g_frontend_dir_given = 0;
    g_backend_dir_given = 0;
    g_frontend_dir = nullptr;
    // A bare name, so that a test can see whether the lookup moves the back end beside the front
    // end.
    g_backend_tool = du_strdup("clang");
    g_bin_dir = nullptr;
    g_clang_resource_include_dir = nullptr;
    g_perf_headers_dir = nullptr;
  }

  void TearDown() override {
    std::string cmd = "rm -rf " + tmp;
    ASSERT_EQ(std::system(cmd.c_str()), 0);
  }

  // <tmp>/k/2024.1 with a front end in bin/compiler, the compiler include folder and lib.
  std::string make_install(bool with_lib32 = false) {
    const std::string root = tmp + "/k/2024.1";
    make_front_end(root + "/bin/compiler/clang");
    make_dirs(root + "/opt/compiler/include");
    make_dirs(root + "/lib");
    if (with_lib32) make_dirs(root + "/lib32");
    return root;
  }
};

TEST_F(RootsTest, FrontEndInBinCompilerGivesTheTreeAndItsLibraryBase) {
  const std::string root = make_install();
  const std::string fe = root + "/bin/compiler/clang";
  // The global borrows the characters of fe, which therefore has to outlive the lookup and the
  // checks below.
  g_frontend_tool = fe.c_str();

  ASSERT_EQ(td_find_install_root(WORD_SIZE_KIND_64), 1);
  // The base climbs three levels from the root but stays unresolved text, so the expected paths
  // keep the "/../../.." part. The library folders below it are not created by make_install, yet
  // their paths are still expected.
  const std::string base = root + "/../../..";
  EXPECT_EQ(str(g_compiler_include_dir), root + "/opt/compiler/include/korva64");
  EXPECT_EQ(str(g_compiler_include_dir2), root + "/opt/compiler/include");
  EXPECT_EQ(str(g_substitute_headers_dir), root + "/opt/compiler/substitute_headers");
  EXPECT_EQ(str(g_root_include_dir), root + "/include");
  EXPECT_EQ(str(g_compiler_lib_dir), root + "/lib");
  EXPECT_EQ(str(g_root_lib_dir), root + "/lib");
  EXPECT_EQ(str(g_compiler_lib_dir_copy), root + "/lib/crt");
  EXPECT_EQ(str(g_perf_headers_dir), root + "/opt/compiler/perf_headers/c++");
  // The front end is asked for its version by the first reader of the clang folders, once.
  EXPECT_EQ(runs_of(fe), 0);
  // Only the major number of "17.0.6" goes into the folder name. The second call has to give the
  // same path without starting the front end again, which the run count of 1 confirms.
  EXPECT_EQ(str(td_clang_runtime_lib_dir()), root + "/lib/clang/17/lib/linux");
  EXPECT_EQ(str(td_clang_runtime_lib_dir()), root + "/lib/clang/17/lib/linux");
  EXPECT_EQ(runs_of(fe), 1);
  EXPECT_EQ(str(g_clang_resource_include_dir), root + "/lib/clang/17/include");
  EXPECT_EQ(str(g_llvm_lib_dir), root + "/lib");
  EXPECT_EQ(str(g_llvm_include_dir), root + "/include");
  EXPECT_EQ(str(g_frontend_tool), fe);
  EXPECT_EQ(str(g_frontend_dir), root + "/bin/compiler");
  EXPECT_EQ(str(g_drelmask_dir), root + "/bin/compiler");
  EXPECT_EQ(str(g_math_attr_lib), root + "/bin/compiler/libkvml_attr.so");
  // The back end named by a bare name that does not open here moves beside the front end.
  EXPECT_EQ(str(g_backend_tool), root + "/bin/compiler/clang");
  // Library roots below the base.
  EXPECT_EQ(str(g_vequan_lib_dir), base + "/vequan/latest/lib");
  // Two folders joined by a colon, the one for the word size and data model first. With no data
  // model set, a 64-bit target gets "lp64".
  EXPECT_EQ(str(g_vequan_include_path),
            base + "/vequan/latest/include/vequan/korva64/lp64:" + base + "/vequan/latest/include");
  EXPECT_EQ(str(g_xardel_include_dir), base + "/xardel/latest/include");
  EXPECT_EQ(str(g_xardelcp_lib_dir), base + "/xardelcp/latest/lib");
  EXPECT_EQ(str(g_zovet_lib_dir), base + "/lib");
  EXPECT_EQ(str(g_pstl_include_dir), base + "/include");
  EXPECT_EQ(str(g_wozel_lib_dir), base + "/lib");
}

TEST_F(RootsTest, ThirtyTwoBitTargetUsesLib32ForTheCompilerAndTheLibraries) {
  const std::string root = make_install(true);
  const std::string fe = root + "/bin/compiler/clang";
  g_frontend_tool = fe.c_str();
  // The word size is given both here and as the argument of the lookup, and the two agree.
  g_target_word_size = WORD_SIZE_KIND_32;
  ASSERT_EQ(td_find_install_root(WORD_SIZE_KIND_32), 1);
  const std::string base = root + "/../../..";
  EXPECT_EQ(str(g_compiler_include_dir), root + "/opt/compiler/include/kv32");
  // The compiler's own library folder follows the word size, while the root library folder checked
  // next stays "lib".
  EXPECT_EQ(str(g_compiler_lib_dir), root + "/lib32");
  EXPECT_EQ(str(g_root_lib_dir), root + "/lib");
  EXPECT_EQ(str(g_vequan_lib_dir), base + "/vequan/latest/lib32");
  // The 32-bit folder "kv32" has no data model level below it, unlike the 64-bit one.
  EXPECT_EQ(str(g_vequan_include_path),
            base + "/vequan/latest/include/vequan/kv32:" + base + "/vequan/latest/include");
  EXPECT_EQ(str(g_zovet_lib_dir), base + "/lib32");
}

TEST_F(RootsTest, KorvaRootTakesLibraryRootsFromTheirVariablesOnly) {
  const std::string root = make_install();
  const std::string fe = root + "/bin/compiler/clang";
  g_frontend_tool = fe.c_str();
  // The tree is the same one that gave library paths below its base in the first test. With this
  // variable set, a library whose own variable is unset stays null instead.
  setenv("KORVA_ROOT", root.c_str(), 1);
  setenv("PSTLROOT", "/p", 1);
  setenv("VEQUANROOT", "/v", 1);
  g_data_model = DATA_MODEL_KIND_ILP64;
  ASSERT_EQ(td_find_install_root(WORD_SIZE_KIND_64), 1);
  EXPECT_EQ(str(g_pstl_include_dir), "/p/include");
  // ILP64 replaces "lp64" in the first folder; the general include folder after the colon does not
  // change.
  EXPECT_EQ(str(g_vequan_include_path), "/v/include/vequan/korva64/ilp64:/v/include");
  EXPECT_EQ(str(g_xardel_lib_dir), "<null>");
  EXPECT_EQ(str(g_zovet_include_dir), "<null>");
  EXPECT_EQ(str(g_wozel_lib_dir), "<null>");
}

TEST_F(RootsTest, NoUsableRootAnswersZero) {
  struct Case {
    const char* name;
    const char* front_end;  // relative to the temporary directory unless it has no '/'
    bool install;
  };
  const Case cases[] = {
      {"bare front-end name", "clang", false},
      {"front end in a tree that does not exist", "/nowhere/bin/compiler/clang", false},
      {"tree without the front end", "/k/2024.1/bin/compiler/clang-other", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.install) make_install();
    // A name with a leading slash is placed below the temporary directory; the bare "clang" is
    // passed as it stands.
    const std::string fe = c.front_end[0] == '/' ? tmp + c.front_end : c.front_end;
    g_frontend_tool = fe.c_str();
    EXPECT_EQ(td_find_install_root(WORD_SIZE_KIND_64), 0);
    // A failed lookup must leave the front end's name as the caller gave it.
    EXPECT_EQ(str(g_frontend_tool), fe);
  }
  // The string of the last case ended with the loop, so the global is pointed at a literal before
  // the next call reads it.
  g_frontend_tool = "clang";
  EXPECT_EQ(td_find_install_root(3), 0);  // no such word size
}

TEST_F(RootsTest, FallbackHeadersComeFromTheDriverParentOrTheRootVariables) {
  // The steps build on each other. With neither folder present the answer is the one below
  // "include"; once "perf_headers/c++" exists beside "bin", that one is taken.
  g_bin_dir = du_copy(tmp + "/bin");
  td_perf_header_dirs();
  EXPECT_EQ(str(g_perf_headers_dir), tmp + "/include/perf_headers/c++");
  make_dirs(tmp + "/perf_headers/c++");
  td_perf_header_dirs();
  EXPECT_EQ(str(g_perf_headers_dir), tmp + "/perf_headers/c++");
  // A root variable wins over the driver's parent, even though the folder created above still
  // exists.
  setenv("KV32ROOT", "/kv", 1);
  setenv("ZOVETROOT", "/z", 1);
  td_perf_header_dirs();
  EXPECT_EQ(str(g_perf_headers_dir), "/kv/include/perf_headers/c++");
  EXPECT_EQ(str(g_zovet_include_dir), "/z/include");
  // Its own root variable is unset, and KV32ROOT does not supply a path for it.
  EXPECT_EQ(str(g_vequan_lib_dir), "<null>");
  // A driver directory of one relative component: its parent, not the file-system root.
  unsetenv("KV32ROOT");
  g_bin_dir = du_strdup("kvc-roots-no-such-bin");
  td_perf_header_dirs();
  EXPECT_EQ(str(g_perf_headers_dir), "kvc-roots-no-such-bin/../include/perf_headers/c++");
}

TEST_F(RootsTest, SoftCoreTargetLooksInTheTarq2Folders) {
  const std::string root = tmp + "/sc";
  // The front end exists only in "bin/korva64", while the name given below is "bin/clang". The
  // lookup has to find the real one and rewrite g_frontend_tool.
  make_front_end(root + "/bin/korva64/clang");
  const std::string fe = root + "/bin/clang";
  g_frontend_tool = fe.c_str();
  g_embedded_target_flags = 2;
  setenv("KORVA_ROOT", root.c_str(), 1);
  ASSERT_EQ(td_find_install_root(WORD_SIZE_KIND_64), 1);
  // In this layout the compiler folders sit directly below the root, without the "opt" level, and
  // end in "tarq2".
  EXPECT_EQ(str(g_compiler_include_dir), root + "/compiler/include/tarq2");
  EXPECT_EQ(str(g_compiler_lib_dir), root + "/compiler/lib/tarq2");
  EXPECT_EQ(str(g_substitute_headers_dir), root + "/compiler/substitute_headers/tarq2");
  EXPECT_EQ(str(g_frontend_tool), root + "/bin/korva64/clang");
  // This library is expected beside the front end that was found, not in the folder first named.
  EXPECT_EQ(str(g_math_attr_lib), root + "/bin/korva64/libkvml_attr.so");
}

}  // namespace
