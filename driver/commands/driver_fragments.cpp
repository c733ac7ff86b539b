// Argument fragments shared by the command builders.
#include "commands/driver_fragments.h"

#include <cstring>

#include "support/drvutils.h"
#include "target/driver_banner.h"

int32_t g_source_language = 0;
uint8_t g_line_tables_only = 0;
argvec g_cpu_macros;

void drv_decode_gcc_version(int32_t version, gcc_version_parts* out) {
  out->major = version / 100;
  out->minor = version % 100 / 10;
  out->patch = version % 10;
  out->text = std::to_string(out->major) + "." + std::to_string(out->minor) + "." +
              std::to_string(out->patch);
}

char* drv_build_date() {
  // The build identity may carry more than the date; only an 8-digit date is used.
  const char* identity = drv_build_date_text();
  const size_t digits = std::strspn(identity, "0123456789");
  return digits == 8 ? du_copy(std::string_view(identity, digits)) : du_strdup("20240308");
}
