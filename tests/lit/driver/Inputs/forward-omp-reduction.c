/* An OpenMP program: each thread adds one, and a loop's sum is shared out among them. */
#include <stdio.h>

int main(void) {
  int threads = 0;
  long sum = 0;
#pragma omp parallel reduction(+ : threads)
  threads += 1;
#pragma omp parallel for reduction(+ : sum)
  for (int i = 1; i <= 1000; ++i) sum += i;
  printf("threads %d sum %ld\n", threads, sum);
  return 0;
}
