// The stand-in MSVC libraries (msvc/lib of the staged tree) on the search list of lld-link: what
// the stand-ins of the MSVC linker and of the Clang-based driver in cl mode share.
#pragma once

#include <limits.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

// The folder of the running program's own file; empty when it cannot be read.
inline std::string standin_own_dir() {
  std::vector<char> self(PATH_MAX + 1);
  const ssize_t n = readlink("/proc/self/exe", self.data(), self.size() - 1);
  if (n <= 0) return {};
  std::string path(self.data(), static_cast<size_t>(n));
  path.erase(path.rfind('/'));
  return path;
}

// Appends dir to LIB, the folders that lld-link searches for libraries after its -libpath ones:
// the user's own folders keep their place before it.
inline void standin_append_to_lib(const std::string& dir) {
  const char* lib = std::getenv("LIB");
  const std::string libs = lib != nullptr && *lib != '\0' ? std::string(lib) + ";" : std::string();
  setenv("LIB", (libs + dir).c_str(), 1);
}
