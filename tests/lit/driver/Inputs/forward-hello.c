/* A C program for the driver tests. */
#include <stdio.h>
int main(void) { puts("hello from kvc"); return 0; }
