/* Compiles alone, but links only if another input defines missing_function. */
int missing_function(void);

int main(void) { return missing_function(); }
