// Tool runs around a compile: the header of a C++ compile's trace file, written
// to a private temporary with the old trace behind it and moved over the trace
// file with "mv".
#include "commands/tool_runs.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

#include "options/options.h"
#include "options/pgo.h"
#include "support/argvects.h"
#include "support/files.h"
#include "support/paths.h"
#include "support/report.h"
#include "support/run.h"
#include "support/temp.h"
#include "support/text.h"
#include "toolchain/host_setup.h"

namespace {

using c_string = std::unique_ptr<char, decltype(&std::free)>;

// Copies every byte of the file at path to out; a file that cannot be opened
// adds nothing.
void append_file(std::FILE *out, const char *path) {
  std::FILE *in = std::fopen(path, "rb");
  if (in == nullptr)
    return;
  char buffer[8192];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, in)) > 0)
    std::fwrite(buffer, 1, n, out);
  std::fclose(in);
}

int write_trace_header(const char *source, const char *output) {
  if (output == nullptr || !g_cxx_mode)
    return 0;
  const c_string cwd(getcwd(nullptr, 0), &std::free);
  if (cwd == nullptr)
    du_report(DU_REPORT_EXIT, msg_id::getcwd_failed);
  if (!hu_is_readable(g_ti_file) || g_last_phase < PHASE_KIND_OBJECT)
    return 0;

  char *temp = hu_temp_name("ti");
  std::FILE *out = hu_fopen_private(temp, "wb");
  if (out == nullptr)
    du_report(DU_REPORT_EXIT, msg_id::unable_to_open, temp);
  std::fprintf(out, "cmd:%s -c -o %s\n",
               g_echo_buffer != nullptr ? g_echo_buffer : "", output);
  std::fprintf(out, "dir:%s\n", cwd.get());
  std::fprintf(out, "fnm:%s\n", source != nullptr ? source : "");
  append_file(out, g_ti_file);
  // A header written only in part must not replace the trace.
  const bool failed = std::ferror(out) != 0;
  if (std::fclose(out) != 0 || failed)
    du_report(DU_REPORT_EXIT, msg_id::unable_to_open, temp);

  argvec cmd{};
  av_push(&cmd, "mv", INPUT_KIND_ARG);
  av_push(&cmd, temp, INPUT_KIND_OTHER_FILE);
  av_push(&cmd, g_ti_file, INPUT_KIND_OTHER_FILE);
  const int status =
      hu_run_tool_wait("mv", &cmd, nullptr, nullptr, RUN_FLAG_ARGFILE_NONE);
  av_free(&cmd);
  return status;
}

} // namespace

int opt_post_compile_trace(int status, const char *source, const char *output) {
  if (status != 0)
    return status;
  return write_trace_header(source, output);
}

int opt_post_link_adjust() {
  if (g_ipo_saved.valid && !g_ipo_no_restore) {
    if (opt_ipo_c == 0)
      opt_ipo_c = 4;
    opt_ipo_wp = g_ipo_saved.ipo;
    opt_ip = static_cast<uint8_t>(g_ipo_saved.ip);
    opt_Ob = g_ipo_saved.inline_level;
  }
  return 0;
}

int opt_run_dunselvik(int status) {
  if (status != 0 || opt_endian == 0)
    return status;
  argvec cmd{};
  char *tool = drv_tool_path(g_frontend_dir, "dunselvik");
  av_push(&cmd, tool, INPUT_KIND_ARG);
  if (opt_V)
    av_push(&cmd, "-v", INPUT_KIND_DRIVER_OPTION);
  av_push(&cmd, "-dynamic-runtime-data-init", INPUT_KIND_DRIVER_OPTION);
  av_push(&cmd, opt_o, INPUT_KIND_OTHER_FILE);
  if (g_keep_argfiles) {
    // The argument file is written and kept first; a failure there is only
    // reported.
    const echo_mode_kind saved = g_echo_mode;
    g_echo_mode = ECHO_MODE_KIND_ARGFILE_ONLY;
    if (hu_run_tool_wait(tool, &cmd, nullptr, nullptr, RUN_FLAG_ARGFILE_PLAIN) != 0)
      du_report(DU_REPORT_CONTINUE, msg_id::error_running_prog, tool);
    g_echo_mode = saved;
  }
  const int result =
      hu_run_tool_wait(tool, &cmd, nullptr, nullptr, RUN_FLAG_ARGFILE_NONE);
  av_free(&cmd);
  du_free(tool);
  return result;
}
