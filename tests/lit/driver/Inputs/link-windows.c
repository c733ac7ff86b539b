/* Returns 0 when answer gives 42; mainCRTStartup is an entry point that needs no C run-time
   start-up code. */
int answer(void);
int main(void) { return answer() - 42; }
int mainCRTStartup(void) { return main(); }
