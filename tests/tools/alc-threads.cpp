// Threads allocating under a preloaded allocator: each thread mallocs, callocs, reallocs and frees
// blocks of every route, hands blocks to other threads through a shared exchange, and takes over
// blocks that the process made before its first thread. Every block is filled with a pattern of
// its own and checked before it is freed, moved or handed on.
// Usage: alc-threads [early] THREADS OPS. "early" starts the first thread before the process has
// allocated anything, so there are no blocks from before it. Prints the operations, the errors
// and the number of 8 GiB regions mapped at the end.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <malloc.h>
#include <pthread.h>

#include "alc-tools.h"

namespace {

// Calls go through these so that the compiler keeps every allocation as written.
void *(*volatile g_malloc)(size_t) = malloc;
void *(*volatile g_calloc)(size_t, size_t) = calloc;
void *(*volatile g_realloc)(void *, size_t) = realloc;
void (*volatile g_free)(void *) = free;

constexpr unsigned MAX_THREADS = 16;
constexpr size_t OWN_SLOTS = 24;
constexpr size_t EXCHANGE_SLOTS = 64;
constexpr size_t EARLY_BLOCKS = 600;

// Blocks any thread may take: the exchange, and the blocks made before the first thread.
pthread_mutex_t g_lock = PTHREAD_MUTEX_INITIALIZER;
shadow g_exchange[EXCHANGE_SLOTS];
shadow g_early[EARLY_BLOCKS];

struct worker {
  pthread_t thread;
  unsigned index;
  long ops;
  uint64_t rng;
  long errors;
  shadow own[OWN_SLOTS];
};

uint64_t next_random(worker &w) {
  w.rng = w.rng * 6364136223846793005u + 1442695040888963407u;
  return w.rng >> 17;
}

// Mostly blocks of up to a few KiB, so that the threads stay busy without using much memory.
size_t thread_size(uint64_t r) { return r % 4 ? alc_random_size(r >> 2) % 70000 : alc_random_size(r >> 2); }

// Checks the filled bytes below n, and that the allocator counts at least n usable bytes.
bool check(worker &w, const shadow &s, size_t n, const char *what) {
  size_t i = alc_first_difference(s, n);
  bool ok = i == n && malloc_usable_size(s.p) >= n;
  if (!ok && w.errors++ < 5)
    fprintf(stderr, "alc-threads: thread %u: %s: block %p of %zu bytes differs at %zu (usable %zu)\n", w.index, what,
            static_cast<void *>(s.p), s.size, i, malloc_usable_size(s.p));
  return ok;
}

void release(worker &w, shadow &s) {
  if (!s.p)
    return;
  check(w, s, s.size, "free");
  g_free(s.p);
  s = shadow{};
}

void make(worker &w, shadow &s, uint64_t r) {
  size_t n = thread_size(r);
  s.seed = static_cast<uint8_t>(r >> 40);
  if (r & (uint64_t(1) << 50)) {
    size_t count = 1 + (r >> 51) % 4;
    s.size = count * (n / count + 1);
    s.p = static_cast<unsigned char *>(g_calloc(count, n / count + 1));
    if (s.p && !alc_zeroed(s.p, s.size) && w.errors++ < 5)
      fprintf(stderr, "alc-threads: thread %u: calloc of %zu bytes not cleared\n", w.index, s.size);
  } else {
    s.size = n ? n : 1;
    s.p = static_cast<unsigned char *>(g_malloc(s.size));
  }
  if (!s.p) {
    w.errors++;
    s = shadow{};
    return;
  }
  alc_fill(s);
}

// Grows or shrinks the block, keeping what it held below the new size.
void resize(worker &w, shadow &s, uint64_t r) {
  size_t n = r % 2 ? s.size + 1 + thread_size(r >> 1) % 9000 : s.size / 2 + 1;
  auto *q = static_cast<unsigned char *>(g_realloc(s.p, n));
  if (!q) {
    w.errors++;
    return;
  }
  s.p = q;
  check(w, s, s.size < n ? s.size : n, "realloc");
  s.size = n;
  alc_fill(s);
}

// Swaps a block with a slot of the exchange or of the blocks made before the first thread.
void trade(worker &w, shadow &s, uint64_t r) {
  if (s.p)
    check(w, s, s.size, "hand over");
  pthread_mutex_lock(&g_lock);
  shadow &other = r % 2 ? g_exchange[(r >> 1) % EXCHANGE_SLOTS] : g_early[(r >> 1) % EARLY_BLOCKS];
  shadow taken = other;
  other = s;
  pthread_mutex_unlock(&g_lock);
  s = taken;
  if (s.p)
    check(w, s, s.size, "take over");
}

void *run(void *arg) {
  worker &w = *static_cast<worker *>(arg);
  for (long i = 0; i < w.ops; i++) {
    uint64_t r = next_random(w);
    shadow &s = w.own[r % OWN_SLOTS];
    switch ((r >> 5) % 8) {
    case 0: case 1:
      release(w, s);
      break;
    case 2: case 3:
      if (s.p)
        resize(w, s, r >> 8);
      else
        make(w, s, r >> 8);
      break;
    case 4:
      trade(w, s, r >> 8);
      break;
    default:
      release(w, s);
      make(w, s, r >> 8);
      break;
    }
  }
  for (shadow &s : w.own)
    release(w, s);
  return nullptr;
}

} // namespace

int main(int argc, char **argv) {
  bool early = argc == 4 && strcmp(argv[1], "early") == 0;
  if (argc != 3 + early) {
    fprintf(stderr, "usage: alc-threads [early] THREADS OPS\n");
    return 2;
  }
  unsigned threads = static_cast<unsigned>(strtoul(argv[1 + early], nullptr, 10));
  long ops = strtol(argv[2 + early], nullptr, 10);
  if (threads == 0 || threads > MAX_THREADS) {
    fprintf(stderr, "alc-threads: 1 to %u threads\n", MAX_THREADS);
    return 2;
  }
  static worker workers[MAX_THREADS];
  worker main_side{};
  main_side.rng = 7;
  if (!early)
    for (shadow &s : g_early)
      make(main_side, s, next_random(main_side));
  for (unsigned t = 0; t < threads; t++) {
    workers[t].index = t;
    workers[t].ops = ops;
    workers[t].rng = 1000 + t;
    pthread_create(&workers[t].thread, nullptr, run, &workers[t]);
  }
  long errors = main_side.errors;
  for (unsigned t = 0; t < threads; t++) {
    pthread_join(workers[t].thread, nullptr);
    errors += workers[t].errors;
  }
  for (shadow &s : g_exchange)
    release(main_side, s);
  for (shadow &s : g_early)
    release(main_side, s);
  errors += main_side.errors;
  printf("alc-threads: %ld operations, %ld errors, %zu regions\n", ops * threads, errors, alc_count_regions());
  return errors ? 1 : 0;
}
