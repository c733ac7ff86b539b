// The link entry of a pass: the host link through the target's link step, and the device links
// of an offload run with the wrapping of their images into host objects.
#pragma once

// Links opt_o from g_link_inputs and g_linker_list; the link's status. In a device pass of the
// LLVM family it builds the current target's device image instead and wraps it, or queues it on
// g_offload_wrapper_jobs.
int drv_link();
