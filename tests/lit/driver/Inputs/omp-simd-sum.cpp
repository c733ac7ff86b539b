// A float sum that the vectoriser may reorder only as "omp simd" allows, and no exception.
#include <cstdio>

float a[1024];

__attribute__((noinline)) float sum(int n) {
  float s = 0;
#pragma omp simd reduction(+ : s)
  for (int i = 0; i < n; ++i) s += a[i];
  return s;
}

int main() {
  for (int i = 0; i < 1024; ++i) a[i] = 0.5f;
  std::printf("%g\n", sum(1024));
  return 0;
}
