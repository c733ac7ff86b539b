#include "events.h"

// The library keeps the handler it was given and compares it with its own function's address:
// the program's address of on_event must be the one the library sees.
static handler_fn handler;

int on_event(void) { return 1; }
void set_handler(handler_fn f) { handler = f; }
int handler_is_on_event(void) { return handler == on_event; }
