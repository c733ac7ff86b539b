// A library member that the program does not use: its device function stays out of the image.
#pragma omp declare target
int unused_device(int x) { return x - 1; }
#pragma omp end declare target

int unused_host(int x) { return unused_device(x); }
