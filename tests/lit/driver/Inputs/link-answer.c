/* Adds 22 to its argument, so a caller passing 20 gets 42. */
int answer(int x) { return x + 22; }
