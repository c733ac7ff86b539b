// Unit tests of the file helpers: the line reader, sizes, removal and new files, the file
// queries and readable files.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "driver/test_helpers.h"
#include "support/files.h"
#include "support/state.h"
#include "support/text.h"

namespace {

// A private directory for the files; errors name the program.
class Files : public ::testing::Test {
 protected:
  void SetUp() override {
    static char name[] = "kvc-cc";
    g_program_name = name;
  }
  std::string file(const std::string& rel, const std::string& content, mode_t mode = 0600) {
    return scratch_.write(rel, content, mode);
  }
  scratch_dir scratch_;
  const std::string dir_ = scratch_.path;
};

TEST_F(Files, ReadLineLosesNoCharacterOfALongLine) {
  const std::string path = file("lines", "abcdefgh\n\nxy\nlast");
  FILE* f = std::fopen(path.c_str(), "r");
  char buf[4];
  std::string line;
  std::vector<std::string> lines;
  std::vector<int> results;
  for (;;) {
    std::strcpy(buf, "");
    const int r = du_read_line(f, buf, sizeof buf);
    results.push_back(r);
    line += buf;
    if (r == '\n' || r == EOF) {
      lines.push_back(line);
      line.clear();
    }
    if (r == EOF) break;
  }
  std::fclose(f);
  EXPECT_EQ(lines, (std::vector<std::string>{"abcdefgh", "", "xy", "last"}));
  EXPECT_EQ(results, (std::vector<int>{'d', 'g', '\n', '\n', '\n', 't', EOF}));
}

TEST_F(Files, ReadLineLeavesTheBufferOnAnEmptyLine) {
  const std::string path = file("empty", "\n");
  FILE* f = std::fopen(path.c_str(), "r");
  char buf[8] = "keep";
  EXPECT_EQ(du_read_line(f, buf, sizeof buf), '\n');
  EXPECT_STREQ(buf, "keep");
  EXPECT_EQ(du_read_line(f, buf, sizeof buf), EOF);
  std::fclose(f);
}

TEST_F(Files, FilesAndRemoval) {
  const std::string path = file("five", "12345");
  EXPECT_EQ(du_file_size(path.c_str()), 5);
  du_remove_file(path.c_str());
  EXPECT_EQ(du_file_size(path.c_str()), -1);
  testing::internal::CaptureStderr();
  du_remove_file(path.c_str());  // missing: nothing to say
  // A regular file that its file system refuses to remove, even to root.
  du_remove_file("/proc/self/status");
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "kvc-cc: error #10442: Could not remove '/proc/self/status'\n");

  // A new file is never one that is already there, nor the target of a planted link.
  const std::string target = file("target", "keep");
  const std::string link = dir_ + "/planted";
  ASSERT_EQ(symlink(target.c_str(), link.c_str()), 0);
  EXPECT_EQ(du_create_new_file(link.c_str()), nullptr);
  EXPECT_EQ(du_create_new_file(target.c_str()), nullptr);
  EXPECT_EQ(du_file_size(target.c_str()), 4);
  FILE* f = du_create_new_file((dir_ + "/fresh").c_str());
  ASSERT_NE(f, nullptr);
  std::fclose(f);
  struct stat st;
  ASSERT_EQ(stat((dir_ + "/fresh").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
}

// Only a regular file or a symbolic link goes, the link and not what it points to; a FIFO is
// never opened (that would wait for a writer), and a directory or a FIFO stays, silently.
TEST_F(Files, RemovalTakesOnlyRegularFilesAndLinks) {
  const std::string target = file("target", "keep");
  const std::string link = dir_ + "/link";
  const std::string dangling = dir_ + "/dangling";
  const std::string fifo = dir_ + "/fifo";
  const std::string empty_dir = dir_ + "/empty";
  ASSERT_EQ(symlink(target.c_str(), link.c_str()), 0);
  ASSERT_EQ(symlink((dir_ + "/none").c_str(), dangling.c_str()), 0);
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  // A writer is held open, so that a removal that did open the FIFO would go on, not hang.
  const int writer = open(fifo.c_str(), O_RDWR | O_NONBLOCK);
  ASSERT_GE(writer, 0);
  ASSERT_EQ(mkdir(empty_dir.c_str(), 0700), 0);
  struct Case {
    std::string path;
    bool removed;
  };
  const Case cases[] = {
      {link, true}, {dangling, true}, {fifo, false}, {empty_dir, false}, {file("plain", "x"), true}};
  testing::internal::CaptureStderr();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    du_remove_file(c.path.c_str());
    struct stat st;
    EXPECT_EQ(lstat(c.path.c_str(), &st) != 0, c.removed);
  }
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(du_file_size(target.c_str()), 4);
  close(writer);
}

TEST_F(Files, SameFileMeansSameDeviceAndInode) {
  const std::string a = file("a.c", "x");
  const std::string b = file("b.c", "x");
  ASSERT_EQ(link(a.c_str(), (dir_ + "/hard.c").c_str()), 0);
  ASSERT_EQ(symlink(a.c_str(), (dir_ + "/soft.c").c_str()), 0);
  struct Case {
    std::string first;
    std::string second;
    int same;
  };
  const Case cases[] = {
      {a, a, 1},
      {a, dir_ + "/./a.c", 1},
      {a, dir_ + "/hard.c", 1},
      {dir_ + "/soft.c", a, 1},
      {a, b, 0},                       // same contents, another file
      {a, dir_ + "/missing.c", 0},     // a name that does not exist is no file
      {dir_ + "/missing.c", dir_ + "/missing.c", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.first + " " + c.second);
    EXPECT_EQ(hu_same_file(c.first.c_str(), c.second.c_str()), c.same);
  }
  EXPECT_EQ(hu_same_file(nullptr, a.c_str()), 0);
}

TEST_F(Files, FileQueries) {
  const std::string plain = file("plain", "abc", 0600);
  const std::string exe = file("exe", "#!/bin/sh\n", 0700);
  EXPECT_EQ(hu_is_directory((dir_ + "///").c_str()), 1);
  EXPECT_EQ(hu_is_directory("/"), 1);
  EXPECT_EQ(hu_is_directory(plain.c_str()), 0);
  EXPECT_EQ(hu_is_directory(nullptr), 0);
  EXPECT_EQ(hu_is_owner_writable((dir_ + "/").c_str()), 1);
  EXPECT_EQ(hu_is_owner_writable("///"), 0);  // nothing left after the separators
  EXPECT_EQ(hu_is_owner_executable(plain.c_str()), 0);
  EXPECT_EQ(hu_is_owner_executable(exe.c_str()), 1);
  EXPECT_EQ(hu_is_executable_file(exe.c_str()), 1);
  EXPECT_EQ(hu_is_executable_file(dir_.c_str()), 0);
}

// "Readable" opens without waiting for anything; what the driver reads itself must be a regular
// file: a directory opens on Linux, and a FIFO without a writer would block the read forever.
// Whether a file is regular never depends on whether it can be read.
TEST_F(Files, ReadableAndReadFiles) {
  const std::string fifo = dir_ + "/fifo";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  struct Case {
    std::string path;
    int readable;
    int readable_file;
    int regular;
    const char* text;  // hu_read_file's result
  };
  const Case cases[] = {
      {file("plain", "abc"), 1, 1, 1, "abc"},
      {file("empty", ""), 1, 1, 1, ""},
      {dir_, 1, 0, 0, "(null)"},
      {fifo, 1, 0, 0, "(null)"},
      {"/dev/null", 1, 0, 0, "(null)"},
      {dir_ + "/none", 0, 0, 0, "(null)"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(hu_is_readable(c.path.c_str()), c.readable) << c.path;
    EXPECT_EQ(hu_is_readable_file(c.path.c_str()), c.readable_file) << c.path;
    EXPECT_EQ(hu_is_regular_file(c.path.c_str()), c.regular) << c.path;
    EXPECT_EQ(take(hu_read_file(c.path.c_str())), c.text) << c.path;
  }
  EXPECT_EQ(hu_is_regular_file(file("write-only", "abc", 0200).c_str()), 1);
  EXPECT_EQ(hu_is_readable(nullptr), 0);
  EXPECT_EQ(hu_is_readable_file(nullptr), 0);
  EXPECT_EQ(hu_is_regular_file(nullptr), 0);
}

}  // namespace
