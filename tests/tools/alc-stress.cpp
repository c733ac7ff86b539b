// Random allocation stress against a shadow model, for running under a preloaded allocator:
// mixed malloc, calloc, realloc and free of sizes across every route, plus blocks of the C
// library's own aligned allocators handed to free and realloc. Every block is filled with a
// pattern of its own and checked before it is freed or moved. Usage: alc-stress [ops [seed]].
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "alc-tools.h"

namespace {

void *(*volatile g_malloc)(size_t) = malloc;
void *(*volatile g_calloc)(size_t, size_t) = calloc;
void *(*volatile g_realloc)(void *, size_t) = realloc;
void (*volatile g_free)(void *) = free;

uint64_t g_rng;
uint64_t next_random() {
  g_rng = g_rng * 6364136223846793005u + 1442695040888963407u;
  return g_rng >> 17;
}

constexpr size_t SLOTS = 3000;
shadow g_slots[SLOTS];
long g_errors;

// Checks the filled bytes of the block below n.
bool check(const shadow &s, size_t n, const char *what) {
  size_t i = alc_first_difference(s, n);
  if (i == n)
    return true;
  if (g_errors++ < 10)
    fprintf(stderr, "alc-stress: %s: block %p of %zu bytes differs at %zu\n", what, static_cast<void *>(s.p), s.size,
            i);
  return false;
}

size_t random_size() { return alc_random_size(next_random()); }

void release(shadow &s) {
  check(s, s.size, "free");
  g_free(s.p);
  s = shadow{};
}

void step(shadow &s) {
  uint64_t r = next_random();
  if (s.p && r % 3 == 0) {
    release(s);
    return;
  }
  if (s.p && r % 3 == 1) {
    size_t n = random_size();
    if (n == 0)
      n = 1;
    auto *q = static_cast<unsigned char *>(g_realloc(s.p, n));
    if (!q) {
      fprintf(stderr, "alc-stress: realloc(%zu) failed\n", n);
      g_errors++;
      return;
    }
    s.p = q;
    check(s, s.size < n ? s.size : n, "realloc");
    s.size = n;
    s.seed = static_cast<uint8_t>(r >> 8);
    alc_fill(s);
    return;
  }
  if (s.p)
    release(s);
  size_t n = random_size();
  s.seed = static_cast<uint8_t>(r >> 8);
  switch ((r >> 4) % 8) {
  case 0: case 1: {
    size_t count = 1 + (r >> 12) % 8;
    size_t each = n / count + 1;
    s.p = static_cast<unsigned char *>(g_calloc(count, each));
    s.size = count * each;
    if (s.p && !alc_zeroed(s.p, s.size)) {
      fprintf(stderr, "alc-stress: calloc(%zu, %zu) not cleared\n", count, each);
      g_errors++;
    }
    break;
  }
  case 2: {
    // The C library's block, foreign to a preloaded allocator.
    void *p = nullptr;
    if ((r >> 12) % 2)
      p = aligned_alloc(4096, (n + 4095) / 4096 * 4096 + 4096);
    else if (posix_memalign(&p, 64, n + 1) != 0)
      p = nullptr;
    s.p = static_cast<unsigned char *>(p);
    s.size = n + 1;
    break;
  }
  default:
    s.p = static_cast<unsigned char *>(g_malloc(n));
    s.size = n;
    break;
  }
  if (!s.p) {
    fprintf(stderr, "alc-stress: allocation of %zu bytes failed\n", n);
    g_errors++;
    s = shadow{};
    return;
  }
  alc_fill(s);
}

} // namespace

int main(int argc, char **argv) {
  // Foreign blocks handed over first, possibly before the allocator has set itself up.
  void *early = nullptr;
  if (posix_memalign(&early, 256, 1000) == 0) {
    memset(early, 1, 1000);
    early = g_realloc(early, 5000);
    g_free(early);
  }
  g_free(aligned_alloc(64, 640));

  long ops = argc > 1 ? strtol(argv[1], nullptr, 10) : 100000;
  g_rng = argc > 2 ? strtoull(argv[2], nullptr, 10) : 1;
  for (long i = 0; i < ops; i++) {
    // Mostly the low slots, so that blocks live for very different times.
    uint64_t r = next_random();
    size_t slot = r % 4 ? (r >> 3) % 64 : (r >> 3) % SLOTS;
    step(g_slots[slot]);
  }
  for (auto &s : g_slots)
    if (s.p)
      release(s);
  printf("alc-stress: %ld operations, %ld errors\n", ops, g_errors);
  return g_errors ? 1 : 0;
}
