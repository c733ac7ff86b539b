/*
 * Prints "6 12" from the inline twice and from four_times in user.c.
 */
#include <stdio.h>

#include "twice.h"

int four_times(int x);

int main(void) {
  printf("%d %d\n", twice(3), four_times(3));
  return 0;
}
