// The C++ part of a Windows program built without the C run-time: a class with a virtual function
// and a class template, and an entry point of its own beside main (which makes the linker choose
// the console subsystem).
extern "C" int windows_answer(int x, int y);

template <typename T, int N>
class ring {
 public:
  void push(T v) { items_[count_++ % N] = v; }
  T total() const {
    T t = 0;
    for (int i = 0; i < N && i < count_; ++i) t += items_[i];
    return t;
  }

 private:
  T items_[N] = {};
  int count_ = 0;
};

struct shape {
  virtual int area() const { return 0; }
};

struct rect : shape {
  rect(int w, int h) : w_(w), h_(h) {}
  int area() const override { return w_ * h_; }
  int w_, h_;
};

// Out of line, so that the virtual call stays in the program.
__declspec(noinline) int measure(const shape& s) { return s.area(); }

static int run() {
  ring<int, 4> r;
  r.push(measure(rect(4, 5)));
  r.push(measure(rect(2, 11)));
  return r.total() - windows_answer(40, 2);
}

int main() { return run(); }
extern "C" int mainCRTStartup() { return run(); }
