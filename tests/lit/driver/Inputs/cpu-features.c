// Code under each instruction-set macro uses that instruction set, so a macro that promises a
// feature the compile leaves out fails the build ("requires target feature").
#include <immintrin.h>
#include <stdio.h>

int main(void) {
#if defined __AVX2__
  int lanes[8];
  _mm256_storeu_si256((__m256i*)lanes, _mm256_add_epi32(_mm256_set1_epi32(40), _mm256_set1_epi32(2)));
  printf("avx2 %d", lanes[7]);
#elif defined __AVX__
  float lanes[8];
  _mm256_storeu_ps(lanes, _mm256_add_ps(_mm256_set1_ps(40), _mm256_set1_ps(2)));
  printf("avx %d", (int)lanes[7]);
#elif defined __SSE4_1__
  printf("sse4.1 %d", _mm_extract_epi32(_mm_max_epi32(_mm_set1_epi32(42), _mm_set1_epi32(2)), 3));
#else
  printf("plain %d", 42);
#endif
#if defined __FMA__
  printf(" fma %d", (int)_mm_cvtss_f32(_mm_fmadd_ss(_mm_set_ss(8), _mm_set_ss(5), _mm_set_ss(2))));
#endif
  printf("\n");
  return 0;
}
