// What the SPIR-V tool stand-ins share besides the common tool helpers: the log line and the
// failure switch, running a real tool, the SPIR-V magic number, and the copy that stands in for
// ahead-of-time compiling.
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "standin_log.h"
#include "standin_tool.h"

namespace spirv_standin {

inline bool read_file(const std::string& path, std::string& data) { return standin_read_file(path, data); }
inline bool write_file(const std::string& path, std::string_view data) { return standin_write_file(path, data); }

// The start of every stand-in: the arguments after expansion (item 0 the program), logged as one
// JSON line with the fields that extra adds. False when the failure switch names the tool; it has
// then said so on standard error and must end with status 1 without writing anything.
template <typename extra_fields>
bool start(std::string_view tool, const std::vector<std::string>& args, extra_fields&& extra) {
  standin_log_line log(tool);
  log.add_list("argv", args);
  extra(log);
  log.write();
  if (standin_fail_requested(tool)) {
    std::fprintf(stderr, "%s (stand-in): failing on request (KVC_STANDIN_FAIL)\n",
                 std::string(tool).c_str());
    return false;
  }
  return true;
}

// The arguments after "@file" expansion, item 0 the program.
inline std::vector<std::string> expanded_args(int argc, char** argv) {
  std::vector<std::string> args{argv[0]};
  for (std::string& item : standin_expand_args(argc, argv)) args.push_back(std::move(item));
  return args;
}

// Runs cmd (item 0 found through PATH) and waits: its exit status, 1 when it could not be started
// or a signal ended it (said on standard error).
inline int run(const std::vector<std::string>& cmd) {
  std::fflush(nullptr);
  const pid_t pid = standin_start(cmd);
  if (pid < 0) {
    std::perror("fork");
    return 1;
  }
  const int status = standin_wait(pid);
  if (status <= 128) return status;
  std::fprintf(stderr, "'%s' ended by signal %d\n", cmd[0].c_str(), status - 128);
  return 1;
}

// SPIR-V starts with its magic number as a 32-bit word in the module's own byte order.
inline bool is_spirv(std::string_view data) {
  if (data.size() < 4) return false;
  const auto b = [&](size_t i) { return static_cast<unsigned char>(data[i]); };
  const uint32_t little = b(0) | b(1) << 8 | b(2) << 16 | static_cast<uint32_t>(b(3)) << 24;
  const uint32_t big = b(3) | b(2) << 8 | b(1) << 16 | static_cast<uint32_t>(b(0)) << 24;
  return little == 0x07230203u || big == 0x07230203u;
}

// What the ahead-of-time compilers do here: the SPIR-V input copied to the output. 0, or 1 with
// one line on standard error when the input is no SPIR-V or a file cannot be read or written.
inline int copy_spirv(std::string_view tool, const std::string& input, const std::string& output) {
  std::string data;
  std::string problem;
  if (!read_file(input, data))
    problem = "cannot read '" + input + "'";
  else if (!is_spirv(data))
    problem = "'" + input + "' is no SPIR-V module";
  else if (!write_file(output, data))
    problem = "cannot write '" + output + "'";
  if (problem.empty()) return 0;
  std::fprintf(stderr, "%s (stand-in): %s\n", std::string(tool).c_str(), problem.c_str());
  return 1;
}

inline bool starts_with(std::string_view s, std::string_view prefix) {
  return s.substr(0, prefix.size()) == prefix;
}

}  // namespace spirv_standin
