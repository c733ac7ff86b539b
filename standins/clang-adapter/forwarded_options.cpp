// The suite's own options in a forwarded run: matched against the suite's option table as the
// driver matched them when it passed them on, then kept, respelled for clang 14 or left out.
#include "forwarded_options.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <iterator>
#include <string_view>

#include "cmdline/matcher.h"
#include "glob_cpu_info_drv.h"
#include "options/options.h"
#include "suite_processors.h"

namespace {

// Per row of the suite's table: clang 14 lacks its option (suite_options.py).
constexpr bool k_clang14_lacks[] = {
#include "suite_options.inc"
};
static_assert(std::size(k_clang14_lacks) == k_option_count);

// The suite's spellings that clang 14 has under another name; what follows the spelling in the
// item (an attached value) follows the new one.
struct respelling {
  std::string_view suite;
  std::string_view clang;
};

constexpr respelling k_respellings[] = {
    {"fiopenmp", "-fopenmp"},
    {"qopenmp", "-fopenmp"},
    {"qopenmp-", "-fno-openmp"},
    {"qno-openmp", "-fno-openmp"},
    {"fiopenmp-simd", "-fopenmp-simd"},
    {"qopenmp-simd", "-fopenmp-simd"},
    {"fiopenmp-simd-", "-fno-openmp-simd"},
    {"fno-iopenmp-simd", "-fno-openmp-simd"},
    {"fopenmp-simd-", "-fno-openmp-simd"},
    {"qopenmp-simd-", "-fno-openmp-simd"},
    {"qno-openmp-simd", "-fno-openmp-simd"},
};

// Keyword rows whose keyword clang 14 spells its own way: the item becomes clang 14's.
struct keyword_respelling {
  std::string_view suite;
  std::string_view keyword;
  std::string_view clang;
};

constexpr keyword_respelling k_keyword_respellings[] = {
    // The suite's second assembly dialect, destination first, under clang 14's spelling.
    {"masm", "korva", "-masm=intel"},
};

// The row an option item matched, its value and how many items it took (0: no row).
struct suite_match {
  int row = 0;
  const char* value = nullptr;
  size_t items = 0;
};

// The first row of each leading character: the table keeps the rows of one character together.
std::array<int, 256> first_rows() {
  std::array<int, 256> first{};
  for (int r = k_option_count - 2; r >= 1; --r)
    first[static_cast<unsigned char>(g_option_table[r].name[0])] = r;
  return first;
}

// The first row, in the table's order, that takes the item (without its '-') and the argument it
// needs; rows of the classic family are never passed on.
suite_match match_suite_option(const std::vector<const char*>& args, size_t i) {
  static const std::array<int, 256> first = first_rows();
  const char* text = args[i] + 1;
  const char* next = i + 1 < args.size() ? args[i + 1] : nullptr;
  for (int r = first[static_cast<unsigned char>(text[0])];
       r > 0 && r < k_option_count - 1 && g_option_table[r].name[0] == text[0]; ++r) {
    const option_row& row = g_option_table[r];
    if (row.availability == OPTION_AVAILABILITY_KIND_CLASSIC_ONLY ||
        std::strncmp(text, row.name, static_cast<size_t>(row.name_len)) != 0) {
      continue;
    }
    bool next_used = false;
    const char* value = nullptr;
    if (cmdl_check_arg_kind(&row, cmdl_attached_text(&row, text + row.name_len), next,
                            &next_used, &value) == OPTION_MATCH_STATUS_OK) {
      return {r, value, next_used ? 2u : 1u};
    }
  }
  return {};
}

// What becomes of one processor option: the items clang 14 gets instead (none: left out), or
// kept as it is.
struct processor_verdict {
  bool keep = true;
  std::vector<std::string> instead;
};

// "-x<processor>" and "-march=<processor>" name the instruction sets to compile for; "-mtune=" and
// "-mcpu=" only tune, which clang 14 cannot do for a processor it does not know. A name that is
// neither clang 14's nor the suite's stays, for clang 14 to report.
processor_verdict processor_option(std::string_view option, const char* value) {
  const bool clang_cpu = value != nullptr && (std::string_view(value) == "native" || clang_knows_cpu(value));
  if (value == nullptr || (option != "x" && clang_cpu)) return {};
  suite_processor_tables();
  const int id = option == "march" ? cpu_processor_id(value) : cpu_march_id_by_name(value);
  if (id == CPU_ID_HOST) {
    if (option == "x") return {false, {"-march=native"}};
    return {};
  }
  if (id < 1) return {};
  if (option == "mtune" || option == "mcpu") return {false, {}};
  std::vector<std::string> instead;
  for (const std::string& feature : suite_processor_features(id)) instead.push_back("-m" + feature);
  return {false, instead};
}

bool is_processor_option(const option_row& row) {
  const std::string_view name = row.name;
  return (name == "x" && row.arg_kind == OPTION_ARG_KIND_REQ_ATTACHED) || name == "march" ||
         name == "mtune" || name == "mcpu";
}

std::string joined(const std::vector<std::string>& items) {
  std::string text;
  for (const std::string& item : items) text += (text.empty() ? "" : " ") + item;
  return text;
}

}  // namespace

size_t forward_suite_option(const std::vector<const char*>& args, size_t i,
                            llvm::StringSaver& saver, forwarded_items& out) {
  if (args[i][0] != '-' || args[i][1] == '\0') return 0;
  const suite_match m = match_suite_option(args, i);
  if (m.row == 0) return 0;
  const option_row& row = g_option_table[m.row];
  const auto copy_items = [&](std::vector<const char*>& to) {
    to.insert(to.end(), args.begin() + static_cast<long>(i),
              args.begin() + static_cast<long>(i + m.items));
  };
  const auto instead = [&](const std::vector<std::string>& items) {
    out.rewritten.push_back(std::string(args[i]) + " -> " + joined(items));
    for (const std::string& item : items) out.run.push_back(saver.save(item).data());
  };

  processor_verdict verdict;
  if (is_processor_option(row)) verdict = processor_option(row.name, m.value);
  if (!verdict.keep) {
    if (verdict.instead.empty()) {
      copy_items(out.dropped);
    } else {
      instead(verdict.instead);
    }
    return m.items;
  }
  const auto keyword =
      std::ranges::find_if(k_keyword_respellings, [&row](const keyword_respelling& k) {
        return k.suite == row.name && k.keyword == row.keyword;
      });
  if (keyword != std::end(k_keyword_respellings)) {
    instead({std::string(keyword->clang)});
    return m.items;
  }
  if (!k_clang14_lacks[m.row]) {
    copy_items(out.run);
    return m.items;
  }

  const std::string_view name = row.name;
  // An offload static library is an archive of host code too, which clang 14 links as it is.
  if (name == "foffload-static-lib" && m.value != nullptr) {
    instead({m.value});
    return m.items;
  }
  const auto respelled = std::ranges::find(k_respellings, name, &respelling::suite);
  if (respelled != std::end(k_respellings)) {
    instead({std::string(respelled->clang) + (args[i] + 1 + row.name_len)});
    return m.items;
  }
  copy_items(out.dropped);
  return m.items;
}
