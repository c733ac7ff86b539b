// Input tests of the target description: ar archives, whether LIBRARY_PATH may be searched,
// and the offload-bundle probe of an archive.
#include "toolchain/input_checks.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "options/options.h"
#include "support/files.h"
#include "support/paths.h"
#include "support/run.h"
#include "support/text.h"
#include "toolchain/host_setup.h"
#include "toolchain/host_tools.h"
#include "toolchain/setup.h"

char g_archive_magic[9];

namespace {
constexpr const char* k_bundler = "clang-offload-bundler";
}  // namespace

bool td_is_ar_archive(const char* path) {
  std::memset(g_archive_magic, 0, sizeof g_archive_magic);
  FILE* f = hu_fopen_regular(path);
  if (f == nullptr) return false;
  const size_t got = std::fread(g_archive_magic, 1, 8, f);
  std::fclose(f);
  if (got != 8) return false;
  return std::memcmp(g_archive_magic, "!<arch>\n", 8) == 0 ||
         std::memcmp(g_archive_magic, "!<thin>\n", 8) == 0;
}

bool td_skip_library_path_env() {
  return opt_platform != nullptr || g_target_os_kind == TARGET_OS_KIND_QNX ||
         g_target_os_kind == TARGET_OS_KIND_NETBSD;
}

bool td_has_offload_bundle(const char* triple, const char* kind, const char* path) {
  du_check(triple != nullptr && kind != nullptr && path != nullptr);
  // The install's bundler, else the one on PATH; a bundler that is in neither place cannot have
  // found a bundle.
  char* program = hd_device_tool_path(k_bundler, g_bin_dir);
  if (std::strchr(program, '/') == nullptr) {
    char* dir = hu_find_in_path(program);
    if (dir == nullptr) {
      du_free(program);
      return false;
    }
    du_free(dir);
  }
  const std::string targets = std::string("-targets=") + kind + "-" + triple;
  const std::string input = std::string("-input=") + path;
  argvec cmd{};
  av_push(&cmd, program, INPUT_KIND_DRIVER_OPTION);
  av_push(&cmd, "-type=ao", INPUT_KIND_DRIVER_OPTION);
  av_push(&cmd, targets.c_str(), INPUT_KIND_DRIVER_OPTION);
  av_push(&cmd, input.c_str(), INPUT_KIND_OTHER_FILE);
  av_push(&cmd, "-check-section", INPUT_KIND_DRIVER_OPTION);
  // A probe: it runs and stays silent whatever the echo mode, so that a run that did not
  // happen (-###, -dryrun) never counts as a bundle found.
  const echo_mode_kind saved = g_echo_mode;
  g_echo_mode = ECHO_MODE_KIND_RUN;
  const int status = hu_run_tool_wait(k_bundler, &cmd, "/dev/null", "/dev/null", RUN_FLAG_ARGFILE_NONE);
  g_echo_mode = saved;
  av_free(&cmd);
  du_free(program);
  return status == 0;
}
