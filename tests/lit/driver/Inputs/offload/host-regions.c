// Target constructs of each kind that the host code hands to the offload runtime: with no
// device every region runs on the host, so the answers are the host's.
#include <omp.h>
#include <stdio.h>

#define N 100

int main(void) {
  int a[N], sum = 0, teams_sum = 0, last = 0, initial = 0;
  for (int i = 0; i < N; ++i) a[i] = i;
#pragma omp target map(tofrom: sum) map(to: a)
  for (int i = 0; i < N; ++i) sum += a[i];
#pragma omp target teams distribute parallel for reduction(+: teams_sum) map(to: a)
  for (int i = 0; i < N; ++i) teams_sum += a[i];
#pragma omp target data map(tofrom: a)
  {
#pragma omp target
    for (int i = 0; i < N; ++i) a[i] *= 2;
#pragma omp target update from(a)
  }
#pragma omp target enter data map(to: a)
#pragma omp target map(from: last, initial) nowait
  {
    last = a[N - 1];
    initial = omp_is_initial_device();
  }
#pragma omp taskwait
#pragma omp target exit data map(release: a)
  printf("sum %d, teams %d, last %d, on the host %d\n", sum, teams_sum, last, initial);
  return 0;
}
