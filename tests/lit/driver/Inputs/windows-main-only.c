/* A Windows program that has main alone and needs nothing else of the C run-time. */
int main(void) { return 3; }
