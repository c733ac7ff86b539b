// The link entry of a pass: the host link through the target's link step, and the device links
// of an offload run.
#pragma once

#include <string>
#include <vector>

// One device image waiting to be wrapped into a host object.
struct offload_wrapper_job {
  std::string kind;    // "sycl" or "openmp"
  std::string target;
  std::string image;
};
extern std::vector<offload_wrapper_job> g_offload_wrapper_jobs;

// Wraps every queued image into one host object for the final link.
void drv_run_offload_wrappers();

// Links opt_o from g_link_inputs and g_linker_list; the link's status.
int drv_link();
