/* The other member of a multi-file group. */
int twice(int v) { return 2 * v; }
