// Does not compile: the driver tests expect the compiler's status.
int main() { return }
