// The stems of the temporaries that receive the parts of bundled files.
#include "pipeline/part_names.h"

#include "support/paths.h"
#include "support/text.h"

char* drv_part_stem(const char* bundled, const char* suffix) {
  char* base = hu_derive_name(bundled, "", false, 1);
  return du_concat_free(du_concat_free("-", base, 2), suffix, 1);
}
