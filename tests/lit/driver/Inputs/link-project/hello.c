/*
 * Prints one line and needs no other source of the project.
 */
#include <stdio.h>

int main(void) {
  puts("hello in one step");
  return 0;
}
