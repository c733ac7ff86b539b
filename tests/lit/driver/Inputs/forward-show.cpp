// Prints the macro S that the driver tests define on the command line.
#include <cstdio>
int main() { std::puts(S); return 0; }
