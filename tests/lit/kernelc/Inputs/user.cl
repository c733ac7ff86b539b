int helper(int x);
__kernel void twice(__global int *a) { a[get_global_id(0)] = helper(a[get_global_id(0)]); }
