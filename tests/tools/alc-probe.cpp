// Checks from outside what the preloaded allocator promises: its region, class slots, slabs,
// runs, the zero-filled region, realloc, mallopt and malloc_usable_size. "alc-probe real" expects the real paths,
// "alc-probe passthrough" expects every call to reach the C library's allocator.
// It allocates nothing behind the allocator's back: messages go to a static buffer.
#include <cerrno>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <malloc.h>
#include <unistd.h>

#include "alc-tools.h"

namespace {

// Calls through these pointers reach the preloaded functions exactly as written: the compiler may
// not fold realloc(NULL, n) into malloc(n) or drop a malloc whose block is never used.
void *(*volatile g_malloc)(size_t) = malloc;
void *(*volatile g_calloc)(size_t, size_t) = calloc;
void *(*volatile g_realloc)(void *, size_t) = realloc;
void (*volatile g_free)(void *) = free;
#define malloc(n) g_malloc(n)
#define calloc(n, s) g_calloc(n, s)
#define realloc(p, n) g_realloc(p, n)
#define free(p) g_free(p)

constexpr uint64_t REGION = uint64_t(1) << 33;
constexpr uint64_t UNIT_AREA = 0xE0000000;
constexpr uint64_t UNIT = 70656;
constexpr int PROBE_PARAM = 0x4B56414C;
constexpr int PROBE_VALUE = 0x3F3F3F3F;
constexpr int PROBE_ANSWER = 0x4B56414B;

char g_out[1 << 16];
size_t g_out_len;
int g_failures;
int g_checks;
uint64_t g_base;

void out(const char *fmt, ...) __attribute__((format(printf, 1, 2)));
void out(const char *fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  int n = vsnprintf(g_out + g_out_len, sizeof g_out - g_out_len, fmt, ap);
  va_end(ap);
  if (n > 0)
    g_out_len += static_cast<size_t>(n) < sizeof g_out - g_out_len ? n : sizeof g_out - g_out_len - 1;
}

#define CHECK(cond, ...)                                                                          \
  do {                                                                                            \
    g_checks++;                                                                                   \
    if (!(cond)) {                                                                                \
      g_failures++;                                                                               \
      out("FAIL line %d: %s: ", __LINE__, #cond);                                                 \
      out(__VA_ARGS__);                                                                           \
      out("\n");                                                                                  \
    }                                                                                             \
  } while (0)

uint64_t addr(const void *p) { return reinterpret_cast<uint64_t>(p); }
uint64_t off(const void *p) { return addr(p) & (REGION - 1); }
bool in_region(const void *p) { return (addr(p) >> 33) == (g_base >> 33); }
unsigned slot_of(const void *p) { return static_cast<unsigned>((addr(p) >> 27) & 31); }
uint64_t unit_of(const void *p) { return (off(p) - UNIT_AREA) / UNIT; }
uint64_t unit_offset(const void *p) { return (off(p) - UNIT_AREA) % UNIT; }

// The mapping that holds address a, or {0, 0}.
mapping mapping_of(uint64_t a) {
  static mapping maps[8192];
  size_t n = alc_read_maps(maps, 8192);
  for (size_t i = 0; i < n; i++)
    if (a >= maps[i].start && a < maps[i].end)
      return maps[i];
  return {0, 0};
}

void check_region() {
  void *p = malloc(1);
  g_base = addr(p) & ~(REGION - 1);
  mapping m = mapping_of(addr(p));
  CHECK(m.start == g_base && m.end - m.start >= REGION, "mapping %lx-%lx, block %p", m.start, m.end, p);
  CHECK(alc_count_regions() == 1, "%zu mappings of 8 GiB or more", alc_count_regions());
  CHECK(slot_of(p) == 1, "malloc(1) in slot %u", slot_of(p));
  free(p);
}

// Default size-to-class map, classes by arithmetic above 64 bytes.
void check_small_slots() {
  struct {
    size_t size;
    unsigned cls;
  } cases[] = {{0, 1},   {1, 1},   {4, 1},   {5, 1},   {8, 1},   {9, 3},   {16, 3},
               {17, 7},  {32, 7},  {33, 11}, {48, 11}, {49, 15}, {64, 15}, {65, 16},
               {80, 16}, {81, 17}, {96, 17}, {128, 19}, {255, 27}, {256, 27}};
  for (auto &c : cases) {
    void *p = malloc(c.size);
    CHECK(p && in_region(p) && off(p) < UNIT_AREA && slot_of(p) == c.cls, "malloc(%zu) = %p, slot %u, want %u",
          c.size, p, slot_of(p), c.cls);
    free(p);
  }
  // calloc rounds to 16 bytes: a zero count or size and 1..16 bytes come from class 3.
  struct {
    size_t count, size;
    unsigned cls;
  } ccases[] = {{1, 1, 3}, {3, 5, 3}, {0, 7, 3}, {7, 0, 3}, {1, 17, 7}, {2, 40, 16}, {16, 16, 27}};
  for (auto &c : ccases) {
    unsigned char *p = static_cast<unsigned char *>(calloc(c.count, c.size));
    CHECK(p && in_region(p) && slot_of(p) == c.cls, "calloc(%zu, %zu) = %p, slot %u, want %u", c.count, c.size,
          static_cast<void *>(p), slot_of(p), c.cls);
    size_t len = (c.count * c.size + 15) / 16 * 16;
    if (len == 0)
      len = 16;
    bool zero = true;
    for (size_t i = 0; p && i < len; i++)
      zero = zero && p[i] == 0;
    CHECK(zero, "calloc(%zu, %zu) not cleared", c.count, c.size);
    if (p)
      memset(p, 0xA5, len);
    free(p);
  }
}

// A fresh refill hands out ascending neighbours; freed blocks come back last in, first out.
void check_small_refill_and_lifo() {
  enum { N = 64 };
  void *p[N];
  for (int i = 0; i < N; i++)
    p[i] = malloc(200);  // class 24, 208 bytes, unused so far
  int ascending = 0;
  for (int i = 1; i < N; i++)
    ascending += addr(p[i]) == addr(p[i - 1]) + 208;
  CHECK(ascending == N - 1, "%d of %d neighbours 208 bytes apart", ascending, N - 1);
  free(p[5]);
  free(p[9]);
  void *a = malloc(200);
  void *b = malloc(200);
  CHECK(a == p[9] && b == p[5], "reuse %p %p, want %p %p", a, b, p[9], p[5]);
  p[9] = a;
  p[5] = b;
  for (int i = 0; i < N; i++)
    free(p[i]);
}

// Blocks of one medium class fill one unit, capacity blocks side by side, then a new slab.
void check_medium_slabs() {
  struct {
    size_t request, size, capacity;
  } cases[] = {{300, 320, 220}, {2688, 2688, 26}, {2689, 2816, 25}, {4400, 4416, 16}, {35328, 35328, 2}};
  for (auto &c : cases) {
    static void *blocks[4096];
    size_t n = 0;
    // Skip blocks of a slab that was already in use until a fresh slab starts.
    blocks[n++] = malloc(c.request);
    while (n < 2048 && unit_offset(blocks[n - 1]) != 0)
      blocks[n++] = malloc(c.request);
    size_t first = n - 1;
    uint64_t unit = unit_of(blocks[first]);
    size_t same = 0;
    bool packed = true;
    for (;;) {
      void *q = blocks[n++] = malloc(c.request);
      if (unit_of(q) != unit) {
        CHECK(unit_offset(q) == 0, "new slab of %zu starts at %lu", c.size, unit_offset(q));
        break;
      }
      same++;
      packed = packed && unit_offset(q) == same * c.size && addr(q) % 64 == 0;
      if (same > c.capacity)
        break;
    }
    CHECK(same + 1 == c.capacity && packed, "slab of %zu bytes held %zu blocks (packed %d), want %zu", c.size,
          same + 1, packed, c.capacity);
    for (size_t i = 0; i < n; i++)
      free(blocks[i]);
  }
}

void check_runs() {
  struct {
    size_t size, units;
  } cases[] = {{35329, 1}, {70656, 1}, {70657, 2}, {5 * UNIT - 100, 5}, {64 * UNIT, 64}, {65 * UNIT, 72},
               {505 * UNIT, 512}, {4033 * UNIT, 4096}, {32769 * UNIT, 33280}};
  for (auto &c : cases) {
    char *p = static_cast<char *>(malloc(c.size));
    CHECK(p && in_region(p) && off(p) >= UNIT_AREA && addr(p) % 64 == 0, "malloc(%zu) = %p", c.size,
          static_cast<void *>(p));
    if (!p)
      continue;
    uint64_t room = c.units * UNIT;
    uint64_t o = unit_offset(p);
    uint64_t steps = c.size + 128 <= room ? (room - c.size) / 64 : 1;
    CHECK(o / 64 < (steps < 1104 ? steps : 1104) && o + c.size <= room, "run of %zu bytes at unit offset %lu",
          c.size, o);
    if (c.size + 128 > room)
      CHECK(o == 0, "tight run of %zu bytes at offset %lu", c.size, o);
    p[0] = 1;
    p[c.size - 1] = 2;
    // Usable up to the end of the run: growing within it keeps the block.
    void *q = realloc(p, room - o);
    CHECK(q == p, "realloc to the end of the run moved it");
    free(q);
  }
  // A freed run comes back at the same unit; of two freed runs the later comes first.
  void *a = malloc(5 * UNIT);
  void *b = malloc(5 * UNIT);
  uint64_t ua = unit_of(a), ub = unit_of(b);
  free(a);
  free(b);
  void *c = malloc(5 * UNIT);
  void *d = malloc(5 * UNIT);
  CHECK(unit_of(c) == ub && unit_of(d) == ua, "reused units %lu %lu, want %lu %lu", unit_of(c), unit_of(d), ub,
        ua);
  free(c);
  free(d);
}

void check_zero_region() {
  // The first 200 eligible calls are ordinary cleared runs.
  for (int i = 0; i < 200; i++) {
    size_t size = i % 2 ? 716785 : 1048576;
    unsigned char *p = static_cast<unsigned char *>(calloc(1, size));
    bool zero = p && p[0] == 0 && p[size / 2] == 0 && p[size - 1] == 0;
    CHECK(p && in_region(p) && zero, "eligible calloc %d = %p", i, static_cast<void *>(p));
    if (!p)
      return;
    memset(p, 0x5A, size);
    free(p);
  }
  unsigned char *z = static_cast<unsigned char *>(calloc(1, 716785));
  CHECK(z && !in_region(z) && addr(z) % 65536 == 0, "201st eligible calloc = %p", static_cast<void *>(z));
  mapping m = mapping_of(addr(z));
  CHECK(m.end - m.start == (uint64_t(64) << 20) && m.start % 65536 == 0, "zero region %lx-%lx", m.start, m.end);
  memset(z, 0x77, 716785);
  free(z);
  unsigned char *y = static_cast<unsigned char *>(calloc(4, 262144));
  bool zero = true;
  for (size_t i = 0; y && i < 1048576; i += 4096)
    zero = zero && y[i] == 0 && y[i + 4095] == 0;
  CHECK(y == z && zero, "reused zero block %p (was %p) reads zero: %d", static_cast<void *>(y),
        static_cast<void *>(z), zero);
  // An ineligible length is an ordinary run again; malloc never uses the region.
  void *r = calloc(1, 716784);
  void *s = malloc(800000);
  CHECK(in_region(r) && in_region(s), "calloc(1, 716784) = %p, malloc(800000) = %p", r, s);
  free(r);
  free(s);
  free(y);
}

void check_realloc() {
  char *p = static_cast<char *>(malloc(16));
  memcpy(p, "0123456789abcdef", 16);
  CHECK(realloc(p, 16) == p && realloc(p, 3) == p, "realloc within 16 bytes moved");
  char *q = static_cast<char *>(realloc(p, 17));
  CHECK(q && slot_of(q) == 19 && memcmp(q, "0123456789abcdef", 16) == 0, "realloc(16 -> 17) = %p slot %u",
        static_cast<void *>(q), slot_of(q));
  free(q);
  void *n0 = realloc(nullptr, 0);
  void *n1 = realloc(nullptr, 1);
  void *n300 = realloc(nullptr, 300);
  CHECK(slot_of(n0) == 19 && slot_of(n1) == 19, "realloc(null, 0/1) slots %u %u", slot_of(n0), slot_of(n1));
  CHECK(off(n300) >= UNIT_AREA && unit_offset(n300) % 512 == 0, "realloc(null, 300) = %p", n300);
  free(n0);
  free(n1);
  // Ladder sizes: the block holds the ladder size, so growth up to it stays in place.
  struct {
    size_t request, ladder;
  } ladder[] = {{300, 512}, {1500, 2048}, {3000, 4416}, {40000, 70656}, {100000, 141312}, {9043969, 18087936}};
  for (auto &l : ladder) {
    char *b = static_cast<char *>(realloc(nullptr, l.request));
    CHECK(b && realloc(b, l.ladder) == b, "ladder block for %zu does not hold %zu", l.request, l.ladder);
    bool run = l.ladder > 35328;
    CHECK(!run || unit_offset(b) == 0, "ladder run for %zu at offset %lu", l.request, unit_offset(b));
    void *moved = realloc(b, l.ladder + 1);
    CHECK(moved && moved != b && (!run || unit_offset(moved) == 0), "growth past %zu", l.ladder);
    free(moved);
  }
  // Shrinking: a one-unit run keeps 30000 bytes; a 128-unit run moves into a 35328-byte block.
  char *one = static_cast<char *>(malloc(UNIT));
  CHECK(realloc(one, 30000) == one, "one-unit run moved on shrink");
  free(one);
  char *big = static_cast<char *>(malloc(128 * UNIT));
  big[0] = 'x';
  big[29999] = 'y';
  char *small = static_cast<char *>(realloc(big, 30000));
  CHECK(small != big && off(small) >= UNIT_AREA && unit_offset(small) % 35328 == 0 && small[0] == 'x' &&
            small[29999] == 'y',
        "128-unit run shrunk to %p", static_cast<void *>(small));
  // Failures: the old block stays valid.
  errno = 0;
  CHECK(realloc(small, SIZE_MAX) == nullptr && errno == ENOMEM && small[0] == 'x', "realloc(p, SIZE_MAX)");
  errno = 0;
  CHECK(realloc(nullptr, SIZE_MAX) == nullptr && errno == ENOMEM, "realloc(null, SIZE_MAX)");
  errno = 0;
  CHECK(realloc(small, 0) == nullptr && errno == ENOMEM, "realloc(p, 0)");
}

// The C library's own malloc_usable_size, which the preloaded one hides.
size_t (*g_libc_usable_size)(void *);
size_t libc_usable_size(void *p) {
  if (!g_libc_usable_size)
    g_libc_usable_size = reinterpret_cast<size_t (*)(void *)>(
        dlsym(dlopen("libc.so.6", RTLD_LAZY | RTLD_NOLOAD), "malloc_usable_size"));
  return g_libc_usable_size(p);
}

// Our blocks answer their whole block, from the pointer to its end; others the C library's answer.
void check_usable_size() {
  struct {
    size_t size, usable;
  } cases[] = {{1, 8}, {16, 16}, {17, 32}, {200, 208}, {300, 320}, {35328, 35328}};
  for (auto &c : cases) {
    void *p = malloc(c.size);
    CHECK(malloc_usable_size(p) == c.usable, "malloc_usable_size(malloc(%zu)) = %zu, want %zu", c.size,
          malloc_usable_size(p), c.usable);
    free(p);
  }
  char *run = static_cast<char *>(malloc(2 * UNIT));
  CHECK(unit_offset(run) + malloc_usable_size(run) == 2 * UNIT, "run at offset %lu has %zu usable bytes",
        unit_offset(run), malloc_usable_size(run));
  free(run);
  void *foreign = aligned_alloc(64, 100);
  CHECK(malloc_usable_size(foreign) == libc_usable_size(foreign) && malloc_usable_size(foreign) >= 100,
        "foreign block: %zu usable bytes, the C library says %zu", malloc_usable_size(foreign),
        libc_usable_size(foreign));
  free(foreign);
  CHECK(malloc_usable_size(nullptr) == 0, "malloc_usable_size(null)");
}

void check_failures_and_mallopt() {
  errno = 0;
  CHECK(calloc(SIZE_MAX / 2, 3) == nullptr && errno == ENOMEM, "overflowing calloc");
  errno = 0;
  CHECK(calloc(1, SIZE_MAX - 3) == nullptr && errno == ENOMEM, "calloc rounding past 2^64");
  errno = 0;
  CHECK(malloc(SIZE_MAX) == nullptr && errno == ENOMEM, "malloc(SIZE_MAX)");
  // Above the largest request: the C library's malloc serves it.
  void *huge = malloc(0x120000001);
  CHECK(huge == nullptr || !in_region(huge), "malloc(0x120000001) = %p", huge);
  free(huge);

  CHECK(mallopt(3225, 0) == 1, "mallopt(3225, 0)");
  void *exact = malloc(9);
  CHECK(slot_of(exact) == 2, "malloc(9) under the exact map in slot %u", slot_of(exact));
  free(exact);
  CHECK(mallopt(3225, 1) == 1, "mallopt(3225, 1)");
  void *dflt = malloc(9);
  CHECK(slot_of(dflt) == 3, "malloc(9) under the default map in slot %u", slot_of(dflt));
  free(dflt);
  CHECK(mallopt(PROBE_PARAM, PROBE_VALUE) == PROBE_ANSWER, "presence probe");
  CHECK(mallopt(PROBE_PARAM, PROBE_VALUE + 1) == 0 && mallopt(M_MXFAST, 0) == 0, "other mallopt answers");
}

// Production library on another vendor: the library is there, yet every block is the C library's.
void check_passthrough() {
  CHECK(mallopt(PROBE_PARAM, PROBE_VALUE) == PROBE_ANSWER, "presence probe (library not preloaded?)");
  CHECK(mallopt(3225, 0) == 1, "mallopt(3225, 0)");
  void *blocks[] = {malloc(0), malloc(1), malloc(300), malloc(100000), calloc(0, 4), calloc(1, 800000),
                    realloc(nullptr, 5)};
  for (void *b : blocks) {
    CHECK(b != nullptr, "null block");
    CHECK(libc_usable_size(b) > 0 && malloc_usable_size(b) == libc_usable_size(b), "block %p is not the C library's",
          b);
  }
  CHECK(alc_count_regions() == 0, "an 8 GiB mapping exists");
  void *grown = realloc(blocks[1], 5000);
  CHECK(grown && malloc_usable_size(grown) >= 5000, "realloc passes through");
  errno = 0;
  CHECK(realloc(grown, 0) == nullptr && errno == ENOMEM, "realloc(p, 0)");
  for (size_t i = 0; i < sizeof blocks / sizeof *blocks; i++)
    if (i != 1)
      free(blocks[i]);
}

} // namespace

int main(int argc, char **argv) {
  bool real = argc == 2 && strcmp(argv[1], "real") == 0;
  bool pass = argc == 2 && strcmp(argv[1], "passthrough") == 0;
  if (!real && !pass) {
    fprintf(stderr, "usage: alc-probe real|passthrough\n");
    return 2;
  }
  if (real) {
    check_region();
    check_small_slots();
    check_small_refill_and_lifo();
    check_medium_slabs();
    check_runs();
    check_zero_region();
    check_realloc();
    check_usable_size();
    check_failures_and_mallopt();
  } else {
    check_passthrough();
  }
  out("alc-probe: %d checks, %d failed\n", g_checks, g_failures);
  if (write(1, g_out, g_out_len) < 0)
    return 2;
  return g_failures ? 1 : 0;
}
