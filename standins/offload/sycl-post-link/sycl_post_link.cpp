// Stand-in for "sycl-post-link", the step between the device bitcode link and the SPIR-V
// translator. It only splits; the module's code stays as the link made it:
//
//   sycl-post-link [options] <input.bc> -o <output>
//
// "--ir-output-only": the output is a copy of the input module. Otherwise the output is a file
// table "[Code|Properties|Symbols]" with one row per module, each row naming three files beside the
// output, "<stem>_<n>.bc", "<stem>_<n>.prop" and "<stem>_<n>.sym" (stem: the output's name without
// its suffix): with "-split=kernel" one module per function the input defines with external linkage
// (llvm-extract --recursive, so each keeps what it calls), in the order llvm-nm lists them; with
// any other split, or none, one module, a copy of the input. A row's symbols file lists the
// functions its module defines for outside callers, one per line; its properties file is empty.
// A copy leaves out the global by which a dependency module kept library code in the device link
// (offload_deps.h; llvm-extract --delete), which the SPIR-V translator cannot take.
//
// Taken and without further effect: "-split=auto", "-split=source", "-symbols",
// "-emit-exported-symbols", "-emit-param-info", "-spec-const=native", "-split-esimd",
// "-lower-esimd", "-device-globals", "--ompoffload-link-entries", "--ompoffload-sort-entries",
// "--ompoffload-make-globals-static", "--ompoffload-explicit-simd" and "-O0" to "-O3". Any other
// option, or a missing input or output, gets one line on standard error and status 2; a failing
// llvm-nm or llvm-extract, or an output that cannot be written, status 1. Nothing is left behind
// when a run fails. "@file" arguments are expanded; llvm-nm and llvm-extract are found on PATH
// and run with argument vectors.
//
// KVC_STANDIN_LOG: one JSON line per run (argv, cwd). KVC_STANDIN_FAIL naming "sycl-post-link":
// status 1 and no output.
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "offload_deps.h"
#include "standin_log.h"
#include "standin_tool.h"

namespace {

constexpr const char* k_tool = "sycl-post-link";

// Options that are taken as they are and change nothing here.
constexpr std::string_view k_accepted[] = {
    "-split=auto", "-split=source", "-symbols", "-emit-exported-symbols", "-emit-param-info",
    "-spec-const=native", "-split-esimd", "-lower-esimd", "-device-globals",
    "--ompoffload-link-entries", "--ompoffload-sort-entries", "--ompoffload-make-globals-static",
    "--ompoffload-explicit-simd", "-O0", "-O1", "-O2", "-O3",
};

int refuse(const std::string& text) {
  std::fprintf(stderr, "%s (stand-in): %s\n", k_tool, text.c_str());
  return 2;
}

// The files written so far; removed again when the run fails.
class written_files {
 public:
  bool write(const std::string& path, std::string_view text) {
    paths_.push_back(path);
    return standin_write_file(path, text);
  }
  void note(const std::string& path) { paths_.push_back(path); }
  void remove_all() {
    for (const std::string& p : paths_) std::remove(p.c_str());
    paths_.clear();
  }

 private:
  std::vector<std::string> paths_;
};

// The functions input defines with external linkage (llvm-nm types T and W), into names, and
// whether it holds the global of a dependency module; false when llvm-nm fails.
bool external_functions(const std::string& input, std::vector<std::string>& names, bool& has_deps) {
  std::string listing;
  if (standin_run_capture(
          {"llvm-nm", "--quiet", "--defined-only", "--extern-only", "--format=posix", input}, listing) != 0)
    return false;
  // POSIX form: "<name> <type> <value> <size>".
  has_deps = false;
  for (const std::string& line : standin_lines(listing)) {
    const size_t blank = line.find(' ');
    if (blank == std::string::npos || blank + 1 >= line.size()) continue;
    const char type = line[blank + 1];
    if (type == 'T' || type == 'W') names.push_back(line.substr(0, blank));
    if (std::string_view(line).substr(0, blank) == k_offload_deps_global) has_deps = true;
  }
  return true;
}

// Copies the module of input (its bytes in module) to path, without the dependency module's
// global when it has one; false, with one line on standard error, when that fails.
bool copy_module(const std::string& input, const std::string& module, bool has_deps,
                 const std::string& path) {
  if (has_deps) {
    const std::string glob = "--glob=" + std::string(k_offload_deps_global);
    if (standin_run({"llvm-extract", "--delete", glob, input, "-o", path}) == 0) return true;
    std::fprintf(stderr, "%s (stand-in): llvm-extract failed on '%s'\n", k_tool, input.c_str());
    return false;
  }
  if (standin_write_file(path, module)) return true;
  std::fprintf(stderr, "%s (stand-in): cannot write '%s'\n", k_tool, path.c_str());
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args = standin_expand_args(argc, argv);
  if (!standin_begin(k_tool, argv[0], args)) return 1;

  bool ir_only = false;
  bool per_kernel = false;
  std::string input, output;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string_view a = args[i];
    bool known = false;
    for (std::string_view k : k_accepted) known = known || a == k;
    if (known) continue;
    if (a == "--ir-output-only") {
      ir_only = true;
    } else if (a == "-split=kernel") {
      per_kernel = true;
    } else if (a == "-o" && i + 1 < args.size()) {
      output = args[++i];
    } else if (a.size() > 1 && a[0] == '-') {
      return refuse("unknown option '" + args[i] + "'");
    } else if (input.empty()) {
      input = args[i];
    } else {
      return refuse("more than one input ('" + input + "', '" + args[i] + "')");
    }
  }
  if (input.empty()) return refuse("no input module");
  if (output.empty()) return refuse("no output file (-o)");

  std::string module;
  if (!standin_read_file(input, module)) return refuse("cannot read '" + input + "'");
  std::vector<std::string> functions;
  bool has_deps = false;
  if (!external_functions(input, functions, has_deps)) {
    std::fprintf(stderr, "%s (stand-in): llvm-nm failed on '%s'\n", k_tool, input.c_str());
    return 1;
  }
  if (ir_only) {
    if (copy_module(input, module, has_deps, output)) return 0;
    std::remove(output.c_str());
    return 1;
  }

  // Row files are named after the output, in its folder.
  std::string stem = output;
  const size_t slash = stem.rfind('/');
  const size_t dot = stem.rfind('.');
  if (dot != std::string::npos && (slash == std::string::npos || dot > slash + 1)) stem.resize(dot);

  written_files files;
  std::string table = "[Code|Properties|Symbols]\n";
  // One module per function with "-split=kernel", else one module holding them all.
  const size_t modules = per_kernel ? functions.size() : 1;
  for (size_t n = 0; n < modules; ++n) {
    const std::string base = stem + "_" + std::to_string(n);
    const std::string code = base + ".bc", props = base + ".prop", syms = base + ".sym";
    std::string symbols;
    bool ok;
    if (per_kernel) {
      symbols = functions[n] + "\n";
      files.note(code);
      ok = standin_run({"llvm-extract", "--recursive", "--func=" + functions[n], input, "-o", code}) == 0;
      if (!ok) std::fprintf(stderr, "%s (stand-in): llvm-extract failed for '%s'\n", k_tool, functions[n].c_str());
    } else {
      for (const std::string& f : functions) symbols += f + "\n";
      files.note(code);
      ok = copy_module(input, module, has_deps, code);
    }
    if (ok && !(files.write(props, "") && files.write(syms, symbols))) {
      std::fprintf(stderr, "%s (stand-in): cannot write the files of '%s'\n", k_tool, base.c_str());
      ok = false;
    }
    if (!ok) {
      files.remove_all();
      return 1;
    }
    table += code + "|" + props + "|" + syms + "\n";
  }
  if (!files.write(output, table)) {
    files.remove_all();
    return refuse("cannot write '" + output + "'");
  }
  return 0;
}
