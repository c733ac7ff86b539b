/*
 * Counts the threads of a parallel region: each adds one to its private copy, and the reduction
 * sums them.
 */
#include <omp.h>
#include <stdio.h>

int main(void) {
  int threads = 0;
#pragma omp parallel reduction(+ : threads)
  threads += 1;
  printf("threads %d\n", threads);
  return 0;
}
