// Run searches: the routine table, and the edge cases of every family as one table of
// bitmaps, states and expected results.
#include "allocator/search_fixtures.h"

#include <functional>

namespace {

// Checks the run searches on chosen bitmaps with listed results, and checks that the routine table
// leads to the right routine. edge_cases() builds rows, and run_case() zeroes the storage, applies
// a row's setup, calls the routine through the table and compares storage and state with a
// prediction made from a snapshot. The setup helpers return closures that are composed, bits first
// and then hint, high-water mark and counts. Storage is one cached mapping per size, so a case
// must start by zeroing it and two cases of one size cannot be live together. The last test calls
// the table slots directly, without run_case().
constexpr uint64_t GENERAL = 0;
// Negative, so it cannot be mistaken for a real mark, which is a bit count from 0 up.
constexpr int64_t SAME = -2;  // expected high-water mark: unchanged

using setup_fn = std::function<void(uint8_t *bitmap, bitmap_state &state)>;

// Rows fill these members by position, so a new member belongs at the end, with a default, or the
// existing rows shift.
struct edge_case {
  std::string name;
  uint64_t n;       // run length of the routine; GENERAL for the general search
  uint64_t length;  // bitmap length in bits
  setup_fn setup;
  int64_t want;                  // first bit, or -1
  int64_t want_high_water;       // after the call, or SAME
  // The "no second call" value is -3 because -1 is itself a result to expect, as when one run of
  // 504 leaves no room for another in 1000 bits.
  int64_t want_second = -3;      // result of a second call, when not -3
  uint64_t units = 0;            // general search: units passed
  uint64_t want_units = 0;       // general search: units after success
};

// The mapping is reused for lengths that need equally many blocks, so it still holds the bits of
// an earlier case until the memset. The zeroed part includes the 64 blocks behind the map, which a
// search may find free and must then refuse by the length.
uint8_t *fresh_storage(uint64_t length, uint64_t *bytes) {
  *bytes = search_storage_bytes(length);
  uint8_t *storage = search_guarded_storage(*bytes);
  std::memset(storage, 0, *bytes);
  return storage;
}

// Only the general search reads and writes *units; for a fixed length it stays as passed.
int64_t call(uint64_t n, uint8_t *bitmap, uint64_t length, bitmap_state *st, uint64_t *units) {
  if (n == GENERAL)
    return search_table().general(bitmap, length, units, st);
  return search_routine(n)(bitmap, length, st);
}

// Runs a case and checks the result, the high-water mark, and that nothing else changed but
// the run's bits, its live-run count and (one unit) the hint.
void run_case(const edge_case &c) {
  // Names the row in failure messages, since all rows fail on the same source lines.
  SCOPED_TRACE(c.name);
  uint64_t bytes = 0;
  uint8_t *storage = fresh_storage(c.length, &bytes);
  bitmap_state st{};
  if (c.setup)
    c.setup(storage, st);
  // Taken after the setup and over the whole storage, so that a stray write behind the map's
  // length shows up too.
  std::vector<uint8_t> before(storage, storage + bytes);
  bitmap_state st_before = st;
  uint64_t units = c.units;
  int64_t got = call(c.n, storage, c.length, &st, &units);
  // An ASSERT leaves this function only: the checks below would mark a run at the wrong place,
  // while the caller goes on with the next row.
  ASSERT_EQ(got, c.want);
  std::vector<uint8_t> expected = before;
  bitmap_state want_st = st_before;
  if (got >= 0) {
    // The general search marks whole blocks, so its run is the rounded length and not the units
    // passed: 33000 units mark 33280 bits.
    uint64_t run = c.n == GENERAL ? c.want_units : c.n;
    search_set_bits(expected.data(), static_cast<uint64_t>(got), run);
    // Runs of the general search are not counted in any live-run slot, so for them the predicted
    // counts stay as they were.
    if (c.n != GENERAL)
      alc_live_runs(&want_st, alc_run_slot(c.n)) += 1;
    else
      EXPECT_EQ(units, c.want_units);
    // Only the one-unit search moves the hint, to the bit it has just taken.
    if (c.n == 1)
      want_st.hint = static_cast<uint32_t>(got);
    if (c.want_high_water != SAME)
      want_st.high_water = static_cast<uint32_t>(c.want_high_water);
  } else {
    // A failed search must leave the caller's units as they were; the row's want_units is not
    // looked at here.
    EXPECT_EQ(units, c.units);
  }
  EXPECT_EQ(search_first_byte_diff(storage, expected.data(), bytes), -1);
  // Compares all 256 state words, so a change to an unrelated count or to the peak fails as well.
  EXPECT_EQ(search_first_state_diff(st, want_st), -1)
      << "high_water " << st.high_water << " hint " << st.hint;
  if (c.want_second != -3) {
    // The first call may have rounded units up, so the second one gets the row's own value again.
    // Only its result is checked.
    units = c.units;
    EXPECT_EQ(call(c.n, storage, c.length, &st, &units), c.want_second) << "second call";
  }
}

// Captures by value, because the closure runs long after this call has returned.
setup_fn used(uint64_t from, uint64_t count) {
  return [=](uint8_t *bm, bitmap_state &) { search_set_bits(bm, from, count); };
}

// Everything below `length` in use but the listed [from, from + count) stretches.
setup_fn free_only(uint64_t length, std::vector<std::pair<uint64_t, uint64_t>> stretches) {
  // Fills first and clears afterwards; the other order would wipe out the stretches. Bits from
  // `length` on stay zero, so a stretch that reaches the length runs on into the free tail.
  return [=](uint8_t *bm, bitmap_state &) {
    search_set_bits(bm, 0, length);
    for (auto [from, count] : stretches)
      search_clear_bits(bm, from, count);
  };
}

// Words 0 to 29 of the unit bitmap free but for one used bit.
setup_fn words_0_29_free_but(uint64_t bit) {
  return [=](uint8_t *bm, bitmap_state &st) {
    // Must come before the single bit is set, since it clears words 0 to 29 again.
    free_only(ALC_UNIT_BITMAP_BITS, {{0, 30 * 64}})(bm, st);
    search_set_bits(bm, bit, 1);
  };
}

// `counts` pairs a live-run slot, not a length, with a count: slot 71 stands for 64 bits, 72 for
// 72, 134 for 512, 197 for 4096 and 253 for 32768. The counts need not match the bits set; they
// only steer where a search starts.
setup_fn with_state(setup_fn bits, uint32_t hint, uint32_t high_water,
                    std::vector<std::pair<unsigned, uint32_t>> counts = {}) {
  return [=](uint8_t *bm, bitmap_state &st) {
    // A null setup means an empty map; calling an empty std::function would throw.
    if (bits)
      bits(bm, st);
    st.hint = hint;
    st.high_water = high_water;
    for (auto [slot, count] : counts)
      alc_live_runs(&st, slot) = count;
  };
}

// A run ending at or below the high-water mark is taken as found. One that ends above it is taken
// only if the scan began at the hint; otherwise the search starts over from there. In "64: rescan
// from the hint" the estimate 64 leads to bit 128, whose run ends at 192, above the mark of 128,
// so the second scan takes bit 0.
std::vector<edge_case> edge_cases() {
  const uint64_t U = ALC_UNIT_BITMAP_BITS;
  // A scan starts at the larger of hint and estimate, rounded down to the routine's byte, word or
  // block. The estimate adds up length times count over shorter runs, leaving out 64, 512 and
  // 4096. In "88: estimate 214", 5 * 8 + 30 + 2 * 72 = 214, the three runs of 64 add nothing, and
  // 214 rounds down to bit 208.
  std::vector<edge_case> v = {
      // One unit.
      {"1: skips a used word", 1, 1000, with_state(used(0, 64), 0, 10), 64, 65},
      {"1: zero bitmap all used", 1, 1024, with_state(used(0, 1024), 0, 1024), -1, SAME},
      {"1: hint inside its byte", 1, 1000, with_state(used(0, 13), 13, 13), 13, 14, 14},
      // Bit runs of 2 to 32.
      {"8: run across a word boundary", 8, 1000, with_state(free_only(1000, {{60, 940}}), 0, 1000),
       60, SAME},
      {"32: a window with 32 free bits but no run",
       32, 1000,
       with_state(
           [](uint8_t *bm, bitmap_state &) {
             // Uses the even bits, so word 0 has 32 free bits but no two in a row. Bit 63 is free
             // and joins bits 64 to 95, hence the result 63.
             for (uint64_t b = 0; b < 64; b += 2)
               search_set_bits(bm, b, 1);
             search_set_bits(bm, 96, 904);
           },
           0, 1000),
       63, SAME},
      {"2: only bits 63 and 64 free", 2, 1000,
       with_state(free_only(1000, {{63, 2}}), 0, 1000), 63, SAME},
      {"3: below the start in the start's byte", 3, 1000,
       with_state(free_only(40, {{8, 3}}), 0, 40, {{1, 13}}), 8, SAME},
      {"16: empty, second call", 16, 1000, nullptr, 0, 16, 16},
      // Bit runs of 33 to 63.
      {"33: empty", 33, 1000, nullptr, 0, 33},
      {"63: empty sets exactly bits 0-62", 63, 1000, nullptr, 0, 63},
      {"40: estimate 13 starts in byte 1", 40, 1000, with_state(nullptr, 0, 1000, {{1, 13}}), 8,
       SAME},
      {"33: run ends exactly at the length", 33, 993, used(0, 960), 960, 993},
      {"33: one bit short", 33, 992, used(0, 960), -1, SAME},
      {"63: run ends exactly at the length", 63, 1023, used(0, 960), 960, 1023},
      {"63: one bit short", 63, 1022, used(0, 960), -1, SAME},
      {"33: all used", 33, 128, used(0, 128), -1, SAME},
      {"41: all used, estimate above the hint", 41, 128,
       with_state(used(0, 128), 0, 0, {{40, 1}}), -1, SAME},
      {"45: rescan from the hint", 45, 1000,
       with_state(used(64, 64), 0, 0, {{1, 64}}), 0, 45},
      {"45: inside the used part", 45, 1000, with_state(used(64, 64), 0, 1000, {{1, 64}}), 128,
       SAME},
      {"50: hint above the estimate", 50, 1000, with_state(used(0, 200), 200, 0, {{1, 64}}), 200,
       250},
      {"40: a window with 24 ones holds a run", 40, 1000, used(40, 24), 0, 40},
      {"40: a window with 25 ones does not", 40, 1000, used(39, 25), 64, 104},
      {"63: only bit 0 used", 63, 1000, used(0, 1), 1, 64},
      // Byte-aligned runs of 64 to 504.
      {"64: empty", 64, 1000, nullptr, 0, 64, 64},
      {"504: empty, no second window", 504, 1000, nullptr, 0, 504, -1},
      {"64: the last window of the unit bitmap", 64, U,
       with_state(used(0, 8540 * 8), 68320, 68320), 68320, 68384, -1},
      {"504: the last window of the unit bitmap", 504, U,
       with_state(used(0, 8485 * 8), 67880, 67880), 67880, 68384, -1},
      {"64: whole bytes only", 64, 800,
       with_state(
           [](uint8_t *bm, bitmap_state &) {
             // Uses bits 0 to 3, so bits 4 to 71 are free. That is 68 bits, but a run of 64 must
             // start on a byte, and only bytes 1 to 8 are wholly free.
             bm[0] = 0x0F;
             search_set_bits(bm, 72, 800 - 72);
           },
           0, 800),
       8, SAME},
      {"64: bits 4-67 free are not a byte run", 64, 800,
       with_state(free_only(800, {{4, 64}}), 0, 800), -1, SAME},
      {"64: estimate 13 takes the whole byte 1", 64, 1000,
       with_state(nullptr, 0, 1000, {{1, 13}}), 8, SAME},
      {"72: the count of 64 is not estimated", 72, 1000,
       with_state(nullptr, 0, 1000, {{71, 10}}), 0, SAME},
      {"80: the count of 72 is", 80, 1000, with_state(nullptr, 0, 1000, {{72, 10}}), 720, SAME},
      {"64: estimate 126 starts in byte 15", 64, 1000, with_state(nullptr, 0, 1000, {{63, 2}}),
       120, SAME},
      {"88: estimate 214", 88, 4000,
       with_state(nullptr, 0, 4000, {{8, 5}, {30, 1}, {71, 3}, {72, 2}}), 208, SAME},
      {"72: run ends exactly at the length", 72, 1032, with_state(used(0, 960), 960, 960), 960,
       1032},
      {"72: one bit short", 72, 1031, with_state(used(0, 960), 960, 960), -1, SAME},
      {"64: rescan from the hint", 64, 1000, with_state(used(64, 64), 0, 128, {{1, 64}}), 0,
       SAME},
      {"64: inside the used part", 64, 1000, with_state(used(64, 64), 0, 1000, {{1, 64}}), 128,
       SAME},
      {"88: probe stride", 88, 1000, with_state(used(32, 1), 0, 1000), 40, SAME},
      {"64: probe stride", 64, 1000, with_state(used(32, 1), 0, 1000), 40, SAME},
      {"64: probe stride, byte 3", 64, 1000, with_state(used(24, 1), 0, 1000), 32, SAME},
      // Word-aligned runs of 512 to 4032.
      {"512: estimate above a lower free window", 512, U,
       with_state(free_only(U, {{0, 512}, {2048, 512}}), 0, U, {{1, 2048}}), 2048, SAME},
      {"512: rescan below the high-water mark", 512, U,
       with_state(free_only(U, {{0, 512}, {2048, 512}}), 0, 2048, {{1, 2048}}), 0, SAME},
      {"512: estimate equal to the hint", 512, U,
       with_state(used(0, 2048), 2048, 0, {{1, 2048}}), 2048, 2560},
      {"576: counts of 64 and 512 leave no estimate", 576, U,
       with_state(used(0, 64), 0, U, {{71, 1000}, {134, 100}}), 64, SAME},
      {"512: run ends exactly at the high-water mark", 512, U,
       with_state(nullptr, 0, 1024, {{1, 512}}), 512, SAME},
      {"4032: map of 4000 bits", 4032, 4000, nullptr, -1, SAME},
      {"4032: map of 4032 bits", 4032, 4032, nullptr, 0, 4032},
      {"512: free end of the unit bitmap off the word grid", 512, U,
       with_state(used(0, U - 512), 0, U - 512), -1, SAME},
      {"512: start inside word 1", 512, U,
       with_state(free_only(U, {{64, 512}}), 0, U, {{1, 100}}), 64, SAME},
      {"512: rescan, then grow", 512, U, with_state(free_only(U, {{64, 512}}), 0, 0, {{1, 100}}),
       64, 576},
      {"512: 512 free bits off the word grid", 512, U,
       with_state(free_only(U, {{32, 512}}), 0, U), -1, SAME},
      {"512: 512 free bits on it", 512, U, with_state(free_only(U, {{64, 512}}), 0, U), 64, SAME},
      {"512: probe of word 7", 512, U,
       with_state(free_only(U, {{0, 30 * 64}}), 0, U), 0, SAME},
      {"512: used bit in word 7", 512, U, with_state(words_0_29_free_but(7 * 64 + 5), 0, U), 512,
       SAME},
      {"512: used bit in word 3", 512, U, with_state(words_0_29_free_but(3 * 64 + 5), 0, U), 256,
       SAME},
      {"768: used bit in word 3", 768, U, with_state(words_0_29_free_but(3 * 64 + 5), 0, U), 256,
       SAME},
      {"512: the last word window", 512, U, with_state(used(0, 1060 * 64), 0, 1060 * 64), 67840,
       68352},
      {"512: no word window left", 512, U, with_state(used(0, 1061 * 64), 0, 1061 * 64), -1,
       SAME},
      {"4032: the last word window", 4032, U, with_state(used(0, 1005 * 64), 0, 1005 * 64), 64320,
       68352},
      {"4032: no word window left", 4032, U, with_state(used(0, 1006 * 64), 0, 1006 * 64), -1,
       SAME},
      // Block-aligned runs of 4096 to 32768.
      {"4096: start inside block 2", 4096, U,
       with_state(free_only(U, {{1024, 4096}}), 0, U, {{143, 1}}), 1024, SAME},
      {"4096: rescan from the hint, then grow", 4096, U,
       with_state(free_only(U, {{1024, 4096}}), 0, 0, {{143, 1}}), 1024, 5120},
      {"4096: exact stretch off the block grid", 4096, U,
       with_state(free_only(U, {{600, 4096}}), 0, U), -1, SAME},
      {"4096: estimate above a free window", 4096, U,
       with_state(free_only(U, {{0, 4096}, {10240, 4096}}), 0, U, {{142, 10}}), 10240, SAME},
      {"4096: only window ends past the length", 4096, U,
       with_state(free_only(U, {{126 * 512, U - 126 * 512}}), 0, 0), -1, SAME},
      {"4096: blocks 125-132", 4096, U,
       with_state(free_only(U, {{125 * 512, U - 125 * 512}}), 0, 0), 64000, 68096},
      {"4096: map of 4000 bits", 4096, 4000, nullptr, -1, SAME},
      {"4096: estimate past the last start", 4096, U, with_state(nullptr, 0, 0, {{135, 119}}), 0,
       4096},
      {"32768: reads to the last block of the storage", 32768, U,
       with_state(
           [](uint8_t *bm, bitmap_state &) {
             // Leaves blocks 70 to 132 free, 63 blocks where the run needs 64. The next free
             // window is the 64 zero blocks behind the map, which reaches the storage's last byte
             // and is refused because it ends past the length.
             search_set_bits(bm, 0, 35840);
             search_set_bits(bm, 133 * 512, U - 133 * 512);
           },
           35840, U),
       -1, SAME},
      {"8192: used bit in the window's last block", 8192, U,
       with_state(used(15 * 512 + 7, 1), 0, U), 16 * 512, SAME},
      {"8192: used bit in block 3", 8192, U, with_state(used(3 * 512 + 7, 1), 0, U), 4 * 512,
       SAME},
  };
  // The general search.
  auto general = [&](std::string name, uint64_t units, setup_fn setup, int64_t want,
                     int64_t high_water, uint64_t want_units) {
    // Members are set by name after the braces, as want_second between them keeps its default. For
    // rows that expect -1, want_units is passed as 0 and never compared.
    edge_case c{name, GENERAL, U, std::move(setup), want, high_water};
    c.units = units;
    c.want_units = want_units;
    v.push_back(c);
  };
  // Units round up to blocks of 512: 33000 and 32769 both need 65 blocks, 33280 bits, while 33281
  // needs 66, 33792 bits.
  general("general: 33000 units", 33000, nullptr, 0, 33280, 33280);
  general("general: 32769 units", 32769, nullptr, 0, 33280, 33280);
  general("general: 33280 units", 33280, nullptr, 0, 33280, 33280);
  general("general: 33281 units", 33281, nullptr, 0, 33792, 33792);
  // 68096 is 133 whole blocks, the most that end within the unit bitmap; one unit more asks for
  // 134 blocks, or 68608 bits.
  general("general: 68096 units", 68096, nullptr, 0, 68096, 68096);
  general("general: 68097 units", 68097, nullptr, -1, SAME, 0);
  general("general: 68385 units", 68385, nullptr, -1, SAME, 0);
  general("general: 70000 units", 70000, nullptr, -1, SAME, 0);
  general("general: no units", 0, nullptr, -1, SAME, 0);
  // One counted run of 32768 starts the scan at block 64, and the run ends at 66048, below the
  // mark. The next row has the mark at 0, so the same find is dropped and the scan from the hint
  // takes bit 0.
  general("general: longest count estimated", 33000, with_state(nullptr, 0, U, {{253, 1}}),
          32768, SAME, 33280);
  general("general: rescan from the hint", 33000, with_state(nullptr, 0, 0, {{253, 1}}), 0,
          33280, 33280);
  general("general: counts of 4096 never estimated", 33000,
          with_state(nullptr, 0, U, {{197, 100}}), 0, SAME, 33280);
  // Block 0 is free but block 1 is not, so a run of two blocks can start at block 2 at the
  // earliest.
  general("general: used block ends the window", 1024, with_state(used(1023, 1), 0, U), 1024,
          SAME, 1024);
  general("general: one block, scanned block by block", 1,
          with_state(used(0, 3 * 512 + 1), 0, U), 4 * 512, SAME, 512);
  // Bits 100 to 33379 are free, exactly the length asked for, but the first block start inside is
  // 512 and the run from there would end at 33792.
  general("general: exact stretch off the block grid", 33280,
          with_state(free_only(U, {{100, 33280}}), 0, U), -1, SAME, 0);
  general("general: every block in use", 512, with_state(used(0, U), U, U), -1, SAME, 0);
  // Byte-window blind spot of the longest bit runs: bit 7 of bytes 0-63 free.
  for (uint64_t n = 33; n <= 63; ++n) {
    // Bit 511 is the last free bit 7 and the map is free from there on. Runs of 33 to 63 must fit
    // in the 64 bits from their first byte: 7 + 57 = 64 still fits, 7 + 58 does not, so longer
    // ones start at 512.
    int64_t want = n <= 57 ? 511 : 512;
    v.push_back({"bit 7 free in bytes 0-63, n=" + std::to_string(n), n, 1000,
                 [](uint8_t *bm, bitmap_state &) { std::memset(bm, 0x7F, 64); }, want,
                 want + static_cast<int64_t>(n)});
  }
  return v;
}

TEST(AllocatorSearch, EdgeCases) {
  for (const edge_case &c : edge_cases())
    run_case(c);
}

// Every routine, through the table: a map with every bit in use yields -1 and nothing changes;
// so does a map too short for the run.
TEST(AllocatorSearch, FullAndShortMapsChangeNothing) {
  for (uint64_t n : search_fixed_lengths()) {
    for (uint64_t length : {ALC_UNIT_BITMAP_BITS, ALC_ZERO_BITMAP_BITS}) {
      // Hint 0 and the mark at the length make the search go through the whole used map rather
      // than start at its end.
      edge_case full{"full map, n=" + std::to_string(n) + " length " + std::to_string(length), n,
                     length, with_state(used(0, length), 0, static_cast<uint32_t>(length)), -1,
                     SAME};
      run_case(full);
    }
    // The map is empty and the storage behind it is zero, so a free run is there at bit 0 and only
    // the length rules it out. For n = 1 the map would have no bits at all.
    if (n > 1)
      run_case({"short map, n=" + std::to_string(n), n, n - 1, nullptr, -1, SAME});
    // 500 bits do not fill even one block of 512, the case where rounding the length to blocks
    // could let a run through.
    if (n >= 512)
      run_case({"map of 500 bits, n=" + std::to_string(n), n, 500, nullptr, -1, SAME});
  }
}

// Every slot of the table reaches the routine of its entry's length: on an empty unit bitmap it
// marks exactly that many bits, counts them in that length's slot and places the next run
// right after it where its grid allows.
TEST(AllocatorSearch, TableReachesTheRoutineOfEachLength) {
  // One section of the table, whose entry e serves length e * step. The last section has 65
  // entries so that it includes 64 * 512 = 32768.
  struct step_table {
    unsigned first_slot, entries;
    uint64_t step;
  };
  const step_table tables[] = {{ALC_FIND_SLOT_STEP1, 64, 1},
                               {ALC_FIND_SLOT_STEP8, 64, 8},
                               {ALC_FIND_SLOT_STEP64, 64, 64},
                               {ALC_FIND_SLOT_STEP512, 65, 512}};
  const find_run_table &table = search_table();
  for (const step_table &t : tables) {
    for (unsigned e = 0; e < t.entries; ++e) {
      // Entry 0 of each section would mean length 0 and holds the routine for 1 instead.
      uint64_t n = e == 0 ? 1 : e * t.step;
      unsigned slot = t.first_slot + e;
      SCOPED_TRACE("slot " + std::to_string(slot) + ", length " + std::to_string(n));
      ASSERT_NE(table.find[slot], nullptr);
      // Small entries of the coarser sections share routines with the finer ones: entry 5 of the
      // step-8 section is length 40, which search_routine() looks up in the step-1 section.
      EXPECT_EQ(table.find[slot], search_routine(n));
      uint64_t bytes = 0;
      // Zeroed anew for each entry, as they all use the same mapping.
      uint8_t *storage = fresh_storage(ALC_UNIT_BITMAP_BITS, &bytes);
      bitmap_state st{};
      ASSERT_EQ(table.find[slot](storage, ALC_UNIT_BITMAP_BITS, &st), 0);
      EXPECT_EQ(st.high_water, n);
      EXPECT_EQ(st.hint, 0u);
      // Slots are numbered from 1; checking them all shows that the run was counted once and
      // nowhere else.
      for (unsigned s = 1; s <= ALC_LIVE_RUN_SLOTS; ++s)
        EXPECT_EQ(alc_live_runs(&st, s), s == alc_run_slot(n) ? 1u : 0u) << "slot " << s;
      // Bits n - 1 and n are the two sides of the run's end, so a run one bit too short or too
      // long fails.
      EXPECT_TRUE(search_bit(storage, n - 1));
      EXPECT_FALSE(search_bit(storage, n));
      // Bits 61 to 63 cannot start a run of as many bits: it would leave the 64 bits of its byte.
      uint64_t next = n % 8 + n > 64 ? (n + 7) / 8 * 8 : n;
      // For n = 61 the first run ends at bit 61, which is bit 5 of its byte; 5 + 61 = 66 exceeds
      // 64, so the second run starts at bit 64. For n = 60, 4 + 60 = 64 fits and it starts at 60.
      EXPECT_EQ(table.find[slot](storage, ALC_UNIT_BITMAP_BITS, &st), static_cast<int64_t>(next));
    }
  }
  // Lengths named in the table's description.
  EXPECT_EQ(table.find[ALC_FIND_SLOT_STEP1 + 0], table.find[ALC_FIND_SLOT_STEP1 + 1]);
  EXPECT_EQ(table.find[ALC_FIND_SLOT_STEP8 + 0], table.find[ALC_FIND_SLOT_STEP1 + 1]);
  EXPECT_EQ(table.find[ALC_FIND_SLOT_STEP8 + 5], table.find[ALC_FIND_SLOT_STEP1 + 40]);
  // Both entries are length 448, as 7 * 64 = 56 * 8; the next pair is 3584, as 7 * 512 = 56 * 64.
  EXPECT_EQ(table.find[ALC_FIND_SLOT_STEP64 + 7], table.find[ALC_FIND_SLOT_STEP8 + 56]);
  EXPECT_EQ(table.find[ALC_FIND_SLOT_STEP512 + 7], table.find[ALC_FIND_SLOT_STEP64 + 56]);
  EXPECT_NE(table.general, nullptr);
}

} // namespace
