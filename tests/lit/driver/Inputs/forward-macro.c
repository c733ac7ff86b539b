/* The macro S as the preprocessor expands it, for the driver tests. */
S
