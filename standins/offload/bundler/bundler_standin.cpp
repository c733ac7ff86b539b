// Stand-in for the offload bundler, which packs the host and device results of one input into one
// file and takes them apart again:
//
//   clang-offload-bundler -type=T -targets=K,... (-input=F)... (-output=F)... [-unbundle]
//                         [-allow-missing-bundles] [-check-section] [-base-temp-dir=DIR]
//
// A target is "<kind>-<triple>", the host's kind being "host". Bundling takes one input per target,
// in the order of -targets=, and one output; unbundling one input and one output per target. The
// layouts are the ones LLVM 14's bundler reads:
//   o            the host object with one section "__CLANG_OFFLOAD_BUNDLE__<target>" per device
//                part, flagged readonly and excluded, so that the linker drops it; the host part is
//                the object without those sections. A device part of LLVM bitcode also gets the
//                list of the symbols it defines (from llvm-nm-14) in a section that the linker
//                keeps, ".kvc_offload_symbols.<target>", for the device dependencies of a link.
//   i ii ll s    text: each part between a "__CLANG_OFFLOAD_BUNDLE____START__ <target>" and an
//                "...END__ <target>" comment line ("//", ";" or "#" after the language).
//   bc gch ast   binary: the magic, the part count, offset, size, name size and name per part, then
//                the parts.
//   a ao aoo     unbundling only: an archive of bundled objects, member by member; "a" and "ao"
//                write an archive of each target's parts, "aoo" a list file naming them, one a
//                line, the parts kept in the -base-temp-dir= folder (the output's without it).
// A text or binary input that is no bundle is all host part. A missing device part fails the run
// unless -allow-missing-bundles is given, which writes an empty file for it.
// -check-section: status 0 when the input holds a part of one of the targets, else 1; no output.
//                 An object with device parts holds its host part too.
// Other types ("oo") and other arguments are refused with status 1.
//
// "@file" arguments are expanded (GNU quoting). KVC_STANDIN_LOG: one JSON line per run (argv after
// expansion, cwd). KVC_STANDIN_FAIL naming "clang-offload-bundler": status 1, no output.
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "offload_deps.h"
#include "standin_elf.h"
#include "standin_log.h"
#include "standin_tool.h"

namespace {

constexpr const char* k_tool = "clang-offload-bundler";
constexpr std::string_view k_magic = "__CLANG_OFFLOAD_BUNDLE__";
constexpr std::string_view k_host_prefix = "host-";

// Any failure ends the run with its text on standard error and status 1.
struct failure {
  std::string text;
};

[[noreturn]] void fail(std::string text) { throw failure{std::move(text)}; }

enum class layout_kind { LAYOUT_KIND_TEXT, LAYOUT_KIND_BINARY, LAYOUT_KIND_OBJECT, LAYOUT_KIND_ARCHIVE };

struct bundle_type {
  std::string_view name;
  layout_kind layout;
  std::string_view comment;  // text layout only
};

constexpr bundle_type k_types[] = {
    {"i", layout_kind::LAYOUT_KIND_TEXT, "//"},     {"ii", layout_kind::LAYOUT_KIND_TEXT, "//"},
    {"ll", layout_kind::LAYOUT_KIND_TEXT, ";"},     {"s", layout_kind::LAYOUT_KIND_TEXT, "#"},
    {"bc", layout_kind::LAYOUT_KIND_BINARY, ""},    {"gch", layout_kind::LAYOUT_KIND_BINARY, ""},
    {"ast", layout_kind::LAYOUT_KIND_BINARY, ""},   {"o", layout_kind::LAYOUT_KIND_OBJECT, ""},
    {"a", layout_kind::LAYOUT_KIND_ARCHIVE, ""},    {"ao", layout_kind::LAYOUT_KIND_ARCHIVE, ""},
    {"aoo", layout_kind::LAYOUT_KIND_ARCHIVE, ""},
};

struct request {
  const bundle_type* type = nullptr;
  std::vector<std::string> targets;
  std::vector<std::string> inputs;
  std::vector<std::string> outputs;
  std::string base_temp_dir;
  bool unbundle = false;
  bool allow_missing = false;
  bool check_section = false;
};

bool is_host(std::string_view target) { return target.starts_with(k_host_prefix); }

std::string section_name(std::string_view target) { return std::string(k_magic) + std::string(target); }

// ---- files and programs

std::string read_file(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  if (!f) fail("cannot read '" + path + "'");
  return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

void write_file(const std::string& path, std::string_view data) {
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  f.write(data.data(), static_cast<std::streamsize>(data.size()));
  f.close();
  if (!f) fail("cannot write '" + path + "'");
}

// Runs program with args (no shell) and fails unless it ends with status 0.
void run(const std::vector<std::string>& args) {
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  std::fflush(nullptr);
  const pid_t pid = fork();
  if (pid < 0) fail("cannot start '" + args[0] + "'");
  if (pid == 0) {
    execvp(argv[0], argv.data());
    std::perror(argv[0]);
    _exit(127);
  }
  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) fail("lost '" + args[0] + "'");
  }
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) fail("'" + args[0] + "' failed");
}

// A new empty file "<dir>/<stem>-XXXXXX<suffix>" that only the user can read.
std::string unique_file(const std::string& dir, const std::string& stem, const std::string& suffix) {
  std::string name = dir + "/" + stem + "-XXXXXX" + suffix;
  const int fd = mkstemps(name.data(), static_cast<int>(suffix.size()));
  if (fd < 0) fail("cannot create a file in '" + dir + "'");
  close(fd);
  return name;
}

std::string dir_of(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// Removes its files when the run ends, whatever the outcome.
class scratch_files {
 public:
  std::string make(const std::string& dir, const std::string& stem, const std::string& suffix) {
    return names_.emplace_back(unique_file(dir, stem, suffix));
  }
  ~scratch_files() {
    for (const std::string& n : names_) unlink(n.c_str());
  }

 private:
  std::vector<std::string> names_;
};

// ---- command line

std::vector<std::string> split_commas(std::string_view list) {
  std::vector<std::string> items;
  size_t start = 0;
  while (start <= list.size()) {
    size_t comma = list.find(',', start);
    if (comma == std::string_view::npos) comma = list.size();
    items.emplace_back(list.substr(start, comma - start));
    start = comma + 1;
  }
  return items;
}

request parse(const std::vector<std::string>& args) {
  request r;
  for (size_t i = 1; i < args.size(); ++i) {
    std::string_view a = args[i];
    if (a.starts_with("-type=")) {
      a.remove_prefix(6);
      r.type = nullptr;
      for (const bundle_type& t : k_types) {
        if (t.name == a) r.type = &t;
      }
      if (!r.type) fail("bundle type '" + std::string(a) + "' is not supported");
    } else if (a.starts_with("-targets=")) {
      r.targets = split_commas(a.substr(9));
    } else if (a.starts_with("-input=")) {
      r.inputs.emplace_back(a.substr(7));
    } else if (a.starts_with("-output=")) {
      r.outputs.emplace_back(a.substr(8));
    } else if (a.starts_with("-base-temp-dir=")) {
      r.base_temp_dir = a.substr(15);
    } else if (a == "-unbundle") {
      r.unbundle = true;
    } else if (a == "-allow-missing-bundles") {
      r.allow_missing = true;
    } else if (a == "-check-section") {
      r.check_section = true;
    } else {
      fail("unknown argument '" + std::string(a) + "'");
    }
  }
  if (!r.type) fail("no -type= given");
  if (r.targets.empty() || r.targets[0].empty()) fail("no -targets= given");
  if (r.check_section) {
    if (r.inputs.size() != 1 || !r.outputs.empty()) fail("-check-section takes one -input= and no -output=");
  } else if (r.unbundle) {
    if (r.inputs.size() != 1 || r.outputs.size() != r.targets.size())
      fail("unbundling takes one -input= and one -output= per target");
  } else if (r.outputs.size() != 1 || r.inputs.size() != r.targets.size()) {
    fail("bundling takes one -input= per target and one -output=");
  }
  return r;
}

// ---- text and binary bundles

using parts = std::map<std::string, std::string>;  // target -> its bytes

std::string text_marker(std::string_view comment, std::string_view what, std::string_view target) {
  return std::string(comment) + " " + std::string(k_magic) + "__" + std::string(what) + "__ " +
         std::string(target);
}

std::string pack_text(std::string_view comment, const std::vector<std::string>& targets,
                      const std::vector<std::string>& contents) {
  std::string out;
  for (size_t i = 0; i < targets.size(); ++i) {
    out += "\n" + text_marker(comment, "START", targets[i]) + "\n";
    out += contents[i];
    out += "\n" + text_marker(comment, "END", targets[i]) + "\n";
  }
  return out;
}

// Null when the text holds no START line.
std::optional<parts> unpack_text(std::string_view comment, std::string_view text) {
  const std::string start = text_marker(comment, "START", "");
  std::optional<parts> found;
  size_t pos = 0;
  while ((pos = text.find(start, pos)) != std::string_view::npos) {
    if (pos != 0 && text[pos - 1] != '\n') {
      pos += start.size();
      continue;
    }
    const size_t name_end = text.find('\n', pos);
    if (name_end == std::string_view::npos) break;
    const std::string target(text.substr(pos + start.size(), name_end - pos - start.size()));
    // The part ends with the newline that bundling put before the END line.
    const std::string end = "\n" + text_marker(comment, "END", target) + "\n";
    const size_t end_pos = text.find(end, name_end);
    if (end_pos == std::string_view::npos) fail("part '" + target + "' has no END line");
    if (!found) found.emplace();
    (*found)[target] = std::string(text.substr(name_end + 1, end_pos - name_end - 1));
    pos = end_pos + end.size();
  }
  return found;
}

void put_u64(std::string& out, uint64_t v) {
  for (int i = 0; i < 8; ++i) out += static_cast<char>((v >> (8 * i)) & 0xff);
}

uint64_t get_u64(std::string_view data, size_t at) {
  if (at + 8 > data.size()) fail("bundle header is cut short");
  uint64_t v = 0;
  for (int i = 7; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(data[at + i]);
  return v;
}

std::string pack_binary(const std::vector<std::string>& targets, const std::vector<std::string>& contents) {
  uint64_t offset = k_magic.size() + 8;
  for (const std::string& t : targets) offset += 24 + t.size();
  std::string out(k_magic);
  put_u64(out, targets.size());
  for (size_t i = 0; i < targets.size(); ++i) {
    put_u64(out, offset);
    put_u64(out, contents[i].size());
    put_u64(out, targets[i].size());
    out += targets[i];
    offset += contents[i].size();
  }
  for (const std::string& c : contents) out += c;
  return out;
}

std::optional<parts> unpack_binary(std::string_view data) {
  if (!data.starts_with(k_magic)) return std::nullopt;
  parts found;
  size_t at = k_magic.size();
  const uint64_t count = get_u64(data, at);
  at += 8;
  for (uint64_t i = 0; i < count; ++i) {
    const uint64_t offset = get_u64(data, at);
    const uint64_t size = get_u64(data, at + 8);
    const uint64_t name_size = get_u64(data, at + 16);
    at += 24;
    if (name_size > data.size() - at || offset > data.size() || size > data.size() - offset)
      fail("bundle entry runs past the end of the file");
    found[std::string(data.substr(at, name_size))] = std::string(data.substr(offset, size));
    at += name_size;
  }
  return found;
}

// ---- ELF objects

// The bundle sections of an ELF object, by target; null when data is no ELF object.
std::optional<parts> object_sections(std::string_view data) {
  std::string error;
  std::optional<parts> found = standin_elf_sections(data, k_magic, error);
  if (!error.empty()) fail(error);
  return found;
}

// Writes the object without its bundle sections.
void write_host_object(const std::string& input, const parts& sections, const std::string& output) {
  std::vector<std::string> cmd = {KVC_BUNDLER_OBJCOPY};
  for (const auto& [target, bytes] : sections) cmd.push_back("--remove-section=" + section_name(target));
  cmd.push_back(input);
  cmd.push_back(output);
  run(cmd);
}

// ---- archives

struct member {
  std::string name;
  std::string data;
};

std::vector<member> archive_members(const std::string& path, std::string_view data) {
  if (!data.starts_with("!<arch>\n")) fail("'" + path + "' is not an archive");
  std::vector<member> members;
  std::string long_names;
  size_t at = 8;
  while (at + 60 <= data.size()) {
    const std::string_view header = data.substr(at, 60);
    std::string name(header.substr(0, 16));
    const uint64_t size = std::strtoull(std::string(header.substr(48, 10)).c_str(), nullptr, 10);
    at += 60;
    if (size > data.size() - at) fail("'" + path + "' has a member past its end");
    std::string body(data.substr(at, size));
    at += size + (size & 1);
    name.erase(name.find_last_not_of(' ') + 1);
    if (name == "/" || name == "/SYM64/") continue;  // symbol index
    if (name == "//") {
      long_names = body;
      continue;
    }
    if (name.size() > 1 && name[0] == '/' && std::isdigit(static_cast<unsigned char>(name[1]))) {
      const size_t from = std::strtoull(name.c_str() + 1, nullptr, 10);
      const size_t to = long_names.find('\n', from);
      name = from < long_names.size() ? long_names.substr(from, to - from) : std::string();
    }
    if (!name.empty() && name.back() == '/') name.pop_back();
    members.push_back({name, std::move(body)});
  }
  return members;
}

std::string stem_of(const std::string& name) {
  std::string base = name.substr(name.rfind('/') + 1);
  const size_t dot = base.rfind('.');
  if (dot != std::string::npos && dot > 0) base.erase(dot);
  return base.empty() ? "member" : base;
}

void unbundle_archive(const request& r, std::string_view data) {
  const std::vector<member> members = archive_members(r.inputs[0], data);
  scratch_files scratch;
  const bool list = r.type->name == "aoo";
  for (size_t k = 0; k < r.targets.size(); ++k) {
    const std::string& target = r.targets[k];
    const std::string& output = r.outputs[k];
    // A list names files that must outlive the run; an archive only needs them until ar is done.
    const std::string dir = !r.base_temp_dir.empty() ? r.base_temp_dir : dir_of(output);
    std::vector<std::string> files;
    for (const member& m : members) {
      const std::optional<parts> sections = object_sections(m.data);
      if (is_host(target)) {
        const std::string whole = scratch.make(dir, stem_of(m.name), ".o");
        write_file(whole, m.data);
        const std::string host = list ? unique_file(dir, stem_of(m.name), ".o") : scratch.make(dir, stem_of(m.name), ".o");
        if (sections) {
          write_host_object(whole, *sections, host);
        } else {
          write_file(host, m.data);
        }
        files.push_back(host);
        continue;
      }
      if (!sections) continue;
      const auto part = sections->find(target);
      if (part == sections->end()) continue;
      const std::string file = list ? unique_file(dir, stem_of(m.name), ".o") : scratch.make(dir, stem_of(m.name), ".o");
      write_file(file, part->second);
      files.push_back(file);
    }
    if (files.empty() && !r.allow_missing && !is_host(target))
      fail("'" + r.inputs[0] + "' holds no part for '" + target + "'");
    if (list) {
      std::string text;
      for (const std::string& f : files) text += f + "\n";
      write_file(output, text);
      continue;
    }
    unlink(output.c_str());
    std::vector<std::string> cmd = {KVC_BUNDLER_AR, "qcs", output};
    cmd.insert(cmd.end(), files.begin(), files.end());
    run(cmd);
  }
}

// ---- the three jobs

// The parts of a text, binary or object input; null when it is no bundle.
std::optional<parts> read_parts(const request& r, std::string_view data) {
  switch (r.type->layout) {
    case layout_kind::LAYOUT_KIND_TEXT:
      return unpack_text(r.type->comment, data);
    case layout_kind::LAYOUT_KIND_BINARY:
      return unpack_binary(data);
    case layout_kind::LAYOUT_KIND_OBJECT: {
      std::optional<parts> found = object_sections(data);
      if (!found) fail("'" + r.inputs[0] + "' is not an ELF object");
      return found;
    }
    case layout_kind::LAYOUT_KIND_ARCHIVE:
      break;
  }
  return std::nullopt;
}

int check_section(const request& r) {
  const std::string data = read_file(r.inputs[0]);
  std::vector<std::optional<parts>> found;
  if (r.type->layout == layout_kind::LAYOUT_KIND_ARCHIVE) {
    // Anything else given as a library (a shared object, a script) holds no parts.
    if (!std::string_view(data).starts_with("!<arch>\n")) return 1;
    for (const member& m : archive_members(r.inputs[0], data)) found.push_back(object_sections(m.data));
  } else {
    found.push_back(read_parts(r, data));
  }
  for (const std::optional<parts>& p : found) {
    for (const std::string& target : r.targets) {
      // The host part of a bundled object is the object itself.
      if (p && (p->count(target) || (is_host(target) && !p->empty()))) return 0;
    }
  }
  return 1;
}

// The symbols that a device part of LLVM bitcode defines for other modules, each followed by a NUL
// byte; nothing for a part of any other form.
std::string device_symbols(const std::string& part) {
  if (!standin_is_bitcode(read_file(part))) return std::string();
  std::string listing;
  if (standin_run_capture({KVC_BUNDLER_LLVM_NM, "--quiet", "--defined-only", "--extern-only",
                           "--format=just-symbols", part},
                          listing) != 0)
    fail("'" + std::string(KVC_BUNDLER_LLVM_NM) + "' failed on '" + part + "'");
  std::string symbols;
  for (const std::string& name : standin_lines(listing)) symbols += name + '\0';
  return symbols;
}

void bundle(const request& r) {
  const std::string& output = r.outputs[0];
  if (r.type->layout == layout_kind::LAYOUT_KIND_ARCHIVE) fail("archives are only unbundled");
  if (r.type->layout == layout_kind::LAYOUT_KIND_OBJECT) {
    std::vector<std::string> cmd = {KVC_BUNDLER_OBJCOPY};
    std::string host;
    scratch_files scratch;
    for (size_t i = 0; i < r.targets.size(); ++i) {
      if (is_host(r.targets[i])) {
        host = r.inputs[i];
        continue;
      }
      const std::string name = section_name(r.targets[i]);
      cmd.push_back("--add-section=" + name + "=" + r.inputs[i]);
      cmd.push_back("--set-section-flags=" + name + "=readonly,exclude");
      // The symbols go where the linker keeps them, so that a host link tells which are needed.
      const std::string symbols = device_symbols(r.inputs[i]);
      if (symbols.empty()) continue;
      const std::string dir = !r.base_temp_dir.empty() ? r.base_temp_dir : dir_of(output);
      const std::string list = scratch.make(dir, "symbols", ".txt");
      write_file(list, symbols);
      const std::string list_name = std::string(k_offload_symbols_section) + r.targets[i];
      cmd.push_back("--add-section=" + list_name + "=" + list);
      cmd.push_back("--set-section-flags=" + list_name + "=readonly");
    }
    if (host.empty()) fail("bundling objects needs a host target");
    cmd.push_back(host);
    cmd.push_back(output);
    run(cmd);
    return;
  }
  std::vector<std::string> contents;
  for (const std::string& input : r.inputs) contents.push_back(read_file(input));
  write_file(output, r.type->layout == layout_kind::LAYOUT_KIND_TEXT ? pack_text(r.type->comment, r.targets, contents)
                                                                      : pack_binary(r.targets, contents));
}

void unbundle(const request& r) {
  const std::string data = read_file(r.inputs[0]);
  if (r.type->layout == layout_kind::LAYOUT_KIND_ARCHIVE) {
    unbundle_archive(r, data);
    return;
  }
  const std::optional<parts> found = read_parts(r, data);
  const bool object = r.type->layout == layout_kind::LAYOUT_KIND_OBJECT;
  // Every part is looked up before anything is written, so that a refusal leaves no output.
  std::vector<const std::string*> chosen;
  static const std::string k_empty;
  for (const std::string& target : r.targets) {
    const std::string* part = nullptr;
    if (found) {
      const auto it = found->find(target);
      if (it != found->end()) part = &it->second;
    }
    if (is_host(target) && (object || !found)) {
      part = &data;  // the whole input; an object loses its bundle sections below
    } else if (!part) {
      if (!r.allow_missing) fail("'" + r.inputs[0] + "' holds no part for '" + target + "'");
      part = &k_empty;
    }
    chosen.push_back(part);
  }
  for (size_t k = 0; k < r.targets.size(); ++k) {
    if (object && is_host(r.targets[k])) {
      write_host_object(r.inputs[0], *found, r.outputs[k]);
    } else {
      write_file(r.outputs[k], *chosen[k]);
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args = {argv[0]};
  for (std::string& item : standin_expand_args(argc, argv)) args.push_back(std::move(item));
  standin_log_line log(k_tool);
  log.add_list("argv", args);
  log.write();
  if (standin_fail_requested(k_tool)) {
    std::fprintf(stderr, "%s: failing on request (KVC_STANDIN_FAIL)\n", k_tool);
    return 1;
  }
  try {
    const request r = parse(args);
    if (r.check_section) return check_section(r);
    if (r.unbundle) {
      unbundle(r);
    } else {
      bundle(r);
    }
  } catch (const failure& f) {
    std::fprintf(stderr, "%s (stand-in): error: %s\n", k_tool, f.text.c_str());
    return 1;
  }
  return 0;
}
