// The five functions that the library exports in place of the process allocator's. Only the
// shared libraries hold this file: the unit tests reach the same paths through the alc_ names.
#include "alc_core.h"

#define ALC_EXPORT extern "C" __attribute__((visibility("default")))

ALC_EXPORT void *malloc(size_t size) { return alc_malloc(size); }

ALC_EXPORT void free(void *p) { alc_free(p); }

ALC_EXPORT void *calloc(size_t count, size_t size) { return alc_calloc(count, size); }

ALC_EXPORT void *realloc(void *p, size_t size) { return alc_realloc(p, size); }

ALC_EXPORT int mallopt(int param, int value) { return alc_mallopt(param, value); }
