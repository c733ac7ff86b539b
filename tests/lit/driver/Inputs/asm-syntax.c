// An instruction written destination first, whose operands stand the other way round in AT&T
// syntax: built for the destination-first dialect the program prints 42.
#include <stdio.h>

int main(void) {
  int r;
  __asm__("mov %0, 42" : "=r"(r));
  printf("%d\n", r);
  return 0;
}
