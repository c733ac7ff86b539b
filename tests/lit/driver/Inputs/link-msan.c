/* Branches on a heap value that was never written: the memory sanitizer reports it. */
#include <stdio.h>
#include <stdlib.h>

int main(int argc, char **argv) {
  int *p = malloc(4 * sizeof *p);
  (void)argv;
  if (p[argc & 3])
    puts("set");
  else
    puts("clear");
  free(p);
  return 0;
}
