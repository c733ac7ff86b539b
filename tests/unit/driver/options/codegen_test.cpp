// The code-generation handlers, called the way the option loop calls them: processor tuning,
// prefetching, position independence, alignment, unrolling, word size and linker emulation, the
// freestanding modes and the run-time libraries left out of the link.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "driver/option_calls.h"
#include "options/options.h"
#include "options/codegen.h"
#include "options/cpu.h"
#include "options/inputs.h"
#include "options/target_settings.h"
#include "support/state.h"
#include "support/host_cpu.h"

namespace {

// Finds an option row, runs its handler, and compares the option globals, the returned status and
// the text on standard error with what the case expects. The handlers leave their results in
// process-wide globals, so the fixture puts these back before a test, and loops that need a fresh
// start call the reset again between cases. Cases made of several options reset once and then run
// the options in order, because the effect of a later option on an earlier one is the point.
// Refusals that end the run go through EXPECT_EXIT, whose child process keeps the exit and its
// changes to the globals away from the test program.
std::vector<std::string> items(const argvec& v) {
  std::vector<std::string> out;
  for (uint32_t i = 0; i < v.count; ++i) out.emplace_back(v.items[i]);
  return out;
}

// An empty piece asks for complete silence. It needs its own branch, since searching for an empty
// string succeeds in whatever text was written and would let an unexpected warning pass.
void expect_message(const call_result& got, const char* piece) {
  if (piece[0] == '\0')
    EXPECT_EQ(got.diagnostics, "");
  else
    EXPECT_NE(got.diagnostics.find(piece), std::string::npos) << got.diagnostics;
}

// Starts a test in the LLVM family. Nothing is restored afterwards, so a test that changes the
// family or seeds a variable leaves it so until the next reset.
class Codegen : public ::testing::Test {
 protected:
  void SetUp() override { reset(DRIVER_FAMILY_KIND_LLVM); }
  // The family is assigned after opt_reset_defaults, which itself puts the family back to LLVM; in
  // the other order a request for the classic family would be lost.
  static void reset(driver_family_kind family) {
    opt_reset_defaults();
    g_driver_family = family;
    // WordSizeAndLinkerEmulation compares the entire list and expects it empty for mx32, so a case
    // has to begin without link items or a data model.
    av_free(&g_link_inputs);
    g_data_model = DATA_MODEL_KIND_NONE;
  }
};

// Shows that the list is rebuilt from the value, that aliases are stored under another name, and
// that a refused item does not stop the items after it.
TEST_F(Codegen, AutomaticDispatchProcessors) {
  // The state expected after one call. The list is compared in order, and generic32 also decides
  // the expected opt_simd: 1 means it was cleared, 0 means it kept its seed.
  struct auto_case {
    driver_family_kind family;
    word_size_kind word_size;
    const char* value;
    std::vector<std::string> list;
    uint8_t generic32;
    int32_t tune;
    option_handler_status status;
    std::vector<const char*> messages;
  };
  // For "velmoric4,vendrasil" the LLVM family warns about the first item, lists the second and
  // tunes for 28, while the classic family lists both and leaves the tuning number at 0.
  // "vurn2,tasbrin" is stored as vurn2 and orvide, with the tuning number 10 of the last item.
  const auto_case cases[] = {
      {DRIVER_FAMILY_KIND_LLVM, WORD_SIZE_KIND_64, "velmoric3", {}, 0, 0,
       OPTION_HANDLER_STATUS_WARNING_GIVEN,
       {"#10152: option '-mauto-arch velmoric3' not supported"}},
      {DRIVER_FAMILY_KIND_LLVM, WORD_SIZE_KIND_32, "velmoric3", {"velmoric3"}, 1, 6,
       OPTION_HANDLER_STATUS_OK, {}},
      {DRIVER_FAMILY_KIND_CLASSIC, WORD_SIZE_KIND_32, "kv32", {"kv32"}, 1, 0,
       OPTION_HANDLER_STATUS_OK, {}},
      {DRIVER_FAMILY_KIND_LLVM, WORD_SIZE_KIND_64, "velmoric4,vendrasil", {"vendrasil"}, 0, 28,
       OPTION_HANDLER_STATUS_WARNING_GIVEN,
       {"#10152: option '-mauto-arch velmoric4' not supported"}},
      {DRIVER_FAMILY_KIND_CLASSIC, WORD_SIZE_KIND_64, "velmoric4,vendrasil",
       {"velmoric4", "vendrasil"}, 0, 0, OPTION_HANDLER_STATUS_OK, {}},
      {DRIVER_FAMILY_KIND_LLVM, WORD_SIZE_KIND_64, "felmarik", {"felmarik-client"}, 0, 35,
       OPTION_HANDLER_STATUS_REMARK_GIVEN,
       {"#10411: argument 'felmarik' for option '-mauto-arch' is deprecated"}},
      {DRIVER_FAMILY_KIND_LLVM, WORD_SIZE_KIND_64, "vurn2,tasbrin", {"vurn2", "orvide"}, 0, 10,
       OPTION_HANDLER_STATUS_OK, {}},
  };
  const int row = row_of("mauto-arch");
  for (const auto_case& c : cases) {
    reset(c.family);
    g_target_word_size = c.word_size;
    g_cpu_generic32 = 0;
    // Seeded with 1, as is opt_advanced_optim below, so that a handler which forgets to write 0 is
    // caught. The reset value alone would not tell the two apart as clearly.
    opt_simd = 1;
    opt_advanced_optim = 1;
    // Planted to prove that the handler replaces the list instead of adding to it: the first case
    // expects an empty list although its only processor is refused.
    av_push(&g_cpu_ax_list, "left-over", INPUT_KIND_ARG);
    SCOPED_TRACE(c.value);
    const call_result got = run(row, c.value, '=');
    EXPECT_EQ(got.status, c.status);
    EXPECT_EQ(items(g_cpu_ax_list), c.list);
    EXPECT_EQ(g_cpu_generic32, c.generic32);
    EXPECT_EQ(opt_simd, c.generic32 ? 0 : 1);
    EXPECT_EQ(g_cpu_tune_id, c.tune);
    EXPECT_EQ(g_ax_as_mauto_arch, 1);
    EXPECT_EQ(opt_advanced_optim, 0);
    // The planted item must not count as an earlier choice, since no earlier option was run after
    // the reset.
    EXPECT_EQ(got.diagnostics.find("#10121"), std::string::npos) << got.diagnostics;
    for (const char* m : c.messages) expect_message(got, m);
    // Cases without pieces demand silence; the loop above would otherwise check nothing for them.
    if (c.messages.empty()) {
      EXPECT_EQ(got.diagnostics, "");
    }
  }
}

// The second option replaces the list of the first, so vurn2 is gone at the end, and the override
// is reported for the option as a whole rather than once per listed processor.
TEST_F(Codegen, AutomaticDispatchOverridesAnEarlierOptionOnce) {
  const int row = row_of("mauto-arch");
  run(row, "vurn2", '=');
  const call_result got = run(row, "tasbrin,vendrasil", '=');
  EXPECT_EQ(got.status, OPTION_HANDLER_STATUS_WARNING_GIVEN);
  // Both options are quoted without the '=' that was passed as separator, and the new one with its
  // full value.
  const std::string warning = "#10121: overriding '-mauto-archvurn2' with '-mauto-archtasbrin,vendrasil'";
  const size_t first = got.diagnostics.find(warning);
  EXPECT_NE(first, std::string::npos) << got.diagnostics;
  // Searching again from just past the first match finds a repeated warning, which the two items
  // of the second value could cause if the check were made per item.
  EXPECT_EQ(got.diagnostics.find("#10121", first + 1), std::string::npos) << got.diagnostics;
  // The stored spelling ends up with the last item alone, unlike the warning, which quotes the
  // whole list.
  EXPECT_STREQ(opt_ax_spelling, "mauto-archvendrasil");
  EXPECT_EQ(items(g_cpu_ax_list), (std::vector<std::string>{"orvide", "vendrasil"}));
}

TEST_F(Codegen, AutomaticDispatchWithAnUnknownProcessorEndsTheRun) {
  // A known name before the unknown one does not save the run. The call goes through invoke
  // because EXPECT_EXIT matches the child's standard error, which run would have captured.
  EXPECT_EXIT(invoke(row_of("mauto-arch"), "vurn2,nosuchcpu", '='), ::testing::ExitedWithCode(1),
              "command line error: Unrecognized keyword 'nosuchcpu' for option '-mauto-arch'");
}

// mcpu and mtune share one handler and one variable, so either overrides the other, and the
// warning depends on whether the processor number changes.
TEST_F(Codegen, TuningProcessor) {
  struct step {
    const char* row;
    const char* keyword;
    const char* value;
  };
  // The steps form one command line. The number and spelling are those left after the last step,
  // and the status and message are that step's own.
  struct tune_case {
    driver_family_kind family;
    std::vector<step> steps;
    int32_t mcpu;
    const char* spelling;
    option_handler_status last_status;
    const char* message;  // of the last step
  };
  // felmarik and felmarik-client both give 35, but the first also draws a remark. velmoric4
  // followed by vendrasil warns and leaves 28, whereas tasbrin followed by orvide is silent
  // because both are 10; the spelling still moves to the later name.
  const tune_case cases[] = {
      {DRIVER_FAMILY_KIND_LLVM, {{"mcpu", "", "felmarik"}}, 35, "mcpu=felmarik", OPTION_HANDLER_STATUS_REMARK_GIVEN,
       "#10411: argument 'felmarik' for option '-mcpu' is deprecated"},
      {DRIVER_FAMILY_KIND_LLVM, {{"mcpu", "", "felmarik-client"}}, 35, "mcpu=felmarik-client",
       OPTION_HANDLER_STATUS_OK, ""},
      // The LLVM family tunes for the first processor row when asked for the host.
      {DRIVER_FAMILY_KIND_LLVM, {{"mtune", "", "host"}}, 1, "mtune=host", OPTION_HANDLER_STATUS_OK, ""},
      {DRIVER_FAMILY_KIND_LLVM, {{"mcpu", "", "velmoric4"}, {"mtune", "", "vendrasil"}}, 28, "mtune=vendrasil",
       OPTION_HANDLER_STATUS_WARNING_GIVEN, "#10121: overriding '-mcpu=velmoric4' with '-mtune=vendrasil'"},
      // The same processor again, under another name, is no override.
      {DRIVER_FAMILY_KIND_LLVM, {{"mcpu", "", "tasbrin"}, {"mcpu", "", "orvide"}}, 10, "mcpu=orvide",
       OPTION_HANDLER_STATUS_OK, ""},
      {DRIVER_FAMILY_KIND_CLASSIC, {{"mtune", "", "velmoric3"}}, 6, "mtune=velmoric3", OPTION_HANDLER_STATUS_OK, ""},
      {DRIVER_FAMILY_KIND_LLVM, {{"mcpu", "i386", "i386"}}, 1, "mcpu=i386", OPTION_HANDLER_STATUS_OK, ""},
  };
  for (const tune_case& c : cases) {
    reset(c.family);
    SCOPED_TRACE(c.spelling);
    call_result got{};
    // No reset between steps, so an override can be seen. The handler is part of the lookup to get
    // the tuning row, and got keeps the result of the last step.
    for (const step& s : c.steps) got = run(row_of(s.row, s.keyword, opt_h_mcpu), s.value, '=');
    EXPECT_EQ(opt_mcpu, c.mcpu);
    EXPECT_STREQ(opt_mcpu_spelling, c.spelling);
    EXPECT_EQ(got.status, c.last_status);
    expect_message(got, c.message);
  }
}

TEST_F(Codegen, TuningForTheHostInTheClassicFamilyTakesTheHostProcessor) {
  // The expected number is worked out from the machine the test runs on, as a fixed one would hold
  // for one kind of host. A result below 1 means there is nothing to compare with, and the test is
  // skipped.
  const int host = opt_host_cpu_id(hd_host_isa_level(0));
  if (host < 1) GTEST_SKIP() << "the host processor has no row in the processor tables";
  reset(DRIVER_FAMILY_KIND_CLASSIC);
  EXPECT_EQ(run(row_of("mcpu"), "host", '=').status, OPTION_HANDLER_STATUS_OK);
  EXPECT_EQ(opt_mcpu, host);
}

// One value writes two variables: the tuning number 2 and the older processor option's code 4. A
// change to either number in the tables has to keep this pair together.
TEST_F(Codegen, TuningForTheOldProcessorSetsTheOldCpuOption) {
  run(row_of("mcpu"), "velmoric", '=');
  EXPECT_EQ(opt_mcpu, 2);
  EXPECT_EQ(opt_m386, 4);
}

TEST_F(Codegen, TuningForAnUnknownProcessorEndsTheRun) {
  // "native2" is a near miss, there to catch a handler that compares no more than the beginning of
  // a name.
  for (const char* bad : {"nosuchcpu", "native2"})
    EXPECT_EXIT(invoke(row_of("mtune"), bad, '='), ::testing::ExitedWithCode(1),
                std::string("command line error: Unrecognized keyword '") + bad + "' for option '-mtune'");
}

// The bare switch and the form with a level are separate rows with separate handlers, and what the
// switch does to the level depends on the family.
TEST_F(Codegen, PrefetchSwitchAndLevel) {
  struct prefetch_case {
    driver_family_kind family;
    const char* row;
    const char* value;  // null for the switches
    uint8_t prefetch;
    int32_t level;
  };
  // In the LLVM family the switch also sets the level, 2 for on and 0 for off; in the classic
  // family the level stays -1. A level puts the switch back to 255, so "qopt-prefetch" followed by
  // a level of 3 ends as 255 and 3.
  const prefetch_case cases[] = {
      {DRIVER_FAMILY_KIND_LLVM, "qopt-prefetch", nullptr, 1, 2},
      {DRIVER_FAMILY_KIND_LLVM, "qopt_prefetch-", nullptr, 0, 0},
      {DRIVER_FAMILY_KIND_LLVM, "qno-opt-prefetch", nullptr, 0, 0},
      {DRIVER_FAMILY_KIND_CLASSIC, "qopt-prefetch", nullptr, 1, -1},
      {DRIVER_FAMILY_KIND_CLASSIC, "qno-opt_prefetch", nullptr, 0, -1},
      {DRIVER_FAMILY_KIND_LLVM, "qopt-prefetch", "3", 255, 3},
      {DRIVER_FAMILY_KIND_CLASSIC, "qopt_prefetch", "0", 255, 0},
  };
  for (const prefetch_case& c : cases) {
    reset(c.family);
    SCOPED_TRACE(std::string(c.row) + (c.value ? c.value : ""));
    // A level is written after the switch, to show that it makes the switch "not given".
    if (c.value != nullptr) invoke(row_of("qopt-prefetch", "", opt_h_opt_prefetch), nullptr);
    // One spelling can name both rows, so the handler picks the right one according to whether the
    // case has a value.
    const int row = row_of(c.row, "", c.value ? opt_h_opt_prefetch_level : opt_h_opt_prefetch);
    EXPECT_EQ(run(row, c.value, '=').status, OPTION_HANDLER_STATUS_OK);
    EXPECT_EQ(opt_prefetch, c.prefetch);
    EXPECT_EQ(opt_opt_prefetch, c.level);
  }
}

// The first number goes to opt_opt_prefetch_distance and the second to
// opt_prefetch_distance_const. The second may equal the first but not exceed it, unless the first
// is 0.
TEST_F(Codegen, PrefetchDistances) {
  struct distance_case {
    const char* value;
    int32_t first, second;
  };
  // "0x20,0x10" gives 32 and 16, so hexadecimal is read. "0,5" passes because of the zero, and
  // "16" leaves the second number at -1.
  const distance_case cases[] = {
      {"64,32", 64, 32}, {"0,5", 0, 5}, {"16", 16, -1}, {"0x20,0x10", 32, 16}, {"8,8", 8, 8},
  };
  const int row = row_of("qopt-prefetch-distance", "", opt_h_opt_prefetch_distance);
  for (const distance_case& c : cases) {
    SetUp();
    // Gives the single-number case a known second value, and keeps the 32 of "64,32" from showing
    // up in a later case.
    opt_prefetch_distance_const = -1;
    SCOPED_TRACE(c.value);
    EXPECT_EQ(run(row, c.value, '=').status, OPTION_HANDLER_STATUS_OK);
    EXPECT_EQ(opt_opt_prefetch_distance, c.first);
    EXPECT_EQ(opt_prefetch_distance_const, c.second);
  }
  struct refused {
    const char* value;
    const char* message;
  };
  // 0x80000000 is 2147483648, one more than a signed 32-bit number can hold, and 4294967295 has
  // the bits of -1; both are reported as negative. A written minus sign, as in "4,-1", is refused
  // earlier as not being an integer.
  const refused bad[] = {
      {"32,64", "command line error: argument 2 should be less than argument 1 for '-qopt-prefetch-distance'"},
      {"1,2,3", "command line error: invalid argument for option '-qopt-prefetch-distance'"},
      {"x", "command line error: integer argument required for option '-qopt-prefetch-distance'"},
      {"4,-1", "command line error: integer argument required for option '-qopt-prefetch-distance'"},
      {"0x80000000", "command line error: negative value '0x80000000' for '-qopt-prefetch-distance' not expected"},
      {"8,4294967295", "command line error: negative value '4294967295' for '-qopt-prefetch-distance' not expected"},
  };
  for (const refused& b : bad) EXPECT_EXIT(invoke(row, b.value, '='), ::testing::ExitedWithCode(1), b.message) << b.value;
}

TEST_F(Codegen, PrefetchDistanceWithoutItsValueOnlyWarns) {
  // A third row of this spelling catches the bare option. The status is OK although a warning was
  // printed, so a caller cannot tell from the status that something was ignored.
  const call_result got = run(row_of("qopt-prefetch-distance", "", opt_h_arg_required), nullptr);
  EXPECT_EQ(got.status, OPTION_HANDLER_STATUS_OK);
  expect_message(got, "#10155: ignoring option '-qopt-prefetch-distance'; argument required");
  EXPECT_EQ(opt_opt_prefetch_distance, -1);
}

// These rows catch values that the rows with real handlers do not accept. An empty value is
// reported as a missing argument, and another text as an unsupported one; both return OK.
TEST_F(Codegen, ValuesNoOtherRowTakes) {
  struct case_t {
    const char* row;
    const char* value;
    const char* message;
  };
  const case_t cases[] = {
      {"xardel-link", "bogus", "#10293: argument 'bogus' is not supported for option '-xardel-link'"},
      {"qopenmp-threadprivate", "", "#10155: ignoring option '-qopenmp-threadprivate'; argument required"},
      {"qxardel", "nope", "#10293: argument 'nope' is not supported for option '-qxardel'"},
  };
  for (const case_t& c : cases) {
    SCOPED_TRACE(c.row);
    const call_result got = run(row_of(c.row, "", opt_h_arg_not_supported), c.value, '=');
    EXPECT_EQ(got.status, OPTION_HANDLER_STATUS_OK);
    expect_message(got, c.message);
  }
  // The refused "bogus" must leave the option itself untouched.
  EXPECT_EQ(opt_xardel_link, 0);
}

TEST_F(Codegen, FunctionAlignmentRoundsUpToAPowerOfTwo) {
  struct align_case {
    const char* value;
    int32_t stored;
    option_handler_status status;
  };
  // 24 rounds up to 32 and 3000 to 4096, while 0 and 1 stay as they are and an empty value gives
  // the default 16. 8192 is accepted as written, yet 4097 and 5000, for which 8192 is the next
  // power of two, end the run below.
  const align_case cases[] = {
      {"24", 32, OPTION_HANDLER_STATUS_OK},     {"4096", 4096, OPTION_HANDLER_STATUS_OK},
      {"8192", 8192, OPTION_HANDLER_STATUS_OK}, {"3000", 4096, OPTION_HANDLER_STATUS_OK},
      {"1", 1, OPTION_HANDLER_STATUS_OK},       {"0", 0, OPTION_HANDLER_STATUS_OK},
      {"", 16, OPTION_HANDLER_STATUS_OK},
      // The integer handler refuses a negative number itself and falls back on the default.
      {"-1", 16, OPTION_HANDLER_STATUS_WARNING_GIVEN},
  };
  const int row = row_of("falign-functions");
  for (const align_case& c : cases) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(run(row, c.value, '=').status, c.status);
    EXPECT_EQ(opt_falign_functions, c.stored);
  }
  for (const char* bad : {"5000", "4097"})
    EXPECT_EXIT(invoke(row, bad, '='), ::testing::ExitedWithCode(1),
                "command line error: invalid argument for option '-falign-functions'")
        << bad;
}

// These options are ignored with a hint at a march value. fsgsbase is tried in the classic family
// alone, since the LLVM family turns it into a feature, as the next test shows.
TEST_F(Codegen, InstructionTogglesSuggestAProcessor) {
  struct toggle_case {
    driver_family_kind family;
    const char* row;
    const char* suggestion;
  };
  const toggle_case cases[] = {
      {DRIVER_FAMILY_KIND_CLASSIC, "mfsgsbase", "march=vurn-avx-i"},
      {DRIVER_FAMILY_KIND_CLASSIC, "mno-fsgsbase", "march=vurn-avx-i"},
      {DRIVER_FAMILY_KIND_LLVM, "mcrc32", "march=vurni7"},
      {DRIVER_FAMILY_KIND_CLASSIC, "mno-crc32", "march=vurni7"},
      {DRIVER_FAMILY_KIND_LLVM, "mvzeroupper", "march=vurni7-avx"},
  };
  for (const toggle_case& c : cases) {
    reset(c.family);
    SCOPED_TRACE(c.row);
    const call_result got = run(row_of(c.row), nullptr);
    EXPECT_EQ(got.status, OPTION_HANDLER_STATUS_WARNING_GIVEN);
    expect_message(got, (std::string("#10353: option '-") + c.row + "' ignored, suggest using '-" + c.suggestion + "'").c_str());
    // Ignored has to mean that no feature item is passed on, not just that a warning appeared.
    EXPECT_EQ(opt_m.count, 0u);
  }
}

TEST_F(Codegen, FsgsbaseIsATargetFeatureInTheLlvmFamily) {
  struct feature_case {
    std::vector<const char*> rows;
    std::vector<std::string> features;
  };
  // The second case leaves "-fsgsbase" alone: a later form removes its opposite from the list
  // instead of standing beside it.
  const feature_case cases[] = {
      {{"mfsgsbase"}, {"+fsgsbase"}},
      {{"mfsgsbase", "mno-fsgsbase"}, {"-fsgsbase"}},
      {{"mno-fsgsbase", "mfsgsbase-"}, {"+fsgsbase"}},  // only the "mno-" spelling turns it off
  };
  for (const feature_case& c : cases) {
    SetUp();
    SCOPED_TRACE(c.rows.back());
    for (const char* r : c.rows) {
      const call_result got = run(row_of(r), nullptr);
      EXPECT_EQ(got.status, OPTION_HANDLER_STATUS_OK);
      EXPECT_EQ(got.diagnostics, "");
    }
    EXPECT_EQ(items(opt_m), c.features);
  }
}

TEST_F(Codegen, PicAndPieRequests) {
  struct pic_case {
    std::vector<const char*> rows;
    int32_t fpic;
    uint8_t pic, pie;
  };
  // The code is 4 for fPIC, 2 for fpic, 5 for fPIE and 1 for the "no" forms. fPIC followed by fpie
  // keeps 4 but moves the request: pic returns to 255, not given, and pie becomes 1. A "no" form
  // sets both requests to 0.
  const pic_case cases[] = {
      {{"fPIC", "fpie"}, 4, 255, 1}, {{"fpie", "fpic"}, 2, 1, 255}, {{"fPIE"}, 5, 255, 1},
      {{"fPIC", "fno-pie"}, 1, 0, 0}, {{"fno-PIC"}, 1, 0, 0},
  };
  for (const pic_case& c : cases) {
    SetUp();
    SCOPED_TRACE(c.rows.back());
    for (const char* r : c.rows) {
      // A later choice wins without a word.
      const call_result got = run(row_of(r), nullptr);
      EXPECT_EQ(got.status, OPTION_HANDLER_STATUS_OK);
      EXPECT_EQ(got.diagnostics, "");
    }
    EXPECT_EQ(opt_fpic, c.fpic);
    EXPECT_STREQ(opt_fpic_spelling, c.rows.back());
    EXPECT_EQ(opt_pic_requested, c.pic);
    EXPECT_EQ(opt_pie_requested, c.pie);
  }
}

TEST_F(Codegen, WordSizeAndLinkerEmulation) {
  struct emulation_case {
    const char* keyword;  // "" for mx32
    word_size_kind word_size;
    data_model_kind data_model;
    std::vector<std::string> link_items;
  };
  // An emulation is handed to the linker as two items, "-m" and the name. elf32_x86_64 and mx32
  // choose the same 64-bit word size and X32 data model, but mx32 adds no link items and does not
  // count as a given emulation.
  const emulation_case cases[] = {
      {"elf_i386", WORD_SIZE_KIND_32, DATA_MODEL_KIND_NONE, {"-m", "elf_i386"}},
      {"i386linux", WORD_SIZE_KIND_32, DATA_MODEL_KIND_NONE, {"-m", "i386linux"}},
      {"elf_x86_64", WORD_SIZE_KIND_64, DATA_MODEL_KIND_NONE, {"-m", "elf_x86_64"}},
      {"elf32_x86_64", WORD_SIZE_KIND_64, DATA_MODEL_KIND_X32, {"-m", "elf32_x86_64"}},
      {"", WORD_SIZE_KIND_64, DATA_MODEL_KIND_X32, {}},
  };
  for (const emulation_case& c : cases) {
    reset(DRIVER_FAMILY_KIND_LLVM);
    // Cleared so that a word size left by the previous case cannot pass for one written by the
    // handler.
    g_target_word_size = 0;
    SCOPED_TRACE(c.keyword);
    const bool mx32 = c.keyword[0] == '\0';
    const int row = mx32 ? row_of("mx32") : row_of("m", c.keyword);
    EXPECT_EQ(run(row, mx32 ? nullptr : c.keyword, ' ').status, OPTION_HANDLER_STATUS_OK);
    EXPECT_EQ(g_target_word_size, c.word_size);
    EXPECT_EQ(g_data_model, c.data_model);
    EXPECT_EQ(items(g_link_inputs), c.link_items);
    EXPECT_EQ(g_linker_emulation_given, mx32 ? 0 : 1);
  }
}

// The steps build on one another without a reset, so that a later option has something to undo.
TEST_F(Codegen, FreestandingModes) {
  invoke(row_of("ffreestanding"), nullptr);
  EXPECT_EQ(opt_ffreestanding, 1);
  EXPECT_EQ(opt_fbuiltin, 0);
  invoke(row_of("fno-freestanding"), nullptr);
  EXPECT_EQ(opt_ffreestanding, 0);
  EXPECT_EQ(opt_fbuiltin, 1);

  EXPECT_EQ(invoke(row_of("korva_freestanding", "", opt_h_korva_freestanding_level), "9", '='),
            OPTION_HANDLER_STATUS_OK);
  EXPECT_EQ(opt_korva_freestanding, 1);
  EXPECT_EQ(opt_korva_freestanding_level, 9);
  // Run straight after the level 9: the plain switch keeps the mode on but drops the level to 0.
  invoke(row_of("korva-freestanding", "", opt_h_korva_freestanding), nullptr);
  EXPECT_EQ(opt_korva_freestanding, 1);
  EXPECT_EQ(opt_korva_freestanding_level, 0);
  // Puts a level of 4 back first, otherwise the off form would find the level already 0 and prove
  // nothing.
  invoke(row_of("korva_freestanding", "", opt_h_korva_freestanding_level), "4", '=');
  invoke(row_of("no-korva_freestanding"), nullptr);
  EXPECT_EQ(opt_korva_freestanding, 0);
  EXPECT_EQ(opt_korva_freestanding_level, 0);
}

TEST_F(Codegen, JumpTableEntries) {
  // A value other than 0, so that the clearing done by the handler can be seen.
  opt_fjump_tables = 3;
  EXPECT_EQ(invoke(row_of("qopt-jump-tables", "", opt_h_opt_jump_tables), "128", '='), OPTION_HANDLER_STATUS_OK);
  EXPECT_EQ(opt_opt_jump_tables, 128);
  EXPECT_EQ(opt_fjump_tables, 0);
}

TEST_F(Codegen, UnrollCounts) {
  struct unroll_case {
    driver_family_kind family;
    const char* row;
    const char* value;
    int32_t stored;
  };
  // -2 stands for unrolling without a count, 0 for off, and another number is the count itself. An
  // empty value for "unroll" is the same as no count, hence -2.
  const unroll_case cases[] = {
      {DRIVER_FAMILY_KIND_LLVM, "funroll-loops", nullptr, -2},
      {DRIVER_FAMILY_KIND_LLVM, "funroll-loops-", nullptr, 0},
      {DRIVER_FAMILY_KIND_LLVM, "fno-unroll-loops", nullptr, 0},
      {DRIVER_FAMILY_KIND_CLASSIC, "funroll-loops-", nullptr, 0},
      {DRIVER_FAMILY_KIND_LLVM, "unroll", "4", 4},
      {DRIVER_FAMILY_KIND_LLVM, "unroll", "", -2},
      {DRIVER_FAMILY_KIND_CLASSIC, "unroll", "0", 0},
      {DRIVER_FAMILY_KIND_CLASSIC, "funroll-loops", "8", 8},
  };
  for (const unroll_case& c : cases) {
    reset(c.family);
    // 77 is expected by no case, so a handler that writes nothing fails.
    opt_funroll_loops = 77;
    SCOPED_TRACE(std::string(c.row) + (c.value ? c.value : ""));
    EXPECT_EQ(run(row_of(c.row), c.value).status, OPTION_HANDLER_STATUS_OK);
    EXPECT_EQ(opt_funroll_loops, c.stored);
  }
  reset(DRIVER_FAMILY_KIND_LLVM);
  // A number after funroll-loops is taken by the classic family, as the 8 above, but is an unknown
  // option here. The family is set before the call because the handler in the child process reads
  // it.
  EXPECT_EXIT(invoke(row_of("funroll-loops"), "8"), ::testing::ExitedWithCode(1),
              "command line error: ignoring unknown option '-funroll-loops8'");
  reset(DRIVER_FAMILY_KIND_CLASSIC);
  EXPECT_EXIT(invoke(row_of("fno-unroll-loops"), "3"), ::testing::ExitedWithCode(1),
              "command line error: ignoring unknown option '-fno-unroll-loops3'");
}

// The dialect is stored in both families, 1 for att and 2 for korva, but the classic family also
// picks an assembler target from it, 3 or 4.
TEST_F(Codegen, AssemblerDialect) {
  const int att = row_of("masm", "att");
  const int korva = row_of("masm", "korva");
  invoke(att, "att", '=');
  EXPECT_EQ(opt_masm, 1);
  EXPECT_EQ(opt_asm_target, 0);  // the LLVM family keeps its assembler

  reset(DRIVER_FAMILY_KIND_CLASSIC);
  invoke(korva, "korva", ' ');
  EXPECT_EQ(opt_masm, 2);
  EXPECT_EQ(opt_asm_target, 4);
  // Without this reset the att choice would count as an override of korva and the target would
  // stay 4.
  reset(DRIVER_FAMILY_KIND_CLASSIC);
  invoke(att, "att", '=');
  EXPECT_EQ(opt_asm_target, 3);
  // An overridden dialect leaves the assembler target of the first choice.
  const call_result got = run(korva, "korva", '=');
  EXPECT_EQ(got.status, OPTION_HANDLER_STATUS_WARNING_GIVEN);
  expect_message(got, "#10121: overriding '-masm=att' with '-masm=korva'");
  EXPECT_EQ(opt_masm, 2);
  EXPECT_EQ(opt_asm_target, 3);
}

TEST_F(Codegen, StackAlignment) {
  struct stack_case {
    driver_family_kind family;
    const char* keyword;  // "" for mstackrealign
    option_handler_status status;
    int32_t stack_alignment, falign_stack;
    uint8_t realign;
    const char* message;
  };
  // The families use different variables: LLVM stores a size in bytes, 4 or 16, and classic a code
  // in opt_falign_stack. mstackrealign sets its own flag in the LLVM family, but in the classic
  // family it gives the code 2, the same as maintain-16-byte.
  const stack_case cases[] = {
      {DRIVER_FAMILY_KIND_LLVM, "assume-4-byte", OPTION_HANDLER_STATUS_OK, 4, 0, 0, ""},
      {DRIVER_FAMILY_KIND_LLVM, "assume-16-byte", OPTION_HANDLER_STATUS_OK, 16, 0, 0, ""},
      {DRIVER_FAMILY_KIND_LLVM, "default", OPTION_HANDLER_STATUS_OK, 16, 0, 0, ""},
      {DRIVER_FAMILY_KIND_LLVM, "maintain-16-byte", OPTION_HANDLER_STATUS_WARNING_GIVEN, 0, 0, 0,
       "#10293: argument 'maintain-16-byte' is not supported for option '-falign-stack'"},
      {DRIVER_FAMILY_KIND_CLASSIC, "maintain-16-byte", OPTION_HANDLER_STATUS_OK, 0, 2, 0, ""},
      {DRIVER_FAMILY_KIND_CLASSIC, "default", OPTION_HANDLER_STATUS_OK, 0, 3, 0, ""},
      {DRIVER_FAMILY_KIND_LLVM, "", OPTION_HANDLER_STATUS_OK, 0, 0, 1, ""},
      {DRIVER_FAMILY_KIND_CLASSIC, "", OPTION_HANDLER_STATUS_OK, 0, 2, 0, ""},
  };
  for (const stack_case& c : cases) {
    reset(c.family);
    opt_mstack_alignment = 0;
    SCOPED_TRACE(c.keyword);
    const bool realign = c.keyword[0] == '\0';
    const call_result got = realign ? run(row_of("mstackrealign"), nullptr) : run(row_of("falign-stack", c.keyword), c.keyword, '=');
    EXPECT_EQ(got.status, c.status);
    expect_message(got, c.message);
    EXPECT_EQ(opt_mstack_alignment, c.stack_alignment);
    EXPECT_EQ(opt_falign_stack, c.falign_stack);
    EXPECT_EQ(opt_mstackrealign, c.realign);
  }
}

// The keywords map to codes, 64 to 2 and 32 to 1, and the later one wins with a warning. The '='
// passed as separator becomes part of the stored spelling.
TEST_F(Codegen, ArgumentExtension) {
  invoke(row_of("fextend-arguments", "64"), "64", '=');
  EXPECT_EQ(opt_fextend_arguments, 2);
  EXPECT_STREQ(opt_fextend_arguments_spelling, "fextend-arguments=64");
  const call_result got = run(row_of("fextend-arguments", "32"), "32", '=');
  EXPECT_EQ(got.status, OPTION_HANDLER_STATUS_WARNING_GIVEN);
  EXPECT_EQ(opt_fextend_arguments, 1);
}

TEST_F(Codegen, RuntimeLibrariesLeftOut) {
  struct lib_case {
    std::vector<const char*> values;
    int32_t mask;
  };
  // Masks add up, both within one comma list and over repeated options. Names match in any case,
  // as LIBKVRNG shows, and an empty value means the full mask, which a later libkvrc does not
  // narrow.
  const lib_case cases[] = {
      {{"libkvmf,libkvpgo"}, NO_KORVA_LIB_KIND_KVMF | NO_KORVA_LIB_KIND_KVPGO},
      {{""}, NO_KORVA_LIB_KIND_ALL},
      {{"libkvrc"}, NO_KORVA_LIB_KIND_KVRC},
      {{"LIBKVRNG", "libtesvar"}, NO_KORVA_LIB_KIND_KVRNG | NO_KORVA_LIB_KIND_TESVAR},
      {{"libtes"}, NO_KORVA_LIB_KIND_TESVAR},  // a unique beginning names the library
      {{"", "libkvrc"}, NO_KORVA_LIB_KIND_ALL},
  };
  const int row = row_of("no-korva-lib");
  for (const lib_case& c : cases) {
    // Reset per case and not per value, since the mask has to gather the values of one case.
    SetUp();
    SCOPED_TRACE(c.values.back());
    for (const char* v : c.values) EXPECT_EQ(invoke(row, v, '='), OPTION_HANDLER_STATUS_OK);
    EXPECT_EQ(opt_no_korva_lib, c.mask);
  }
  EXPECT_EXIT(invoke(row, "libkvrc,libm", '='), ::testing::ExitedWithCode(1),
              "command line error: Unrecognized keyword 'libm' for option '-no-korva-lib'");
  EXPECT_EXIT(invoke(row, "libfoo", '='), ::testing::ExitedWithCode(1),
              "command line error: Unrecognized keyword 'libfoo' for option '-no-korva-lib'");
}

}  // namespace
