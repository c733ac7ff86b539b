/* Supplies the constant 3 to a source that includes it. */
#define ADDEND 3
