/* A function of its own section, and a visibility that follows the command line. */
int section_answer(void) { return 42; }
