// The offload side of the pass loop: unbundling the sources of an offload run, the device objects
// of a linking device pass, the device links per target, the bundles of a compile-only run and the
// list that rewrites the final pass.
#pragma once

#include <cstdint>

#include "support/argvects.h"

// What the device links of the targets gather: the objects they made and the last link's status.
struct device_link_context {
  argvec outputs{};
  int status = 0;
};

// Item i of v is an object the user named, not one a pass added (flag 1).
bool drv_is_user_object(const argvec& v, uint32_t i);
// Parses the offload target entry at index into g_target and sets its offload kind from the entry.
void drv_parse_offload_target(uint32_t index);
// The offload step of a pass with offload targets: unbundles the sources (unbundling pass), moves
// on to the device passes (host pass), or settles one device pass. Sets *stop when the pass ends
// here and returns its status.
int drv_offload_pass_step(bool* stop);
// Device-object bookkeeping of a linking device pass; the status of the last tool run.
int drv_device_objects();
// Device link of target index, when the device object table or the run's compiles hold device
// code for it; the linked object goes into ctx->outputs and g_device_objects ("EmPtY" without).
void drv_device_link_target(device_link_context* ctx, uint32_t index);
// The offload static libraries of the last device pass: their device parts become file tables,
// and every target is device-linked with them. A library the bundler cannot take apart ends the
// run (#10401).
int drv_link_offload_static_libs();
// After the last device pass: the pairs that rewrite the argument list of the final pass.
void drv_queue_final_pass_pairs();
