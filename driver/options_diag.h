// Diagnostic-control options: the driver's warning level and, later, the handlers of the
// diagnostic options.
#pragma once

#include <cstdint>

// Driver warning level: command-line warnings show from 5, command-line remarks from 4.
extern int32_t g_warning_level;

#include "argvects.h"

// Adds item (kind INPUT_KIND_ARG) unless the list holds it or its other form (a number for an
// id name, an id name for a number; either may be null).
void av_add_unique(argvec* list, const char* item, const char* other);
// Removes item from the list; null does nothing.
void av_remove_all(argvec* list, const char* item);
