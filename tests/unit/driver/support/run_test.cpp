// The command runner's quoting, signal names and temporary names, job-slot counts, and round
// trips of awkward arguments through the argument files of the real gcc and clang.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "driver.h"
#include "support/argvects.h"
#include "support/jobs.h"
#include "support/run.h"
#include "support/temp.h"
#include "support/text.h"

namespace {

// Runs drv_start_up once the test program begins its run and before the first test. The name given
// here matters later: temp_names expects every temporary name it checks to start with "run_test".
class driver_env : public ::testing::Environment {
 public:
  void SetUp() override { drv_start_up("run_test"); }
};
// The initialiser runs before main, so the environment is registered before googletest starts the
// tests. Googletest takes ownership of the object, so it must not be deleted here.
const auto* g_env = ::testing::AddGlobalTestEnvironment(new driver_env);

// Copies the heap text into a std::string and frees it at once, so that the table below can
// compare by value without leaking.
std::string quoted(const char* text, int force, run_flags flags) {
  char* q = hu_quote_arg(text, force, flags);
  std::string s = q;
  du_free(q);
  return s;
}

// lstat looks at the name itself, so a link counts as existing even when its target does not.
bool exists(const std::string& path) {
  struct stat st;
  return lstat(path.c_str(), &st) == 0;
}

TEST(run, quote_arg) {
  struct test_case {
    const char* text;
    int force;
    run_flags flags;
    const char* expected;
  };
  const run_flags win = RUN_FLAG_WINDOWS_READER;
  const test_case cases[] = {
      {"plain", 0, 0, "plain"},
      {"plain", 1, 0, "\"plain\""},
      {"a b", 0, 0, "\"a b\""},
      {"a\tb", 0, 0, "\"a\tb\""},
      {"a\nb\rc", 0, 0, "\"a\nb\rc\""},
      {"say \"hi\"", 0, RUN_FLAG_ESCAPE_QUOTES, "\"say \\\"hi\\\"\""},
      {"q\"x", 0, 0, "\"q\\\"x\""},
      {"it's", 0, 0, "\"it's\""},
      {"back\\slash", 0, 0, "\"back\\\\slash\""},
      {"trail\\", 1, 0, "\"trail\\\\\""},
      {"", 0, 0, ""},
      {"", 1, 0, "\"\""},
      {"", 1, win, "\"\""},
      // Windows rules: only backslashes in front of a double quote are doubled.
      {"back\\slash", 0, win, "back\\slash"},
      {"back\\slash", 1, win, "\"back\\slash\""},
      {"a b\\", 0, win, "\"a b\\\\\""},
      {"x\\\\\"y", 0, win, "\"x\\\\\\\\\\\"y\""},
      {"it's", 0, win, "it's"},
      {"a\tb", 0, win, "\"a\tb\""},
  };
  for (const test_case& c : cases) {
    EXPECT_EQ(quoted(c.text, c.force, c.flags), c.expected) << c.text;
  }
}

TEST(run, signal_names_follow_linux_numbers) {
  // The numbers are written out instead of using the SIG macros, which pins the Linux numbering.
  // Zero stands for a process that no signal ended. 16 and 30 lie between known numbers and still
  // take the fallback text with the number in it, as does 40 above them.
  const std::pair<int, const char*> cases[] = {
      {0, "natural death"},
      {1, "hangup"},
      {2, "interrupt"},
      {6, "IOT instruction"},
      {7, "bus error"},
      {9, "kill signal"},
      {10, "user defined signal 1"},
      {11, "segmentation violation"},
      {12, "user defined signal 2"},
      {15, "terminate signal"},
      {16, "unknown signal(16)"},
      {17, "child termination signal"},
      {19, "stop signal"},
      {20, "tty stop signal"},
      {29, "I/O possible signal"},
      {30, "unknown signal(30)"},
      {31, "bad argument to system call"},
      {40, "unknown signal(40)"},
  };
  for (const auto& [sig, name] : cases) EXPECT_EQ(hu_signal_name(sig), name) << sig;
}

TEST(run, temp_names) {
  char* a = hu_temp_name("obj");
  char* b = hu_temp_name("obj");
  char* c = hu_temp_name("x.c");
  EXPECT_STRNE(a, b);
  // Only a name is handed out; no file is created for it yet.
  EXPECT_FALSE(exists(a));
  EXPECT_FALSE(exists(b));
  const std::string dir = hu_temp_dir();
  const std::string sa = a;
  const std::string sc = c;
  // "obj" lands directly behind the program name, with the six varying characters after it. "x.c"
  // goes to the very end instead, so that the name keeps its suffix: "/run_test", six characters,
  // then "x.c", which is 18 characters after the directory.
  EXPECT_EQ(sa.rfind(dir + "/run_testobj", 0), 0u) << sa;
  EXPECT_EQ(sa.size(), dir.size() + std::string("/run_testobj").size() + 6);
  EXPECT_EQ(sc.rfind(dir + "/run_test", 0), 0u) << sc;
  EXPECT_EQ(sc.substr(sc.size() - 3), "x.c");
  EXPECT_EQ(sc.size(), dir.size() + std::string("/run_test").size() + 6 + 3);
  struct stat st;
  ASSERT_EQ(lstat(dir.c_str(), &st), 0);
  EXPECT_TRUE(S_ISDIR(st.st_mode));
  // The mask keeps the set-id and sticky bits as well as the permissions, so the directory must be
  // open to its owner and carry nothing else.
  EXPECT_EQ(st.st_mode & 07777, 0700u);
  du_free(a);
  du_free(b);
  du_free(c);
}

// A temporary is created for the user alone, and a link planted under its name is not followed.
TEST(run, private_files_never_follow_a_link) {
  const std::string dir = hu_temp_dir();
  const std::string fresh = dir + "/fresh.arg";
  std::FILE* f = hu_fopen_private(fresh.c_str(), "wb+");
  ASSERT_NE(f, nullptr);
  std::fclose(f);
  struct stat st;
  ASSERT_EQ(lstat(fresh.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0600u);

  const std::string target = dir + "/target";
  const std::string planted = dir + "/planted.arg";
  std::FILE* t = std::fopen(target.c_str(), "w");
  ASSERT_NE(t, nullptr);
  std::fputs("keep", t);
  std::fclose(t);
  ASSERT_EQ(symlink(target.c_str(), planted.c_str()), 0);
  // Mode "w" would normally cut the file behind the link to zero bytes. The open has to fail, and
  // the size check below proves that the four bytes of "keep" survived.
  EXPECT_EQ(hu_fopen_private(planted.c_str(), "w"), nullptr);
  ASSERT_EQ(lstat(target.c_str(), &st), 0);
  EXPECT_EQ(st.st_size, 4);
  // unlink removes a link and not what it points to, so the target needs its own entry in the
  // list.
  for (const std::string& p : {fresh, target, planted}) unlink(p.c_str());
}

TEST(run, slot_counts) {
  hu_set_slot_count(3);
  EXPECT_EQ(g_slot_count, 3);
  // Counts outside the range are ignored and leave the old value of 3 in place; 512 is refused
  // here while 511 is accepted further down.
  for (int n : {0, 512, -1, 1000}) {
    hu_set_slot_count(n);
    EXPECT_EQ(g_slot_count, 3) << n;
  }
  // Slots are numbered from 0. With a count of 3, marking 0 and 1 leaves slot 2, and marking that
  // one too leaves none, which is reported as -1.
  hu_slot_mark_active(0);
  hu_slot_mark_active(1);
  EXPECT_EQ(hu_find_free_slot(), 2);
  hu_slot_mark_active(2);
  EXPECT_EQ(hu_find_free_slot(), -1);
  hu_set_slot_count(0);  // keeps the count, frees the slots
  EXPECT_EQ(hu_find_free_slot(), 0);
  hu_set_slot_count(511);
  EXPECT_EQ(g_slot_count, 511);
  // Marks slots 0 to 509, so that just the last of the 511, number 510, is free. This makes the
  // search run to the end of the range.
  for (int i = 0; i < 510; ++i) hu_slot_mark_active(i);
  EXPECT_EQ(hu_find_free_slot(), 510);
  hu_set_slot_count(1);
  EXPECT_EQ(hu_find_free_slot(), 0);
  // The call to hu_set_slot_count has just freed the slots, so there is nothing to wait for and
  // the result is 0.
  EXPECT_EQ(hu_wait_all_slots(), 0);
  // The count is process-wide; raising it again keeps a later test from running with a single
  // slot.
  hu_set_slot_count(HU_MAX_SLOTS - 1);
}

// File names with every character that argument-file readers treat specially, line ends
// included, must reach gcc and clang exactly: the compile finds the source and writes the
// object under the awkward name.
TEST(run, argument_files_round_trip_through_gcc_and_clang) {
  // mkdtemp overwrites the six X characters in place, so this has to be a writable array and not a
  // pointer to a literal.
  char tmpl[] = "/tmp/run_test.XXXXXX";
  ASSERT_NE(mkdtemp(tmpl), nullptr);
  const std::string dir = tmpl;
  const std::string src = dir + "/in \"q\" 'a' \\b\t\r\nx.c";
  {
    std::FILE* f = std::fopen(src.c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fputs("int kvc_round_trip(void) { return 1; }\n", f);
    std::fclose(f);
  }
  // The name holds a backslash directly before a newline, which a reader could take for a line
  // continuation, and ends in a backslash, which could swallow a closing quote.
  const std::string obj = dir + "/o u\"t' \\\n\\";
  struct reader {
    const char* program;
    run_flags flags;
  };
  const reader readers[] = {
      {"gcc", RUN_FLAG_ARGFILE_PLAIN},
      {"gcc", RUN_FLAG_ARGFILE_QUOTE_SPACED | RUN_FLAG_NO_BOM},
      {"gcc", RUN_FLAG_ARGFILE_QUOTE_ALL | RUN_FLAG_NO_BOM},
      {"clang-14", RUN_FLAG_ARGFILE_PLAIN},
      {"clang-14", RUN_FLAG_ARGFILE_QUOTE_SPACED | RUN_FLAG_NO_BOM},
      {"clang-14", RUN_FLAG_ARGFILE_QUOTE_ALL | RUN_FLAG_NO_BOM},
      {"clang-14", RUN_FLAG_ARGFILE_QUOTE_ALL | RUN_FLAG_BOM_UTF8 | RUN_FLAG_SPACE_SEPARATED |
                       RUN_FLAG_ESCAPE_QUOTES},
  };
  g_echo_mode = ECHO_MODE_KIND_RUN;
  for (const reader& r : readers) {
    // Removes the object of the previous round; otherwise the existence check below could pass on
    // a stale file. In the first round there is nothing to remove and the failure is ignored.
    unlink(obj.c_str());
    argvec cmd{};
    // The program name is also the first item of the command, ahead of its arguments.
    av_push(&cmd, r.program, INPUT_KIND_DRIVER_OPTION);
    av_push(&cmd, "-c", INPUT_KIND_DRIVER_OPTION);
    av_push(&cmd, src.c_str(), INPUT_KIND_OTHER_FILE);
    av_push(&cmd, "-o", INPUT_KIND_DRIVER_OPTION);
    av_push(&cmd, obj.c_str(), INPUT_KIND_OTHER_FILE);
    EXPECT_EQ(hu_run_tool_wait(r.program, &cmd, nullptr, nullptr, r.flags), 0)
        << r.program << " flags " << r.flags;
    EXPECT_TRUE(exists(obj)) << r.program << " flags " << r.flags;
    av_free(&cmd);
  }
  // rmdir only removes an empty directory, so both files have to go first.
  unlink(obj.c_str());
  unlink(src.c_str());
  rmdir(dir.c_str());
}

}  // namespace
