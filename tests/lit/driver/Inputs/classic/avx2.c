/* Processor intrinsics, which gcc compiles only for a processor that has them. */
#include <immintrin.h>

__m256i add8(__m256i a, __m256i b) { return _mm256_add_epi32(a, b); }
