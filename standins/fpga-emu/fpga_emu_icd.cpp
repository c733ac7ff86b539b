// Stands in for the maker's FPGA emulation OpenCL platform, which this machine lacks: an OpenCL ICD
// with one accelerator device that really compiles OpenCL C with clang 14 (to SPIR bitcode), links
// with llvm-link and reads SPIR-V with llvm-spirv. Program binaries are that bitcode behind a small
// header telling compiled objects from executables. An executable (a build, a link without
// -create-library) calls nothing undefined but the device library's built-ins (llvm-nm tells).
// Compile logs name the user's source file, found by its text (emu_source_name).
//
// Test-only settings (read when the loader first asks for platforms):
//   KVC_FPGA_EMU_PLATFORMS       platform names in loader order, separated by ';' (unset: the one
//                                emulation platform; empty: none); a leading '!' makes the name query fail
//   KVC_FPGA_EMU_DEVICE          comma list: no-accelerator, no-il, fail-name, fail-version,
//                                fail-vendor, fail-profile, fail-extensions, fail-binary (the
//                                program binary size query fails)
//   KVC_FPGA_EMU_COMPILE_STATUS  an OpenCL status that every compile returns
//   KVC_FPGA_EMU_BINARY_COPY     a file that receives a copy of every program binary handed out,
//                                so that tests can compare what a client saved with it
// The platform reads CL_CONFIG_CPU_TARGET_ARCH at every compile, build and link and records it in
// the build log.
#include "fpga_emu.h"
#include "standin_log.h"

#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <mutex>
#include <sys/stat.h>

// C linkage keeps the two exported names unmangled, so a lookup by plain name finds them. Default
// visibility keeps them exported even when the library is built with hidden symbols.
#define EMU_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

const char emu_default_platform_name[] = "Korva(R) FPGA Emulation Platform for OpenCL(TM)";
// Exactly eight bytes with no terminating zero, so sizeof gives 8. Compare it with memcmp, not as
// a C string.
const char emu_binary_magic[8] = {'K', 'V', 'E', 'M', 'U', 'B', 'I', 'N'};
// Eight magic bytes, a 4-byte kind and a 4-byte zero word: 8 + 4 + 4 = 16. The bitcode starts at
// this offset, and emu_binary_image and emu_parse_binary must agree on it.
const size_t emu_binary_header_size = 16;

// Filled by emu_init and only read afterwards, so the entry points use it without a lock. The
// device settings are kept here and not per platform, so they apply to the devices of all
// platforms alike.
struct emu_settings {
  // Held by pointer because a platform's address, and that of the device inside it, are the
  // handles clients keep. They must not move or be freed while the process uses them.
  std::vector<_cl_platform_id *> platforms;
  bool accelerator = true;
  // Governs the device's extension string, its IL version and the lookups of
  // clCreateProgramWithILKHR by name. The dispatch table entry is filled in either case.
  bool il_extension = true;
  bool binary_fails = false;
  // Queries that emu_GetDeviceInfo answers with CL_OUT_OF_RESOURCES.
  std::vector<cl_device_info> failing_queries;
  // A flag of its own is needed because the forced status may itself be CL_SUCCESS, so no value of
  // compile_status can mean "not set".
  bool force_compile_status = false;
  cl_int compile_status = CL_SUCCESS;
};

// One table serves all objects. Each object starts with a pointer to it, because the ICD loader
// reads the first pointer behind a handle to route a call; the dispatch field must stay first in
// those structs.
cl_icd_dispatch g_emu_dispatch;
emu_settings g_emu;
std::once_flag g_emu_once;

// Declared early because emu_init calls it, while its body needs the entry points defined further
// down.
void emu_fill_dispatch();

// Empty pieces are kept: "a;;b" gives "a", "" and "b", a trailing separator adds a last empty
// piece, and an empty text gives one empty piece. Callers that want no empty entries must skip
// them.
std::vector<std::string> emu_split_list(std::string_view text, char sep) {
  std::vector<std::string> out;
  size_t start = 0;
  for (;;) {
    size_t end = text.find(sep, start);
    if (end == std::string_view::npos) {
      out.emplace_back(text.substr(start));
      return out;
    }
    out.emplace_back(text.substr(start, end - start));
    start = end + 1;
  }
}

// Builds the dispatch table and then the platforms from the environment. It appends to g_emu, so a
// second run would double the lists; call it through emu_ensure_init.
void emu_init() {
  emu_fill_dispatch();
  const char *names = std::getenv("KVC_FPGA_EMU_PLATFORMS");
  std::vector<std::string> list;
  // Unset and empty differ: unset gives the default platform, empty leaves the list empty. The
  // empty case must not reach emu_split_list, which would return one platform with an empty name.
  if (!names)
    list.push_back(emu_default_platform_name);
  else if (*names)
    list = emu_split_list(names, ';');
  for (auto &n : list) {
    auto *p = new _cl_platform_id{&g_emu_dispatch, n, false, {}};
    // The mark is taken off the stored name: "!Foo" becomes a platform called "Foo" whose name
    // query fails.
    if (!n.empty() && n[0] == '!') {
      p->name = n.substr(1);
      p->name_query_fails = true;
    }
    // The device points back to its platform, so it can be filled only once p has its address.
    p->device = _cl_device_id{&g_emu_dispatch, p};
    g_emu.platforms.push_back(p);
  }
  if (const char *dev = std::getenv("KVC_FPGA_EMU_DEVICE")) {
    // Words that match none of the names below are skipped without a message.
    for (const auto &w : emu_split_list(dev, ',')) {
      if (w == "no-accelerator")
        g_emu.accelerator = false;
      else if (w == "no-il")
        g_emu.il_extension = false;
      else if (w == "fail-binary")
        g_emu.binary_fails = true;
      else if (w == "fail-name")
        g_emu.failing_queries.push_back(CL_DEVICE_NAME);
      else if (w == "fail-version")
        g_emu.failing_queries.push_back(CL_DEVICE_VERSION);
      else if (w == "fail-vendor")
        g_emu.failing_queries.push_back(CL_DEVICE_VENDOR);
      else if (w == "fail-profile")
        g_emu.failing_queries.push_back(CL_DEVICE_PROFILE);
      else if (w == "fail-extensions")
        g_emu.failing_queries.push_back(CL_DEVICE_EXTENSIONS);
    }
  }
  // An empty variable counts as unset. With "-15", for example, emu_CompileProgram returns -15
  // (CL_COMPILE_PROGRAM_FAILURE) without running clang.
  if (const char *st = std::getenv("KVC_FPGA_EMU_COMPILE_STATUS"); st && *st) {
    g_emu.force_compile_status = true;
    g_emu.compile_status = static_cast<cl_int>(std::strtol(st, nullptr, 10));
  }
}

// Concurrent first callers wait here until emu_init has finished, so none sees a half-filled list.
// Most entry points don't call this: they need a handle, and handles come from the platform
// enumeration, which does.
void emu_ensure_init() { std::call_once(g_emu_once, emu_init); }

// Compares addresses and never reads through p, so a null or foreign handle just gives false.
// Before emu_init has run the list is empty and nothing matches.
bool emu_is_platform(cl_platform_id p) {
  for (auto *q : g_emu.platforms)
    if (q == p)
      return true;
  return false;
}

// Matches by address, like emu_is_platform. With the accelerator switched off even a real device
// address is refused, so the device is absent for queries and contexts alike.
bool emu_is_device(cl_device_id d) {
  for (auto *q : g_emu.platforms)
    if (&q->device == d)
      return g_emu.accelerator;
  return false;
}

// OpenCL lets callers pass null for the error code, so the creating functions report through this
// helper.
void emu_set_error(cl_int *errcode_ret, cl_int code) {
  if (errcode_ret)
    *errcode_ret = code;
}

// Copies one property value out, the way every OpenCL info query does.
cl_int emu_info(const void *data, size_t n, size_t size, void *value, size_t *size_ret) {
  // A null value asks for the size alone. A buffer that is too small returns before size_ret is
  // written: a 4-byte number with size 2 gives CL_INVALID_VALUE and leaves both outputs untouched.
  if (value) {
    if (size < n)
      return CL_INVALID_VALUE;
    std::memcpy(value, data, n);
  }
  if (size_ret)
    *size_ret = n;
  return CL_SUCCESS;
}

cl_int emu_info_string(const std::string &s, size_t size, void *value, size_t *size_ret) {
  // The terminating zero counts as part of the property, so "1.0" reports 4 bytes.
  return emu_info(s.c_str(), s.size() + 1, size, value, size_ret);
}

// T fixes how many bytes the client receives. Where a literal or a member has another type than
// OpenCL defines for the query, the caller must name T, as in emu_info_value<cl_uint>(1, ...).
template <typename T> cl_int emu_info_value(T v, size_t size, void *value, size_t *size_ret) {
  return emu_info(&v, sizeof v, size, value, size_ret);
}

std::string emu_target_line() {
  const char *v = std::getenv("CL_CONFIG_CPU_TARGET_ARCH");
  return std::string("Emulator target architecture: ") + (v ? v : "default") + "\n";
}

std::string emu_device_extensions() {
  return g_emu.il_extension ? "cl_khr_icd cl_khr_il_program cl_khr_byte_addressable_store"
                            : "cl_khr_icd cl_khr_byte_addressable_store";
}

// The options clang receives from a build or compile: OpenCL's -D, -U, -I, -w, -W and -cl-*
// families, and -g. Anything else (an output path, a plug-in) is refused.
bool emu_check_compile_options(const std::vector<std::string> &words, std::string &bad) {
  // Stops at the first refused word and hands it back in bad for the build log. On success bad is
  // left as it was.
  for (size_t i = 0; i < words.size(); ++i) {
    const std::string &w = words[i];
    // In the two-word form, such as "-D NAME", the next word is the value and is stepped over
    // without being checked as an option. As the last word the option has no value and is refused.
    if (w == "-D" || w == "-U" || w == "-I") {
      if (i + 1 == words.size()) {
        bad = w;
        return false;
      }
      ++i;
      continue;
    }
    // rfind(x, 0) == 0 tests for a prefix. A comma is refused after -W because clang's -Wl, -Wa
    // and -Wp forms pass arguments on to other tools: "-Wall" is accepted, "-Wl,-s" is not, and
    // neither is a bare "-W".
    bool ok = w.rfind("-D", 0) == 0 || w.rfind("-U", 0) == 0 || w.rfind("-I", 0) == 0 || w == "-w" ||
              w == "-g" || w.rfind("-cl-", 0) == 0 ||
              (w.size() > 2 && w.rfind("-W", 0) == 0 && w.find(',') == std::string::npos);
    if (!ok) {
      bad = w;
      return false;
    }
  }
  return true;
}

// Sets library when -create-library is among the words. The other accepted options are only
// checked: emu_link_bitcode takes no options, so they don't reach llvm-link.
bool emu_check_link_options(const std::vector<std::string> &words, bool &library, std::string &bad) {
  library = false;
  for (const auto &w : words) {
    if (w == "-create-library")
      library = true;
    else if (w != "-enable-link-options" && w.rfind("-cl-", 0) != 0) {
      bad = w;
      return false;
    }
  }
  return true;
}

// Puts the header before the bitcode: 1000 bytes of bitcode give an image of 1016. A program that
// holds no binary gives an empty string, which the size query reports as 0.
std::string emu_binary_image(const _cl_program *p) {
  if (p->kind == EMU_BINARY_KIND_NONE)
    return {};
  std::string img(emu_binary_magic, sizeof emu_binary_magic);
  // The kind is stored in the host's byte order, and emu_parse_binary reads it back the same way.
  // The second word pads the header to 16 bytes.
  uint32_t words[2] = {static_cast<uint32_t>(p->kind), 0};
  img.append(reinterpret_cast<const char *>(words), sizeof words);
  img += p->bitcode;
  return img;
}

// Checks length, magic, kind and the start of the bitcode in that order, and writes kind and
// bitcode only once all of them pass.
bool emu_parse_binary(const unsigned char *data, size_t n, emu_binary_kind &kind, std::string &bitcode) {
  // At least 16 + 4 = 20 bytes are required, so that the header and the four bitcode bytes tested
  // below lie inside the buffer. The length test must come before the memcmp.
  if (n < emu_binary_header_size + 4 || std::memcmp(data, emu_binary_magic, sizeof emu_binary_magic) != 0)
    return false;
  uint32_t k = 0;
  // Copied out with memcpy because the client's buffer need not be aligned for a 32-bit read.
  std::memcpy(&k, data + 8, sizeof k);
  if (k != EMU_BINARY_KIND_OBJECT && k != EMU_BINARY_KIND_EXECUTABLE)
    return false;
  const unsigned char *bc = data + emu_binary_header_size;
  // Raw LLVM bitcode opens with these four bytes. Nothing past them is checked here; the LLVM tool
  // that later reads the module judges the rest.
  if (!(bc[0] == 'B' && bc[1] == 'C' && bc[2] == 0xC0 && bc[3] == 0xDE))
    return false;
  kind = static_cast<emu_binary_kind>(k);
  bitcode.assign(reinterpret_cast<const char *>(bc), n - emu_binary_header_size);
  return true;
}

bool emu_valid_device_list(cl_uint num_devices, const cl_device_id *device_list) {
  // Count and list must be given together or both left out. Zero with null passes, as OpenCL lets
  // a caller mean all devices of the program; zero with a list, or a count without one, is
  // refused.
  if ((num_devices == 0) != (device_list == nullptr))
    return false;
  for (cl_uint i = 0; i < num_devices; ++i)
    if (!emu_is_device(device_list[i]))
      return false;
  return true;
}

// The paths of the files in folder (empty: the working folder) that hold exactly text.
std::vector<std::string> emu_files_holding(const std::string &folder, const std::string &text) {
  std::vector<std::string> names;
  // A folder that doesn't open gives no names, so emu_source_name goes on to its next folder.
  DIR *d = opendir(folder.empty() ? "." : folder.c_str());
  if (!d)
    return names;
  // "src" and "src/" both give "src/a.cl", and the working folder gives plain "a.cl", without a
  // leading "./". The result is what the user sees in the log.
  std::string prefix = folder.empty() || folder.back() == '/' ? folder : folder + "/";
  while (const dirent *e = readdir(d)) {
    std::string path = prefix + e->d_name;
    struct stat st;
    std::string bytes;
    // The size is asked first so that only files that may hold the text are read.
    if (stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && static_cast<size_t>(st.st_size) == text.size() &&
        emu_read_file(path, bytes) && bytes == text)
      names.push_back(path);
  }
  closedir(d);
  return names;
}

// OpenCL hands a platform a program's text, not the file it came from. So that the log names the
// user's file, the file that holds exactly that text is looked for where a client compiling a file
// points: the last -I folder of the options (kvkc64 adds the source's folder last), then the
// working folder. A text that no file holds, or that two files of one folder hold, stays unnamed.
std::string emu_source_name(const std::string &text, const std::vector<std::string> &words) {
  // Holds at most one -I folder: assign(1, ...) replaces the earlier one, so the last in the
  // options wins. Both "-I dir" and "-Idir" are understood.
  std::vector<std::string> folders;
  for (size_t i = 0; i < words.size(); ++i) {
    if (words[i] == "-I" && i + 1 < words.size())
      folders.assign(1, words[++i]);
    else if (words[i].size() > 2 && words[i].rfind("-I", 0) == 0)
      folders.assign(1, words[i].substr(2));
  }
  // The empty entry stands for the working folder and comes last, so it is searched only when the
  // -I folder holds no match.
  folders.emplace_back();
  for (const auto &folder : folders) {
    std::vector<std::string> names = emu_files_holding(folder, text);
    if (names.size() == 1)
      return names[0];
    // Two or more matches end the search, since a match in the working folder would not tell which
    // of them was meant. If a.cl and b.cl in the -I folder have the same text, the log says
    // "<source>".
    if (!names.empty())
      break;
  }
  return "<source>";
}

// A #line directive giving the text that follows the name; in its string literal a quote, a
// backslash and any byte outside printable ASCII are escaped (octal escapes end after 3 digits).
std::string emu_line_directive(const std::string &name) {
  // Number 1 applies to the line after the directive, so clang's line numbers equal those of the
  // user's file although the work file has one line more.
  std::string line = "#line 1 \"";
  // The bytes are taken as unsigned so that those from 0x80 up pass the >= 0x7f test and print as
  // three octal digits: 0xE9 becomes \351. A newline in a name becomes \012, which keeps the
  // directive on one line.
  for (unsigned char c : name) {
    if (c == '"' || c == '\\') {
      line += '\\';
      line += static_cast<char>(c);
    } else if (c < 0x20 || c >= 0x7f) {
      // Room for the backslash, three digits and the terminating zero; the largest byte, 0xFF,
      // gives \377.
      char esc[5];
      std::snprintf(esc, sizeof esc, "\\%03o", c);
      line += esc;
    } else {
      line += static_cast<char>(c);
    }
  }
  return line + "\"\n";
}

// Compiles the program's OpenCL C to bitcode with clang; the log gets clang's diagnostics, which
// name the user's source file.
bool emu_compile_source(_cl_program *p, const std::vector<std::string> &words, std::string &log,
                        std::string &bitcode) {
  // The folder and its files go when dir leaves scope, so the result must be read into bitcode
  // before the return.
  emu_workdir dir;
  if (!dir.valid() || !dir.write("source.cl", emu_line_directive(emu_source_name(p->source, words)) + p->source)) {
    log += "cannot create a work folder\n";
    return false;
  }
  std::string src = dir.file("source.cl");
  std::string out = dir.file("program.bc");
  // The source arrives on standard input, which has no file extension, so -x cl must name the
  // language. The default header declares OpenCL C's built-in functions. The user's words follow
  // these defaults, so a later -cl-std among them takes the place of CL1.2.
  std::vector<std::string> argv = {emu_clang(), "-x", "cl", "-cl-std=CL1.2", "-target", "spir64",
                                   "-emit-llvm", "-c", "-Xclang", "-finclude-default-header"};
  argv.insert(argv.end(), words.begin(), words.end());
  argv.insert(argv.end(), {"-o", out, "-"});
  emu_run_result r = emu_run_tool("compile", argv, src, dir);
  log += r.output;
  // Success takes three things: clang ended with status 0, the output file could be read, and it
  // isn't empty. The link and SPIR-V steps judge their results the same way.
  return r.ok && dir.read("program.bc", bitcode) && !bitcode.empty();
}

// The inputs are borrowed pointers, so the strings must stay alive and unchanged during the call.
// The result goes to a separate string, which lets emu_BuildProgram link a program's own bitcode.
bool emu_link_bitcode(const std::vector<const std::string *> &inputs, std::string &log, std::string &bitcode) {
  emu_workdir dir;
  if (!dir.valid()) {
    log += "cannot create a work folder\n";
    return false;
  }
  std::vector<std::string> argv = {emu_llvm_link()};
  for (size_t i = 0; i < inputs.size(); ++i) {
    // Numbered names keep the modules apart, even when the same program is passed twice, and they
    // reach llvm-link in the caller's order.
    std::string name = "input" + std::to_string(i) + ".bc";
    if (!dir.write(name, *inputs[i])) {
      log += "cannot write a work file\n";
      return false;
    }
    argv.push_back(dir.file(name));
  }
  std::string out = dir.file("linked.bc");
  argv.insert(argv.end(), {"-o", out});
  emu_run_result r = emu_run_tool("link", argv, "", dir);
  log += r.output;
  return r.ok && dir.read("linked.bc", bitcode) && !bitcode.empty();
}

// Whether an undefined name is the device library's: OpenCL C's overloaded built-ins (mangled),
// names reserved to the implementation (such as clang's __to_global) and printf.
bool emu_is_library_name(const std::string &name) {
  // "_Z3sinf" and "__to_global" count as the library's; "helper" and "_helper" do not. This rule
  // decides which undefined names emu_check_resolved lets through.
  if (name == "printf")
    return true;
  // The size test guards name[1]. The cast matters because std::isupper is undefined for negative
  // char values.
  return name.size() > 1 && name[0] == '_' && (name[1] == '_' || std::isupper(static_cast<unsigned char>(name[1])));
}

// An executable resolves every function it calls: a name that neither its modules nor the device
// library define fails the build or link, and the log names it.
bool emu_check_resolved(const std::string &bitcode, std::string &log) {
  emu_workdir dir;
  if (!dir.valid() || !dir.write("program.bc", bitcode)) {
    log += "cannot create a work folder\n";
    return false;
  }
  emu_run_result r = emu_run_tool(
      "resolve", {emu_llvm_nm(), "--undefined-only", "--format=just-symbols", dir.file("program.bc")}, "", dir);
  // On success the output is the list of names, so it is copied to the log only when the tool
  // failed.
  if (!r.ok) {
    log += r.output;
    return false;
  }
  bool resolved = true;
  // The loop goes on after the first miss, so one build reports all the missing names. The
  // output's final newline yields an empty piece, which is skipped.
  for (const auto &name : emu_split_list(r.output, '\n'))
    if (!name.empty() && !emu_is_library_name(name)) {
      log += "error: undefined symbol: " + name + "\n";
      resolved = false;
    }
  return resolved;
}

// The -r switch makes llvm-spirv translate from SPIR-V to LLVM bitcode. This runs at build time,
// not when the program is created, so IL that can't be translated shows up as a failed build with
// a log.
bool emu_translate_spirv(const std::string &il, std::string &log, std::string &bitcode) {
  emu_workdir dir;
  if (!dir.valid() || !dir.write("program.spv", il)) {
    log += "cannot create a work folder\n";
    return false;
  }
  std::string in = dir.file("program.spv");
  std::string out = dir.file("program.bc");
  emu_run_result r = emu_run_tool("spirv", {emu_llvm_spirv(), "-r", in, "-o", out}, "", dir);
  log += r.output;
  return r.ok && dir.read("program.bc", bitcode) && !bitcode.empty();
}

void emu_copy_binary(const std::string &img) {
  const char *path = std::getenv("KVC_FPGA_EMU_BINARY_COPY");
  if (!path || !*path)
    return;
  // Mode "wb" empties the file first, so it holds the binary handed out last. A path that can't be
  // opened is passed over, and the client still gets its binary.
  if (std::FILE *f = std::fopen(path, "wb")) {
    std::fwrite(img.data(), 1, img.size(), f);
    std::fclose(f);
  }
}

// The new program starts with one reference, the caller's, and takes one on the context. That
// keeps p->context valid after the client releases its own; emu_ReleaseProgram gives it back.
_cl_program *emu_new_program(cl_context ctx, emu_origin_kind origin) {
  auto *p = new _cl_program{};
  p->dispatch = &g_emu_dispatch;
  p->context = ctx;
  p->origin = origin;
  ++ctx->refs;
  return p;
}

// Sets log and status together: first the target line, then the collected tool output, then the
// verdict, such as "Build failed.". The earlier log is replaced. Call it before notify, so that
// the callback finds the final state.
void emu_finish(_cl_program *p, bool ok, const char *what, std::string log) {
  log += std::string(what) + (ok ? " succeeded.\n" : " failed.\n");
  p->log = emu_target_line() + log;
  p->status = ok ? CL_BUILD_SUCCESS : CL_BUILD_ERROR;
}

// Records and checks the options of a build or compile; a refusal ends the operation with a log.
bool emu_take_compile_options(_cl_program *p, const char *options, const char *what,
                              std::vector<std::string> &words) {
  // Stored before any check, so the build options query shows refused options too. On a refusal
  // emu_finish has already run, and the caller only needs to return its own status.
  p->options = options ? options : "";
  std::string bad;
  if (!emu_split_options(p->options, words)) {
    emu_finish(p, false, what, "unbalanced quotes in the options: " + p->options + "\n");
    return false;
  }
  if (!emu_check_compile_options(words, bad)) {
    emu_finish(p, false, what, "option not accepted by the FPGA emulator: " + bad + "\n");
    return false;
  }
  return true;
}

// ---- OpenCL entry points ----

cl_int emu_GetPlatformInfo(cl_platform_id platform, cl_platform_info param, size_t size, void *value,
                           size_t *size_ret) {
  if (!emu_is_platform(platform))
    return CL_INVALID_PLATFORM;
  switch (param) {
  case CL_PLATFORM_NAME:
    // Only the name query fails; the other properties of such a platform still answer.
    if (platform->name_query_fails)
      return CL_OUT_OF_HOST_MEMORY;
    return emu_info_string(platform->name, size, value, size_ret);
  case CL_PLATFORM_VENDOR: return emu_info_string("Korva(R) Corporation", size, value, size_ret);
  case CL_PLATFORM_VERSION: return emu_info_string("OpenCL 1.2 FPGA emulation", size, value, size_ret);
  case CL_PLATFORM_PROFILE: return emu_info_string("EMBEDDED_PROFILE", size, value, size_ret);
  case CL_PLATFORM_EXTENSIONS: return emu_info_string("cl_khr_icd cl_khr_il_program", size, value, size_ret);
  // The ICD loader asks for this suffix when it takes in a platform.
  case CL_PLATFORM_ICD_SUFFIX_KHR: return emu_info_string("KVEMU", size, value, size_ret);
  default: return CL_INVALID_VALUE;
  }
}

cl_int emu_GetDeviceIDs(cl_platform_id platform, cl_device_type type, cl_uint num_entries,
                        cl_device_id *devices, cl_uint *num_devices) {
  if (!emu_is_platform(platform))
    return CL_INVALID_PLATFORM;
  if ((num_entries == 0 && devices) || (!devices && !num_devices))
    return CL_INVALID_VALUE;
  // The type is a bit mask, so an accelerator bit combined with others still matches. DEFAULT
  // matches because this is the platform's one device; a request for CPU or GPU alone ends in
  // CL_DEVICE_NOT_FOUND.
  bool match = g_emu.accelerator &&
               (type & (CL_DEVICE_TYPE_ACCELERATOR | CL_DEVICE_TYPE_DEFAULT)) != 0;
  if (type == CL_DEVICE_TYPE_ALL)
    match = g_emu.accelerator;
  if (!match)
    return CL_DEVICE_NOT_FOUND;
  if (devices)
    devices[0] = &platform->device;
  if (num_devices)
    *num_devices = 1;
  return CL_SUCCESS;
}

cl_int emu_GetDeviceInfo(cl_device_id device, cl_device_info param, size_t size, void *value,
                         size_t *size_ret) {
  if (!emu_is_device(device))
    return CL_INVALID_DEVICE;
  // Tested before the switch and whatever the arguments, so a call that asks only for the size
  // fails as well.
  for (auto q : g_emu.failing_queries)
    if (q == param)
      return CL_OUT_OF_RESOURCES;
  switch (param) {
  case CL_DEVICE_TYPE: return emu_info_value<cl_device_type>(CL_DEVICE_TYPE_ACCELERATOR, size, value, size_ret);
  case CL_DEVICE_NAME: return emu_info_string("Korva(R) FPGA Emulation Device", size, value, size_ret);
  case CL_DEVICE_VENDOR: return emu_info_string("Korva(R) Corporation", size, value, size_ret);
  // OpenCL's version strings have a space before the vendor's part. The space stays although that
  // part is empty, and the same holds for the OpenCL C version below.
  case CL_DEVICE_VERSION: return emu_info_string("OpenCL 1.2 ", size, value, size_ret);
  case CL_DRIVER_VERSION: return emu_info_string("1.0", size, value, size_ret);
  case CL_DEVICE_PROFILE: return emu_info_string("EMBEDDED_PROFILE", size, value, size_ret);
  case CL_DEVICE_OPENCL_C_VERSION: return emu_info_string("OpenCL C 1.2 ", size, value, size_ret);
  case CL_DEVICE_EXTENSIONS: return emu_info_string(emu_device_extensions(), size, value, size_ret);
  case CL_DEVICE_IL_VERSION:
    return emu_info_string(g_emu.il_extension ? "SPIR-V_1.0" : "", size, value, size_ret);
  case CL_DEVICE_PLATFORM: return emu_info_value(device->platform, size, value, size_ret);
  case CL_DEVICE_AVAILABLE:
  case CL_DEVICE_COMPILER_AVAILABLE:
  case CL_DEVICE_LINKER_AVAILABLE: return emu_info_value<cl_bool>(CL_TRUE, size, value, size_ret);
  case CL_DEVICE_MAX_COMPUTE_UNITS: return emu_info_value<cl_uint>(1, size, value, size_ret);
  default: return CL_INVALID_VALUE;
  }
}

cl_context emu_CreateContext(const cl_context_properties *, cl_uint num_devices, const cl_device_id *devices,
                             void(CL_CALLBACK *)(const char *, const void *, size_t, void *), void *,
                             cl_int *errcode_ret) {
  if (num_devices == 0 || !devices) {
    emu_set_error(errcode_ret, CL_INVALID_VALUE);
    return nullptr;
  }
  // A context holds one device. Naming it several times is accepted, but a second, different
  // device, such as one of another platform, gives CL_INVALID_DEVICE.
  for (cl_uint i = 0; i < num_devices; ++i)
    if (!emu_is_device(devices[i]) || devices[i] != devices[0]) {
      emu_set_error(errcode_ret, CL_INVALID_DEVICE);
      return nullptr;
    }
  emu_set_error(errcode_ret, CL_SUCCESS);
  // The single reference belongs to the caller.
  return new _cl_context{&g_emu_dispatch, 1, devices[0]};
}

// Contexts and programs count their references the same way.
template <typename T> cl_int emu_retain(T *obj, cl_int invalid) {
  if (!obj)
    return invalid;
  ++obj->refs;
  return CL_SUCCESS;
}

cl_int emu_RetainContext(cl_context ctx) { return emu_retain(ctx, CL_INVALID_CONTEXT); }

// The handle is dead once the last reference goes. Programs hold references too, so a client's
// release doesn't free a context that a program still uses.
cl_int emu_ReleaseContext(cl_context ctx) {
  if (!ctx)
    return CL_INVALID_CONTEXT;
  if (--ctx->refs == 0)
    delete ctx;
  return CL_SUCCESS;
}

cl_int emu_GetContextInfo(cl_context ctx, cl_context_info param, size_t size, void *value, size_t *size_ret) {
  if (!ctx)
    return CL_INVALID_CONTEXT;
  switch (param) {
  case CL_CONTEXT_DEVICES: return emu_info_value(ctx->device, size, value, size_ret);
  case CL_CONTEXT_NUM_DEVICES: return emu_info_value<cl_uint>(1, size, value, size_ret);
  // The references of programs are included: a context with two live programs and one client
  // reference reports 3.
  case CL_CONTEXT_REFERENCE_COUNT: return emu_info_value<cl_uint>(ctx->refs, size, value, size_ret);
  default: return CL_INVALID_VALUE;
  }
}

cl_program emu_CreateProgramWithSource(cl_context ctx, cl_uint count, const char **strings,
                                       const size_t *lengths, cl_int *errcode_ret) {
  if (!ctx) {
    emu_set_error(errcode_ret, CL_INVALID_CONTEXT);
    return nullptr;
  }
  if (count == 0 || !strings) {
    emu_set_error(errcode_ret, CL_INVALID_VALUE);
    return nullptr;
  }
  std::string text;
  // The pieces are joined without separators into one text, which emu_source_name later compares
  // with whole files. A null piece fails here, before a program exists, so there is nothing to
  // undo.
  for (cl_uint i = 0; i < count; ++i) {
    if (!strings[i]) {
      emu_set_error(errcode_ret, CL_INVALID_VALUE);
      return nullptr;
    }
    // A missing or zero length means the piece ends at its terminating zero. "abcdef" with length
    // 3 and "gh" with length 0 give "abcgh".
    if (lengths && lengths[i])
      text.append(strings[i], lengths[i]);
    else
      text.append(strings[i]);
  }
  _cl_program *p = emu_new_program(ctx, EMU_ORIGIN_KIND_SOURCE);
  p->source = std::move(text);
  emu_set_error(errcode_ret, CL_SUCCESS);
  return p;
}

cl_program emu_CreateProgramWithBinary(cl_context ctx, cl_uint num_devices, const cl_device_id *device_list,
                                       const size_t *lengths, const unsigned char **binaries,
                                       cl_int *binary_status, cl_int *errcode_ret) {
  if (!ctx) {
    emu_set_error(errcode_ret, CL_INVALID_CONTEXT);
    return nullptr;
  }
  // A context has one device, so exactly one binary is taken.
  if (num_devices != 1 || !device_list || !lengths || !binaries) {
    emu_set_error(errcode_ret, CL_INVALID_VALUE);
    return nullptr;
  }
  if (device_list[0] != ctx->device) {
    emu_set_error(errcode_ret, CL_INVALID_DEVICE);
    return nullptr;
  }
  // A zero-length or missing binary is CL_INVALID_VALUE, as the OpenCL standard has it.
  if (lengths[0] == 0 || !binaries[0]) {
    if (binary_status)
      binary_status[0] = CL_INVALID_VALUE;
    emu_set_error(errcode_ret, CL_INVALID_VALUE);
    return nullptr;
  }
  emu_binary_kind kind = EMU_BINARY_KIND_NONE;
  std::string bitcode;
  if (!emu_parse_binary(binaries[0], lengths[0], kind, bitcode)) {
    if (binary_status)
      binary_status[0] = CL_INVALID_BINARY;
    emu_set_error(errcode_ret, CL_INVALID_BINARY);
    return nullptr;
  }
  _cl_program *p = emu_new_program(ctx, EMU_ORIGIN_KIND_BINARY);
  // The kind comes from the header, so a compiled object can go straight into a link without a
  // build. The build status stays CL_BUILD_NONE until an operation runs on the program.
  p->kind = kind;
  p->bitcode = std::move(bitcode);
  if (binary_status)
    binary_status[0] = CL_SUCCESS;
  emu_set_error(errcode_ret, CL_SUCCESS);
  return p;
}

cl_program emu_CreateProgramWithIL(cl_context ctx, const void *il, size_t length, cl_int *errcode_ret) {
  if (!ctx) {
    emu_set_error(errcode_ret, CL_INVALID_CONTEXT);
    return nullptr;
  }
  // SPIR-V's magic number 0x07230203, as it lies in memory in little-endian and in big-endian
  // order.
  static const unsigned char magic_le[4] = {0x03, 0x02, 0x23, 0x07};
  static const unsigned char magic_be[4] = {0x07, 0x23, 0x02, 0x03};
  // A SPIR-V header has five 32-bit words, hence at least 20 bytes. The null and length tests come
  // first so that memcmp reads only bytes that exist.
  if (!il || length < 20 || (std::memcmp(il, magic_le, 4) != 0 && std::memcmp(il, magic_be, 4) != 0)) {
    emu_set_error(errcode_ret, CL_INVALID_VALUE);
    return nullptr;
  }
  _cl_program *p = emu_new_program(ctx, EMU_ORIGIN_KIND_IL);
  p->il.assign(static_cast<const char *>(il), length);
  emu_set_error(errcode_ret, CL_SUCCESS);
  return p;
}

cl_int emu_RetainProgram(cl_program p) { return emu_retain(p, CL_INVALID_PROGRAM); }

cl_int emu_ReleaseProgram(cl_program p) {
  if (!p)
    return CL_INVALID_PROGRAM;
  if (--p->refs == 0) {
    // The context must be released while p can still be read. This may delete the context as well,
    // if the program held its last reference.
    emu_ReleaseContext(p->context);
    delete p;
  }
  return CL_SUCCESS;
}

cl_int emu_BuildProgram(cl_program p, cl_uint num_devices, const cl_device_id *device_list, const char *options,
                        void(CL_CALLBACK *notify)(cl_program, void *), void *user_data) {
  if (!p)
    return CL_INVALID_PROGRAM;
  if (!emu_valid_device_list(num_devices, device_list))
    return CL_INVALID_DEVICE;
  // Takes the program by its origin through clang, llvm-spirv or llvm-link to new bitcode in bc,
  // and checks that for undefined names before storing it. A refused option returns early with a
  // log and without calling notify.
  std::vector<std::string> words;
  if (!emu_take_compile_options(p, options, "Build", words))
    return CL_INVALID_BUILD_OPTIONS;
  std::string log, bc;
  bool ok = false;
  bool made = false; // bc holds a new executable, to be checked before it is taken
  // Tested first, so a requested failure runs no tool whatever the program's origin.
  if (standin_fail_requested(emu_standin_name)) {
    log = "build fails on request\n";
  } else if (p->origin == EMU_ORIGIN_KIND_SOURCE) {
    made = emu_compile_source(p, words, log, bc);
  } else if (p->origin == EMU_ORIGIN_KIND_IL) {
    made = emu_translate_spirv(p->il, log, bc);
  } else if (p->kind == EMU_BINARY_KIND_OBJECT) {
    // A compiled object becomes an executable by linking it on its own, which also checks it.
    made = emu_link_bitcode({&p->bitcode}, log, bc);
  } else {
    // A program that already holds an executable needs no tool, so the build is only recorded. One
    // that holds no binary, such as the result of a failed link, fails here.
    emu_log_operation("build", p->options);
    ok = p->kind == EMU_BINARY_KIND_EXECUTABLE;
  }
  // The program changes only when both steps succeed. After a failed build it keeps the binary it
  // had, while its log and status tell of the failure.
  if (made && emu_check_resolved(bc, log)) {
    p->bitcode = std::move(bc);
    p->kind = EMU_BINARY_KIND_EXECUTABLE;
    ok = true;
  }
  emu_finish(p, ok, "Build", log);
  // The callback runs on the calling thread before this function returns, with status and log
  // already set.
  if (notify)
    notify(p, user_data);
  return ok ? CL_SUCCESS : CL_BUILD_PROGRAM_FAILURE;
}

cl_int emu_CompileProgram(cl_program p, cl_uint num_devices, const cl_device_id *device_list, const char *options,
                          cl_uint num_input_headers, const cl_program *, const char **,
                          void(CL_CALLBACK *notify)(cl_program, void *), void *user_data) {
  if (!p)
    return CL_INVALID_PROGRAM;
  if (!emu_valid_device_list(num_devices, device_list))
    return CL_INVALID_DEVICE;
  // Embedded headers are not offered by this platform; only source programs compile.
  if (num_input_headers != 0 || p->origin != EMU_ORIGIN_KIND_SOURCE)
    return CL_INVALID_OPERATION;
  std::vector<std::string> words;
  if (!emu_take_compile_options(p, options, "Compilation", words))
    return CL_INVALID_COMPILER_OPTIONS;
  // The options are still checked before this point, but clang doesn't run and the program's
  // binary stays as it was, even when the forced status is CL_SUCCESS.
  if (g_emu.force_compile_status) {
    emu_finish(p, g_emu.compile_status == CL_SUCCESS, "Compilation",
               "compile status set by the test setting: " + std::to_string(g_emu.compile_status) + "\n");
    return g_emu.compile_status;
  }
  std::string log, bc;
  bool ok = false;
  if (standin_fail_requested(emu_standin_name))
    log = "compilation fails on request\n";
  else
    ok = emu_compile_source(p, words, log, bc);
  // No check for undefined names here, unlike in a build: an object may call functions that
  // another object supplies at link time.
  if (ok) {
    p->bitcode = std::move(bc);
    p->kind = EMU_BINARY_KIND_OBJECT;
  }
  emu_finish(p, ok, "Compilation", log);
  if (notify)
    notify(p, user_data);
  return ok ? CL_SUCCESS : CL_COMPILE_PROGRAM_FAILURE;
}

cl_program emu_LinkProgram(cl_context ctx, cl_uint num_devices, const cl_device_id *device_list,
                           const char *options, cl_uint num_inputs, const cl_program *inputs,
                           void(CL_CALLBACK *notify)(cl_program, void *), void *user_data, cl_int *errcode_ret) {
  if (!ctx) {
    emu_set_error(errcode_ret, CL_INVALID_CONTEXT);
    return nullptr;
  }
  if (!emu_valid_device_list(num_devices, device_list)) {
    emu_set_error(errcode_ret, CL_INVALID_DEVICE);
    return nullptr;
  }
  if (num_inputs == 0 || !inputs) {
    emu_set_error(errcode_ret, CL_INVALID_VALUE);
    return nullptr;
  }
  // Points into the input programs to avoid copying their bitcode; the caller's references keep
  // them alive during the call.
  std::vector<const std::string *> modules;
  for (cl_uint i = 0; i < num_inputs; ++i) {
    if (!inputs[i]) {
      emu_set_error(errcode_ret, CL_INVALID_PROGRAM);
      return nullptr;
    }
    // Compiled objects and libraries are accepted. Executables and programs that hold no binary
    // are refused.
    if (inputs[i]->kind != EMU_BINARY_KIND_OBJECT) {
      emu_set_error(errcode_ret, CL_INVALID_OPERATION);
      return nullptr;
    }
    modules.push_back(&inputs[i]->bitcode);
  }
  std::string opts = options ? options : "";
  std::vector<std::string> words;
  std::string bad;
  bool library = false;
  // Checked before a program is created, so bad link options give a null result and no log to
  // read, unlike a link that fails.
  if (!emu_split_options(opts, words) || !emu_check_link_options(words, library, bad)) {
    emu_set_error(errcode_ret, CL_INVALID_LINKER_OPTIONS);
    return nullptr;
  }
  _cl_program *p = emu_new_program(ctx, EMU_ORIGIN_KIND_LINK);
  p->options = opts;
  std::string log, bc;
  bool ok = false;
  if (standin_fail_requested(emu_standin_name))
    log = "linking fails on request\n";
  else // a library may leave names for the link that takes it
    ok = emu_link_bitcode(modules, log, bc) && (library || emu_check_resolved(bc, log));
  if (ok) {
    p->bitcode = std::move(bc);
    // A library is kept as an object so that a later link accepts it, and its binary type is
    // reported as a compiled object.
    p->kind = library ? EMU_BINARY_KIND_OBJECT : EMU_BINARY_KIND_EXECUTABLE;
  }
  emu_finish(p, ok, "Linking", log);
  if (notify)
    notify(p, user_data);
  // A failed link still returns its program, so that its log can be read.
  emu_set_error(errcode_ret, ok ? CL_SUCCESS : CL_LINK_PROGRAM_FAILURE);
  // The caller owns this reference and must release it, also after a failed link.
  return p;
}

cl_int emu_GetProgramInfo(cl_program p, cl_program_info param, size_t size, void *value, size_t *size_ret) {
  if (!p)
    return CL_INVALID_PROGRAM;
  switch (param) {
  case CL_PROGRAM_REFERENCE_COUNT: return emu_info_value<cl_uint>(p->refs, size, value, size_ret);
  case CL_PROGRAM_CONTEXT: return emu_info_value(p->context, size, value, size_ret);
  case CL_PROGRAM_NUM_DEVICES: return emu_info_value<cl_uint>(1, size, value, size_ret);
  case CL_PROGRAM_DEVICES: return emu_info_value(p->context->device, size, value, size_ret);
  case CL_PROGRAM_SOURCE: return emu_info_string(p->source, size, value, size_ret);
  // IL is bytes, not text, so no terminating zero is added. A program made another way reports
  // size 0.
  case CL_PROGRAM_IL: return emu_info(p->il.data(), p->il.size(), size, value, size_ret);
  case CL_PROGRAM_BINARY_SIZES:
    if (g_emu.binary_fails)
      return CL_OUT_OF_RESOURCES;
    // Measures the same image that CL_PROGRAM_BINARIES copies, header included, so a buffer of
    // this size fits as long as the program isn't built again in between.
    return emu_info_value<size_t>(emu_binary_image(p).size(), size, value, size_ret);
  case CL_PROGRAM_BINARIES: {
    if (value) {
      if (size < sizeof(unsigned char *))
        return CL_INVALID_VALUE;
      // The value is an array of pointers to the client's buffers, one per device, so one here.
      // The buffer's length isn't passed in; the client must have taken it from
      // CL_PROGRAM_BINARY_SIZES.
      unsigned char *dest = static_cast<unsigned char **>(value)[0];
      std::string img = emu_binary_image(p);
      // A null pointer in the array means that this binary isn't wanted. In that case, or when the
      // program holds no binary, nothing is copied and the call still succeeds.
      if (dest && !img.empty()) {
        std::memcpy(dest, img.data(), img.size());
        emu_copy_binary(img);
      }
    }
    if (size_ret)
      *size_ret = sizeof(unsigned char *);
    return CL_SUCCESS;
  }
  default: return CL_INVALID_VALUE;
  }
}

cl_int emu_GetProgramBuildInfo(cl_program p, cl_device_id device, cl_program_build_info param, size_t size,
                               void *value, size_t *size_ret) {
  if (!p)
    return CL_INVALID_PROGRAM;
  // Just the device of the program's own context will do, even if another platform's device is
  // valid elsewhere.
  if (device != p->context->device)
    return CL_INVALID_DEVICE;
  switch (param) {
  case CL_PROGRAM_BUILD_STATUS: return emu_info_value(p->status, size, value, size_ret);
  case CL_PROGRAM_BUILD_OPTIONS: return emu_info_string(p->options, size, value, size_ret);
  case CL_PROGRAM_BUILD_LOG: return emu_info_string(p->log, size, value, size_ret);
  case CL_PROGRAM_BINARY_TYPE: {
    cl_program_binary_type t = p->kind == EMU_BINARY_KIND_OBJECT       ? CL_PROGRAM_BINARY_TYPE_COMPILED_OBJECT
                               : p->kind == EMU_BINARY_KIND_EXECUTABLE ? CL_PROGRAM_BINARY_TYPE_EXECUTABLE
                                                                       : CL_PROGRAM_BINARY_TYPE_NONE;
    return emu_info_value(t, size, value, size_ret);
  }
  default: return CL_INVALID_VALUE;
  }
}

cl_int emu_IcdGetPlatformIDs(cl_uint num_entries, cl_platform_id *platforms, cl_uint *num_platforms) {
  // Must come first: the loader's enumeration is the usual first call, and it creates the
  // platforms counted below.
  emu_ensure_init();
  if ((num_entries == 0 && platforms) || (!platforms && !num_platforms))
    return CL_INVALID_VALUE;
  if (g_emu.platforms.empty())
    return CL_PLATFORM_NOT_FOUND_KHR;
  // Writes no more than num_entries handles, while num_platforms reports the total. With room for
  // 1 of 3 platforms, one handle is written and the count is 3.
  if (platforms)
    for (cl_uint i = 0; i < num_entries && i < g_emu.platforms.size(); ++i)
      platforms[i] = g_emu.platforms[i];
  if (num_platforms)
    *num_platforms = static_cast<cl_uint>(g_emu.platforms.size());
  return CL_SUCCESS;
}

void *emu_GetExtensionFunctionAddressForPlatform(cl_platform_id platform, const char *name) {
  // No call to emu_ensure_init is needed: a platform handle passes the test only after the
  // enumeration has run.
  if (!emu_is_platform(platform) || !name || !g_emu.il_extension)
    return nullptr;
  if (std::strcmp(name, "clCreateProgramWithILKHR") == 0)
    return reinterpret_cast<void *>(&emu_CreateProgramWithIL);
  return nullptr;
}

void emu_fill_dispatch() {
  cl_icd_dispatch &d = g_emu_dispatch;
  // Entries not set below stay null. A new entry point must be added here before calls through the
  // loader can reach it.
  std::memset(&d, 0, sizeof d);
  d.clGetPlatformIDs = &emu_IcdGetPlatformIDs;
  d.clGetPlatformInfo = &emu_GetPlatformInfo;
  d.clGetDeviceIDs = &emu_GetDeviceIDs;
  d.clGetDeviceInfo = &emu_GetDeviceInfo;
  d.clCreateContext = &emu_CreateContext;
  d.clRetainContext = &emu_RetainContext;
  d.clReleaseContext = &emu_ReleaseContext;
  d.clGetContextInfo = &emu_GetContextInfo;
  d.clCreateProgramWithSource = &emu_CreateProgramWithSource;
  d.clCreateProgramWithBinary = &emu_CreateProgramWithBinary;
  d.clCreateProgramWithIL = &emu_CreateProgramWithIL;
  d.clRetainProgram = &emu_RetainProgram;
  d.clReleaseProgram = &emu_ReleaseProgram;
  d.clBuildProgram = &emu_BuildProgram;
  d.clCompileProgram = &emu_CompileProgram;
  d.clLinkProgram = &emu_LinkProgram;
  d.clGetProgramInfo = &emu_GetProgramInfo;
  d.clGetProgramBuildInfo = &emu_GetProgramBuildInfo;
  d.clGetExtensionFunctionAddressForPlatform = &emu_GetExtensionFunctionAddressForPlatform;
}

} // namespace

// The entry points that the ICD loader looks up by name.
EMU_EXPORT cl_int clIcdGetPlatformIDsKHR(cl_uint num_entries, cl_platform_id *platforms, cl_uint *num_platforms) {
  // The same function also stands in the dispatch table, so both ways in share one initialization.
  return emu_IcdGetPlatformIDs(num_entries, platforms, num_platforms);
}

EMU_EXPORT void *clGetExtensionFunctionAddress(const char *name) {
  if (!name)
    return nullptr;
  if (std::strcmp(name, "clIcdGetPlatformIDsKHR") == 0)
    return reinterpret_cast<void *>(&clIcdGetPlatformIDsKHR);
  // The loader reads platform names and suffixes through this one before any dispatch table.
  if (std::strcmp(name, "clGetPlatformInfo") == 0)
    return reinterpret_cast<void *>(&emu_GetPlatformInfo);
  if (std::strcmp(name, "clCreateProgramWithILKHR") == 0) {
    // This lookup can come before any enumeration, and il_extension holds its configured value
    // only after emu_init has read the environment.
    emu_ensure_init();
    return g_emu.il_extension ? reinterpret_cast<void *>(&emu_CreateProgramWithIL) : nullptr;
  }
  return nullptr;
}
