// Speed of the allocator's run searches on a realistic unit bitmap: 68,385 units, mixed
// occupancy left behind by an allocate-and-free workload. Reports ns per successful search.
#include "run_search.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <random>
#include <vector>

namespace {

struct live_run {
  uint64_t first, length;
};

// The unit bitmap and its state after a workload that allocates runs of mixed lengths through
// the routine table and frees a share of them again, until about `fill` of the map is in use.
struct unit_map {
  std::vector<uint8_t> bits = std::vector<uint8_t>(ALC_UNIT_BITMAP_BYTES, 0);
  bitmap_state state{};
  find_run_table table{};

  unit_map(double fill, uint64_t seed) {
    alc_fill_search_table(&table);
    std::mt19937_64 rng(seed);
    std::vector<live_run> live;
    uint64_t used = 0;
    for (int step = 0; step < 200000 && used < fill * ALC_UNIT_BITMAP_BITS; ++step) {
      if (!live.empty() && rng() % 3 == 0) {
        size_t i = rng() % live.size();
        release(live[i]);
        used -= live[i].length;
        live[i] = live.back();
        live.pop_back();
        continue;
      }
      uint64_t n = pick_length(rng);
      int64_t first = find(n)(bits.data(), ALC_UNIT_BITMAP_BITS, &state);
      if (first >= 0) {
        live.push_back({static_cast<uint64_t>(first), n});
        used += n;
      }
    }
  }

  // Mostly single units and short runs, now and then a long one, as slabs and large blocks mix.
  static uint64_t pick_length(std::mt19937_64 &rng) {
    uint64_t r = rng() % 100;
    if (r < 50)
      return 1;
    if (r < 80)
      return 2 + rng() % 62;
    if (r < 93)
      return 64 + 8 * (rng() % 56);
    if (r < 99)
      return 512 + 64 * (rng() % 56);
    return 4096 + 512 * (rng() % 8);
  }

  find_run_fn find(uint64_t n) const {
    if (n < 64)
      return table.find[ALC_FIND_SLOT_STEP1 + n];
    if (n < 512)
      return table.find[ALC_FIND_SLOT_STEP8 + n / 8];
    if (n < 4096)
      return table.find[ALC_FIND_SLOT_STEP64 + n / 64];
    return table.find[ALC_FIND_SLOT_STEP512 + n / 512];
  }

  // What the release path does to a run: clear its bits, lower the hint, drop its count.
  void release(const live_run &r, bool counted = true) {
    for (uint64_t b = r.first; b < r.first + r.length; ++b)
      bits[b / 8] &= static_cast<uint8_t>(~(1u << (b % 8)));
    if (r.first < state.hint)
      state.hint = static_cast<uint32_t>(r.first);
    if (counted)
      alc_live_runs(&state, alc_run_slot(r.length)) -= 1;
  }
};

// Two maps: about 65% in use, and about 30% for runs that need more room.
const unit_map &shared_map(int64_t fill_percent) {
  static const unit_map dense(0.65, 20261217);
  static const unit_map sparse(0.30, 20261218);
  return fill_percent >= 50 ? dense : sparse;
}

// Time per successful search (the counter prints in seconds with an SI prefix: 15.2n is 15.2 ns).
void report(benchmark::State &bs, uint64_t successes) {
  bs.counters["successes"] = static_cast<double>(successes);
  bs.counters["time_per_success"] = benchmark::Counter(
      static_cast<double>(successes), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// One search of length n (first argument) per iteration on a copy of a map (second argument:
// its fill in percent); a successful search is undone
// (bits cleared, the three state words it may change restored) so that every iteration sees the
// same map. The undo is part of the time measured.
void search_fixed(benchmark::State &bs) {
  uint64_t n = static_cast<uint64_t>(bs.range(0));
  unit_map map = shared_map(bs.range(1));
  find_run_fn fn = map.find(n);
  uint8_t *bits = map.bits.data();
  bitmap_state *st = &map.state;
  const uint32_t hint = st->hint, high_water = st->high_water;
  uint32_t &count = alc_live_runs(st, alc_run_slot(n));
  const uint32_t count0 = count;
  uint64_t successes = 0;
  for (auto _ : bs) {
    int64_t first = fn(bits, ALC_UNIT_BITMAP_BITS, st);
    benchmark::DoNotOptimize(first);
    if (first >= 0) {
      ++successes;
      uint64_t f = static_cast<uint64_t>(first);
      if (n < 64) {
        for (uint64_t b = f; b < f + n; ++b)
          bits[b / 8] &= static_cast<uint8_t>(~(1u << (b % 8)));
      } else {
        std::memset(bits + f / 8, 0, n / 8);
      }
      st->hint = hint;
      st->high_water = high_water;
      count = count0;
    }
  }
  report(bs, successes);
}

void search_general(benchmark::State &bs) {
  uint64_t units = static_cast<uint64_t>(bs.range(0));
  unit_map map = shared_map(30);
  uint8_t *bits = map.bits.data();
  bitmap_state *st = &map.state;
  const uint32_t hint = st->hint, high_water = st->high_water;
  uint64_t successes = 0;
  for (auto _ : bs) {
    uint64_t u = units;
    int64_t first = map.table.general(bits, ALC_UNIT_BITMAP_BITS, &u, st);
    benchmark::DoNotOptimize(first);
    if (first >= 0) {
      ++successes;
      std::memset(bits + static_cast<uint64_t>(first) / 8, 0, u / 8);
      st->hint = hint;
      st->high_water = high_water;
    }
  }
  report(bs, successes);
}

} // namespace

BENCHMARK(search_fixed)->Name("bits_1_32")->ArgsProduct({{1, 4, 16, 32}, {65}});
BENCHMARK(search_fixed)->Name("bits_33_63")->ArgsProduct({{33, 48, 63}, {65}});
BENCHMARK(search_fixed)->Name("bytes_64_504")->ArgsProduct({{64, 128, 504}, {65}});
BENCHMARK(search_fixed)->Name("words_512_4032")->ArgsProduct({{512, 1024, 4032}, {65}});
BENCHMARK(search_fixed)->Name("blocks_4096_32768")->ArgsProduct({{4096, 8192}, {65}});
BENCHMARK(search_fixed)->Name("blocks_4096_32768")->ArgsProduct({{16384, 32768}, {30}});
BENCHMARK(search_general)->Name("general")->Arg(33000)->Arg(40000);

BENCHMARK_MAIN();
