// Run-search interface shared by the allocator core and the search routines: the bitmap
// search state, the routine types, the bucket entry and the routine table that reaches them.
#pragma once

#include <cstdint>

// Length in bits and storage of the unit bitmap. The storage holds the bits in 134 blocks of
// 512 bits and 64 all-zero blocks more, so a fixed-length search always finds free bits in it.
inline constexpr uint64_t ALC_UNIT_BITMAP_BITS = 68385;
inline constexpr uint64_t ALC_UNIT_BITMAP_BYTES = 12672;
// Length in bits and storage of the zero-filled region's chunk bitmap.
inline constexpr uint64_t ALC_ZERO_BITMAP_BITS = 1024;
inline constexpr uint64_t ALC_ZERO_BITMAP_BYTES = 8192;

// Count slots of live runs: slot 1 is live_runs[0], slot 253 is live_runs[252].
inline constexpr unsigned ALC_LIVE_RUN_SLOTS = 253;

// Search state of one bitmap: 256 32-bit words, all zero before the first search.
struct bitmap_state {
  uint32_t hint;        // every bit below it is in use
  uint32_t high_water;  // every bit in use lies below it; never above the bitmap length
  uint32_t peak;        // largest high_water seen when the release path lowered it
  uint32_t live_runs[ALC_LIVE_RUN_SLOTS];  // marked runs per length slot (slots 1..253)
};
static_assert(sizeof(bitmap_state) == 256 * sizeof(uint32_t));

// Count of live runs in a slot (1..253).
inline uint32_t &alc_live_runs(bitmap_state *state, unsigned slot) {
  return state->live_runs[slot - 1];
}

// Slot of a fixed run length: 1..63 -> N; 64..504 step 8 -> 63 + N/8; 512..4032 step 64 ->
// 126 + N/64; 4096..32768 step 512 -> 189 + N/512. The length must be one of the 232 fixed ones
// (the release path rounds a length up to its table's step first).
inline constexpr unsigned alc_run_slot(uint64_t length) {
  if (length < 64)
    return static_cast<unsigned>(length);
  if (length < 512)
    return static_cast<unsigned>(63 + length / 8);
  if (length < 4096)
    return static_cast<unsigned>(126 + length / 64);
  return static_cast<unsigned>(189 + length / 512);
}

// A search for one fixed run length N: marks the lowest acceptable free run of N bits, counts it
// in its slot and returns its first bit, or returns -1 having changed nothing.
using find_run_fn = int64_t (*)(uint8_t *bitmap, uint64_t length, bitmap_state *state);
// The search for a length given at run time: *units is rounded up to a multiple of 512 and
// written back on success; no live run is counted.
using find_run_general_fn = int64_t (*)(uint8_t *bitmap, uint64_t length, uint64_t *units,
                                        bitmap_state *state);

struct unit_record;

// One entry of a bucket table: the cached free runs of the entry's length and its search.
struct bucket_entry {
  unit_record *head;  // most recently cached free run of this length, null when none
  find_run_fn find;
};

// Slots of the routine table: four step tables (entry 0 of each is the 1-unit search, entry e
// the search for e x step units) and the general search.
inline constexpr unsigned ALC_FIND_SLOT_STEP1 = 0;     // 64 entries, e units
inline constexpr unsigned ALC_FIND_SLOT_STEP8 = 64;    // 64 entries, 8e units
inline constexpr unsigned ALC_FIND_SLOT_STEP64 = 128;  // 64 entries, 64e units
inline constexpr unsigned ALC_FIND_SLOT_STEP512 = 192; // 65 entries, 512e units
inline constexpr unsigned ALC_FIND_SLOT_GENERAL = 257;
inline constexpr unsigned ALC_FIND_SLOTS = 258;

// The 258 routine slots; slot 257 (the general search) has its own type.
struct find_run_table {
  find_run_fn find[ALC_FIND_SLOT_GENERAL];
  find_run_general_fn general;
};

// Fills every slot of the table, always with the same routines.
void alc_fill_search_table(find_run_table *table);
