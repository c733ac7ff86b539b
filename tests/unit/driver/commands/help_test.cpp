// The help text: the table against the listing in data/help_table.txt (keys in table order, rows
// per category, word-size and platform fields), the rows whose text is fixed, the column rule,
// the word-size and platform filters, the category order and a row number past the table.
#include "commands/help.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "driver/test_helpers.h"
#include "options/options.h"

namespace {

// Registered during static initialisation, before the runner starts, so driver_env is set up once
// ahead of the tests. The framework takes ownership of the pointer and it must not be deleted
// here.
const auto* g_env = ::testing::AddGlobalTestEnvironment(new driver_env);

// The listing: keys by category, counts by category, and the conditions by field.
struct listing {
  std::vector<std::string> keys;                       // table order
  std::map<uint32_t, uint32_t> counts;                 // category bit -> rows
  std::map<std::string, uint32_t> arch, shown, hidden;  // key -> field
};

// Each line that is neither blank nor a '#' comment is a kind, a value and then either one number
// or a run of keys. A "count" line fills counts; the other kinds add each remaining word to the
// container of that name.
listing read_listing() {
  const std::string file = __FILE__;
  // The path is built from this source file's own location, so the data directory must stay beside
  // it.
  std::ifstream in(file.substr(0, file.rfind('/')) + "/data/help_table.txt");
  // A fatal assertion cannot be used in a function that returns a value. An unreadable file
  // therefore yields an empty listing, and the caller stops at its key count check.
  EXPECT_TRUE(in.good());
  listing l;
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream words(line);
    std::string kind, value;
    words >> kind >> value;
    if (kind == "count") {
      uint32_t rows = 0;
      words >> rows;
      // Base 0 lets the category be written in hex or decimal. A category listed twice keeps the
      // later count.
      l.counts[std::stoul(value, nullptr, 0)] = rows;
      continue;
    }
    // The value on these lines ends in one separator character, which is cut off before the
    // conversion.
    const uint32_t field = std::stoul(value.substr(0, value.size() - 1), nullptr, 0);
    for (std::string key; words >> key;) {
      if (kind == "keys") l.keys.push_back(key);
      if (kind == "arch") l.arch[key] = field;
      if (kind == "shown") l.shown[key] = field;
      if (kind == "hidden") l.hidden[key] = field;
    }
  }
  return l;
}

// A final newline adds no empty last element, while blank lines inside the text are kept. Empty
// text gives an empty vector, so callers that index the result need some output.
std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

class HelpText : public ::testing::Test {
 protected:
  // Help printing is steered by globals shared across the whole test binary, so each test starts
  // from no platform bits and every category enabled.
  void SetUp() override {
    g_platform_mask = 0;
    g_help_categories = 0xFFFFFFFFu;
  }
  void TearDown() override {
    g_platform_mask = 0;
    g_help_categories = 0;
  }

  // What one category prints for an architecture index (1 32-bit, 2 64-bit).
  static std::string section(uint32_t category, int32_t arch_index = 2) {
    g_help_arch_index = arch_index;
    ::testing::internal::CaptureStdout();
    EXPECT_EQ(td_print_help_section(category), 0);
    return ::testing::internal::GetCapturedStdout();
  }
  // Goes through the full printer, which takes its categories from the global and the architecture
  // index as an argument. The category setting stays in force until TearDown.
  static std::string whole(uint32_t categories, int32_t arch_index = 2) {
    g_help_categories = categories;
    ::testing::internal::CaptureStdout();
    td_print_help(arch_index);
    return ::testing::internal::GetCapturedStdout();
  }
};

// Returns a pointer into the table itself, which lets callers derive the row index by subtraction.
// An unknown key records a failure and yields row 0, so the caller can still dereference the
// result.
const help_row* row_named(const std::string& key) {
  for (uint32_t i = 0; i < g_help_count; ++i)
    if (key == g_help_table[i].id_name) return &g_help_table[i];
  ADD_FAILURE() << "no help row " << key;
  return &g_help_table[0];
}

TEST_F(HelpText, TableFollowsTheListing) {
  const listing l = read_listing();
  // Both sizes are fatal checks because the loop below indexes l.keys by table row. Adding or
  // removing a row means changing 382 here and the row numbers in RowPastTheTable.
  ASSERT_EQ(g_help_count, 382u);
  ASSERT_EQ(l.keys.size(), 382u);
  for (uint32_t i = 0; i < g_help_count; ++i) EXPECT_EQ(g_help_table[i].id_name, l.keys[i]) << "row " << i;

  ASSERT_EQ(l.counts.size(), 24u);
  for (const auto& [category, rows] : l.counts) {
    uint32_t n = 0;
    for (uint32_t i = 0; i < g_help_count; ++i) n += g_help_table[i].category == category;
    EXPECT_EQ(n, rows) << std::hex << "category 0x" << category;
  }

  // Every row the listing names carries its field; every other row shows for both word sizes
  // on every platform.
  for (uint32_t i = 0; i < g_help_count; ++i) {
    const help_row& r = g_help_table[i];
    // Looks the row up in one of the listing's maps and falls back to the given value when the row
    // is not named there.
    const auto field = [&](const std::map<std::string, uint32_t>& m, uint32_t other) {
      const auto it = m.find(r.id_name);
      return it != m.end() ? it->second : other;
    };
    // A row without an arch entry must have bits 1 and 2 set: 3 is exactly those two, and 11 adds
    // bit 8.
    if (l.arch.count(r.id_name) != 0)
      EXPECT_EQ(r.arch_mask, l.arch.at(r.id_name)) << r.id_name;
    else
      EXPECT_TRUE(r.arch_mask == 11 || r.arch_mask == 3) << r.id_name;
    EXPECT_EQ(r.shown_if, field(l.shown, 0)) << r.id_name;
    EXPECT_EQ(r.hidden_if, field(l.hidden, 0)) << r.id_name;
  }
  // The loop above starts from table rows, so a listed key that matches no row would go unnoticed
  // there. The total of 42 entries pins the listing's size as well; a key under two kinds counts
  // twice.
  EXPECT_EQ(l.arch.size() + l.shown.size() + l.hidden.size(), 13u + 12u + 17u);
}

TEST_F(HelpText, TellingRowsByteForByte) {
  struct telling {
    const char* key;
    const char* option;
    const char* text;
  };
  const telling rows[] = {
      {"help_option_O2", "-O2", "          optimize for maximum speed (DEFAULT)"},
      {"help_option_multiple_processes", "-multiple-processes[=<n>]",
       "          create multiple processes that can be used to compile large numbers\n"
       "          of source files at the same time"},
      {"help_help_title_linux", "", "-help [category] print full or category help message"},
      {"help_help_list", "",
       "Valid categories include\n       advanced - Advanced Optimizations\n       codegen - Code Generation\n"
       "       compatibility - Compatibility\n       component - Component Control\n       data - Data\n"
       "       deprecated - Deprecated Options\n       diagnostics - Compiler Diagnostics\n"
       "       float - Floating Point\n       help - Help\n       inline - Inlining\n"
       "       ipo - Interprocedural Optimization (IPO)\n       language - Language\n"
       "       link - Linking/Linker\n       misc - Miscellaneous\n       opt - Optimization\n"
       "       output - Output\n       pgo - Profile Guided Optimization (PGO)\n"
       "       preproc - Preprocessor\n       reports - Optimization Reports"},
      {"help_help_list_openmp", "", "       openmp - OpenMP and Parallel Processing"},
      {"help_linker_all", "", "-L<dir>\n-T<arg>\n-h<arg>\n-u<arg>\n-z<arg>\n-i\n-r\n-s\n-N\n-Bsymbolic"},
      {"help_linker_linux", "", "-Bdynamic\n-Bstatic"},
  };
  for (const telling& t : rows) {
    // The row's distance from the start of the table is the number td_help_text expects, so one
    // lookup serves both the stored fields and the fetched text.
    const help_row* r = row_named(t.key);
    EXPECT_EQ(r->arch_mask, 11u) << t.key;
    EXPECT_STREQ(r->option_text, t.option) << t.key;
    EXPECT_STREQ(r->default_text, t.text) << t.key;
    // The invalid catalogue gives the default text.
    EXPECT_EQ(take(td_help_text(static_cast<uint32_t>(r - g_help_table))), t.text) << t.key;
  }
}

// Title rows: the title and a '-' line as long as itself, each category's first row.
TEST_F(HelpText, TitlesAreUnderlined) {
  uint32_t titles = 0;
  for (uint32_t i = 0; i < g_help_count; ++i) {
    const std::string key = g_help_table[i].id_name;
    // The length test must come first: for a shorter key, size() - 6 would wrap round and compare
    // would throw.
    if (key.size() < 6 || key.compare(key.size() - 6, 6, "_title") != 0) continue;
    ++titles;
    const std::vector<std::string> lines = lines_of(g_help_table[i].default_text);
    ASSERT_EQ(lines.size(), 2u) << key;
    EXPECT_EQ(lines[1], std::string(lines[0].size(), '-')) << key;
    // For row 0 the first operand ends the evaluation, so the row before the table is never read.
    EXPECT_TRUE(i == 0 || g_help_table[i - 1].category != g_help_table[i].category) << key;
  }
  // Keeps the loop from passing without having found a title. The listing has 24 categories, so at
  // least four of them have no title row.
  EXPECT_EQ(titles, 20u);
}

TEST_F(HelpText, ColumnRule) {
  // Descriptions are stored with a ten-space indent, and a short option takes the place of its
  // first characters. "-O1" is followed by seven spaces and "-msse4.1" by two, so both
  // descriptions start after ten characters. The newline before each searched text ties it to the
  // start of a line.
  const std::string optimization = section(0x2000);
  // Three characters: the description keeps its column on the option's line.
  EXPECT_NE(optimization.find("\n-O1       optimize for maximum speed, but disable some optimizations which\n"
                              "          increase code size for a small speed benefit\n"),
            std::string::npos);
  EXPECT_NE(optimization.find("\n-O2       optimize for maximum speed (DEFAULT)\n"), std::string::npos);
  // Nine or more characters: the option alone, then the whole indented description.
  EXPECT_NE(optimization.find("\n-fno-builtin\n          disable inline expansion of intrinsic functions\n"),
            std::string::npos);
  // Eight characters still fit; nine do not.
  EXPECT_NE(section(0x2).find("\n-msse4.1  generate code for processors with SSE4.1\n"), std::string::npos);
  // Nine characters would leave a single space before the description, and this option already
  // moves to a line of its own.
  EXPECT_NE(section(0x20).find("\n-Wremarks\n          enable all remarks\n"), std::string::npos);
  EXPECT_NE(section(0x800).find("\n-multiple-processes[=<n>]\n          create multiple processes that can be "
                                "used to compile large numbers\n          of source files at the same time\n"),
            std::string::npos);
}

TEST_F(HelpText, WordSizeRows) {
  struct word_case {
    uint32_t category;
    const char* line;
    bool on32;
    bool on64;
  };
  // The same option can have one row per word size, as -pc64 does with two different descriptions.
  // Options too long for the column are matched by their own line alone.
  const word_case cases[] = {
      {0x2, "-mkv32    generate code for the plain 32-bit instruction set", true, false},
      {0x40, "-pc64     set internal FPU precision to 53-bit significand", true, false},
      {0x40, "-pc64     set internal FPU precision to 53-bit significand for x87 code", false, true},
      {0x10, "-mcmodel=<size>", false, true},
      {0x800, "-watch=offload-cmd", false, true},
      {0x2, "-m64      generate code for 64-bit targets", true, true},
  };
  for (const word_case& c : cases) {
    // The closing newline matters: the 32-bit -pc64 line is the beginning of the 64-bit one, and
    // without it the search would find the shorter text in both outputs.
    const std::string line = "\n" + std::string(c.line) + "\n";
    EXPECT_EQ(section(c.category, 1).find(line) != std::string::npos, c.on32) << c.line;
    EXPECT_EQ(section(c.category, 2).find(line) != std::string::npos, c.on64) << c.line;
  }
}

TEST_F(HelpText, PlatformMatch) {
  struct platform_case {
    uint32_t mask;
    uint32_t shown_if;
    uint32_t hidden_if;
    bool match;
  };
  // An empty shown_if accepts any mask; otherwise one shared bit is enough, as 0x81 against 0x1
  // shows. One shared bit with hidden_if rejects the row even when shown_if matches, as in 0x80
  // against 0x80 and 0xa0.
  const platform_case cases[] = {
      {0x0, 0x0, 0x0, true},    {0x80, 0x0, 0x0, true},   {0x0, 0x80, 0x0, false},
      {0x80, 0x80, 0x0, true},  {0x1, 0x2, 0x0, false},   {0x10, 0x0, 0x30, false},
      {0x20, 0x0, 0x30, false}, {0x40, 0x0, 0x30, true},  {0x80, 0x80, 0xa0, false},
      {0x81, 0x1, 0x20, true},
      // A bit outside the platform bits counts for nothing.
      {0x4, 0x4, 0x0, false},
  };
  for (const platform_case& c : cases) {
    g_platform_mask = c.mask;
    EXPECT_EQ(td_help_platform_match(c.shown_if, c.hidden_if), c.match)
        << std::hex << c.mask << " " << c.shown_if << " " << c.hidden_if;
  }
}

TEST_F(HelpText, HiddenOpenMPRows) {
  const std::string shown = section(0x1000);
  EXPECT_EQ(lines_of(shown)[0], "OpenMP* and Parallel Processing");
  EXPECT_NE(shown.find("\n-fopenmp  enable the compiler"), std::string::npos);
  // The mask stays set for the rest of the test, so the help category at the end is printed under
  // it too.
  g_platform_mask = 0x10;
  const std::string hidden = section(0x1000);
  EXPECT_EQ(hidden.find("OpenMP* and Parallel Processing"), std::string::npos);
  // With the title gone, an option could be the very first line of the output, so a newline is put
  // in front to let the line-start patterns match there. The space after -fopenmp keeps longer
  // options with the same beginning from counting.
  for (const char* gone : {"\n-fopenmp ", "-qopenmp-stubs", "-qopenmp-link", "-qopenmp-threadprivate",
                           "-f[no-]openmp-simd"})
    EXPECT_EQ(("\n" + hidden).find(gone), std::string::npos) << gone;
  // A row without the condition still prints, so the absences above are not just the result of an
  // empty section.
  EXPECT_NE(hidden.find("-parallel-source-info[=<n>]"), std::string::npos);
  // The help category's list of names drops its openmp entry under the same mask; that entry is a
  // separate row for this reason.
  EXPECT_EQ(section(0x40000).find("openmp - OpenMP"), std::string::npos);
}

TEST_F(HelpText, CategoryOrder) {
  // One category: its title and its '-' line, then its three rows, each option on a line of
  // its own above its description.
  const std::vector<std::string> reports = lines_of(whole(0x20000));
  // Two title lines plus three rows of two lines each make eight, which puts the options at
  // indexes 2, 4 and 6.
  ASSERT_EQ(reports.size(), 8u);
  EXPECT_EQ(reports[0], "Optimization Reports");
  EXPECT_EQ(reports[1], std::string(20, '-'));
  EXPECT_EQ(reports[2], "-qopt-report[=<n>]");
  EXPECT_EQ(reports[6], "-qopt-report-stdout");

  // Everything: the title rows first, the categories in print order, the closing notice last.
  const std::string all = whole(0xFFFFFFFFu);
  const std::vector<std::string> lines = lines_of(all);
  EXPECT_EQ(lines.front(), "Korva C/C++ Compiler Help");
  EXPECT_EQ(lines.back(), "Copyright (C) 2026 Korva. All rights reserved.");
  // Entries ending in a newline must fill their line, so "Optimization" does not match
  // "Optimization Reports". The entries without one match the beginning of an option line.
  const char* order[] = {"Optimization\n", "Code Generation\n", "Interprocedural Optimization (IPO)\n",
                         "Advanced Optimizations\n", "Profile Guided Optimization (PGO)\n",
                         "Optimization Reports\n", "OpenMP* and Parallel Processing\n", "Floating Point\n",
                         "Inlining\n", "Output, Debug, PCH\n", "Preprocessor\n", "Component Control\n",
                         "Language\n", "Compiler Diagnostics\n", "Miscellaneous\n", "-fopenmp-targets=",
                         "Data\n", "Compatibility\n", "Linking/Linker\n", "Linker Specific Options\n",
                         "Deprecated Options\n", "-help [category]"};
  size_t at = 0;
  for (const char* title : order) {
    const size_t found = all.find(std::string("\n") + title, at);
    // This must be fatal: adding one to npos gives zero, and the next search would start again
    // from the top.
    ASSERT_NE(found, std::string::npos) << title;
    // Stepping past only the leading newline prevents the same match from being found again, and
    // leaves the newline that ends this line available as the start of the next title.
    at = found + 1;
  }
  // Two categories print in the order of the table, not of the request.
  const std::string two = whole(0x2000 | 0x20000);
  EXPECT_LT(two.find("Optimization\n"), two.find("Optimization Reports\n"));
  // The general heading belongs to a category that was not requested, so it is left out.
  EXPECT_EQ(two.find("Korva C/C++"), std::string::npos);
}

TEST_F(HelpText, RowPastTheTable) {
  // The call ends the process, so it runs in a child whose exit code and error output are checked,
  // and the test carries on afterwards. Rows count from 0, which makes 382 the first number out of
  // range and 381 the last row, the closing notice.
  EXPECT_EXIT(td_help_text(382), ::testing::ExitedWithCode(1), "#10296.*help message with id #382 not found");
  EXPECT_EQ(take(td_help_text(381)), "Copyright (C) 2026 Korva. All rights reserved.");
}

}  // namespace
