// The host GNU toolchain: the standalone cache that can answer for it, which compiler driver is
// meant, and the GCC installation the target description takes its directories from.
#pragma once

#include <cstdint>

// The standalone toolchain cache beside the driver, when one is in use: the toolchain readers
// take their answers from it instead of running the host compiler.
extern char* g_standalone_cache;
extern uint8_t g_standalone_cache_in_use;

// LIBRARY_PATH as it was before a platform configuration removed it; the next pass puts it back.
extern char* g_saved_library_path;
