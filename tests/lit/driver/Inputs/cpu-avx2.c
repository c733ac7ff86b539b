// An AVX2 intrinsic: it compiles only for a processor with AVX2.
#include <immintrin.h>
#include <stdio.h>

__attribute__((noinline)) __m256i add8(__m256i a, __m256i b) { return _mm256_add_epi32(a, b); }

int main(void) {
  int lanes[8];
  _mm256_storeu_si256((__m256i*)lanes, add8(_mm256_set1_epi32(40), _mm256_set1_epi32(2)));
  printf("lanes %d %d\n", lanes[0], lanes[7]);
  return 0;
}
