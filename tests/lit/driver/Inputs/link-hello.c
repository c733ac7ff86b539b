/*
 * Prints one fixed line; puts is all it needs from the C library.
 */
#include <stdio.h>

int main(void) {
  puts("hello from a linked program");
  return 0;
}
