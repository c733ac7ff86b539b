// An OpenMP program with a device function, compiled by hand-built "-cc1" commands for the host
// and for a spir64 device through the staged adapter.
extern "C" int printf(const char *, ...);

#pragma omp declare target
int twice(int x) { return 2 * x; }
#pragma omp end declare target

int main() {
  int r = 0;
#pragma omp target map(from : r)
  r = twice(21);
  printf("twice %d\n", r);
  return 0;
}
