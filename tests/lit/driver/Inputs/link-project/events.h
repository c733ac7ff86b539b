/* Declares a handler type, a handler, and the calls that store one and compare it with on_event. */
typedef int (*handler_fn)(void);

int on_event(void);
void set_handler(handler_fn f);
int handler_is_on_event(void);
