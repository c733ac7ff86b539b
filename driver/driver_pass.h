// Pass and offload state of the own pipeline: the compilation pass in progress, the offload mode,
// and the per-pass lists that keep hosts, devices and sources aligned between passes.
#pragma once

#include <cstdint>

#include "argvects.h"
#include "cmdline.h"

enum pass_state_kind : int32_t {
  PASS_STATE_KIND_INITIAL = 0,   // no offload targets: one pass
  PASS_STATE_KIND_UNBUNDLE = 1,  // first pass of an offload run: split the sources' bundles
  PASS_STATE_KIND_HOST = 2,      // host compile (also a preprocessing-only offload run)
  PASS_STATE_KIND_DEVICE = 3,    // one device compile per offload target
  PASS_STATE_KIND_FINAL = 5,     // final host pass: the link with the device results
};

enum offload_mode_kind : int32_t {
  OFFLOAD_MODE_KIND_NOT_GIVEN = 0,
  OFFLOAD_MODE_KIND_HOST_ONLY = 1,
  OFFLOAD_MODE_KIND_NO_OFFLOAD = 2,
  OFFLOAD_MODE_KIND_OFFLOAD = 4,
  OFFLOAD_MODE_KIND_DEVICE_OBJECTS = 5,
};

// Held as plain integers: several tests compare them against thresholds (at least 4 means a device
// or final pass). The naming copies feed temporary and output names and are written together
// with the originals.
extern int32_t g_pass_state;
extern int32_t g_offload_mode;
extern int32_t g_naming_pass_state;
extern int32_t g_naming_offload_mode;

// The placeholder that keeps per-source and per-target lists aligned; every reader skips it.
inline constexpr const char* k_empty_entry = "EmPtY";

extern uint32_t g_offload_target_index;  // current target of the device passes
extern target_triple g_saved_host_target;
extern char* g_host_triple;
extern uint8_t g_final_pass;
extern uint8_t g_options_finalized;

extern argvec g_unbundle_outputs;
extern argvec g_unbundled_asm_host;
extern argvec g_unbundled_asm_device;
extern argvec g_unbundled_bc_host;
extern argvec g_unbundled_bc_device;
extern argvec g_host_bundle_pairs;
extern argvec g_device_object_table;
extern int32_t g_device_object_count;
extern argvec g_device_objects;
extern argvec g_final_pass_pairs;  // pairs (argument or "EmPtY", replacement) for the final pass
extern argvec g_device_wrapper_objects;
extern argvec g_static_lib_file_tables;
extern char* g_unbundle_entry;
extern int32_t g_unbundle_entry_kind;

// Offload lists made by the unbundling pass: one host IR file per source, and the unbundled inputs.
extern argvec g_host_ir_files;
extern argvec g_unbundled_inputs;

extern char* g_standalone_cache;
extern uint8_t g_standalone_cache_in_use;
