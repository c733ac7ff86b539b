__kernel void bad(__global int *a) { a[0] = ; }
