// Where each exported function goes: our own entries (the thread test, then our paths or the
// hand-over ones), the slots through which the exports jump, the hand-over of free, and how the
// state and the blocks of ours that may exist set them.
#include "core.h"

namespace {

constexpr entry_table alc_own_entries = {
    alc_entry_malloc, alc_entry_free, alc_entry_calloc, alc_entry_realloc, alc_entry_mallopt, alc_usable_size,
};

} // namespace

// Both are set before any code of the library can run (constinit: no constructor of ours has to
// run first), so that even the first call of the process is ours.
constinit entry_table g_entries = alc_own_entries;
constinit decltype(g_handover_free) g_handover_free = alc_handover_free_classified;

void *alc_entry_malloc(size_t size) { return alc_hands_over() ? alc_handover_malloc(size) : alc_malloc(size); }

void alc_entry_free(void *p) {
  if (alc_hands_over())
    alc_handover_free(p);
  else
    alc_free(p);
}

void *alc_entry_calloc(size_t count, size_t size) {
  return alc_hands_over() ? alc_handover_calloc(count, size) : alc_calloc(count, size);
}

void *alc_entry_realloc(void *p, size_t size) {
  return alc_hands_over() ? alc_handover_realloc(p, size) : alc_realloc(p, size);
}

int alc_entry_mallopt(int param, int value) {
  return alc_hands_over() ? alc_mallopt_answer(param, value) : alc_mallopt(param, value);
}

void alc_set_targets() {
  // Bootstrap blocks exist only once initialisation has made some, the region only when ready.
  bool ours = g_alc_state == ALLOCATOR_STATE_KIND_READY || g_bootstrap_used != 0;
  g_handover_free = g_next_free && !ours ? g_next_free : alc_handover_free_classified;
  if (g_alc_state != ALLOCATOR_STATE_KIND_PASSTHROUGH) {
    g_entries = alc_own_entries;
    return;
  }
  // calloc and realloc keep their own hand-over paths: calloc falls back on the next malloc, and
  // realloc keeps its rules (ENOMEM after a zero size, the ladder size for a null block).
  g_entries = {
      g_next_malloc ? g_next_malloc : alc_handover_malloc,
      g_handover_free,
      alc_handover_calloc,
      alc_handover_realloc,
      alc_mallopt_answer,
      g_next_usable_size && !ours ? g_next_usable_size : alc_usable_size,
  };
}
