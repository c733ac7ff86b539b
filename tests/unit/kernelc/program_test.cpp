// Unit tests of kvkc64's file reading for program binaries and SPIR-V, and of the ownership rules
// of program_array.
#include "kvkc64.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

class KernelcReadBinaryFile : public ::testing::Test {
protected:
  void SetUp() override {
    char templ[] = "/tmp/program_test.XXXXXX";
    ASSERT_NE(mkdtemp(templ), nullptr);
    dir_ = templ;
  }
  void TearDown() override {
    for (const auto &f : files_)
      std::remove(f.c_str());
    rmdir(dir_.c_str());
  }
  std::string make(const std::string &name, const std::string &bytes) {
    std::string path = dir_ + "/" + name;
    std::ofstream(path, std::ios::binary) << bytes;
    files_.push_back(path);
    return path;
  }
  std::string dir_;
  std::vector<std::string> files_;
};

} // namespace

TEST_F(KernelcReadBinaryFile, Cases) {
  std::string bytes("KVEMU\0\x01\xff", 8);
  struct Case {
    std::string path;
    read_status_kind status;
    std::string content;
  } cases[] = {
      {make("bin.obj", bytes), READ_STATUS_KIND_OK, bytes},
      {make("empty.obj", ""), READ_STATUS_KIND_OK, ""},
      {dir_ + "/missing.obj", READ_STATUS_KIND_NOT_OPENED, ""},
      {"", READ_STATUS_KIND_NOT_OPENED, ""},
      // A folder opens but cannot be read: an error, not an empty or zero-filled buffer.
      {dir_, READ_STATUS_KIND_FAILED, ""},
  };
  for (const auto &c : cases) {
    std::vector<unsigned char> got;
    std::string why;
    EXPECT_EQ(okc_read_binary_file(c.path, got, why), c.status) << c.path;
    if (c.status == READ_STATUS_KIND_OK) {
      EXPECT_EQ(std::string(got.begin(), got.end()), c.content) << c.path;
    }
    if (c.status == READ_STATUS_KIND_FAILED) {
      EXPECT_FALSE(why.empty()) << c.path;
    }
  }
}

TEST(KernelcProgramArray, MoveHandsOverOwnership) {
  program_array empty;
  EXPECT_FALSE(empty);
  program_array a(new cl_program[3](), 3);
  ASSERT_TRUE(a);
  cl_program *handles = a.handles();
  program_array b(std::move(a));
  EXPECT_FALSE(a);
  EXPECT_EQ(b.handles(), handles);
  EXPECT_EQ(b.count(), 3u);
  program_array c;
  c = std::move(b);
  EXPECT_FALSE(b);
  EXPECT_EQ(c.handles(), handles);
  // Overwriting an owner releases what it held (null handles only: no runtime is asked).
  c = program_array(new cl_program[1](), 1);
  EXPECT_EQ(c.count(), 1u);
}
