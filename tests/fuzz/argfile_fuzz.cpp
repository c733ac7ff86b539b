// Fuzz target: the argument-file readers over the bytes of one file: the driver's own (quotes,
// backslashes, comments, nested "@file" items, and with the first byte odd the "%$(NAME)"
// references of option files), and the Clang-based driver's that the check of a forwarded run
// uses (byte-order marks, GNU quoting, with the second bit of the first byte set Windows quoting).
#include <string>

#include "cmdline/cmdline.h"
#include "cmdline/forwarded_args.h"
#include "fuzz_driver.h"
#include "support/argvects.h"
#include "support/state.h"

namespace {

std::string g_path;
bool g_option_file = false;

void read_file() {
  argvec out{};
  cmdl_read_arg_file(g_path.c_str(), &out, 0, g_option_file);
  av_free(&out);
}

void read_forwarded() {
  const std::string item = "@" + g_path;
  argvec typed{};
  av_push_arg(&typed, item.c_str(), INPUT_KIND_ARG);
  argvec out = cmdl_forwarded_arg_list(&typed);
  av_free(&out);
  av_free(&typed);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz_start_driver();
  g_path = fuzz_write_input(data, size, "input.rsp");
  g_option_file = size > 0 && (data[0] & 1) != 0;
  fuzz_run(read_file);
  static char cl_name[] = "kvc-cl";
  static char gnu_name[] = "kvc";
  g_program_name = size > 0 && (data[0] & 2) != 0 ? cl_name : gnu_name;
  fuzz_run(read_forwarded);
  return 0;
}
