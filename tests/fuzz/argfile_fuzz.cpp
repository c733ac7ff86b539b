// Fuzz target: the argument-file reader and tokenizer (quotes, backslashes, comments, nested
// "@file" items, and with the first byte odd the "%$(NAME)" references of option files) over the
// bytes of one file.
#include <string>

#include "cmdline/cmdline.h"
#include "fuzz_driver.h"
#include "support/argvects.h"

namespace {

std::string g_path;
bool g_option_file = false;

void read_file() {
  argvec out{};
  cmdl_read_arg_file(g_path.c_str(), &out, 0, g_option_file);
  av_free(&out);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz_start_driver();
  g_path = fuzz_write_input(data, size, "input.rsp");
  g_option_file = size > 0 && (data[0] & 1) != 0;
  fuzz_run(read_file);
  return 0;
}
