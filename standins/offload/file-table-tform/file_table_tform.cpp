// Stand-in for "file-table-tform", the tool that takes a file table of the device link apart and
// puts it back together. A file table is a title line naming the columns, "[Code|Properties|Symbols]",
// then one row per device module, the columns separated by '|'.
//
//   file-table-tform -extract=<column> [-drop_titles] -o <list> <table>
//       writes the named column, one entry per line; the title "[<column>]" first unless
//       "-drop_titles" is given.
//   file-table-tform -replace=<column>,<column> -o <table out> <table> <list>
//       writes the table with the first named column taken, row by row, from the lines of the list
//       (a list has no title, so the second name only says which column the list holds).
//
// "@file" arguments are expanded. A malformed command line or table gets one line on standard
// error and status 2, and nothing is written.
//
// KVC_STANDIN_LOG: one JSON line per run (argv, cwd). KVC_STANDIN_FAIL naming "file-table-tform":
// status 1 and no output.
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "standin_log.h"
#include "standin_tool.h"

namespace {

constexpr const char* k_tool = "file-table-tform";

int refuse(const std::string& text) {
  std::fprintf(stderr, "%s (stand-in): %s\n", k_tool, text.c_str());
  return 2;
}

std::vector<std::string> split_at(std::string_view text, char sep) {
  std::vector<std::string> parts;
  size_t start = 0;
  for (;;) {
    const size_t end = text.find(sep, start);
    parts.emplace_back(text.substr(start, end == std::string_view::npos ? end : end - start));
    if (end == std::string_view::npos) return parts;
    start = end + 1;
  }
}

struct file_table {
  std::vector<std::string> titles;
  std::vector<std::vector<std::string>> rows;
};

// Reads the table at path into table; empty on success, else what is wrong.
std::string read_table(const std::string& path, file_table& table) {
  std::string text;
  if (!standin_read_file(path, text)) return "cannot read '" + path + "'";
  std::vector<std::string> lines = standin_lines(text);
  if (lines.empty() || lines[0].size() < 2 || lines[0].front() != '[' || lines[0].back() != ']')
    return "'" + path + "' has no title line";
  table.titles = split_at(std::string_view(lines[0]).substr(1, lines[0].size() - 2), '|');
  for (size_t i = 1; i < lines.size(); ++i) {
    table.rows.push_back(split_at(lines[i], '|'));
    if (table.rows.back().size() != table.titles.size())
      return "row " + std::to_string(i) + " of '" + path + "' does not have " +
             std::to_string(table.titles.size()) + " columns";
  }
  return {};
}

// The index of the column named name, or -1.
int column_of(const file_table& table, std::string_view name) {
  for (size_t i = 0; i < table.titles.size(); ++i) {
    if (table.titles[i] == name) return static_cast<int>(i);
  }
  return -1;
}

std::string join(const std::vector<std::string>& items, char sep) {
  std::string out;
  for (size_t i = 0; i < items.size(); ++i) {
    if (i) out += sep;
    out += items[i];
  }
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args = standin_expand_args(argc, argv);
  if (!standin_begin(k_tool, argv[0], args)) return 1;

  std::string extract, replace, output;
  bool drop_titles = false;
  std::vector<std::string> inputs;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string_view a = args[i];
    if (a.starts_with("-extract=")) {
      extract = a.substr(9);
    } else if (a.starts_with("-replace=")) {
      replace = a.substr(9);
    } else if (a == "-drop_titles") {
      drop_titles = true;
    } else if (a == "-o" && i + 1 < args.size()) {
      output = args[++i];
    } else if (a.size() > 1 && a[0] == '-') {
      return refuse("unknown option '" + args[i] + "'");
    } else {
      inputs.push_back(args[i]);
    }
  }
  if (output.empty()) return refuse("no output file (-o)");
  if (extract.empty() == replace.empty()) return refuse("give one of -extract= and -replace=");

  file_table table;
  if (inputs.empty()) return refuse("no input table");
  if (std::string problem = read_table(inputs[0], table); !problem.empty()) return refuse(problem);

  std::string text;
  if (!extract.empty()) {
    if (inputs.size() != 1) return refuse("-extract= takes one input table");
    const int col = column_of(table, extract);
    if (col < 0) return refuse("no column '" + extract + "' in '" + inputs[0] + "'");
    if (!drop_titles) text = "[" + extract + "]\n";
    for (const auto& row : table.rows) text += row[col] + "\n";
  } else {
    const std::vector<std::string> names = split_at(replace, ',');
    if (names.size() != 2 || names[0].empty() || names[1].empty())
      return refuse("-replace= takes two column names");
    if (inputs.size() != 2) return refuse("-replace= takes a table and a list");
    const int col = column_of(table, names[0]);
    if (col < 0) return refuse("no column '" + names[0] + "' in '" + inputs[0] + "'");
    std::string list_text;
    if (!standin_read_file(inputs[1], list_text)) return refuse("cannot read '" + inputs[1] + "'");
    const std::vector<std::string> list = standin_lines(list_text);
    if (list.size() != table.rows.size())
      return refuse("'" + inputs[1] + "' has " + std::to_string(list.size()) + " entries for " +
                    std::to_string(table.rows.size()) + " rows");
    text = "[" + join(table.titles, '|') + "]\n";
    for (size_t i = 0; i < table.rows.size(); ++i) {
      std::vector<std::string> row = table.rows[i];
      row[col] = list[i];
      text += join(row, '|') + "\n";
    }
  }
  if (!standin_write_file(output, text)) return refuse("cannot write '" + output + "'");
  return 0;
}
