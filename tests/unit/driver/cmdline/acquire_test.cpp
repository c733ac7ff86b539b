// Unit tests of the acquisition's list rewrites and the prescan's helpers: the "-D_opt" rewrite,
// comma joining, severity lists with both forms of a message id, and the offload-option scan.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "cmdline/cmdline.h"
#include "driver/test_helpers.h"
#include "options/diag.h"
#include "options/options.h"
#include "support/state.h"
#include "support/text.h"
#include "toolchain/host_setup.h"

namespace {

// Checks functions that rewrite, extend or scan argument vectors, mostly by comparing the
// resulting items with an expected list. The list tests build a vector, here from duplicated
// strings marked as plain typed arguments, run the function on it, read it back with items_of and
// free it. Some functions also depend on process-wide settings such as the driver family, so those
// tests assign them before the call.
argvec list_of(const strings& items) {
  argvec v{};
  for (const std::string& s : items) av_push(&v, du_strdup(s.c_str()), INPUT_KIND_ARG);
  return v;
}

// The prefix is case-sensitive, must start the text and needs its second underscore, so "_opt"
// alone stays a macro. A trailing underscore turns into a minus: "_opt_fsycl_" gives "-fsycl-".
TEST(RewriteDOpt, NamesTheOptionAfterOpt) {
  const struct {
    const char* text;
    const char* option;  // null: an ordinary macro
  } cases[] = {
      {"_opt_O2", "-O2"},       {"_opt_fsycl_", "-fsycl-"}, {"_opt_fast", "-fast"},
      {"_opt_x_", "-x-"},       {"_opt", nullptr},          {"_OPT_O2", nullptr},
      {"X_opt_O2", nullptr},    {"", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    char* out = nullptr;
    EXPECT_EQ(cmdl_rewrite_d_opt(c.text, &out), c.option != nullptr);
    if (c.option != nullptr) {
      EXPECT_STREQ(out, c.option);
    }
  }
}

// In the first case the joined "-D_opt_O2" and the separate pair "-D", "_opt_fast" both leave
// their places. "a.c" and "-DY" close up, and "-O2" and "-fast" follow in the order they were met.
TEST(RewriteDOpt, RewrittenOptionsGoLastAndNothingIsLost) {
  const struct {
    strings in;
    strings out;
    bool forwarded = false;
  } cases[] = {
      {{"-D_opt_O2", "a.c", "-D", "_opt_fast", "-DY"}, {"a.c", "-DY", "-O2", "-fast"}},
      {{"-D", "X", "-D_OPT"}, {"-D", "X", "-D_OPT"}},
      // A bare "-D" before an option is given back; at the end it names nothing and goes, but a
      // run forwarded as typed keeps it for the Clang-based driver.
      {{"-D", "-O1", "-D"}, {"-D", "-O1"}},
      {{"-c", "-D", "-D"}, {"-c"}},
      {{"-D", "-O1", "-D"}, {"-D", "-O1", "-D"}, true},
      {{"-D_opt", "-Dx=_opt_y"}, {"-D_opt", "-Dx=_opt_y"}},
  };
  // Family and SYCL setting are the same for every case, so only the forwarded flag varies.
  g_driver_family = DRIVER_FAMILY_KIND_LLVM;
  opt_fsycl = 0;
  for (const auto& c : cases) {
    opt_i_use_clang_driver = c.forwarded ? 1 : 0;
    argvec v = list_of(c.in);
    cmdl_rewrite_d_opt_items(&v);
    EXPECT_EQ(items_of(v), c.out);
    av_free(&v);
  }
  argvec v = list_of({"-D", "X", "-D_opt_c"});
  cmdl_rewrite_d_opt_items(&v);
  // Stops the test here on a wrong count, since the checks below index the kinds directly.
  ASSERT_EQ(v.count, 3u);
  EXPECT_EQ(v.kinds[0], INPUT_KIND_DRIVER_OPTION) << "the re-made -D is the driver's";
  EXPECT_EQ(v.kinds[1], INPUT_KIND_ARG);
  EXPECT_EQ(v.kinds[2], INPUT_KIND_DRIVER_OPTION);
  av_free(&v);
}

TEST(OptionFile, NamedAfterProgramWithDotsAsUnderscores) {
  const scratch_dir dir;
  dir.write("kvc_x.cfg", "-O2\n");
  // Cleared so that the expected list depends on the file written above and not on the shell that
  // runs the tests.
  unsetenv("KVCCFG");
  unsetenv(k_pre_options_var);
  unsetenv(k_post_options_var);
  g_program_name = du_strdup("kvc.x");
  g_bin_dir = du_strdup(dir.path.c_str());
  g_driver_family = DRIVER_FAMILY_KIND_LLVM;
  opt_i_use_clang_driver = 0;
  opt_cfg = 1;
  argvec v = list_of({"a.c"});
  cmdl_inject_config_env(&v, true);
  // The option from the file goes in front of the typed item.
  EXPECT_EQ(items_of(v), (strings{"-O2", "a.c"}));
  EXPECT_STREQ(g_program_name, "kvc.x") << "naming the file leaves the program name as it is";
  av_free(&v);
  // The scratch directory is removed when this test ends, so the global must not go on naming it.
  g_bin_dir = nullptr;
}

TEST(JoinComma, JoinsItems) {
  argvec v = list_of({"E:1", "D:warn", "x"});
  EXPECT_STREQ(cmdl_join_comma(&v), "E:1,D:warn,x");
  av_free(&v);
}

// The second call finds "10119" itself and the third finds it as the other form of "some_id", so
// neither adds anything. A null item is ignored by adding and removing alike.
TEST(AddUnique, ItemOrItsOtherFormOnce) {
  argvec v{};
  av_add_unique(&v, "10119", nullptr);
  av_add_unique(&v, "10119", "some_id");
  av_add_unique(&v, "some_id", "10119");
  av_add_unique(&v, "other", nullptr);
  av_add_unique(&v, nullptr, nullptr);
  EXPECT_EQ(items_of(v), (strings{"10119", "other"}));
  av_remove_all(&v, nullptr);
  av_remove_all(&v, "10119");
  EXPECT_EQ(items_of(v), strings{"other"});
  av_free(&v);
}

TEST(DiagSeverity, MovingAnIdRemovesBothFormsFromTheOtherLists) {
  char* name = du_diag_number_to_id("10155");
  ASSERT_NE(name, nullptr);
  argvec error{}, warning{}, remark{};
  // The first list receives the ids and the other two lose them. The text is split at commas, so
  // both numbers land in the error list before the next call moves 10120 on.
  cmdl_diag_set_severity(&error, &warning, &remark, "10155,10120");
  cmdl_diag_set_severity(&remark, &error, &warning, "10120");
  EXPECT_EQ(items_of(error), strings{"10155"});
  EXPECT_EQ(items_of(remark), strings{"10120"});
  // The id name of a listed number is the same message: it moves, and is not added twice.
  cmdl_diag_set_severity(&warning, &error, &remark, name);
  cmdl_diag_set_severity(&warning, &error, &remark, "10155");
  EXPECT_EQ(items_of(error), strings{});
  // The form that was added first stays: the name is kept and the number does not replace it.
  EXPECT_EQ(items_of(warning), strings{name});
  av_free(&error);
  av_free(&warning);
  av_free(&remark);
}

// Fields are counted by commas, empty ones included: "mic,,,-qopenmp" puts the option in the fifth
// field and does not count, while ",,,-fopenmp" puts it in the fourth. Within that field the words
// are split at spaces and tabs.
TEST(PrescanOffloadOption, FourthFieldWordsNameParallelOptions) {
  const struct {
    const char* text;
    uint8_t parallel;
  } cases[] = {
      {"qoffload-option,mic,compiler,-qopenmp -O2", 1},
      {"qoffload-option,mic,compiler,-O2  -Qparallel", 1},
      {"qoffload-option,mic,compiler,-O2", 0},
      {"qoffload-option,mic,-qopenmp", 0},
      {"qoffload-option,mic,,,-qopenmp", 0},
      {"qoffload-option,,,-fopenmp", 1},
      {"qoffload-option,mic,compiler,-O2\t-qopenmp", 1},
  };
  for (const auto& c : cases) {
    // A case that expects 0 must not see the 1 of the case before it.
    g_parallel_option_seen = 0;
    cmdl_prescan_offload_option(c.text);
    EXPECT_EQ(g_parallel_option_seen, c.parallel) << c.text;
  }
}

TEST(StripTrailingCr, CutsAtLastCarriageReturn) {
  argvec v{};
  // A named array, so that its address can be compared after the call.
  char plain[] = "plain";
  av_push(&v, "x\r", INPUT_KIND_ARG);
  av_push(&v, "a\rb\rc", INPUT_KIND_OBJECT);
  av_push(&v, plain, INPUT_KIND_ARG);
  // Tags the last item, index 2. The tags and kinds must survive even where the text of an item is
  // replaced.
  av_set_last_tag(&v, 5);
  v.tags[1] = 3;
  drv_strip_trailing_cr(&v);
  EXPECT_EQ(items_of(v), (strings{"x", "a\rb", "plain"}));
  EXPECT_EQ(v.items[2], plain) << "an item without a carriage return keeps its pointer";
  EXPECT_EQ(v.kinds[1], INPUT_KIND_OBJECT);
  EXPECT_EQ(v.tags[1], 3);
  EXPECT_EQ(v.tags[2], 5);
  av_free(&v);
}

}  // namespace
