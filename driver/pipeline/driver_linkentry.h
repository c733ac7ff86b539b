// The link entry of a pass: the host link through the target's link step, and the device links
// of an offload run with the wrapping of their images into host objects.
#pragma once

#include <string>
#include <vector>

// Links opt_o from g_link_inputs and g_linker_list; the link's status. In a device pass of the
// LLVM family it builds the current target's device image instead and wraps it, or queues it on
// g_offload_wrapper_jobs.
int drv_link();
// The restore of the saved IPO settings, then the target's link step; the link step's status
// (the post-link tool is the caller's).
int drv_run_link_step();

// A device image waiting to be wrapped into a host object, queued by the device passes.
struct offload_wrapper_job {
  std::string kind;    // "sycl" or "openmp"
  std::string target;  // the arch name of a SYCL SPIR-V target, else the whole triple
  std::string image;
};
extern std::vector<offload_wrapper_job> g_offload_wrapper_jobs;

// Wraps every queued image into one host object and adds it to g_link_inputs. The jobs stay
// queued.
void drv_run_offload_wrappers();
