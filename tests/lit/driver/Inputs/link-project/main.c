/*
 * Calls all three parts of the project: a greeting, the sum 385, and the handler check, which
 * prints 1 when both sides see one address for on_event.
 */
#include <stdio.h>

#include "calc.h"
#include "events.h"
#include "greet.h"

int main(int argc, char** argv) {
  greet(argc > 1 ? argv[1] : "project");
  printf("sum of squares to 10: %ld\n", sum_of_squares(10));
  set_handler(on_event);
  printf("handler is on_event: %d\n", handler_is_on_event());
  return 0;
}
