// kvc-cc1 print|run <driver> <driver arguments>: starts the driver as <driver> would start with
// the arguments (a folder means <folder>/kvc), runs the acquisition, one pass of the option loop
// and finalisation with the output names, then builds each source's front-end command as the
// per-input loop does: the program, the "-cc1" list, the input. "print" writes each command one
// item per line with an empty line after it; "run" runs each through the command runner and
// ends with the first non-zero status.
#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "cmdline/cmdline.h"
#include "cmdline/matcher.h"
#include "commands/cc1.h"
#include "driver.h"
#include "options/options.h"
#include "pipeline/compile.h"
#include "pipeline/finalize.h"
#include "pipeline/pass.h"
#include "support/paths.h"
#include "support/run.h"
#include "support/signals.h"
#include "toolchain/host_setup.h"

namespace {

bool is_directory(const char* path) {
  struct stat st {};
  return stat(path, &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3 || (std::strcmp(argv[1], "print") != 0 && std::strcmp(argv[1], "run") != 0)) {
    std::fprintf(stderr, "usage: kvc-cc1 print|run <driver bin dir or program> <driver arguments>\n");
    return 2;
  }
  const bool run = std::strcmp(argv[1], "run") == 0;
  std::string program = argv[2];
  if (is_directory(argv[2])) program += "/kvc";
  std::vector<char*> args{program.data()};
  for (int i = 3; i < argc; ++i) args.push_back(argv[i]);
  args.push_back(nullptr);
  const int count = static_cast<int>(args.size()) - 1;

  drv_start_up(args[0]);
  g_bin_dir = hu_driver_dir(args[0]);
  drv_start_up_options(count, args.data());
  cmdl_acquire(count, args.data());
  drv_start_own_pipeline();
  drv_begin_pass();
  if (!g_options_finalized) drv_finalize_options();

  const bool preprocess_only = g_last_phase <= PHASE_KIND_PREPROCESS_FILE;
  int status = 0;
  for (uint32_t i = 0; i < g_source_list.count; ++i) {
    const char* source = g_source_list.items[i];
    const auto kind = static_cast<input_kind>(g_source_list.kinds[i]);
    char* object = nullptr;
    const int32_t entry = g_source_list.tags[i];
    if (!preprocess_only && entry >= 0 && static_cast<uint32_t>(entry) < g_link_inputs.count)
      object = g_link_inputs.items[entry];
    char* aux = preprocess_only ? g_phase_output_name : nullptr;
    char* asm_name = nullptr;
    argvec cmd{};
    av_push(&cmd, g_frontend_tool, INPUT_KIND_DRIVER_OPTION);
    drv_language_mode_for_input(kind);
    drv_build_cc1_command(&cmd, source, kind, aux, object, &asm_name);
    const bool from_stdin = kind >= INPUT_KIND_STDIN && kind <= INPUT_KIND_STDIN_CXX;
    av_push(&cmd, from_stdin ? "-" : source, kind);
    if (!run) {
      for (uint32_t k = 0; k < cmd.count; ++k) std::printf("%s\n", cmd.items[k]);
      std::printf("\n");
    } else if (status == 0) {
      status = hu_run_tool_wait(cmd.items[0], &cmd, nullptr, nullptr, 0x1003);
    }
    av_free(&cmd);
  }
  std::fflush(stdout);
  hu_exit(status);
}
