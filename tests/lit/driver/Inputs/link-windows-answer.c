/* Returns the 42 that link-windows.c subtracts to get exit status 0. */
int answer(void) { return 42; }
