// A throw and a try, which a compile without exceptions refuses.
#include <cstdio>

int main() {
  try {
    throw 42;
  } catch (int e) {
    std::printf("%d\n", e);
  }
  return 0;
}
