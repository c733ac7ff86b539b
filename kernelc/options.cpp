// The options of kvkc64, the preparation of the option registry before the parse, the help text,
// and what runs after the parse: -version, the mandatory options and the command.
#include "kvkc64.h"

#include <algorithm>
#include <cstdlib>

using namespace llvm;

// Declared and registered in this order; the help keeps an order of its own (okc_write_help).
// An option may repeat: its last value counts.
cl::opt<std::string> okc_opt_bo("bo", cl::desc("Build options"), cl::ZeroOrMore);
// Has no default value, so okc_run_command asks getNumOccurrences whether -cmd was given instead
// of reading the value.
cl::opt<ocl_command_kind> okc_opt_cmd(
    "cmd", cl::desc("Command"), cl::ZeroOrMore,
    cl::values(clEnumValN(OCL_COMMAND_KIND_BUILD, "build", "Build executable IR from OpenCL source or OpenCL .obj file"),
               clEnumValN(OCL_COMMAND_KIND_COMPILE, "compile", "Compile from OpenCL source to .obj"),
               clEnumValN(OCL_COMMAND_KIND_LINK, "link", "Link OpenCL .obj file(s)")));
// Declared under placeholder names so that they cannot clash with the library's own options;
// okc_setup_options gives them their real names.
cl::opt<ocl_device_kind> okc_opt_device(
    "xxdevice", cl::desc("Target device"), cl::ZeroOrMore,
    cl::values(clEnumValN(OCL_DEVICE_KIND_FPGA_FAST_EMU, "fpga_fast_emu", "Compile for the FPGA emulator")));
cl::opt<bool> okc_opt_version("xxversion", cl::desc("Print compiler version"), cl::ZeroOrMore);
cl::opt<bool> okc_opt_force_avx("force-avx", cl::desc("Force code generation for Korva(R) AVX"), cl::ZeroOrMore);
cl::opt<std::string> okc_opt_input("input", cl::desc("Input OpenCl file"), cl::ZeroOrMore);
cl::opt<std::string> okc_opt_ir("ir", cl::desc("Output file"), cl::ZeroOrMore);
cl::opt<std::string> okc_opt_spv("spv", cl::desc("Input SPIR-V file"), cl::ZeroOrMore);
cl::opt<std::string> okc_opt_binary("binary", cl::desc("Input OpenCL .obj files to link"), cl::ZeroOrMore);

const std::string g_isa_name_avx2 = "Korva(R) Advanced Vector Extensions 2 (Korva(R) AVX2)";
const std::string g_isa_name_avx = "Korva(R) Advanced Vector Extensions (Korva(R) AVX)";
const std::string g_isa_name_sse42 = "Korva(R) Streaming SIMD Extensions 4.2 (Korva(R) SSE4.2)";
const std::string g_isa_name_ssse3 = "Supplemental Streaming SIMD Extensions 3 (SSSE3)";

namespace {

// The help's column layout: every " - " separator starts at column okc_help_width - 3. Fixed, so
// that the text does not change with the options a library version registers for itself.
constexpr size_t okc_help_width = 44;

enum help_entry_kind { HELP_ENTRY_KIND_BOOL, HELP_ENTRY_KIND_STRING, HELP_ENTRY_KIND_ENUM };

struct help_entry {
  // Stays the placeholder, such as xxdevice, because the snapshot is copied before
  // okc_setup_options renames anything; the printed name comes from the option's ArgStr.
  const char *key;  // the name the option was registered under
  help_entry_kind kind;
};

// The listed options in the order of the help text.
constexpr help_entry okc_help_entries[] = {
    {"spv", HELP_ENTRY_KIND_STRING},   {"cmd", HELP_ENTRY_KIND_ENUM},     {"xxversion", HELP_ENTRY_KIND_BOOL},
    {"binary", HELP_ENTRY_KIND_STRING}, {"input", HELP_ENTRY_KIND_STRING}, {"ir", HELP_ENTRY_KIND_STRING},
    {"xxdevice", HELP_ENTRY_KIND_ENUM}, {"bo", HELP_ENTRY_KIND_STRING},
};

// The only options that the help may list; every other registered one is really hidden.
constexpr std::string_view okc_visible_options[] = {"binary", "bo",  "cmd",      "help",     "input",
                                                    "ir",     "spv", "xxdevice", "xxversion"};

// The library's own options that the tool's -help, -h and -version replace.
constexpr const char *okc_library_help_options[] = {"help",          "help-list",         "help-hidden",
                                                    "help-list-hidden", "print-options", "print-all-options",
                                                    "version"};

// Pads head to column 41: a head of 15 characters, such as the one for cmd, gets 26 spaces before
// the separator. A head of 41 or more gets none, and the test also keeps the unsigned subtraction
// from wrapping.
void okc_help_line(raw_ostream &os, const std::string &head, const std::string &text) {
  os << head;
  if (head.size() < okc_help_width - 3)
    os.indent(okc_help_width - 3 - head.size());
  os << " - " << text << '\n';
}

// Reads the values from the option's parser, so a value added to the option's declaration shows up
// in the help by itself.
template <typename T> void okc_help_enum_values(raw_ostream &os, cl::opt<T> &opt) {
  auto &parser = opt.getParser();
  for (unsigned i = 0, n = parser.getNumOptions(); i != n; ++i)
    okc_help_line(os, "    =" + std::string(parser.getOption(i)), "  " + std::string(parser.getDescription(i)));
}

} // namespace

// Makes lost output visible in the exit status: when flushing standard output fails, the given
// status, even 0, is replaced by 1.
int okc_finish_output(int status) {
  raw_fd_ostream &out = outs();
  out.flush();
  if (!out.has_error())
    return status;
  errs() << "kvkc64: error writing standard output: " << out.error().message() << '\n';
  // The destructor of raw_fd_ostream raises a fatal error if one is still pending, so it is
  // cleared once its message is printed.
  out.clear_error();
  return 1;
}

void okc_exit(int status) { std::exit(okc_finish_output(status)); }

// Storing true is what runs -help: the text is printed and the process ends in the middle of the
// parse, so later arguments are not looked at. Storing false does nothing.
help_printer &help_printer::operator=(bool value) {
  if (value) {
    okc_print_help(*this);
    okc_exit(0);
  }
  return *this;
}

// Construction registers the name help, so okc_take_help_snapshot must have removed the library's
// option of that name before; registering a name twice is a fatal error in the library.
help_option::help_option(help_printer &printer)
    : cl::opt<help_printer, true, cl::parser<bool>>("help", cl::desc("Display available options"),
                                                    cl::location(printer), cl::ValueDisallowed),
      printer_(printer) {}

bool help_option::handleOccurrence(unsigned pos, StringRef name, StringRef arg) {
  return okc_help_occurrence(*this, pos, name, arg);
}

void help_option::setDefault() { okc_help_reset(printer_); }

// Follows the library's convention: true means the argument was refused, false that it was taken.
bool okc_help_occurrence(help_option &opt, unsigned pos, StringRef name, StringRef arg) {
  bool value = false;
  if (opt.getParser().parse(opt, name, arg, value))
    return true;
  // Recorded before the assignment, which does not return when value is true.
  opt.setPosition(pos);
  opt.printer() = value;
  return false;
}

// The temporary takes over the old table and frees it; the options it pointed to are not owned and
// stay. After this okc_write_help finds no entry and prints only its headings.
void okc_help_reset(help_printer &printer) { llvm::StringMap<cl::Option *>().swap(printer.snapshot); }

void okc_take_help_snapshot(help_printer &printer) {
  StringMap<cl::Option *> &registry = cl::getRegisteredOptions();
  for (const char *name : okc_library_help_options) {
    auto it = registry.find(name);
    if (it != registry.end())
      it->second->removeArgument();
  }
  // Copies names and pointers, not options: later changes of ArgStr or the hidden flag show in the
  // help, while the keys keep the names of this moment.
  printer.snapshot = registry;
}

// Must run before the parse, which looks options up by the names set here. Names to hide are
// gathered first, then the two real names are freed, the rest hidden, and the placeholders renamed
// last.
void okc_setup_options() {
  StringMap<cl::Option *> &registry = cl::getRegisteredOptions();
  std::vector<std::string> hidden;
  for (const auto &entry : registry) {
    StringRef key = entry.getKey();
    if (std::find(std::begin(okc_visible_options), std::end(okc_visible_options), std::string_view(key)) ==
        std::end(okc_visible_options))
      hidden.push_back(key.str());
  }
  // Frees the names for the tool's own options: setArgStr registers the option under its new name,
  // and a clash there is fatal. Erasing a name that is not registered does nothing.
  for (const char *name : {"device", "version"}) {
    registry.erase(name);
    hidden.erase(std::remove(hidden.begin(), hidden.end(), name), hidden.end());
  }
  for (const auto &name : hidden) {
    auto it = registry.find(name);
    if (it != registry.end())
      it->second->setHiddenFlag(cl::ReallyHidden);
  }
  okc_opt_device.setArgStr("device");
  okc_opt_version.setArgStr("version");
}

void okc_write_help(raw_ostream &os, const help_printer &printer) {
  os << "OVERVIEW: This is the emulator compiler/linker\n";
  os << "USAGE: emcl-kvkc64 [options]\n\n";
  os << "OPTIONS:\n\n";
  for (const help_entry &entry : okc_help_entries) {
    auto it = printer.snapshot.find(entry.key);
    if (it == printer.snapshot.end())
      continue;
    cl::Option *opt = it->second;
    if (opt->getOptionHiddenFlag() != cl::NotHidden)
      continue;
    std::string head = "  " + std::string(opt->ArgStr.size() == 1 ? "-" : "--") + opt->ArgStr.str();
    if (entry.kind == HELP_ENTRY_KIND_STRING)
      head += "=<string>";
    else if (entry.kind == HELP_ENTRY_KIND_ENUM)
      head += "=<value>";
    okc_help_line(os, head, opt->HelpStr.str());
    // The snapshot holds base-class pointers, so the address tells which option it is and gives
    // access to its typed parser.
    if (opt == &okc_opt_cmd)
      okc_help_enum_values(os, okc_opt_cmd);
    else if (opt == &okc_opt_device)
      okc_help_enum_values(os, okc_opt_device);
  }
}

void okc_print_help(const help_printer &printer) { okc_write_help(outs(), printer); }

// A -version wins over missing mandatory options: it is tested first and ends the run with 0.
int okc_run_command() {
  if (okc_opt_version) {
    outs() << "Korva(R) SDK for OpenCL(TM) - offline compiler command line, version 1.0\n";
    okc_exit(0);
  }
  if (okc_opt_cmd.getNumOccurrences() == 0) {
    // Standard output is buffered and standard error is not; flushing first keeps the messages in
    // order when both go to one place.
    outs().flush();
    errs() << "-cmd option must be specified\n";
    okc_exit(1);
  }
  if (okc_opt_device.getNumOccurrences() == 0) {
    outs().flush();
    errs() << "-device must be specified\n";
    okc_exit(1);
  }
  int status = 1;
  switch (okc_opt_cmd) {
  case OCL_COMMAND_KIND_BUILD: status = okc_run_build(); break;
  case OCL_COMMAND_KIND_COMPILE: status = okc_run_compile(); break;
  case OCL_COMMAND_KIND_LINK: status = okc_run_link(); break;
  }
  return status;
}
