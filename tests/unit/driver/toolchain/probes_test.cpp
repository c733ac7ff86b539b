// Host toolchain probes against the real gcc, ld, gold, ldd and clang-14 of this machine (the
// expected values come from the tools themselves), fake tools for the version-line edge
// cases, the per-pass cache, the probe locale, and the readers over prepared listings.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <regex>
#include <sstream>
#include <string>

#include "driver.h"
#include "driver/test_helpers.h"
#include "options/options.h"
#include "support/run.h"
#include "support/temp.h"
#include "support/text.h"
#include "toolchain/probes.h"
#include "toolchain/setup.h"

namespace {

// Runs the probe functions against the installed tools or against small shell scripts in a scratch
// directory, and compares each answer with what the tool prints itself or with a fixed value.
// Probes share global cache state, so a test sets g_probe_cache_flags to 0 wherever a fresh probe
// is needed, and several clear it again at the end. The listing readers take the path of a
// prepared file; with a null path they fall back on the compiler or its cached listing. Statement
// order matters, since a probe leaves files, flags and globals that the next call reuses.
const auto* g_env = ::testing::AddGlobalTestEnvironment(new driver_env);


// Gives capture group 1 rather than the whole match, so a pattern needs a group around the wanted
// part. No match gives an empty string, which differs from the "(null)" that stands for a failed
// probe, so two failures do not compare as equal.
std::string first_match(const std::string& text, const std::string& re) {
  std::smatch m;
  return std::regex_search(text, m, std::regex(re)) ? m[1].str() : std::string();
}

// The depth is the parenthesis level at which a number counts: in "x 2(y 1.5) 3.1" depth 0 passes
// over 1.5 and gives 3.1, while the gold line at depth 1 gives 2.38 from inside the parentheses. A
// version needs a dot with a digit after it, so "64", "17" and "12." give none. It ends at the
// first character that is neither digit nor dot: "2.17.50.0.6-26.el5" stops before the hyphen.
TEST(probes, version_scan) {
  struct scan_case {
    const char* line;
    int depth;
    const char* expected;
  };
  const scan_case cases[] = {
      {"GNU ld (GNU Binutils for Ubuntu) 2.38", 0, "2.38"},
      {"GNU gold (GNU Binutils for Ubuntu 2.38) 1.16", 1, "2.38"},
      {"GNU ld version 2.17.50.0.6-26.el5", 0, "2.17.50.0.6"},
      {"ld 64 bit", 0, nullptr},
      {"x 2(y 1.5) 3.1", 0, "3.1"},
      {"ldd (Ubuntu GLIBC 2.35-0ubuntu3.1) 2.35", 0, "2.35"},
      {"clang version 17.0.6 (https://example/repo 1.2)", 0, "17.0.6"},
      {"clang version 17 (x)", 0, nullptr},
      {"12.", 0, nullptr},
      {"", 0, nullptr},
  };
  for (const scan_case& c : cases) {
    // Both sides turn a missing version into "(null)", so it stays distinct from an empty one.
    const auto v = hu_scan_version(c.line, c.depth);
    EXPECT_EQ(v ? *v : "(null)", str(c.expected)) << c.line;
  }
}

TEST(probes, linker_versions_from_fake_tools) {
  scratch_dir d;
  struct ld_case {
    const char* first_line;
    const char* version;
    uint8_t gold;
  };
  const ld_case cases[] = {
      {"GNU ld (GNU Binutils for Ubuntu) 2.38", "2.38", 0},
      {"GNU gold (GNU Binutils for Ubuntu 2.38) 1.16", "2.38", 1},
      {"GNU ld version 2.17.50.0.6-26.el5", "2.17.50.0.6", 0},
      {"ld 64 bit", nullptr, 0},
  };
  for (const ld_case& c : cases) {
    // The second output line holds a valid version on purpose. "ld 64 bit" must still give no
    // version, which shows that the search stops after the first line.
    const std::string ld = d.script("ld", std::string("echo '") + c.first_line + "'; echo 9.9.9");
    // Each case rewrites the script under the same path, so an answer cached for the case before
    // would otherwise be returned.
    g_probe_cache_flags = 0;
    // 7 is neither answer, so the check below proves that the probe wrote the flag, even in the
    // case where no version is found.
    g_ld_is_gold = 7;
    EXPECT_EQ(str(hu_ld_version(ld.c_str())), str(c.version)) << c.first_line;
    EXPECT_EQ(g_ld_is_gold, c.gold) << c.first_line;
  }
  // A tool that prints nothing answers no version and keeps going.
  const std::string silent = d.script("silent", "exit 0");
  g_probe_cache_flags = 0;
  EXPECT_EQ(hu_ld_version(silent.c_str()), nullptr);

  // The override answers for a tool that prints nothing, and without a cache reset after the call
  // before it.
  g_ld_version_override = du_strdup("3.0");
  EXPECT_STREQ(hu_ld_version(silent.c_str()), "3.0");
  // The override is still set here, so this shows that the forced version ranks above it.
  g_force_ld_version = 1;
  EXPECT_STREQ(hu_ld_version(silent.c_str()), "2.15.94.0.0");
  g_force_ld_version = 0;
  // The test made this string and frees it; the global outlives the test, so the pointer is
  // cleared too.
  du_free(g_ld_version_override);
  g_ld_version_override = nullptr;
}

TEST(probes, real_linkers_and_c_library) {
  // The expected lines are read before LC_ALL changes further down, so the German locale cannot
  // alter them.
  const std::string ld_line = shell_output("ld --version | head -1");
  const std::string gold_line = shell_output("ld.gold --version | head -1");
  const std::string ldd_line = shell_output("LC_ALL=C ldd --version | head -1");
  g_probe_cache_flags = 0;
  // For ld the version follows the closing parenthesis: ") 2.38" gives 2.38.
  EXPECT_EQ(str(hu_ld_version("ld")), first_match(ld_line, R"(\) ([0-9][0-9.]*))"));
  EXPECT_EQ(g_ld_is_gold, 0);
  g_probe_cache_flags = 0;
  // For gold the number just before the closing parenthesis is wanted: "(GNU Binutils for Ubuntu
  // 2.38) 1.16" gives the binutils version 2.38, not gold's own 1.16.
  EXPECT_EQ(str(hu_ld_version("ld.gold")), first_match(gold_line, R"(([0-9]+\.[0-9.]+)\))"));
  EXPECT_EQ(g_ld_is_gold, 1);
  // The probe locale must not put a locale warning in front of ldd's version line.
  setenv("LC_ALL", "de_DE.UTF-8", 1);
  g_probe_cache_flags = 0;
  // The end anchor skips the package version in parentheses: "ldd (Ubuntu GLIBC 2.35-0ubuntu3.1)
  // 2.35" gives the last number.
  EXPECT_EQ(str(hu_ldd_version("ldd")), first_match(ldd_line, R"(\) ([0-9][0-9.]*)$)"));
  EXPECT_STREQ(getenv("LC_ALL"), "de_DE.UTF-8");
  unsetenv("LC_ALL");
}

// The second argument picks a part: 0 is the whole version, 1 to 3 are major, minor and patch, and
// 4 gives null. A patch number that is absent reads as 0, so "5.1" part 3 gives "0", but "17"
// without a dot is no version at all.
TEST(probes, clang_versions) {
  const std::string line = shell_output("clang-14 -cc1 -version | grep version");
  const std::string whole = first_match(line, R"(version ([0-9]+\.[0-9]+\.[0-9]+))");
  // Stops here when clang-14 is absent or prints another form, and shows the raw line instead of
  // two puzzling mismatches below.
  ASSERT_FALSE(whole.empty()) << line;
  EXPECT_EQ(take(hu_clang_version("clang-14", 0)), whole);
  EXPECT_EQ(take(hu_clang_version("clang-14", 1)), whole.substr(0, whole.find('.')));

  scratch_dir d;
  struct clang_case {
    const char* line;
    int part;
    const char* expected;
  };
  const clang_case cases[] = {
      {"clang version 17.0.6 (https://example/repo)", 0, "17.0.6"},
      {"clang version 17.0.6 (https://example/repo)", 1, "17"},
      {"clang version 17.0.6 (https://example/repo)", 2, "0"},
      {"clang version 17.0.6 (https://example/repo)", 3, "6"},
      {"clang version 17.0.6 (https://example/repo)", 4, nullptr},
      {"clang version 5.1", 3, "0"},
      {"clang version 17 (x)", 0, nullptr},
  };
  for (const clang_case& c : cases) {
    // The version stands on the second line, after "Target:", so the reader has to look past the
    // first. The script changes under one path without a cache reset, so the test also needs clang
    // to be asked again when its answer changes.
    const std::string clang =
        d.script("clang", std::string("echo 'Target: x86'; echo '") + c.line + "'");
    EXPECT_EQ(take(hu_clang_version(clang.c_str(), c.part)), str(c.expected))
        << c.line << " part " << c.part;
  }
  // The output is well formed but the exit status is 1; the status decides and the text is
  // dropped.
  const std::string failing = d.script("clang-fail", "echo 'clang version 1.2.3'; exit 1");
  EXPECT_EQ(hu_clang_version(failing.c_str(), 0), nullptr);
}

// The wrapper adds a line to the count file at each start, so the line count is the number of
// compiler runs. A compiler costs two runs per pass, one for its "-v" listing and one for its
// search directories. The count goes 2 for gcc, 4 with the second compiler, and 6 after the reset,
// when gcc is probed again.
TEST(probes, one_probe_per_pass_and_compiler) {
  scratch_dir d;
  const std::string count = d.path + "/count";
  const std::string gcc = d.script("gcc", "echo run >> " + count + "; exec gcc \"$@\"");
  g_probe_cache_flags = 0;
  const std::string first = hu_gcc_dashv_file(gcc.c_str(), WORD_SIZE_KIND_64);
  hu_gcc_dashv_file(gcc.c_str(), WORD_SIZE_KIND_64);
  // The configured target is read from the "-v" listing that the calls above already fetched, so
  // it starts nothing.
  char* target = hu_gcc_configured_target(gcc.c_str(), nullptr, WORD_SIZE_KIND_64);
  du_free(target);
  hu_gcc_search_dirs_file(gcc.c_str(), nullptr, 0, WORD_SIZE_KIND_64);
  hu_gcc_search_dirs_file(gcc.c_str(), nullptr, 0, WORD_SIZE_KIND_64);
  // Five calls, two runs.
  EXPECT_EQ(shell_output("wc -l < " + count), "2");
  // Another compiler of the same pass is asked for itself, once, and answers for itself.
  const std::string other = d.script(
      "other", "echo run >> " + count +
                   "; gcc \"$@\" 2>&1 | sed 's/gcc version [0-9][0-9.]*/gcc version 9.3.0/'");
  // The sed filter gives this compiler a version of its own, so an answer taken from gcc's listing
  // would show. Asking for gcc in between and then for this one again proves that switching
  // compilers neither mixes nor drops their entries; the three calls add one run, for a count of
  // 3.
  EXPECT_EQ(take(hu_gcc_version_string(other.c_str(), nullptr, WORD_SIZE_KIND_64)), "9.3.0");
  EXPECT_EQ(take(hu_gcc_version_string(gcc.c_str(), nullptr, WORD_SIZE_KIND_64)),
            shell_output("gcc -dumpfullversion"));
  EXPECT_EQ(take(hu_gcc_version_string(other.c_str(), nullptr, WORD_SIZE_KIND_64)), "9.3.0");
  // This reader needs the search directories, a second listing, which makes the fourth run; the
  // repeated call below adds none.
  EXPECT_NE(hu_gcc_library_dirs(other.c_str(), nullptr, nullptr, WORD_SIZE_KIND_64, 0), nullptr);
  hu_gcc_library_dirs(other.c_str(), nullptr, nullptr, WORD_SIZE_KIND_64, 0);
  EXPECT_EQ(shell_output("wc -l < " + count), "4");
  // The pass reset clears the flags: the next pass probes again, with a new file.
  g_probe_cache_flags = 0;
  const std::string second = hu_gcc_dashv_file(gcc.c_str(), WORD_SIZE_KIND_64);
  hu_gcc_search_dirs_file(gcc.c_str(), nullptr, 0, WORD_SIZE_KIND_64);
  EXPECT_EQ(shell_output("wc -l < " + count), "6");
  EXPECT_NE(first, second);
}

TEST(probes, probe_locale_and_echo) {
  scratch_dir d;
  // The shell form ${X-unset} prints "unset" for a variable that does not exist but nothing for an
  // empty one, so the two can be told apart.
  const std::string env_tool =
      d.script("env-tool", "echo \"LANG=${LANG-unset} LANGUAGE=${LANGUAGE-unset} LC_ALL=$LC_ALL\"");
  const std::string out = d.path + "/out";
  setenv("LANG", "de_DE.UTF-8", 1);
  unsetenv("LANGUAGE");
  setenv("LC_ALL", "de_DE.UTF-8", 1);
  const echo_mode_kind saved = g_echo_mode;
  g_echo_mode = ECHO_MODE_KIND_ECHO;  // as under "-###": the probe still runs, silently
  testing::internal::CaptureStderr();
  EXPECT_EQ(hu_run_probe(env_tool.c_str(), nullptr, out.c_str()), 0);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(g_echo_mode, ECHO_MODE_KIND_ECHO);
  g_echo_mode = saved;
  const std::string line = shell_output("cat " + out);
  EXPECT_NE(line.find("LANG=en_US.UTF-8 LANGUAGE=unset LC_ALL="), std::string::npos) << line;
  // LC_ALL is printed last, so the text after the last "=" is its value.
  const std::string lc_all = line.substr(line.rfind('=') + 1);
  EXPECT_TRUE(lc_all == "en_US" || lc_all == "C") << lc_all;
  EXPECT_STREQ(getenv("LANG"), "de_DE.UTF-8");
  EXPECT_STREQ(getenv("LC_ALL"), "de_DE.UTF-8");
  // A variable that was unset before the probe must be unset again afterwards, not set to an empty
  // string.
  EXPECT_EQ(getenv("LANGUAGE"), nullptr);

  // A variable unset since an earlier probe stays unset after the next one.
  unsetenv("LANG");
  // A value remembered from the first probe, de_DE.UTF-8, would bring LANG back here if the probe
  // did not save the environment afresh each time.
  hu_run_probe(env_tool.c_str(), nullptr, out.c_str());
  EXPECT_EQ(getenv("LANG"), nullptr);
  unsetenv("LC_ALL");
}

TEST(probes, real_gcc_readers) {
  g_probe_cache_flags = 0;
  // The pattern takes the rest of the "install:" line without its final slash, the form in which
  // the reader returns it.
  const std::string install =
      first_match(shell_output("gcc -m64 --print-search-dirs"), R"(install: (.*)/\n)");
  EXPECT_EQ(take(hu_gcc_install_dir("gcc", nullptr, nullptr, WORD_SIZE_KIND_64, 0)), install);
  const std::string libs = first_match(shell_output("gcc -m64 --print-search-dirs"), R"(libraries: (.*))");
  std::string expected_libs = libs;
  // The reader drops one slash at the very end of the list; directories before the last keep
  // theirs, so the expected value is trimmed the same way.
  if (!expected_libs.empty() && expected_libs.back() == '/') expected_libs.pop_back();
  EXPECT_EQ(str(hu_gcc_library_dirs("gcc", nullptr, nullptr, WORD_SIZE_KIND_64, 0)), expected_libs);
  EXPECT_EQ(take(hu_gcc_configured_target("gcc", nullptr, WORD_SIZE_KIND_64)),
            shell_output("gcc -dumpmachine"));
  EXPECT_EQ(take(hu_gcc_version_string("gcc", nullptr, WORD_SIZE_KIND_64)),
            shell_output("gcc -dumpfullversion"));
  // The last argument is the fallback name, returned when gcc was configured without "--with-ld=".
  EXPECT_EQ(take(hu_gcc_configured_ld("gcc", nullptr, WORD_SIZE_KIND_64, "ld")), "ld");
  EXPECT_EQ(hu_gcc_target_os("gcc", nullptr, WORD_SIZE_KIND_64), g_target_os_kind);

  const std::string includes = take(hu_gcc_include_search_list("gcc", WORD_SIZE_KIND_64));
  EXPECT_NE(includes.find("/usr/include"), std::string::npos) << includes;
  // gcc indents each directory of its include listing with a blank; none of these may reach the
  // joined list.
  EXPECT_EQ(includes.find(' '), std::string::npos) << includes;

  const std::string libgcc = shell_output("gcc -m64 -print-libgcc-file-name");
  EXPECT_EQ(str(hu_libgcc_dir("gcc", nullptr, WORD_SIZE_KIND_64, 0)),
            libgcc.substr(0, libgcc.rfind('/')));
  char* crt = hu_find_gcc_library_dir("gcc", nullptr, "crt1.o", nullptr, WORD_SIZE_KIND_64, 0);
  // Has to stop the test on null, since the next line builds a std::string from the pointer.
  ASSERT_NE(crt, nullptr);
  EXPECT_EQ(access((std::string(crt) + "/crt1.o").c_str(), R_OK), 0);
  du_free(crt);
  const std::string ld =
      take(hu_find_in_gcc_program_dirs("gcc", nullptr, nullptr, WORD_SIZE_KIND_64, 0, "ld"));
  // A tool found in gcc's program directories comes back as a path, otherwise the bare name comes
  // back unchanged. Which one applies to ld depends on the host, so both are accepted.
  EXPECT_TRUE(ld == "ld" || access(ld.c_str(), R_OK) == 0) << ld;
  EXPECT_EQ(take(hu_find_in_gcc_program_dirs("gcc", nullptr, nullptr, WORD_SIZE_KIND_64, 0,
                                             "no-such-tool")),
            "no-such-tool");

  char* line = nullptr;
  argvec items{};
  av_push(&items, "-m64", INPUT_KIND_DRIVER_OPTION);
  // The test creates no x.o; its name only has to turn up in the answer, which shows that the
  // extra items reached gcc's command line.
  av_push(&items, "x.o", INPUT_KIND_OBJECT);
  const std::string answer = take(hu_gcc_dashv_query("gcc", &items, "collect2", &line));
  av_free(&items);
  EXPECT_NE(answer.find("x.o"), std::string::npos) << answer;
  // The caller owns this line and frees it below. The null check comes first because the checks
  // after it build strings from it.
  ASSERT_NE(line, nullptr);
  EXPECT_EQ(std::string(line).back(), '\n');
  EXPECT_EQ(std::string(line).find('\\'), std::string::npos);
  du_free(line);
  // Other tests use the same compiler name "gcc" with prepared listings, so cached answers must
  // not outlive this one.
  g_probe_cache_flags = 0;
}

TEST(probes, prepared_listings) {
  scratch_dir d;
  // Repeated keys pin down which line wins: "Installation:" after "install:" gives /second, but of
  // the two "includes:" lines the first counts.
  const std::string listing = d.write(
      "cache",
      "install: /first/\n"
      "Installation: /second/\n"
      "programs: =/p1/:/p2\n"
      "libraries: =/usr/lib/gcc/x86_64-linux-gnu/11/:/lib/\n"
      "includes: /i1:/i2\n"
      "includes: /later\n"
      "dynamic-library: /d1:/d2/\n"
      "Target: x86_64-unknown-freebsd13.0\n"
      "Configured with: ../configure --target=x86_64-f --with-ld=/f/ld --with-as=/f/as\n"
      "gcc version 11.4.0 (Ubuntu 11.4.0-1ubuntu1~22.04)\n");
  g_probe_cache_flags = 0;
  // The prepared "-###" part answers: the compiler named is never started.
  const char* gcc = "/no/such/gcc";
  // The "--target=" flag of the configure line outranks the "Target:" line.
  EXPECT_EQ(take(hu_gcc_configured_target(gcc, listing.c_str(), WORD_SIZE_KIND_64)), "x86_64-f");
  EXPECT_EQ(take(hu_gcc_configured_ld(gcc, listing.c_str(), WORD_SIZE_KIND_64, "ld")), "/f/ld");
  EXPECT_EQ(take(hu_gcc_configured_as(gcc, listing.c_str(), WORD_SIZE_KIND_64, "as")), "/f/as");
  // The system comes from the "Target:" line here, since x86_64-f, the configured target, does not
  // name FreeBSD.
  EXPECT_EQ(hu_gcc_target_os(gcc, listing.c_str(), WORD_SIZE_KIND_64), TARGET_OS_KIND_FREEBSD);
  // No cache entry under this name means that no "-v" probe was recorded for it.
  EXPECT_EQ(g_probe_dashv_file.count(gcc), 0u);
  EXPECT_EQ(take(hu_gcc_install_dir("gcc", listing.c_str(), nullptr, WORD_SIZE_KIND_64, 0)),
            "/second");
  // The leading "=" stays, and of the slashes only the one at the very end goes.
  EXPECT_STREQ(hu_gcc_library_dirs("gcc", listing.c_str(), nullptr, WORD_SIZE_KIND_64, 0),
               "=/usr/lib/gcc/x86_64-linux-gnu/11/:/lib");
  EXPECT_STREQ(hu_gcc_program_dirs("gcc", listing.c_str(), nullptr, WORD_SIZE_KIND_64, 0),
               "=/p1/:/p2");
  EXPECT_EQ(take(hu_gnu_header_dirs("gcc", listing.c_str(), WORD_SIZE_KIND_64)), "/i1:/i2");
  EXPECT_EQ(take(hu_gcc_version_string("gcc", listing.c_str(), WORD_SIZE_KIND_64)), "11.4.0");
  // This list has its own store, which keeps its first answer across calls. It is emptied before
  // the check so that no earlier answer shows, and again afterwards so that /d1:/d2 does not reach
  // other tests.
  g_probe_dynamic_library_dirs.clear();
  EXPECT_STREQ(hu_dynamic_library_dirs("gcc", listing.c_str(), WORD_SIZE_KIND_64), "/d1:/d2");
  // Kept for the run: a later call with another file answers the same.
  EXPECT_STREQ(hu_dynamic_library_dirs("gcc", "/no/such/file", WORD_SIZE_KIND_64), "/d1:/d2");
  g_probe_dynamic_library_dirs.clear();
  g_probe_cache_flags = 0;
}

// For each listed directory the variant for the word size is tried before the directory itself:
// "32" below it for 32-bit, a sibling lib64 for 64-bit, a sibling libx32 for the x32 model, and no
// variant for word size 0.
TEST(probes, library_dir_word_size_variants) {
  scratch_dir d;
  const std::string& t = d.path;
  shell_output("mkdir -p " + t + "/a/b/32 " + t + "/a/lib64 " + t + "/a/libx32 " + t + "/up/x " + t +
     "/lib64");
  // f.o lies in all four places below a, so the order of the search alone decides. g.o exists just
  // in the plain directory and tests the fallback; h.o exists just beside the parent of the second
  // entry.
  shell_output("touch " + t + "/a/b/32/f.o " + t + "/a/b/f.o " + t + "/a/lib64/f.o " + t +
     "/a/libx32/f.o " + t + "/a/b/g.o " + t + "/lib64/h.o");
  // The second entry ends in "..", so its last component cannot simply be swapped for lib64:
  // up/x/lib64 would be wrong. The answer appends "/../lib64" instead, giving up/x/../../lib64,
  // which is the top lib64.
  const std::string listing =
      d.write("cache", "libraries: =" + t + "/a/b/:" + t + "/up/x/..\n");
  struct dir_case {
    int word_size;  // a word_size_kind, or 0 for none
    data_model_kind data_model;
    const char* name;
    std::string expected;
  };
  // With a file name the plain directory comes back as listed, slash included (a/b/); with a null
  // name the directory itself is sought and the slash is gone (a/b).
  const dir_case cases[] = {
      {WORD_SIZE_KIND_32, DATA_MODEL_KIND_NONE, "f.o", t + "/a/b/32"},
      {WORD_SIZE_KIND_64, DATA_MODEL_KIND_NONE, "f.o", t + "/a/lib64"},
      {WORD_SIZE_KIND_64, DATA_MODEL_KIND_X32, "f.o", t + "/a/libx32"},
      {0, DATA_MODEL_KIND_NONE, "f.o", t + "/a/b/"},
      {WORD_SIZE_KIND_64, DATA_MODEL_KIND_NONE, "g.o", t + "/a/b/"},
      {WORD_SIZE_KIND_64, DATA_MODEL_KIND_NONE, "none.o", "(null)"},
      {WORD_SIZE_KIND_64, DATA_MODEL_KIND_NONE, "h.o", t + "/up/x/../../lib64"},
      {WORD_SIZE_KIND_64, DATA_MODEL_KIND_NONE, nullptr, t + "/a/lib64"},
      {0, DATA_MODEL_KIND_NONE, nullptr, t + "/a/b"},
  };
  for (const dir_case& c : cases) {
    g_probe_cache_flags = 0;
    EXPECT_EQ(take(hu_find_gcc_library_dir("gcc", listing.c_str(), c.name, nullptr, c.word_size,
                                           c.data_model)),
              c.expected)
        << str(c.name) << " " << c.word_size << " " << c.data_model;
  }
  g_probe_cache_flags = 0;
}

TEST(probes, configure_flags_and_target_os) {
  scratch_dir d;
  struct os_case {
    const char* target;
    int expected;
    bool warns;
  };
  const os_case cases[] = {{"x86_64-unknown-freebsd13.0", TARGET_OS_KIND_FREEBSD, false},
                           {"aarch64-linux-android", TARGET_OS_KIND_SVR4, true},
                           {"x86_64-linux-gnu", TARGET_OS_KIND_SVR4, false}};
  for (const os_case& c : cases) {
    // The last "Target:" line names FreeBSD in all three listings, yet two cases expect SVR4, so
    // the first such line must decide the system.
    const std::string listing = d.write(
        "dashv", std::string("Target: ") + c.target +
                     "\nConfigured with: ../src/configure -v --prefix=" + d.path +
                     "/usr --with-gxx-include-dir=/usr/include/c++/kvc-none --target=x86_64-a "
                     "--target=x86_64-z\nagain --target=x86_64-b\nTarget: x86_64-unknown-freebsd\n");
    // Fills the cache by hand. The map names the listing for "gcc" and the flag marks it as
    // present; both are needed for a null listing path to read this file.
    g_probe_dashv_file = {{"gcc", listing}};
    g_probe_cache_flags = PROBE_CACHE_DASHV_FILE;
    // Each case starts from SVR4, so the FreeBSD result of the first cannot carry over.
    g_target_os_kind = TARGET_OS_KIND_SVR4;
    testing::internal::CaptureStderr();
    EXPECT_EQ(hu_gcc_target_os("gcc", nullptr, WORD_SIZE_KIND_64), c.expected) << c.target;
    const std::string err = testing::internal::GetCapturedStderr();
    // Compares two booleans, so a warning that is missing and one that is not expected both fail.
    EXPECT_EQ(err.find("#10434: Android* target is not supported") != std::string::npos, c.warns)
        << err;
  }
  // The first flag of a line, the last line that has one.
  EXPECT_EQ(take(hu_gcc_configured_target("gcc", nullptr, WORD_SIZE_KIND_64)), "x86_64-b");
  EXPECT_EQ(take(hu_gcc_configured_ld("gcc", nullptr, WORD_SIZE_KIND_64, "ld")), "ld");
  EXPECT_EQ(take(hu_gcc_configured_as("gcc", nullptr, WORD_SIZE_KIND_64, nullptr)), "(null)");
  // The prefix and the directory are joined without a separator: <prefix>/usr/include/...
  EXPECT_EQ(take(hu_gcc_cxx_include_dir("gcc", nullptr, nullptr, WORD_SIZE_KIND_64)), "(null)");
  shell_output("mkdir -p " + d.path + "/usr/usr/include/c++/kvc-none");
  EXPECT_EQ(take(hu_gcc_cxx_include_dir("gcc", nullptr, nullptr, WORD_SIZE_KIND_64)),
            d.path + "/usr/usr/include/c++/kvc-none");
  g_probe_cache_flags = 0;
}

TEST(probes, existing_dirs_and_compare) {
  // Missing directories and the quoted empty entry are dropped and the order is kept. When nothing
  // is left the answer is null, not an empty string.
  EXPECT_EQ(take(hu_existing_dirs("/:/no/such/dir:\"\":/tmp")), "/:/tmp");
  EXPECT_EQ(hu_existing_dirs(nullptr), nullptr);
  EXPECT_EQ(hu_existing_dirs("/no/such"), nullptr);

  scratch_dir d;
  const std::string a = d.write("a", "same\n");
  const std::string b = d.write("b", "same\n");
  const std::string c = d.write("c", "other\n");
  // A null name means there is nothing to compare and counts as equal.
  EXPECT_EQ(hu_compare_outputs(nullptr, b.c_str(), 1), 0);
  EXPECT_EQ(hu_compare_outputs(a.c_str(), b.c_str(), 2), 0);
  // Both files go on the temporary list so that the checks below can see a mismatch take them off
  // again.
  av_push(&g_temp_files, du_strdup(a.c_str()), INPUT_KIND_OTHER_FILE);
  av_push(&g_temp_files, du_strdup(c.c_str()), INPUT_KIND_OTHER_FILE);
  testing::internal::CaptureStderr();
  testing::internal::CaptureStdout();
  EXPECT_NE(hu_compare_outputs(a.c_str(), c.c_str(), 1), 0);
  testing::internal::GetCapturedStdout();
  EXPECT_NE(testing::internal::GetCapturedStderr().find("#10284"), std::string::npos);
  EXPECT_TRUE(av_lacks(&g_temp_files, a.c_str()));
  EXPECT_TRUE(av_lacks(&g_temp_files, c.c_str()));
  testing::internal::CaptureStderr();
  // A file that is missing has its own message, #10286, apart from #10284 for files that differ.
  EXPECT_EQ(hu_compare_outputs(a.c_str(), (d.path + "/missing").c_str(), 1), 1);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("#10286"), std::string::npos);
  // An unknown compare type ends the process, so this runs in a child process and the test program
  // goes on.
  EXPECT_EXIT(hu_compare_outputs(a.c_str(), b.c_str(), 3), ::testing::ExitedWithCode(1),
              "self check compare type not recognized");
}

}  // namespace
