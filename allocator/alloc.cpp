// Allocator core: size routing and the slow paths of malloc and calloc, the hand-over of calloc,
// mallopt, the small-class cache refill and flush, and the medium slabs.
#include <cstring>

#include "core.h"

namespace {

// Medium class of 2689..35328 bytes by (size - 1) / 64: the first of classes 43..66 whose
// element size is at least the request.
constexpr unsigned ALC_BIG_MEDIUM_STEPS = ALC_MEDIUM_MAX / 64;
struct big_medium_map {
  uint8_t cls[ALC_BIG_MEDIUM_STEPS];
};
// Runs at compile time. Size 4000 has index 62, which stands for 4032 bytes: a unit cut in 18
// gives only 3904, cut in 17 gives 4096, so the entry is class 51. The search ends at class 66 at
// the latest, whose 35328 bytes equal the largest size.
constexpr big_medium_map alc_make_big_medium_map() {
  big_medium_map m{};
  for (unsigned i = 0; i < ALC_BIG_MEDIUM_STEPS; i++) {
    uint64_t size = 64 * (uint64_t(i) + 1);
    unsigned c = 43;
    while (ALC_UNIT_SIZE / (25 - (c - 43)) / 64 * 64 < size)
      c++;
    m.cls[i] = static_cast<uint8_t>(c);
  }
  return m;
}
constexpr big_medium_map g_big_medium_map = alc_make_big_medium_map();

// Slow small-class step: pop, else refill from the bitmap; null when the class is exhausted.
void *alc_small_slow(unsigned k) {
  if (g_small_classes[k].cache_count > 0)
    return alc_small_pop(k);
  if (g_small_slots[k].free_count > 0)
    return alc_refill_small_cache(k);
  return nullptr;
}

// Leaves the class head alone, so the caller must move current_slab off this slab first;
// afterwards the links are gone.
void alc_slab_unlink(slab_view &s) {
  if (s.prev_slab)
    g_unit_records[s.prev_slab].slab.next_slab = s.next_slab;
  if (s.next_slab)
    g_unit_records[s.next_slab].slab.prev_slab = s.prev_slab;
  s.prev_slab = s.next_slab = 0;
}

} // namespace

// Valid for 1..ALC_MEDIUM_MAX only; a larger size would index past the table.
unsigned alc_medium_class_of(uint64_t size) {
  if (size <= ALC_MEDIUM_FAST_MAX)
    return static_cast<unsigned>((size + 63) >> 6);
  return g_big_medium_map.cls[(size - 1) / 64];
}

// Needs an empty cache, whose entries it overwrites, and at least one free element. With three
// free elements the lowest address lands in cache[2] and is returned at once, leaving a count of
// 2.
void *alc_refill_small_cache(unsigned k) {
  small_class &sc = g_small_classes[k];
  small_slot &sl = g_small_slots[k];
  uint32_t *cache = g_small_caches[k].entries;
  uint32_t n = sl.free_count < ALC_REFILL_MAX ? sl.free_count : ALC_REFILL_MAX;
  uint64_t first = sl.first_element & ALC_REGION_MASK;
  uint64_t w = sl.hint_word;
  // The lowest free address goes on top of the stack, the following ones below it.
  for (uint32_t j = n; j-- > 0;) {
    // The scan has no bound of its own: it relies on free_count matching the clear bits and on no
    // clear bit lying below hint_word.
    while (sl.bitmap[w] == ~uint64_t(0))
      w++;
    unsigned b = static_cast<unsigned>(__builtin_ctzll(~sl.bitmap[w]));
    // A set bit means taken or cached, so a block in the cache cannot be found a second time.
    sl.bitmap[w] |= uint64_t(1) << b;
    cache[j] = static_cast<uint32_t>((first + (64 * w + b) * sl.element_size) >> 2);
  }
  sl.free_count -= n;
  sl.hint_word = static_cast<uint32_t>(w);
  sc.cache_count = static_cast<int16_t>(n - 1);
  return alc_small_block(sc, cache[n - 1]);
}

// Empties a cache that must be exactly full, since the loop reads every slot whatever cache_count
// says.
void alc_flush_small_cache(unsigned k) {
  small_slot &sl = g_small_slots[k];
  const uint32_t *cache = g_small_caches[k].entries;
  uint64_t first = sl.first_element & ALC_REGION_MASK;
  uint64_t recip = (uint64_t(1) << 32) / sl.element_size;
  uint64_t lowest = sl.hint_word;
  for (unsigned j = 0; j < ALC_CACHE_SLOTS; j++) {
    // Division by the element size through a rounded-down reciprocal; the added 2^32 - 1 makes up
    // for the rounding. For 12-byte elements and offset 36 the product is 12 short of 3 * 2^32,
    // and the sum shifts down to 3.
    uint64_t i = ((4 * uint64_t(cache[j]) - first) * recip + 0xFFFFFFFFu) >> 32;
    sl.bitmap[i / 64] &= ~(uint64_t(1) << (i % 64));
    // The hint must drop to the lowest word that gained a free bit, or the refill would miss it.
    if (i / 64 < lowest)
      lowest = i / 64;
  }
  sl.free_count += ALC_CACHE_SLOTS;
  sl.hint_word = static_cast<uint32_t>(lowest);
  g_small_classes[k].cache_count = 0;
}

// Called when the class has no current slab, so the new one becomes the whole list. On failure
// current_slab stays 0, which is how the caller notices.
void alc_new_medium_slab(medium_class *cls) {
  if (g_alc_state != ALLOCATOR_STATE_KIND_READY)
    return;
  uint32_t cap = cls->element_size ? static_cast<uint32_t>(ALC_UNIT_SIZE / cls->element_size) : 0;
  if (cap > ALC_SLAB_MAX_BLOCKS)
    cap = ALC_SLAB_MAX_BLOCKS;
  int64_t u = -1;
  // A cached one-unit run is preferred, as it saves the bitmap search.
  if (unit_record *rec = g_buckets_1[1].head) {
    u = rec->run.first_unit;
    alc_take_cached_run(rec);
  } else {
    alc_trim_cached_runs();
    find_run_fn find = g_buckets_1[1].find;
    u = find(g_unit_bitmap, ALC_UNIT_COUNT, &g_unit_state);
    // The second search makes sense only if there are cached units for the flush to give up.
    if (u < 0 && g_cached_units != 0) {
      alc_flush_cached_runs();
      u = find(g_unit_bitmap, ALC_UNIT_COUNT, &g_unit_state);
    }
  }
  // Rejects a failed search and also unit 0, because index 0 means "no slab" in current_slab and
  // in the links.
  if (u <= 0)
    return;
  slab_view &s = g_unit_records[u].slab;
  s.length = 1;
  s.prev_slab = s.next_slab = 0;
  s.address = g_unit_area_base + uint64_t(u) * ALC_UNIT_SIZE;
  s.element_size = static_cast<uint16_t>(cls->element_size);
  s.size_recip = static_cast<uint32_t>((uint64_t(1) << 32) / cls->element_size);
  memset(s.bitmap, 0, sizeof s.bitmap);
  s.medium_class = static_cast<uint8_t>(cls - g_medium_classes);
  s.detached = 0;
  s.capacity = s.free_count = static_cast<uint16_t>(cap);
  cls->current_slab = static_cast<uint32_t>(u);
}

// Each turn returns a block, drops a full head or adds a new slab, so the loop ends with a block
// or with null when no slab can be made.
void *alc_medium_take(unsigned c) {
  medium_class &cls = g_medium_classes[c];
  for (;;) {
    if (void *p = alc_medium_fast(c))
      return p;
    if (uint32_t u = cls.current_slab) {
      // The head is full: take it off the list and look at the next one.
      slab_view &s = g_unit_records[u].slab;
      s.detached = 1;
      // Read next_slab before the unlink, which clears it.
      cls.current_slab = s.next_slab;
      alc_slab_unlink(s);
      continue;
    }
    alc_new_medium_slab(&cls);
    if (cls.current_slab == 0)
      return nullptr;
  }
}

void alc_slab_return(unit_record *rec, uint64_t u, uint64_t p) {
  slab_view &s = rec->slab;
  // The same reciprocal division as in alc_flush_small_cache, here with the reciprocal stored in
  // the slab.
  uint64_t i = ((p - s.address) * s.size_recip + 0xFFFFFFFFu) >> 32;
  s.bitmap[i / 64] &= ~(uint64_t(1) << (i % 64));
  s.free_count++;
  medium_class &cls = g_medium_classes[s.medium_class];
  if (s.free_count == s.capacity) {
    // Empty: the unit leaves its class and waits as a cached one-unit run.
    if (cls.current_slab == u)
      cls.current_slab = s.next_slab;
    alc_slab_unlink(s);
    // Only the length of 1 survives. The rest must be cleared because a leftover element_size
    // would still mark the record as a slab, and it shares its place with run.prev.
    memset(reinterpret_cast<char *>(rec) + sizeof(uint32_t), 0, sizeof(unit_record) - sizeof(uint32_t));
    alc_cache_run(rec, u);
  } else if (s.detached) {
    // A full slab that regains a block goes back to the head of its class, where alc_medium_fast
    // looks first.
    s.detached = 0;
    s.prev_slab = 0;
    s.next_slab = cls.current_slab;
    if (cls.current_slab)
      g_unit_records[cls.current_slab].slab.prev_slab = static_cast<uint32_t>(u);
    cls.current_slab = static_cast<uint32_t>(u);
  }
}

// Expects a size of at least 1. A small request that finds its class exhausted tries a medium
// slab, then a run: 100 bytes fall back to medium class 2, of 128 bytes.
void *alc_malloc_route(uint64_t size, bool colour) {
  for (;;) {
    unsigned c = 0;
    if (size <= ALC_SMALL_MAX) {
      if (void *p = alc_small_slow(alc_small_class_of(size)))
        return p;
      c = static_cast<unsigned>((size + 63) >> 6);
    } else if (size <= ALC_MEDIUM_MAX) {
      c = alc_medium_class_of(size);
    }
    if (c != 0) {
      if (void *p = alc_medium_take(c))
        return p;
    }
    if (size <= ALC_MAX_REQUEST) {
      if (void *p = alc_run_alloc(size, colour))
        return p;
    }
    switch (g_alc_state) {
    // A request made while alc_init is still running gets a bootstrap block, as the classes may
    // not be ready.
    case ALLOCATOR_STATE_KIND_INITIALISING:
      if (void *p = alc_bootstrap_block(size))
        return p;
      return alc_handover_malloc(size);
    case ALLOCATOR_STATE_KIND_UNSET:
      // The retry relies on alc_init leaving the unset state; otherwise this would loop forever.
      alc_init();
      continue;
    default:
      return alc_handover_malloc(size);
    }
  }
}

void *alc_malloc_slow(uint64_t size) {
  void *p = alc_malloc_route(size, true);
  if (!p)
    errno = ENOMEM;
  return p;
}

// malloc(0) yields a distinct one-byte block. Initialisation comes first because only then is it
// known whether the next allocator should answer instead.
void *alc_malloc_zero() {
  if (g_alc_state == ALLOCATOR_STATE_KIND_UNSET)
    alc_init();
  if (g_alc_state == ALLOCATOR_STATE_KIND_PASSTHROUGH)
    return alc_handover_malloc(0);
  return alc_malloc(1);
}

void *alc_calloc_zero(uint64_t count, uint64_t size) {
  if (g_alc_state == ALLOCATOR_STATE_KIND_UNSET)
    alc_init();
  if (g_alc_state == ALLOCATOR_STATE_KIND_PASSTHROUGH)
    return alc_handover_calloc(count, size);
  return alc_calloc(1, 1);
}

// Needs a nonzero multiple of 16, as alc_calloc_length produces.
void *alc_calloc_fast(uint64_t len) {
  void *p = nullptr;
  if (len <= ALC_SMALL_MAX) {
    // Skips the size-to-class map: lengths 16, 32, 48 and 64 give classes 3, 7, 11 and 15, which
    // both settings of the map leave unchanged.
    unsigned k = len <= 64 ? static_cast<unsigned>(len / 4 - 1) : static_cast<unsigned>(len / 16 + 11);
    if (g_small_classes[k].cache_count > 0)
      p = alc_small_pop(k);
  } else if (len <= ALC_MEDIUM_FAST_MAX) {
    p = alc_medium_fast(static_cast<unsigned>((len + 63) >> 6));
  }
  if (p)
    memset(p, 0, len);
  return p;
}

void *alc_calloc_slow(uint64_t count, uint64_t size) {
  // Cannot overflow, because alc_calloc has already checked the same product and rounding.
  uint64_t len = (count * size + 15) & ~uint64_t(15);
  for (;;) {
    void *p = nullptr;
    unsigned c = 0;
    if (len <= ALC_SMALL_MAX) {
      unsigned k = len <= 64 ? g_small_classes[len / 4 - 1].map_class : static_cast<unsigned>(len / 16 + 11);
      p = alc_small_slow(k);
      c = static_cast<unsigned>((len + 63) >> 6);
    } else if (len <= ALC_MEDIUM_MAX) {
      c = alc_medium_class_of(len);
    } else if (len >= ALC_ZERO_MIN && len <= ALC_ZERO_MAX) {
      // Returned without a memset, so alc_zero_alloc must deliver cleared memory.
      if (void *z = alc_zero_alloc(len))
        return z;
    }
    if (!p && c != 0)
      p = alc_medium_take(c);
    if (!p && len <= ALC_MAX_REQUEST)
      p = alc_run_alloc(len, true);
    if (p) {
      memset(p, 0, len);
      return p;
    }
    switch (g_alc_state) {
    case ALLOCATOR_STATE_KIND_INITIALISING:
      if (void *b = alc_bootstrap_block(len)) {
        memset(b, 0, len);
        return b;
      }
      break;
    case ALLOCATOR_STATE_KIND_UNSET:
      alc_init();
      continue;
    default:
      break;
    }
    // Passes on the original count and size, not the rounded length.
    return alc_handover_calloc(count, size);
  }
}

// The next allocator's calloc; when that fails, its malloc cleared for the rounded length.
void *alc_handover_calloc(uint64_t count, uint64_t size) {
  void *p = g_next_calloc ? g_next_calloc(count, size) : nullptr;
  uint64_t len;
  // The length check keeps an overflowing product from turning into a short block.
  if (!p && count != 0 && size != 0 && alc_calloc_length(count, size, &len) && g_next_malloc) {
    p = g_next_malloc(len);
    if (p)
      memset(p, 0, len);
  }
  if (!p)
    errno = ENOMEM;
  return p;
}

int alc_mallopt(int param, int value) {
  if (param == ALC_MALLOPT_CLASS_MAP) {
    // Default map: 1..8 -> 1 (no block below 8-byte alignment), then 16-byte steps to classes
    // 3, 7, 11, 15. The exact map serves ceil(size / 4) - 1 = i from class i.
    for (unsigned i = 0; i < ALC_SMALL_CLASSES; i++) {
      unsigned cls = i;
      // Only the first 16 entries are looked up through the map. With a nonzero value 20 bytes (i
      // = 4) go to class 7, with zero to class 4. Live blocks are unaffected, since free finds the
      // class from the address.
      if (value != 0 && i < 16)
        cls = i < 2 ? 1 : (i | 3);
      g_small_classes[i].map_class = static_cast<uint8_t>(cls);
    }
  }
  return alc_mallopt_answer(param, value);
}

// Writes nothing, so the hand-over path can use it in a threaded process.
int alc_mallopt_answer(int param, int value) {
  if (param == ALC_MALLOPT_CLASS_MAP)
    return 1;
  if (param == ALC_MALLOPT_PROBE_PARAM)
    return value == ALC_MALLOPT_PROBE_VALUE ? ALC_MALLOPT_PROBE_ANSWER : 0;
  return 0;
}
