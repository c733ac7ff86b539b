// Loads platform configuration files and prints the expansion of named definitions, so that
// lit can check the file language, its messages and the option conditions.
//
//   kvc-pcfg [--quiet] [--rows] [--opt NAME[=KEYWORD]]... FILE [NAME...] [-- FILE...]
//
// --rows registers the option table (every condition is false without it); --opt marks the
// row NAME (with its keyword) as given, as its handler would; each NAME prints "NAME=<text>",
// "NAME is empty" or "NAME is undefined". Files after "--" are loaded after the first one.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "driver.h"
#include "options/options.h"
#include "support/paths.h"
#include "toolchain/host_setup.h"
#include "toolchain/platform_config.h"

namespace {

// Stores what the matched row's handler would store for a plain or keyword spelling.
bool mark_given(const std::string& item) {
  const size_t eq = item.find('=');
  const std::string name = item.substr(0, eq);
  const std::string keyword = eq == std::string::npos ? "" : item.substr(eq + 1);
  for (int i = 0; i < g_option_count; ++i) {
    const option_row& row = g_option_table[i];
    if (name != row.name || keyword != row.keyword) continue;
    switch (row.primary_kind) {
      case OPTION_VAR_KIND_BOOL:
      case OPTION_VAR_KIND_TRISTATE:
        *static_cast<uint8_t*>(row.primary_var) = static_cast<uint8_t>(row.param);
        return true;
      case OPTION_VAR_KIND_INT:
        *static_cast<int32_t*>(row.primary_var) = static_cast<int32_t>(row.param);
        return true;
      case OPTION_VAR_KIND_CHOICE:
      case OPTION_VAR_KIND_STRING:
        *static_cast<char**>(row.primary_var) = strdup(keyword.c_str());
        if (row.secondary_kind == OPTION_VAR_KIND_INT && row.secondary_var != nullptr) {
          *static_cast<int32_t*>(row.secondary_var) = static_cast<int32_t>(row.param);
        }
        return true;
      default:
        return false;
    }
  }
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  drv_start_up(argv[0]);
  std::setvbuf(stdout, nullptr, _IOLBF, 0);  // keep the order with the messages
  g_bin_dir = hu_driver_dir(argv[0]);  // relative platform names are looked up here
  int quiet = 0;
  bool rows = false;
  std::vector<std::string> given;
  int i = 1;
  for (; i < argc && std::strncmp(argv[i], "--", 2) == 0 && argv[i][2] != '\0'; ++i) {
    if (std::strcmp(argv[i], "--quiet") == 0) {
      quiet = 1;
    } else if (std::strcmp(argv[i], "--rows") == 0) {
      rows = true;
    } else if (std::strcmp(argv[i], "--opt") == 0 && i + 1 < argc) {
      given.push_back(argv[++i]);
    } else {
      std::fprintf(stderr, "kvc-pcfg: unknown option %s\n", argv[i]);
      return 2;
    }
  }
  if (i >= argc) {
    std::fprintf(stderr, "kvc-pcfg: no file\n");
    return 2;
  }
  if (rows || !given.empty()) opt_reset_defaults();
  for (const std::string& g : given) {
    if (!mark_given(g)) {
      std::fprintf(stderr, "kvc-pcfg: no row %s\n", g.c_str());
      return 2;
    }
  }
  const option_row* table = rows ? g_option_table : nullptr;
  const int count = rows ? g_option_count : 0;
  std::printf("load %s: %d\n", argv[i], pcfg_load(argv[i], table, count, quiet));
  std::vector<const char*> names;
  for (++i; i < argc && std::strcmp(argv[i], "--") != 0; ++i) names.push_back(argv[i]);
  for (++i; i < argc; ++i) {
    std::printf("load %s: %d\n", argv[i], pcfg_load(argv[i], table, count, quiet));
  }
  for (const char* name : names) {
    const char* text = pcfg_expand(name);
    if (text != nullptr) {
      std::printf("%s=%s\n", name, text);
    } else if (pcfg_is_defined(name)) {
      std::printf("%s is empty\n", name);
    } else {
      std::printf("%s is undefined\n", name);
    }
  }
  return 0;
}
