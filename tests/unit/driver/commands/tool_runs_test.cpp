// The trace file of a C++ compile: after a good compile to an object it gains three header lines
// (the command, the directory, the source) in front of every old byte, through the real "mv".
#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <string>

#include "commands/tool_runs.h"
#include "driver/settings_fixture.h"
#include "driver/test_helpers.h"
#include "options/options.h"
#include "options/pgo.h"
#include "support/temp.h"
#include "support/text.h"

namespace {

const auto* g_env = ::testing::AddGlobalTestEnvironment(new driver_env);

std::string bytes_of(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(TraceHeader, GoodCxxObjectCompilesOnly) {
  scratch_dir dir;
  // Bytes that no text reader keeps as they are: 0xFF, a NUL, no final newline.
  const std::string old_trace = std::string("trace\xff") + '\0' + "end";
  const std::string ti = dir.write("a.ti", old_trace);
  fresh_pass();
  g_temp_dir_override = du_strdup(dir.path.c_str());
  g_ti_file = du_strdup(ti.c_str());
  g_echo_buffer = du_strdup("kvcpp a.cpp");
  char cwd[4096];
  ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);

  struct trace_case {
    const char* what;
    int status;
    uint8_t cxx;
    phase_kind phase;
    const char* output;
    int result;
    bool rewritten;
  };
  const trace_case cases[] = {
      {"failed compile", 3, 1, PHASE_KIND_OBJECT, "a.o", 3, false},
      {"C compile", 0, 0, PHASE_KIND_OBJECT, "a.o", 0, false},
      {"assembly only", 0, 1, PHASE_KIND_ASSEMBLY, "a.s", 0, false},
      {"no output", 0, 1, PHASE_KIND_OBJECT, nullptr, 0, false},
      {"C++ object", 0, 1, PHASE_KIND_OBJECT, "a.o", 0, true},
  };
  for (const trace_case& c : cases) {
    SCOPED_TRACE(c.what);
    dir.write("a.ti", old_trace);
    g_cxx_mode = c.cxx;
    g_last_phase = c.phase;
    EXPECT_EQ(opt_post_compile_trace(c.status, "a.cpp", c.output), c.result);
    const std::string expected =
        c.rewritten ? "cmd:kvcpp a.cpp -c -o a.o\ndir:" + std::string(cwd) + "\nfnm:a.cpp\n" + old_trace : old_trace;
    EXPECT_EQ(bytes_of(ti), expected);
  }

  // A trace file that cannot be read is left to the front end's own message.
  g_ti_file = du_strdup((dir.path + "/missing.ti").c_str());
  EXPECT_EQ(opt_post_compile_trace(0, "a.cpp", "a.o"), 0);
  g_ti_file = nullptr;
  g_temp_dir_override = nullptr;
  g_cxx_mode = 0;
}

}  // namespace
