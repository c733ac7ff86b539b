// Single-threaded allocation workloads for comparing allocators loaded with LD_PRELOAD.
// Usage: alc-core-bench WORKLOAD; prints "<workload> <seconds>": the processor time (user and
// system) of the timed part, which other work on a shared machine disturbs less than wall time.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

namespace {

// Calls go through these so that the compiler keeps every allocation as written.
void *(*volatile g_malloc)(size_t) = malloc;
void *(*volatile g_calloc)(size_t, size_t) = calloc;
void *(*volatile g_realloc)(void *, size_t) = realloc;
void (*volatile g_free)(void *) = free;

uint64_t g_rng = 88172645463325252u;
uint64_t rnd() {
  g_rng ^= g_rng << 13;
  g_rng ^= g_rng >> 7;
  g_rng ^= g_rng << 17;
  return g_rng;
}

void touch(void *p, size_t n) {
  auto *c = static_cast<volatile char *>(p);
  c[0] = 1;
  c[n - 1] = 2;
}

// One block at a time: the cost of a malloc and a free call and little else.
void malloc_free_loop() {
  for (long i = 0; i < 50000000; i++)
    g_free(g_malloc(16 + (i & 63)));
}

// Bursts of small blocks freed last in, first out.
void small_lifo() {
  void *blocks[100];
  for (int round = 0; round < 200000; round++) {
    for (int i = 0; i < 100; i++) {
      blocks[i] = g_malloc(16 + (i * 7) % 49);
      touch(blocks[i], 16);
    }
    for (int i = 99; i >= 0; i--)
      g_free(blocks[i]);
  }
}

// Random replacement in a pool: blocks live for random times.
void pool(size_t slots, long ops, size_t min, size_t max) {
  void **pool = static_cast<void **>(calloc(slots, sizeof(void *)));
  for (long i = 0; i < ops; i++) {
    size_t s = rnd() % slots;
    g_free(pool[s]);
    size_t n = min + rnd() % (max - min + 1);
    pool[s] = g_malloc(n);
    touch(pool[s], n);
  }
  for (size_t s = 0; s < slots; s++)
    g_free(pool[s]);
  free(pool);
}

void random_small() { pool(10000, 20000000, 16, 4096); }
void medium() { pool(2000, 5000000, 257, 35 * 1024); }
void large_runs() { pool(64, 400000, 40 * 1024, 4 * 1024 * 1024); }

// Buffers that grow a little at a time.
void realloc_growth() {
  for (int round = 0; round < 300; round++) {
    void *bufs[50] = {};
    size_t len[50] = {};
    for (int step = 0; step < 2000; step++)
      for (int b = 0; b < 50; b++) {
        len[b] += 1 + (rnd() % 64);
        bufs[b] = g_realloc(bufs[b], len[b]);
        static_cast<char *>(bufs[b])[len[b] - 1] = 1;
      }
    for (int b = 0; b < 50; b++)
      g_free(bufs[b]);
  }
}

// Large zeroed requests, each read once at both ends.
void large_calloc() {
  for (int i = 0; i < 20000; i++) {
    size_t n = 720000 + rnd() % 300000;
    auto *p = static_cast<volatile char *>(g_calloc(1, n));
    if (p[0] || p[n - 1])
      abort();
    p[n / 2] = 1;
    g_free(const_cast<char *>(p));
  }
}

// Many blocks freed in the order they were made.
void fifo() {
  constexpr size_t N = 200000;
  void **blocks = static_cast<void **>(calloc(N, sizeof(void *)));
  for (int round = 0; round < 40; round++) {
    for (size_t i = 0; i < N; i++) {
      blocks[i] = g_malloc(32 + rnd() % 481);
      touch(blocks[i], 32);
    }
    for (size_t i = 0; i < N; i++)
      g_free(blocks[i]);
  }
  free(blocks);
}

struct workload {
  const char *name;
  void (*run)();
} g_workloads[] = {
    {"malloc-free-loop", malloc_free_loop},
    {"small-lifo", small_lifo},
    {"random-16B-4K", random_small},
    {"medium-257B-35K", medium},
    {"large-runs", large_runs},
    {"realloc-growth", realloc_growth},
    {"large-calloc", large_calloc},
    {"fifo-free", fifo},
};

} // namespace

int main(int argc, char **argv) {
  if (argc != 2) {
    for (auto &w : g_workloads)
      printf("%s\n", w.name);
    return 0;
  }
  for (auto &w : g_workloads)
    if (strcmp(w.name, argv[1]) == 0) {
      std::clock_t start = std::clock();
      w.run();
      printf("%s %.4f\n", w.name, double(std::clock() - start) / CLOCKS_PER_SEC);
      return 0;
    }
  fprintf(stderr, "alc-core-bench: unknown workload %s\n", argv[1]);
  return 2;
}
