// An iostream program that throws and catches an exception.
#include <iostream>
#include <stdexcept>

static int checked(int v) {
  if (v < 0) throw std::out_of_range("negative");
  return v;
}

int main() {
  try {
    checked(-1);
  } catch (const std::out_of_range& e) {
    std::cout << "caught " << e.what() << "\n";
  }
  std::cout << "__cplusplus " << __cplusplus << "\n";
#ifdef __OPTIMIZE__
  std::cout << "optimized\n";
#endif
  return 0;
}
