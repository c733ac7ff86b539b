/*
 * Prints 42 for 14 through run_triple, which lib-needed.cpp defines around a target region.
 */
#include <cstdio>

int run_triple(int x);

int main() {
  std::printf("triple 14 = %d\n", run_triple(14));
  return 0;
}
