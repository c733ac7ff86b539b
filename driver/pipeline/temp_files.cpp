// Temporary names of the pipeline's own steps, registered for removal at exit.
#include "pipeline/temp_files.h"

#include "support/paths.h"
#include "support/temp.h"
#include "support/text.h"

char* drv_temp_file(const char* stem, input_kind kind) {
  char* name = hu_temp_name(stem);
  av_push(&g_temp_files, name, kind);
  return name;
}

char* drv_part_stem(const char* bundled, const char* suffix) {
  char* base = hu_derive_name(bundled, "", false, 1);
  return du_concat_free(du_concat_free("-", base, 2), suffix, 1);
}
