// Allocator core: runs of whole units with their freed-run buckets and age lists, the release of
// units into the unit bitmap, and the zero-filled region for large calloc requests.
#include <cstring>
#include <sys/mman.h>

#include "core.h"

namespace {

struct run_bucket {
  bucket_entry *entry;
  uint64_t length;  // the rounded run length that the entry serves
};

// Bucket entry and rounded length of a run of l units (1 <= l <= 32768).
run_bucket alc_bucket_of(uint64_t l) {
  if (l <= 63)
    return {&g_buckets_1[l], l};
  if (l <= 504) {
    uint64_t e = l / 8 + (l % 8 != 0);
    return {&g_buckets_8[e], 8 * e};
  }
  if (l <= 4032) {
    uint64_t e = l / 64 + (l % 64 != 0);
    return {&g_buckets_64[e], 64 * e};
  }
  uint64_t e = l / 512 + (l % 512 != 0);
  return {&g_buckets_512[e], 512 * e};
}

// Live-run slot of a run length as the release paths count it; 0 for uncounted lengths.
unsigned alc_release_slot(uint64_t length) {
  if (length <= 63)
    return static_cast<unsigned>(length);
  if (length <= 504)
    return static_cast<unsigned>(63 + length / 8 + (length % 8 != 0));
  if (length <= 4032)
    return static_cast<unsigned>(126 + length / 64 + (length % 64 != 0));
  if (length <= ALC_CACHED_RUN_MAX)
    return static_cast<unsigned>(189 + length / 512 + (length % 512 != 0));
  return 0;
}

// Clears a run that a search marked: short runs lie within the 64-bit window at their first
// byte, longer ones are whole bytes.
void alc_clear_run_bits(uint8_t *bitmap, uint64_t first, uint64_t length) {
  uint8_t *at = bitmap + first / 8;
  if (length <= 63) {
    uint64_t word;
    memcpy(&word, at, sizeof word);
    word &= ~(((uint64_t(1) << length) - 1) << (first % 8));
    memcpy(at, &word, sizeof word);
  } else {
    memset(at, 0, length / 8);
  }
}

void alc_release_counted(bitmap_state *st, uint8_t *bitmap, uint64_t first, uint64_t length) {
  if (first < st->hint)
    st->hint = static_cast<uint32_t>(first);
  if (unsigned slot = alc_release_slot(length))
    alc_live_runs(st, slot)--;
  alc_clear_run_bits(bitmap, first, length);
}

// Random start of a block of s bytes inside the first unit of a run of L units, on 64 bytes.
uint64_t alc_colour_offset(uint64_t L, uint64_t s) {
  uint64_t room = ALC_UNIT_SIZE * L;
  if (s + 128 > room)
    return 0;
  uint64_t steps = (room - s) >> 6;
  if (steps > ALC_COLOUR_STEPS)
    steps = ALC_COLOUR_STEPS;
  return 64 * (alc_draw() % steps);
}

void *alc_run_start(int64_t i, uint64_t L, uint64_t s, bool colour) {
  run_view &r = g_unit_records[i].run;
  r.length = static_cast<uint32_t>(L);
  r.prev = nullptr;  // also clears the place of element_size: not a slab
  r.address = g_unit_area_base + uint64_t(i) * ALC_UNIT_SIZE;
  return reinterpret_cast<void *>(r.address + (colour ? alc_colour_offset(L, s) : 0));
}

// Releases a cached run into the bitmap and forgets it.
void alc_release_cached(unit_record *rec) {
  alc_release_units(rec->run.first_unit, rec->run.length);
  alc_take_cached_run(rec);
}

} // namespace

void alc_take_cached_run(unit_record *rec) {
  run_view &r = rec->run;
  if (r.prev)
    r.prev->run.next = r.next;
  else
    r.bucket->head = r.next;
  if (r.next)
    r.next->run.prev = r.prev;
  bool is_long = r.length > ALC_LONG_RUN_UNITS;
  unit_record *&oldest = is_long ? g_long_runs_oldest : g_short_runs_oldest;
  unit_record *&newest = is_long ? g_long_runs_newest : g_short_runs_newest;
  if (r.older)
    r.older->run.newer = r.newer;
  else
    oldest = r.newer;
  if (r.newer)
    r.newer->run.older = r.older;
  else
    newest = r.older;
  g_cached_units -= r.length;
  r.prev = r.next = r.older = r.newer = nullptr;
}

void *alc_run_alloc(uint64_t s, bool colour) {
  uint64_t l = s / ALC_UNIT_SIZE + (s % ALC_UNIT_SIZE != 0);
  bitmap_state *st = &g_unit_state;
  if (l > ALC_CACHED_RUN_MAX) {
    if (g_alc_state != ALLOCATOR_STATE_KIND_READY)
      return nullptr;
    uint64_t units = l;
    int64_t i = g_find_run_general(g_unit_bitmap, ALC_UNIT_COUNT, &units, st);
    if (i < 0 && g_cached_units >= l) {
      alc_flush_cached_runs();
      units = l;
      i = g_find_run_general(g_unit_bitmap, ALC_UNIT_COUNT, &units, st);
    }
    return i < 0 ? nullptr : alc_run_start(i, units, s, colour);
  }
  run_bucket b = alc_bucket_of(l);
  if (unit_record *rec = b.entry->head) {
    int64_t i = rec->run.first_unit;
    alc_take_cached_run(rec);
    return alc_run_start(i, b.length, s, colour);
  }
  if (g_alc_state != ALLOCATOR_STATE_KIND_READY)
    return nullptr;
  alc_trim_cached_runs();
  int64_t i = b.entry->find(g_unit_bitmap, ALC_UNIT_COUNT, st);
  if (i < 0 && g_cached_units >= b.length) {
    alc_flush_cached_runs();
    i = b.entry->find(g_unit_bitmap, ALC_UNIT_COUNT, st);
  }
  return i < 0 ? nullptr : alc_run_start(i, b.length, s, colour);
}

void alc_cache_run(unit_record *rec, uint64_t u) {
  run_view &r = rec->run;
  uint64_t n = r.length;
  if (n > ALC_CACHED_RUN_MAX) {
    alc_release_units(u, n);
    return;
  }
  bucket_entry *entry = alc_bucket_of(n).entry;
  g_cached_units += n;
  r.bucket = entry;
  r.first_unit = static_cast<uint32_t>(u);
  r.prev = nullptr;
  r.next = entry->head;
  if (entry->head)
    entry->head->run.prev = rec;
  entry->head = rec;
  bool is_long = n > ALC_LONG_RUN_UNITS;
  unit_record *&oldest = is_long ? g_long_runs_oldest : g_short_runs_oldest;
  unit_record *&newest = is_long ? g_long_runs_newest : g_short_runs_newest;
  r.newer = nullptr;
  r.older = newest;
  if (newest)
    newest->run.newer = rec;
  else
    oldest = rec;
  newest = rec;
}

void alc_trim_cached_runs() {
  bool long_was_empty = g_long_runs_oldest == nullptr;
  while (g_long_runs_oldest)
    alc_release_cached(g_long_runs_oldest);
  if (g_cached_units >= ALC_TRIM_KEEP_UNITS) {
    while (g_cached_units > ALC_TRIM_KEEP_UNITS - 1 && g_short_runs_oldest)
      alc_release_cached(g_short_runs_oldest);
  } else if (long_was_empty && g_short_runs_oldest) {
    alc_release_cached(g_short_runs_oldest);
  }
}

void alc_flush_cached_runs() {
  while (g_long_runs_oldest)
    alc_release_cached(g_long_runs_oldest);
  while (g_short_runs_oldest)
    alc_release_cached(g_short_runs_oldest);
}

void alc_release_units(uint64_t first, uint64_t length) {
  bitmap_state *st = &g_unit_state;
  alc_release_counted(st, g_unit_bitmap, first, length);
  if (st->hint == 0)
    return;
  // Lower the high-water mark to the end of the highest byte still in use, in steps of 64 or more.
  uint64_t idx = st->high_water / 8;
  while (g_unit_bitmap[idx] == 0)
    idx--;
  uint64_t lowered = 8 * (idx + 1);
  if (lowered + 64 <= st->high_water) {
    if (st->high_water > st->peak)
      st->peak = st->high_water;
    st->high_water = static_cast<uint32_t>(lowered);
  }
}

void *alc_zero_alloc(uint64_t len) {
  if (g_alc_state != ALLOCATOR_STATE_KIND_READY)
    return nullptr;
  if (g_zero_calloc_seen < ALC_ZERO_WARMUP_CALLS) {
    g_zero_calloc_seen++;
    return nullptr;
  }
  if (g_zero_region_base == 0) {
    uint64_t length = ALC_ZERO_REGION_SIZE;
    uint64_t base = alc_reserve_aligned(ALC_ZERO_REGION_HINT, &length, ALC_ZERO_CHUNK);
    if (base == 0)
      return nullptr;
    madvise(reinterpret_cast<void *>(base), length, MADV_NOHUGEPAGE);
    g_zero_region_base = base;
    uint32_t burn = alc_draw() % ALC_BURN_SPREAD + 1;
    for (uint32_t i = 0; i < burn; i++)
      g_buckets_1[0].find(g_zero_bitmap, ALC_ZERO_CHUNKS, &g_zero_state);
  }
  uint64_t chunks = len / ALC_ZERO_CHUNK + (len % ALC_ZERO_CHUNK != 0);
  int64_t c = g_buckets_1[chunks].find(g_zero_bitmap, ALC_ZERO_CHUNKS, &g_zero_state);
  if (c < 0)
    return nullptr;
  g_zero_chunk_counts[c] = static_cast<uint32_t>(chunks);
  return reinterpret_cast<void *>(g_zero_region_base + uint64_t(c) * ALC_ZERO_CHUNK);
}

void alc_zero_free(uint64_t p) {
  uint64_t c = (p - g_zero_region_base) >> 16;
  uint64_t chunks = g_zero_chunk_counts[c];
  uint64_t n = chunks * ALC_ZERO_CHUNK;
  if (g_os_hooks->purge(g_os_hooks->context, p, n) != 0)
    memset(reinterpret_cast<void *>(p), 0, n);
  alc_release_zero_chunks(c, chunks);
}

void alc_release_zero_chunks(uint64_t first, uint64_t count) {
  alc_release_counted(&g_zero_state, g_zero_bitmap, first, count);
}
