// The emulator's instruction set (CL_CONFIG_CPU_TARGET_ARCH), and the choice of the FPGA emulation
// platform, its accelerator device and a context on it.
#include "kvkc64.h"

#include "llvm/Support/Host.h"

#include <cstdlib>
#include <cstring>

using namespace llvm;

// okc_init_platform fills the first three; after a failed save okc_save_failed releases the
// context and the program and sets both back to null.
cl_platform_id g_cl_platform = nullptr;
cl_device_id g_cl_device = nullptr;
cl_context g_cl_context = nullptr;
cl_program g_cl_program = nullptr;

namespace {

constexpr cl_uint okc_platform_capacity = 10;
constexpr size_t okc_platform_name_size = 256;
constexpr char okc_platform_prefix[] = "Korva(R) FPGA Emulation Platform";
constexpr char okc_forced_target[] = "vurni7-avx";

// A feature missing from the map counts as absent, the same as one stored as false.
bool okc_feature_present(const StringMap<bool> &features, const char *name) {
  auto it = features.find(name);
  return it != features.end() && it->second;
}

} // namespace

// Tests the newest set first, because a processor with AVX2 normally reports AVX and SSE4.2 too:
// with all three true the answer is the AVX2 name.
std::string okc_isa_name_for(const StringMap<bool> &features) {
  if (okc_feature_present(features, "avx2"))
    return g_isa_name_avx2;
  if (okc_feature_present(features, "avx"))
    return g_isa_name_avx;
  if (okc_feature_present(features, "sse4.2"))
    return g_isa_name_sse42;
  // The emulator's SSSE3 code path is chosen on sse3 alone.
  if (okc_feature_present(features, "sse3"))
    return g_isa_name_ssse3;
  return "Unknown SIMD";
}

void okc_select_target_isa() {
  if (okc_opt_force_avx) {
    outs() << "Setting target instruction set architecture to: AVX (" << g_isa_name_avx << ")\n";
    setenv("CL_CONFIG_CPU_TARGET_ARCH", okc_forced_target, 1);
    return;
  }
  StringMap<bool> features;
  sys::getHostCPUFeatures(features);
  outs() << "Setting target instruction set architecture to: Default (" << okc_isa_name_for(features) << ")\n";
  // Removes a value inherited from the caller's environment, so that it cannot take effect without
  // -force-avx.
  unsetenv("CL_CONFIG_CPU_TARGET_ARCH");
}

// Asks for the size first, then for the text. The extra zero byte ends the string even if the
// value came without a terminator, and a size of 0 gives an empty string. On failure out stays
// empty.
cl_int okc_query_device_string(cl_device_id device, cl_device_info param, std::string &out) {
  out.clear();
  size_t size = 0;
  cl_int err = clGetDeviceInfo(device, param, 0, nullptr, &size);
  if (err != CL_SUCCESS)
    return err;
  std::vector<char> buf(size + 1, '\0');
  err = clGetDeviceInfo(device, param, size, buf.data(), nullptr);
  if (err != CL_SUCCESS)
    return err;
  out = buf.data();
  return CL_SUCCESS;
}

// Returns 0 on success and 1 otherwise; handles found before a failure stay in the globals.
int okc_init_platform() {
  cl_platform_id platforms[okc_platform_capacity] = {};
  cl_uint count = 0;
  if (clGetPlatformIDs(okc_platform_capacity, platforms, &count) != CL_SUCCESS || count == 0) {
    outs() << "Unable to load OpenCL platforms\n";
    return 1;
  }
  // The loader may report more platforms than the list holds.
  cl_uint examined = count < okc_platform_capacity ? count : okc_platform_capacity;
  char name[okc_platform_name_size];
  for (cl_uint i = 0; i < examined; ++i) {
    std::memset(name, 0, sizeof name);
    if (clGetPlatformInfo(platforms[i], CL_PLATFORM_NAME, sizeof name, name, nullptr) != CL_SUCCESS)
      continue;
    // Keeps the comparison and the printing inside the buffer whatever was written to it.
    name[sizeof name - 1] = '\0';
    // Compares without the terminating zero, so a longer name that begins with the prefix matches
    // too. The break leaves name holding the chosen platform's text for the line printed after the
    // loop.
    if (std::strncmp(name, okc_platform_prefix, sizeof okc_platform_prefix - 1) == 0) {
      g_cl_platform = platforms[i];
      break;
    }
  }
  if (!g_cl_platform) {
    outs().flush();
    errs() << "Unable to find Korva(R) FPGA Emulation Platform\n";
    return 1;
  }
  outs() << "Platform name: " << name << "\n";

  if (clGetDeviceIDs(g_cl_platform, CL_DEVICE_TYPE_ACCELERATOR, 1, &g_cl_device, nullptr) != CL_SUCCESS ||
      !g_cl_device)
    return 1;
  cl_int err = CL_SUCCESS;
  g_cl_context = clCreateContext(nullptr, 1, &g_cl_device, nullptr, nullptr, &err);
  if (err != CL_SUCCESS || !g_cl_context)
    return 1;
  if (clGetContextInfo(g_cl_context, CL_CONTEXT_DEVICES, sizeof g_cl_device, &g_cl_device, nullptr) != CL_SUCCESS)
    return 1;

  // For information only: a property whose query fails is left out and the result is still 0.
  static const struct {
    cl_device_info param;
    const char *label;
  } lines[] = {{CL_DEVICE_NAME, "Device name: "},
               {CL_DEVICE_VERSION, "Device version: "},
               {CL_DEVICE_VENDOR, "Device vendor: "},
               {CL_DEVICE_PROFILE, "Device profile: "}};
  std::string text;
  for (const auto &line : lines)
    if (okc_query_device_string(g_cl_device, line.param, text) == CL_SUCCESS)
      outs() << line.label << text << "\n";
  return 0;
}
