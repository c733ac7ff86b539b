// Helpers shared by the driver's unit tests: the items of a vector as strings, a private scratch
// directory that is removed with its contents, and the output of a host command.
#pragma once

#include <gtest/gtest.h>

#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "driver.h"
#include "support/argvects.h"
#include "support/text.h"

using strings = std::vector<std::string>;

inline strings items_of(const argvec& v) {
  strings out;
  for (uint32_t i = 0; i < v.count; i++) out.emplace_back(v.items[i]);
  return out;
}

// The scratch directories that live processes made. A death test's child leaves the test body
// through exit(), past the destructors of the body's scratch directories: each directory goes at
// the latest when the process that made it ends, and a forked child that ends leaves its
// parent's directories alone.
class scratch_registry {
 public:
  static scratch_registry& get() {
    static scratch_registry registry;
    return registry;
  }
  void add(const std::string& path) { made_.emplace_back(getpid(), path); }
  void remove(const std::string& path) {
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
    std::erase_if(made_, [&](const auto& entry) { return entry.second == path; });
  }
  ~scratch_registry() {
    std::error_code ignored;
    for (const auto& [pid, path] : made_) {
      if (pid == getpid()) std::filesystem::remove_all(path, ignored);
    }
  }

 private:
  std::vector<std::pair<pid_t, std::string>> made_;
};

struct scratch_dir {
  std::string path;
  scratch_dir() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "kvc-unit-XXXXXX").string();
    if (mkdtemp(tmpl.data()) != nullptr) {
      path = tmpl;
      scratch_registry::get().add(path);
    }
    EXPECT_FALSE(path.empty());
  }
  ~scratch_dir() {
    if (!path.empty()) scratch_registry::get().remove(path);
  }
  scratch_dir(const scratch_dir&) = delete;
  scratch_dir& operator=(const scratch_dir&) = delete;
  // Writes the bytes to a file of the directory and returns its path.
  std::string write(const std::string& name, const std::string& bytes) const {
    const std::string file = path + "/" + name;
    std::ofstream(file, std::ios::binary) << bytes;
    return file;
  }
  // The same, with the file's permission bits set to mode.
  std::string write(const std::string& name, const std::string& bytes, mode_t mode) const {
    const std::string file = write(name, bytes);
    chmod(file.c_str(), mode);
    return file;
  }
  // Writes a shell script that the driver can run as a program and returns its path.
  std::string script(const std::string& name, const std::string& body) const {
    return write(name, "#!/bin/sh\n" + body + "\n", 0755);
  }
};

// Standard output of a host command run by the shell, without its last newline.
inline std::string shell_output(const std::string& command) {
  std::string out;
  if (FILE* p = popen(command.c_str(), "r")) {
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    pclose(p);
  }
  while (!out.empty() && out.back() == '\n') out.pop_back();
  return out;
}

// Unit tests of the driver start it once; a forked child that ends the run removes the temporary
// directory, so death tests run in the thread-safe style that re-executes the test program.
class driver_env : public ::testing::Environment {
 public:
  void SetUp() override {
    drv_start_up("kvc");
    GTEST_FLAG_SET(death_test_style, "threadsafe");
  }
};

inline std::string str(const char* s) { return s != nullptr ? s : "(null)"; }

// The text of a new string, which is freed.
inline std::string take(char* s) {
  std::string r = str(s);
  du_free(s);
  return r;
}
