// Program objects made from program binary files, the build log, writing the program binary to
// the -ir file, and the white-space trim that decides whether a source holds any code.
#include "kvkc64.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace llvm;

program_array::program_array(cl_program *handles, size_t count) : handles_(handles), count_(count) {}

program_array::program_array(program_array &&other) noexcept : handles_(other.handles_), count_(other.count_) {
  other.handles_ = nullptr;
  other.count_ = 0;
}

program_array &program_array::operator=(program_array &&other) noexcept {
  if (this != &other) {
    reset();
    handles_ = other.handles_;
    count_ = other.count_;
    other.handles_ = nullptr;
    other.count_ = 0;
  }
  return *this;
}

program_array::~program_array() { reset(); }

void program_array::reset() {
  okc_release_programs(handles_, count_);
  handles_ = nullptr;
  count_ = 0;
}

void okc_release_programs(cl_program *handles, size_t count) {
  if (!handles)
    return;
  for (size_t i = 0; i < count; ++i)
    if (handles[i])
      clReleaseProgram(handles[i]);
  delete[] handles;
}

std::string okc_not_regular_text(bool directory) {
  return directory ? std::strerror(EISDIR) : "Not a regular file";
}

read_status_kind okc_read_binary_file(const std::string &path, std::vector<unsigned char> &bytes,
                                      std::string &why) {
  bytes.clear();
  // Non-blocking: a FIFO without a writer would hold the open for ever.
  int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0)
    return READ_STATUS_KIND_NOT_OPENED;
  struct stat st {};
  if (fstat(fd, &st) != 0) {
    why = std::strerror(errno);
    close(fd);
    return READ_STATUS_KIND_FAILED;
  }
  // Only a regular file is read: a pipe or a device may deliver without end.
  if (!S_ISREG(st.st_mode)) {
    why = okc_not_regular_text(S_ISDIR(st.st_mode));
    close(fd);
    return READ_STATUS_KIND_FAILED;
  }
  bytes.reserve(static_cast<size_t>(st.st_size));
  unsigned char chunk[65536];
  for (;;) {
    ssize_t n = read(fd, chunk, sizeof chunk);
    if (n < 0 && errno == EINTR)
      continue;
    if (n < 0) {
      why = std::strerror(errno);
      close(fd);
      return READ_STATUS_KIND_FAILED;
    }
    if (n == 0)
      break;
    bytes.insert(bytes.end(), chunk, chunk + n);
  }
  close(fd);
  // A regular file must deliver exactly the size it has.
  if (bytes.size() != static_cast<size_t>(st.st_size)) {
    why = "the file changed while it was read";
    return READ_STATUS_KIND_FAILED;
  }
  return READ_STATUS_KIND_OK;
}

program_array okc_create_programs_from_binaries(const std::vector<std::string> &paths) {
  size_t count = paths.size();
  program_array local(new cl_program[count](), count);
  for (size_t i = 0; i < count; ++i) {
    std::vector<unsigned char> bytes;
    std::string why;
    read_status_kind rs = okc_read_binary_file(paths[i], bytes, why);
    if (rs == READ_STATUS_KIND_NOT_OPENED)
      return {};
    if (rs == READ_STATUS_KIND_FAILED) {
      outs() << "Unable to read input file '" << paths[i] << "', error: " << why << "\n";
      return {};
    }
    size_t length = bytes.size();
    const unsigned char *data = bytes.data();
    cl_int binary_status = CL_SUCCESS;
    cl_int err = CL_SUCCESS;
    local.handles()[i] =
        clCreateProgramWithBinary(g_cl_context, 1, &g_cl_device, &length, &data, &binary_status, &err);
    if (binary_status != CL_SUCCESS || err != CL_SUCCESS) {
      outs() << "Failed to create program from IR file " << paths[i] << "\n";
      return {};
    }
  }
  return local;
}

void okc_fetch_build_log(cl_program program, cl_device_id device, std::string &out) {
  size_t size = 0;
  if (clGetProgramBuildInfo(program, device, CL_PROGRAM_BUILD_LOG, 0, nullptr, &size) == CL_SUCCESS) {
    std::vector<char> buf(size + 1, '\0');
    if (clGetProgramBuildInfo(program, device, CL_PROGRAM_BUILD_LOG, size, buf.data(), nullptr) == CL_SUCCESS) {
      out = buf.data();
      return;
    }
  }
  out += "Failed to get program build info...";
}

namespace {

// Releases what a failed save leaves behind; the command then ends with status 1.
bool okc_save_failed() {
  clReleaseProgram(g_cl_program);
  g_cl_program = nullptr;
  clReleaseContext(g_cl_context);
  g_cl_context = nullptr;
  return false;
}

} // namespace

bool okc_save_program_binary() {
  const std::string &path = okc_opt_ir;
  size_t size = 0;
  if (clGetProgramInfo(g_cl_program, CL_PROGRAM_BINARY_SIZES, sizeof size, &size, nullptr) != CL_SUCCESS ||
      size == 0) {
    outs() << "Unable to get the program binary for output file '" << path << "'\n";
    return okc_save_failed();
  }
  std::vector<unsigned char> buf(size);
  unsigned char *dest = buf.data();
  if (clGetProgramInfo(g_cl_program, CL_PROGRAM_BINARIES, sizeof dest, &dest, nullptr) != CL_SUCCESS) {
    outs() << "Unable to get the program binary for output file '" << path << "'\n";
    return okc_save_failed();
  }
  // Opened (and truncated) only now that the binary is in hand.
  int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) {
    outs() << "Unable to open output file '" << path << "', error: " << std::strerror(errno) << "\n";
    return okc_save_failed();
  }
  struct stat st {};
  bool regular = fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
  int write_errno = 0;
  size_t done = 0;
  while (done < size) {
    ssize_t n = write(fd, buf.data() + done, size - done);
    if (n < 0 && errno == EINTR)
      continue;
    if (n <= 0) {
      write_errno = n < 0 ? errno : EIO;
      break;
    }
    done += static_cast<size_t>(n);
  }
  if (close(fd) != 0 && write_errno == 0)
    write_errno = errno;
  if (write_errno != 0) {
    // A half-written file is no program binary; a device or a FIFO is never removed.
    if (regular)
      unlink(path.c_str());
    outs() << "Unable to write output file '" << path << "', error: " << std::strerror(write_errno) << "\n";
    return okc_save_failed();
  }
  return true;
}

std::string okc_trim_whitespace(const std::string &text) {
  // The POSIX locale's white space; every other byte, NUL and bytes of 0x80 and above included, stays.
  static constexpr const char *white = " \t\n\v\f\r";
  size_t last = text.find_last_not_of(white);
  if (last == std::string::npos)
    return {};
  size_t first = text.find_first_not_of(white);
  return text.substr(first, last - first + 1);
}
