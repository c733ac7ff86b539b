// The system include list: the order of its groups on fake directory trees, the libstdc++ header
// search (imposed, from the installation's directories, from the C++ driver, missing), and the
// C++ list built from the machine's gcc compiling a real program with clang 14.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include "driver.h"
#include "driver/test_helpers.h"
#include "options/options.h"
#include "support/run.h"
#include "support/text.h"
#include "toolchain/gcc_toolchain.h"
#include "toolchain/host_setup.h"
#include "toolchain/install_roots.h"
#include "toolchain/llvm_triple.h"
#include "toolchain/platform_config.h"
#include "toolchain/probes.h"
#include "toolchain/setup.h"
#include "toolchain/system_includes.h"

namespace {

// Tests how the driver finds its C++ headers and orders its header search by setting options,
// globals and environment variables, then calling td_build_include_list or
// td_libstdcxx_include_dir and comparing what comes out. That input is process-wide, so a scenario
// starts with fresh_compile, puts its own settings on top, and the tests call it again at their
// end. The table tests pair a setup closure with an expected result whose '@' is replaced by a
// scratch directory. The last test leaves the fakes behind: it hands the list to clang, links with
// g++ and runs the program.
const auto* g_env = ::testing::AddGlobalTestEnvironment(new driver_env);

// The fake trees use this name as a directory level, and g_gcc_target_alias is set from it, so the
// trees and the expected paths agree.
const char* const k_alias = "x86_64-kvc-linux-gnu";

// The string globals outlive the statement that sets them, so they get a copy instead of a pointer
// into a temporary such as t + "/inc".
char* heap(const std::string& s) { return du_strdup(s.c_str()); }

// A missing path gives false and no exception, so the tests can use this to probe for directories.
bool is_dir(const std::string& path) { return std::filesystem::is_directory(path); }

// A fresh compile on the 64-bit Linux target: every option at its default, no platform keys,
// no probe answers kept, none of the variables that add directories or impose the C++ headers.
void fresh_compile(bool cxx) {
  // The plain assignments further down come after these initialising calls, so their values stand
  // whatever the calls set.
  opt_reset_defaults();
  td_init_target(TARGET_KIND_LINUX);
  pcfg_free_all();
  // The cases change gcc names, prefixes and aliases within one process, so an answer remembered
  // from one case would be wrong for the next.
  g_probe_cache_flags = 0;
  g_cxx_mode = cxx;
  g_driver_family = DRIVER_FAMILY_KIND_CLASSIC;
  g_target_word_size = WORD_SIZE_KIND_64;
  g_data_model = DATA_MODEL_KIND_NONE;
  g_embedded_target_flags = 0;
  g_standalone_cache_in_use = 0;
  g_cxxlib_given = 0;
  // td_libstdcxx_include_dir leaves its result here. Without the reset, a case that finds nothing
  // could pass on the directory of the case before.
  g_gxx_include_dir = nullptr;
  // setenv changes the whole process, so a variable set by one case lasts until it is removed
  // here. This also keeps out what the calling shell has exported.
  for (const char* v : {"CPATH", "YORVEL_HEADER_PATH", "C_INCLUDE_PATH", "CPLUS_INCLUDE_PATH",
                        "GXX_INCLUDE", "GXX_ROOT", "GCCROOT"}) {
    unsetenv(v);
  }
}

// Expected lists are written short: "-I..." items stand for themselves, any other item for the
// pair "-isystem" and the item; '@' stands for the scratch directory.
strings expand(const strings& short_form, const std::string& root) {
  strings out;
  for (std::string item : short_form) {
    // The search starts again from the front after each replacement, so several '@' in one item
    // are all expanded; it relies on a root that has no '@' itself.
    for (size_t at = item.find('@'); at != std::string::npos; at = item.find('@')) {
      item.replace(at, 1, root);
    }
    // With root /tmp/x, "@/inc" becomes the two items "-isystem" and "/tmp/x/inc", while "-I/a"
    // stays a single item. Starting rfind at 0 makes it match only at the front, so "-I" inside a
    // path does not count.
    if (item.rfind("-I", 0) != 0) out.emplace_back("-isystem");
    out.push_back(item);
  }
  return out;
}

// Builds the list for the current globals with one known directory as the collected part. The
// place of /collected in the result shows where the compile's target directories land, and its
// absence shows that a setting ended the list early. The items are copied into strings before both
// vectors are freed.
strings build_list() {
  argvec collected{};
  av_push(&collected, "-isystem", INPUT_KIND_DRIVER_OPTION);
  av_push(&collected, "/collected", INPUT_KIND_DRIVER_OPTION);
  argvec list{};
  td_build_include_list(&collected, &list);
  const strings items = items_of(list);
  av_free(&collected);
  av_free(&list);
  return items;
}

// Missing parents are created too, so "g/32" also makes "g", and a path that exists already is no
// error.
void make_dirs(const std::string& root, const strings& dirs) {
  for (const std::string& d : dirs) std::filesystem::create_directories(root + "/" + d);
}

TEST(system_includes, list_order) {
  scratch_dir d;
  const std::string& t = d.path;
  const std::string a = k_alias;
  // The trees differ in what the cases depend on: g has 32, 64, x32 and x86_64 below the alias, h
  // only x86_64, and inc3 has neither kvlc nor c++/ext.
  make_dirs(t, {"inc", "inc2/safe_cpp", "inc2/ad_threading", "inc2/kvlc", "root", "llvm/c++/v1", "kinc",
                "inc/c++/backward", "inc/c++/ext", "inc2/c++/backward", "inc2/c++/ext", "inc3/c++/backward",
                "g/32", "g/backward", "g/" + a + "/x86_64", "g/" + a + "/x32", "g/" + a + "/32",
                "g/" + a + "/64", "h/backward", "h/" + a + "/x86_64"});
  // A C compile in the classic family with the compiler's directories of the scratch tree.
  const auto baseline = [&](bool cxx) {
    fresh_compile(cxx);
    // Some cases move or null these directories, and fresh_compile does not assign them itself, so
    // all five strings are set again for each case.
    g_compiler_include_dir = heap(t + "/inc");
    g_compiler_include_dir2 = heap(t + "/inc2");
    g_root_include_dir = heap(t + "/root");
    g_llvm_include_dir = heap(t + "/llvm");
    g_gcc_target_alias = heap(a);
  };
  // The GNU C++ library with G imposed, without the compiler's directories.
  const auto gnu_cxx = [&](const char* g) {
    baseline(true);
    // This option removes the compiler directories, as a case below shows on its own, so the
    // expected lists hold just the libstdc++ group and /collected.
    opt_gnudefaultlibs = 1;
    opt_cxxlib = CXXLIB_KIND_GNU;
    // Has to follow baseline, whose fresh_compile call unsets the variable.
    setenv("GXX_INCLUDE", (t + "/" + g).c_str(), 1);
  };
  // inc2/kvlc stands before its parent inc2, so a header present in both is taken from kvlc.
  const strings compiler = {"@/inc", "@/inc2/kvlc", "@/inc2", "@/root"};
  // The first list is taken by value, so the shared compiler list can be passed in either position
  // and stays unchanged.
  const auto with = [](strings first, const strings& rest) {
    first.insert(first.end(), rest.begin(), rest.end());
    return first;
  };

  struct order_case {
    const char* what;
    std::function<void()> setup;
    strings expected;
  };
  // The closures capture by reference and run in the loop below, while the tree, the alias and the
  // helper lambdas are still in scope.
  const order_case cases[] = {
      {"compiler directories, then the collected ones", [&] { baseline(false); },
       with(compiler, {"/collected"})},
      {"CPATH as -I, the header path, the C path",
       [&] {
         baseline(false);
         // The empty element between the two colons gives no entry: only -I/a and -I/b are
         // expected.
         setenv("CPATH", "/a::/b", 1);
         setenv("YORVEL_HEADER_PATH", "/y", 1);
         setenv("C_INCLUDE_PATH", "/c", 1);
         // Set to show that a C compile ignores it: /p is not in the expected list.
         setenv("CPLUS_INCLUDE_PATH", "/p", 1);
       },
       with({"-I/a", "-I/b", "/y", "/c"}, with(compiler, {"/collected"}))},
      {"C++ takes CPLUS_INCLUDE_PATH",
       [&] {
         baseline(true);
         // Leaves out the C++ library group, so that the variables are the only addition to the
         // compiler directories.
         opt_cxxlib_nostd = 1;
         setenv("YORVEL_HEADER_PATH", "/y", 1);
         setenv("C_INCLUDE_PATH", "/c", 1);
         setenv("CPLUS_INCLUDE_PATH", "/p", 1);
       },
       with({"/y", "/p"}, with(compiler, {"/collected"}))},
      {"a soft-core target ignores the header path",
       [&] {
         baseline(false);
         g_embedded_target_flags = 2;
         setenv("YORVEL_HEADER_PATH", "/y", 1);
         setenv("C_INCLUDE_PATH", "/c", 1);
       },
       with({"/c"}, with(compiler, {"/collected"}))},
      {"-isystem directories after the variables, in their order",
       [&] {
         baseline(false);
         setenv("C_INCLUDE_PATH", "/c", 1);
         av_push(&opt_isystem, "/s1", INPUT_KIND_ARG);
         av_push(&opt_isystem, "/s2", INPUT_KIND_ARG);
       },
       with({"/c", "/s1", "/s2"}, with(compiler, {"/collected"}))},
      {"cfe_include_path ends the list",
       [&] {
         gnu_cxx("g");
         // Switched off again so that the compiler directories would be due. Their absence, with
         // that of libstdc++ and /collected, shows that nothing follows /k2.
         opt_gnudefaultlibs = 0;
         setenv("CPATH", "/a", 1);
         av_push(&opt_isystem, "/s1", INPUT_KIND_ARG);
         pcfg_define("cfe_include_path", "/k1:/k2");
       },
       {"-I/a", "/s1", "/k1", "/k2"}},
      {"an empty cfe_include_path ends it as well",
       [&] {
         baseline(true);
         av_push(&opt_isystem, "/s1", INPUT_KIND_ARG);
         pcfg_define("cfe_include_path", "");
       },
       {"/s1"}},
      {"safe C++ headers",
       [&] {
         baseline(true);
         // Keeps the ordinary library directories out, which leaves safe_cpp as the only C++
         // entry.
         opt_i_cxxsys = 0;
         opt_i_use_safe_cxx = 1;
       },
       with({"@/inc2/safe_cpp"}, with(compiler, {"/collected"}))},
      {"safe C++ headers with their threading headers",
       [&] {
         baseline(true);
         opt_i_cxxsys = 0;
         opt_i_use_safe_cxx = 1;
         opt_i_use_ad_threading = 1;
       },
       with({"@/inc2/safe_cpp", "@/inc2/ad_threading"}, with(compiler, {"/collected"}))},
      {"no safe C++ headers with nostdinc++",
       [&] {
         baseline(true);
         // Both safe-header options are on, yet neither of their directories is expected: this
         // option overrides them.
         opt_nostdincxx = 1;
         opt_i_use_safe_cxx = 1;
         opt_i_use_ad_threading = 1;
       },
       with(compiler, {"/collected"})},
      {"libc++ in the LLVM family replaces the compiler directories",
       [&] {
         baseline(true);
         g_driver_family = DRIVER_FAMILY_KIND_LLVM;
         opt_stdlib = 2;
         opt_i_cxxsys = 0;
       },
       {"@/llvm/c++/v1", "/collected"}},
      {"libc++ means nothing to C; the LLVM family has no kvlc",
       [&] {
         // Same family and opt_stdlib as the case before, but compiled as C: c++/v1 goes away and
         // the compiler directories return.
         baseline(false);
         g_driver_family = DRIVER_FAMILY_KIND_LLVM;
         opt_stdlib = 2;
       },
       {"@/inc", "@/inc2", "@/root", "/collected"}},
      {"korva_include moves the compiler directory",
       [&] {
         baseline(false);
         // Only the first directory moves, from inc to kinc; inc2 and its kvlc child keep their
         // places.
         pcfg_define("korva_include", (t + "/kinc").c_str());
       },
       {"@/kinc", "@/inc2/kvlc", "@/inc2", "@/root", "/collected"}},
      {"gnudefaultlibs drops the compiler directories",
       [&] {
         baseline(false);
         opt_gnudefaultlibs = 1;
       },
       {"/collected"}},
      {"the installation's directories that are missing are left out",
       [&] {
         baseline(false);
         g_compiler_include_dir = heap(t + "/gone");
         g_compiler_include_dir2 = heap(t + "/gone2");
         g_root_include_dir = heap(t + "/gone3");
       },
       {"/collected"}},
      {"one missing directory of the installation leaves the others",
       [&] {
         baseline(true);
         opt_cxxlib = 2;
         // inc3 has no kvlc and its c++ has no ext, so these entries are absent while inc3,
         // inc3/c++ and backward remain. Existence is checked for each directory, not for the
         // group as a whole.
         g_compiler_include_dir2 = heap(t + "/inc3");
         g_root_include_dir = heap(t + "/gone");
       },
       {"@/inc", "@/inc3", "@/inc/c++", "@/inc/c++/backward", "@/inc/c++/ext", "@/inc3/c++",
        "@/inc3/c++/backward", "/collected"}},
      {"the own C++ library below both compiler directories",
       [&] {
         baseline(true);
         opt_cxxlib = CXXLIB_KIND_MAKER;
       },
       with(compiler, {"@/inc/c++", "@/inc/c++/backward", "@/inc/c++/ext", "@/inc2/c++",
                       "@/inc2/c++/backward", "@/inc2/c++/ext", "/collected"})},
      {"the own C++ library without a second compiler directory",
       [&] {
         baseline(true);
         opt_cxxlib = CXXLIB_KIND_MAKER;
         // A null directory takes its derived entries with it: inc2, inc2/kvlc and inc2/c++ all
         // vanish, while root stays.
         g_compiler_include_dir2 = nullptr;
       },
       {"@/inc", "@/root", "@/inc/c++", "@/inc/c++/backward", "@/inc/c++/ext", "/collected"}},
      {"libstdc++ on a 64-bit target with T/64", [&] { gnu_cxx("g"); },
       {"@/g", "@/g/" + a + "/x86_64", "@/g/" + a + "/64", "@/g/backward", "/collected"}},
      {"libstdc++ on a 64-bit target without T/64: T itself", [&] { gnu_cxx("h"); },
       {"@/h", "@/h/" + a + "/x86_64", "@/h/" + a, "@/h/backward", "/collected"}},
      {"libstdc++ with the x32 data model",
       [&] {
         gnu_cxx("g");
         // The entry after T/x32 is T itself, even though g has a T/64 directory: that one belongs
         // to the ordinary 64-bit model.
         g_data_model = DATA_MODEL_KIND_X32;
       },
       {"@/g", "@/g/" + a + "/x32", "@/g/" + a, "@/g/backward", "/collected"}},
      {"libstdc++ on a 32-bit target",
       [&] {
         gnu_cxx("g");
         // For 32 bits the narrower directory precedes its parent at both levels: g/32 before g,
         // then T/32 before T. The 64-bit lists start with g and leave out g/32, although it
         // exists.
         g_target_word_size = WORD_SIZE_KIND_32;
       },
       {"@/g/32", "@/g", "@/g/" + a + "/32", "@/g/" + a, "@/g/backward", "/collected"}},
      {"libstdc++ without an alias",
       [&] {
         gnu_cxx("g");
         g_gcc_target_alias = heap("");
       },
       {"@/g", "@/g/backward", "/collected"}},
      {"no libstdc++ with the standalone cache",
       [&] {
         gnu_cxx("g");
         g_standalone_cache_in_use = 1;
       },
       {"/collected"}},
      {"no libstdc++ without gcc",
       [&] {
         gnu_cxx("g");
         // Despite the option's name, zero is the value that leaves libstdc++ out.
         opt_i_no_use_gcc = 0;
       },
       {"/collected"}},
      {"no libstdc++ with i_no-cxxsys",
       [&] {
         gnu_cxx("g");
         opt_i_cxxsys = 0;
       },
       {"/collected"}},
      {"no libstdc++ with cxxlib-nostd",
       [&] {
         gnu_cxx("g");
         opt_cxxlib_nostd = 1;
       },
       {"/collected"}},
      {"no C++ library headers for C",
       [&] {
         gnu_cxx("g");
         // Changed after gnu_cxx has chosen and located the library, so the language mode alone
         // accounts for the missing group.
         g_cxx_mode = 0;
       },
       {"/collected"}},
  };
  for (const order_case& c : cases) {
    // Each setup goes through baseline and so through fresh_compile, which makes the cases
    // independent of their order.
    c.setup();
    EXPECT_EQ(build_list(), expand(c.expected, t)) << c.what;
  }
  fresh_compile(false);
}

// A gcc that prints a search-directory listing and a "-###" listing from fixed texts.
std::string fake_gcc(const scratch_dir& d, const std::string& name, const std::string& search_dirs,
                     const std::string& dashv) {
  // The listings go into files that the script prints with cat, so quotes or line breaks in them
  // need no shell quoting.
  d.write(name + ".searchdirs", search_dirs);
  d.write(name + ".dashv", dashv);
  // The patterns look at the whole argument list, so other options may stand around either flag.
  // The text named dashv answers "-###".
  return d.script(name, "case \"$*\" in\n"
                        "  *--print-search-dirs*) cat " + d.path + "/" + name + ".searchdirs ;;\n"
                        "  *-###*) cat " + d.path + "/" + name + ".dashv ;;\n"
                        "esac");
}

TEST(system_includes, libstdcxx_dir) {
  scratch_dir d;
  const std::string& t = d.path;
  const std::string a = k_alias;
  // p1, p2 and p3 all contain include/c++/7, the last choice. p1 and p2 add a 7.5.0 directory that
  // must win over it, directly below the prefix or below the alias.
  make_dirs(t, {"p1/include/c++/7.5.0", "p1/include/c++/7", "p2/" + a + "/include/c++/7.5.0",
                "p2/include/c++/7", "p3/include/c++/7", "sys/p4/include/c++/7", "cfg/c++",
                "kit/lib/gcc/tarq2-elf/5.3.0", "tarq2-elf/include/c++/5.3.0"});
  const std::string silent = fake_gcc(d, "silent", "", "");
  // The directory is one word among other configure options, so its value has to end at the blank
  // before --enable-languages.
  const std::string configured =
      fake_gcc(d, "configured", "", "Configured with: ../configure --with-gxx-include-dir=" + t +
                                        "/cfg/c++ --enable-languages=c,c++\n");
  const std::string kit =
      fake_gcc(d, "kit-g++", "install: " + t + "/kit/lib/gcc/tarq2-elf/5.3.0/\n", "");

  struct dir_case {
    const char* what;
    std::function<void()> setup;
    std::string expected;  // '@' stands for the scratch directory
  };
  // A C++ compile with an installation of version 7.5.0 (directory 7) below the prefix.
  const auto installation = [&](const std::string& prefix) {
    fresh_compile(true);
    opt_cxxlib = CXXLIB_KIND_GNU;
    opt_gxx_name = heap(silent);
    g_gcc_prefix = heap(prefix);
    g_gcc_version = heap("7.5.0");
    g_gcc_version_dir = heap("7");
    g_gcc_target_alias = heap(a);
  };
  const dir_case cases[] = {
      {"GXX_INCLUDE wins, existing or not",
       [&] {
         installation(t + "/p1");
         // Three sources compete: this variable, the gxx_include key and the installation in p1.
         // The variable wins although the test never creates its directory.
         setenv("GXX_INCLUDE", "/imposed/c++", 1);
         pcfg_define("gxx_include", (t + "/p3/include/c++/7").c_str());
       },
       "/imposed/c++"},
      {"the gxx_include key",
       [&] {
         installation(t + "/p1");
         pcfg_define("gxx_include", "/keyed/c++");
       },
       "/keyed/c++"},
      {"prefix/include/c++/<version>", [&] { installation(t + "/p1"); },
       "@/p1/include/c++/7.5.0"},
      {"prefix/<alias>/include/c++/<version>", [&] { installation(t + "/p2"); },
       "@/p2/" + a + "/include/c++/7.5.0"},
      {"prefix/include/c++/<version directory>", [&] { installation(t + "/p3"); },
       "@/p3/include/c++/7"},
      {"the last of them below isysroot",
       [&] {
         // The tree has p4 only below sys, so the directory is found by putting the isysroot path
         // in front of the prefix.
         installation("/p4");
         opt_isysroot = heap(t + "/sys");
       },
       "@/sys/p4/include/c++/7"},
      {"the directory the C++ driver was configured with",
       [&] {
         // The prefix "none" is never created, so the search below it fails and the driver's own
         // listing decides.
         installation(t + "/none");
         opt_gxx_name = heap(configured);
       },
       "@/cfg/c++"},
      {"a soft-core target's headers beside its installation",
       [&] {
         installation(t + "/none");
         opt_gxx_name = heap(kit);
         g_embedded_target_flags = 2;
         // The install path is kit/lib/gcc/tarq2-elf/5.3.0. Five levels up from it is the scratch
         // directory, where tarq2-elf/include/c++/5.3.0 begins.
         g_gcc_version = heap("5.3.0");
         g_gcc_target_alias = heap("tarq2-elf");
       },
       "@/tarq2-elf/include/c++/5.3.0"},
  };
  for (const dir_case& c : cases) {
    c.setup();
    td_libstdcxx_include_dir();
    std::string expected = c.expected;
    if (expected[0] == '@') expected.replace(0, 1, t);
    // Stops the test before a null pointer is turned into a path. The weakly_canonical calls below
    // also accept paths that do not exist, such as /imposed/c++.
    ASSERT_NE(g_gxx_include_dir, nullptr) << c.what;
    // The soft-core directory is reached through "..": compare the directories themselves.
    EXPECT_EQ(std::filesystem::weakly_canonical(g_gxx_include_dir).string(),
              std::filesystem::weakly_canonical(expected).string())
        << c.what << ": " << g_gxx_include_dir;
    // A failed search without an explicit choice switches this option to the compiler's own
    // library, as the Clang environment test shows; an unchanged value means the directory was
    // accepted.
    EXPECT_EQ(opt_cxxlib, CXXLIB_KIND_GNU) << c.what;
  }

  // Nothing found after an explicit choice of the GNU C++ library ends the run. (The death-test
  // child runs in a scratch directory of its own.)
  installation(t + "/none");
  // The kit driver is now combined with version 7.5.0 and the usual alias, while the tree beside
  // the kit has only tarq2-elf with 5.3.0, so this route fails as well.
  g_embedded_target_flags = 2;
  opt_gxx_name = heap(kit);
  g_cxxlib_given = 1;
  EXPECT_EXIT(td_libstdcxx_include_dir(), ::testing::ExitedWithCode(1),
              "error #10417: .* Requires 'C\\+\\+ include files' setting gathered from "
              "'/[^']*/kit-g\\+\\+'\n");
  fresh_compile(false);
}

// The Clang environment keeps its fixed C++ header directory, which this machine lacks: a C++
// compile warns and continues with the compiler's own C++ library, this command included.
TEST(system_includes, clang_environment_falls_back) {
  const char* const fixed = "/usr/include/c++/4.2.1";
  // These are preconditions: on a machine with either directory the search could succeed, and the
  // fallback would not be reached.
  ASSERT_FALSE(is_dir(fixed));
  ASSERT_FALSE(is_dir("/usr/include/g++"));
  fresh_compile(true);
  opt_use_clang_env = 1;
  opt_cxxlib = CXXLIB_KIND_GNU;
  opt_gnudefaultlibs = 1;
  g_gxx_include_dir = heap(fixed);
  g_gcc_prefix = heap("/usr");
  g_gcc_version = heap("4.2.1");
  g_gcc_version_dir = nullptr;
  g_gcc_target_alias = nullptr;
  scratch_dir d;
  make_dirs(d.path, {"own/include/c++/backward", "own/include/c++/ext"});
  g_compiler_include_dir = heap(d.path + "/own/include");
  g_compiler_include_dir2 = nullptr;
  ::testing::internal::CaptureStderr();
  // The missing library is noticed while the list is being built, so the capture has to surround
  // this call.
  const strings list = build_list();
  const std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("warning #10001: could not find directory in which the set of libstdc++ "
                     "include files resides\n"),
            std::string::npos)
      << err;
  EXPECT_NE(err.find("#10047: reverting to Korva libraries and includes\n"), std::string::npos)
      << err;
  EXPECT_EQ(opt_cxxlib, CXXLIB_KIND_MAKER);
  // The fallback leaves the fixed directory in place, so opt_cxxlib and not this pointer tells
  // which library is in use.
  EXPECT_EQ(str(g_gxx_include_dir), fixed);
  // own/include itself is absent because opt_gnudefaultlibs is on, yet its c++ directories are
  // listed.
  EXPECT_EQ(list, expand({"@/own/include/c++", "@/own/include/c++/backward", "@/own/include/c++/ext",
                          "/collected"},
                         d.path));

  // With the GNU C++ library chosen on the command line the run ends instead.
  opt_cxxlib = CXXLIB_KIND_GNU;
  g_cxxlib_given = 1;
  EXPECT_EXIT(td_libstdcxx_include_dir(), ::testing::ExitedWithCode(1),
              "error #10417: .* Requires 'C\\+\\+ include files' setting gathered from 'g\\+\\+'");
  fresh_compile(false);
}

// The directory of a standard header as the machine's g++ resolves it.
std::string gxx_header_dir(const std::string& header) {
  // g++ -M prints a make rule with the headers it used. tr puts each path on a line of its own and
  // grep keeps the one that ends in the header's name: /usr/include/c++/7/vector gives
  // /usr/include/c++/7.
  const std::string path = shell_output("printf '#include <" + header +
                                        ">\\n' | g++ -x c++ -M - | tr -s ' \\\\' '\\n\\n' | "
                                        "grep '/" + header + "$' | head -n 1");
  return path.substr(0, path.rfind('/'));
}

// A file that cannot be opened gives an empty text, so the caller's comparison reports the
// failure.
std::string file_text(const std::string& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// With the settings the discovery takes from the machine's gcc, the C++ list and the target
// directories of the compile (the local one, the C++ root, root/<target> and the target's own
// libstdc++ directory) are all that clang needs beside its own headers.
TEST(system_includes, machine_cxx_list_compiles) {
  fresh_compile(true);
  opt_cxxlib = CXXLIB_KIND_GNU;
  // Has to come first: the header search and the paths built below read the gcc settings it fills
  // in.
  td_setup_gcc_environment();
  td_libstdcxx_include_dir();
  // g++ itself is the reference, so the test needs no fixed path or version.
  EXPECT_EQ(str(g_gxx_include_dir), gxx_header_dir("vector"));

  char* gcc = td_gcc_path();
  const std::string target = take(hu_gcc_configured_target(gcc, nullptr, g_target_word_size));
  du_free(gcc);
  // This text stands for a missing answer, and going on would build directory names from it.
  ASSERT_NE(target, "(null)");
  const std::string target_root = std::string(g_cxx_header_root) + "/" + target;
  // Tries the full version first and then the version directory, the same two forms as in the
  // prefix search, such as 7.5.0 and 7.
  std::string machine = target_root + "/c++/" + g_gcc_version;
  if (!is_dir(machine)) machine = target_root + "/c++/" + str(g_gcc_version_dir);
  EXPECT_TRUE(std::filesystem::exists(machine + "/bits/c++config.h")) << machine;

  argvec collected{};
  for (const std::string& dir : {std::string(g_local_include_dir), std::string(g_cxx_header_root),
                                 target_root, machine}) {
    opt_push_include_dir_if_exists(&collected, dir.c_str(), 1);
  }
  // Only the machine's headers: the compiler's own directories are not part of this check.
  g_compiler_include_dir = nullptr;
  g_compiler_include_dir2 = nullptr;
  g_root_include_dir = nullptr;
  argvec list{};
  td_build_include_list(&collected, &list);

  scratch_dir d;
  // <cmath> puts the order to the test: in libstdc++ it reaches the C library's math.h with
  // #include_next, which looks only in later directories.
  const std::string source = d.write("prog.cpp",
                                     "#include <cmath>\n#include <iostream>\n#include <map>\n"
                                     "int main() {\n"
                                     "  std::map<int, double> roots{{16, std::sqrt(16.0)}};\n"
                                     "  std::cout << \"root of 16: \" << roots[16] << '\\n';\n"
                                     "}\n");
  const std::string object = d.path + "/prog.o";
  const std::string program = d.path + "/prog";
  const std::string resource = shell_output("clang-14 -print-resource-dir") + "/include";
  ASSERT_TRUE(is_dir(resource)) << resource;

  // Calling -cc1 directly keeps the clang driver from adding directories, and the two "-no"
  // options switch off the built-in ones. The headers must then come from the resource directory
  // or from the list under test.
  argvec compile{};
  for (const char* item : {"clang-14", "-cc1", "-emit-obj", "-nostdsysteminc", "-nobuiltininc",
                           "-isystem", resource.c_str()}) {
    av_push(&compile, item, INPUT_KIND_ARG);
  }
  av_append_all(&compile, &list);
  for (const char* item : {"-x", "c++", source.c_str(), "-o", object.c_str()}) {
    av_push(&compile, item, INPUT_KIND_ARG);
  }
  // The log goes to a file so that a failed compile shows clang's messages in the test output.
  const std::string compile_log = d.path + "/compile.log";
  EXPECT_EQ(hu_run_tool_wait("clang-14", &compile, nullptr, compile_log.c_str(), 0), 0)
      << file_text(compile_log);

  argvec link{};
  for (const char* item : {"g++", object.c_str(), "-o", program.c_str()}) {
    av_push(&link, item, INPUT_KIND_ARG);
  }
  EXPECT_EQ(hu_run_tool_wait("g++", &link, nullptr, nullptr, 0), 0);
  argvec run{};
  av_push(&run, program.c_str(), INPUT_KIND_ARG);
  const std::string output = d.path + "/prog.out";
  EXPECT_EQ(hu_run_tool_wait(program.c_str(), &run, output.c_str(), nullptr, 0), 0);
  // The square root of 16.0 is 4.0, which a stream prints as "4" in its default format.
  EXPECT_EQ(file_text(output), "root of 16: 4\n");

  for (argvec* v : {&collected, &list, &compile, &link, &run}) av_free(v);
  fresh_compile(false);
}

}  // namespace
