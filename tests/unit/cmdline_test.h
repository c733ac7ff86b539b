// Helpers shared by the command-line, link-helper and input tests: the items of a vector as
// strings, and a private scratch directory that is removed with its contents.
#pragma once

#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/argvects.h"

using strings = std::vector<std::string>;

inline strings items_of(const argvec& v) {
  strings out;
  for (uint32_t i = 0; i < v.count; i++) out.emplace_back(v.items[i]);
  return out;
}

struct scratch_dir {
  std::string path;
  scratch_dir() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "kvc-unit-XXXXXX").string();
    if (mkdtemp(tmpl.data()) != nullptr) path = tmpl;
    EXPECT_FALSE(path.empty());
  }
  ~scratch_dir() {
    std::error_code ignored;
    if (!path.empty()) std::filesystem::remove_all(path, ignored);
  }
  scratch_dir(const scratch_dir&) = delete;
  scratch_dir& operator=(const scratch_dir&) = delete;
  // Writes the bytes to a file of the directory and returns its path.
  std::string write(const std::string& name, const std::string& bytes) const {
    const std::string file = path + "/" + name;
    std::ofstream(file, std::ios::binary) << bytes;
    return file;
  }
};
