/*
 * Prints the result of answer, which another input of the link must define.
 */
#include <stdio.h>
int answer(void);
int main(void) {
  printf("answer %d\n", answer());
  return 0;
}
