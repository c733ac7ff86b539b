// Random checker of the run searches: every routine against a plain bit-loop model of the
// search contract, on random bitmaps built from placed runs, comparing result, storage and state.
#include "allocator/search_fixtures.h"

#include <algorithm>
#include <cstdlib>
#include <random>
#include <set>
#include <sstream>

namespace {

constexpr uint64_t GENERAL = 0;  // routine id of the general search in this file

uint64_t model_slot(uint64_t n) {
  if (n <= 63)
    return n;
  if (n <= 504)
    return 63 + n / 8;
  if (n <= 4032)
    return 126 + n / 64;
  return 189 + n / 512;
}

uint32_t &model_count(bitmap_state &st, uint64_t n) { return st.live_runs[model_slot(n) - 1]; }

// Bits held by the counted runs of every fixed length below `limit`, but for 64, 512 and 4096.
uint64_t model_estimate(const bitmap_state &st, uint64_t limit) {
  uint64_t s = 0;
  for (uint64_t n : search_fixed_lengths())
    if (n < limit && n != 64 && n != 512 && n != 4096)
      s += n * uint64_t{st.live_runs[model_slot(n) - 1]};
  return s;
}

// A bitmap and, for every bit, the number of free bits from it on (to the end of the storage).
struct model_map {
  const uint8_t *bits;
  uint64_t storage_bits;
  std::vector<uint32_t> free_from;
  std::vector<uint32_t> used_from;  // the same for bits in use

  model_map(const uint8_t *b, uint64_t bytes) : bits(b), storage_bits(8 * bytes) {
    free_from.assign(storage_bits + 1, 0);
    used_from.assign(storage_bits + 1, 0);
    for (uint64_t p = storage_bits; p-- > 0;) {
      bool used = search_bit(bits, p);
      free_from[p] = used ? 0 : free_from[p + 1] + 1;
      used_from[p] = used ? used_from[p + 1] + 1 : 0;
    }
  }
};

// Where a routine of length n may start a run, bit by bit.
bool model_may_start(uint64_t n, uint64_t p) {
  if (n <= 32)
    return true;
  if (n <= 63)
    return p % 8 + n <= 64;  // the run must lie in the 64 bits from its first byte
  if (n <= 504)
    return p % 8 == 0;
  if (n <= 4032)
    return p % 64 == 0;
  return p % 512 == 0;
}

uint64_t model_grid(uint64_t n) {
  if (n <= 63)
    return 8;  // the scan starts at the start's byte
  if (n <= 504)
    return 8;
  if (n <= 4032)
    return 64;
  return 512;
}

struct model_result {
  int64_t first = -1;
  uint64_t run_bits = 0;
  bitmap_state state{};
};

// The contract, bit by bit: one pass yields the lowest allowed start at or after the start
// rounded down to the grid whose run is free; then the acceptance rules.
model_result model_search(const model_map &map, uint64_t length, const bitmap_state &st,
                          uint64_t n, uint64_t units) {
  model_result r;
  r.state = st;
  if (n == 1) {
    uint64_t c = st.hint / 8 * 8;
    while (search_bit(map.bits, c))
      ++c;
    if (c >= length)
      return r;
    r.first = static_cast<int64_t>(c);
    r.run_bits = 1;
    r.state.hint = static_cast<uint32_t>(c);
    if (c >= st.high_water)
      r.state.high_water = static_cast<uint32_t>(c + 1);
    model_count(r.state, 1) += 1;
    return r;
  }
  uint64_t run_bits = n;
  uint64_t grid = model_grid(n);
  int64_t last_block = -1;
  if (n == GENERAL) {
    uint64_t blocks = (length + 511) / 512;
    if (units == 0 || (units + 511) / 512 > blocks)
      return r;
    run_bits = (units + 511) / 512 * 512;
    grid = 512;
    last_block = static_cast<int64_t>(blocks - run_bits / 512);
  }
  uint64_t estimate = model_estimate(st, run_bits);
  uint64_t start = std::max<uint64_t>(estimate, st.hint);
  for (;;) {
    bool from_hint = start == st.hint;
    int64_t cand = -1;
    // Runs of 64 bits and more start on their grid; shorter ones at any allowed bit.
    uint64_t stride = n == GENERAL || n >= 64 ? grid : 1;
    for (uint64_t p = start / grid * grid; p + run_bits <= map.storage_bits;) {
      if (n == GENERAL && static_cast<int64_t>(p / 512) > last_block)
        break;
      if (map.free_from[p] >= run_bits && model_may_start(n == GENERAL ? 32768 : n, p)) {
        cand = static_cast<int64_t>(p);
        break;
      }
      // Skip a used stretch, or a free one too short for the run: no start inside either fits.
      uint64_t skip = map.free_from[p] == 0      ? map.used_from[p]
                      : map.free_from[p] < run_bits ? map.free_from[p]
                                                    : 1;
      p = (p + skip + stride - 1) / stride * stride;
    }
    uint64_t end = static_cast<uint64_t>(cand) + run_bits;
    if (cand >= 0 && end <= st.high_water) {
    } else if (cand < 0 || end > length) {
      if (from_hint)
        return r;
      start = st.hint;
      continue;
    } else if (from_hint) {
      r.state.high_water = static_cast<uint32_t>(end);
    } else {
      start = st.hint;
      continue;
    }
    r.first = cand;
    r.run_bits = run_bits;
    if (n != GENERAL)
      model_count(r.state, n) += 1;
    return r;
  }
}

// Random state built from placed runs, so that the counts are exact, every bit below the hint
// is in use and the high-water mark lies between the highest used bit and the length.
struct random_state {
  uint64_t length;
  std::vector<uint8_t> bits;  // the whole storage
  bitmap_state state{};
};

uint64_t pick_length(std::mt19937_64 &rng) {
  uint64_t r = rng() % 100;
  if (r < 70)
    return ALC_UNIT_BITMAP_BITS;
  if (r < 80)
    return ALC_ZERO_BITMAP_BITS;
  if (r < 90)
    return 1 + rng() % 5000;
  return 1 + rng() % 40000;
}

random_state make_random_state(uint64_t seed) {
  std::mt19937_64 rng(seed);
  random_state rs;
  rs.length = pick_length(rng);
  rs.bits.assign(search_storage_bytes(rs.length), 0);
  auto uniform = [&](uint64_t lo, uint64_t hi) { return lo + rng() % (hi - lo + 1); };

  // Density: the chance that the next thing placed is a run rather than a gap, with the
  // extremes well represented.
  double u = static_cast<double>(rng() % 1000000) / 1e6;
  double density = rng() % 2 ? u * u * u : 1 - u * u * u;
  // Gap sizes and run sizes set the grain of the free stretches.
  uint64_t gap_max = std::vector<uint64_t>{1, 8, 80, 600, 5000, 40000}[rng() % 6];
  uint64_t run_family = rng() % 5;  // the coarsest family of runs placed
  // A fully used prefix, which the hint may point into.
  uint64_t prefix = rng() % 3 == 0 ? uniform(0, rs.length) : 0;

  auto place = [&](uint64_t at, uint64_t n, bool counted) {
    search_set_bits(rs.bits.data(), at, n);
    if (counted)
      model_count(rs.state, n) += 1;
  };
  uint64_t pos = 0;
  while (pos < rs.length) {
    bool in_prefix = pos < prefix;
    if (in_prefix || static_cast<double>(rng() % 1000000) / 1e6 < density) {
      uint64_t n;
      bool counted = true;
      switch (uniform(0, run_family)) {
      case 0: n = uniform(1, 63); break;
      case 1: n = 64 + 8 * uniform(0, 55); break;
      case 2: n = 512 + 64 * uniform(0, 55); break;
      case 3: n = 4096 + 512 * uniform(0, 56); break;
      default:
        n = 512 * uniform(65, 80);
        counted = false;
        break;
      }
      if (pos + n > rs.length) {
        n = std::min<uint64_t>(rs.length - pos, 63);  // the end takes a short run
        counted = true;
      }
      place(pos, n, counted);
      pos += n;
    } else {
      pos += uniform(1, gap_max);
    }
  }
  uint64_t first_free = 0;
  while (first_free < rs.length && search_bit(rs.bits.data(), first_free))
    ++first_free;
  uint64_t top = rs.length;
  while (top > 0 && !search_bit(rs.bits.data(), top - 1))
    --top;
  switch (rng() % 4) {
  case 0: rs.state.hint = 0; break;
  case 1: rs.state.hint = static_cast<uint32_t>(first_free); break;
  default: rs.state.hint = static_cast<uint32_t>(uniform(0, first_free)); break;
  }
  switch (rng() % 4) {
  case 0: rs.state.high_water = static_cast<uint32_t>(top); break;
  case 1: rs.state.high_water = static_cast<uint32_t>(rs.length); break;
  default: rs.state.high_water = static_cast<uint32_t>(uniform(top, rs.length)); break;
  }
  rs.state.peak = static_cast<uint32_t>(rng());  // no routine may touch it
  return rs;
}

std::string routine_name(uint64_t n) {
  return n == GENERAL ? "alc_find_run_general" : "alc_find_run_" + std::to_string(n);
}

struct family {
  const char *name;
  std::vector<uint64_t> routines;
};

std::vector<family> families() {
  std::vector<family> f(6);
  f[0].name = "bits 1-32";
  f[1].name = "bits 33-63";
  f[2].name = "bytes 64-504";
  f[3].name = "words 512-4032";
  f[4].name = "blocks 4096-32768";
  f[5].name = "general";
  for (uint64_t n : search_fixed_lengths())
    f[n <= 32 ? 0 : n <= 63 ? 1 : n <= 504 ? 2 : n <= 4032 ? 3 : 4].routines.push_back(n);
  f[5].routines.push_back(GENERAL);
  return f;
}

uint64_t cases_per_family() {
  uint64_t cases = 100000;
  if (const char *soak = std::getenv("KVC_SEARCH_SOAK"))  // a longer run: a multiple of it
    cases *= std::max<uint64_t>(1, std::strtoull(soak, nullptr, 10));
  return cases;
}

// Runs one routine on a copy of the state and compares everything with the model. Returns an
// empty string when they agree, else the first difference.
std::string check_case(const random_state &rs, const model_map &map, uint64_t n, uint64_t units) {
  // The general search must read nothing past the map's own blocks: give it no zero tail.
  uint64_t bytes = n == GENERAL ? (rs.length + 511) / 512 * 64 : rs.bits.size();
  uint8_t *storage = search_guarded_storage(bytes);
  std::memcpy(storage, rs.bits.data(), bytes);
  bitmap_state st = rs.state;
  uint64_t got_units = units;
  int64_t got = n == GENERAL
                    ? search_table().general(storage, rs.length, &got_units, &st)
                    : search_routine(n)(storage, rs.length, &st);
  model_result want = model_search(map, rs.length, rs.state, n, units);
  std::ostringstream out;
  if (got != want.first) {
    out << "result " << got << ", model " << want.first;
    return out.str();
  }
  std::vector<uint8_t> expected = rs.bits;
  if (want.first >= 0)
    search_set_bits(expected.data(), static_cast<uint64_t>(want.first), want.run_bits);
  int64_t byte = search_first_byte_diff(storage, expected.data(), bytes);
  if (byte >= 0) {
    out << "storage byte " << byte << " is 0x" << std::hex << int{storage[byte]} << ", model 0x"
        << int{expected[static_cast<uint64_t>(byte)]};
    return out.str();
  }
  int word = search_first_state_diff(st, want.state);
  if (word >= 0) {
    uint32_t a[256], b[256];
    std::memcpy(a, &st, sizeof a);
    std::memcpy(b, &want.state, sizeof b);
    out << "state word " << word << " is " << a[word] << ", model " << b[word];
    return out.str();
  }
  uint64_t want_units = want.first >= 0 ? want.run_bits : units;
  if (n == GENERAL && got_units != want_units) {
    out << "units " << got_units << ", model " << want_units;
    return out.str();
  }
  return {};
}

uint64_t pick_units(std::mt19937_64 &rng, uint64_t length) {
  switch (rng() % 4) {
  case 0: return 32769 + rng() % 36000;  // what the allocator core passes
  case 1: return 1 + rng() % 33000;
  case 2: return 1 + rng() % (length + 1024);
  default: return 68000 + rng() % 700;  // around the longest runs that fit
  }
}

TEST(AllocatorSearchRandom, EveryRoutineMatchesTheModel) {
  uint64_t base_seed = 0x6b6f7276616c6c;
  if (const char *s = std::getenv("KVC_SEARCH_SEED"))
    base_seed = std::strtoull(s, nullptr, 0);
  const std::vector<family> fams = families();
  const uint64_t want_cases = cases_per_family();
  std::vector<uint64_t> done(fams.size(), 0);
  std::set<uint64_t> seen;
  // Each random state serves several routines of every family, so that one bitmap is built
  // and modelled once for many cases.
  constexpr uint64_t per_state = 24;
  int failures = 0;
  for (uint64_t index = 0; failures < 5; ++index) {
    bool all_done = true;
    for (size_t f = 0; f < fams.size(); ++f)
      all_done = all_done && done[f] >= want_cases;
    if (all_done)
      break;
    uint64_t seed = base_seed + index;
    random_state rs = make_random_state(seed);
    model_map map(rs.bits.data(), rs.bits.size());
    std::mt19937_64 rng(seed ^ 0x5eed);
    for (size_t f = 0; f < fams.size() && failures < 5; ++f) {
      if (done[f] >= want_cases)
        continue;
      for (uint64_t k = 0; k < per_state && failures < 5; ++k) {
        uint64_t n = fams[f].routines[rng() % fams[f].routines.size()];
        uint64_t units = n == GENERAL ? pick_units(rng, rs.length) : 0;
        std::string diff = check_case(rs, map, n, units);
        ++done[f];
        seen.insert(n);
        if (!diff.empty()) {
          ++failures;
          ADD_FAILURE() << routine_name(n) << " seed " << seed << " length " << rs.length
                        << (n == GENERAL ? " units " + std::to_string(units) : std::string())
                        << " hint " << rs.state.hint << " high_water " << rs.state.high_water
                        << ": " << diff;
        }
      }
    }
  }
  for (size_t f = 0; f < fams.size(); ++f)
    EXPECT_GE(done[f], want_cases) << fams[f].name;
  EXPECT_EQ(seen.size(), 233u) << "routines checked";
}

} // namespace
