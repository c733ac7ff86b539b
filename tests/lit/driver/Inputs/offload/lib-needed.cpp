// A library member whose host function the program calls: its device function must reach the
// device image, though no device code of the program calls it.
#pragma omp declare target
int triple(int x) { return 3 * x; }
#pragma omp end declare target

int run_triple(int x) {
  int r = 0;
#pragma omp target map(from: r)
  r = triple(x);
  return r;
}
