// The watch, sox, check, sanitizer, debug and marker-count handlers, called the way the option
// loop calls them.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "driver/option_calls.h"
#include "options/options.h"
#include "support/state.h"

namespace {

// Looks up the table row by option name and hands it to the shared helper, which returns the
// handler's status and the diagnostics it wrote. The leading :: is needed: inside this namespace a
// plain run would find this wrapper and hide the helper. The separator defaults to '='; the debug
// tests pass a space.
call_result run(const char* name, const char* value, char separator = '=') {
  return ::run(row_of(name), value, separator);
}

// Runs that end the process: the death test reads standard error itself.
void run_uncaptured(const char* name, const char* value) {
  // Calls the handler straight from the table, so it must set the global separator itself first.
  // Inside EXPECT_EXIT this happens in the death test's child process, which starts with the
  // family and option values the test has set up and leaves the parent's untouched.
  const int row = row_of(name);
  g_option_separator = '=';
  g_option_table[row].handler(value, row);
}

class Instrument : public ::testing::Test {
 protected:
  // Test bodies also call this between cases, because the fixture runs it just once per test and
  // the handlers write to globals. Putting the family back to LLVM stops a case that chose the
  // classic family from affecting the next test; there is no TearDown to do it.
  void SetUp() override {
    g_driver_family = DRIVER_FAMILY_KIND_LLVM;
    opt_reset_defaults();
  }
};

TEST_F(Instrument, WatchKeywords) {
  struct watch_case {
    // Steps of one case run in order with no reset between them, so a later step acts on what an
    // earlier one stored. A null value means the option was given without one.
    std::vector<std::pair<const char*, const char*>> steps;  // row, value
    int32_t echo;
    uint8_t show_filename, offload_cmd;
  };
  // Keywords apply from left to right: "all,nooffload_cmd,nosource" turns on all three outputs,
  // then clears two, leaving echo 4 with both flags 0. No value and an empty value both act like
  // "all". The keyword decides, not the option's spelling, so "nowatch" with "source" gives the
  // same 2, 1, 0 as "watch" with "SOURCE".
  const watch_case cases[] = {
      {{{"watch", nullptr}}, 4, 1, 1},
      {{{"watch", ""}}, 4, 1, 1},
      {{{"watch", nullptr}, {"nowatch", nullptr}}, 2, 0, 0},
      {{{"watch", "source,nocmd"}}, 2, 1, 0},
      {{{"watch", "cmd"}}, 4, 0, 0},
      {{{"watch", "offload-cmd"}}, 2, 0, 1},  // '-' is read as '_'
      {{{"watch", "all,nooffload_cmd,nosource"}}, 4, 0, 0},
      {{{"nowatch", "source"}}, 2, 1, 0},
      {{{"watch", "SOURCE"}}, 2, 1, 0},  // case is ignored
  };
  for (const watch_case& c : cases) {
    SetUp();
    // A last step without a value is labelled by its row name, since a null pointer would not
    // identify the case.
    SCOPED_TRACE(c.steps.back().second != nullptr ? c.steps.back().second : c.steps.back().first);
    for (const auto& [row, value] : c.steps) EXPECT_EQ(run(row, value).status, OPTION_HANDLER_STATUS_OK);
    EXPECT_EQ(g_echo_request, c.echo);
    EXPECT_EQ(opt_i_show_filename, c.show_filename);
    EXPECT_EQ(opt_watch_offload_cmd, c.offload_cmd);
  }
  EXPECT_EXIT(run_uncaptured("watch", "foo"), ::testing::ExitedWithCode(1),
              "Unrecognized keyword 'foo' for option '-watch'");
  // Two entries begin with "no": the abbreviation is ambiguous.
  EXPECT_EXIT(run_uncaptured("watch", "no"), ::testing::ExitedWithCode(1), "is ambiguous");
}

TEST_F(Instrument, SelfCheckStoresFlagAndTool) {
  EXPECT_EQ(run("i_self-check", "cmp").status, OPTION_HANDLER_STATUS_OK);
  EXPECT_EQ(opt_i_self_check, 1);
  EXPECT_STREQ(opt_i_self_check_value, "cmp");
  // Without this reset the flag would still be 1 from the first call, and the check of the second
  // spelling would prove nothing.
  SetUp();
  run("i_self_check", nullptr);
  EXPECT_EQ(opt_i_self_check, 1);
  EXPECT_EQ(opt_i_self_check_value, nullptr);
}

TEST_F(Instrument, SoxRequests) {
  struct sox_case {
    std::vector<std::pair<const char*, const char*>> steps;
    uint8_t sox, inline_req, profile;
  };
  // A bare negative clears all three values, but "no-sox" with "inline" after "inline,profile"
  // gives 0, 1, 1: only the main switch goes off and even the named request stays on. "prof" is
  // accepted as the beginning of "profile".
  const sox_case cases[] = {
      {{{"sox", nullptr}}, 1, 0, 0},
      {{{"sox", "profile"}}, 1, 0, 1},
      {{{"sox", "inline,profile"}}, 1, 1, 1},
      {{{"sox", "inline,profile"}, {"no-sox", nullptr}}, 0, 0, 0},
      {{{"sox", "inline,profile"}, {"sox-", nullptr}}, 0, 0, 0},
      // A negative spelling with keywords leaves the other request alone.
      {{{"sox", "inline,profile"}, {"no-sox", "inline"}}, 0, 1, 1},
      {{{"sox", "prof"}}, 1, 0, 1},
  };
  for (const sox_case& c : cases) {
    SetUp();
    for (const auto& [row, value] : c.steps) EXPECT_EQ(run(row, value).status, OPTION_HANDLER_STATUS_OK);
    EXPECT_EQ(opt_sox, c.sox);
    EXPECT_EQ(opt_sox_inline, c.inline_req);
    EXPECT_EQ(opt_sox_profile, c.profile);
  }
  // "line" occurs inside "inline" but does not begin it, so it is no abbreviation and the process
  // exits with code 1.
  EXPECT_EXIT(run_uncaptured("sox", "line"), ::testing::ExitedWithCode(1),
              "Unrecognized keyword 'line' for option '-sox'");
}

TEST_F(Instrument, CheckTakesThreeChecksInTheClassicFamily) {
  struct check_case {
    const char* value;
    uint8_t conversions, stack, uninit;
  };
  // The last word for a check wins, and a "no" word clears only its own check:
  // "conversions,noconversions,uninitialized" ends as 0, 0, 1.
  const check_case cases[] = {
      {"uninit", 0, 0, 1},  // an abbreviation of the one entry it begins
      {"conversions,stack,uninitialized", 1, 1, 1},
      {"stack,nostack", 0, 0, 0},
      {"Conversions", 1, 0, 0},
      {"conversions,noconversions,uninitialized", 0, 0, 1},
  };
  for (const check_case& c : cases) {
    SetUp();
    // Must come after SetUp, which selects the LLVM family again; there the handler would only
    // warn.
    g_driver_family = DRIVER_FAMILY_KIND_CLASSIC;
    SCOPED_TRACE(c.value);
    EXPECT_EQ(run("check", c.value).status, OPTION_HANDLER_STATUS_OK);
    EXPECT_EQ(opt_check_conversions, c.conversions);
    EXPECT_EQ(opt_check_stack, c.stack);
    EXPECT_EQ(opt_check_uninit, c.uninit);
  }
  // The children below inherit this family. Under LLVM a word such as "bounds" gives a warning and
  // the handler returns, so the expected exit would not happen.
  g_driver_family = DRIVER_FAMILY_KIND_CLASSIC;
  // Words the classic compiler knows but the driver does not take, and words nobody knows.
  for (const char* bad : {"bounds", "all", "none", "noassume", "pointers", "foo"})
    EXPECT_EXIT(run_uncaptured("check", bad), ::testing::ExitedWithCode(1),
                std::string("Unrecognized keyword '") + bad + "' for option '-check'")
        << bad;
}

TEST_F(Instrument, CheckOnlyWarnsInTheLlvmFamily) {
  // Even "uninit", which the classic family accepts, is refused here. An empty value is reported
  // as "all".
  for (const auto& [value, shown] : std::vector<std::pair<const char*, const char*>>{
           {"uninit", "uninit"}, {"bounds", "bounds"}, {"", "all"}}) {
    const call_result r = run("check", value);
    EXPECT_EQ(r.status, OPTION_HANDLER_STATUS_WARNING_GIVEN);
    EXPECT_NE(r.diagnostics.find(std::string("#10293: argument '") + shown + "' is not supported for option '-check'"),
              std::string::npos)
        << r.diagnostics;
  }
  // No reset separates the three calls, so this covers them together: the refused "uninit" did not
  // set its switch.
  EXPECT_EQ(opt_check_uninit, 0);
}

TEST_F(Instrument, SanitizerTakesOnlyMemory) {
  call_result r = run("fsanitize", "memory");
  EXPECT_EQ(r.status, OPTION_HANDLER_STATUS_OK);
  EXPECT_EQ(opt_fsanitize, 1);
  EXPECT_EQ(opt_fsanitize_memory, 1);
  EXPECT_EQ(opt_fassume_sane_operator_new, 0);
  EXPECT_EQ(opt_fsanitize_memory_use_after_dtor, 1);

  SetUp();
  r = run("fsanitize", "address");
  EXPECT_EQ(r.status, OPTION_HANDLER_STATUS_WARNING_GIVEN);
  EXPECT_NE(r.diagnostics.find("#10293: argument 'address' is not supported for option '-fsanitize'"),
            std::string::npos)
      << r.diagnostics;
  EXPECT_EQ(opt_fsanitize, 1);  // the request stands
  // Neither 0 nor 1: the refused argument turns the general switch on but writes neither on nor
  // off to the memory switch.
  EXPECT_EQ(opt_fsanitize_memory, 255);

  // The negative spellings accept "address" silently although the positive one warns about it.
  // They clear the general switch and leave the memory switch at 255 instead of 0.
  for (const char* negative : {"fno-sanitize", "fsanitize-"}) {
    SetUp();
    r = run(negative, "address");
    EXPECT_EQ(r.status, OPTION_HANDLER_STATUS_OK) << negative;
    EXPECT_EQ(r.diagnostics, "");
    EXPECT_EQ(opt_fsanitize, 0);
    EXPECT_EQ(opt_fsanitize_memory, 255);
  }
}

TEST_F(Instrument, DebugKeywords) {
  struct debug_case {
    driver_family_kind family;
    const char* value;
    option_handler_status status;
    // Matched as a substring, so a row may give just the telling part of the text.
    const char* message;  // a part of what is reported, "" for nothing
    int32_t level;
    uint8_t inline_info, pubnames, column, var_tracking, var_tracking_assignments, extended;
  };
  constexpr auto L = DRIVER_FAMILY_KIND_LLVM;
  constexpr auto C = DRIVER_FAMILY_KIND_CLASSIC;
  constexpr auto OK = OPTION_HANDLER_STATUS_OK;
  constexpr auto WARN = OPTION_HANDLER_STATUS_WARNING_GIVEN;
  // A warning does not end the list: "partial,pubnames" reverts to level 2 and still sets
  // pubnames. "minimal,offload" stays at level 3 in the classic family, which refuses "offload",
  // but reaches 2 under LLVM. "extended" turns on four switches and "noextended" clears them while
  // the level remains 2. LLVM refuses some "no" words, so the earlier positive word stands:
  // "variable_locations,novariable_locations" keeps variable tracking at 1, where the classic
  // family brings it back to 0.
  const debug_case cases[] = {
      {L, nullptr, OK, "", 2, 1, 0, 255, 0, 0, 0},  // alone: full
      {L, "partial,pubnames", WARN, "#10166: option '-debug partial' not supported; reverting to -debug", 2, 255, 1,
       255, 0, 0, 0},
      {C, "minimal,offload", WARN, "#10293: argument 'offload' is not supported for option '-debug'", 3, 255, 0, 255,
       0, 0, 0},
      {L, "minimal,offload", OK, "", 2, 255, 0, 255, 0, 0, 0},
      {L, "extended", OK, "", 2, 255, 0, 1, 1, 1, 1},
      {L, "extended,noextended", OK, "", 2, 255, 0, 0, 0, 0, 0},
      {L, "full,pubnames,none", OK, "", 4, 0, 0, 0, 0, 0, 0},
      {L, "emit_column", OK, "", 2, 255, 0, 1, 0, 0, 0},
      {L, "noemit_column", OK, "", 0, 255, 0, 0, 0, 0, 0},
      {L, "variable_locations,semantic_stepping", OK, "", 2, 255, 0, 255, 1, 1, 0},
      {C, "variable_locations,semantic_stepping,novariable_locations,nosemantic_stepping", OK, "", 2, 255, 0, 255,
       0, 0, 0},
      {L, "variable_locations,novariable_locations", WARN,
       "#10293: argument 'novariable_locations' is not supported for option '-debug'", 2, 255, 0, 255, 1, 0, 0},
      {L, "semantic_stepping,nosemantic_stepping", WARN, "argument 'nosemantic_stepping' is not supported", 2, 255,
       0, 255, 0, 1, 0},
      {L, "all,noinline_debug_info", WARN, "argument 'noinline_debug_info' is not supported", 2, 1, 0, 255, 0, 0, 0},
      {C, "all,noinline-debug-info", OK, "", 2, 0, 0, 255, 0, 0, 0},
      {L, "pubnames,nopubnames", OK, "", 0, 255, 0, 255, 0, 0, 0},
  };
  for (const debug_case& c : cases) {
    SetUp();
    // Has to follow SetUp, which would otherwise overwrite the family chosen by the case.
    g_driver_family = c.family;
    SCOPED_TRACE(c.value != nullptr ? c.value : "(none)");
    const call_result r = run("debug", c.value, ' ');
    EXPECT_EQ(r.status, c.status);
    // Silence needs an exact comparison: searching for an empty string succeeds in any text and
    // would hide an unexpected diagnostic.
    if (c.message[0] == '\0')
      EXPECT_EQ(r.diagnostics, "");
    else
      EXPECT_NE(r.diagnostics.find(c.message), std::string::npos) << r.diagnostics;
    EXPECT_EQ(opt_debug_level, c.level);
    EXPECT_EQ(g_debug_inline_info, c.inline_info);
    EXPECT_EQ(opt_debug_pubnames, c.pubnames);
    EXPECT_EQ(opt_gcolumn_info, c.column);
    EXPECT_EQ(opt_fvar_tracking, c.var_tracking);
    EXPECT_EQ(opt_fvar_tracking_assignments, c.var_tracking_assignments);
    EXPECT_EQ(opt_debug_extended, c.extended);
  }
}

TEST_F(Instrument, DebugSwitchesAndLevelCarryOver) {
  run("debug", "biendian,parallel,profiling,expr_source_pos", ' ');
  EXPECT_EQ(opt_debug_biendian, 1);
  EXPECT_EQ(opt_debug_parallel, 1);
  EXPECT_EQ(opt_debug_profiling, 1);
  EXPECT_EQ(opt_debug_level, 2);
  // A later list starts from the level already reached.
  run("debug", "minimal", ' ');
  // The "minimal" call before this one moved the level away from 2, so finding 2 afterwards shows
  // that this list changed it.
  run("debug", "no_biendian,noparallel,noprofiling,noexpr_source_pos", ' ');
  EXPECT_EQ(opt_debug_level, 2);  // noexpr_source_pos sets the level too
  EXPECT_EQ(opt_debug_biendian, 0);
  EXPECT_EQ(opt_debug_parallel, 0);
  EXPECT_EQ(opt_debug_profiling, 0);
  EXPECT_EQ(opt_debug_expr_source_pos, 0);
  // Starts from level 2. "minimal" makes it 3 and "no_biendian" leaves it there, which rules out
  // "no_biendian" as the word that set the level in the list before.
  run("debug", "minimal,no_biendian", ' ');
  EXPECT_EQ(opt_debug_level, 3);
  // A valid first word does not rescue the list; the unknown second one still ends the process.
  EXPECT_EXIT(run_uncaptured("debug", "minimal,sometimes"), ::testing::ExitedWithCode(1),
              "Unrecognized keyword 'sometimes' for option '-debug'");
}

TEST_F(Instrument, MarkerCountsAreUnsupported) {
  for (const char* name : {"ffunction-marker-count", "floop-marker-count", "fmarker-count"}) {
    const call_result r = run(name, "3");
    EXPECT_EQ(r.status, OPTION_HANDLER_STATUS_WARNING_GIVEN);
    // The warning quotes the option as given, with name, separator and value, for example
    // '-fmarker-count=3'.
    EXPECT_NE(r.diagnostics.find(std::string("#10148: option '-") + name + "=3' not supported"), std::string::npos)
        << r.diagnostics;
  }
}

}  // namespace
