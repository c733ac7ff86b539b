/*
 * Prints 42 and 49 through two declare-target functions that lib.cpp defines.
 */
#include <cstdio>

#pragma omp declare target
int twice(int x);
int square(int x);
#pragma omp end declare target

int main() {
  std::printf("twice 21 = %d, square 7 = %d\n", twice(21), square(7));
  return 0;
}
