// Allocator core through its internal entry points (alc_malloc, alc_free, ...): the test
// program keeps the C library's allocator and runs a private instance of ours beside it.
// The first test sees the process before initialisation; the others build on the state it left.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <malloc.h>
#include <string>
#include <vector>

#include "core.h"
#include "search.h"

namespace {

uint64_t addr(const void *p) { return reinterpret_cast<uint64_t>(p); }
unsigned slot_of(const void *p) { return static_cast<unsigned>((addr(p) & ALC_REGION_MASK) >> 27); }
uint64_t unit_of(const void *p) { return ((addr(p) & ALC_REGION_MASK) - ALC_UNIT_AREA_OFFSET) / ALC_UNIT_SIZE; }
uint64_t unit_offset(const void *p) {
  return ((addr(p) & ALC_REGION_MASK) - ALC_UNIT_AREA_OFFSET) % ALC_UNIT_SIZE;
}
bool bit(const uint8_t *bitmap, uint64_t b) { return (bitmap[b / 8] >> (b % 8)) & 1; }

// Replaces a global for the life of a scope.
template <class T> struct scoped_set {
  T &ref;
  T saved;
  scoped_set(T &r, T value) : ref(r), saved(r) { ref = value; }
  ~scoped_set() { ref = saved; }
};

// Our own entries of the exported functions, and a check of the slots through which they jump.
const entry_table g_own_entries = {alc_entry_malloc, alc_entry_free, alc_entry_calloc,
                                   alc_entry_realloc, alc_entry_mallopt, alc_usable_size};

void expect_entries(const entry_table &want, const std::string &where) {
  EXPECT_EQ(g_entries.malloc, want.malloc) << where;
  EXPECT_EQ(g_entries.free, want.free) << where;
  EXPECT_EQ(g_entries.calloc, want.calloc) << where;
  EXPECT_EQ(g_entries.realloc, want.realloc) << where;
  EXPECT_EQ(g_entries.mallopt, want.mallopt) << where;
  EXPECT_EQ(g_entries.usable_size, want.usable_size) << where;
}

TEST(AllocatorCore, FreshProcess) {
  ASSERT_EQ(g_alc_state, ALLOCATOR_STATE_KIND_UNSET);
  // Before anything has run, every exported function reaches our own entry.
  expect_entries(g_own_entries, "fresh process");
  // A map switch before initialisation does not survive it.
  EXPECT_EQ(alc_mallopt(ALC_MALLOPT_CLASS_MAP, 0), 1);
  // A foreign block freed and moved before initialisation: initialise, then hand it on.
  void *foreign = aligned_alloc(64, 256);
  memset(foreign, 7, 256);
  void *moved = alc_realloc(foreign, 100000);
  ASSERT_EQ(g_alc_state, ALLOCATOR_STATE_KIND_READY);
  ASSERT_NE(moved, nullptr);
  EXPECT_NE(addr(moved) >> 33, uint64_t(g_small_classes[0].region_tag));
  EXPECT_EQ(static_cast<unsigned char *>(moved)[255], 7);
  alc_free(moved);

  // Burned units: 1 to 499 from unit 0 up, counted as live one-unit runs.
  uint32_t burned = alc_live_runs(&g_unit_state, 1);
  EXPECT_GE(burned, 1u);
  EXPECT_LE(burned, 499u);
  EXPECT_EQ(g_unit_state.high_water, burned);
  for (uint64_t u = 0; u < burned; u++)
    ASSERT_TRUE(bit(g_unit_bitmap, u));
  EXPECT_FALSE(bit(g_unit_bitmap, burned));

  // The first malloc(4) refills class 1 (the 8-byte class serves 1..8 bytes): element 0
  // returned, 1..1015 cached, 1 on top.
  uint32_t before = g_small_slots[1].free_count;
  void *p = alc_malloc(4);
  EXPECT_EQ(addr(p), g_small_slots[1].first_element);
  EXPECT_EQ(g_small_classes[1].cache_count, 1015);
  EXPECT_EQ(g_small_slots[1].free_count, before - 1016);
  EXPECT_EQ(addr(alc_malloc(3)), g_small_slots[1].first_element + 8);
  EXPECT_EQ(slot_of(alc_malloc(9)), 3u);  // initialisation wrote the default map
}

TEST(AllocatorCore, RoutineTable) {
  for (auto *table : {g_buckets_1, g_buckets_8, g_buckets_64})
    for (unsigned e = 0; e < 64; e++)
      EXPECT_NE(table[e].find, nullptr);
  EXPECT_EQ(g_buckets_1[0].find, &alc_find_run_1);
  EXPECT_EQ(g_buckets_1[1].find, &alc_find_run_1);
  EXPECT_EQ(g_buckets_8[0].find, &alc_find_run_1);
  EXPECT_EQ(g_buckets_8[5].find, &alc_find_run_40);
  EXPECT_EQ(g_buckets_8[8].find, &alc_find_run_64);
  EXPECT_EQ(g_buckets_8[63].find, &alc_find_run_504);
  EXPECT_EQ(g_buckets_64[8].find, &alc_find_run_512);
  EXPECT_EQ(g_buckets_512[8].find, &alc_find_run_4096);
  EXPECT_EQ(g_buckets_512[64].find, &alc_find_run_32768);
  EXPECT_EQ(g_find_run_general, &alc_find_run_general);
}

TEST(AllocatorCore, SmallLayoutAndCapacity) {
  for (unsigned k = 0; k < ALC_SMALL_CLASSES; k++) {
    const small_slot &sl = g_small_slots[k];
    uint64_t s = k < 16 ? 4 * (k + 1) : 80 + 16 * (k - 16);
    uint64_t slot = (addr(sl.bitmap) & ~(ALC_SMALL_SLOT_SIZE - 1));
    uint64_t r = (addr(sl.bitmap) - slot) / 64 - 1;
    uint64_t w = (uint64_t(sl.capacity) + 511) / 512 * 64;
    EXPECT_EQ(sl.element_size, s);
    EXPECT_EQ(4 * uint64_t(g_small_classes[k].size_div4), s);
    EXPECT_EQ((slot & ALC_REGION_MASK) >> 27, k);
    EXPECT_LT(r, 524287u);
    EXPECT_EQ(sl.first_element, addr(sl.bitmap) + w + 64);
    EXPECT_EQ(sl.capacity, alc_small_capacity(static_cast<uint32_t>(s), static_cast<uint32_t>(r)));
  }
  // Every draw: the area fits its slot and never exceeds the capacity formula.
  for (uint32_t s : {4u, 8u, 12u, 64u, 80u, 96u, 256u})
    for (uint32_t r : {0u, 1u, 4095u, 300000u, 524286u}) {
      uint64_t v = alc_small_capacity(s, r);
      uint64_t w = (v + 511) / 512 * 64;
      EXPECT_LE(w + v * s + 64 * uint64_t(r) + 128, ALC_SMALL_SLOT_SIZE) << s << " " << r;
      EXPECT_LE(v, (0x3FFFFE00u - 512u * r) / (8 * s + 1));
      uint64_t w1 = (v + 1 + 511) / 512 * 64;
      EXPECT_TRUE(w1 + (v + 1) * s + 64 * uint64_t(r) + 128 > ALC_SMALL_SLOT_SIZE ||
                  v + 1 > (0x3FFFFE00u - 512u * r) / (8 * s + 1))
          << "capacity not maximal for " << s << " " << r;
    }
}

// The reciprocal gives the exact index of every element of every small and medium class.
TEST(AllocatorCore, ReciprocalIndexIsExact) {
  for (unsigned k = 0; k < ALC_SMALL_CLASSES; k++) {
    uint64_t size = g_small_slots[k].element_size;
    uint64_t recip = (uint64_t(1) << 32) / size;
    uint64_t bad = 0;
    for (uint64_t i = 0; i < g_small_slots[k].capacity; i++)
      bad += ((i * size * recip + 0xFFFFFFFFu) >> 32) != i;
    EXPECT_EQ(bad, 0u) << "class " << k;
  }
  for (unsigned c = 1; c < ALC_MEDIUM_CLASSES; c++) {
    uint64_t size = g_medium_classes[c].element_size;
    uint64_t recip = (uint64_t(1) << 32) / size;
    for (uint64_t i = 0; i < ALC_UNIT_SIZE / size && i < ALC_SLAB_MAX_BLOCKS; i++)
      ASSERT_EQ((i * size * recip + 0xFFFFFFFFu) >> 32, i) << "medium class " << c;
  }
}

TEST(AllocatorCore, MediumSizes) {
  struct {
    uint64_t size;
    unsigned cls;
    uint32_t element;
  } cases[] = {{257, 5, 320}, {2688, 42, 2688}, {2689, 43, 2816}, {3000, 45, 3072},
               {4096, 51, 4096}, {4097, 52, 4416}, {35327, 66, 35328}, {35328, 66, 35328}};
  for (auto &c : cases) {
    EXPECT_EQ(alc_medium_class_of(c.size), c.cls) << c.size;
    EXPECT_EQ(g_medium_classes[c.cls].element_size, c.element) << c.size;
  }
}

TEST(AllocatorCore, LadderSizes) {
  struct {
    uint64_t n, size;
  } cases[] = {{0, 128},          {128, 128},        {129, 256},         {300, 512},
               {2049, 4416},      {4417, 8832},      {35329, 70656},     {70657, 141312},
               {9043968, 9043968}, {9043969, 18087936}, {UINT64_MAX - 5, 0}, {UINT64_MAX, 0}};
  for (auto &c : cases)
    EXPECT_EQ(alc_ladder_size(c.n), c.size) << c.n;
  // The largest multiple of 9043968 still fits; one byte more does not.
  constexpr uint64_t top = 9043968 * (UINT64_MAX / 9043968);
  EXPECT_EQ(alc_ladder_size(top), top);
  EXPECT_EQ(alc_ladder_size(top + 1), 0u);
}

// A fake OS: records the calls and answers mappings from a list of addresses.
struct fake_os {
  std::vector<uint64_t> answers;
  size_t next = 0;
  int maps = 0;
  std::vector<std::pair<uint64_t, uint64_t>> unmaps;
  int purge_result = 0;
};
fake_os *g_fake;

int fake_map(void *, uint64_t, uint64_t, uint64_t *address) {
  g_fake->maps++;
  if (g_fake->next >= g_fake->answers.size())
    return 1;
  *address = g_fake->answers[g_fake->next++];
  return 0;
}
int fake_unmap(void *, uint64_t address, uint64_t length) {
  g_fake->unmaps.push_back({address, length});
  return 0;
}
int fake_purge(void *, uint64_t, uint64_t) {
  errno = EINVAL;
  return g_fake->purge_result;
}

TEST(AllocatorCore, ReserveAligned) {
  os_hooks hooks{};
  hooks.map = fake_map;
  hooks.unmap = fake_unmap;
  hooks.purge = fake_purge;
  scoped_set<os_hooks *> use(g_os_hooks, &hooks);
  constexpr uint64_t A = 1 << 20;
  struct {
    std::vector<uint64_t> answers;
    uint64_t result, length;
    int maps;
    std::vector<std::pair<uint64_t, uint64_t>> unmaps;
  } cases[] = {
      {{5 * A}, 5 * A, 3 * A, 1, {}},
      {{5 * A + 4096, 7 * A}, 7 * A, 3 * A, 2, {{5 * A + 4096, 3 * A}}},
      // Always misplaced: three maps, then head and tail cut off the large one.
      {{5 * A + 4096, 6 * A + 8192, 9 * A + 12288},
       10 * A,
       3 * A,
       3,
       {{5 * A + 4096, 3 * A}, {6 * A + 8192, 3 * A}, {9 * A + 12288, A - 12288}, {13 * A, 12288}}},
      // The third, larger mapping happens to be aligned: all of it is kept.
      {{5 * A + 4096, 6 * A + 8192, 9 * A}, 9 * A, 4 * A, 3, {{5 * A + 4096, 3 * A}, {6 * A + 8192, 3 * A}}},
      {{}, 0, 3 * A - 1, 1, {}},
      {{5 * A + 4096}, 0, 3 * A - 1, 2, {{5 * A + 4096, 3 * A}}},
  };
  for (auto &c : cases) {
    fake_os os;
    os.answers = c.answers;
    g_fake = &os;
    uint64_t length = 3 * A - 1;
    EXPECT_EQ(alc_reserve_aligned(2 * A, &length, A), c.result);
    EXPECT_EQ(length, c.length);
    EXPECT_EQ(os.maps, c.maps);
    EXPECT_EQ(os.unmaps, c.unmaps);
  }
}

TEST(AllocatorCore, BootstrapBlocks) {
  uint64_t used = g_bootstrap_used;
  EXPECT_EQ(alc_bootstrap_block(UINT64_MAX - 8), nullptr);
  EXPECT_EQ(alc_bootstrap_block(ALC_BOOTSTRAP_SIZE), nullptr);
  EXPECT_EQ(g_bootstrap_used, used);
  char *b = static_cast<char *>(alc_bootstrap_block(100));
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(g_bootstrap_used, used + 128);  // (100 + 31) & ~15
  EXPECT_EQ(addr(b) % 16, 0u);
  memcpy(b, "bootstrap", 10);
  EXPECT_EQ(alc_usable_size(b), 112u);  // 128 - 16
  EXPECT_EQ(alc_realloc(b, 112), b);
  alc_free(b);
  EXPECT_EQ(g_bootstrap_used, used + 128);
  char *q = static_cast<char *>(alc_realloc(b, 113));
  ASSERT_NE(q, b);
  EXPECT_STREQ(q, "bootstrap");
  EXPECT_EQ(slot_of(q), 19u);
  alc_free(q);
}

TEST(AllocatorCore, SmallCacheFlush) {
  constexpr unsigned k = 26;  // 240 bytes, not used so far
  std::vector<void *> blocks;
  while (blocks.size() < ALC_CACHE_SLOTS + 1 || g_small_classes[k].cache_count != 0)
    blocks.push_back(alc_malloc(240));
  for (void *b : blocks)
    ASSERT_EQ(slot_of(b), k);
  uint32_t free_count = g_small_slots[k].free_count;
  for (unsigned i = 0; i < ALC_CACHE_SLOTS; i++)
    alc_free(blocks[i + 1]);
  EXPECT_EQ(g_small_classes[k].cache_count, int16_t(ALC_CACHE_SLOTS));
  EXPECT_EQ(g_small_slots[k].free_count, free_count);
  g_small_slots[k].hint_word = 100;
  alc_free(blocks[0]);
  EXPECT_EQ(g_small_classes[k].cache_count, 1);
  EXPECT_EQ(g_small_slots[k].free_count, free_count + ALC_CACHE_SLOTS);
  EXPECT_EQ(g_small_slots[k].hint_word, 0u);
  // Last in, first out; then the refill starts again at the lowest free element.
  EXPECT_EQ(alc_malloc(240), blocks[0]);
  EXPECT_EQ(alc_malloc(240), blocks[1]);
  for (size_t i = 2; i < blocks.size(); i++)
    alc_free(blocks[i]);
}

TEST(AllocatorCore, ExhaustedClassesPassOn) {
  // Small class exhausted: the medium class of (size + 63) >> 6.
  {
    scoped_set<int16_t> cache(g_small_classes[1].cache_count, 0);
    scoped_set<uint32_t> free_count(g_small_slots[1].free_count, 0);
    void *p = alc_malloc(4);
    ASSERT_GE(addr(p) & ALC_REGION_MASK, ALC_UNIT_AREA_OFFSET);
    EXPECT_EQ(g_unit_records[unit_of(p)].slab.element_size, 64);
    EXPECT_EQ(g_unit_records[unit_of(p)].slab.medium_class, 1);
    alc_free(p);
  }
  // In passthrough a run request goes to the next allocator; its null becomes ENOMEM.
  alc_flush_cached_runs();
  {
    constexpr uint64_t len = 3 * ALC_UNIT_SIZE;
    scoped_set<uint8_t> state(g_alc_state, ALLOCATOR_STATE_KIND_PASSTHROUGH);
    void *p = alc_malloc(len);
    EXPECT_NE(addr(p) >> 33, uint64_t(g_small_classes[0].region_tag));
    alc_free(p);
    // calloc: the next calloc failing, the next malloc's block is cleared for the rounded length.
    scoped_set<void *(*)(size_t, size_t)> no_calloc(g_next_calloc, [](size_t, size_t) -> void * { return nullptr; });
    static unsigned char buffer[len + 64];
    memset(buffer, 0xFF, sizeof buffer);
    scoped_set<void *(*)(size_t)> fake_malloc(g_next_malloc, [](size_t) -> void * { return buffer; });
    EXPECT_EQ(alc_calloc(3, ALC_UNIT_SIZE - 5), buffer);  // rounded up to 16 bytes: len exactly
    EXPECT_EQ(buffer[len - 1], 0);
    EXPECT_EQ(buffer[len], 0xFF);
    scoped_set<void *(*)(size_t)> no_malloc(g_next_malloc, [](size_t) -> void * { return nullptr; });
    errno = 0;
    EXPECT_EQ(alc_calloc(1, len), nullptr);
    EXPECT_EQ(errno, ENOMEM);
    errno = 0;
    EXPECT_EQ(alc_malloc(len), nullptr);
    EXPECT_EQ(errno, ENOMEM);
  }
  // A foreign block whose allocator cannot grow it.
  void *foreign = aligned_alloc(64, 64);
  {
    scoped_set<void *(*)(void *, size_t)> no_realloc(g_next_realloc,
                                                      [](void *, size_t) -> void * { return nullptr; });
    errno = 0;
    EXPECT_EQ(alc_realloc(foreign, 1000), nullptr);
    EXPECT_EQ(errno, ENOMEM);
  }
  alc_free(foreign);
}

TEST(AllocatorCore, MediumSlabLifecycle) {
  medium_class &cls = g_medium_classes[1];
  ASSERT_EQ(cls.current_slab, 0u);  // class 1 is reached only from exhausted small classes
  std::vector<void *> blocks;
  for (unsigned i = 0; i < 1104; i++) {
    blocks.push_back(alc_medium_take(1));
    ASSERT_EQ(unit_of(blocks.back()), unit_of(blocks[0]));
  }
  uint32_t first = cls.current_slab;
  void *next = alc_medium_take(1);
  uint32_t second = cls.current_slab;
  EXPECT_NE(second, first);
  EXPECT_EQ(unit_of(next), second);
  EXPECT_EQ(unit_offset(next), 0u);
  EXPECT_EQ(g_unit_records[first].slab.detached, 1);
  // Freeing one block of the detached slab puts it back at the head.
  alc_free(blocks[500]);
  EXPECT_EQ(cls.current_slab, first);
  EXPECT_EQ(g_unit_records[first].slab.next_slab, second);
  EXPECT_EQ(alc_medium_take(1), blocks[500]);
  // Emptying a slab turns its unit into a cached one-unit run that the next slab of any class takes.
  for (void *b : blocks)
    alc_free(b);
  EXPECT_EQ(g_buckets_1[1].head, &g_unit_records[first]);
  EXPECT_EQ(g_unit_records[first].slab.element_size, 0);
  EXPECT_EQ(cls.current_slab, second);
  alc_free(next);
  EXPECT_EQ(cls.current_slab, 0u);
  EXPECT_EQ(g_buckets_1[1].head, &g_unit_records[second]);
  void *other = alc_malloc(30000);  // class 65, no slab yet
  EXPECT_EQ(unit_of(other), second);
  alc_free(other);
}

TEST(AllocatorCore, RunRoundingAndCaching) {
  alc_flush_cached_runs();
  struct {
    uint64_t units, length;
    bool cached, long_list;
  } cases[] = {{1, 1, true, false},           {63, 63, true, false},      {64, 64, true, false},
               {65, 72, true, false},         {505, 512, true, false},    {1856, 1856, true, false},
               {1857, 1920, true, true},
               {4033, 4096, true, true},      {32769, 33280, false, false}};
  for (auto &c : cases) {
    void *p = alc_malloc(c.units * ALC_UNIT_SIZE);
    ASSERT_NE(p, nullptr);
    unit_record &rec = g_unit_records[unit_of(p)];
    EXPECT_EQ(rec.run.length, c.length) << c.units;
    uint64_t cached = g_cached_units;
    alc_free(p);
    EXPECT_EQ(g_cached_units, cached + (c.cached ? c.length : 0)) << c.units;
    if (c.cached) {
      EXPECT_EQ(c.long_list ? g_long_runs_newest : g_short_runs_newest, &rec) << c.units;
    }
  }
  alc_flush_cached_runs();
  EXPECT_EQ(g_cached_units, 0u);
  EXPECT_EQ(g_short_runs_oldest, nullptr);
  EXPECT_EQ(g_long_runs_oldest, nullptr);

  alc_flush_cached_runs();
}

TEST(AllocatorCore, TrimKeepsFewShortRuns) {
  alc_flush_cached_runs();
  // Short runs of 50 units each.
  std::vector<void *> runs;
  for (int i = 0; i < 6; i++)
    runs.push_back(alc_malloc(50 * ALC_UNIT_SIZE));
  alc_free(runs[0]);
  alc_free(runs[1]);
  EXPECT_EQ(g_cached_units, 100u);
  alc_trim_cached_runs();  // below 119: only the oldest goes
  EXPECT_EQ(g_cached_units, 50u);
  EXPECT_EQ(g_short_runs_oldest, &g_unit_records[unit_of(runs[1])]);
  for (int i = 2; i < 6; i++)
    alc_free(runs[i]);
  EXPECT_EQ(g_cached_units, 250u);
  alc_trim_cached_runs();  // oldest first until at most 118 remain
  EXPECT_EQ(g_cached_units, 100u);
  EXPECT_EQ(g_short_runs_oldest, &g_unit_records[unit_of(runs[4])]);
  // Two freed runs of one length: the later freed is reused first.
  void *x = alc_malloc(50 * ALC_UNIT_SIZE);
  EXPECT_EQ(unit_of(x), unit_of(runs[5]));
  alc_free(x);
  alc_flush_cached_runs();
}

// A trim that released long runs leaves the short ones alone while few units are cached; the
// next trim, with no long run left, releases the oldest short run.
TEST(AllocatorCore, TrimAfterLongRunsKeepsShortRuns) {
  alc_flush_cached_runs();
  void *s = alc_malloc(50 * ALC_UNIT_SIZE);
  void *l = alc_malloc(1900 * ALC_UNIT_SIZE);  // rounded to 1920 units: the long list
  ASSERT_NE(s, nullptr);
  ASSERT_NE(l, nullptr);
  alc_free(s);
  alc_free(l);
  EXPECT_EQ(g_cached_units, 50u + 1920u);
  alc_trim_cached_runs();
  EXPECT_EQ(g_long_runs_oldest, nullptr);
  EXPECT_EQ(g_cached_units, 50u);
  EXPECT_EQ(g_short_runs_oldest, &g_unit_records[unit_of(s)]);
  alc_trim_cached_runs();
  EXPECT_EQ(g_cached_units, 0u);
  EXPECT_EQ(g_short_runs_oldest, nullptr);
}

TEST(AllocatorCore, ReleaseLowersHighWater) {
  alc_flush_cached_runs();
  void *p = alc_malloc(200 * ALC_UNIT_SIZE);
  uint64_t u = unit_of(p);
  uint32_t hint = g_unit_state.hint;
  uint32_t high_water = g_unit_state.high_water;
  ASSERT_GE(high_water, u + 200);
  alc_free(p);
  alc_flush_cached_runs();  // releases exactly this run
  EXPECT_EQ(g_unit_state.hint, std::min<uint64_t>(hint, u));
  EXPECT_FALSE(bit(g_unit_bitmap, u));
  EXPECT_FALSE(bit(g_unit_bitmap, u + 199));
  // The mark drops to the end of the highest byte still used, if that lowers it by 64 or more.
  uint64_t highest = 0;
  for (uint64_t b = 0; b < ALC_UNIT_COUNT; b++)
    if (bit(g_unit_bitmap, b))
      highest = b;
  uint64_t lowered = (highest / 8 + 1) * 8;
  uint64_t expected = g_unit_state.hint != 0 && lowered + 64 <= high_water ? lowered : high_water;
  EXPECT_EQ(g_unit_state.high_water, expected);
}

TEST(AllocatorCore, ZeroRegion) {
  while (g_zero_calloc_seen < ALC_ZERO_WARMUP_CALLS) {
    unsigned char *p = static_cast<unsigned char *>(alc_calloc(1, 716785));
    ASSERT_EQ(g_zero_region_base, 0u);
    EXPECT_EQ(p[716784], 0);
    memset(p, 1, 716785);
    alc_free(p);
  }
  unsigned char *z = static_cast<unsigned char *>(alc_calloc(1, 716785));
  ASSERT_NE(g_zero_region_base, 0u);
  uint64_t c = (addr(z) - g_zero_region_base) >> 16;
  EXPECT_EQ(addr(z) % ALC_ZERO_CHUNK, 0u);
  EXPECT_EQ(g_zero_chunk_counts[c], 11u);
  EXPECT_GE(alc_live_runs(&g_zero_state, 1), 1u);
  EXPECT_LE(alc_live_runs(&g_zero_state, 1), 499u);
  EXPECT_EQ(alc_usable_size(z), 720896u);  // 11 chunks
  EXPECT_EQ(alc_realloc(z, 720896), z);
  memset(z, 0x33, 720896);
  {
    // A failed purge clears the block instead; free keeps errno either way.
    os_hooks hooks = *g_os_hooks;
    hooks.purge = fake_purge;
    fake_os os;
    os.purge_result = 4;
    g_fake = &os;
    scoped_set<os_hooks *> use(g_os_hooks, &hooks);
    errno = ERANGE;
    alc_free(z);
    EXPECT_EQ(errno, ERANGE);
  }
  EXPECT_EQ(z[0], 0);
  EXPECT_EQ(z[720895], 0);
  unsigned char *y = static_cast<unsigned char *>(alc_calloc(1, 1048576));
  EXPECT_EQ(y, z);
  EXPECT_EQ(g_zero_chunk_counts[c], 16u);
  errno = ERANGE;
  alc_free(y);
  EXPECT_EQ(errno, ERANGE);
  // Not eligible, or malloc: an ordinary run.
  void *r = alc_calloc(1, 716784);
  void *m = alc_malloc(800000);
  EXPECT_EQ(addr(r) >> 33, uint64_t(g_small_classes[0].region_tag));
  EXPECT_EQ(addr(m) >> 33, uint64_t(g_small_classes[0].region_tag));
  alc_free(r);
  alc_free(m);
}

TEST(AllocatorCore, ReallocRules) {
  char *one = static_cast<char *>(alc_malloc(ALC_UNIT_SIZE));
  EXPECT_EQ(unit_offset(one), 0u);
  EXPECT_EQ(alc_realloc(one, 30000), one);
  char *grown = static_cast<char *>(alc_realloc(one, ALC_UNIT_SIZE + 1));
  EXPECT_EQ(unit_offset(grown), 0u);
  EXPECT_EQ(g_unit_records[unit_of(grown)].run.length, 2u);  // ladder: 141312
  errno = 0;
  EXPECT_EQ(alc_realloc(grown, UINT64_MAX), nullptr);
  EXPECT_EQ(errno, ENOMEM);
  errno = 0;
  EXPECT_EQ(alc_realloc(grown, 0), nullptr);
  EXPECT_EQ(errno, ENOMEM);
  // Zero-size requests are served as one byte (malloc) and one 16-byte block (calloc).
  void *z = alc_malloc(0);
  EXPECT_EQ(slot_of(z), 1u);
  unsigned char *cz = static_cast<unsigned char *>(alc_calloc(0, 5));
  EXPECT_EQ(slot_of(cz), 3u);
  alc_free(z);
  alc_free(cz);
}

// mallopt answers, and what the exact map changes: malloc of 5..64 bytes, not calloc's 16-byte
// rounding, which keeps classes 3, 7, 11 and 15.
TEST(AllocatorCore, MalloptAndExactMap) {
  struct {
    int param, value, answer;
  } answers[] = {{ALC_MALLOPT_CLASS_MAP, 7, 1},
                 {ALC_MALLOPT_PROBE_PARAM, ALC_MALLOPT_PROBE_VALUE, ALC_MALLOPT_PROBE_ANSWER},
                 {ALC_MALLOPT_PROBE_PARAM, ALC_MALLOPT_PROBE_VALUE + 1, 0},
                 {ALC_MALLOPT_PROBE_PARAM, 0, 0},
                 {1, 0, 0},
                 {3226, 0, 0}};
  for (auto &a : answers)
    EXPECT_EQ(alc_mallopt(a.param, a.value), a.answer) << a.param << " " << a.value;
  ASSERT_EQ(alc_mallopt(ALC_MALLOPT_CLASS_MAP, 0), 1);
  struct {
    uint64_t count, size;  // count 0: malloc(size)
    unsigned cls;
  } cases[] = {{0, 4, 0}, {0, 5, 1}, {0, 9, 2}, {0, 20, 4}, {0, 64, 15}, {0, 65, 16},
               {1, 1, 3}, {3, 5, 3}, {1, 17, 7}, {1, 33, 11}, {1, 49, 15}};
  for (auto &c : cases) {
    void *p = c.count ? alc_calloc(c.count, c.size) : alc_malloc(c.size);
    EXPECT_EQ(slot_of(p), c.cls) << c.count << " x " << c.size;
    alc_free(p);
  }
  EXPECT_EQ(alc_mallopt(ALC_MALLOPT_CLASS_MAP, 1), 1);
  for (unsigned i = 0; i < ALC_SMALL_CLASSES; i++)
    EXPECT_EQ(g_small_classes[i].map_class, i >= 16 ? i : i < 2 ? 1 : (i | 3)) << i;
  EXPECT_EQ(slot_of(alc_malloc(9)), 3u);
}

// The alignment every block of a size gets, in both maps: under the default map at least 8 bytes
// (what compilers assume of malloc), under the exact map the alignment of the class size.
TEST(AllocatorCore, AlignmentInBothMaps) {
  struct {
    uint64_t last;  // sizes from the row before up to here
    uint64_t dflt, exact;
  } rows[] = {{4, 8, 4},   {8, 8, 8},   {12, 16, 4},  {16, 16, 16}, {20, 16, 4},  {24, 16, 8},
              {28, 16, 4}, {32, 16, 16}, {36, 16, 4},  {40, 16, 8},  {44, 16, 4},  {48, 16, 16},
              {52, 16, 4}, {56, 16, 8},  {60, 16, 4},  {64, 16, 16}, {256, 16, 16}, {4096, 64, 64}};
  for (bool exact : {false, true}) {
    ASSERT_EQ(alc_mallopt(ALC_MALLOPT_CLASS_MAP, exact ? 0 : 1), 1);
    uint64_t size = 1;
    for (auto &r : rows)
      for (uint64_t align = exact ? r.exact : r.dflt; size <= r.last; size++) {
        void *blocks[4];
        unsigned misaligned = 0;
        for (void *&b : blocks)
          misaligned += addr(b = alc_malloc(size)) % align != 0;
        for (void *b : blocks)
          alc_free(b);
        EXPECT_EQ(misaligned, 0u) << size << (exact ? " bytes, exact map" : " bytes, default map");
      }
  }
  alc_mallopt(ALC_MALLOPT_CLASS_MAP, 1);
}

// The usable size is the whole block from the pointer on, so realloc to it keeps the block; the
// next allocator answers for its own blocks; null has none.
TEST(AllocatorCore, UsableSize) {
  struct {
    uint64_t size, usable;
  } cases[] = {{1, 8},       {8, 8},       {9, 16},       {16, 16},      {17, 32},      {33, 48},
               {49, 64},     {64, 64},     {65, 80},      {81, 96},      {241, 256},    {256, 256},
               {257, 320},   {2688, 2688}, {2689, 2816},  {4096, 4096},  {4097, 4416},  {35328, 35328}};
  for (auto &c : cases) {
    void *p = alc_malloc(c.size);
    EXPECT_EQ(alc_usable_size(p), c.usable) << c.size;
    EXPECT_EQ(alc_realloc(p, c.usable), p) << c.size;
    alc_free(p);
  }
  // A run's block may start inside its first unit; it ends with the run.
  struct {
    uint64_t size, units;
  } runs[] = {{35329, 1}, {70656, 1}, {70657, 2}, {65 * ALC_UNIT_SIZE, 72}};
  for (auto &r : runs) {
    void *p = alc_malloc(r.size);
    EXPECT_EQ(alc_usable_size(p), r.units * ALC_UNIT_SIZE - unit_offset(p)) << r.size;
    EXPECT_EQ(alc_realloc(p, alc_usable_size(p)), p) << r.size;
    alc_free(p);
  }
  ASSERT_EQ(alc_mallopt(ALC_MALLOPT_CLASS_MAP, 0), 1);
  for (uint64_t size = 1; size <= 64; size++) {
    void *p = alc_malloc(size);
    EXPECT_EQ(alc_usable_size(p), (size + 3) / 4 * 4) << size << " bytes, exact map";
    alc_free(p);
  }
  alc_mallopt(ALC_MALLOPT_CLASS_MAP, 1);
  void *foreign = aligned_alloc(64, 100);
  EXPECT_EQ(alc_usable_size(foreign), malloc_usable_size(foreign));
  EXPECT_EQ(alc_usable_size(nullptr), 0u);
  free(foreign);
}

// All bookkeeping, byte for byte.
std::vector<uint8_t> snapshot() {
  auto *b = reinterpret_cast<const uint8_t *>(&g_alc_block);
  return {b, b + sizeof g_alc_block};
}

bool in_region(const void *p) { return addr(p) >> 33 == g_small_classes[0].region_tag; }

// The pass-through state hands everything to the next allocator and writes nothing of ours;
// bootstrap blocks are never given to it.
TEST(AllocatorCore, PassThroughWritesNothing) {
  auto *boot = static_cast<unsigned char *>(alc_bootstrap_block(64));  // 64 usable bytes
  memset(boot, 0x5A, 64);
  auto before = snapshot();
  {
    scoped_set<uint8_t> state(g_alc_state, ALLOCATOR_STATE_KIND_PASSTHROUGH);
    void *m = alc_handover_malloc(24);
    void *c = alc_handover_calloc(3, 40);
    void *r = alc_handover_realloc(alc_handover_realloc(nullptr, 10), 5000);
    for (void *p : {m, c, r}) {
      ASSERT_NE(p, nullptr);
      EXPECT_FALSE(in_region(p));
      EXPECT_EQ(alc_usable_size(p), malloc_usable_size(p));
    }
    EXPECT_EQ(alc_handover_realloc(boot, 64), boot);
    auto *moved = static_cast<unsigned char *>(alc_handover_realloc(boot, 65));
    EXPECT_FALSE(in_region(moved));
    EXPECT_EQ(moved[63], 0x5A);
    alc_handover_free(boot);
    alc_handover_free(nullptr);
    for (void *p : {m, c, static_cast<void *>(moved)})
      alc_handover_free(p);
    errno = 0;
    EXPECT_EQ(alc_handover_realloc(r, 0), nullptr);
    EXPECT_EQ(errno, ENOMEM);
  }
  EXPECT_TRUE(before == snapshot());
  EXPECT_EQ(boot[0], 0x5A);
}

// Once the process has started a thread, no thread writes to the bookkeeping: our blocks stay
// where they are and are never reused, one that must grow moves to the next allocator, new
// requests go there, and mallopt answers without switching the map.
TEST(AllocatorCore, ThreadedWritesNothing) {
  auto *small = static_cast<unsigned char *>(alc_malloc(40));  // 48 bytes
  auto *medium = static_cast<unsigned char *>(alc_malloc(1000));
  auto *run = static_cast<unsigned char *>(alc_malloc(3 * ALC_UNIT_SIZE));
  memset(small, 1, 48);
  memset(medium, 2, 1000);
  memset(run, 3, 3 * ALC_UNIT_SIZE);
  auto before = snapshot();
  EXPECT_EQ(alc_handover_realloc(small, 48), small);
  EXPECT_EQ(alc_handover_realloc(run, 100), run);  // wasteful, but the old run could not be reused
  auto *grown = static_cast<unsigned char *>(alc_handover_realloc(small, 49));
  EXPECT_FALSE(in_region(grown));
  EXPECT_EQ(grown[47], 1);
  errno = 0;
  EXPECT_EQ(alc_handover_realloc(medium, 0), nullptr);
  EXPECT_EQ(errno, ENOMEM);
  alc_handover_free(run);
  alc_handover_free(grown);
  void *fresh[] = {alc_handover_malloc(40), alc_handover_calloc(1, 1000), alc_handover_realloc(nullptr, 40)};
  for (void *p : fresh) {
    EXPECT_FALSE(in_region(p));
    alc_handover_free(p);
  }
  EXPECT_EQ(alc_mallopt_answer(ALC_MALLOPT_CLASS_MAP, 0), 1);
  EXPECT_TRUE(before == snapshot());
  EXPECT_EQ(small[47], 1);
  EXPECT_EQ(medium[999], 2);
  EXPECT_EQ(run[3 * ALC_UNIT_SIZE - 1], 3);
  for (void *p : {small, medium, run})
    alc_free(p);
}

// Where each exported function goes. The slots stay at our own entries while the allocator may
// serve; in the pass-through state each holds its hand-over path, which is the next allocator's
// malloc, and its free and malloc_usable_size only where no block of ours can exist: the C
// library's free would abort on a bootstrap block. free's hand-over goes straight to the next
// allocator before set-up too, where a process threaded before its first allocation sends it.
TEST(AllocatorCore, HandOverTargets) {
  void (*next_free)(void *) = g_next_free;
  void *(*next_malloc)(size_t) = g_next_malloc;
  size_t (*next_usable_size)(void *) = g_next_usable_size;
  struct {
    allocator_state_kind state;
    uint64_t bootstrap_used;
    bool found, direct;
  } cases[] = {{ALLOCATOR_STATE_KIND_UNSET, 0, true, true},
               {ALLOCATOR_STATE_KIND_INITIALISING, 128, true, false},
               {ALLOCATOR_STATE_KIND_PASSTHROUGH, 0, true, true},
               {ALLOCATOR_STATE_KIND_PASSTHROUGH, 128, true, false},
               {ALLOCATOR_STATE_KIND_READY, 0, true, false},
               {ALLOCATOR_STATE_KIND_PASSTHROUGH, 0, false, false}};
  for (auto &c : cases) {
    std::string where = "state " + std::to_string(c.state) + ", " + std::to_string(c.bootstrap_used) +
                        " bootstrap bytes, next allocator " + (c.found ? "found" : "missing");
    scoped_set<uint8_t> state(g_alc_state, c.state);
    scoped_set<uint64_t> used(g_bootstrap_used, c.bootstrap_used);
    scoped_set<void (*)(void *)> found_free(g_next_free, c.found ? next_free : nullptr);
    scoped_set<void *(*)(size_t)> found_malloc(g_next_malloc, c.found ? next_malloc : nullptr);
    scoped_set<size_t (*)(void *)> found_usable_size(g_next_usable_size, c.found ? next_usable_size : nullptr);
    alc_set_targets();
    void (*handover_free)(void *) = c.direct ? next_free : &alc_handover_free_classified;
    EXPECT_EQ(g_handover_free, handover_free) << where;
    if (c.state != ALLOCATOR_STATE_KIND_PASSTHROUGH) {
      expect_entries(g_own_entries, where);
      continue;
    }
    expect_entries({c.found ? next_malloc : &alc_handover_malloc, handover_free, &alc_handover_calloc,
                    &alc_handover_realloc, &alc_mallopt_answer, c.direct ? next_usable_size : &alc_usable_size},
                   where);
  }
  alc_set_targets();
  EXPECT_EQ(g_handover_free, &alc_handover_free_classified);
  expect_entries(g_own_entries, "ready again");
}

} // namespace
