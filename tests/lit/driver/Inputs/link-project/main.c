#include <stdio.h>

#include "calc.h"
#include "greet.h"

int main(int argc, char** argv) {
  greet(argc > 1 ? argv[1] : "project");
  printf("sum of squares to 10: %ld\n", sum_of_squares(10));
  return 0;
}
