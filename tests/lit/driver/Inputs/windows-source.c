/* The C part of a Windows program built without the C run-time: a structure handed to a function
   through a pointer. */
struct point {
  int x, y;
};

typedef int (*combine_fn)(const struct point*);

static int sum(const struct point* p) { return p->x + p->y; }

static int combine(combine_fn f, int x, int y) {
  struct point p = {x, y};
  return f(&p);
}

int windows_answer(int x, int y) { return combine(sum, x, y); }
