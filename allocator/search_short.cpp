// Run searches for short runs: bit runs of 1 to 63 units and byte-aligned runs of 64 to 504
// units in steps of 8, one named routine per length.
#include "search.h"

namespace {

ALC_SEARCH_INLINE unsigned alc_popcount(uint64_t w) {
  return static_cast<unsigned>(__builtin_popcountll(w));
}

// The word w with its N - 1 right-shifted copies ORed in, as one straight chain.
template <uint64_t... Shifts>
ALC_SEARCH_INLINE uint64_t alc_shift_chain(uint64_t w, std::integer_sequence<uint64_t, Shifts...>) {
  return (w | ... | (w >> (Shifts + 1)));
}

// The same OR of shifts 0 to N - 1 in a few steps, by doubling: g covers shifts 0 to span - 1,
// and one last shift by N - span (at most span) closes the gap to N - 1.
template <uint64_t N>
ALC_SEARCH_INLINE uint64_t alc_shift_doubling(uint64_t w) {
  uint64_t g = w;
  uint64_t span = 1;
  for (; span * 2 <= N; span *= 2)
    g |= g >> span;
  if (span < N)
    g |= g >> (N - span);
  return g;
}

// Run starts that a 64-bit window can hold: bits 0 to 64 - N.
template <uint64_t N>
inline constexpr uint64_t alc_window_starts = (uint64_t{1} << (65 - N)) - 1;

template <uint64_t N>
inline constexpr uint64_t alc_run_mask = (uint64_t{1} << N) - 1;

// Runs of 2 to 32 bits: windows of 64 bits, advanced so that consecutive windows overlap and
// every start position is tested in order.
template <uint64_t N>
struct alc_bit_runs {
  static constexpr uint64_t advance = (64 - N) / 8;

  uint8_t *bitmap;
  uint64_t length;
  uint64_t byte = 0;
  uint64_t window = 0;

  ALC_SEARCH_INLINE alc_candidate scan(uint64_t start) {
    uint64_t i = start / 8;
    for (;;) {
      while (alc_load64(bitmap + i) == ~uint64_t{0})
        i += 8;
      uint64_t w = alc_load64(bitmap + i);
      while (alc_popcount(w) > 64 - N) {
        i += advance;
        w = alc_load64(bitmap + i);
      }
      uint64_t free_starts =
          ~alc_shift_chain(w, std::make_integer_sequence<uint64_t, N - 1>{}) &
          alc_window_starts<N>;
      if (free_starts != 0) {
        byte = i;
        window = w;
        return {true, 8 * i + static_cast<uint64_t>(__builtin_ctzll(free_starts))};
      }
      i += advance;
    }
  }

  ALC_SEARCH_INLINE void mark(uint64_t first) {
    alc_store64(bitmap + byte, window | (alc_run_mask<N> << (first - 8 * byte)));
  }
};

// Runs of 33 to 63 bits: the same windows behind a zero probe of the window's far bytes. A run
// is found only when it lies inside the 64 bits from its first byte, so for N = 58 to 63 the
// starts late in a byte are passed over.
template <uint64_t N>
struct alc_long_bit_runs {
  static constexpr uint64_t advance = (64 - N) / 8 > 0 ? (64 - N) / 8 : 1;
  static constexpr uint64_t probe_bytes = N <= 40 ? 0 : N <= 48 ? 1 : 2;
  static constexpr uint64_t probe_step = N / 8 - probe_bytes;

  uint8_t *bitmap;
  uint64_t length;
  uint64_t byte = 0;
  uint64_t window = 0;

  ALC_SEARCH_INLINE bool probe_used(uint64_t j) const {
    if constexpr (probe_bytes == 1) {
      return bitmap[j + probe_step] != 0;
    } else {
      uint16_t unit;
      std::memcpy(&unit, bitmap + j + probe_step, sizeof unit);
      return unit != 0;
    }
  }

  ALC_SEARCH_INLINE alc_candidate scan(uint64_t start) {
    uint64_t j = start / 8;
    for (;;) {
      while (alc_load64(bitmap + j) == ~uint64_t{0})
        j += 8;
      if constexpr (probe_bytes != 0) {
        while (probe_used(j))
          j += probe_step;
      }
      uint64_t w = alc_load64(bitmap + j);
      if (alc_popcount(w) <= 64 - N) {
        uint64_t free_starts = ~alc_shift_doubling<N>(w) & alc_window_starts<N>;
        if (free_starts != 0) {
          byte = j;
          window = w;
          return {true, 8 * j + static_cast<uint64_t>(__builtin_ctzll(free_starts))};
        }
      }
      j += advance;
    }
  }

  ALC_SEARCH_INLINE void mark(uint64_t first) {
    alc_store64(bitmap + byte, window | (alc_run_mask<N> << (first - 8 * byte)));
  }
};

// Runs of 64 to 504 bits that begin on a byte: windows of N / 8 zero bytes, with a probe of the
// window's last bytes that skips every window sharing them.
template <uint64_t N>
struct alc_byte_runs {
  static constexpr uint64_t window_bytes = N / 8;
  static constexpr uint64_t probe_bytes = N <= 80 ? 4 : 8;
  static constexpr uint64_t probe_stride = window_bytes - probe_bytes + 1;

  uint8_t *bitmap;
  uint64_t length;

  ALC_SEARCH_INLINE bool probe_used(uint64_t c) const {
    const uint8_t *p = bitmap + c + window_bytes - probe_bytes;
    if constexpr (probe_bytes == 4) {
      uint32_t unit;
      std::memcpy(&unit, p, sizeof unit);
      return unit != 0;
    } else {
      return alc_load64(p) != 0;
    }
  }

  ALC_SEARCH_INLINE alc_candidate scan(uint64_t start) {
    uint64_t c = start / 8;
    while (alc_load64(bitmap + c) == ~uint64_t{0})
      c += 8;
    if (alc_bytes_zero<window_bytes>(bitmap + c))
      return {true, 8 * c};
    for (;;) {
      c += 1;
      while (probe_used(c))
        c += probe_stride;
      if (alc_bytes_zero<window_bytes>(bitmap + c))
        return {true, 8 * c};
    }
  }

  ALC_SEARCH_INLINE void mark(uint64_t first) { alc_fill_ones<window_bytes>(bitmap + first / 8); }
};

} // namespace

// One unit: the lowest free bit from the hint's byte on. It moves the hint, and takes any bit
// below the length without weighing it against the high-water mark.
extern "C" [[ALC_SEARCH_TARGET]] int64_t alc_find_run_1(uint8_t *bitmap, uint64_t length,
                                                        bitmap_state *state) {
  uint64_t i = state->hint / 8;
  uint64_t w;
  while ((w = alc_load64(bitmap + i)) == ~uint64_t{0})
    i += 8;
  uint64_t c = 8 * i + static_cast<uint64_t>(__builtin_ctzll(~w));
  if (c >= length)
    return -1;
  bitmap[c / 8] |= static_cast<uint8_t>(1u << (c % 8));
  state->hint = static_cast<uint32_t>(c);
  if (c >= state->high_water)
    state->high_water = static_cast<uint32_t>(c + 1);
  state->live_runs[alc_run_slot(1) - 1] += 1;
  return static_cast<int64_t>(c);
}

#define ALC_DEFINE_BIT_RUN(N) ALC_DEFINE_FIND_RUN(N, alc_bit_runs)
ALC_RUN_LENGTHS_2_32(ALC_DEFINE_BIT_RUN)
#undef ALC_DEFINE_BIT_RUN

#define ALC_DEFINE_LONG_BIT_RUN(N) ALC_DEFINE_FIND_RUN(N, alc_long_bit_runs)
ALC_RUN_LENGTHS_33_63(ALC_DEFINE_LONG_BIT_RUN)
#undef ALC_DEFINE_LONG_BIT_RUN

#define ALC_DEFINE_BYTE_RUN(N) ALC_DEFINE_FIND_RUN(N, alc_byte_runs)
ALC_RUN_LENGTHS_64_504(ALC_DEFINE_BYTE_RUN)
#undef ALC_DEFINE_BYTE_RUN
