// Per-pass state of the own pipeline, with the values a run starts with.
#include "pipeline/driver_pass.h"

uint32_t g_offload_target_index = 0;
target_triple g_saved_host_target;
char* g_host_triple = nullptr;
uint8_t g_final_pass = 0;
uint8_t g_options_finalized = 0;

argvec g_unbundle_outputs;
argvec g_unbundled_asm_host;
argvec g_unbundled_asm_device;
argvec g_unbundled_bc_host;
argvec g_unbundled_bc_device;
argvec g_host_bundle_pairs;
argvec g_device_object_table;
int32_t g_device_object_count = 0;
argvec g_device_objects;
argvec g_device_wrapper_objects;
argvec g_static_lib_file_tables;
char* g_unbundle_entry = nullptr;
int32_t g_unbundle_entry_kind = 0;

