// Allocator core: what a pointer is, from its address alone; free, realloc and the growth
// ladder by which realloc leaves a block room to grow; the usable size; free and realloc on the
// hand-over paths (a threaded process, the pass-through state).
#include <cstring>

#include "core.h"

namespace {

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

block_info alc_classify(uint64_t p) {
  // The region exists only once the allocator is ready; before that, and in the pass-through
  // state, only bootstrap blocks are ours.
  if (g_alc_state == ALLOCATOR_STATE_KIND_READY) {
    uint64_t tag = p >> ALC_REGION_SHIFT;
    uint64_t off = p & ALC_REGION_MASK;
    if (off < ALC_UNIT_AREA_OFFSET) {
      const uint64_t k = off >> ALC_SMALL_SLOT_SHIFT;
      const small_class &sc = g_small_classes[k];
      if (sc.region_tag == tag && sc.size_div4 != 0)
        return {BLOCK_KIND_SMALL, k, nullptr};
    }
    uint64_t in_area = off - ALC_UNIT_AREA_OFFSET;
    if (in_area < ALC_UNIT_COUNT * ALC_UNIT_SIZE) {
      uint64_t u = in_area / ALC_UNIT_SIZE;
      unit_record *rec = &g_unit_records[u];
      uint64_t address = rec->slab.address;
      if ((address >> ALC_REGION_SHIFT) == tag && address == g_unit_area_base + u * ALC_UNIT_SIZE) {
        if (rec->slab.element_size != 0)
          return {BLOCK_KIND_SLAB, u, rec};
        if (rec->run.length != 0)
          return {BLOCK_KIND_RUN, u, rec};
      }
    }
    if (g_zero_region_base != 0 && p - g_zero_region_base < ALC_ZERO_REGION_SIZE)
      return {BLOCK_KIND_ZERO, 0, nullptr};
  }
  if (alc_in_bootstrap(p))
    return {BLOCK_KIND_BOOTSTRAP, 0, nullptr};
  return {BLOCK_KIND_FOREIGN, 0, nullptr};
}

// Usable bytes from p to the end of our block; 0 when it is not ours (a zero-filled block with
// no chunk count is not one that we handed out).
uint64_t alc_usable(const block_info &b, uint64_t p) {
  switch (b.kind) {
  case BLOCK_KIND_SMALL:
    return 4 * uint64_t(g_small_classes[b.index].size_div4);
  case BLOCK_KIND_SLAB:
    return b.rec->slab.element_size;
  case BLOCK_KIND_RUN:
    return b.rec->run.length * ALC_UNIT_SIZE - (p - b.rec->run.address);
  case BLOCK_KIND_ZERO:
    return uint64_t(g_zero_chunk_counts[(p - g_zero_region_base) >> 16]) * ALC_ZERO_CHUNK;
  case BLOCK_KIND_BOOTSTRAP:
    return reinterpret_cast<const bootstrap_header *>(p - sizeof(bootstrap_header))->block_size -
           sizeof(bootstrap_header);
  case BLOCK_KIND_FOREIGN:
    break;
  }
  return 0;
}

// A foreign block seen before initialisation: initialise first, which finds its allocator.
void alc_init_for_foreign() {
  if (g_alc_state == ALLOCATOR_STATE_KIND_UNSET)
    alc_init();
}

void alc_push_small(unsigned k, uint64_t p) {
  if (g_small_classes[k].cache_count >= int16_t(ALC_CACHE_SLOTS))
    alc_flush_small_cache(k);
  small_class &sc = g_small_classes[k];
  g_small_caches[k].entries[sc.cache_count] = static_cast<uint32_t>((p & ALC_REGION_MASK) >> 2);
  sc.cache_count++;
}

// On the hand-over paths our blocks stay as they are: no thread writes to the classes.
void alc_free_classified(void *ptr, const block_info &b, bool handover) {
  if (b.kind == BLOCK_KIND_FOREIGN) {
    // Initialising finds the next allocator; the hand-over paths never initialise (the library
    // looked it up when it was loaded).
    if (!handover)
      alc_init_for_foreign();
    if (g_next_free)
      g_next_free(ptr);
    return;
  }
  if (handover)
    return;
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
  case BLOCK_KIND_FOREIGN:
    break;  // bootstrap blocks are never reused
  }
}

// Allocation of the ladder size for a request of n bytes; runs start on their first unit.
void *alc_ladder_alloc(uint64_t n, bool handover) {
  uint64_t g = alc_ladder_size(n);
  if (g == 0)
    return nullptr;
  // 128 and 256 bytes are small classes 19 and 27, whose caches the route pops first.
  return handover ? alc_handover_malloc(g) : alc_malloc_route(g, false);
}

void *alc_realloc_fail() {
  errno = ENOMEM;
  return nullptr;
}

void *alc_realloc_in(void *ptr, uint64_t n, bool handover) {
  if (!ptr) {
    void *q = alc_ladder_alloc(n, handover);
    return q ? q : alc_realloc_fail();
  }
  uint64_t p = reinterpret_cast<uint64_t>(ptr);
  block_info b = alc_classify(p);
  if (n == 0) {
    alc_free_classified(ptr, b, handover);
    return alc_realloc_fail();
  }
  uint64_t usable = alc_usable(b, p);
  if (usable == 0) {
    if (!handover)
      alc_init_for_foreign();
    void *q = g_next_realloc ? g_next_realloc(ptr, n) : nullptr;
    return q ? q : alc_realloc_fail();
  }
  // Keep a block that holds n bytes unless it would waste much. Bootstrap blocks are never
  // reused, and neither are blocks left behind on the hand-over paths: keeping them costs nothing.
  if (n <= usable &&
      (handover || b.kind == BLOCK_KIND_BOOTSTRAP || usable <= ALC_MEDIUM_MAX || usable < 256 * n))
    return ptr;
  void *q = alc_ladder_alloc(n, handover);
  if (!q)
    return alc_realloc_fail();
  memcpy(q, ptr, n < usable ? n : usable);
  alc_free_classified(ptr, b, handover);
  return q;
}

} // namespace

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
  alc_free_classified(ptr, alc_classify(reinterpret_cast<uint64_t>(ptr)), false);
  errno = saved;
}

void alc_handover_free_classified(void *ptr) {
  alc_free_classified(ptr, alc_classify(reinterpret_cast<uint64_t>(ptr)), true);
}

void *alc_realloc(void *ptr, uint64_t n) { return alc_realloc_in(ptr, n, false); }

void *alc_handover_realloc(void *ptr, uint64_t n) { return alc_realloc_in(ptr, n, true); }

uint64_t alc_usable_size(void *ptr) {
  if (!ptr)
    return 0;
  uint64_t p = reinterpret_cast<uint64_t>(ptr);
  if (uint64_t usable = alc_usable(alc_classify(p), p))
    return usable;
  return g_next_usable_size ? g_next_usable_size(ptr) : 0;
}
