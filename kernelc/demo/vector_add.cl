// Sample kernel that the demo builds with kvkc64.
#include "vector_add.h"

__kernel void vector_add(__global const VALUE_TYPE *a, __global const VALUE_TYPE *b,
                         __global VALUE_TYPE *sum) {
  size_t i = get_global_id(0);
  sum[i] = a[i] + b[i];
}
