// Run searches for long runs: word-aligned runs of 512 to 4032 units in steps of 64,
// block-aligned runs of 4096 to 32768 units in steps of 512, and the search for any length.
#include "search.h"

namespace {

// One pass over steps (words or blocks) for a window of k steps: probe the window's last step
// and move k steps on while it is in use, then verify downward so that a used step moves the
// window just past it. Yields the lowest free window from step c, or none past `last`. The
// fixed lengths leave the probe unbounded (the zero tail stops it); the general search, which
// has no zero tail, bounds it.
template <bool BoundedProbe, typename Steps>
ALC_SEARCH_INLINE alc_candidate alc_probe_and_verify(const Steps &steps, uint64_t c, uint64_t k,
                                                     int64_t last) {
  if (static_cast<int64_t>(c) > last)
    return {false, 0};
  for (;;) {
    while (!steps.step_free(c + k - 1)) {
      c += k;
      if (BoundedProbe && static_cast<int64_t>(c) > last)
        return {false, 0};
    }
    int64_t u = static_cast<int64_t>(k) - 2;
    while (u >= 0 && steps.step_free(c + static_cast<uint64_t>(u)))
      --u;
    if (u < 0)
      return {true, c};
    c += static_cast<uint64_t>(u) + 1;
    if (static_cast<int64_t>(c) > last)
      return {false, 0};
  }
}

// Runs of 512 to 4032 bits on 64-bit word boundaries: K whole zero words. Each pass probes the
// window's last word and skips K words past it when it is in use.
template <uint64_t N>
struct alc_word_runs {
  static constexpr uint64_t words = N / 64;

  uint8_t *bitmap;
  uint64_t length;

  ALC_SEARCH_INLINE uint64_t word(uint64_t index) const { return alc_load64(bitmap + 8 * index); }
  ALC_SEARCH_INLINE bool step_free(uint64_t index) const { return word(index) == 0; }

  ALC_SEARCH_INLINE alc_candidate scan(uint64_t start) {
    uint64_t c = start / 64;
    if constexpr (words <= 11) {
      // Short windows: the rest of the window is tested in one go, and a used word moves the
      // candidate by one. No bound test: the zero tail holds a free window at the latest at the
      // first word past the map, whose end past the length refuses it.
      for (;;) {
        while (word(c + words - 1) != 0)
          c += words;
        if (alc_bytes_zero<8 * (words - 1)>(bitmap + 8 * c))
          return {true, 64 * c};
        c += 1;
      }
    } else {
      // Longer windows are verified downward, so a used word moves the candidate just past it.
      int64_t last = static_cast<int64_t>((length + 63) / 64) - static_cast<int64_t>(words);
      alc_candidate cand = alc_probe_and_verify<false>(*this, c, words, last);
      return {cand.found, 64 * cand.first};
    }
  }

  ALC_SEARCH_INLINE void mark(uint64_t first) { __builtin_memset(bitmap + first / 8, 0xFF, N / 8); }
};

// Runs of 4096 to 32768 bits on 512-bit block boundaries: K whole zero blocks, probed at the
// window's last block and verified downward.
template <uint64_t N>
struct alc_block_runs {
  static constexpr uint64_t blocks = N / 512;

  uint8_t *bitmap;
  uint64_t length;

  ALC_SEARCH_INLINE bool step_free(uint64_t index) const { return alc_block_free(bitmap, index); }

  ALC_SEARCH_INLINE alc_candidate scan(uint64_t start) {
    int64_t last = static_cast<int64_t>((length + 511) / 512) - static_cast<int64_t>(blocks);
    alc_candidate cand = alc_probe_and_verify<false>(*this, start / 512, blocks, last);
    return {cand.found, 512 * cand.first};
  }

  ALC_SEARCH_INLINE void mark(uint64_t first) { __builtin_memset(bitmap + first / 8, 0xFF, N / 8); }
};

// Whole blocks for a length known only per call. Every step is bounded by the last block at
// which a run may start, so nothing past the map's own blocks is read.
struct alc_general_runs {
  uint8_t *bitmap;
  uint64_t blocks;  // n, at least 1
  int64_t last;     // highest block a run may start at; at least 0

  ALC_SEARCH_INLINE bool step_free(uint64_t index) const { return alc_block_free(bitmap, index); }

  ALC_SEARCH_INLINE alc_candidate scan(uint64_t start) {
    uint64_t c = start / 512;
    if (blocks == 1) {
      for (; static_cast<int64_t>(c) <= last; ++c)
        if (step_free(c))
          return {true, 512 * c};
      return {false, 0};
    }
    alc_candidate cand = alc_probe_and_verify<true>(*this, c, blocks, last);
    return {cand.found, 512 * cand.first};
  }

  ALC_SEARCH_INLINE void mark(uint64_t first) {
    __builtin_memset(bitmap + first / 8, 0xFF, 64 * blocks);
  }
};

#define ALC_LIST_ITEM(N) N,
constexpr uint64_t g_alc_run_lengths[] = {ALC_RUN_LENGTHS(ALC_LIST_ITEM)};
#undef ALC_LIST_ITEM

// The estimate for a run-time length: the same rule as the fixed lengths' unrolled sums.
ALC_SEARCH_INLINE uint64_t alc_estimate_below(const bitmap_state *state, uint64_t limit) {
  uint64_t sum = 0;
  for (uint64_t length : g_alc_run_lengths) {
    if (length >= limit)
      break;
    if (!alc_estimate_skips(length))
      sum += length * uint64_t{state->live_runs[alc_run_slot(length) - 1]};
  }
  return sum;
}

} // namespace

#define ALC_DEFINE_WORD_RUN(N) ALC_DEFINE_FIND_RUN(N, alc_word_runs)
ALC_RUN_LENGTHS_512_4032(ALC_DEFINE_WORD_RUN)
#undef ALC_DEFINE_WORD_RUN

#define ALC_DEFINE_BLOCK_RUN(N) ALC_DEFINE_FIND_RUN(N, alc_block_runs)
ALC_RUN_LENGTHS_4096_32768(ALC_DEFINE_BLOCK_RUN)
#undef ALC_DEFINE_BLOCK_RUN

// Any length, rounded up to whole blocks; the rounded length goes back to the caller on success.
// No live run is counted. A length of 0, or one that needs more blocks than the map holds,
// finds nothing (the check also keeps the rounding from overflowing).
extern "C" [[ALC_SEARCH_TARGET]] int64_t alc_find_run_general(uint8_t *bitmap, uint64_t length,
                                                              uint64_t *units,
                                                              bitmap_state *state) {
  uint64_t requested = *units;
  uint64_t map_blocks = (length + 511) / 512;
  if (requested == 0 || requested > 512 * map_blocks)
    return -1;
  uint64_t run_bits = (requested + 511) & ~uint64_t{511};
  alc_general_runs family{bitmap, run_bits / 512,
                          static_cast<int64_t>(map_blocks - run_bits / 512)};
  uint64_t estimate =
      run_bits > 32768 ? alc_estimate<32769>(state) : alc_estimate_below(state, run_bits);
  uint64_t hint = state->hint;
  int64_t first =
      alc_search_passes(estimate > hint ? estimate : hint, run_bits, length, state, family);
  if (first >= 0)
    *units = run_bits;
  return first;
}
