// The link entry of a pass: the host link through the target's link step, and the device links
// of an offload run.
#pragma once

// Links opt_o from g_link_inputs and g_linker_list; the link's status.
int drv_link();
