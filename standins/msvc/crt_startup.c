/* The entry point of a console program, which the C run-time libraries of the MSVC tool set give
   the programs linked with them: here it calls main and returns its status, the whole of what a
   program that needs nothing else of the C run-time asks of it. Compiled for the Windows target
   and archived into the staged C run-time libraries. */
int main(int argc, char** argv);

int mainCRTStartup(void) {
  /* No command line is handed over: argc 0, and argv[argc] is null as main expects. */
  static char* argv[] = {0};
  return main(0, argv);
}
