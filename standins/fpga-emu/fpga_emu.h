// Shared declarations of the FPGA emulation platform stand-in: the OpenCL objects it hands out
// and the helpers that run the real LLVM tools behind them.
#pragma once

#define CL_TARGET_OPENCL_VERSION 300
#include <CL/cl.h>
#include <CL/cl_ext.h>
#include <CL/cl_icd.h>

#include <string>
#include <string_view>
#include <vector>

// The name under which $KVC_STANDIN_LOG records runs and $KVC_STANDIN_FAIL asks for failure.
inline constexpr const char *emu_standin_name = "fpga-emu";

enum emu_origin_kind { EMU_ORIGIN_KIND_SOURCE, EMU_ORIGIN_KIND_BINARY, EMU_ORIGIN_KIND_IL, EMU_ORIGIN_KIND_LINK };

// What a program's binary holds: nothing yet, a compiled object or an executable.
enum emu_binary_kind : unsigned { EMU_BINARY_KIND_NONE = 0, EMU_BINARY_KIND_OBJECT = 1, EMU_BINARY_KIND_EXECUTABLE = 2 };

struct _cl_device_id {
  cl_icd_dispatch *dispatch;
  cl_platform_id platform;
};

struct _cl_platform_id {
  cl_icd_dispatch *dispatch;
  std::string name;
  bool name_query_fails = false;
  _cl_device_id device{};
};

struct _cl_context {
  cl_icd_dispatch *dispatch;
  unsigned refs = 1;
  cl_device_id device;
};

struct _cl_program {
  cl_icd_dispatch *dispatch;
  unsigned refs = 1;
  cl_context context;
  emu_origin_kind origin;
  std::string source;           // OpenCL C text (source programs)
  std::string il;               // SPIR-V bytes (IL programs)
  emu_binary_kind kind = EMU_BINARY_KIND_NONE;
  std::string bitcode;          // the LLVM bitcode of the object or executable
  std::string options;          // options of the last compile, build or link
  std::string log;              // build log of the last compile, build or link
  cl_build_status status = CL_BUILD_NONE;
};

// The result of running one LLVM tool: whether it ran and ended with status 0, and what it printed.
struct emu_run_result {
  bool ok = false;
  std::string output;
};

// A private temporary folder that removes itself and its files.
class emu_workdir {
public:
  emu_workdir();
  ~emu_workdir();
  emu_workdir(const emu_workdir &) = delete;
  emu_workdir &operator=(const emu_workdir &) = delete;
  bool valid() const { return !path_.empty(); }
  std::string file(const std::string &name);      // path of a file in the folder, removed with it
  bool write(const std::string &name, std::string_view bytes);
  bool read(const std::string &name, std::string &bytes);
private:
  std::string path_;
  std::vector<std::string> files_;
};

// Reads a whole file; false when it does not open or cannot be read.
bool emu_read_file(const std::string &path, std::string &bytes);

// Splits an option string as a POSIX shell splits words (quotes and backslashes, no expansions).
bool emu_split_options(std::string_view text, std::vector<std::string> &words);

// Runs argv with standard input from stdin_path (empty: /dev/null), collecting standard output and
// standard error; records the run in $KVC_STANDIN_LOG.
emu_run_result emu_run_tool(const std::string &op, const std::vector<std::string> &argv,
                            const std::string &stdin_path, emu_workdir &dir);

// Records an operation that ran no tool in $KVC_STANDIN_LOG.
void emu_log_operation(const std::string &op, const std::string &options);

// The tools, as configured at build time.
const char *emu_clang();
const char *emu_llvm_link();
const char *emu_llvm_spirv();
const char *emu_llvm_nm();
