// The driver's own process: its program name and the language mode that name gives, the
// environment settings it reads, the terminal width and the verbose output.
#include "support/process.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <strings.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include "support/report.h"
#include "support/state.h"
#include "support/text.h"

// Answers questions about the running driver from g_program_name and g_language, which are read
// anew at each call, so the name tests mean something only once start-up has set the name. A null
// name gives an empty copy and fails both substring tests. The environment readers treat an empty
// variable as unset.
language_kind g_language = LANGUAGE_KIND_C_CXX;

// ---- Program name and language ----

char* du_program_name() { return g_program_name; }

char* du_program_name_copy() {
  const char* name = du_program_name();
  return du_strdup(name ? name : "");
}

char* du_program_name_underscored() {
  char* name = du_program_name_copy();
  for (char* p = name; *p != '\0'; p++)
    if (*p == '.') *p = '_';
  return name;
}

int hu_driver_is_cxx() {
  return g_program_name != nullptr && std::strstr(g_program_name, "cp") != nullptr;
}

int hu_driver_is_cl() {
  return g_program_name != nullptr && std::strstr(g_program_name, "-cl") != nullptr;
}

// False only for a name that has "-cl" but no "cp"; a null name gives true.
int hu_driver_is_cxx_or_not_cl() { return hu_driver_is_cxx() || !hu_driver_is_cl(); }

int hu_is_fortran() { return g_language == LANGUAGE_KIND_FORTRAN; }

// ---- Environment and terminal ----

bool du_env_flag(bool dflt, const char* name) {
  du_check(name != nullptr);
  const char* value = std::getenv(name);
  if (value == nullptr || *value == '\0') return dflt;
  // Comparing only n characters accepts abbreviations in any case: "t", "TR" and "ye" are true.
  // Any other non-empty value except "1" is false, even when dflt is true.
  const size_t n = std::strlen(value);
  if (n <= 4 && strncasecmp(value, "true", n) == 0) return true;
  if (n <= 3 && strncasecmp(value, "yes", n) == 0) return true;
  return std::strcmp(value, "1") == 0;
}

char* du_first_env(std::initializer_list<const char*> names) {
  for (const char* name : names) {
    const char* value = std::getenv(name);
    if (value != nullptr && *value != '\0') return du_strdup(value);
  }
  return nullptr;
}

int hu_terminal_width() {
  winsize ws{};
  // The call fails when standard output is not a terminal, so 0 means the width is unknown.
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws) != 0) return 0;
  return ws.ws_col;
}

void hu_verbose_printf(int level, const char* format, ...) {
  if (level < 3) return;
  va_list ap;
  va_start(ap, format);
  std::vfprintf(stderr, format, ap);
  va_end(ap);
}
