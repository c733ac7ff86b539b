#include "add.h"
__kernel void add(__global int *a) { a[get_global_id(0)] += ADDEND; }
