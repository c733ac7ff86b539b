// The six functions that the library exports in place of the process allocator's. Only the
// shared libraries hold this file: the unit tests reach the same paths through the alc_ names.
// Each export is one jump through its slot in g_entries (entries.cpp): to our own entry, or
// in the pass-through state to the hand-over path, often the next allocator's function itself.
#include "core.h"

#define ALC_EXPORT extern "C" __attribute__((visibility("default")))

ALC_EXPORT void *malloc(size_t size) { return g_entries.malloc(size); }
ALC_EXPORT void free(void *p) { g_entries.free(p); }
ALC_EXPORT void *calloc(size_t count, size_t size) { return g_entries.calloc(count, size); }
ALC_EXPORT void *realloc(void *p, size_t size) { return g_entries.realloc(p, size); }
ALC_EXPORT int mallopt(int param, int value) { return g_entries.mallopt(param, value); }
ALC_EXPORT size_t malloc_usable_size(void *p) { return g_entries.usable_size(p); }

// A process may start a thread before its first allocation; it then never sets the allocator up
// and hands every call over, so the next allocator is looked up while the library loads. On
// another maker's processor the library enters the pass-through state here, before any block of
// ours exists, so that free and malloc_usable_size go straight to the next allocator as well.
// A call made earlier, or a look-up that allocates, has set the allocator up already.
__attribute__((constructor)) static void alc_load() {
  if (g_alc_state != ALLOCATOR_STATE_KIND_UNSET)
    return;
  alc_find_next();
  if (g_alc_state == ALLOCATOR_STATE_KIND_UNSET && !alc_vendor_is_maker())
    alc_enter_passthrough();
  else
    alc_set_targets();
}
