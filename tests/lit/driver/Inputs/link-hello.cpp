/*
 * Joins three words with single spaces, using strings, a vector and iostream from the C++ library.
 */
#include <iostream>
#include <string>
#include <vector>

int main() {
  std::vector<std::string> words{"hello", "from", "C++"};
  std::string line;
  for (const std::string& w : words) line += (line.empty() ? "" : " ") + w;
  std::cout << line << '\n';
  return 0;
}
