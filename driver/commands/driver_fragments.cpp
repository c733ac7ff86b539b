// Argument fragments shared by the command builders.
#include "commands/driver_fragments.h"

#include <cstring>

#include "support/drvutils.h"
#include "target/driver_banner.h"

char* drv_build_date() {
  // The build identity may carry more than the date; only an 8-digit date is used.
  const char* identity = drv_build_date_text();
  const size_t digits = std::strspn(identity, "0123456789");
  return digits == 8 ? du_copy(std::string_view(identity, digits)) : du_strdup("20240308");
}
