// Start objects of a Linux link: the "-B" and fixed start-file directories, the lookups in the
// GNU driver's own link line (on the line this machine's gcc prints), and the loader globs.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <sstream>
#include <string>

#include "commands/start_objects.h"
#include "driver/command_checks.h"
#include "driver/settings_fixture.h"
#include "driver/test_helpers.h"
#include "options/options.h"
#include "support/text.h"
#include "toolchain/gcc_toolchain.h"
#include "toolchain/setup.h"

namespace {

const auto* g_env = ::testing::AddGlobalTestEnvironment(new driver_env);

void make_dirs(const std::string& path) {
  std::string part;
  std::istringstream in(path);
  for (std::string piece; std::getline(in, piece, '/');) {
    part += piece + "/";
    mkdir(part.c_str(), 0755);
  }
}

std::string put(const scratch_dir& d, const std::string& sub, const std::string& name) {
  make_dirs(d.path + "/" + sub);
  return d.write(sub.empty() ? name : sub + "/" + name, "");
}

void crt_pass() {
  fresh_command_pass();
  g_gcc_dashv_line = nullptr;
  g_crt_dir_fixed = 0;
  av_free(&opt_B);
}

TEST(start_objects, b_directories_win) {
  scratch_dir b1, b2, fixed;
  crt_pass();
  const std::string lib64 = put(b2, "lib64", "crt1.o");
  put(b2, "usr/lib", "crt1.o");
  put(fixed, "", "crt1.o");
  av_push(&opt_B, b1.path.c_str(), INPUT_KIND_DRIVER_OPTION);
  av_push(&opt_B, b2.path.c_str(), INPUT_KIND_DRIVER_OPTION);
  g_crt_dir = du_strdup(fixed.path.c_str());
  g_crt_dir_fixed = 1;
  // Before any toolchain directory, and "lib64" before "usr/lib" on a 64-bit target.
  EXPECT_EQ(take(td_find_crt_object("/nowhere", "crt1.o", 1)), lib64);
  av_free(&opt_B);
  // The fixed directory is next.
  EXPECT_EQ(take(td_find_crt_object("/nowhere", "crt1.o", 1)), fixed.path + "/crt1.o");
}

TEST(start_objects, fixed_directory_variants) {
  struct variant_case {
    word_size_kind word_size;
    const char* sub;
    bool found;
  };
  const variant_case cases[] = {
      {WORD_SIZE_KIND_64, "lib64", true},  {WORD_SIZE_KIND_64, "usr/lib64",
       true}, {WORD_SIZE_KIND_64, "lib", true},    {WORD_SIZE_KIND_64, "usr/lib", true},
      {WORD_SIZE_KIND_32, "lib32", true},  {WORD_SIZE_KIND_32, "usr/lib32",
       true}, {WORD_SIZE_KIND_64, "lib32", false}, {WORD_SIZE_KIND_32, "lib64", false},
  };
  for (const variant_case& c : cases) {
    scratch_dir fixed;
    crt_pass();
    opt_i_no_use_gcc = 0;
    g_target_word_size = c.word_size;
    const std::string path = put(fixed, c.sub, "crti.o");
    g_crt_dir = du_strdup(fixed.path.c_str());
    g_crt_dir_fixed = 1;
    EXPECT_EQ(take(td_find_crt_object("/nowhere", "crti.o", 1)), c.found ? path : "(null)")
        << c.word_size << " " << c.sub;
  }
  // Names that are not start objects skip the "-B" and fixed directories.
  scratch_dir fixed;
  crt_pass();
  opt_i_no_use_gcc = 0;
  put(fixed, "", "init.o");
  g_crt_dir = du_strdup(fixed.path.c_str());
  g_crt_dir_fixed = 1;
  EXPECT_EQ(take(td_find_crt_object("/nowhere", "init.o", 1)), "(null)");
  EXPECT_EQ(take(td_find_crt_object(fixed.path.c_str(), "init.o", 1)), fixed.path + "/init.o");
}

// gcc's own link line for a program, as the dynamic-linker probe captures it.
std::string gcc_link_line(const char* extra) {
  scratch_dir d;
  const std::string src = d.write("x.c", "int main(void){return 0;}\n");
  const std::string out = shell_output("env -u LIBRARY_PATH gcc -### " + std::string(extra) + " " +
                                       src + " -nodefaultlibs 2>&1 | grep collect2");
  return out + "\n";
}

// The start and end objects of the line, in order.
strings line_objects(const std::string& line) { return gcc_line_start_end_objects(line); }

std::string dir_of(const std::string& path) { return path.substr(0, path.rfind('/') + 1); }

TEST(start_objects, lookups_on_gcc_link_line) {
  struct line_case {
    const char* extra;
    strings names;
  };
  const line_case cases[] = {
      {"", {"crt1.o", "crti.o", "crtbegin.o", "crtend.o", "crtn.o"}},
      {"-static", {"crt1.o", "crti.o", "crtbeginT.o", "crtend.o", "crtn.o"}},
      {"-shared", {"crti.o", "crtbegin.o", "crtend.o", "crtn.o"}},
  };
  for (const line_case& c : cases) {
    crt_pass();
    const std::string line = gcc_link_line(c.extra);
    const strings objects = line_objects(line);
    ASSERT_EQ(objects.size(), c.names.size()) << line;
    g_gcc_dashv_line = du_strdup(line.c_str());
    for (size_t i = 0; i < objects.size(); ++i) {
      EXPECT_EQ(take(td_find_in_gnu_link_line(dir_of(objects[i]).c_str(), c.names[i].c_str())),
                objects[i])
          << c.extra << " " << c.names[i];
    }
    // Every object is used up: a failing lookup leaves the line as it is.
    const std::string rest = g_gcc_dashv_line;
    EXPECT_EQ(take(td_find_in_gnu_link_line(dir_of(objects[0]).c_str(), c.names[0].c_str())), "(null)");
    EXPECT_EQ(std::string(g_gcc_dashv_line), rest);
  }
}

TEST(start_objects, lookup_through_the_gnu_driver) {
  // With the GNU driver in use, crt1.o is found where gcc's library directories hold it, and
  // the probe's captured line names the variant gcc itself links (Scrt1.o on a PIE default).
  crt_pass();
  const std::string line = gcc_link_line("");
  const strings objects = line_objects(line);
  ASSERT_FALSE(objects.empty());
  g_gcc_dashv_line = du_strdup(line.c_str());
  EXPECT_EQ(take(td_find_crt_object(g_crt_dir, "crt1.o", 1)), objects[0]);
  EXPECT_EQ(take(td_find_crt_object(g_crt_dir, "crti.o", 1)), objects[1]);
  // Without the search flag the line is not read: the plain file gcc's directory holds.
  const std::string dir = dir_of(objects[1]);
  EXPECT_EQ(take(td_find_crt_object(g_crt_dir, "crtn.o", 0)), dir + "crtn.o");
}

TEST(start_objects, line_lookup_edges) {
  crt_pass();
  // Quoted items, items that are no objects, and another stem in the same directory.
  g_gcc_dashv_line = du_strdup(
      "-plugin /d/liblto.so -L/d/ \"/d/crtbeginS.o\" /d/x.o /d/crtfastmath.o /d/crtend_x.o\n");
  EXPECT_EQ(take(td_find_in_gnu_link_line("/d/", "crtend.o")), "/d/crtend_x.o");
  g_gcc_dashv_line = du_strdup(
      "-plugin /d/liblto.so -L/d/ \"/d/crtbeginS.o\" /d/x.o /d/crtfastmath.o /d/crtend_x.o\n");
  EXPECT_EQ(take(td_find_in_gnu_link_line("/d/", "crtbegin.o")), "/d/crtbeginS.o");
  EXPECT_EQ(take(td_find_in_gnu_link_line("/d/", "crtn.o")), "(null)");
  // Backslashes of the directory are read as slashes.
  g_gcc_dashv_line = du_strdup(" /d/e/crti.o\n");
  EXPECT_EQ(take(td_find_in_gnu_link_line("\\d\\e\\", "crti.o")), "/d/e/crti.o");
  // A directory longer than the lookup takes is not found.
  const std::string long_dir = "/" + std::string(4095, 'd');
  g_gcc_dashv_line = du_strdup((" " + long_dir + "/crti.o\n").c_str());
  EXPECT_EQ(take(td_find_in_gnu_link_line(long_dir.c_str(), "crti.o")), "(null)");
  // At the limit it is still read.
  const std::string limit_dir = "/" + std::string(4094, 'd');
  g_gcc_dashv_line = du_strdup((" " + limit_dir + "/crti.o\n").c_str());
  EXPECT_EQ(take(td_find_in_gnu_link_line(limit_dir.c_str(), "crti.o")), limit_dir + "/crti.o");
  g_gcc_dashv_line = nullptr;
}

TEST(start_objects, loader_directory_and_emitters) {
  crt_pass();
  opt_i_no_use_gcc = 0;
  EXPECT_EQ(take(td_crt_dir("ld-linux-x86-64.so.2")), "/lib64");
  g_target_word_size = WORD_SIZE_KIND_32;
  EXPECT_EQ(take(td_crt_dir("ld-linux.so.2")), "/lib");

  scratch_dir d;
  d.write("ld-linux-a.so.2", "");
  d.write("ld-linux-x86-64.so.2", "");
  d.write("ld-linux.so.2", "");
  EXPECT_EQ(take(td_find_dynamic_linker_glob(d.path.c_str())), d.path + "/ld-linux-x86-64.so.2");

  EXPECT_EQ(built([](argvec* cmd) {
              td_push_library_path_list(cmd, "/a::/b");
              td_push_library_path_list(cmd, nullptr);
              td_push_existing_lib_dir(cmd, "/nonexistent-dir");
              td_push_existing_lib_dir(cmd, "/");
              td_push_lib_by_filename(cmd, "libx.a");
            }),
            (strings{"-L/a", "-L/b", "-L/", "-l:libx.a"}));
}

}  // namespace
