// Allocator core: what a pointer is, from its address alone; free, realloc and the growth
// ladder by which realloc leaves a block room to grow.
#include <cstring>

#include "alc_core.h"

namespace {

// Both alc_free_classified and alc_realloc switch on this kind, so a new kind needs a case in
// each.
enum block_kind {
  BLOCK_KIND_SMALL,
  BLOCK_KIND_SLAB,
  BLOCK_KIND_RUN,
  BLOCK_KIND_ZERO,
  BLOCK_KIND_BOOTSTRAP,
  BLOCK_KIND_FOREIGN,
};

struct block_info {
  block_kind kind;
  uint64_t index;  // small class or unit
  unit_record *rec;
};

// Reads only the static block and never the memory behind p, so it can also be asked about a
// foreign pointer.
block_info alc_classify(uint64_t p) {
  uint64_t tag = p >> 33;
  uint64_t off = p & ALC_REGION_MASK;
  if (off < ALC_UNIT_AREA_OFFSET) {
    // The unit area starts at 28 slots of 128 MiB, so the index stays within 0..27.
    const small_class &sc = g_small_classes[off >> 27];
    if (sc.region_tag == tag && sc.size_div4 != 0)
      return {BLOCK_KIND_SMALL, off >> 27, nullptr};
  }
  // For an offset below the unit area this subtraction wraps to a huge value, which the next test
  // rejects.
  uint64_t in_area = off - ALC_UNIT_AREA_OFFSET;
  if (in_area < ALC_UNIT_COUNT * ALC_UNIT_SIZE) {
    uint64_t u = in_area / ALC_UNIT_SIZE;
    unit_record *rec = &g_unit_records[u];
    uint64_t address = rec->slab.address;
    // This test must come before the look at element_size: in a cached run the address field holds
    // the next link and element_size overlaps prev, so neither means anything until the address
    // matches.
    if ((address >> 33) == tag && address == g_unit_area_base + u * ALC_UNIT_SIZE) {
      if (rec->slab.element_size != 0)
        return {BLOCK_KIND_SLAB, u, rec};
      if (rec->run.length != 0)
        return {BLOCK_KIND_RUN, u, rec};
    }
  }
  // The unsigned difference checks both ends at once, as a p below the base wraps past the size.
  if (g_zero_region_base != 0 && p - g_zero_region_base < ALC_ZERO_REGION_SIZE)
    return {BLOCK_KIND_ZERO, 0, nullptr};
  if (p - reinterpret_cast<uint64_t>(g_bootstrap_area) < ALC_BOOTSTRAP_SIZE)
    return {BLOCK_KIND_BOOTSTRAP, 0, nullptr};
  return {BLOCK_KIND_FOREIGN, 0, nullptr};
}

// A foreign block seen before initialisation: initialise first, which finds its allocator.
void alc_init_for_foreign() {
  if (g_alc_state == ALLOCATOR_STATE_KIND_UNSET)
    alc_init();
}

// A full cache is flushed first, which resets cache_count to 0 and so keeps the write below inside
// entries.
void alc_push_small(unsigned k, uint64_t p) {
  if (g_small_classes[k].cache_count >= int16_t(ALC_CACHE_SLOTS))
    alc_flush_small_cache(k);
  small_class &sc = g_small_classes[k];
  g_small_caches[k].entries[sc.cache_count] = static_cast<uint32_t>((p & ALC_REGION_MASK) >> 2);
  sc.cache_count++;
}

// Takes the classification from the caller, so that alc_realloc need not look the block up twice.
void alc_free_classified(void *ptr, const block_info &b) {
  uint64_t p = reinterpret_cast<uint64_t>(ptr);
  switch (b.kind) {
  case BLOCK_KIND_SMALL:
    alc_push_small(static_cast<unsigned>(b.index), p);
    break;
  case BLOCK_KIND_SLAB:
    alc_slab_return(b.rec, b.index, p);
    break;
  case BLOCK_KIND_RUN:
    alc_cache_run(b.rec, b.index);
    break;
  case BLOCK_KIND_ZERO:
    alc_zero_free(p);
    break;
  case BLOCK_KIND_BOOTSTRAP:
    break;  // never reused
  case BLOCK_KIND_FOREIGN:
    alc_init_for_foreign();
    if (g_next_free)
      g_next_free(ptr);
    break;
  }
}

// Allocation of the ladder size for a request of n bytes; runs start on their first unit.
void *alc_ladder_alloc(uint64_t n) {
  uint64_t g = alc_ladder_size(n);
  // 128 and 256 bytes are small classes 19 and 27, whose caches the route pops first.
  return g == 0 ? nullptr : alc_malloc_route(g, false);
}

void *alc_realloc_fail() {
  errno = ENOMEM;
  return nullptr;
}

} // namespace

// Rounds a request up to its ladder step: 3000 gives 4416, 100000 gives two units or 141312, and 0
// gives 128. Above 128 units it rounds to a multiple of 128 units.
uint64_t alc_ladder_size(uint64_t n) {
  static constexpr uint64_t steps[] = {128, 256, 512, 1024, 2048, 4416, 8832, 17664, 35328, 70656};
  for (uint64_t s : steps)
    if (n <= s)
      return s;
  uint64_t g = 2 * ALC_UNIT_SIZE;
  for (; g <= 128 * ALC_UNIT_SIZE; g *= 2)
    if (n <= g)
      return g;
  constexpr uint64_t top = 128 * ALC_UNIT_SIZE;
  // Rounds up without forming n + top - 1, which could overflow; 10000000 gives k = 2.
  uint64_t k = n / top + (n % top != 0);
  uint64_t product;
  if (__builtin_mul_overflow(k, top, &product))
    return 0;  // does not fit in 64 bits
  return product;
}

void alc_free_slow(void *ptr) {
  if (!ptr)
    return;
  // free leaves errno as it was, although initialisation or a purge may set it.
  int saved = errno;
  alc_free_classified(ptr, alc_classify(reinterpret_cast<uint64_t>(ptr)));
  errno = saved;
}

void *alc_realloc(void *ptr, uint64_t n) {
  if (!ptr) {
    void *q = alc_ladder_alloc(n);
    return q ? q : alc_realloc_fail();
  }
  uint64_t p = reinterpret_cast<uint64_t>(ptr);
  block_info b = alc_classify(p);
  // Null here means the block is gone, whereas null for a nonzero n leaves the old block
  // untouched.
  if (n == 0) {
    alc_free_classified(ptr, b);
    return alc_realloc_fail();
  }
  uint64_t usable = 0;
  switch (b.kind) {
  case BLOCK_KIND_SMALL: {
    uint64_t size = 4 * uint64_t(g_small_classes[b.index].size_div4);
    if (n <= size)
      return ptr;
    void *q = alc_ladder_alloc(n);
    if (!q)
      return alc_realloc_fail();
    // Here n exceeds size, so the whole old block is copied.
    memcpy(q, ptr, size);
    alc_push_small(static_cast<unsigned>(b.index), p);
    return q;
  }
  case BLOCK_KIND_SLAB:
    usable = b.rec->slab.element_size;
    break;
  case BLOCK_KIND_RUN:
    // A run may be handed out at a colour offset, so the bytes in front of p do not count.
    usable = b.rec->run.length * ALC_UNIT_SIZE - (p - b.rec->run.address);
    break;
  case BLOCK_KIND_BOOTSTRAP:
    usable = reinterpret_cast<const bootstrap_header *>(p - sizeof(bootstrap_header))->block_size -
             sizeof(bootstrap_header);
    if (n <= usable)
      return ptr;
    break;
  case BLOCK_KIND_ZERO:
    // A count of zero means no block starts at this chunk, so the pointer is treated as foreign.
    usable = uint64_t(g_zero_chunk_counts[(p - g_zero_region_base) >> 16]) * ALC_ZERO_CHUNK;
    if (usable == 0)
      b.kind = BLOCK_KIND_FOREIGN;
    break;
  case BLOCK_KIND_FOREIGN:
    break;
  }
  if (b.kind == BLOCK_KIND_FOREIGN) {
    alc_init_for_foreign();
    void *q = g_next_realloc ? g_next_realloc(ptr, n) : nullptr;
    return q ? q : alc_realloc_fail();
  }
  if (n == usable)
    return ptr;
  // A shrinking block above ALC_MEDIUM_MAX moves only when it is at least 256 times the request:
  // 141312 bytes stay for n = 600 (limit 153600) but move for n = 500 (limit 128000).
  if (n < usable && (usable <= ALC_MEDIUM_MAX || usable < 256 * n))
    return ptr;
  void *q = alc_ladder_alloc(n);
  if (!q)
    return alc_realloc_fail();
  memcpy(q, ptr, n < usable ? n : usable);
  // The old block is released only after the copy, since a free may relink or purge its memory.
  alc_free_classified(ptr, b);
  return q;
}
