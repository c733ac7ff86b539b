// Calls the host part of a staged device library.
#include <stdio.h>

unsigned long kvc_dl_strlen(const char *s);
int kvc_dl_abs(int v);

int main(void) {
  printf("length %lu magnitude %d\n", kvc_dl_strlen("hello"), kvc_dl_abs(-7));
  return 0;
}
