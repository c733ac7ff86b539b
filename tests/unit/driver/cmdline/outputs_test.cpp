// The output names of a forwarded run's list and its inputs, as the check reads them.
#include "cmdline/outputs.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cmdline/matcher.h"
#include "options/options.h"
#include "support/process.h"
#include "support/text.h"

namespace {

using list = std::vector<std::string>;

struct Case {
  const char* program;
  list args;
  list outputs;
  list inputs;
};

TEST(ForwardedOutputs, SpellingsAndInputs) {
  const Case cases[] = {
      {"kvc", {"-c", "s.c", "-o", "x.o"}, {"x.o"}, {"s.c"}},
      {"kvc", {"-c", "s.c", "-ox.o"}, {"x.o"}, {"s.c"}},
      {"kvc", {"--output=x.o", "s.c"}, {"x.o"}, {"s.c"}},
      {"kvc", {"--output", "x.o", "s.c"}, {"x.o"}, {"s.c"}},
      // Another option that begins the same way; "--output" with nothing after it names nothing.
      {"kvc", {"--outputs", "s.c", "--output"}, {}, {"s.c"}},
      {"kvc", {"-MF", "s.d", "-MD", "s.c", "-MFt.d"}, {"s.d", "t.d"}, {"s.c"}},
      // Every name given counts, not only the last one.
      {"kvc", {"-o", "x", "s.c", "-o", "y"}, {"x", "y"}, {"s.c"}},
      // The values of other options are no inputs, nor is the item an "X...-target=t" value joins.
      {"kvc", {"-I", "inc", "-x", "c", "s.c", "-Xsycl-target-backend=spir64", "-o x"}, {}, {"s.c"}},
      {"kvc", {"-Fex.exe", "-Fi:x.i", "-Fo", "s.c"}, {"x.exe", "x.i"}, {"s.c"}},
      // Outside cl mode an item that begins with '/' is a path.
      {"kvc", {"/src/s.c", "/Fox.o"}, {}, {"/src/s.c", "/Fox.o"}},
      // In cl mode it is an option when it names an output, else taken as a path.
      {"kvc-cl", {"/c", "s.c", "/Fox.obj", "/Fa", "/Fe:x.exe"}, {"x.obj", "x.exe"},
       {"/c", "s.c", "/Fa"}},
      {"kvc-cl", {"/o", "x.obj", "/proc/s.c", "-Fox2.obj"}, {"x.obj", "x2.obj"}, {"/proc/s.c"}},
  };
  opt_reset_defaults();
  g_collecting_passthrough = 1;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.program) + " " + c.args.front());
    g_program_name = du_strdup(c.program);
    argvec args{};
    for (const std::string& a : c.args) av_push_arg(&args, du_strdup(a.c_str()), INPUT_KIND_ARG);
    std::vector<const char*> inputs;
    const std::vector<const char*> outputs = cmdl_forwarded_outputs(&args, &inputs);
    EXPECT_EQ(list(outputs.begin(), outputs.end()), c.outputs);
    EXPECT_EQ(list(inputs.begin(), inputs.end()), c.inputs);
    av_free(&args);
  }
  g_collecting_passthrough = 0;
}

}  // namespace
