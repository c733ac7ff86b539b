/* The code of the staged device libraries: a few C-library-like helpers, compiled once for the
 * host and once for each spir64 device kind, so that a device link really has a library to pick
 * the functions it needs from. */
#pragma omp declare target

typedef unsigned long kvc_dl_size;

/* The length of a NUL-terminated string. */
kvc_dl_size kvc_dl_strlen(const char *s) {
  kvc_dl_size n = 0;
  while (s[n] != '\0') n++;
  return n;
}

/* The magnitude of an int (the lowest value is its own result, as with abs). */
int kvc_dl_abs(int v) { return v < 0 ? (int)(0u - (unsigned)v) : v; }

#pragma omp end declare target
