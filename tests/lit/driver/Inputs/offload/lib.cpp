// Two functions the device code of the program can call.
#pragma omp declare target
int twice(int x) { return 2 * x; }
int square(int x) { return x * x; }
#pragma omp end declare target
