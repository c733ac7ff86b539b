// Stand-in for "clang-offload-wrapper", which puts device images into a host bitcode module that
// llc then compiles into an object of the host program:
//
//   clang-offload-wrapper -o=output -host=triple
//       { -kind=kind -target=target [-compile-opts=text] [-link-opts=text] [-batch] image }...
//
// The options may come in any order; each image takes the kind and target last given, and the
// compile options, link options and "-batch" given since the image before it. The module, for the
// host triple, holds each image as a constant byte array in a section of its own,
// ".kvc_offload.<kind>.<target>.<n>" (n counts the images of the run from 0), and beside it the
// image's compile and link options as C strings. With "-batch" the file named is a file table
// ("[Code|Properties|Symbols]" and one row per image, columns split by '|'), and every file of its
// Code column is an image. The module is written as text and turned into bitcode by llvm-as (found
// through PATH); the status is llvm-as's. A command line of any other form gets one line on
// standard error and status 2; an image or table that cannot be read, status 1.
//
// KVC_STANDIN_LOG: one JSON line per run (argv after response-file expansion, cwd).
// KVC_STANDIN_FAIL naming "clang-offload-wrapper": status 1 without writing anything.
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "spirv_standin.h"

namespace {

constexpr const char* k_tool = "clang-offload-wrapper";
constexpr const char* k_usage =
    "usage: clang-offload-wrapper -o=output -host=triple {-kind=kind -target=target "
    "[-compile-opts=text] [-link-opts=text] [-batch] image}...";

struct image {
  std::string kind, target, compile_opts, link_opts, file;
};

int refuse(const std::string& text, int status) {
  std::fprintf(stderr, "%s (stand-in): %s\n", k_tool, text.c_str());
  return status;
}

std::vector<std::string> split(std::string_view s, char sep) {
  std::vector<std::string> parts;
  size_t start = 0;
  while (true) {
    const size_t at = s.find(sep, start);
    parts.emplace_back(s.substr(start, at == std::string_view::npos ? std::string_view::npos : at - start));
    if (at == std::string_view::npos) return parts;
    start = at + 1;
  }
}

// The files of the Code column of a file table; false when the table is not one.
bool table_code_files(const std::string& text, std::vector<std::string>& files) {
  std::vector<std::string> lines = split(text, '\n');
  if (lines.empty() || lines[0].size() < 2 || lines[0].front() != '[' || lines[0].back() != ']')
    return false;
  const std::vector<std::string> titles = split(std::string_view(lines[0]).substr(1, lines[0].size() - 2), '|');
  size_t code = 0;
  while (code < titles.size() && titles[code] != "Code") ++code;
  if (code == titles.size()) return false;
  for (size_t i = 1; i < lines.size(); ++i) {
    if (lines[i].empty()) continue;
    const std::vector<std::string> cols = split(lines[i], '|');
    if (cols.size() != titles.size()) return false;
    files.push_back(cols[code]);
  }
  return true;
}

// A constant [N x i8] global (private to the object) and the entry that keeps it in llvm.compiler.used.
void add_global(std::string& ir, std::vector<std::string>& used, const std::string& name,
                std::string_view bytes, const std::string& section) {
  const std::string type = "[" + std::to_string(bytes.size()) + " x i8]";
  ir += "@" + name + " = internal constant " + type + " " +
        (bytes.empty() ? std::string("zeroinitializer") : "c" + standin_ir_quoted(bytes));
  if (!section.empty()) ir += ", section \"" + section + "\", align 8";
  ir += "\n";
  used.push_back("i8* bitcast (" + type + "* @" + name + " to i8*)");
}

}  // namespace

int main(int argc, char** argv) {
  using spirv_standin::starts_with;
  const std::vector<std::string> args = spirv_standin::expanded_args(argc, argv);
  if (!spirv_standin::start(k_tool, args, [](standin_log_line&) {})) return 1;

  std::string output, host;
  image next;
  bool batch = false;
  std::vector<image> images;
  for (size_t i = 1; i < args.size(); ++i) {
    const std::string_view a = args[i];
    const auto value = [&](std::string_view prefix) { return std::string(a.substr(prefix.size())); };
    if (starts_with(a, "-o=")) {
      output = value("-o=");
    } else if (starts_with(a, "-host=")) {
      host = value("-host=");
    } else if (starts_with(a, "-kind=")) {
      next.kind = value("-kind=");
    } else if (starts_with(a, "-target=")) {
      next.target = value("-target=");
    } else if (starts_with(a, "-compile-opts=")) {
      next.compile_opts = value("-compile-opts=");
    } else if (starts_with(a, "-link-opts=")) {
      next.link_opts = value("-link-opts=");
    } else if (a == "-batch") {
      batch = true;
    } else if (!a.empty() && a[0] != '-' && !next.kind.empty() && !next.target.empty()) {
      if (!batch) {
        next.file = a;
        images.push_back(next);
      } else {
        std::string table;
        std::vector<std::string> files;
        if (!spirv_standin::read_file(std::string(a), table)) return refuse("cannot read '" + std::string(a) + "'", 1);
        if (!table_code_files(table, files)) return refuse("'" + std::string(a) + "' is no file table", 1);
        for (const std::string& f : files) {
          next.file = f;
          images.push_back(next);
        }
      }
      next.compile_opts.clear();
      next.link_opts.clear();
      batch = false;
    } else {
      return refuse(k_usage, 2);
    }
  }
  if (output.empty() || host.empty()) return refuse(k_usage, 2);

  std::string ir = "target triple = \"" + host + "\"\n\n";
  std::vector<std::string> used;
  for (size_t n = 0; n < images.size(); ++n) {
    const image& im = images[n];
    std::string bytes;
    if (!spirv_standin::read_file(im.file, bytes)) return refuse("cannot read '" + im.file + "'", 1);
    const std::string index = std::to_string(n);
    add_global(ir, used, ".kvc_offload.image." + index, bytes,
               ".kvc_offload." + im.kind + "." + im.target + "." + index);
    add_global(ir, used, ".kvc_offload.compile_opts." + index, im.compile_opts + '\0', "");
    add_global(ir, used, ".kvc_offload.link_opts." + index, im.link_opts + '\0', "");
  }
  if (!used.empty()) {
    ir += "\n@llvm.compiler.used = appending global [" + std::to_string(used.size()) + " x i8*] [";
    for (size_t i = 0; i < used.size(); ++i) ir += (i ? ", " : "") + used[i];
    ir += "], section \"llvm.metadata\"\n";
  }
  return standin_run_feed({"llvm-as", "-", "-o", output}, ir);
}
