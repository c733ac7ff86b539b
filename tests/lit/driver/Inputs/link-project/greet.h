/* Declares the greeting function that greet.c defines and main.c calls. */
void greet(const char* who);
