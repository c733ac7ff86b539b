// The front end's own headers: the processor intrinsics, which only clang's headers declare.
#include <immintrin.h>
unsigned long long stamp(void) { return __rdtsc(); }
__m128 zeros(void) { return _mm_setzero_ps(); }
