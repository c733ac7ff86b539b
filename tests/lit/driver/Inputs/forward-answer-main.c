/* Calls a function of a library. */
#include <stdio.h>

int answer(int x);

int main(void) {
  printf("%d\n", answer(20));
  return 0;
}
