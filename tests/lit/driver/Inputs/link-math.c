/*
 * Prints the cube root of its first argument; without one, 27 gives 3.0.
 */
#include <math.h>
#include <stdio.h>
#include <stdlib.h>

int main(int argc, char** argv) {
  printf("cbrt %.1f\n", cbrt(atof(argc > 1 ? argv[1] : "27")));
  return 0;
}
