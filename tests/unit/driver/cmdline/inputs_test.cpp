// Unit tests of input classification and registration: suffixes, "-x" and "-Kc++", the link
// list with its placeholders, module-definition files, archives without a suffix and the final
// pass of an offload compile.
#include <gtest/gtest.h>

#include <string>

#include "cmdline/cmdline.h"
#include "driver/test_helpers.h"
#include "options/options.h"
#include "pipeline/pass.h"
#include "support/state.h"
#include "toolchain/setup.h"

namespace {

// Checks what kind an input name is given and where adding it puts it: on the source list, among
// the link inputs or with the linker's options. Both steps work on process-wide settings, lists
// and counters, so SetUp returns these to a known start before each test: a Linux target, the LLVM
// family's host pass, linking as the last phase and classification by suffix. A test then changes
// the settings it is about and compares the lists with their kinds, tags and flags.
class InputsTest : public ::testing::Test {
 protected:
  scratch_dir dir;
  void SetUp() override {
    td_init_target(TARGET_KIND_LINUX);
    g_driver_family = DRIVER_FAMILY_KIND_LLVM;
    g_pass_state = PASS_STATE_KIND_HOST;
    g_last_phase = PHASE_KIND_LINK;
    opt_x = 1;
    opt_Kcxx = 0;
    // The tests compare whole lists and absolute indexes, so items left by an earlier test would
    // break them.
    for (argvec* v : {&g_source_list, &g_link_inputs, &g_linker_list}) av_free(v);
    g_def_file = nullptr;
    g_input_count = g_source_count = g_added_source_count = 0;
  }
};

// None of these files is created, so the name alone decides. Letter case matters: "a.c" is C but
// "a.C" is C++, and "a.O" is no object. "lib.so.1" is a library although its last suffix is a
// number.
TEST_F(InputsTest, ClassifiesBySuffix) {
  const struct {
    const char* name;
    input_kind kind;
  } cases[] = {
      {"a.c", INPUT_KIND_C},           {"a.cpp", INPUT_KIND_CXX},
      {"a.cc", INPUT_KIND_CXX},        {"a.C", INPUT_KIND_CXX},
      {"a.i", INPUT_KIND_C_PREPROCESSED}, {"a.ii", INPUT_KIND_CXX_PREPROCESSED},
      {"a.h", INPUT_KIND_C_HEADER},    {"a.ll", INPUT_KIND_BITCODE},
      {"a.bc", INPUT_KIND_BITCODE},    {"a.s", INPUT_KIND_ASM},
      {"a.S", INPUT_KIND_ASM_CPP},     {"d/a.o", INPUT_KIND_OBJECT},
      {"x.def", INPUT_KIND_MODULE_DEF}, {"lib.a", INPUT_KIND_LIBRARY},
      {"lib.so", INPUT_KIND_LIBRARY},  {"lib.so.1", INPUT_KIND_LIBRARY},
      {"a.res", INPUT_KIND_LIBRARY},   {"a.exp", INPUT_KIND_LIBRARY},
      {"a.gch", INPUT_KIND_C},         {"notes.txt", INPUT_KIND_OTHER_FILE},
      {"data", INPUT_KIND_OTHER_FILE}, {"a.O", INPUT_KIND_OTHER_FILE},
  };
  for (const auto& c : cases) EXPECT_EQ(cmdl_classify_input(c.name), c.kind) << c.name;
}

TEST_F(InputsTest, LanguageAndPhaseDecide) {
  // A language given this way wins over every suffix, even that of an object file.
  opt_x = 3;  // -x c++
  for (const char* name : {"a.c", "a.o", "notes.txt"})
    EXPECT_EQ(cmdl_classify_input(name), INPUT_KIND_CXX) << name;
  opt_x = 9;
  EXPECT_EQ(cmdl_classify_input("a.c"), INPUT_KIND_ASM);
  // Back to classification by suffix, so that the phase is what changes the next results. When
  // preprocessing is the last phase, a name with an unknown suffix is taken as C instead of as
  // some other file, while "a.o" remains an object.
  opt_x = 1;
  g_last_phase = PHASE_KIND_PREPROCESS;  // -E
  EXPECT_EQ(cmdl_classify_input("notes.txt"), INPUT_KIND_C);
  EXPECT_EQ(cmdl_classify_input("a.o"), INPUT_KIND_OBJECT);
}

// The value 2 asks for C++ and 1 for C. In the LLVM host pass it only settles names whose suffix
// says nothing; in the device pass it overrides the suffix as well.
TEST_F(InputsTest, KcxxOutsideTheLlvmHostPass) {
  opt_Kcxx = 2;
  EXPECT_EQ(cmdl_classify_input("a.c"), INPUT_KIND_C) << "the LLVM host pass keeps the suffix";
  EXPECT_EQ(cmdl_classify_input("notes.txt"), INPUT_KIND_CXX);
  g_pass_state = PASS_STATE_KIND_DEVICE;
  EXPECT_EQ(cmdl_classify_input("a.c"), INPUT_KIND_CXX);
  opt_Kcxx = 1;
  EXPECT_EQ(cmdl_classify_input("a.cpp"), INPUT_KIND_C);
  // With the classic family the override holds in the host pass too.
  g_driver_family = DRIVER_FAMILY_KIND_CLASSIC;
  g_pass_state = PASS_STATE_KIND_HOST;
  EXPECT_EQ(cmdl_classify_input("a.cpp"), INPUT_KIND_C);
}

// Each source leaves an "EmPtY" item at its position among the link inputs, and its tag on the
// source list is the index of that item. Thus "c.cpp", the third input, has tag 2 although it is
// second on the source list.
TEST_F(InputsTest, SourcesLeavePlaceholdersInLinkOrder) {
  cmdl_add_input("a.c", INPUT_KIND_ARG, ITEM_FLAG_KIND_NONE);
  cmdl_add_input("b.o", INPUT_KIND_ARG, ITEM_FLAG_KIND_NONE);
  cmdl_add_input("c.cpp", INPUT_KIND_ARG, ITEM_FLAG_KIND_NONE);
  cmdl_add_input("d.s", INPUT_KIND_ARG, ITEM_FLAG_KIND_NONE);
  // This one arrives with its kind already known and marked as made by the driver; both are kept.
  cmdl_add_input("e.o", INPUT_KIND_OBJECT, ITEM_FLAG_KIND_DRIVER_MADE);
  EXPECT_EQ(items_of(g_link_inputs), (strings{"EmPtY", "b.o", "EmPtY", "EmPtY", "e.o"}));
  EXPECT_EQ(items_of(g_source_list), (strings{"a.c", "c.cpp", "d.s"}));
  ASSERT_EQ(g_source_list.count, 3u);
  EXPECT_EQ(g_source_list.tags[0], 0);
  EXPECT_EQ(g_source_list.tags[1], 2);
  EXPECT_EQ(g_source_list.tags[2], 3);
  EXPECT_EQ(g_source_list.kinds[1], INPUT_KIND_CXX);
  const item_flag_kind made = ITEM_FLAG_KIND_DRIVER_MADE;
  // Placeholders count as made by the driver. Only "b.o", added without a flag, stays unmarked.
  const item_flag_kind flags[] = {made, ITEM_FLAG_KIND_NONE, made, made, made};
  for (uint32_t i = 0; i < g_link_inputs.count; i++) {
    EXPECT_EQ(av_item_flag(&g_link_inputs, i), flags[i]) << i;
    EXPECT_EQ(g_link_inputs.kinds[i], INPUT_KIND_OBJECT) << i;
  }
  EXPECT_EQ(g_source_count, 2u) << "assembler sources are not compiled sources";
  EXPECT_EQ(g_added_source_count, 3u);
}

// Every such file becomes a "-def:" option for the linker, but g_def_file keeps the first name. No
// placeholder is left among the link inputs.
TEST_F(InputsTest, ModuleDefinitionFilesGoToTheLinker) {
  cmdl_add_input("x.def", INPUT_KIND_ARG, ITEM_FLAG_KIND_NONE);
  cmdl_add_input("y.def", INPUT_KIND_ARG, ITEM_FLAG_KIND_NONE);
  EXPECT_EQ(items_of(g_linker_list), (strings{"-def:x.def", "-def:y.def"}));
  EXPECT_EQ(g_linker_list.kinds[0], INPUT_KIND_MODULE_DEF);
  EXPECT_STREQ(g_def_file, "x.def");
  EXPECT_EQ(g_link_inputs.count, 0u);
}

TEST_F(InputsTest, ArchivesAreFoundByContent) {
  // "data" has no suffix to go by, so the archive header at its start is what makes it a library.
  // The text file below has no such header and is linked as an object.
  const std::string archive = dir.write("data", "!<arch>\n");
  const std::string text = dir.write("notes.txt", "hello\n");
  const std::string thin = dir.write("lib.so.1", "!<thin>\n");
  cmdl_add_input(archive.c_str(), INPUT_KIND_ARG, ITEM_FLAG_KIND_NONE);
  cmdl_add_input(text.c_str(), INPUT_KIND_ARG, ITEM_FLAG_KIND_NONE);
  cmdl_add_input(thin.c_str(), INPUT_KIND_ARG, ITEM_FLAG_KIND_NONE);
  // No such file is written, and the kind passed in is kept.
  cmdl_add_input("keep.me", INPUT_KIND_KEEP_AS_GIVEN, ITEM_FLAG_KIND_NONE);
  ASSERT_EQ(g_link_inputs.count, 4u);
  EXPECT_EQ(g_link_inputs.kinds[0], INPUT_KIND_LIBRARY);
  EXPECT_EQ(g_link_inputs.kinds[1], INPUT_KIND_OBJECT);
  EXPECT_EQ(g_link_inputs.kinds[2], INPUT_KIND_LIBRARY);
  EXPECT_EQ(g_link_inputs.kinds[3], INPUT_KIND_KEEP_AS_GIVEN);
}

TEST_F(InputsTest, FinalPassRegistersOnlyLinkInputs) {
  g_pass_state = PASS_STATE_KIND_FINAL;
  // Preset to the three inputs added below, because registration in this pass lowers the count.
  // The source is dropped without a placeholder, which leaves 2.
  g_input_count = 3;
  cmdl_add_input("a.c", INPUT_KIND_ARG, ITEM_FLAG_KIND_NONE);
  cmdl_add_input("b.o", INPUT_KIND_ARG, ITEM_FLAG_KIND_NONE);
  cmdl_add_input("notes.txt", INPUT_KIND_ARG, ITEM_FLAG_KIND_NONE);
  EXPECT_EQ(g_input_count, 2u);
  EXPECT_EQ(g_source_list.count, 0u);
  EXPECT_EQ(items_of(g_link_inputs), (strings{"b.o", "notes.txt"}));
}

}  // namespace
