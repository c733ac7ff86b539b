// The preprocessor, include-path, diagnostic, precompiled-header and packing handlers, called
// the way the option loop calls them.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "driver/option_calls.h"
#include "options/options.h"
#include "options/target_settings.h"
#include "support/state.h"

namespace {

// Hands the row found by name to the global `run`. The default separator is 0, for values joined
// directly to the option name as in -DA; the report tests pass '=' or ' ' themselves, because
// there the separator changes the outcome.
call_result run(const char* name, const char* value, char separator = 0) {
  return ::run(row_of(name), value, separator);
}

// Turns the counted pointers into strings, so a failed comparison prints the texts.
std::vector<std::string> items(const argvec& v) {
  std::vector<std::string> out;
  for (uint32_t i = 0; i < v.count; ++i) out.emplace_back(v.items[i]);
  return out;
}

// One option as it stands on the command line; the steps of a case run in order against the same
// state.
struct step {
  const char* row;
  const char* value;
};

class Preproc : public ::testing::Test {
 protected:
  // Called again inside tests wherever a fresh scenario starts. It puts the family back to LLVM,
  // so a classic row must set its family afterwards.
  void SetUp() override {
    g_driver_family = DRIVER_FAMILY_KIND_LLVM;
    opt_reset_defaults();
    g_B_assembler_found = 0;
    g_B_linker_found = 0;
  }
};

// Defines and undefines share one list in command-line order. Undefining __cplusplus is dropped,
// though defining it is kept. In the LLVM family each '$' in a dependency target is doubled, so
// "$$" becomes "$$$$"; the classic family leaves it alone.
TEST_F(Preproc, DefinesUndefinesAndDependencyTargets) {
  struct define_case {
    driver_family_kind family;
    std::vector<step> steps;
    std::vector<std::string> defines, targets;
    // Needs the exact macro name, with or without a value: _HAS_EXCEPTIONS=0 sets it, the longer
    // _HAS_EXCEPTIONS_X does not.
    uint8_t has_exceptions;
  };
  const define_case cases[] = {
      {DRIVER_FAMILY_KIND_LLVM, {{"D", "A=\"x\\y\""}, {"U", "__cplusplus"}, {"U", "Z"}, {"D", "__cplusplus"}},
       {"-DA=\"x\\y\"", "-UZ", "-D__cplusplus"}, {}, 0},
      {DRIVER_FAMILY_KIND_CLASSIC, {{"D", "A=\"x\\y\""}}, {"-DA=\"x\\y\""}, {}, 0},
      {DRIVER_FAMILY_KIND_LLVM, {{"D", "_HAS_EXCEPTIONS=0"}}, {"-D_HAS_EXCEPTIONS=0"}, {}, 1},
      {DRIVER_FAMILY_KIND_LLVM, {{"D", "_HAS_EXCEPTIONS"}}, {"-D_HAS_EXCEPTIONS"}, {}, 1},
      {DRIVER_FAMILY_KIND_LLVM, {{"D", "_HAS_EXCEPTIONS_X"}}, {"-D_HAS_EXCEPTIONS_X"}, {}, 0},
      {DRIVER_FAMILY_KIND_LLVM, {{"MT", "a$b"}, {"MT", "$$"}}, {}, {"a$$b", "$$$$"}, 0},
      {DRIVER_FAMILY_KIND_CLASSIC, {{"MT", "a$b"}}, {}, {"a$b"}, 0},
  };
  for (const define_case& c : cases) {
    SetUp();
    g_driver_family = c.family;
    for (const step& s : c.steps) EXPECT_EQ(run(s.row, s.value).status, OPTION_HANDLER_STATUS_OK);
    SCOPED_TRACE(c.steps[0].value);
    EXPECT_EQ(items(opt_D), c.defines);
    EXPECT_EQ(items(opt_MT), c.targets);
    EXPECT_EQ(g_has_exceptions_defined, c.has_exceptions);
  }
  // The last row was classic; the reset brings back LLVM, where the dollar is doubled for MQ too.
  SetUp();
  run("MQ", "x$");
  EXPECT_EQ(items(opt_MQ), std::vector<std::string>{"x$$"});
}

// The rows ending in '=' store their value with a leading '=', so "isystem=" with /usr/inc and
// "isystem" with =/usr/inc give the same text. Both entries stay: equal directories are not merged
// here.
TEST_F(Preproc, IncludeDirectoriesKeepTheSysrootMarker) {
  run("I=", "inc");
  run("I", "inc");
  run("isystem=", "/usr/inc");
  run("isystem", "=/usr/inc");
  run("iquote=", "q");
  run("idirafter", "d");
  EXPECT_EQ(items(opt_I), (std::vector<std::string>{"=inc", "inc"}));
  EXPECT_EQ(items(opt_isystem), (std::vector<std::string>{"=/usr/inc", "=/usr/inc"}));
  EXPECT_EQ(items(opt_iquote), std::vector<std::string>{"=q"});
  EXPECT_EQ(items(opt_idirafter), std::vector<std::string>{"d"});
}

// Backslashes are turned into slashes before the name is stored. Both spellings set one value, and
// the warning writes both sides with the underscore form, whichever was typed.
TEST_F(Preproc, ProgramNameWarnsWhenOverridden) {
  EXPECT_EQ(run("assure-pname", "a\\b").status, OPTION_HANDLER_STATUS_OK);
  EXPECT_STREQ(opt_assure_pname, "a/b");
  const call_result second = run("assure_pname", "c");
  EXPECT_EQ(second.status, OPTION_HANDLER_STATUS_WARNING_GIVEN);
  EXPECT_NE(second.diagnostics.find("#10122: overriding '-assure_pnamea/b' with '-assure_pnamec'"), std::string::npos)
      << second.diagnostics;
  EXPECT_STREQ(opt_assure_pname, "c");
  // An empty name clears the string but leaves the given flag at 1, so "given" and "has a name"
  // are separate questions.
  run("assure-pname", "");
  EXPECT_EQ(opt_assure_pname, nullptr);
  EXPECT_EQ(opt_assure_pname_given, 1);
}

// A directory ending in "stage" and a single digit also brings in the include directory beside it,
// placed before its own. With two digits, as in stage12, or none, only its own is added.
TEST_F(Preproc, ToolDirectoriesHeadersAndLibraries) {
  struct b_case {
    const char* dir;
    std::vector<std::string> includes;
  };
  const b_case cases[] = {
      {"/x/stage2", {"-isystem", "/x/include", "-isystem", "/x/stage2/include"}},
      {"/x/stage12", {"-isystem", "/x/stage12/include"}},
      {"/x/stage", {"-isystem", "/x/stage/include"}},
  };
  for (const b_case& c : cases) {
    SetUp();
    run("B", c.dir);
    EXPECT_EQ(items(g_B_include_dirs), c.includes) << c.dir;
    // The library entry is a ready linker argument, with -L and the directory in one string.
    EXPECT_EQ(items(g_B_lib_dirs), std::vector<std::string>{std::string("-L") + c.dir});
    EXPECT_EQ(items(opt_B), std::vector<std::string>{c.dir});
    EXPECT_EQ(opt_B_given, 1);
  }
  // The first directory holding a tool wins for the run; /usr/bin holds GNU as and ld.
  SetUp();
  // The search needs the tool names, and the directories must start null, as a directory already
  // found would not be replaced.
  g_assembler_tool = "as";
  g_linker_tool = "ld";
  g_assembler_dir = nullptr;
  g_linker_dir = nullptr;
  run("B", "/nonexistent");
  EXPECT_EQ(g_assembler_dir, nullptr);
  run("B", "/usr/bin");
  // Even where /bin holds the same tools, the earlier directory stays in force.
  run("B", "/bin");
  EXPECT_STREQ(g_assembler_dir, "/usr/bin");
  EXPECT_STREQ(g_linker_dir, "/usr/bin");
  EXPECT_EQ(g_B_assembler_found, 1);
  EXPECT_EQ(g_B_linker_found, 1);
}

// Each word is recorded with a letter for its action: D for disable, E for enable, error and
// warning. An unknown word such as foo is warned about but still recorded. Only 0 is passed on to
// the front-end list here; 10120 is not.
TEST_F(Preproc, DiagnosticLists) {
  const call_result disable = run("diag-disable", "10120,foo,remark");
  EXPECT_EQ(disable.status, OPTION_HANDLER_STATUS_WARNING_GIVEN);
  EXPECT_NE(disable.diagnostics.find("#10034: Unrecognized keyword 'foo' for option '-diag-disable'"),
            std::string::npos)
      << disable.diagnostics;
  // Checks that remark, a known group, was not reported along with foo.
  EXPECT_EQ(disable.diagnostics.find("remark'"), std::string::npos);
  EXPECT_EQ(items(opt_diag_enable_disable), (std::vector<std::string>{"D:10120", "D:foo", "D:remark"}));
  EXPECT_EQ(g_fe_diag_options.count, 0u);

  SetUp();
  run("diag-disable", "0");
  EXPECT_EQ(items(g_fe_diag_options), std::vector<std::string>{"--diag_suppress=0"});

  SetUp();
  // The shortened word draws the unrecognized-keyword warning and yet switches the thread group
  // on.
  const call_result thr = run("diag-enable", "thr");
  EXPECT_NE(thr.diagnostics.find("#10034"), std::string::npos);
  EXPECT_EQ(g_diag_thread, 1);
  run("diag-disable", "thread,port-win");
  EXPECT_EQ(g_diag_thread, 0);
  EXPECT_EQ(g_diag_port_win, 0);

  SetUp();
  // The later severity wins: the number leaves the error list for the warning list. The record of
  // enables keeps both calls, so it holds the same entry twice.
  run("diag-error", "10120");
  run("diag-warning", "10120");
  EXPECT_EQ(opt_diag_error.count, 0u);
  EXPECT_EQ(items(opt_diag_warning), std::vector<std::string>{"10120"});
  EXPECT_EQ(items(opt_diag_enable_disable), (std::vector<std::string>{"E:10120", "E:10120"}));

  SetUp();
  // The two words together set both flags, and the capitals in ALL make no difference.
  run("diag-error", "warn,ALL");
  EXPECT_EQ(opt_Werror, 1);
  EXPECT_EQ(opt_Werror_all, 1);

  SetUp();
  // Both words stay in the option's own list, but only the number reaches the front end.
  run("diag-once", "0,remark");
  EXPECT_EQ(items(opt_diag_once), (std::vector<std::string>{"0", "remark"}));
  EXPECT_EQ(items(g_fe_diag_options), std::vector<std::string>{"--diag_once=0"});
}

TEST_F(Preproc, AmbiguousGroupKeywordEndsTheRun) {
  const int row = row_of("diag-enable");
  // Called directly because the handler exits, and the message has to reach the child's stderr.
  // The dots in the pattern stand for the quote characters.
  EXPECT_EXIT(g_option_table[row].handler("p", row), ::testing::ExitedWithCode(1),
              "argument .p. for option .-diag-enable. is ambiguous");
}

// The top level is 3 for LLVM and 4 for classic. LLVM lowers 5 to 3 with a warning; classic
// accepts 5 silently and stores 4, and warns only for 7. A missing value and an invalid one such
// as "high" both end at level 2.
TEST_F(Preproc, OptimisationReport) {
  struct report_case {
    driver_family_kind family;
    const char* value;
    // The separator is tested because "2" after a space is accepted with a remark, not silently as
    // after '='.
    char separator;
    int32_t level;
    option_handler_status status;
    const char* message;
  };
  const report_case cases[] = {
      {DRIVER_FAMILY_KIND_LLVM, "max", '=', 3, OPTION_HANDLER_STATUS_OK, ""},
      {DRIVER_FAMILY_KIND_LLVM, "5", '=', 3, OPTION_HANDLER_STATUS_WARNING_GIVEN,
       "#10394: value of '5' for '-qopt-report' is greater than the accepted maximum; reverting to level '3'"},
      {DRIVER_FAMILY_KIND_LLVM, "2", ' ', 2, OPTION_HANDLER_STATUS_REMARK_GIVEN, "#10010"},
      {DRIVER_FAMILY_KIND_LLVM, nullptr, 0, 2, OPTION_HANDLER_STATUS_OK, ""},
      {DRIVER_FAMILY_KIND_LLVM, "high", '=', 2, OPTION_HANDLER_STATUS_WARNING_GIVEN,
       "#10128: invalid value 'high' for '-qopt-report='; ignoring"},
      {DRIVER_FAMILY_KIND_CLASSIC, "5", '=', 4, OPTION_HANDLER_STATUS_OK, ""},
      {DRIVER_FAMILY_KIND_CLASSIC, "7", '=', 4, OPTION_HANDLER_STATUS_WARNING_GIVEN, "#10394"},
      {DRIVER_FAMILY_KIND_LLVM, "0", '=', 0, OPTION_HANDLER_STATUS_OK, ""},
  };
  for (const report_case& c : cases) {
    SetUp();
    g_driver_family = c.family;
    const call_result r = run("qopt-report", c.value, c.separator);
    SCOPED_TRACE(c.value != nullptr ? c.value : "(none)");
    EXPECT_EQ(opt_qopt_report, c.level);
    EXPECT_EQ(r.status, c.status);
    // An empty message matches any text, so in those rows the status check is what shows that no
    // warning or remark was given.
    EXPECT_NE(r.diagnostics.find(c.message), std::string::npos) << r.diagnostics;
    // The condition groups as (level not 0, or classic) ? 1 : 0, so only the LLVM row with level 0
    // expects no record.
    EXPECT_EQ(opt_fsave_optimization_record, c.level != 0 || (c.family == DRIVER_FAMILY_KIND_CLASSIC) ? 1 : 0);
  }
  SetUp();
  // A different level given later wins with a warning. The spelling keeps the value too, which
  // lets the message quote the earlier option in full.
  run("qopt-report", "1", '=');
  const call_result again = run("qopt-report", "3", '=');
  EXPECT_NE(again.diagnostics.find("#10121: overriding '-qopt-report=1' with '-qopt-report=3'"), std::string::npos)
      << again.diagnostics;
  EXPECT_STREQ(opt_qopt_report_spelling, "qopt-report=3");
}

// The stream word is matched in any letter case. LLVM also keeps it as the file name, while
// classic leaves the name null. A real file name puts the stdout flag at 255, which differs from
// the 0 set by stderr.
TEST_F(Preproc, ReportFileAndStdout) {
  run("qopt-report-file", "STDOUT");
  EXPECT_EQ(opt_qopt_report_stdout, 1);
  EXPECT_STREQ(opt_qopt_report_file, "STDOUT");
  run("qopt-report-file", "r.txt");
  EXPECT_EQ(opt_qopt_report_stdout, 255);
  EXPECT_STREQ(opt_qopt_report_file, "r.txt");
  SetUp();
  g_driver_family = DRIVER_FAMILY_KIND_CLASSIC;
  run("qopt-report-file", "stderr");
  EXPECT_EQ(opt_qopt_report_stdout, 0);
  EXPECT_EQ(opt_qopt_report_file, nullptr);
  run("qopt-report-stdout", nullptr);
  EXPECT_EQ(opt_qopt_report_stdout, 1);
  EXPECT_EQ(opt_qopt_report_file, nullptr);
}

TEST_F(Preproc, PrecompiledHeaderRequests) {
  EXPECT_EQ(run("pch-create", "a.pch").status, OPTION_HANDLER_STATUS_OK);
  EXPECT_EQ(run("pch-create", "a.pch").status, OPTION_HANDLER_STATUS_OK);
  // Repeating the same request is silent, but changing create to use warns even though the file is
  // the same. The last request stays in force.
  const call_result use = run("pch-use", "a.pch");
  EXPECT_EQ(use.status, OPTION_HANDLER_STATUS_WARNING_GIVEN);
  EXPECT_NE(use.diagnostics.find("#10123: overriding '-pch-create a.pch' with '-pch-use a.pch'"), std::string::npos)
      << use.diagnostics;
  EXPECT_EQ(opt_pch, 2);
  EXPECT_STREQ(opt_pch_file, "a.pch");
  // The buffer holds two strings in a row: the file name, its terminator, then the option name.
  // Copying it as one ordinary string would lose the second.
  EXPECT_STREQ(opt_pch_file + std::strlen(opt_pch_file) + 1, "pch-use");
}

TEST_F(Preproc, StructurePacking) {
  struct pack_case {
    driver_family_kind family;
    const char* row;
    const char* value;
    // The code counts powers of two from 1: 1 gives 1, 2 gives 2, 4 gives 3, 8 gives 4 and 16
    // gives 5. It is 0 when the option was ignored.
    int32_t code;
    // Keeps what was typed, as in Zp2x, where only the leading 2 is read. A refused value is
    // replaced here too: 3 becomes Zp8.
    const char* spelling;
    const char* message;
  };
  const pack_case cases[] = {
      {DRIVER_FAMILY_KIND_LLVM, "Zp", "16", 5, "Zp16", ""},
      {DRIVER_FAMILY_KIND_LLVM, "Zp", "3", 4, "Zp8", "#10127: invalid value '3' for '-Zp'; assuming '8'"},
      {DRIVER_FAMILY_KIND_LLVM, "Zp", "2x", 2, "Zp2x", ""},
      {DRIVER_FAMILY_KIND_LLVM, "Zp", nullptr, 1, "Zp", ""},
      {DRIVER_FAMILY_KIND_LLVM, "fpack-struct", "4", 3, "fpack-struct4", ""},
      {DRIVER_FAMILY_KIND_CLASSIC, "fpack-struct", nullptr, 1, nullptr, ""},
      {DRIVER_FAMILY_KIND_CLASSIC, "fpack-struct", "4", 0, nullptr, "#10006: ignoring unknown option '-fpack-struct4'"},
  };
  for (const pack_case& c : cases) {
    SetUp();
    g_driver_family = c.family;
    const call_result r = run(c.row, c.value);
    SCOPED_TRACE(std::string(c.row) + (c.value != nullptr ? c.value : ""));
    EXPECT_EQ(opt_Zp, c.code);
    if (c.spelling == nullptr) {
      EXPECT_EQ(opt_Zp_spelling, nullptr);
    } else {
      EXPECT_STREQ(opt_Zp_spelling, c.spelling);
    }
    EXPECT_NE(r.diagnostics.find(c.message), std::string::npos) << r.diagnostics;
  }
  SetUp();
  run("Zp", "8");
  // Only a changed packing is reported; giving 1 again right after stays silent.
  const call_result other = run("Zp", "1");
  EXPECT_NE(other.diagnostics.find("#10121: overriding '-Zp8' with '-Zp1'"), std::string::npos) << other.diagnostics;
  EXPECT_EQ(run("Zp", "1").diagnostics, "");
}

TEST_F(Preproc, ProtectParenthesesAndWmost) {
  run("fprotect-parens", nullptr);
  EXPECT_EQ(opt_fprotect_parens, 1);
  run("fno-protect-parens", nullptr);
  EXPECT_EQ(opt_fprotect_parens, 0);
  run("Wmost", nullptr);
  EXPECT_EQ(opt_Wall, 3);
  EXPECT_EQ(g_warning_level, 4);
  // Sets the level by hand at the end, so the 4 left by -Wmost does not carry over into later
  // tests.
  g_warning_level = 5;
}

TEST_F(Preproc, DiagnosticsFileMode) {
  run("diag-file-append", "d.txt");
  EXPECT_EQ(g_diag_file_mode, 2);
  EXPECT_STREQ(opt_diag_file, "d.txt");
  // The append form records a mode of its own, and the name counts as a file, not a directory.
  EXPECT_EQ(opt_diag_file_kind, OUTPUT_NAME_KIND_FILE);
}

// Every pass parses the whole line again after the reset: the lists hold one pass's items only.
TEST_F(Preproc, EachPassStartsFromEmptyLists) {
  for (int pass = 0; pass < 2; ++pass) {
    // Calls the reset itself and not SetUp, so the test depends on it alone to empty the front-end
    // and tool-directory lists as well. Without that, the second round would leave every item
    // twice.
    opt_reset_defaults();
    run("D", "A");
    run("I", "a");
    run("diag-disable", "0");
    run("B", "/usr/bin");
  }
  EXPECT_EQ(items(opt_D), std::vector<std::string>{"-DA"});
  EXPECT_EQ(items(opt_I), std::vector<std::string>{"a"});
  EXPECT_EQ(items(g_fe_diag_options), std::vector<std::string>{"--diag_suppress=0"});
  EXPECT_EQ(items(g_B_include_dirs), (std::vector<std::string>{"-isystem", "/usr/bin/include"}));
}

}  // namespace
