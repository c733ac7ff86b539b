// Allocator core: the static block, lazy initialisation, the look-up of the next allocator and the
// switch to pass-through, the region and small-class layout, the layout generator, the bootstrap
// area and the operating-system hooks.
#include <dlfcn.h>
#include <sys/mman.h>
#include <x86intrin.h>

#include "core.h"

alc_static_block g_alc_block;

namespace {

// The default record; its slots are filled once, at compile time.
os_hooks g_default_os_hooks = {
    nullptr, alc_os_get_context, alc_os_nop_a, alc_os_map, alc_os_unmap, alc_os_purge, alc_os_nop_b,
    nullptr,
};

os_map_params g_os_map_params = {PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0, 0};

// Huge-page advice on [start, end) trimmed inward to 2 MiB boundaries.
void alc_advise_huge_inward(uint64_t start, uint64_t end) {
  constexpr uint64_t huge = uint64_t(2) << 20;
  uint64_t lo = (start + huge - 1) & ~(huge - 1);
  uint64_t hi = end & ~(huge - 1);
  if (hi > lo)
    madvise(reinterpret_cast<void *>(lo), hi - lo, MADV_HUGEPAGE);
}

} // namespace

int alc_os_get_context(void *context, void **out) {
  *out = context;
  return 0;
}

void alc_os_nop_a() {}
void alc_os_nop_b() {}

int alc_os_map(void *params, uint64_t length, uint64_t, uint64_t *address) {
  auto *mp = static_cast<os_map_params *>(params);
  void *p = mmap(reinterpret_cast<void *>(*address), length, mp->prot, mp->flags, mp->fd, mp->offset);
  if (p == MAP_FAILED)
    return 1;
  *address = reinterpret_cast<uint64_t>(p);
  return 0;
}

int alc_os_unmap(void *, uint64_t address, uint64_t length) {
  return munmap(reinterpret_cast<void *>(address), length) == 0 ? 0 : 4;
}

int alc_os_purge(void *, uint64_t address, uint64_t length) {
  return madvise(reinterpret_cast<void *>(address), length, MADV_DONTNEED) == 0 ? 0 : 4;
}

os_hooks *alc_default_os_hooks() { return &g_default_os_hooks; }

uint64_t alc_reserve_aligned(uint64_t hint, uint64_t *length, uint64_t alignment) {
  os_hooks *h = g_os_hooks;
  uint64_t len = (*length + alignment - 1) & ~(alignment - 1);
  uint64_t address = hint;
  if (h->map(h->context, len, alignment, &address) != 0)
    return 0;
  if ((address & (alignment - 1)) == 0) {
    *length = len;
    return address;
  }
  // Misplaced: try once more at the next aligned address above it.
  h->unmap(h->context, address, len);
  address = (address + alignment - 1) & ~(alignment - 1);
  if (h->map(h->context, len, alignment, &address) != 0)
    return 0;
  if ((address & (alignment - 1)) == 0) {
    *length = len;
    return address;
  }
  // Map more than needed anywhere and cut the aligned range out of it.
  h->unmap(h->context, address, len);
  address = 0;
  if (h->map(h->context, len + alignment, alignment, &address) != 0)
    return 0;
  uint64_t m = address & (alignment - 1);
  if (m == 0) {
    *length = len + alignment;
    return address;
  }
  uint64_t aligned = address + alignment - m;
  h->unmap(h->context, address, alignment - m);
  h->unmap(h->context, aligned + len, m);
  *length = len;
  return aligned;
}

uint32_t alc_draw() {
  g_alc_rng = g_alc_rng * ALC_LCG_MUL + ALC_LCG_ADD;
  return static_cast<uint32_t>(g_alc_rng >> 32);
}

void *alc_bootstrap_block(uint64_t size) {
  // A request larger than the whole area can never fit; testing it first keeps size + 31 sane.
  if (size > ALC_BOOTSTRAP_SIZE)
    return nullptr;
  uint64_t block_size = (size + 31) & ~uint64_t(15);
  if (ALC_BOOTSTRAP_SIZE - g_bootstrap_used < block_size)
    return nullptr;
  auto *h = reinterpret_cast<bootstrap_header *>(g_bootstrap_area + g_bootstrap_used);
  h->block_size = block_size;
  g_bootstrap_used += block_size;
  return h + 1;
}

uint32_t alc_small_capacity(uint32_t size, uint32_t r) {
  uint32_t t = 0x3FFFFE00u - 512u * r;
  uint32_t v = t / (8u * size + 1u);
  auto fits = [&](uint64_t v) {
    uint64_t w = (v + 511) / 512 * 64;
    return w + v * size + 64 * uint64_t(r) + 128 <= ALC_SMALL_SLOT_SIZE;
  };
  while (!fits(v))
    v--;
  return v;
}

void alc_small_layout(unsigned k, uint64_t base, uint32_t x) {
  uint32_t s = k < 16 ? 4 * (k + 1) : 80 + 16 * (k - 16);
  uint32_t r = x % 0x7FFFF;
  uint32_t v = alc_small_capacity(s, r);
  uint64_t w = (uint64_t(v) + 511) / 512 * 64;
  uint64_t bitmap = base + k * ALC_SMALL_SLOT_SIZE + 64 * (uint64_t(r) + 1);
  small_class &sc = g_small_classes[k];
  small_slot &sl = g_small_slots[k];
  sc.region_tag = static_cast<uint32_t>(base >> ALC_REGION_SHIFT);
  sc.size_div4 = static_cast<uint8_t>(s / 4);
  sl.first_element = bitmap + w + 64;
  sl.bitmap = reinterpret_cast<uint64_t *>(bitmap);
  sl.element_size = s;
  sl.capacity = sl.free_count = v;
}

void alc_enter_passthrough() {
  g_alc_state = ALLOCATOR_STATE_KIND_PASSTHROUGH;
  alc_set_targets();
}

void alc_find_next() {
  g_next_free = reinterpret_cast<void (*)(void *)>(dlsym(RTLD_NEXT, "free"));
  g_next_malloc = reinterpret_cast<void *(*)(size_t)>(dlsym(RTLD_NEXT, "malloc"));
  g_next_calloc = reinterpret_cast<void *(*)(size_t, size_t)>(dlsym(RTLD_NEXT, "calloc"));
  g_next_realloc = reinterpret_cast<void *(*)(void *, size_t)>(dlsym(RTLD_NEXT, "realloc"));
  g_next_usable_size = reinterpret_cast<size_t (*)(void *)>(dlsym(RTLD_NEXT, "malloc_usable_size"));
}

void alc_init() {
  alc_advise_huge_inward(reinterpret_cast<uint64_t>(&g_alc_block.bootstrap_area),
                         reinterpret_cast<uint64_t>(&g_alc_block.os_hooks_copy));
  // From here on, allocations made by the lookups come from the bootstrap area.
  g_alc_state = ALLOCATOR_STATE_KIND_INITIALISING;
  alc_find_next();
  if (!alc_vendor_is_maker()) {
    alc_enter_passthrough();
    return;
  }

  os_hooks &hooks = g_alc_block.os_hooks_copy;
  hooks = *alc_default_os_hooks();
  hooks.context = &g_os_map_params;
  g_os_hooks = &hooks;

  uint64_t length = ALC_REGION_SIZE;
  uint64_t base = alc_reserve_aligned(ALC_REGION_HINT, &length, ALC_REGION_SIZE);
  if (base == 0) {
    alc_enter_passthrough();
    return;
  }
  madvise(reinterpret_cast<void *>(base), length, MADV_HUGEPAGE);

  g_alc_rng = __rdtsc() * ALC_LCG_MUL + ALC_LCG_ADD;

  find_run_table table;
  alc_fill_search_table(&table);
  g_find_run_general = table.general;
  for (unsigned e = 0; e < 64; e++) {
    g_buckets_1[e].find = table.find[ALC_FIND_SLOT_STEP1 + e];
    g_buckets_8[e].find = table.find[ALC_FIND_SLOT_STEP8 + e];
    g_buckets_64[e].find = table.find[ALC_FIND_SLOT_STEP64 + e];
  }
  for (unsigned e = 0; e < 65; e++)
    g_buckets_512[e].find = table.find[ALC_FIND_SLOT_STEP512 + e];

  for (unsigned k = 0; k < ALC_SMALL_CLASSES; k++)
    alc_small_layout(k, base, alc_draw());

  g_medium_classes[0].element_size = 64;
  for (unsigned c = 1; c <= 42; c++)
    g_medium_classes[c].element_size = 64 * c;
  // Classes 43..66: the largest multiple of 64 of which 25 - i fit in one unit.
  for (unsigned i = 0; i < 24; i++)
    g_medium_classes[43 + i].element_size = static_cast<uint32_t>(ALC_UNIT_SIZE / (25 - i) / 64 * 64);

  alc_mallopt(ALC_MALLOPT_CLASS_MAP, 1);
  g_unit_area_base = base + ALC_UNIT_AREA_OFFSET;

  // Burn a random number of units at the bottom (unit 0 always among them).
  uint32_t burn = alc_draw() % ALC_BURN_SPREAD + 1;
  for (uint32_t i = 0; i < burn; i++)
    g_buckets_1[0].find(g_unit_bitmap, ALC_UNIT_COUNT, &g_unit_state);

  g_alc_state = ALLOCATOR_STATE_KIND_READY;
  alc_set_targets();
}
