// Diagnostic-control options: the list helpers of the diagnostic lists and the handlers of the
// diagnostic options. The warning level they set is shared state of the support library.
#pragma once

#include "support/argvects.h"
#include "support/state.h"
#include "options/options.h"

// Adds item (kind INPUT_KIND_ARG) unless the list holds it or its other form (a number for an
// id name, an id name for a number; either may be null).
void av_add_unique(argvec* list, const char* item, const char* other);
// Removes item from the list; null does nothing.
void av_remove_all(argvec* list, const char* item);

// Warns (#10034, whatever the warning level) about every comma item that is neither a diagnostic
// group keyword nor an item the message library knows; 3 when it warned, else 0.
option_handler_status opt_diag_check_keywords(const char* list, const char* option);
