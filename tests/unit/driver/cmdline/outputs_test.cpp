// The output names of a forwarded run's list and its inputs, as the check reads them: the names
// given, the files "-save-temps" keeps and the default names of the outputs.
#include "cmdline/outputs.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cmdline/matcher.h"
#include "options/options.h"
#include "support/state.h"
#include "support/text.h"

namespace {

using list = std::vector<std::string>;

struct Case {
  const char* program;
  list args;
  list outputs;
  list inputs;
};

void expect_cases(const std::vector<Case>& cases) {
  opt_reset_defaults();
  g_collecting_passthrough = 1;
  for (const Case& c : cases) {
    std::string line = c.program;
    for (const std::string& a : c.args) line += " " + a;
    SCOPED_TRACE(line);
    g_program_name = du_strdup(c.program);
    argvec args{};
    for (const std::string& a : c.args) av_push_arg(&args, du_strdup(a.c_str()), INPUT_KIND_ARG);
    const forwarded_outputs found = cmdl_forwarded_outputs(&args);
    EXPECT_EQ(list(found.outputs.begin(), found.outputs.end()), c.outputs);
    EXPECT_EQ(list(found.inputs.begin(), found.inputs.end()), c.inputs);
    av_free(&args);
  }
  g_collecting_passthrough = 0;
}

TEST(ForwardedOutputs, SpellingsAndInputs) {
  expect_cases({
      {"kvc", {"-c", "s.c", "-o", "x.o"}, {"x.o"}, {"s.c"}},
      {"kvc", {"-c", "s.c", "-ox.o"}, {"x.o"}, {"s.c"}},
      {"kvc", {"--output=x.o", "s.c"}, {"x.o"}, {"s.c"}},
      {"kvc", {"--output", "x.o", "s.c"}, {"x.o"}, {"s.c"}},
      // Another option that begins the same way; "--output" with nothing after it names nothing.
      {"kvc", {"-c", "--outputs", "s.c", "--output"}, {"s.o"}, {"s.c"}},
      {"kvc", {"-MF", "s.d", "-MD", "s.c", "-MFt.d", "-o", "x"}, {"s.d", "t.d", "x"}, {"s.c"}},
      // The preprocessor's dependency options that name a file.
      {"kvc",
       {"-c", "s.c", "-Wp,-MD,a.d", "-Wp,-MMD,b.d,-MT,x", "-Wp,-DX,-MD,c.d", "-o", "x"},
       {"a.d", "b.d", "x"},
       {"s.c"}},
      // Every name given counts, not only the last one.
      {"kvc", {"-o", "x", "s.c", "-o", "y"}, {"x", "y"}, {"s.c"}},
      // The values of other options are no inputs, nor is the item an "X...-target=t" value joins.
      {"kvc",
       {"-I", "inc", "-x", "c", "s.c", "-Xsycl-target-backend=spir64", "-o x"},
       {"a.out"},
       {"s.c"}},
      {"kvc",
       {"-Fex.exe", "-Fi:x.i", "-Fo", "s.c", "-c", "-o", "s.o"},
       {"x.exe", "x.i", "s.o"},
       {"s.c"}},
      // Outside cl mode an item that begins with '/' is a path.
      {"kvc", {"/src/s.c", "/Fox.o", "-o", "p"}, {"p"}, {"/src/s.c", "/Fox.o"}},
      // In cl mode it is an option when it names an output, else taken as a path.
      {"kvc-cl",
       {"/c", "s.c", "/Fox.obj", "/Fa", "/Fe:x.exe"},
       {"x.obj", "x.exe"},
       {"/c", "s.c", "/Fa"}},
      {"kvc-cl", {"/o", "x.obj", "/proc/s.c", "-Fox2.obj"}, {"x.obj", "x2.obj"}, {"/proc/s.c"}},
      // A source named by "Tc" or "Tp", joined or not; the precompiled header "Fp" makes.
      {"kvc-cl",
       {"/c", "/Tcs.c", "-Tp", "t.cpp", "/Ycs.h", "/Fpx.pch", "/Fox/"},
       {"x.pch", "x/", "x/s.obj", "x/t.obj"},
       {"/c", "s.c", "t.cpp", "/Ycs.h"}},
      // What "/clang:" hands on is read with the gcc spellings, after the rest.
      {"kvc-cl",
       {"/c", "s.c", "/clang:-o", "/clang:x.o", "-clang:-MD", "/clang:-MFs.d", "/Fot.obj"},
       {"t.obj", "x.o", "s.d"},
       {"/c", "s.c"}},
  });
}

// The files "-save-temps" keeps, beside each input or with "=obj" in the folder of "-o", by the
// input's type and how far the run goes; the output of the last phase goes under its default
// name when none is given.
TEST(ForwardedOutputs, KeptFilesAndDefaultNames) {
  expect_cases({
      {"kvc",
       {"-save-temps", "-c", "d/x.c", "y.cpp", "z.i", "b.S", "a.s", "l.o"},
       {"x.i", "x.bc", "x.s", "y.ii", "y.bc", "y.s", "z.s", "b.s", "x.o", "y.o", "z.o", "b.o",
        "a.o"},
       {"d/x.c", "y.cpp", "z.i", "b.S", "a.s", "l.o"}},
      {"kvc",
       {"--save-temps", "x.c", "a.s", "-o", "p"},
       {"p", "x.i", "x.bc", "x.s", "x.o", "a.o"},
       {"x.c", "a.s"}},
      {"kvc",
       {"-save-temps=obj", "x.c", "-o", "d/p"},
       {"d/p", "d/x.i", "d/x.bc", "d/x.s", "d/x.o"},
       {"x.c"}},
      {"kvc",
       {"-save-temps=cwd", "x.c", "-o", "d/p"},
       {"d/p", "x.i", "x.bc", "x.s", "x.o"},
       {"x.c"}},
      {"kvc",
       {"-save-temps", "-S", "x.c", "h.h", "z.i", "b.S"},
       {"x.i", "x.bc", "h.i", "x.s", "z.s"},
       {"x.c", "h.h", "z.i", "b.S"}},
      {"kvc", {"-save-temps", "-fsyntax-only", "-S", "x.c"}, {"x.i"}, {"x.c"}},
      {"kvc", {"-save-temps", "-E", "x.c"}, {}, {"x.c"}},
      {"kvc",
       {"-save-temps", "-c", "-emit-llvm", "x.c", "z.i"},
       {"x.i", "x.tmp.bc", "x.bc", "z.bc"},
       {"x.c", "z.i"}},
      {"kvc", {"-save-temps", "-flto", "-c", "x.c"}, {"x.i", "x.bc", "x.o"}, {"x.c"}},
      // "-x" gives the type of the inputs after it, until "-x none".
      {"kvc",
       {"-save-temps", "-c", "x.s", "-x", "c++", "y.c", "-xnone", "z.c"},
       {"y.ii", "y.bc", "y.s", "z.i", "z.bc", "z.s", "x.o", "y.o", "z.o"},
       {"x.s", "y.c", "z.c"}},
      {"kvc", {"-S", "-emit-llvm", "x.c", "a.s"}, {"x.ll"}, {"x.c", "a.s"}},
      {"kvc", {"l.o", "m.c"}, {"a.out"}, {"l.o", "m.c"}},
      // Nothing to compile or link: no default output.
      {"kvc", {"--version"}, {}, {}},
      // cl mode: objects ".obj", listings ".asm", a program named after the first input.
      {"kvc-cl",
       {"/c", "x.c", "/clang:-save-temps", "y.cpp"},
       {"x.i", "x.bc", "x.asm", "y.ii", "y.bc", "y.asm", "x.obj", "y.obj"},
       {"/c", "x.c", "y.cpp"}},
      {"kvc-cl",
       {"x.c", "/clang:-save-temps=obj", "/clang:-o", "/clang:d/p.exe"},
       {"d/p.exe", "x.i", "x.bc", "x.asm", "x.obj"},
       {"x.c"}},
      {"kvc-cl", {"l.obj", "x.c"}, {"l.exe"}, {"l.obj", "x.c"}},
      {"kvc-cl", {"x.c", "/Fed/"}, {"d/", "d/x.exe"}, {"x.c"}},
      {"kvc-cl", {"/c", "x.c", "/Fed/"}, {"d/", "x.obj"}, {"/c", "x.c"}},
      {"kvc-cl", {"/clang:-S", "x.c"}, {"x.asm"}, {"x.c"}},
      {"kvc-cl", {"/P", "x.c", "y.cpp"}, {"x.i", "y.i"}, {"/P", "x.c", "y.cpp"}},
      {"kvc-cl", {"/P", "x.c", "/Fid/"}, {"d/", "d/x.i"}, {"/P", "x.c"}},
      {"kvc-cl", {"/E", "x.c"}, {}, {"/E", "x.c"}},
      // An item that may be an option names no program.
      {"kvc-cl", {"/nologo", "x.c"}, {"x.exe"}, {"/nologo", "x.c"}},
  });
}

// Several sources preprocessed into one "Fi" file: each would replace the last one's text.
TEST(ForwardedOutputs, SeveralSourcesIntoOneFile) {
  const struct {
    list args;
    bool several;
  } cases[] = {
      {{"/P", "s.c", "t.c", "/Fiout.i"}, true},
      {{"/P", "s.c", "/Fiout.i"}, false},
      {{"/P", "s.c", "t.c", "/Fid/"}, false},
      {{"/P", "s.c", "t.c"}, false},
      {{"/E", "s.c", "t.c", "/Fiout.i"}, false},
  };
  g_program_name = du_strdup("kvc-cl");
  g_collecting_passthrough = 1;
  for (const auto& c : cases) {
    argvec args{};
    for (const std::string& a : c.args) av_push_arg(&args, du_strdup(a.c_str()), INPUT_KIND_ARG);
    EXPECT_EQ(cmdl_forwarded_outputs(&args).several_sources_into_one, c.several) << c.args.back();
    av_free(&args);
  }
  g_collecting_passthrough = 0;
}

}  // namespace
