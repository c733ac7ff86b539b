// Compiles only without exceptions and run-time type information.
#if defined(__cpp_exceptions) || defined(__cpp_rtti)
#error exceptions or RTTI on
#endif
int answer() { return 42; }
