// Allocator core: constants, the records of the static block, the global names that address it,
// the hand-over paths and the slots of the exported functions, and the short fast paths of
// malloc, calloc and free that our own entries inline.
#pragma once

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <sys/single_threaded.h>

#include "run_search.h"

// ---- Region layout ------------------------------------------------------------------------
// An address shifted right by ALC_REGION_SHIFT is the tag of its region.
inline constexpr unsigned ALC_REGION_SHIFT = 33;
inline constexpr uint64_t ALC_REGION_SIZE = uint64_t(1) << ALC_REGION_SHIFT;  // 8 GiB, aligned to its size
inline constexpr uint64_t ALC_REGION_MASK = ALC_REGION_SIZE - 1;
inline constexpr uint64_t ALC_REGION_HINT = 0x7F0000000000;
inline constexpr unsigned ALC_SMALL_CLASSES = 28;
// An offset in the region shifted right by ALC_SMALL_SLOT_SHIFT is its small class's slot.
inline constexpr unsigned ALC_SMALL_SLOT_SHIFT = 27;
inline constexpr uint64_t ALC_SMALL_SLOT_SIZE = uint64_t(1) << ALC_SMALL_SLOT_SHIFT;  // 128 MiB
inline constexpr uint64_t ALC_UNIT_AREA_OFFSET = 0xE0000000;
inline constexpr uint64_t ALC_UNIT_COUNT = 68385;
inline constexpr uint64_t ALC_UNIT_SIZE = 70656;
inline constexpr uint64_t ALC_BOOTSTRAP_SIZE = uint64_t(2) << 20;

// Layout generator (a 64-bit linear congruential generator).
inline constexpr uint64_t ALC_LCG_MUL = 0x2AE89694E94FA775;
inline constexpr uint64_t ALC_LCG_ADD = 0x52C995C7D84F8B9D;
inline constexpr uint64_t ALC_BURN_SPREAD = 499;

// ---- Small classes and medium slabs ------------------------------------------------------
inline constexpr unsigned ALC_CACHE_SLOTS = 2008;
inline constexpr unsigned ALC_REFILL_MAX = 1016;
inline constexpr unsigned ALC_MEDIUM_CLASSES = 67;
inline constexpr unsigned ALC_SLAB_MAX_BLOCKS = 1152;
inline constexpr unsigned ALC_SLAB_BITMAP_WORDS = 18;
inline constexpr uint64_t ALC_SMALL_MAX = 256;
inline constexpr uint64_t ALC_MEDIUM_FAST_MAX = 2688;  // 64-byte steps up to here
inline constexpr uint64_t ALC_MEDIUM_MAX = 35328;

// ---- Runs --------------------------------------------------------------------------------
inline constexpr uint64_t ALC_MAX_REQUEST = 0x120000000;
inline constexpr uint64_t ALC_CACHED_RUN_MAX = 32768;  // longer runs are never cached
inline constexpr uint64_t ALC_LONG_RUN_UNITS = 1899;
inline constexpr uint64_t ALC_TRIM_KEEP_UNITS = 119;
inline constexpr uint64_t ALC_COLOUR_STEPS = 1104;

// ---- Zero-filled region ------------------------------------------------------------------
inline constexpr uint64_t ALC_ZERO_MIN = 716800;
inline constexpr uint64_t ALC_ZERO_MAX = 1048576;
inline constexpr uint64_t ALC_ZERO_REGION_SIZE = uint64_t(64) << 20;
inline constexpr uint64_t ALC_ZERO_REGION_HINT = 0x7FF000000000;
inline constexpr uint64_t ALC_ZERO_CHUNK = 0x10000;
inline constexpr uint64_t ALC_ZERO_CHUNKS = 1024;
inline constexpr unsigned ALC_ZERO_WARMUP_CALLS = 200;

// ---- mallopt -----------------------------------------------------------------------------
inline constexpr int ALC_MALLOPT_CLASS_MAP = 3225;
// Presence probe: this parameter with this value answers ALC_MALLOPT_PROBE_ANSWER.
inline constexpr int ALC_MALLOPT_PROBE_PARAM = 0x4B56414C;
inline constexpr int ALC_MALLOPT_PROBE_VALUE = 0x3F3F3F3F;
inline constexpr int ALC_MALLOPT_PROBE_ANSWER = 0x4B56414B;

// ---- Records -----------------------------------------------------------------------------
enum allocator_state_kind : uint8_t {
  ALLOCATOR_STATE_KIND_UNSET = 0,
  ALLOCATOR_STATE_KIND_INITIALISING = 1,
  ALLOCATOR_STATE_KIND_READY = 2,
  ALLOCATOR_STATE_KIND_PASSTHROUGH = 3,
};

struct small_class {
  uint32_t region_tag;  // region base >> ALC_REGION_SHIFT
  int16_t cache_count;  // entries in the class cache
  uint8_t size_div4;    // element size / 4; 0 = not set up
  uint8_t map_class;    // size-to-class map entry for ceil(size / 4) = index + 1
};

struct small_slot {
  uint64_t first_element;
  uint64_t *bitmap;
  uint32_t hint_word;  // lowest bitmap word that may hold a free bit
  uint32_t free_count; // free elements in the bitmap (cached blocks not counted)
  uint32_t element_size;
  uint32_t capacity;
};

// A stack of free blocks, each entry the block's offset in the region divided by 4.
struct small_cache {
  uint32_t entries[ALC_CACHE_SLOTS];
};

struct medium_class {
  uint32_t current_slab;  // unit index of the head slab, 0 = none
  uint32_t element_size;
};

struct unit_record;

// The first unit of a run (in use or cached).
struct run_view {
  uint32_t length;       // units; 0 = no block starts here
  uint32_t first_unit;   // set while cached
  bucket_entry *bucket;  // bucket that caches the run
  unit_record *prev;     // toward the bucket's head; null at the head and while in use
  union {
    unit_record *next;   // while cached: next older run of the bucket
    uint64_t address;    // while in use: the run's own address
  };
  unit_record *older;    // age list
  unit_record *newer;
};

// A medium slab: one unit cut into equal blocks.
struct slab_view {
  uint32_t length;  // 1
  uint32_t prev_slab;
  uint32_t next_slab;
  uint32_t size_recip;     // floor(2^32 / element_size)
  uint16_t element_size;   // nonzero: this record is a slab (shares its place with run.prev)
  uint16_t free_count;
  uint16_t capacity;
  uint8_t detached;        // full and off the class list
  uint8_t medium_class;
  uint64_t address;
  uint64_t bitmap[ALC_SLAB_BITMAP_WORDS];
};

struct unit_record {
  union {
    run_view run;
    slab_view slab;
  };
};
static_assert(offsetof(slab_view, element_size) == offsetof(run_view, prev));
static_assert(offsetof(slab_view, address) == offsetof(run_view, address));

struct os_map_params {
  int32_t prot;
  int32_t flags;
  int32_t fd;
  uint32_t pad;
  int64_t offset;
};

// Every mapping, unmapping and purge of the library goes through one of these records.
struct os_hooks {
  void *reserved;
  int (*get_context)(void *context, void **out);
  void (*nop_a)();
  int (*map)(void *context, uint64_t length, uint64_t alignment, uint64_t *address);
  int (*unmap)(void *context, uint64_t address, uint64_t length);
  int (*purge)(void *context, uint64_t address, uint64_t length);
  void (*nop_b)();
  void *context;  // working copy only: the os_map_params record
};

// In front of every block handed out while initialising.
struct bootstrap_header {
  uint64_t block_size;  // whole block, header included
  uint64_t pad;
};

// All bookkeeping of the library: one static block, zero until alc_init.
struct alc_static_block {
  alignas(4096) uint8_t bootstrap_area[ALC_BOOTSTRAP_SIZE];
  uint8_t alc_state;
  uint8_t zero_calloc_seen;
  uint64_t unit_area_base;
  uint64_t alc_rng;
  uint64_t cached_units;
  unit_record *short_runs_oldest, *short_runs_newest, *long_runs_oldest, *long_runs_newest;
  uint64_t zero_region_base;
  find_run_general_fn find_run_general;
  void *(*next_malloc)(size_t);
  void (*next_free)(void *);
  void *(*next_calloc)(size_t, size_t);
  void *(*next_realloc)(void *, size_t);
  size_t (*next_usable_size)(void *);
  uint64_t bootstrap_used;
  os_hooks *os_hooks_ptr;
  small_class small_classes[ALC_SMALL_CLASSES];
  small_slot small_slots[ALC_SMALL_CLASSES];
  medium_class medium_classes[ALC_MEDIUM_CLASSES];
  bitmap_state unit_state;
  bucket_entry buckets_1[64], buckets_8[64], buckets_64[64], buckets_512[65];
  bitmap_state zero_state;
  small_cache small_caches[ALC_SMALL_CLASSES];
  alignas(64) uint8_t unit_bitmap[ALC_UNIT_BITMAP_BYTES];
  alignas(64) unit_record unit_records[ALC_UNIT_COUNT];
  alignas(64) uint8_t zero_bitmap[ALC_ZERO_BITMAP_BYTES];
  uint32_t zero_chunk_counts[ALC_ZERO_CHUNKS];
  os_hooks os_hooks_copy;
};

extern alc_static_block g_alc_block __attribute__((visibility("hidden")));

// The globals of the library are names for the parts of the static block.
inline constexpr auto &g_bootstrap_area = g_alc_block.bootstrap_area;
inline constexpr auto &g_alc_state = g_alc_block.alc_state;
inline constexpr auto &g_zero_calloc_seen = g_alc_block.zero_calloc_seen;
inline constexpr auto &g_unit_area_base = g_alc_block.unit_area_base;
inline constexpr auto &g_alc_rng = g_alc_block.alc_rng;
inline constexpr auto &g_cached_units = g_alc_block.cached_units;
inline constexpr auto &g_short_runs_oldest = g_alc_block.short_runs_oldest;
inline constexpr auto &g_short_runs_newest = g_alc_block.short_runs_newest;
inline constexpr auto &g_long_runs_oldest = g_alc_block.long_runs_oldest;
inline constexpr auto &g_long_runs_newest = g_alc_block.long_runs_newest;
inline constexpr auto &g_zero_region_base = g_alc_block.zero_region_base;
inline constexpr auto &g_find_run_general = g_alc_block.find_run_general;
inline constexpr auto &g_next_malloc = g_alc_block.next_malloc;
inline constexpr auto &g_next_free = g_alc_block.next_free;
inline constexpr auto &g_next_calloc = g_alc_block.next_calloc;
inline constexpr auto &g_next_realloc = g_alc_block.next_realloc;
inline constexpr auto &g_next_usable_size = g_alc_block.next_usable_size;
inline constexpr auto &g_bootstrap_used = g_alc_block.bootstrap_used;
inline constexpr auto &g_os_hooks = g_alc_block.os_hooks_ptr;
inline constexpr auto &g_small_classes = g_alc_block.small_classes;
inline constexpr auto &g_small_slots = g_alc_block.small_slots;
inline constexpr auto &g_medium_classes = g_alc_block.medium_classes;
inline constexpr auto &g_unit_state = g_alc_block.unit_state;
inline constexpr auto &g_buckets_1 = g_alc_block.buckets_1;
inline constexpr auto &g_buckets_8 = g_alc_block.buckets_8;
inline constexpr auto &g_buckets_64 = g_alc_block.buckets_64;
inline constexpr auto &g_buckets_512 = g_alc_block.buckets_512;
inline constexpr auto &g_zero_state = g_alc_block.zero_state;
inline constexpr auto &g_small_caches = g_alc_block.small_caches;
inline constexpr auto &g_unit_bitmap = g_alc_block.unit_bitmap;
inline constexpr auto &g_unit_records = g_alc_block.unit_records;
inline constexpr auto &g_zero_bitmap = g_alc_block.zero_bitmap;
inline constexpr auto &g_zero_chunk_counts = g_alc_block.zero_chunk_counts;

// ---- Functions ---------------------------------------------------------------------------
// Region layout and initialisation.
bool alc_vendor_is_maker();
void alc_init();
// Looks up the next allocator's functions; null where there is none.
void alc_find_next();
void alc_enter_passthrough();
uint64_t alc_reserve_aligned(uint64_t hint, uint64_t *length, uint64_t alignment);
os_hooks *alc_default_os_hooks();
int alc_os_get_context(void *context, void **out);
void alc_os_nop_a();
void alc_os_nop_b();
int alc_os_map(void *params, uint64_t length, uint64_t alignment, uint64_t *address);
int alc_os_unmap(void *context, uint64_t address, uint64_t length);
int alc_os_purge(void *context, uint64_t address, uint64_t length);
uint32_t alc_draw();
void *alc_bootstrap_block(uint64_t size);
void alc_small_layout(unsigned k, uint64_t base, uint32_t x);
uint32_t alc_small_capacity(uint32_t size, uint32_t r);

// Size routing, malloc, calloc, mallopt. The slow paths set ENOMEM with a null result, so that
// the fast paths need not look at it.
void *alc_malloc_slow(uint64_t size);
// Every step of the malloc slow path for size bytes; runs get a colour offset when asked.
void *alc_malloc_route(uint64_t size, bool colour);
void *alc_calloc_slow(uint64_t count, uint64_t size);
void *alc_malloc_zero();
void *alc_calloc_zero(uint64_t count, uint64_t size);
int alc_mallopt(int param, int value);
// What mallopt returns, without changing anything.
int alc_mallopt_answer(int param, int value);
unsigned alc_medium_class_of(uint64_t size);

// Small classes.
void *alc_refill_small_cache(unsigned k);
void alc_flush_small_cache(unsigned k);

// Medium slabs.
void *alc_medium_take(unsigned c);
void alc_new_medium_slab(medium_class *cls);
void alc_slab_return(unit_record *rec, uint64_t u, uint64_t p);

// Runs.
void *alc_run_alloc(uint64_t size, bool colour);
void alc_cache_run(unit_record *rec, uint64_t u);
void alc_take_cached_run(unit_record *rec);
void alc_trim_cached_runs();
void alc_flush_cached_runs();
void alc_release_units(uint64_t first, uint64_t length);

// Zero-filled region.
void *alc_zero_alloc(uint64_t len);
void alc_zero_free(uint64_t p);
void alc_release_zero_chunks(uint64_t first, uint64_t count);

// free, realloc and the usable size.
void alc_free_slow(void *p);
void *alc_realloc(void *p, uint64_t n);
uint64_t alc_ladder_size(uint64_t n);
// Bytes usable from p on: the whole block for ours, the next allocator's answer for its blocks.
uint64_t alc_usable_size(void *p);

// ---- Hand-over to the next allocator ---------------------------------------------------------
// Once the process has started a thread every new request goes to the next allocator: the classes
// have no lock, so from then on no thread writes to them. Our blocks stay valid and are never
// reused; realloc keeps one that holds the new size and moves one that must grow. The pass-through
// state takes the same paths: its only blocks are those of the bootstrap area, never reused either.
void *alc_handover_calloc(uint64_t count, uint64_t size);
void *alc_handover_realloc(void *p, uint64_t n);
// free on the hand-over path that tells our blocks from the next allocator's.
void alc_handover_free_classified(void *p);

// The thread test of our own entries: the C library's single-threaded flag, which its first
// pthread_create clears before the new thread runs.
inline bool alc_hands_over() { return __libc_single_threaded == 0; }

inline bool alc_in_bootstrap(uint64_t p) {
  return p - reinterpret_cast<uint64_t>(g_bootstrap_area) < ALC_BOOTSTRAP_SIZE;
}

// The next allocator's null comes with its own errno (ENOMEM from the C library), as a tail call
// costs least.
inline void *alc_handover_malloc(uint64_t size) {
  if (g_next_malloc)
    return g_next_malloc(size);
  errno = ENOMEM;
  return nullptr;
}

// Our blocks stay where they are; the next allocator's go back to it. Where none of ours exists
// (the pass-through state without bootstrap blocks, a process threaded before its first
// allocation) this is the next allocator's free itself.
extern void (*g_handover_free)(void *) __attribute__((visibility("hidden")));
inline void alc_handover_free(void *ptr) { g_handover_free(ptr); }

// ---- Entries of the exported functions ---------------------------------------------------------
// Each exported function is one jump through its slot here. The slots start at our own entries,
// so that a call made before the library's constructor has run is ours. In the pass-through state
// each slot holds its function's hand-over path instead, which skips the thread test: for malloc
// the next allocator's malloc itself, for free and malloc_usable_size the next allocator's own
// function while no bootstrap block exists. The pass-through then costs one indirect jump.
struct entry_table {
  void *(*malloc)(size_t);
  void (*free)(void *);
  void *(*calloc)(size_t, size_t);
  void *(*realloc)(void *, size_t);
  int (*mallopt)(int, int);
  size_t (*usable_size)(void *);
};
extern entry_table g_entries __attribute__((visibility("hidden")));

// Our own entries: the thread test, then our paths or the hand-over ones. malloc_usable_size
// only reads, the same in every thread: its own entry is alc_usable_size.
void *alc_entry_malloc(size_t size);
void alc_entry_free(void *p);
void *alc_entry_calloc(size_t count, size_t size);
void *alc_entry_realloc(void *p, size_t size);
int alc_entry_mallopt(int param, int value);

// Points the hand-over of free and the slots of the exported functions where the state and the
// blocks of ours that may exist let them go.
void alc_set_targets();

// calloc's length: count x size rounded up to 16 bytes; false when that does not fit in 64 bits.
inline bool alc_calloc_length(uint64_t count, uint64_t size, uint64_t *len) {
  uint64_t total;
  if (__builtin_mul_overflow(count, size, &total) || total > UINT64_MAX - 15)
    return false;
  *len = (total + 15) & ~uint64_t(15);
  return true;
}

// ---- Fast paths --------------------------------------------------------------------------
// Address of the block that a small-class cache entry stands for.
inline void *alc_small_block(const small_class &sc, uint32_t entry) {
  return reinterpret_cast<void *>((uint64_t(sc.region_tag) << ALC_REGION_SHIFT) + 4 * uint64_t(entry));
}

// Class of a request of 1..256 bytes through the size-to-class map.
inline unsigned alc_small_class_of(uint64_t size) {
  if (size <= 64)
    return g_small_classes[(size - 1) >> 2].map_class;
  return static_cast<unsigned>(((size + 15) >> 4) + 11);
}

inline void *alc_small_pop(unsigned k) {
  small_class &sc = g_small_classes[k];
  int16_t top = static_cast<int16_t>(sc.cache_count - 1);
  sc.cache_count = top;
  void *p = alc_small_block(sc, g_small_caches[k].entries[top]);
  // The next pop of this class hands out the entry below: warm it up.
  if (top > 0) {
    const char *next = static_cast<const char *>(alc_small_block(sc, g_small_caches[k].entries[top - 1]));
    __builtin_prefetch(next);
    if (sc.size_div4 > 16)
      __builtin_prefetch(next + 64);
    if (sc.size_div4 > 32) {
      __builtin_prefetch(next + 128);
      __builtin_prefetch(next + 192);
    }
  }
  return p;
}

// Takes a block from the current slab of medium class c when it has one, else null.
inline void *alc_medium_fast(unsigned c) {
  slab_view &s = g_unit_records[g_medium_classes[c].current_slab].slab;
  if (s.free_count == 0)
    return nullptr;
  s.free_count--;
  unsigned w = 0;
  while (s.bitmap[w] == ~uint64_t(0))
    w++;
  unsigned b = static_cast<unsigned>(__builtin_ctzll(~s.bitmap[w]));
  s.bitmap[w] |= uint64_t(1) << b;
  char *p = reinterpret_cast<char *>(s.address + uint64_t(s.element_size) * (64 * w + b));
  __builtin_prefetch(p);
  __builtin_prefetch(p + 64);
  __builtin_prefetch(p + 128);
  __builtin_prefetch(p + 192);
  return p;
}

inline void *alc_malloc(uint64_t size) {
  if (size - 1 < ALC_SMALL_MAX) {
    unsigned k = alc_small_class_of(size);
    if (g_small_classes[k].cache_count > 0)
      return alc_small_pop(k);
  } else if (size - (ALC_SMALL_MAX + 1) < ALC_MEDIUM_FAST_MAX - ALC_SMALL_MAX) {
    if (void *p = alc_medium_fast(static_cast<unsigned>((size + 63) >> 6)))
      return p;
  } else if (size == 0) {
    return alc_malloc_zero();
  }
  return alc_malloc_slow(size);
}

void *alc_calloc_fast(uint64_t len);

inline void *alc_calloc(uint64_t count, uint64_t size) {
  if (count == 0 || size == 0)
    return alc_calloc_zero(count, size);
  uint64_t len;
  if (!alc_calloc_length(count, size, &len)) {
    errno = ENOMEM;
    return nullptr;
  }
  if (void *p = alc_calloc_fast(len))
    return p;
  return alc_calloc_slow(count, size);
}

// Push of block p onto small class k when its cache has room; the flush is the slow path.
inline void alc_free(void *ptr) {
  uint64_t p = reinterpret_cast<uint64_t>(ptr);
  uint64_t off = p & ALC_REGION_MASK;
  if (off < ALC_UNIT_AREA_OFFSET) {
    const uint64_t k = off >> ALC_SMALL_SLOT_SHIFT;
    small_class &sc = g_small_classes[k];
    if (sc.region_tag == (p >> ALC_REGION_SHIFT) && sc.size_div4 != 0 &&
        sc.cache_count < int16_t(ALC_CACHE_SLOTS)) {
      g_small_caches[k].entries[sc.cache_count] = static_cast<uint32_t>(off >> 2);
      sc.cache_count++;
      return;
    }
  }
  alc_free_slow(ptr);
}
