// The device link of an offload run: the SPIR-V image pipeline of the offload tools, the device
// libraries it takes in, and the wrapping of device images into host objects.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "support/argvects.h"
#include "support/triple.h"

// What a device library provides; the library masks of the options select by it.
enum device_lib_kind : int32_t {
  DEVICE_LIB_KIND_FORTRAN_TARGET = 1,
  DEVICE_LIB_KIND_MATH_FP64 = 2,
  DEVICE_LIB_KIND_MATH_FP32 = 3,
  DEVICE_LIB_KIND_LIBC = 4,
  DEVICE_LIB_KIND_OPENCL_RUNTIME = 5,
  DEVICE_LIB_KIND_INSTRUMENTATION = 6,
};

struct device_lib {
  const char* name;  // base name; the object suffix is added where the file is looked for
  device_lib_kind kind;
};

// The device libraries of the two offload kinds, in the order they are linked.
extern const device_lib g_openmp_device_libs[16];
extern const device_lib g_sycl_device_libs[14];

// A device image waiting to be wrapped into a host object, queued by the device passes.
struct offload_wrapper_job {
  std::string kind;    // "sycl" or "openmp"
  std::string target;  // the arch name of a SYCL SPIR-V target, else the whole triple
  std::string image;
  // The wrapper's "-compile-opts=" and "-link-opts=" items, taken in the image's own device pass:
  // the final pass that wraps it compiles for the host and has none of that target's options.
  std::vector<std::string> options;
};
extern std::vector<offload_wrapper_job> g_offload_wrapper_jobs;

// Wraps every queued image into one host object and adds it to g_link_inputs. The jobs stay
// queued.
void drv_run_offload_wrappers();

// Builds the SPIR-V device image of the current target (g_target) into image: links the device
// code with the libraries it needs, post-processes it and translates it, compiling it ahead of
// time for a CPU or GPU target. The status of the last step; a failing tool ends the run.
int drv_spirv_device_link(const char* image);
// Wraps a device image made by a successful device link: split SYCL images at once into the
// object saved_output (added to g_device_wrapper_objects), any other as a queued wrapper job.
int drv_wrap_device_image(const char* image, const char* saved_output);

// Links the host side of the pass into output, so that the device dependencies of the offload
// static libraries can be collected from it; the link's status. The link inputs, linker list and
// output name are the pass's own again afterwards.
int drv_link_for_host_deps(const char* output);

// The device libraries of the current target, unbundled from the installation's bundled objects
// and added to x (objects), and the numeric library's device part when it is linked statically.
void drv_add_device_libs(argvec* x);
// The names of the device libraries the options select for the current target, in table order
// (none unless the run has offload targets and the target is SPIR-V).
std::vector<const char*> drv_chosen_device_libs();
// Unbundles the current target's part of the installed library file into a temporary object
// added to x; nothing when the file is not installed.
void drv_add_device_lib(argvec* x, const char* file);
// New string: the installed path of a device library file ("lib" beside the driver's directory,
// then "opt/compiler/lib" there), or null.
char* drv_find_device_lib(const char* name);

// Move the items of s that name an offload static library's file table, or a device library
// (not the OpenCL run-time or Fortran target library), to d as objects; the rest keep their order.
void drv_move_matching_items(argvec* s, argvec* d);
void drv_move_device_lib_items(argvec* s, argvec* d);

// The options of the device compile for the current target, in the form its compiler takes.
void drv_device_compile_opts(argvec* a);
// The option texts of pairs (target or "EmPtY", text) that apply to triple, split into words.
void drv_target_opts_for(argvec* a, const argvec* pairs, const target_triple* triple);
// The wrapper's "-compile-opts=" and "-link-opts=" for an image of triple.
void drv_wrapper_device_opts(argvec* w, const target_triple* triple);
// prefix followed by the items of l joined by blanks, as one item; nothing for an empty l.
void drv_push_joined_option(argvec* w, const char* prefix, const argvec* l);
// The post-link step's optimisation level.
void drv_push_post_link_opt_level(argvec* list);

// The post-link step's arguments and the SPIR-V translator's arguments for the current target.
void drv_post_link_args(argvec* p);
void drv_translator_args(argvec* t);
