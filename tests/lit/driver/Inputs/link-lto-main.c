/*
 * Prints "lto 42" once linked with the add_answer that adds 22.
 */
#include <stdio.h>

int add_answer(int x);

int main(void) {
  printf("lto %d\n", add_answer(20));
  return 0;
}
