// One source for the warning options: each part draws the warning that one option governs, and
// the program prints the same line whatever those options say.
#include <stdio.h>

int fill(char *buf, int n);

// A frame far larger than 16 bytes (-Wframe-larger-than=).
int framed(int n) {
  char buf[256];
  return fill(buf, n);
}

int fill(char *buf, int n) {
  for (int i = 0; i < n && i < 256; ++i) buf[i] = (char)i;
  return n;
}

// A subscript of type char (-Wchar-subscripts, part of -Wall).
int counted(const char *text) {
  int count[256] = {0};
  char c = text[0];
  count[c]++;
  return count[(unsigned char)c];
}

// A call of a deprecated function (-Wdeprecated-declarations, on by default).
__attribute__((deprecated)) static int old_answer(void) { return 41; }

// A string literal given to a char pointer (-Wwrite-strings makes literals const in C).
static char *greeting(void) {
  char *text = "hello";
  return text;
}

// A loop the vectoriser takes (-Rpass=loop-vectorize).
float dot(const float *a, const float *b, int n) {
  float s = 0;
  for (int i = 0; i < n; ++i) s += a[i] * b[i];
  return s;
}

int main(void) {
  float a[64], b[64];
  for (int i = 0; i < 64; ++i) a[i] = b[i] = 1;
  printf("%s %d %d %d %g\n", greeting(), framed(3), counted("a"), old_answer() + 1,
         dot(a, b, 64));
  return 0;
}
