/*
 * Maps each word to the ascending positions where it occurs: "a b a" gives a 0, 2 and b 1.
 */
#include <map>
#include <string>
#include <vector>
std::map<std::string, std::vector<int>> index_words(const std::vector<std::string> &words) {
  std::map<std::string, std::vector<int>> m;
  for (int i = 0; i < (int)words.size(); i++)
    m[words[i]].push_back(i);
  return m;
}
