// Two functions for outside callers that share a helper of their own.
static int dt_helper(int x) { return x * 3; }
int dt_first(int x) { return dt_helper(x) + 1; }
int dt_second(int x) { return dt_helper(x) - 1; }
