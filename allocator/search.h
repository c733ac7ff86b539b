// Internal to the run searches: the list of fixed run lengths, the routine declarations, and
// the start estimate, acceptance and marking helpers that every family shares.
#pragma once

#include "run_search.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <immintrin.h>
#include <utility>

// Every fixed run length, in ascending order: X(N) once per routine alc_find_run_<N>.
#define ALC_RUN_LENGTHS_2_32(X)                                                                \
  X(2) X(3) X(4) X(5) X(6) X(7) X(8) X(9) X(10) X(11) X(12) X(13) X(14) X(15) X(16) X(17)      \
  X(18) X(19) X(20) X(21) X(22) X(23) X(24) X(25) X(26) X(27) X(28) X(29) X(30) X(31) X(32)
#define ALC_RUN_LENGTHS_33_63(X)                                                               \
  X(33) X(34) X(35) X(36) X(37) X(38) X(39) X(40) X(41) X(42) X(43) X(44) X(45) X(46) X(47)    \
  X(48) X(49) X(50) X(51) X(52) X(53) X(54) X(55) X(56) X(57) X(58) X(59) X(60) X(61) X(62)    \
  X(63)
#define ALC_RUN_LENGTHS_64_504(X)                                                              \
  X(64) X(72) X(80) X(88) X(96) X(104) X(112) X(120) X(128) X(136) X(144) X(152) X(160)       \
  X(168) X(176) X(184) X(192) X(200) X(208) X(216) X(224) X(232) X(240) X(248) X(256) X(264)  \
  X(272) X(280) X(288) X(296) X(304) X(312) X(320) X(328) X(336) X(344) X(352) X(360) X(368)  \
  X(376) X(384) X(392) X(400) X(408) X(416) X(424) X(432) X(440) X(448) X(456) X(464) X(472)  \
  X(480) X(488) X(496) X(504)
#define ALC_RUN_LENGTHS_512_4032(X)                                                            \
  X(512) X(576) X(640) X(704) X(768) X(832) X(896) X(960) X(1024) X(1088) X(1152) X(1216)     \
  X(1280) X(1344) X(1408) X(1472) X(1536) X(1600) X(1664) X(1728) X(1792) X(1856) X(1920)     \
  X(1984) X(2048) X(2112) X(2176) X(2240) X(2304) X(2368) X(2432) X(2496) X(2560) X(2624)     \
  X(2688) X(2752) X(2816) X(2880) X(2944) X(3008) X(3072) X(3136) X(3200) X(3264) X(3328)     \
  X(3392) X(3456) X(3520) X(3584) X(3648) X(3712) X(3776) X(3840) X(3904) X(3968) X(4032)
#define ALC_RUN_LENGTHS_4096_32768(X)                                                          \
  X(4096) X(4608) X(5120) X(5632) X(6144) X(6656) X(7168) X(7680) X(8192) X(8704) X(9216)     \
  X(9728) X(10240) X(10752) X(11264) X(11776) X(12288) X(12800) X(13312) X(13824) X(14336)    \
  X(14848) X(15360) X(15872) X(16384) X(16896) X(17408) X(17920) X(18432) X(18944) X(19456)   \
  X(19968) X(20480) X(20992) X(21504) X(22016) X(22528) X(23040) X(23552) X(24064) X(24576)   \
  X(25088) X(25600) X(26112) X(26624) X(27136) X(27648) X(28160) X(28672) X(29184) X(29696)   \
  X(30208) X(30720) X(31232) X(31744) X(32256) X(32768)
#define ALC_RUN_LENGTHS(X)                                                                     \
  X(1) ALC_RUN_LENGTHS_2_32(X) ALC_RUN_LENGTHS_33_63(X) ALC_RUN_LENGTHS_64_504(X)              \
  ALC_RUN_LENGTHS_512_4032(X) ALC_RUN_LENGTHS_4096_32768(X)

// The wide instructions are enabled per function, never for a whole file, so that nothing
// outside the routines can pick them up and the library still loads on any x86-64. Every
// helper is forced inline into the routines, so none of them exists on its own.
#define ALC_SEARCH_TARGET gnu::target("avx,popcnt,bmi")
#define ALC_SEARCH_INLINE [[gnu::always_inline, ALC_SEARCH_TARGET]] inline

// The routines have C linkage so that their names read plainly in profiles and disassembly;
// hidden visibility keeps them inside the library. Only the routine table names them.
#define ALC_DECLARE_FIND_RUN(N)                                                                \
  extern "C" [[ALC_SEARCH_TARGET]] int64_t alc_find_run_##N(uint8_t *bitmap, uint64_t length,  \
                                                            bitmap_state *state);
ALC_RUN_LENGTHS(ALC_DECLARE_FIND_RUN)
#undef ALC_DECLARE_FIND_RUN
extern "C" [[ALC_SEARCH_TARGET]] int64_t alc_find_run_general(uint8_t *bitmap, uint64_t length,
                                                              uint64_t *units, bitmap_state *state);

using alc_run_length_list = std::integer_sequence<uint64_t
#define ALC_LIST_ITEM(N) , N
                                                  ALC_RUN_LENGTHS(ALC_LIST_ITEM)
#undef ALC_LIST_ITEM
                                                  >;

// The lengths whose counts never move a start: the first length of each coarser step.
constexpr bool alc_estimate_skips(uint64_t length) {
  return length == 64 || length == 512 || length == 4096;
}

// One term of the estimate: a constant weight times one count, or nothing.
template <uint64_t Limit, uint64_t L>
ALC_SEARCH_INLINE uint64_t alc_estimate_term(const bitmap_state *state) {
  if constexpr (L < Limit && !alc_estimate_skips(L))
    return L * uint64_t{state->live_runs[alc_run_slot(L) - 1]};
  else
    return 0;
}

template <uint64_t Limit, uint64_t... Ls>
ALC_SEARCH_INLINE uint64_t alc_estimate_fold(const bitmap_state *state,
                                             std::integer_sequence<uint64_t, Ls...>) {
  return (alc_estimate_term<Limit, Ls>(state) + ...);
}

// Bits held by the live runs of every counted length below Limit: one unrolled sum of constants.
template <uint64_t Limit>
ALC_SEARCH_INLINE uint64_t alc_estimate(const bitmap_state *state) {
  return alc_estimate_fold<Limit>(state, alc_run_length_list{});
}

ALC_SEARCH_INLINE uint64_t alc_load64(const uint8_t *p) {
  uint64_t v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

ALC_SEARCH_INLINE void alc_store64(uint8_t *p, uint64_t v) { std::memcpy(p, &v, sizeof v); }

// True when the Bytes bytes at p are all 0 (Bytes >= 8); overlapping loads stay inside them.
template <size_t Bytes>
ALC_SEARCH_INLINE bool alc_bytes_zero(const uint8_t *p) {
  static_assert(Bytes >= 8);
  if constexpr (Bytes >= 32) {
    __m256 acc = _mm256_castsi256_ps(_mm256_loadu_si256(reinterpret_cast<const __m256i *>(p)));
    for (size_t off = 32; off < Bytes; off += 32) {
      size_t at = off + 32 <= Bytes ? off : Bytes - 32;
      acc = _mm256_or_ps(acc, _mm256_castsi256_ps(
                                  _mm256_loadu_si256(reinterpret_cast<const __m256i *>(p + at))));
    }
    __m256i bits = _mm256_castps_si256(acc);
    return _mm256_testz_si256(bits, bits);
  } else {
    uint64_t acc = alc_load64(p);
    for (size_t off = 8; off < Bytes; off += 8)
      acc |= alc_load64(p + (off + 8 <= Bytes ? off : Bytes - 8));
    return acc == 0;
  }
}

// A 512-bit block is free when its two 32-byte halves OR to zero.
ALC_SEARCH_INLINE bool alc_block_free(const uint8_t *bitmap, uint64_t block) {
  const uint8_t *p = bitmap + 64 * block;
  __m256 lo = _mm256_castsi256_ps(_mm256_loadu_si256(reinterpret_cast<const __m256i *>(p)));
  __m256 hi = _mm256_castsi256_ps(_mm256_loadu_si256(reinterpret_cast<const __m256i *>(p + 32)));
  __m256i bits = _mm256_castps_si256(_mm256_or_ps(lo, hi));
  return _mm256_testz_si256(bits, bits);
}

// Sets Bytes bytes at p to 0xFF (Bytes >= 8) without touching any byte outside them.
template <size_t Bytes>
ALC_SEARCH_INLINE void alc_fill_ones(uint8_t *p) {
  static_assert(Bytes >= 8);
  if constexpr (Bytes >= 16) {
    const __m128i ones = _mm_set1_epi32(-1);
    for (size_t off = 0; off < Bytes; off += 16)
      _mm_storeu_si128(reinterpret_cast<__m128i *>(p + (off + 16 <= Bytes ? off : Bytes - 16)),
                       ones);
  } else {
    alc_store64(p, ~uint64_t{0});
    alc_store64(p + Bytes - 8, ~uint64_t{0});
  }
}

// What a pass found: the candidate's first bit, or none at all.
struct alc_candidate {
  bool found;
  uint64_t first;
};

// The passes every search shares: a first pass from start, acceptance against the high-water
// mark, and at most one more pass from the hint. The family object supplies scan(start), the
// candidate of a pass, and mark(first), which sets the accepted run's bits. Counts nothing.
template <typename Family>
ALC_SEARCH_INLINE int64_t alc_search_passes(uint64_t start, uint64_t run_bits, uint64_t length,
                                            bitmap_state *state, Family &family) {
  uint64_t hint = state->hint;
  for (;;) {
    bool from_hint = start == hint;
    alc_candidate cand = family.scan(start);
    uint64_t end = cand.first + run_bits;
    uint64_t high_water = state->high_water;
    if (cand.found && end <= high_water) {
      // Inside the used part: taken from any pass.
    } else if (!cand.found || end > length) {
      if (from_hint)
        return -1;
      start = hint;
      continue;
    } else if (from_hint) {
      // Grows the used part: only the lowest free run from the hint may do that.
      state->high_water = static_cast<uint32_t>(end);
    } else {
      start = hint;
      continue;
    }
    family.mark(cand.first);
    return static_cast<int64_t>(cand.first);
  }
}

// A fixed-length search: start at the estimate or the hint, whichever is higher, and count
// the run in its length's slot.
template <uint64_t N, typename Family>
ALC_SEARCH_INLINE int64_t alc_search_fixed(uint64_t length, bitmap_state *state, Family &family) {
  uint64_t hint = state->hint;
  uint64_t estimate = alc_estimate<N>(state);
  int64_t first =
      alc_search_passes(estimate > hint ? estimate : hint, N, length, state, family);
  if (first >= 0)
    state->live_runs[alc_run_slot(N) - 1] += 1;
  return first;
}

// Defines the named routine of length N over the family template Fam<N>.
#define ALC_DEFINE_FIND_RUN(N, Fam)                                                            \
  extern "C" [[ALC_SEARCH_TARGET]] int64_t alc_find_run_##N(uint8_t *bitmap, uint64_t length,  \
                                                            bitmap_state *state) {             \
    Fam<N> family{bitmap, length};                                                             \
    return alc_search_fixed<N>(length, state, family);                                         \
  }
