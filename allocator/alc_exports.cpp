// The six functions that the library exports in place of the process allocator's. Only the
// shared libraries hold this file: the unit tests reach the same paths through the alc_ names.
// In a threaded process and in the pass-through state each of them takes its hand-over path.
#include "alc_core.h"

#define ALC_EXPORT extern "C" __attribute__((visibility("default")))

ALC_EXPORT void *malloc(size_t size) { return alc_hands_over() ? alc_handover_malloc(size) : alc_malloc(size); }

ALC_EXPORT void free(void *p) {
  if (alc_hands_over())
    alc_handover_free(p);
  else
    alc_free(p);
}

ALC_EXPORT void *calloc(size_t count, size_t size) {
  return alc_hands_over() ? alc_handover_calloc(count, size) : alc_calloc(count, size);
}

ALC_EXPORT void *realloc(void *p, size_t size) {
  return alc_hands_over() ? alc_handover_realloc(p, size) : alc_realloc(p, size);
}

ALC_EXPORT int mallopt(int param, int value) {
  return alc_hands_over() ? alc_mallopt_answer(param, value) : alc_mallopt(param, value);
}

// Reads only: the same in every thread.
ALC_EXPORT size_t malloc_usable_size(void *p) { return alc_usable_size(p); }

// A process may start a thread before its first allocation; it then never sets the allocator up
// and hands every call over, so the next allocator is looked up while the library loads.
__attribute__((constructor)) static void alc_load() {
  if (g_alc_state == ALLOCATOR_STATE_KIND_UNSET) {
    alc_find_next();
    alc_set_handover_free();
  }
}
