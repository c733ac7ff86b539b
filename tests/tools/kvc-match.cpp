// kvc-match: runs one pass of the driver's option loop, or the collection of a forwarded run's
// arguments, over its own arguments after "--" and prints the lists that the pass filled.
// Before "--": "collect" collects instead of parsing, "classic" selects the classic family,
// "no-check-inputs" leaves missing inputs unreported, "argfiles" expands "@file" arguments first,
// "print=NAME,..." prints NAME=value after the loop for option variables and a few driver lists.
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <string>

#include "cmdline/cmdline.h"
#include "cmdline/matcher.h"
#include "driver.h"
#include "options/inputs.h"
#include "options/options.h"
#include "options/passthrough.h"
#include "options/target_settings.h"
#include "pipeline/pass.h"
#include "support/temp.h"
#include "toolchain/host_defaults.h"
#include "toolchain/host_setup.h"
#include "toolchain/setup.h"

namespace {

void print_list(const char* title, const argvec& v) {
  std::printf("%s:", title);
  for (uint32_t i = 0; i < v.count; ++i) std::printf(" %s", v.items[i]);
  std::printf("\n");
}

struct named_var {
  const char* name;
  const void* address;
  option_var_kind kind;
};

const named_var k_vars[] = {
#define OPT_VAR(kind, name) {#name, &name, OPTION_VAR_KIND_##kind},
#include "options/variables.def"
#undef OPT_VAR
    {"g_link_inputs", &g_link_inputs, OPTION_VAR_KIND_ARGVEC},
    {"g_linker_list", &g_linker_list, OPTION_VAR_KIND_ARGVEC},
    {"g_temp_files", &g_temp_files, OPTION_VAR_KIND_ARGVEC},
    {"g_assembler_dir", &g_assembler_dir, OPTION_VAR_KIND_STRING},
    {"g_linker_dir", &g_linker_dir, OPTION_VAR_KIND_STRING},
};

// Prints NAME=value: numbers as numbers, texts as themselves or "(null)", lists as "[a b c]".
void print_var(const std::string& name) {
  for (const named_var& v : k_vars) {
    if (name != v.name) continue;
    std::printf("%s=", v.name);
    switch (v.kind) {
      case OPTION_VAR_KIND_BOOL:
      case OPTION_VAR_KIND_TRISTATE:
        std::printf("%u\n", *static_cast<const uint8_t*>(v.address));
        return;
      case OPTION_VAR_KIND_INT:
        std::printf("%" PRId32 "\n", *static_cast<const int32_t*>(v.address));
        return;
      case OPTION_VAR_KIND_OTHER:
        std::printf("%" PRId64 "\n", *static_cast<const int64_t*>(v.address));
        return;
      case OPTION_VAR_KIND_STRING:
      case OPTION_VAR_KIND_CHOICE: {
        const char* text = *static_cast<char* const*>(v.address);
        std::printf("%s\n", text != nullptr ? text : "(null)");
        return;
      }
      case OPTION_VAR_KIND_ARGVEC: {
        const argvec& list = *static_cast<const argvec*>(v.address);
        std::printf("[");
        for (uint32_t i = 0; i < list.count; ++i)
          std::printf("%s%s", i != 0 ? " " : "", list.items[i]);
        std::printf("]\n");
        return;
      }
      case OPTION_VAR_KIND_NONE:
        break;
    }
  }
  std::printf("%s: no such variable\n", name.c_str());
}

}  // namespace

int main(int argc, char** argv) {
  bool collect = false;
  bool classic = false;
  bool check_inputs = true;
  bool argfiles = false;
  const char* print_names = nullptr;
  int first = 1;
  for (; first < argc && std::strcmp(argv[first], "--") != 0; ++first) {
    if (std::strcmp(argv[first], "collect") == 0) collect = true;
    if (std::strcmp(argv[first], "classic") == 0) classic = true;
    if (std::strcmp(argv[first], "no-check-inputs") == 0) check_inputs = false;
    if (std::strcmp(argv[first], "argfiles") == 0) argfiles = true;
    if (std::strncmp(argv[first], "print=", 6) == 0) print_names = argv[first] + 6;
  }
  if (first < argc) ++first;

  drv_start_up(argv[0]);
  td_init_target(hd_host_defaults());
  opt_reset_defaults();
  // After the reset, which starts every run in the LLVM family (the prescan chooses later).
  if (classic) g_driver_family = DRIVER_FAMILY_KIND_CLASSIC;
  g_platform_mask |= 0x2043;  // the platform bits of a Linux run
  g_check_inputs_exist = check_inputs ? 1 : 0;
  for (int i = first; i < argc; ++i) av_push(&g_arg_vector, argv[i], INPUT_KIND_ARG);
  if (argfiles) g_arg_vector = cmdl_expand_at_files(&g_arg_vector);

  const int ok = collect ? cmdl_collect_clang_args() : cmdl_parse_options(g_offload_mode);
  std::fflush(stderr);
  print_list("passthrough", g_clang_passthrough);
  if (!collect) {
    print_list("host-gnu", g_host_gnu_options);
    print_list("gnu-warnings", g_gnu_warning_options);
    std::printf("recorded: %s\n",
                g_recorded_command_line != nullptr ? g_recorded_command_line : "");
    std::printf("inputs: %u input-error: %d\n", g_input_count, g_input_error);
  } else {
    print_list("unsupported", g_unsupported_options);
    std::printf("banner-only: %d\n", g_banner_only);
  }
  if (print_names != nullptr) {
    std::string names = print_names;
    size_t start = 0;
    while (start <= names.size()) {
      size_t comma = names.find(',', start);
      if (comma == std::string::npos) comma = names.size();
      if (comma > start) print_var(names.substr(start, comma - start));
      start = comma + 1;
    }
  }
  return ok ? 0 : 1;
}
