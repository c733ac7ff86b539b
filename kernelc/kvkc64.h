// Declarations shared by the parts of kvkc64, the offline OpenCL kernel compiler: its options,
// the OpenCL handles of the run, and the functions of its commands.
#pragma once

#define CL_TARGET_OPENCL_VERSION 120
#include <CL/cl.h>

#include "llvm/ADT/StringMap.h"
#include "llvm/Support/CommandLine.h"
#include "llvm/Support/raw_ostream.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// ---- options (options.cpp) ----

enum ocl_command_kind { OCL_COMMAND_KIND_BUILD = 0, OCL_COMMAND_KIND_COMPILE = 1, OCL_COMMAND_KIND_LINK = 2 };
enum ocl_device_kind { OCL_DEVICE_KIND_FPGA_FAST_EMU = 0 };

extern llvm::cl::opt<std::string> okc_opt_bo;
extern llvm::cl::opt<ocl_command_kind> okc_opt_cmd;
extern llvm::cl::opt<ocl_device_kind> okc_opt_device;
extern llvm::cl::opt<bool> okc_opt_version;
extern llvm::cl::opt<bool> okc_opt_force_avx;
extern llvm::cl::opt<std::string> okc_opt_input;
extern llvm::cl::opt<std::string> okc_opt_ir;
extern llvm::cl::opt<std::string> okc_opt_spv;
extern llvm::cl::opt<std::string> okc_opt_binary;

extern const std::string g_isa_name_avx2;
extern const std::string g_isa_name_avx;
extern const std::string g_isa_name_sse42;
extern const std::string g_isa_name_ssse3;

// The storage of -help: a copy of the option registry taken before -help and -h exist. Assigning
// true prints the help from it and ends the process.
struct help_printer {
  llvm::StringMap<llvm::cl::Option *> snapshot;
  help_printer &operator=(bool value);
};

// The -help option: the library's boolean option bound to a help_printer, with our own occurrence
// handling and reset.
class help_option : public llvm::cl::opt<help_printer, true, llvm::cl::parser<bool>> {
public:
  explicit help_option(help_printer &printer);
  help_printer &printer() { return printer_; }

private:
  bool handleOccurrence(unsigned pos, llvm::StringRef name, llvm::StringRef arg) override;
  void setDefault() override;
  help_printer &printer_;
};

// Takes the library's own help, help-listing, option-printing and version options out of the
// registry, then copies the registry into the printer.
void okc_take_help_snapshot(help_printer &printer);
// Hides every option but the tool's listed ones and renames xxdevice and xxversion.
void okc_setup_options();
bool okc_help_occurrence(help_option &opt, unsigned pos, llvm::StringRef name, llvm::StringRef arg);
void okc_help_reset(help_printer &printer);
void okc_print_help(const help_printer &printer);
void okc_write_help(llvm::raw_ostream &os, const help_printer &printer);
// -version, the mandatory options and the command; returns main's status.
int okc_run_command();
// Flushes standard output and returns status; when the output could not be written, says so in
// one line on standard error and returns 1 (the stream would otherwise end the process with a
// fatal error when it is destroyed).
int okc_finish_output(int status);
// Ends the process through okc_finish_output.
[[noreturn]] void okc_exit(int status);

// ---- platform, device and context (platform.cpp) ----

extern cl_platform_id g_cl_platform;
extern cl_device_id g_cl_device;
extern cl_context g_cl_context;
extern cl_program g_cl_program;

// The display name of the first of avx2, avx, sse4.2 and sse3 that the feature map marks present.
std::string okc_isa_name_for(const llvm::StringMap<bool> &features);
void okc_select_target_isa();
int okc_init_platform();
cl_int okc_query_device_string(cl_device_id device, cl_device_info param, std::string &out);

// ---- program objects, build log, program binary (program.cpp) ----

// Owns the programs created from program binary files; releases every non-null one when destroyed.
class program_array {
public:
  program_array() = default;
  program_array(cl_program *handles, size_t count);
  program_array(program_array &&other) noexcept;
  program_array &operator=(program_array &&other) noexcept;
  program_array(const program_array &) = delete;
  program_array &operator=(const program_array &) = delete;
  ~program_array();
  explicit operator bool() const { return handles_ != nullptr; }
  cl_program *handles() const { return handles_; }
  size_t count() const { return count_; }

private:
  void reset();
  cl_program *handles_ = nullptr;
  size_t count_ = 0;
};

void okc_release_programs(cl_program *handles, size_t count);

// How a program binary or SPIR-V file was read.
enum read_status_kind { READ_STATUS_KIND_OK, READ_STATUS_KIND_NOT_OPENED, READ_STATUS_KIND_FAILED };
// Reads a whole regular file in binary mode. A file that opens but is no regular file (a folder,
// a FIFO, a device) or cannot be read whole is READ_STATUS_KIND_FAILED with the reason in why.
read_status_kind okc_read_binary_file(const std::string &path, std::vector<unsigned char> &bytes,
                                      std::string &why);
// The reason given for an input that is no regular file.
std::string okc_not_regular_text(bool directory);

program_array okc_create_programs_from_binaries(const std::vector<std::string> &paths);
void okc_fetch_build_log(cl_program program, cl_device_id device, std::string &out);
// Writes the binary of g_cl_program to the -ir file; false (after a line on standard output and
// the release of the program and the context) when it could not be saved.
bool okc_save_program_binary();
std::string okc_trim_whitespace(const std::string &text);

// ---- commands (commands.cpp) ----

int okc_run_build();
int okc_run_compile();
int okc_run_link();
std::string okc_compose_build_options();
std::string okc_read_source(const std::string &path, ocl_command_kind cmd);
cl_program okc_program_from_spirv();
std::vector<std::string> okc_split_binary_list(const std::string &value);
const char *okc_error_name(cl_int code);
