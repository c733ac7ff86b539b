// The host GNU toolchain and the GCC installation the target description is set up from.
#include "target/targdep_gcc.h"

char* g_standalone_cache = nullptr;
uint8_t g_standalone_cache_in_use = 0;
char* g_saved_library_path = nullptr;
