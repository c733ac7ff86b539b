/* Prints the language standard it was compiled for and the sign of -0.0 + 0.0, which IEEE
   arithmetic makes +0. */
#include <stdio.h>

int main(void) {
  volatile double x = -0.0;
  printf("%ld %+g\n", (long)__STDC_VERSION__, x + 0.0);
  return 0;
}
