/* Declares the sum that calc.c defines; an n below 1 gives 0. */
long sum_of_squares(int n);
