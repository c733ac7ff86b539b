/* Returns three times its argument, so 14 gives 42. */
int scale(int x) { return 3 * x; }
