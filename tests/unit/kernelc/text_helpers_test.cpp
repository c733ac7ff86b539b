// Unit tests of kvkc64's text helpers: the white-space trim, the -binary list, the composed build
// options, the OpenCL error names and the instruction-set name chosen from a feature map.
#include "kvkc64.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// Runs each helper over a table of inputs with the exact text, list or name expected back. The
// helpers take their input as arguments, except okc_compose_build_options, which reads the globals
// okc_opt_bo and okc_opt_input, so its test sets both before every call.
TEST(KernelcTrim, Cases) {
  struct Case {
    std::string in, out;
  } cases[] = {
      {"", ""},
      {" \t\r\n \n", ""},
      {"\v\f", ""},
      {"kernel", "kernel"},
      {"  int x;\n", "int x;"},
      {" a \t b ", "a \t b"},
      {std::string("\0a\0", 3), std::string("\0a\0", 3)},
      {"\x80 x \xff", "\x80 x \xff"},
      {" \xa0", "\xa0"},
  };
  // Only white space at the two ends goes. Zero bytes and bytes from 0x80 up count as text, so "
  // \xa0" loses its space and keeps the other byte.
  for (const auto &c : cases)
    EXPECT_EQ(okc_trim_whitespace(c.in), c.out) << "input '" << c.in << "'";
}

TEST(KernelcSplitBinaryList, Cases) {
  // Every comma separates, so the result has one item more than there are commas. Empty items are
  // kept, and an empty string gives one empty item.
  struct Case {
    std::string in;
    std::vector<std::string> out;
  } cases[] = {
      {"a.obj", {"a.obj"}},
      {"a.obj,b.obj", {"a.obj", "b.obj"}},
      {"a.obj,,b.obj", {"a.obj", "", "b.obj"}},
      {",a", {"", "a"}},
      {"a,", {"a", ""}},
      {"", {""}},
  };
  for (const auto &c : cases)
    EXPECT_EQ(okc_split_binary_list(c.in), c.out) << "input '" << c.in << "'";
}

TEST(KernelcComposeBuildOptions, ParentOfInput) {
  // The input's parent folder is appended as a quoted -I after the user's options: "kernels/a.cl"
  // adds kernels, "/a.cl" adds the root, and a bare "a.cl" adds nothing. The separating space is
  // there even when the options are empty.
  struct Case {
    const char *bo, *input, *out;
  } cases[] = {
      {"", "a.cl", ""},
      {"", "kernels/a.cl", " -I \"kernels\""},
      {"-w", "kernels/a.cl", "-w -I \"kernels\""},
      {"", "/a.cl", " -I \"/\""},
      {"-DX=1", "my dir/sub/a.cl", "-DX=1 -I \"my dir/sub\""},
      // The characters that still mean something inside double quotes get a backslash.
      {"", "x\" -DINJECTED=1 -I \"y/a.cl", " -I \"x\\\" -DINJECTED=1 -I \\\"y\""},
      {"", "a\\b$c`d'e/a.cl", " -I \"a\\\\b\\$c\\`d'e\""},
  };
  for (const auto &c : cases) {
    okc_opt_bo = c.bo;
    okc_opt_input = c.input;
    EXPECT_EQ(okc_compose_build_options(), c.out) << "input '" << c.input << "'";
  }
}

TEST(KernelcErrorName, Cases) {
  // The cases sit on the edges of the gaps in the numbering: -19 and -30 have names while -20 and
  // -29 do not, and -63 is a hole between two named codes. Positive and extension codes get the
  // fallback text.
  struct Case {
    cl_int code;
    const char *name;
  } cases[] = {
      {0, "CL_SUCCESS"},
      {-1, "CL_DEVICE_NOT_FOUND"},
      {-2, "CL_DEVICE_NOT_AVAILABLE"},
      {-3, "CL_COMPILER_NOT_AVAILABLE"},
      {-4, "CL_MEM_OBJECT_ALLOCATION_FAILURE"},
      {-11, "CL_BUILD_PROGRAM_FAILURE"},
      {-15, "CL_COMPILE_PROGRAM_FAILURE"},
      {-17, "CL_LINK_PROGRAM_FAILURE"},
      {-19, "CL_KERNEL_ARG_INFO_NOT_AVAILABLE"},
      {-20, "Unknown Error Code"},
      {-29, "Unknown Error Code"},
      {-30, "CL_INVALID_VALUE"},
      {-43, "CL_INVALID_BUILD_OPTIONS"},
      {-44, "CL_INVALID_PROGRAM"},
      {-62, "CL_INVALID_MIP_LEVEL"},
      {-63, "Unknown Error Code"},
      {-64, "CL_INVALID_PROPERTY"},
      {-66, "CL_INVALID_COMPILER_OPTIONS"},
      {-68, "CL_INVALID_DEVICE_PARTITION_COUNT"},
      {-69, "Unknown Error Code"},
      {1, "Unknown Error Code"},
      {-1001, "Unknown Error Code"},
  };
  for (const auto &c : cases)
    EXPECT_STREQ(okc_error_name(c.code), c.name) << "code " << c.code;
}

TEST(KernelcIsaName, FirstPresentFeatureWins) {
  // The order of preference is avx2, avx, sse4.2, then sse3. A feature stored as false counts the
  // same as one that is absent.
  struct Case {
    std::vector<std::pair<const char *, bool>> features;
    std::string name;
  } cases[] = {
      {{{"avx2", true}, {"avx", true}, {"sse4.2", true}, {"sse3", true}}, g_isa_name_avx2},
      {{{"avx2", false}, {"avx", true}, {"sse4.2", true}}, g_isa_name_avx},
      {{{"avx", false}, {"sse4.2", true}, {"sse3", true}}, g_isa_name_sse42},
      // sse3 alone picks the SSSE3 name; ssse3 alone picks nothing.
      {{{"sse3", true}, {"ssse3", false}}, g_isa_name_ssse3},
      {{{"ssse3", true}, {"sse4.1", true}}, "Unknown SIMD"},
      {{{"avx2", false}, {"avx", false}, {"sse4.2", false}, {"sse3", false}}, "Unknown SIMD"},
      {{}, "Unknown SIMD"},
  };
  for (const auto &c : cases) {
    // A StringMap does not keep insertion order, so the preference has to come from the helper and
    // not from the order of a case's entries.
    llvm::StringMap<bool> map;
    for (const auto &[name, present] : c.features)
      map[name] = present;
    EXPECT_EQ(okc_isa_name_for(map), c.name);
  }
}
