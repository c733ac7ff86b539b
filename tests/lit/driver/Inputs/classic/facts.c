/* A program whose output shows what a classic compile asked of the code: the size of an
   enumeration, the packing of a structure and whether signed overflow wraps. */
#include <limits.h>
#include <stdio.h>

enum colour { RED, GREEN };

struct mixed {
  char c;
  int i;
};

static int grows(int x) { return x + 1 > x; }

int main(void) {
  volatile int max = INT_MAX;
  printf("enum %zu, struct %zu, overflow %s\n", sizeof(enum colour), sizeof(struct mixed),
         grows(max) ? "ignored" : "wraps");
  return 0;
}
