/* One member of a multi-file group: calls the other. */
#include <stdio.h>

int twice(int v);

int main(void) {
  printf("group %d\n", twice(21));
  return 0;
}
