// The option table's shape and columns, the variable registry, the reset and the value classes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "options/options.h"
#include "options/cpu.h"
#include "toolchain/setup.h"

namespace {

struct named_var {
  const char* name;
  void* address;
  option_var_kind kind;
};

const std::vector<named_var>& all_vars() {
  static const std::vector<named_var> vars = {
#define OPT_VAR(kind, name) {#name, &name, OPTION_VAR_KIND_##kind},
#include "options/variables.def"
#undef OPT_VAR
  };
  return vars;
}

const named_var* var_by_address(const void* address) {
  for (const named_var& v : all_vars())
    if (v.address == address) return &v;
  return nullptr;
}

const named_var* var_by_name(std::string_view name) {
  for (const named_var& v : all_vars())
    if (name == v.name) return &v;
  return nullptr;
}

class OptionTable : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    td_init_target(TARGET_KIND_LINUX);
    opt_reset_defaults();
  }
};

TEST_F(OptionTable, ShapeAndFirstRowIndex) {
  ASSERT_EQ(g_option_count, 2905);
  for (int i : {0, g_option_count - 1}) {
    const option_row& r = g_option_table[i];
    EXPECT_STREQ(r.name, "");
    EXPECT_EQ(r.handler, &opt_h_noop);
    EXPECT_EQ(r.primary_var, nullptr);
    EXPECT_EQ(r.secondary_var, nullptr);
    EXPECT_EQ(r.param | r.match | r.arg_kind | r.disposition | r.availability | r.required_platforms |
                  r.excluded_platforms | r.to_host_gnu | r.flags | r.to_gnu_warnings | r.being_removed |
                  r.hidden | r.value_class,
              0u);
  }
  // Named rows are grouped by first character, the groups in byte order, so that the first-row
  // index reaches every row.
  int groups = 0;
  unsigned char previous = 0;
  for (int i = 1; i < g_option_count - 1; ++i) {
    const option_row& r = g_option_table[i];
    ASSERT_GT(r.name_len, 0) << i;
    EXPECT_EQ(r.name_len, static_cast<int>(std::strlen(r.name)));
    EXPECT_EQ(r.keyword_len, static_cast<int>(std::strlen(r.keyword)));
    const unsigned char c = static_cast<unsigned char>(r.name[0]);
    ASSERT_GE(c, previous) << "row " << i << " " << r.name;
    if (c != previous) ++groups;
    previous = c;
    EXPECT_LE(g_option_first_row[c], i);
    EXPECT_GT(g_option_first_row[c], 0);
  }
  EXPECT_EQ(groups, 52);

  const std::map<char, int> expected = {{'#', 1}, {'-', 4}, {'0', 28}, {'j', 0}, {'k', 1586}, {'z', 2902}};
  for (const auto& [c, row] : expected) EXPECT_EQ(g_option_first_row[static_cast<unsigned char>(c)], row) << c;
  EXPECT_STREQ(g_option_table[1586].name, "kvlc-");

  int32_t before[256];
  std::memcpy(before, g_option_first_row, sizeof(before));
  opt_reset_defaults();
  EXPECT_EQ(std::memcmp(before, g_option_first_row, sizeof(before)), 0);
}

TEST_F(OptionTable, ColumnCounts) {
  struct column_count {
    const char* what;
    bool (*pick)(const option_row&);
    int expected;
  };
  const column_count cases[] = {
      {"abbreviation", [](const option_row& r) { return r.match == OPTION_MATCH_KIND_ABBREV; }, 2},
      {"abbreviation, any case", [](const option_row& r) { return r.match == OPTION_MATCH_KIND_ABBREV_NOCASE; }, 7},
      {"prefix, any case", [](const option_row& r) { return r.match == OPTION_MATCH_KIND_PREFIX_NOCASE; }, 0},
      {"keyword rows", [](const option_row& r) { return r.keyword_len > 0; }, 445},
      {"optional attached", [](const option_row& r) { return r.arg_kind == OPTION_ARG_KIND_OPT_ATTACHED; }, 106},
      {"optional separate", [](const option_row& r) { return r.arg_kind == OPTION_ARG_KIND_OPT_SEPARATE; }, 5},
      {"optional either", [](const option_row& r) { return r.arg_kind == OPTION_ARG_KIND_OPT_EITHER; }, 6},
      {"required attached", [](const option_row& r) { return r.arg_kind == OPTION_ARG_KIND_REQ_ATTACHED; }, 225},
      {"required separate", [](const option_row& r) { return r.arg_kind == OPTION_ARG_KIND_REQ_SEPARATE; }, 20},
      {"required either", [](const option_row& r) { return r.arg_kind == OPTION_ARG_KIND_REQ_EITHER; }, 153},
      {"keyword either", [](const option_row& r) { return r.arg_kind == OPTION_ARG_KIND_KEYWORD_EITHER; }, 353},
      {"keyword attached", [](const option_row& r) { return r.arg_kind == OPTION_ARG_KIND_KEYWORD_ATTACHED; }, 90},
      {"keyword prefix either",
       [](const option_row& r) { return r.arg_kind == OPTION_ARG_KIND_KEYWORD_PREFIX_EITHER; }, 2},
      {"unused argument kinds",
       [](const option_row& r) {
         return r.arg_kind >= OPTION_ARG_KIND_KEYWORD_SEPARATE && r.arg_kind <= OPTION_ARG_KIND_KEYWORD_PREFIX_SEPARATE;
       },
       0},
      {"number values", [](const option_row& r) { return r.value_class == OPTION_VALUE_CLASS_NUMBER; }, 139},
      {"option-like values", [](const option_row& r) { return r.value_class == OPTION_VALUE_CLASS_OPTION_LIKE; }, 1},
      {"argument rows refusing any text",
       [](const option_row& r) { return r.arg_kind != OPTION_ARG_KIND_NONE && r.value_class == OPTION_VALUE_CLASS_NONE; },
       32},
      // "Winit-self" and "Wno-init-self" reach the front end instead of being ignored.
      {"ignored", [](const option_row& r) { return r.name_len > 0 && r.disposition == OPTION_DISPOSITION_KIND_IGNORE; }, 13},
      {"unsupported remark", [](const option_row& r) { return r.disposition == OPTION_DISPOSITION_KIND_UNSUPPORTED_REMARK; }, 260},
      {"unsupported warning", [](const option_row& r) { return r.disposition == OPTION_DISPOSITION_KIND_UNSUPPORTED_WARNING; }, 5},
      {"collected", [](const option_row& r) { return r.disposition == OPTION_DISPOSITION_KIND_COLLECT_UNSUPPORTED; }, 0},
      {"deprecated", [](const option_row& r) { return r.disposition == OPTION_DISPOSITION_KIND_DEPRECATED; }, 27},
      {"deprecated, use q", [](const option_row& r) { return r.disposition == OPTION_DISPOSITION_KIND_DEPRECATED_USE_Q; }, 9},
      {"deprecated if flag", [](const option_row& r) { return r.disposition == OPTION_DISPOSITION_KIND_DEPRECATED_IF_FLAG; }, 28},
      {"fatal", [](const option_row& r) { return r.disposition == OPTION_DISPOSITION_KIND_FATAL_UNSUPPORTED; }, 23},
      {"fatal, use q", [](const option_row& r) { return r.disposition == OPTION_DISPOSITION_KIND_FATAL_USE_Q; }, 131},
      {"64-bit only", [](const option_row& r) { return r.disposition == OPTION_DISPOSITION_KIND_ONLY_64BIT; }, 26},
      {"32-bit only", [](const option_row& r) { return r.disposition == OPTION_DISPOSITION_KIND_ONLY_32BIT; }, 17},
      // "Wchar-subscripts", "Weffc++" and their "Wno-" forms are warning options of both families.
      {"classic only", [](const option_row& r) { return r.availability == OPTION_AVAILABILITY_KIND_CLASSIC_ONLY; }, 776},
      {"classic only, removed",
       [](const option_row& r) { return r.availability == OPTION_AVAILABILITY_KIND_CLASSIC_ONLY && r.being_removed; }, 564},
      {"classic only, hidden",
       [](const option_row& r) { return r.availability == OPTION_AVAILABILITY_KIND_CLASSIC_ONLY && r.hidden; }, 28},
      {"classic only, removed and hidden",
       [](const option_row& r) {
         return r.availability == OPTION_AVAILABILITY_KIND_CLASSIC_ONLY && r.being_removed && r.hidden;
       },
       3},
      {"requires 1", [](const option_row& r) { return r.required_platforms == 1; }, 91},
      {"requires 2", [](const option_row& r) { return r.required_platforms == 2; }, 10},
      {"requires 128", [](const option_row& r) { return r.required_platforms == 128; }, 9},
      {"requires 8192", [](const option_row& r) { return r.required_platforms == 8192; }, 10},
      {"requires 8193", [](const option_row& r) { return r.required_platforms == 8193; }, 32},
      {"any requirement", [](const option_row& r) { return r.required_platforms != 0; }, 152},
      {"excludes 16", [](const option_row& r) { return r.excluded_platforms == 16; }, 28},
      {"excludes 128", [](const option_row& r) { return r.excluded_platforms == 128; }, 36},
      {"excludes 160", [](const option_row& r) { return r.excluded_platforms == 160; }, 6},
      {"excludes 32768", [](const option_row& r) { return r.excluded_platforms == 32768; }, 107},
      {"excludes 32784", [](const option_row& r) { return r.excluded_platforms == 32784; }, 56},
      {"any exclusion", [](const option_row& r) { return r.excluded_platforms != 0; }, 233},
      {"host GNU copies", [](const option_row& r) { return r.to_host_gnu == 1; }, 1014},
      // With the init-self, char-subscripts and deprecated-declarations pairs, which clang knows.
      {"GNU warning copies", [](const option_row& r) { return r.to_gnu_warnings == 1; }, 414},
      {"dropped in a device pass",
       [](const option_row& r) { return r.name_len > 0 && (r.flags & OPTION_FLAG_KIND_DEVICE) == 0; }, 1311},
      {"kept in a classic device pass",
       [](const option_row& r) { return (r.flags & OPTION_FLAG_KIND_CLASSIC_DEVICE) != 0; }, 1},
  };
  for (const column_count& c : cases) {
    int n = 0;
    for (int i = 0; i < g_option_count; ++i) n += c.pick(g_option_table[i]) ? 1 : 0;
    EXPECT_EQ(n, c.expected) << c.what;
  }
}

struct spot_row {
  int index;
  const char* name;
  const char* keyword;
  option_handler handler;
  const char* primary;
  const char* secondary;
  option_value_class value_class;
  uint32_t param;
  option_match_kind match;
  option_arg_kind arg;
  option_disposition_kind disposition;
  option_availability_kind availability;
  uint32_t required, excluded, host_gnu, flags, gnu_warnings, removed, hidden;
};

TEST_F(OptionTable, SpotRows) {
  using C = option_value_class;
  const spot_row rows[] = {
      {1, "###", "", opt_h_choice, "g_echo_request_spelling", "g_echo_request", C::OPTION_VALUE_CLASS_NONE, 7,
       OPTION_MATCH_KIND_PREFIX, OPTION_ARG_KIND_NONE, OPTION_DISPOSITION_KIND_NORMAL, OPTION_AVAILABILITY_KIND_BOTH,
       0, 0, 0, 1, 0, 0, 0},
      {15, "-shared", "", opt_h_set_byte, "opt_shared", nullptr, C::OPTION_VALUE_CLASS_NONE, 1,
       OPTION_MATCH_KIND_ABBREV, OPTION_ARG_KIND_NONE, OPTION_DISPOSITION_KIND_NORMAL, OPTION_AVAILABILITY_KIND_BOTH,
       0, 0, 1, 1, 0, 0, 0},
      {28, "0f_check", "", opt_h_noop, "opt_0f_check", nullptr, C::OPTION_VALUE_CLASS_NONE, 1,
       OPTION_MATCH_KIND_PREFIX, OPTION_ARG_KIND_NONE, OPTION_DISPOSITION_KIND_UNSUPPORTED_REMARK,
       OPTION_AVAILABILITY_KIND_BOTH, 0, 0, 0, 0, 0, 0, 0},
      {406, "W", "", opt_h_int, "opt_Wall", nullptr, C::OPTION_VALUE_CLASS_NONE, 0x10100, OPTION_MATCH_KIND_PREFIX,
       OPTION_ARG_KIND_NONE, OPTION_DISPOSITION_KIND_NORMAL, OPTION_AVAILABILITY_KIND_BOTH, 0, 0, 1, 1, 1, 0, 0},
      {412, "W", "", opt_h_gnu_passthrough, nullptr, nullptr, C::OPTION_VALUE_CLASS_ANY, 0, OPTION_MATCH_KIND_PREFIX,
       OPTION_ARG_KIND_OPT_ATTACHED, OPTION_DISPOSITION_KIND_NORMAL, OPTION_AVAILABILITY_KIND_BOTH, 0, 0, 0, 0, 0, 0, 0},
      {466, "big-endian", "", opt_h_noop, "opt_big_endian", nullptr, C::OPTION_VALUE_CLASS_NONE, 1,
       OPTION_MATCH_KIND_PREFIX, OPTION_ARG_KIND_NONE, OPTION_DISPOSITION_KIND_NORMAL,
       OPTION_AVAILABILITY_KIND_CLASSIC_ONLY, 1, 0, 0, 0, 0, 1, 0},
      {530, "check-pointers", "", opt_h_noop, nullptr, nullptr, C::OPTION_VALUE_CLASS_ANY, 0,
       OPTION_MATCH_KIND_PREFIX, OPTION_ARG_KIND_REQ_ATTACHED, OPTION_DISPOSITION_KIND_NORMAL,
       OPTION_AVAILABILITY_KIND_CLASSIC_ONLY, 0, 0, 0, 0, 0, 1, 0},
      {737, "fexceptions-", "", opt_h_set_byte, "opt_fexceptions", nullptr, C::OPTION_VALUE_CLASS_NONE, 0,
       OPTION_MATCH_KIND_PREFIX, OPTION_ARG_KIND_NONE, OPTION_DISPOSITION_KIND_NORMAL, OPTION_AVAILABILITY_KIND_BOTH,
       0, 0, 1, 1, 0, 0, 0},
      {1265, "fprofile-generate", "", opt_h_string_flag, "opt_fprofile_generate_path", "opt_fprofile_generate",
       C::OPTION_VALUE_CLASS_ANY, 1, OPTION_MATCH_KIND_PREFIX, OPTION_ARG_KIND_OPT_ATTACHED,
       OPTION_DISPOSITION_KIND_NORMAL, OPTION_AVAILABILITY_KIND_BOTH, 0, 0, 0, 0, 0, 0, 0},
      {1443, "i_show_filename", "", opt_h_dash_toggle, "opt_i_show_filename", nullptr,
       C::OPTION_VALUE_CLASS_OPTION_LIKE, 0, OPTION_MATCH_KIND_PREFIX, OPTION_ARG_KIND_OPT_ATTACHED,
       OPTION_DISPOSITION_KIND_NORMAL, OPTION_AVAILABILITY_KIND_BOTH, 0, 0, 0, 0, 0, 0, 0},
      {1587, "kvlc", "", opt_h_set_byte, "opt_kvlc", nullptr, C::OPTION_VALUE_CLASS_NONE, 1, OPTION_MATCH_KIND_PREFIX,
       OPTION_ARG_KIND_NONE, OPTION_DISPOSITION_KIND_NORMAL, OPTION_AVAILABILITY_KIND_BOTH, 0, 0, 0, 1, 0, 0, 0},
      {1785, "march", "i386", opt_h_march, nullptr, nullptr, C::OPTION_VALUE_CLASS_ANY, 0, OPTION_MATCH_KIND_PREFIX,
       OPTION_ARG_KIND_KEYWORD_ATTACHED, OPTION_DISPOSITION_KIND_ONLY_32BIT, OPTION_AVAILABILITY_KIND_BOTH, 0, 0, 1, 0,
       0, 0, 0},
      {1786, "march", "i386", opt_h_noop, nullptr, nullptr, C::OPTION_VALUE_CLASS_ANY, 0, OPTION_MATCH_KIND_PREFIX,
       OPTION_ARG_KIND_KEYWORD_ATTACHED, OPTION_DISPOSITION_KIND_ONLY_64BIT, OPTION_AVAILABILITY_KIND_BOTH, 0, 0, 1, 0,
       0, 0, 0},
      {1804, "mcmodel", "small", opt_h_choice, "opt_mcmodel_spelling", "opt_mcmodel", C::OPTION_VALUE_CLASS_ANY, 1,
       OPTION_MATCH_KIND_PREFIX, OPTION_ARG_KIND_KEYWORD_EITHER, OPTION_DISPOSITION_KIND_ONLY_64BIT,
       OPTION_AVAILABILITY_KIND_BOTH, 0, 0, 1, 1, 0, 0, 0},
      {2085, "notraceback", "", opt_h_set_byte, "opt_traceback", nullptr, C::OPTION_VALUE_CLASS_NONE, 0,
       OPTION_MATCH_KIND_ABBREV_NOCASE, OPTION_ARG_KIND_NONE, OPTION_DISPOSITION_KIND_NORMAL,
       OPTION_AVAILABILITY_KIND_BOTH, 0, 0, 0, 1, 0, 0, 0},
      {2252, "o", "", opt_h_output_name, "opt_o", "opt_o_kind", C::OPTION_VALUE_CLASS_ANY, 0, OPTION_MATCH_KIND_PREFIX,
       OPTION_ARG_KIND_REQ_EITHER, OPTION_DISPOSITION_KIND_NORMAL, OPTION_AVAILABILITY_KIND_BOTH, 0, 0, 0, 2, 0, 0, 0},
      {2669, "sTdIn", "", opt_h_stdin, nullptr, nullptr, C::OPTION_VALUE_CLASS_NONE, 0, OPTION_MATCH_KIND_PREFIX,
       OPTION_ARG_KIND_NONE, OPTION_DISPOSITION_KIND_NORMAL, OPTION_AVAILABILITY_KIND_BOTH, 0, 0, 0, 0, 0, 0, 0},
      {2835, "vec-threshold", "", opt_h_int, "opt_vec_threshold", nullptr, C::OPTION_VALUE_CLASS_NUMBER, 0xa0165,
       OPTION_MATCH_KIND_PREFIX, OPTION_ARG_KIND_REQ_ATTACHED, OPTION_DISPOSITION_KIND_NORMAL,
       OPTION_AVAILABILITY_KIND_BOTH, 0, 0, 0, 1, 0, 0, 0},
      {2893, "x", "c", opt_h_x_language, "opt_x_spelling", "opt_x", C::OPTION_VALUE_CLASS_ANY, 2, OPTION_MATCH_KIND_PREFIX,
       OPTION_ARG_KIND_KEYWORD_EITHER, OPTION_DISPOSITION_KIND_NORMAL, OPTION_AVAILABILITY_KIND_BOTH, 0, 0, 1, 1, 0, 0,
       0},
      {2902, "zovet", "", opt_h_zovet, "opt_zovet", nullptr, C::OPTION_VALUE_CLASS_NONE, 1, OPTION_MATCH_KIND_PREFIX,
       OPTION_ARG_KIND_NONE, OPTION_DISPOSITION_KIND_NORMAL, OPTION_AVAILABILITY_KIND_BOTH, 0, 128, 0, 1, 0, 0, 0},
  };
  for (const spot_row& s : rows) {
    const option_row& r = g_option_table[s.index];
    SCOPED_TRACE(std::to_string(s.index) + " " + s.name);
    EXPECT_STREQ(r.name, s.name);
    EXPECT_STREQ(r.keyword, s.keyword);
    EXPECT_EQ(r.handler, s.handler);
    const named_var* p = var_by_address(r.primary_var);
    const named_var* q = var_by_address(r.secondary_var);
    EXPECT_STREQ(p ? p->name : nullptr, s.primary);
    EXPECT_STREQ(q ? q->name : nullptr, s.secondary);
    EXPECT_EQ(r.value_class, s.value_class);
    EXPECT_EQ(r.param, s.param);
    EXPECT_EQ(r.match, s.match);
    EXPECT_EQ(r.arg_kind, s.arg);
    EXPECT_EQ(r.disposition, s.disposition);
    EXPECT_EQ(r.availability, s.availability);
    EXPECT_EQ(r.required_platforms, s.required);
    EXPECT_EQ(r.excluded_platforms, s.excluded);
    EXPECT_EQ(r.to_host_gnu, s.host_gnu);
    EXPECT_EQ(r.flags, s.flags);
    EXPECT_EQ(r.to_gnu_warnings, s.gnu_warnings);
    EXPECT_EQ(r.being_removed, s.removed);
    EXPECT_EQ(r.hidden, s.hidden);
  }
}

TEST_F(OptionTable, EveryRowVariableIsRegisteredWithItsKind) {
  std::map<const void*, option_var_kind> registry;
  for (int i = 0; i < g_option_var_count; ++i) {
    const auto [it, fresh] = registry.emplace(g_option_var_registry[i].variable, g_option_var_registry[i].kind);
    EXPECT_TRUE(fresh) << "registered twice: " << var_by_address(it->first)->name;
  }
  for (int i = 0; i < g_option_count; ++i) {
    const option_row& r = g_option_table[i];
    for (auto [var, kind] : {std::pair{r.primary_var, r.primary_kind}, std::pair{r.secondary_var, r.secondary_kind}}) {
      if (var == nullptr) {
        EXPECT_EQ(kind, OPTION_VAR_KIND_NONE) << i;
        continue;
      }
      ASSERT_TRUE(registry.count(var)) << "row " << i << " " << r.name;
      EXPECT_EQ(registry[var], kind) << "row " << i << " " << r.name;
    }
  }
}

// The byte-switch rule: strip one negative marker, turn the rest into a variable name; the
// positive spelling stores 1 and the negative 0. Rows named below follow the listed exceptions
// and the spellings that name a variable under another name.
std::string base_spelling(std::string name, bool* negative) {
  *negative = true;
  if (!name.empty() && name.back() == '-') return name.substr(0, name.size() - 1);
  if (name.rfind("no-", 0) == 0 || name.rfind("no_", 0) == 0) return name.substr(3);
  if (name.size() > 4 && std::strchr("fWmqQg", name[0]) && name.compare(1, 3, "no-") == 0) return name[0] + name.substr(4);
  for (const char* p : {"i_no-", "i_no_", "ino-_"})
    if (name.rfind(p, 0) == 0) return "i_" + name.substr(5);
  *negative = false;
  return name;
}

std::string variable_for(const std::string& base) {
  std::string v = "opt_";
  for (char c : base) {
    const char d = std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
    if (d == '_' && v.back() == '_') continue;
    v += d;
  }
  if (v.back() == '_') v.pop_back();
  return v;
}

TEST_F(OptionTable, ByteSwitchRule) {
  struct irregular {
    const char* name;
    const char* keyword;
    const char* variable;
    int value;
  };
  const irregular irregulars[] = {
      {"-no-save-temps", "", "opt_save_temps", 0},
      {"G", "", "opt_shared", 1},
      {"Wcomment-", "", "opt_Wcomments", 0},
      {"Wcomment", "", "opt_Wcomments", 1},
      {"Wmissing-include-dirs-", "", "opt_wmissing_include_dirs", 0},
      {"Wmissing-include-dirs", "", "opt_wmissing_include_dirs", 1},
      {"Wno-comment", "", "opt_Wcomments", 0},
      {"Wno-missing-include-dirs", "", "opt_wmissing_include_dirs", 0},
      {"Wno-unused-but-set-variable", "", "opt_Wunused_but_set_parameter", 0},
      {"Wunused-but-set-variable-", "", "opt_Wunused_but_set_parameter", 0},
      {"Wunused-but-set-variable", "", "opt_Wunused_but_set_parameter", 1},
      {"Xbind-now", "", "opt_Xbind_lazy", 0},
      {"X", "", "opt_nostdinc", 1},
      {"align", "", "opt_align", 0},
      {"dn", "", "opt_static", 1},
      {"faccess-control-", "", "opt_relocatable_pch", 0},
      {"faccess-control", "", "opt_relocatable_pch", 1},
      {"falias-", "", "opt_falias", 1},
      {"falias", "", "opt_falias", 0},
      {"fapple-pragma-pack-", "", "opt_relocatable_pch", 0},
      {"fapple-pragma-pack", "", "opt_relocatable_pch", 1},
      {"fargument-noalias", "", "opt_alias_args", 0},
      {"fborland-extensions-", "", "opt_relocatable_pch", 0},
      {"fborland-extensions", "", "opt_relocatable_pch", 1},
      {"fcaret-diagnostics-", "", "opt_relocatable_pch", 0},
      {"fcaret-diagnostics", "", "opt_relocatable_pch", 1},
      {"fcxx-exceptions-", "", "opt_fexceptions", 0},
      {"fcxx-exceptions", "", "opt_fexceptions", 1},
      {"fdebug-info-for-profiling-", "", "opt_relocatable_pch", 0},
      {"fdebug-info-for-profiling", "", "opt_relocatable_pch", 1},
      {"fdeclspec-", "", "opt_relocatable_pch", 0},
      {"fdeclspec", "", "opt_relocatable_pch", 1},
      {"fdelayed-template-parsing-", "", "opt_relocatable_pch", 0},
      {"fdelayed-template-parsing", "", "opt_relocatable_pch", 1},
      {"fdiagnostics-color-", "", "opt_fcolor_diagnostics", 0},
      {"fdiagnostics-color", "", "opt_fcolor_diagnostics", 1},
      {"fdiagnostics-color", "always", "opt_fcolor_diagnostics", 1},
      {"fdiagnostics-color", "auto", "opt_fcolor_diagnostics", 1},
      {"fdiagnostics-color", "never", "opt_fcolor_diagnostics", 0},
      {"fdiagnostics-fixit-info-", "", "opt_relocatable_pch", 0},
      {"fdiagnostics-fixit-info", "", "opt_relocatable_pch", 1},
      {"fdiagnostics-parseable-fixits", "", "opt_relocatable_pch", 1},
      {"fdiagnostics-print-source-range-info", "", "opt_relocatable_pch", 1},
      {"fdiagnostics-show-caret-", "", "opt_fno_diagnostics_show_caret", 1},
      {"fdiagnostics-show-caret", "", "opt_fno_diagnostics_show_caret", 0},
      {"fdiagnostics-show-name", "", "opt_relocatable_pch", 1},
      {"fdiagnostics-show-note-include-stack-", "", "opt_relocatable_pch", 0},
      {"fdiagnostics-show-note-include-stack", "", "opt_relocatable_pch", 1},
      {"fdiagnostics-show-template-tree", "", "opt_relocatable_pch", 1},
      {"femit-all-decls", "", "opt_relocatable_pch", 1},
      {"ffor-scope-", "", "opt_fno_for_scope", 1},
      {"ffor-scope", "", "opt_fno_for_scope", 0},
      {"flax-vector-conversions-", "", "opt_relocatable_pch", 0},
      {"flax-vector-conversions", "", "opt_relocatable_pch", 1},
      {"fmodules-", "", "opt_relocatable_pch", 0},
      {"fmodules", "", "opt_relocatable_pch", 1},
      {"fms-extensions-", "", "opt_relocatable_pch", 0},
      {"fms-extensions", "", "opt_relocatable_pch", 1},
      {"fno-access-control", "", "opt_relocatable_pch", 0},
      {"fno-alias", "", "opt_falias", 1},
      {"fno-apple-pragma-pack", "", "opt_relocatable_pch", 0},
      {"fno-borland-extensions", "", "opt_relocatable_pch", 0},
      {"fno-caret-diagnostics", "", "opt_relocatable_pch", 0},
      {"fno-crash-diagnostics", "", "opt_relocatable_pch", 1},
      {"fno-cxx-exceptions", "", "opt_fexceptions", 0},
      {"fno-debug-info-for-profiling", "", "opt_relocatable_pch", 0},
      {"fno-declspec", "", "opt_relocatable_pch", 0},
      {"fno-delayed-template-parsing", "", "opt_relocatable_pch", 0},
      {"fno-diagnostics-color", "", "opt_fcolor_diagnostics", 0},
      {"fno-diagnostics-fixit-info", "", "opt_relocatable_pch", 0},
      {"fno-diagnostics-show-caret", "", "opt_fno_diagnostics_show_caret", 1},
      {"fno-diagnostics-show-note-include-stack", "", "opt_relocatable_pch", 0},
      {"fno-elide-type", "", "opt_relocatable_pch", 1},
      {"fno-for-scope", "", "opt_fno_for_scope", 1},
      {"fno-lax-vector-conversions", "", "opt_relocatable_pch", 0},
      {"fno-modules", "", "opt_relocatable_pch", 0},
      {"fno-ms-extensions", "", "opt_relocatable_pch", 0},
      {"fno-record-gcc-switches", "", "opt_sox", 0},
      {"fno-show-source-location", "", "opt_relocatable_pch", 0},
      {"fno-show-overloads", "all", "opt_relocatable_pch", 0},
      {"fno-show-overloads", "best", "opt_relocatable_pch", 0},
      {"fno-signed-char", "", "opt_funsigned_char", 1},
      {"fno-sized-deallocation", "", "opt_relocatable_pch", 0},
      {"fno-spell-checking", "", "opt_relocatable_pch", 0},
      {"fno-strict-aliasing", "", "opt_ansi_alias", 0},
      {"fno-sycl-link-huge-device-code", "", "opt_flink_huge_device_code", 0},
      {"fno-tree-vectorize", "", "opt_vec", 0},
      {"fno-wrapv", "", "opt_fstrict_overflow", 1},
      {"fno-zero-initialized-in-bss", "", "opt_fno_zero_initialized_in_bss", 1},
      {"fno-zero-initialized-in-bss", "", "opt_fno_zero_initialized_in_bss", 1},
      {"fparse-all-comments", "", "opt_relocatable_pch", 1},
      {"frecord-gcc-switches-", "", "opt_sox", 0},
      {"frecord-gcc-switches", "", "opt_sox", 1},
      {"fshow-source-location-", "", "opt_relocatable_pch", 0},
      {"fshow-source-location", "", "opt_relocatable_pch", 1},
      {"fshow-overloads-", "all", "opt_relocatable_pch", 0},
      {"fshow-overloads-", "best", "opt_relocatable_pch", 0},
      {"fshow-overloads", "all", "opt_relocatable_pch", 1},
      {"fshow-overloads", "best", "opt_relocatable_pch", 1},
      {"fsigned-char-", "", "opt_funsigned_char", 1},
      {"fsigned-char", "", "opt_funsigned_char", 0},
      {"fsized-deallocation-", "", "opt_relocatable_pch", 0},
      {"fsized-deallocation", "", "opt_relocatable_pch", 1},
      {"fspell-checking-", "", "opt_relocatable_pch", 0},
      {"fspell-checking", "", "opt_relocatable_pch", 1},
      {"fstrict-aliasing-", "", "opt_ansi_alias", 0},
      {"fstrict-aliasing", "", "opt_ansi_alias", 1},
      {"fsycl-link-huge-device-code-", "", "opt_flink_huge_device_code", 0},
      {"fsycl-link-huge-device-code", "", "opt_flink_huge_device_code", 1},
      {"ftrapv", "", "opt_relocatable_pch", 1},
      {"ftree-vectorize-", "", "opt_vec", 0},
      {"ftree-vectorize", "", "opt_vec", 1},
      {"fwrapv-", "", "opt_fstrict_overflow", 1},
      {"fwrapv", "", "opt_fstrict_overflow", 0},
      {"fzero-initialized-in-bss-", "", "opt_fno_zero_initialized_in_bss", 1},
      {"fzero-initialized-in-bss", "", "opt_fno_zero_initialized_in_bss", 0},
      {"i_tarq2-cfg-", "", "opt_i_tarq2_cfg", 1},
      {"i_tarq2-cfg", "", "opt_i_tarq2_cfg", 0},
      {"i_no-mmx", "", "opt_i_no_mmx", 1},
      {"i_no-use-gcc", "", "opt_i_no_use_gcc", 0},
      {"i_no-veclib", "", "opt_i_no_veclib", 0},
      {"i_no-x87", "", "opt_i_no_x87", 1},
      {"i_no-xR", "", "opt_i_no_xR", 1},
      {"i_no_veclib", "", "opt_i_no_veclib", 0},
      {"i_no_x87", "", "opt_i_no_x87", 1},
      {"i_shared-libm", "", "opt_i_static_libm", 0},
      {"index-header-map", "", "opt_relocatable_pch", 1},
      {"integrated-as-", "", "opt_fintegrated_as", 0},
      {"integrated-as", "", "opt_fintegrated_as", 1},
      {"ipo-", "", "opt_no_ipo", 1},
      {"m80387-", "", "opt_mno_80387", 1},
      {"m80387", "", "opt_mno_80387", 0},
      {"malign-double", "", "opt_align", 0},
      {"mno-80387", "", "opt_mno_80387", 1},
      {"mno-gather", "", "opt_mno_gather", 0},
      {"mno-scatter", "", "opt_mno_scatter", 0},
      {"mno-x87", "", "opt_mno_80387", 1},
      {"mx87-", "", "opt_mno_80387", 1},
      {"mx87", "", "opt_mno_80387", 0},
      {"no-tendrak", "", "opt_i_tendrak", 0},
      {"no-default-pe-dir-rule", "", "opt_no_default_pe_dir_rule", 1},
      {"no-diag-error-limit-", "", "opt_fmax_errors_given", 0},
      {"no-diag-error-limit", "", "opt_fmax_errors_given", 0},
      {"no-i_tarq2-cfg", "", "opt_i_tarq2_cfg", 1},
      {"no-integrated-as", "", "opt_fintegrated_as", 0},
      {"no-ipo", "", "opt_no_ipo", 1},
      {"no-no-diag-error-limit", "", "opt_fmax_errors_given", 1},
      {"no-no_diag_error_limit", "", "opt_fmax_errors_given", 1},
      {"no-opt-matmul", "", "opt_qopt_matmul", 0},
      {"no-pg", "", "opt_pg_switch", 0},
      {"no_diag_error_limit-", "", "opt_fmax_errors_given", 0},
      {"no_diag_error_limit", "", "opt_fmax_errors_given", 0},
      {"noalign", "", "opt_align", 1},
      {"nobuiltininc", "", "opt_relocatable_pch", 1},
      {"nolib-inline", "", "opt_fbuiltin", 0},
      {"nolib_inline", "", "opt_fbuiltin", 0},
      {"nologo", "", "opt_V", 0},
      {"nostdinc++", "", "opt_nostdincxx", 1},
      {"nostdlibinc", "", "opt_relocatable_pch", 1},
      {"notraceback", "", "opt_traceback", 0},
      {"pedantic-errors", "", "opt_relocatable_pch", 1},
      {"pedantic_errors", "", "opt_relocatable_pch", 1},
      {"pedantic", "", "opt_relocatable_pch", 1},
      {"pg-", "", "opt_pg_switch", 0},
      {"p", "", "opt_pg", 1},
      {"qllvm-diag-", "", "opt_qquimbrel_diag", 0},
      {"qllvm-diag", "", "opt_qquimbrel_diag", 1},
      {"qllvm-quiet-", "", "opt_qquimbrel_quiet", 0},
      {"qllvm-quiet", "", "opt_qquimbrel_quiet", 1},
      {"qllvm-", "", "opt_qquimbrel", 0},
      {"qllvm", "", "opt_qquimbrel", 1},
      {"qno-llvm-diag", "", "opt_qquimbrel_diag", 0},
      {"qno-llvm-quiet", "", "opt_qquimbrel_quiet", 0},
      {"qno-llvm", "", "opt_qquimbrel", 0},
      {"qno-openmp-target-simd", "", "opt_fopenmp_target_simd", 0},
      {"qopenmp-target-simd-", "", "opt_fopenmp_target_simd", 0},
      {"qopenmp-target-simd", "", "opt_fopenmp_target_simd", 1},
      {"shared-libgcc", "", "opt_static_libgcc", 0},
      {"traditional-cpp", "", "opt_traditional", 1},
      {"use-msasm", "", "opt_fasm_blocks", 1},
      {"use_msasm", "", "opt_fasm_blocks", 1},
  };
  int byte_rows = 0;
  int all_byte_rows = 0;
  int checked = 0;
  for (int i = 0; i < g_option_count; ++i) {
    const option_row& r = g_option_table[i];
    if (r.handler != &opt_h_set_byte) continue;
    ++all_byte_rows;
    // A later row that repeats an earlier row's spelling and argument columns never matches.
    bool repeat = false;
    for (int j = 1; j < i && !repeat; ++j) {
      const option_row& e = g_option_table[j];
      repeat = std::strcmp(e.name, r.name) == 0 && std::strcmp(e.keyword, r.keyword) == 0 && e.match == r.match &&
               e.arg_kind == r.arg_kind && e.value_class == r.value_class;
    }
    if (!repeat) ++byte_rows;
    SCOPED_TRACE(std::string(r.name) + " " + r.keyword);
    ASSERT_TRUE(r.primary_kind == OPTION_VAR_KIND_BOOL || r.primary_kind == OPTION_VAR_KIND_TRISTATE);
    const named_var* v = var_by_address(r.primary_var);
    ASSERT_NE(v, nullptr);
    const irregular* x = nullptr;
    for (const irregular& c : irregulars)
      if (std::strcmp(c.name, r.name) == 0 && std::strcmp(c.keyword, r.keyword) == 0) x = &c;
    if (x != nullptr) {
      EXPECT_STREQ(v->name, x->variable);
      EXPECT_EQ(r.param, static_cast<uint32_t>(x->value));
      ++checked;
      continue;
    }
    bool negative = false;
    const std::string base = base_spelling(r.name, &negative);
    std::string expected = variable_for(base);
    // A "q" spelling names its own variable when there is one, else the one without the "q".
    if (base[0] == 'q' && var_by_name(expected) == nullptr) expected = variable_for(base.substr(1));
    EXPECT_EQ(v->name, expected);
    EXPECT_EQ(r.param, negative ? 0u : 1u);
    ++checked;
  }
  EXPECT_EQ(byte_rows, 1002);
  EXPECT_EQ(checked, all_byte_rows);
}

TEST_F(OptionTable, ResetGivesEveryVariableItsDefault) {
  opt_fsycl = 1;
  opt_fexceptions = 0;
  opt_vec_threshold = 55;
  opt_MF = const_cast<char*>("leftover");
  av_push(&opt_malign_branch, "jcc", INPUT_KIND_DRIVER_OPTION);
  g_last_phase = PHASE_KIND_OBJECT;
  opt_reset_defaults();

  // Tri-state bytes read 255 unless a built-in default names them.
  const std::vector<std::string> tristate_defaults = {"opt_i_fat_object", "opt_foperator_names", "opt_i_prod",
                                                      "opt_fiopenmp_offload"};
  for (int i = 0; i < g_option_var_count; ++i) {
    const option_var_entry& e = g_option_var_registry[i];
    const std::string name = var_by_address(e.variable)->name;
    if (e.kind == OPTION_VAR_KIND_TRISTATE) {
      const uint8_t value = *static_cast<uint8_t*>(e.variable);
      const bool listed = std::find(tristate_defaults.begin(), tristate_defaults.end(), name) != tristate_defaults.end();
      EXPECT_EQ(value, listed ? 1 : 255) << name;
    }
    if (e.kind == OPTION_VAR_KIND_ARGVEC) {
      EXPECT_EQ(static_cast<argvec*>(e.variable)->count, 0u) << name;
    }
    if (e.kind == OPTION_VAR_KIND_CHOICE) {
      EXPECT_EQ(*static_cast<char**>(e.variable), nullptr) << name;
    }
  }
  EXPECT_EQ(opt_fsycl, 0);
  EXPECT_EQ(opt_fexceptions, 255);
  EXPECT_EQ(opt_vec_threshold, -1);
  EXPECT_EQ(opt_MF, nullptr);
  EXPECT_EQ(g_driver_family, 2);
  EXPECT_EQ(g_last_phase, PHASE_KIND_LINK);
  EXPECT_EQ(g_echo_request, 2);
  EXPECT_EQ(opt_x, 1);
  EXPECT_EQ(g_target_word_size, WORD_SIZE_KIND_64);
  EXPECT_EQ(opt_num_opt, -2);
  EXPECT_EQ(opt_fopenmp_target_simdlen, 16);
  EXPECT_EQ(opt_fverbose_asm, 4);
  EXPECT_EQ(opt_stack_size, -1);
  EXPECT_EQ(opt_msse2avx, 255);
  EXPECT_EQ(opt_i_use_clang_driver, 1);
  EXPECT_EQ(opt_fkvmf_use_tesvar, 0);
  EXPECT_EQ(opt_regcall, 1);
  EXPECT_EQ(opt_strict_ansi, 2);
  EXPECT_NE(opt_i_dragonegg_plugin, nullptr);
}

// The defaults copied from the target description follow the target of the latest set-up.
TEST_F(OptionTable, ResetTakesTheTargetDescriptionsValues) {
  struct target_defaults {
    int32_t kind;
    uint8_t banner;
    int32_t processor, call_convention, dialect, packing;
    const char *assembler, *assembler64, *linker, *objcopy, *nm, *ldd;
  };
  const target_defaults cases[] = {
      {TARGET_KIND_WINDOWS, 1, 1, 3, 2, 5, "ml", "ml64", "link", "objcopy", "nm", "ldd"},
      {TARGET_KIND_LINUX, 0, 1, 1, 2, 0, "as", "as", "ld", "objcopy", "nm", "ldd"},
  };
  for (const target_defaults& c : cases) {
    SCOPED_TRACE(c.kind);
    td_init_target(c.kind);
    opt_reset_defaults();
    EXPECT_EQ(opt_V, c.banner);
    EXPECT_EQ(opt_m386, c.processor);
    EXPECT_EQ(opt_regcall, c.call_convention);
    EXPECT_EQ(opt_strict_ansi, c.dialect);
    EXPECT_EQ(opt_Zp, c.packing);
    EXPECT_STREQ(g_assembler_tool, c.assembler);
    EXPECT_STREQ(g_linker_tool, c.linker);
    EXPECT_STREQ(g_objcopy_tool, c.objcopy);
    EXPECT_STREQ(g_nm_tool, c.nm);
    EXPECT_STREQ(g_ldd_tool, c.ldd);
    EXPECT_STREQ(opt_trace_lib_prefix, "VT");
    opt_word_size_defaults();
    EXPECT_STREQ(g_assembler_tool, c.assembler64);
  }
}

TEST(OptionDefaults, WordSizeAndFamily) {
  opt_reset_defaults();
  opt_word_size_defaults();
  opt_family_defaults();
  EXPECT_EQ(opt_inline_assembly, 1);
  EXPECT_EQ(opt_cxxlib, CXXLIB_KIND_GNU);
  EXPECT_EQ(opt_opt_args_in_regs, 1);
  EXPECT_EQ(opt_fasynchronous_unwind_tables, 255);  // set only in the classic family
  EXPECT_EQ(opt_stack_probe_size, -1);
  EXPECT_EQ(opt_ms_memptr_rep, -1);

  g_driver_family = DRIVER_FAMILY_KIND_CLASSIC;
  g_target_word_size = WORD_SIZE_KIND_32;
  opt_word_size_defaults();
  opt_family_defaults();
  EXPECT_EQ(opt_arch_fp, 3);
  EXPECT_EQ(opt_stack_probe_size, 4096);
  g_driver_family = DRIVER_FAMILY_KIND_LLVM;
  opt_reset_defaults();
}

TEST(OptionValueClass, ClassesAndChecks) {
  struct klass {
    const char* text;
    option_value_class expected;
  };
  for (const klass& c : {klass{"3", OPTION_VALUE_CLASS_NUMBER}, klass{"-3", OPTION_VALUE_CLASS_NUMBER},
                         klass{"-x", OPTION_VALUE_CLASS_OPTION_LIKE}, klass{"", OPTION_VALUE_CLASS_ANY},
                         klass{"abc", OPTION_VALUE_CLASS_ANY}, klass{nullptr, OPTION_VALUE_CLASS_NONE}})
    EXPECT_EQ(opt_value_class_of(c.text), c.expected) << (c.text ? c.text : "(null)");

  struct check {
    option_value_class required, actual;
    bool ok;
  };
  const check checks[] = {
      {OPTION_VALUE_CLASS_OPTION_LIKE, OPTION_VALUE_CLASS_NONE, true},
      {OPTION_VALUE_CLASS_OPTION_LIKE, OPTION_VALUE_CLASS_OPTION_LIKE, true},
      {OPTION_VALUE_CLASS_OPTION_LIKE, OPTION_VALUE_CLASS_ANY, false},
      {OPTION_VALUE_CLASS_NONE, OPTION_VALUE_CLASS_ANY, false},
      {OPTION_VALUE_CLASS_NONE, OPTION_VALUE_CLASS_NONE, true},
      {OPTION_VALUE_CLASS_ANY, OPTION_VALUE_CLASS_NONE, false},
      {OPTION_VALUE_CLASS_ANY, OPTION_VALUE_CLASS_NUMBER, true},
      {OPTION_VALUE_CLASS_ANY, OPTION_VALUE_CLASS_OPTION_LIKE, true},
      {OPTION_VALUE_CLASS_NUMBER, OPTION_VALUE_CLASS_NUMBER, true},
      {OPTION_VALUE_CLASS_NUMBER, OPTION_VALUE_CLASS_ANY, false},
  };
  for (const check& c : checks)
    EXPECT_EQ(opt_check_value_class(c.required, c.actual), c.ok) << c.required << " " << c.actual;
}

}  // namespace
