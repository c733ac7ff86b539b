// Compiled by hand-built "-cc1" commands through the staged adapter.
#ifndef __OPTIMIZE__
#error "no optimisation level reached the front end"
#endif
int zero_in_data = 0;
int next(int x) { return x + 1; }
