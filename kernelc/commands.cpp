// The three commands of kvkc64 (build, compile, link): their option checks, the OpenCL calls that
// do the work, the build log and the program binary; and the names of the OpenCL error codes.
#include "kvkc64.h"

#include "llvm/Support/FileSystem.h"
#include "llvm/Support/Path.h"

#include <CL/cl_ext.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>

using namespace llvm;

namespace {

// Returned or used as exit status for usage errors, unusable source files, a failed platform setup
// and a failed save. A failed compile also ends with this value.
constexpr int okc_status_failure = 1;
// Returned by build and link when a program cannot be made from its binaries, built or linked.
// Link also returns it for a null result from the SPIR-V route, whatever the reason. Compile does
// not use it.
constexpr int okc_status_program_failure = -2800;

// Names of the OpenCL codes -68 to 0, indexed by code + 68.
constexpr const char *g_cl_error_names[] = {
    "CL_INVALID_DEVICE_PARTITION_COUNT",           // -68
    "CL_INVALID_LINKER_OPTIONS",                   // -67
    "CL_INVALID_COMPILER_OPTIONS",                 // -66
    "CL_INVALID_IMAGE_DESCRIPTOR",                 // -65
    "CL_INVALID_PROPERTY",                         // -64
    "Unknown Error Code",                          // -63
    "CL_INVALID_MIP_LEVEL",                        // -62
    "CL_INVALID_BUFFER_SIZE",                      // -61
    "CL_INVALID_GL_OBJECT",                        // -60
    "CL_INVALID_OPERATION",                        // -59
    "CL_INVALID_EVENT",                            // -58
    "CL_INVALID_EVENT_WAIT_LIST",                  // -57
    "CL_INVALID_GLOBAL_OFFSET",                    // -56
    "CL_INVALID_WORK_ITEM_SIZE",                   // -55
    "CL_INVALID_WORK_GROUP_SIZE",                  // -54
    "CL_INVALID_WORK_DIMENSION",                   // -53
    "CL_INVALID_KERNEL_ARGS",                      // -52
    "CL_INVALID_ARG_SIZE",                         // -51
    "CL_INVALID_ARG_VALUE",                        // -50
    "CL_INVALID_ARG_INDEX",                        // -49
    "CL_INVALID_KERNEL",                           // -48
    "CL_INVALID_KERNEL_DEFINITION",                // -47
    "CL_INVALID_KERNEL_NAME",                      // -46
    "CL_INVALID_PROGRAM_EXECUTABLE",               // -45
    "CL_INVALID_PROGRAM",                          // -44
    "CL_INVALID_BUILD_OPTIONS",                    // -43
    "CL_INVALID_BINARY",                           // -42
    "CL_INVALID_SAMPLER",                          // -41
    "CL_INVALID_IMAGE_SIZE",                       // -40
    "CL_INVALID_IMAGE_FORMAT_DESCRIPTOR",          // -39
    "CL_INVALID_MEM_OBJECT",                       // -38
    "CL_INVALID_HOST_PTR",                         // -37
    "CL_INVALID_COMMAND_QUEUE",                    // -36
    "CL_INVALID_QUEUE_PROPERTIES",                 // -35
    "CL_INVALID_CONTEXT",                          // -34
    "CL_INVALID_DEVICE",                           // -33
    "CL_INVALID_PLATFORM",                         // -32
    "CL_INVALID_DEVICE_TYPE",                      // -31
    "CL_INVALID_VALUE",                            // -30
    "Unknown Error Code",                          // -29
    "Unknown Error Code",                          // -28
    "Unknown Error Code",                          // -27
    "Unknown Error Code",                          // -26
    "Unknown Error Code",                          // -25
    "Unknown Error Code",                          // -24
    "Unknown Error Code",                          // -23
    "Unknown Error Code",                          // -22
    "Unknown Error Code",                          // -21
    "Unknown Error Code",                          // -20
    "CL_KERNEL_ARG_INFO_NOT_AVAILABLE",            // -19
    "CL_DEVICE_PARTITION_FAILED",                  // -18
    "CL_LINK_PROGRAM_FAILURE",                     // -17
    "CL_LINKER_NOT_AVAILABLE",                     // -16
    "CL_COMPILE_PROGRAM_FAILURE",                  // -15
    "CL_EXEC_STATUS_ERROR_FOR_EVENTS_IN_WAIT_LIST", // -14
    "CL_MISALIGNED_SUB_BUFFER_OFFSET",             // -13
    "CL_MAP_FAILURE",                              // -12
    "CL_BUILD_PROGRAM_FAILURE",                    // -11
    "CL_IMAGE_FORMAT_NOT_SUPPORTED",               // -10
    "CL_IMAGE_FORMAT_MISMATCH",                    // -9
    "CL_MEM_COPY_OVERLAP",                         // -8
    "CL_PROFILING_INFO_NOT_AVAILABLE",             // -7
    "CL_OUT_OF_HOST_MEMORY",                       // -6
    "CL_OUT_OF_RESOURCES",                         // -5
    "CL_MEM_OBJECT_ALLOCATION_FAILURE",            // -4
    "CL_COMPILER_NOT_AVAILABLE",                   // -3
    "CL_DEVICE_NOT_AVAILABLE",                     // -2
    "CL_DEVICE_NOT_FOUND",                         // -1
    "CL_SUCCESS",                                  // 0
};
// The lookup adds 68 to the code, so the table needs 69 rows, and the unassigned codes need their
// placeholder rows: dropping one would shift the names listed before it against their codes.
static_assert(std::size(g_cl_error_names) == 69);

// Standard output is buffered, so it is flushed first to keep earlier lines ahead of the message.
// The message brings its own newline. Control does not come back, so callers need no return after
// the call.
[[noreturn]] void okc_fail_usage(const char *message) {
  outs().flush();
  errs() << message;
  okc_exit(okc_status_failure);
}

// Counts occurrences instead of looking at the value: an option given with an empty value counts
// as given, and a default value does not.
bool okc_given(const cl::Option &opt) { return opt.getNumOccurrences() > 0; }

// Build and link take exactly one of two inputs, and -ir.
void okc_check_inputs(const cl::Option &first, const cl::Option &second, const char *both_message,
                      const char *neither_message, const char *no_ir_message) {
  // Each failed test ends the process, so one message is printed at most. Once all three pass,
  // exactly one input is set, and callers can treat "not the one" as "the other".
  if (okc_given(first) && okc_given(second))
    okc_fail_usage(both_message);
  if (!okc_given(first) && !okc_given(second))
    okc_fail_usage(neither_message);
  if (!okc_given(okc_opt_ir))
    okc_fail_usage(no_ir_message);
}

// Writing -ir over an input would destroy it: refused before anything runs. A name that does
// not exist yet is no input.
void okc_check_output_is_no_input(const std::vector<std::string> &inputs) {
  // The comparison is by file identity, not by spelling, so a relative path or a link that leads
  // to the same file is caught too. The call returns an error code, where false means success; a
  // name that cannot be looked up therefore passes here and is left to the later reading step.
  for (const std::string &input : inputs) {
    bool same = false;
    if (!sys::fs::equivalent(input, okc_opt_ir, same) && same)
      okc_fail_usage(("input file '" + okc_opt_ir + "' is the same as output file\n").c_str());
  }
}

// Clears the global along with the release, so no stale handle stays behind. The global program
// handle is not touched.
void okc_release_context() {
  clReleaseContext(g_cl_context);
  g_cl_context = nullptr;
}

// Callers print the log before they look at the build status, so the compiler's messages appear
// for failed builds as well as for warnings in successful ones.
void okc_print_build_log(cl_program program) {
  std::string log;
  okc_fetch_build_log(program, g_cl_device, log);
  outs() << log;
}

// Ends the process when the platform cannot be set up, so the code after this call uses the
// context and device handles without testing them.
void okc_setup_platform() {
  okc_select_target_isa();
  if (okc_init_platform() != 0)
    okc_exit(okc_status_failure);
}

// A program from OpenCL C text; null after releasing the context when the runtime refuses it.
// The text goes with its length: read as a NUL-terminated string, a source holding a NUL byte
// would lose everything after it without a word, while the compiler reports such a byte in its
// log and compiles the whole file, as it does any other source.
cl_program okc_program_from_source(const std::string &text) {
  const char *strings[] = {text.data()};
  const size_t lengths[] = {text.size()};
  cl_int err = CL_SUCCESS;
  cl_program program = clCreateProgramWithSource(g_cl_context, 1, strings, lengths, &err);
  if (err != CL_SUCCESS || !program) {
    // The context is released here, so a caller that gets null just returns and must not release
    // it again.
    okc_release_context();
    return nullptr;
  }
  return program;
}

} // namespace

// Both ends are tested before indexing. Code -68 gives index 0, -11 gives 57 and 0 gives 68.
// Positive codes and those below -68, such as extension codes around -1000, get the fallback text.
const char *okc_error_name(cl_int code) {
  if (code < -68 || code > 0)
    return "Unknown Error Code";
  return g_cl_error_names[code + 68];
}

// Adds the input's folder as an include folder, so that a kernel can include headers lying beside
// it. With -bo "-w" and input "demo/a.cl" the result is: -w -I "demo". Only source inputs go
// through here; binaries, SPIR-V and linking use the -bo text as given.
std::string okc_compose_build_options() {
  std::string options = okc_opt_bo;
  std::string parent = sys::path::parent_path(okc_opt_input.getValue()).str();
  // An input named without a folder, such as "a.cl", has an empty parent path. Adding it would
  // yield an empty -I argument, so the options stay as they are.
  if (parent.empty())
    return options;
  // The platform splits the options as a shell does: inside double quotes these four characters
  // still mean something, so each gets a backslash and the folder stays one argument.
  options += " -I \"";
  // A folder named a$b is written as "a\$b". Other characters, spaces included, need no backslash
  // inside the quotes.
  for (char c : parent) {
    if (c == '\\' || c == '"' || c == '$' || c == '`')
      options += '\\';
    options += c;
  }
  options += '"';
  return options;
}

// Returns only text that holds something besides whitespace; any other outcome prints a line and
// ends the process with status 1, so callers do not test the result.
std::string okc_read_source(const std::string &path, ocl_command_kind cmd) {
  sys::fs::file_status status;
  // The last argument follows symbolic links, so a link is judged by the file it leads to.
  if (std::error_code ec = sys::fs::status(path, status, true)) {
    outs() << "Unable to open input file '" << path << "', error: " << ec.message() << "\n";
    okc_exit(okc_status_failure);
  }
  // Only a regular file is read: a FIFO or a device may deliver without end.
  if (status.type() != sys::fs::file_type::regular_file) {
    bool directory = status.type() == sys::fs::file_type::directory_file;
    outs() << "Unable to open input file '" << path << "', error: " << okc_not_regular_text(directory) << "\n";
    okc_exit(okc_status_failure);
  }
  std::string text;
  {
    std::ifstream in(path);
    std::ostringstream buf;
    // An empty file inserts no characters and sets the fail state of the string stream. That state
    // is not tested: the text stays empty and the next check reports it.
    buf << in.rdbuf();
    text = buf.str();
  }
  // The trimmed copy serves this test alone. The untrimmed text is returned, so line numbers in
  // the build log match the file.
  if (okc_trim_whitespace(text).empty()) {
    if (cmd == OCL_COMMAND_KIND_COMPILE)
      outs() << "File '" << path << " contains no code\n";
    else
      outs() << "File " << path << " contains no code.\n";
    okc_exit(okc_status_failure);
  }
  return text;
}

// Splits at every comma and keeps empty pieces: "a,,b" gives "a", "" and "b", and an empty value
// gives one empty piece. The result therefore has at least one element. Spaces around a comma stay
// part of the name.
std::vector<std::string> okc_split_binary_list(const std::string &value) {
  std::vector<std::string> pieces;
  size_t start = 0;
  for (;;) {
    size_t comma = value.find(',', start);
    if (comma == std::string::npos) {
      pieces.push_back(value.substr(start));
      return pieces;
    }
    pieces.push_back(value.substr(start, comma - start));
    // For "a.o,b.o" the first comma is at 3, so the next piece starts at 4. After a trailing comma
    // start equals the length, which substr accepts and turns into a last empty piece.
    start = comma + 1;
  }
}

// Usage checks come before the platform setup, so a wrong command line costs no OpenCL work. Both
// branches must leave their program in g_cl_program, because the shared tail prints its log and
// the save step takes the program from there.
int okc_run_build() {
  okc_check_inputs(okc_opt_input, okc_opt_binary, "-cmd=build accepts only one of -binary or -input option\n",
                   "-cmd=build needs -input or -binary option\n", "-cmd=build needs -ir option\n");
  okc_check_output_is_no_input({okc_given(okc_opt_binary) ? okc_opt_binary : okc_opt_input});
  okc_setup_platform();

  cl_int err = CL_SUCCESS;
  if (okc_given(okc_opt_binary)) {
    outs() << "Using build options: " << okc_opt_bo << "\n";
    // Build takes one program binary: the whole value names it, commas included.
    program_array programs = okc_create_programs_from_binaries({okc_opt_binary});
    if (!programs) {
      okc_release_context();
      return okc_status_program_failure;
    }
    err = clBuildProgram(programs.handles()[0], 1, &g_cl_device, okc_opt_bo.c_str(), nullptr, nullptr);
    // Taken out of the array so that it outlives the array's release.
    g_cl_program = programs.handles()[0];
    // The array releases its non-null handles, so clearing this one passes ownership to the
    // global.
    programs.handles()[0] = nullptr;
  } else {
    std::string options = okc_compose_build_options();
    outs() << "Using build options: " << options << "\n";
    std::string text = okc_read_source(okc_opt_input, OCL_COMMAND_KIND_BUILD);
    g_cl_program = okc_program_from_source(text);
    // The helper has already released the context.
    if (!g_cl_program)
      return okc_status_failure;
    // Without a callback the call waits until the build has finished, so the status is final and
    // the log complete when they are read below.
    err = clBuildProgram(g_cl_program, 1, &g_cl_device, options.c_str(), nullptr, nullptr);
  }
  okc_print_build_log(g_cl_program);
  if (err != CL_SUCCESS) {
    okc_release_context();
    return okc_status_program_failure;
  }
  // A failed save releases the program and the context itself, so nothing is released here.
  return okc_save_program_binary() ? 0 : okc_status_failure;
}

// Compiles one source without linking it, so the saved binary can serve as an input of the link
// command. Unlike build, it reports failure with an error code and name and returns status 1.
int okc_run_compile() {
  if (!okc_given(okc_opt_input))
    okc_fail_usage("-cmd=compile needs -input option\n");
  if (!okc_given(okc_opt_ir))
    okc_fail_usage("-cmd=compile needs -ir option\n");
  okc_check_output_is_no_input({okc_opt_input});
  std::string options = okc_compose_build_options();
  outs() << "Using build options: " << options << "\n";
  okc_setup_platform();

  std::string text = okc_read_source(okc_opt_input, OCL_COMMAND_KIND_COMPILE);
  g_cl_program = okc_program_from_source(text);
  if (!g_cl_program)
    return okc_status_failure;
  // No header programs are passed: the count is 0 and both header arrays are null. Includes are
  // resolved through the -I folders in the options instead.
  cl_int err = clCompileProgram(g_cl_program, 1, &g_cl_device, options.c_str(), 0, nullptr, nullptr, nullptr,
                                nullptr);
  okc_print_build_log(g_cl_program);
  if (err == CL_SUCCESS)
    return okc_save_program_binary() ? 0 : okc_status_failure;
  // On success the save step still needs the program, so it is released only on this failure path,
  // ahead of its context.
  clReleaseProgram(g_cl_program);
  g_cl_program = nullptr;
  okc_release_context();
  // For code -15 the line reads "-15 (CL_COMPILE_PROGRAM_FAILURE)".
  outs() << "Failed to build program...: " << err << " (" << okc_error_name(err) << ")\nCompilation failed!\n";
  return okc_status_failure;
}

// Makes a built program from a SPIR-V file, or returns null at the first step that fails. The
// caller takes over the returned program and does not learn which step failed except through the
// printed lines.
cl_program okc_program_from_spirv() {
  std::string extensions;
  if (okc_query_device_string(g_cl_device, CL_DEVICE_EXTENSIONS, extensions) != CL_SUCCESS)
    return nullptr;
  // The device lists its extensions in one string, so a substring search is enough to tell whether
  // it accepts intermediate-language programs.
  if (extensions.find("cl_khr_il_program") == std::string::npos)
    return nullptr;
  // The headers are set to OpenCL 1.2, where creating a program from intermediate language is not
  // a core call. The extension function has to be fetched from the platform at run time, and a
  // null pointer means it is not offered.
  auto create = reinterpret_cast<clCreateProgramWithILKHR_fn>(
      clGetExtensionFunctionAddressForPlatform(g_cl_platform, "clCreateProgramWithILKHR"));
  if (!create)
    return nullptr;
  const std::string &path = okc_opt_spv;
  std::vector<unsigned char> bytes;
  std::string why;
  read_status_kind rs = okc_read_binary_file(path, bytes, why);
  if (rs == READ_STATUS_KIND_NOT_OPENED)
    return nullptr;
  if (rs == READ_STATUS_KIND_FAILED) {
    outs() << "Unable to read input file '" << path << "', error: " << why << "\n";
    return nullptr;
  }
  cl_int err = CL_SUCCESS;
  // SPIR-V is binary and may hold zero bytes, so the length is passed along with the data.
  cl_program program = create(g_cl_context, bytes.data(), bytes.size(), &err);
  if (err != CL_SUCCESS) {
    outs() << "Failed to create program from SPIR-V file " << path << "\n";
    return nullptr;
  }
  // The build compiles and links in one step, so the SPIR-V route needs no separate link call
  // before the save.
  err = clBuildProgram(program, 1, &g_cl_device, okc_opt_bo.c_str(), nullptr, nullptr);
  okc_print_build_log(program);
  if (err != CL_SUCCESS) {
    outs() << "Failed to build program from SPIR-V file " << path << "\n";
    return nullptr;
  }
  return program;
}

// Takes either one SPIR-V file, which is built, or a comma-separated list of program binaries,
// which are linked together. Both routes end by saving g_cl_program.
int okc_run_link() {
  okc_check_inputs(okc_opt_binary, okc_opt_spv, "-cmd=link accepts only one of -binary or -spv option\n",
                   "-cmd=link needs -binary or -spv option\n", "-cmd=link needs -ir option\n");
  // The SPIR-V value is one path, commas included, while the binary value is split, so that every
  // file in the list is compared with the output.
  okc_check_output_is_no_input(okc_given(okc_opt_spv) ? std::vector<std::string>{okc_opt_spv}
                                                      : okc_split_binary_list(okc_opt_binary));
  okc_setup_platform();

  if (okc_given(okc_opt_spv)) {
    g_cl_program = okc_program_from_spirv();
    if (!g_cl_program)
      return okc_status_program_failure;
    return okc_save_program_binary() ? 0 : okc_status_failure;
  }

  // The same split as in the output check, so the names compared there are the names loaded here.
  std::vector<std::string> pieces = okc_split_binary_list(okc_opt_binary);
  program_array programs = okc_create_programs_from_binaries(pieces);
  if (!programs) {
    okc_release_context();
    return okc_status_program_failure;
  }
  cl_int err = CL_SUCCESS;
  // Linking creates a new program and leaves the inputs as they are. The result goes to the global
  // while the array keeps owning the inputs, so no handle is taken out of it as in the build
  // command. The count comes from the list of pieces, so the array must hold one handle for each.
  g_cl_program = clLinkProgram(g_cl_context, 1, &g_cl_device, okc_opt_bo.c_str(),
                               static_cast<cl_uint>(pieces.size()), programs.handles(), nullptr, nullptr, &err);
  okc_print_build_log(g_cl_program);
  int result = 0;
  if (err != CL_SUCCESS) {
    okc_release_context();
    result = okc_status_program_failure;
  } else if (!okc_save_program_binary()) {
    result = okc_status_failure;
  }
  // The input programs go last, after the save (programs' destructor).
  return result;
}
