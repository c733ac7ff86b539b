// A function called a known number of times, for the profile and coverage tests.
#include <stdio.h>

int triple(int x) { return 3 * x; }

int main(void) {
  int sum = 0;
  for (int i = 0; i < 10; ++i) sum += triple(i);
  printf("sum %d\n", sum);
  return 0;
}
