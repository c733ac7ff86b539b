/* Adds 22 in a source of its own, apart from its caller. */
int add_answer(int x) { return x + 22; }
