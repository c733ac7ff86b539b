/*
 * Sums the squares from 1 to n, so 10 gives 385; the cast makes each product a long, not an int.
 */
#include "calc.h"

long sum_of_squares(int n) {
  long s = 0;
  for (int i = 1; i <= n; ++i) s += (long)i * i;
  return s;
}
