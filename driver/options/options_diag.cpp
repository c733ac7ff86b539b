// Diagnostic-control options: the list helpers of the diagnostic lists and, later, the handlers of
// the diagnostic options.
#include "options/options_diag.h"

void av_add_unique(argvec* list, const char* item, const char* other) {
  if (item == nullptr) return;
  if (!av_lacks(list, item)) return;
  if (other != nullptr && !av_lacks(list, other)) return;
  av_push(list, item, INPUT_KIND_ARG);
}

void av_remove_all(argvec* list, const char* item) {
  if (item != nullptr) av_remove(list, item);
}
