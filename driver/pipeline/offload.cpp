// The offload side of the pass loop. An offload run compiles in passes: the unbundling pass splits
// the offload bundles of assembler and bitcode sources per target, the host pass compiles for the
// host, one device pass per target compiles (and, in a linking run, device-links) for it, and a
// final host pass links. Per-source and per-target lists stay aligned through "EmPtY" items.
#include "pipeline/offload.h"

#include <cstring>
#include <string>

#include "cmdline/cmdline.h"
#include "cmdline/matcher.h"
#include "commands/cc1.h"
#include "commands/bundle.h"
#include "options/options.h"
#include "options/inputs.h"
#include "options/offload.h"
#include "options/target_settings.h"
#include "pipeline/link_entry.h"
#include "pipeline/pass.h"
#include "pipeline/part_names.h"
#include "support/temp.h"
#include "support/text.h"
#include "support/report.h"
#include "support/state.h"
#include "support/files.h"
#include "support/run.h"
#include "toolchain/host_tools.h"
#include "toolchain/setup.h"
#include "toolchain/llvm_triple.h"

namespace {

uint32_t target_count() { return g_offload_targets.count; }

bool is_empty_entry(const char* item) { return std::strcmp(item, k_empty_entry) == 0; }


// A device file takes part when it holds something; a run that only shows its commands made none,
// so there every file counts.
bool usable_device_file(const char* path) {
  return !hu_echo_mode_runs(g_echo_mode) || du_file_size(path) > 0;
}

// Whether the run's compiles left device code for the target of this text: a SPIR-V target's
// device outputs, which its device link takes first.
bool compiled_device_code(const char* text) {
  for (uint32_t i = 0; i + 1 < g_spirv_device_outputs.count; i += 2) {
    if (std::strcmp(g_spirv_device_outputs.items[i], text) == 0) return true;
  }
  return false;
}

// The host triple of the bundles; the unbundling pass comes before the host pass takes it.
const char* host_triple() {
  if (g_host_triple == nullptr) g_host_triple = td_target_triple(false);
  return g_host_triple;
}

// Bitcode made from the SPIR-V of target k: a non-SYCL SPIR-V target lets the converter pass
// over input it does not know.
argvec spirv_to_ir_args(uint32_t target) {
  argvec args{};
  const char* entry = g_offload_targets.items[target];
  target_triple parsed{};
  cmdl_parse_triple(du_strip_offload_prefix(entry), &parsed);
  const bool spirv = parsed.arch == TRIPLE_ARCH_KIND_SPIR || parsed.arch == TRIPLE_ARCH_KIND_SPIR64;
  if (du_offload_kind(entry) != OFFLOAD_KIND_SYCL && spirv)
    av_push(&args, "-skip-unknown-input", INPUT_KIND_DRIVER_OPTION);
  return args;
}

// The bundle type of the output entries, as the pass that recorded them left it: every later
// compile starts its own entry afresh.
int32_t s_entry_kind = UNBUNDLE_ENTRY_KIND_NONE;

void note_entry_kind() {
  if (g_unbundle_entry_kind != UNBUNDLE_ENTRY_KIND_NONE) s_entry_kind = g_unbundle_entry_kind;
}

void set_pass_state(int32_t state) {
  g_pass_state = state;
  g_naming_pass_state = state;
}

// The unbundling pass: an assembler or bitcode source splits into a host part and one part per
// target; every other source keeps the four lists aligned with "EmPtY" items.
// Pushes a source's host part and its n device parts onto a host and a device list: the names
// when given, else "EmPtY" items.
void push_parts(argvec* host, argvec* device, const argvec* names, uint32_t n) {
  for (uint32_t k = 0; k <= n; ++k) {
    argvec* list = k == 0 ? host : device;
    if (names != nullptr) {
      av_push_from(list, names, k);
    } else {
      av_push(list, k_empty_entry, INPUT_KIND_OTHER_FILE);
    }
  }
}

int unbundle_sources() {
  const uint32_t n = target_count();
  int status = 0;
  for (uint32_t s = 0; s < g_source_list.count; ++s) {
    const char* source = g_source_list.items[s];
    const uint32_t kind = g_source_list.kinds[s];
    const char* suffix = nullptr;
    int32_t type = 0;
    if (kind == INPUT_KIND_ASM) {
      suffix = g_asm_suffix;
      type = UNBUNDLE_ENTRY_KIND_ASSEMBLY;
    } else if (kind == INPUT_KIND_BITCODE) {
      suffix = ".ll";
      type = UNBUNDLE_ENTRY_KIND_LLVM_TEXT;
    } else if (kind == INPUT_KIND_DEVICE_BITCODE) {
      suffix = ".bc";
      type = UNBUNDLE_ENTRY_KIND_LLVM_BITCODE;
    }
    argvec names{};
    if (suffix != nullptr) {
      const input_kind name_kind = static_cast<input_kind>(kind);
      for (uint32_t k = 0; k <= n; ++k) av_push(&names, hu_temp_file(suffix, name_kind), name_kind);
      const int bundled = td_bundle_offload_files(host_triple(), &g_offload_targets, &names, source, type, false);
      if (bundled != 0) status = bundled;
    }
    // Both kinds' lists keep this source's place; only its own kind gets the names.
    const bool asm_source = kind == INPUT_KIND_ASM;
    push_parts(&g_unbundled_asm_host, &g_unbundled_asm_device, suffix != nullptr && asm_source ? &names : nullptr, n);
    push_parts(&g_unbundled_bc_host, &g_unbundled_bc_device, suffix != nullptr && !asm_source ? &names : nullptr, n);
    av_free(&names);
  }
  return status;
}

const char* item_or_empty(const argvec& v, uint32_t i) { return i < v.count ? v.items[i] : k_empty_entry; }

// A compile-only run after its last device pass: each output entry becomes a bundle of the
// targets' results and the host result. A target without a result is left out of that bundle.
int join_device_results() {
  const uint32_t n = target_count();
  const uint32_t entries = g_unbundle_outputs.count;
  int status = 0;
  for (uint32_t j = 0; j < entries; ++j) {
    argvec targets{};
    argvec files{};
    for (uint32_t k = 0; k < n; ++k) {
      const char* device = item_or_empty(g_device_objects, k * entries + j);
      if (is_empty_entry(device)) continue;
      av_push(&targets, g_offload_targets.items[k], INPUT_KIND_ARG);
      av_push(&files, device, INPUT_KIND_OTHER_FILE);
    }
    const char* host = item_or_empty(g_host_bundle_pairs, 2 * j + 1);
    du_check(!is_empty_entry(host));
    av_push(&files, host, INPUT_KIND_OTHER_FILE);
    const int bundled =
        td_bundle_offload_files(host_triple(), &targets, &files, g_unbundle_outputs.items[j], s_entry_kind, true);
    if (bundled != 0) status = bundled;
    av_free(&targets);
    av_free(&files);
  }
  return status;
}

// The device pass of one target.
int device_pass_step(bool* stop) {
  const uint32_t n = target_count();
  note_entry_kind();
  drv_parse_offload_target(g_offload_target_index);
  const bool links = g_last_phase >= PHASE_KIND_LINK;
  if (g_offload_target_index < n) {
    ++g_offload_target_index;
    g_host_ir_index = 0;
    if (links) return drv_device_objects();
    if (g_offload_target_index < n) {
      *stop = true;
      return 0;
    }
    g_final_pass = 1;
    return join_device_results();
  }
  if (links) return 0;
  if (g_unbundle_entry == nullptr) du_assert_failed("driver", __LINE__);
  g_final_pass = 1;
  return td_bundle_offload_files(host_triple(), &g_offload_targets, &g_device_objects, g_unbundle_entry,
                                 s_entry_kind, true);
}

}  // namespace

bool drv_is_user_object(const argvec& v, uint32_t i) {
  return v.kinds[i] == INPUT_KIND_OBJECT && av_item_flag(&v, i) != ITEM_FLAG_KIND_DRIVER_MADE;
}

void drv_parse_offload_target(uint32_t index) {
  if (index >= target_count()) return;
  const char* entry = g_offload_targets.items[index];
  cmdl_parse_triple(du_strip_offload_prefix(entry), &g_target);
  g_target.offload_kind = du_offload_kind(entry);
}

int drv_offload_pass_step(bool* stop) {
  *stop = false;
  switch (g_pass_state) {
    case PASS_STATE_KIND_UNBUNDLE:
      note_entry_kind();
      set_pass_state(PASS_STATE_KIND_HOST);
      g_offload_mode = OFFLOAD_MODE_KIND_DEVICE_OBJECTS;
      g_naming_offload_mode = OFFLOAD_MODE_KIND_DEVICE_OBJECTS;
      *stop = true;
      return unbundle_sources();
    case PASS_STATE_KIND_HOST:
      if (g_offload_target_index != 0) du_assert_failed("driver", __LINE__);
      note_entry_kind();
      set_pass_state(PASS_STATE_KIND_DEVICE);
      g_host_ir_index = 0;
      *stop = true;
      return 0;
    case PASS_STATE_KIND_DEVICE:
      return device_pass_step(stop);
    default:
      return 0;
  }
}

int drv_device_objects() {
  const uint32_t n = target_count();
  argvec inputs{};
  av_append_all(&inputs, &g_link_inputs);
  int status = 0;
  if (g_offload_target_index == 1) {
    av_free(&g_device_object_table);
    for (uint32_t i = 0; i < inputs.count; ++i) {
      if (!drv_is_user_object(inputs, i)) continue;
      const char* object = inputs.items[i];
      char* stem = drv_part_stem(object, ".o");
      argvec names{};
      for (uint32_t k = 0; k <= n; ++k) av_push(&names, hu_temp_file(stem, INPUT_KIND_OBJECT), INPUT_KIND_OBJECT);
      du_free(stem);
      // A failed step fails the pass: the object would otherwise drop out of the link unnoticed.
      const int unbundled = td_bundle_offload_files(host_triple(), &g_offload_targets, &names, object,
                                                    UNBUNDLE_ENTRY_KIND_OBJECT, false);
      if (unbundled != 0 && status == 0) status = unbundled;
      if (unbundled == 0) {
        av_push(&g_host_bundle_pairs, object, INPUT_KIND_OBJECT);
        av_push(&g_host_bundle_pairs, names.items[0], INPUT_KIND_OBJECT);
        av_set_last_flag(&g_host_bundle_pairs, ITEM_FLAG_KIND_DRIVER_MADE);
        for (uint32_t k = 1; k <= n; ++k) {
          char* bitcode = hu_temp_file(".bc", INPUT_KIND_DEVICE_BITCODE);
          argvec args = spirv_to_ir_args(k - 1);
          const int converted = hd_run_spirv_to_ir(names.items[k], INPUT_KIND_OBJECT, &args, bitcode);
          if (converted != 0 && status == 0) status = converted;
          av_free(&args);
          const char* triple = du_strip_offload_prefix(g_offload_targets.items[k - 1]);
          if (k > 1 || usable_device_file(bitcode)) {
            if (k == 1) {
              av_push(&g_link_inputs, bitcode, INPUT_KIND_OBJECT);
              av_set_last_flag(&g_link_inputs, ITEM_FLAG_KIND_DRIVER_MADE);
              ++g_device_object_count;
            }
            av_push(&g_device_object_table, triple, INPUT_KIND_ARG);
            av_push(&g_device_object_table, bitcode, INPUT_KIND_DEVICE_BITCODE);
          }
        }
      }
      av_free(&names);
      av_remove(&g_link_inputs, object);
    }
  } else if (g_offload_target_index <= n) {
    const char* triple = du_strip_offload_prefix(g_offload_targets.items[g_offload_target_index - 1]);
    for (uint32_t p = 0; p + 1 < g_device_object_table.count; p += 2) {
      const char* file = g_device_object_table.items[p + 1];
      if (std::strcmp(g_device_object_table.items[p], triple) != 0 || !usable_device_file(file)) continue;
      av_push_from(&g_link_inputs, &g_device_object_table, p + 1);
      av_set_last_flag(&g_link_inputs, ITEM_FLAG_KIND_DRIVER_MADE);
      ++g_device_object_count;
    }
    for (uint32_t i = 0; i < inputs.count; ++i) {
      if (drv_is_user_object(inputs, i)) av_remove(&g_link_inputs, inputs.items[i]);
    }
  }
  av_free(&inputs);
  return status;
}

void drv_device_link_target(device_link_context* ctx, uint32_t index) {
  ++g_offload_target_index;
  const char* triple = du_strip_offload_prefix(g_offload_targets.items[index]);
  argvec files{};
  for (uint32_t p = 0; p + 1 < g_device_object_table.count; p += 2) {
    const char* file = g_device_object_table.items[p + 1];
    if (std::strcmp(g_device_object_table.items[p], triple) != 0 || !usable_device_file(file)) continue;
    av_push_from(&files, &g_device_object_table, p + 1);
    av_set_last_flag(&files, ITEM_FLAG_KIND_DRIVER_MADE);
  }
  drv_parse_offload_target(index);
  // The sources' own device code is not in the table: a library without device parts must not
  // leave the program without it.
  if (files.count == 0 && !compiled_device_code(g_target.text)) {
    av_push(&g_device_objects, k_empty_entry, INPUT_KIND_OTHER_FILE);
    return;
  }
  argvec saved = g_link_inputs;
  g_link_inputs = argvec{};
  for (uint32_t i = 0; i < saved.count; ++i) {
    if (av_item_flag(&saved, i) != ITEM_FLAG_KIND_DRIVER_MADE)
      av_push_from(&g_link_inputs, &saved, i);
  }
  char* name = hu_temp_file(g_obj_suffix, INPUT_KIND_OTHER_FILE);
  opt_o = name;
  av_append_all(&g_link_inputs, &files);
  av_push(&ctx->outputs, name, INPUT_KIND_OBJECT);
  ctx->status = drv_link();
  av_free(&g_link_inputs);
  g_link_inputs = saved;
  av_push(&g_device_objects, name, INPUT_KIND_OTHER_FILE);
  av_free(&files);
}

int drv_link_offload_static_libs() {
  const uint32_t n = target_count();
  for (uint32_t l = 0; l < opt_foffload_static_lib.count; ++l) {
    const char* library = opt_foffload_static_lib.items[l];
    argvec names{};
    for (uint32_t k = 0; k < n; ++k) av_push(&names, hu_temp_file(".txt", INPUT_KIND_FILE_LIST), INPUT_KIND_FILE_LIST);
    // A library that cannot be taken apart would leave its device code out of the program.
    if (td_bundle_offload_files(nullptr, &g_offload_targets, &names, library, 10, false) != 0)
      du_report(DU_REPORT_EXIT, msg_id::error_running_prog, "clang-offload-bundler");
    for (uint32_t k = 0; k < n; ++k) {
      char* table = hu_temp_file(".txt", INPUT_KIND_OTHER_FILE);
      av_push(&g_static_lib_file_tables, table, INPUT_KIND_OTHER_FILE);
      argvec args = spirv_to_ir_args(k);
      hd_run_spirv_to_ir(names.items[k], INPUT_KIND_FILE_LIST, &args, table);
      av_free(&args);
      if (k > 0 || usable_device_file(table)) {
        av_push(&g_device_object_table, du_strip_offload_prefix(g_offload_targets.items[k]), INPUT_KIND_ARG);
        av_push(&g_device_object_table, table, INPUT_KIND_FILE_LIST);
        if (k == 0) ++g_device_object_count;
      }
    }
    av_free(&names);
  }
  device_link_context ctx;
  for (uint32_t k = 0; k < n; ++k) drv_device_link_target(&ctx, k);
  av_append_all(&g_link_inputs, &ctx.outputs);
  av_free(&ctx.outputs);
  return ctx.status;
}

void drv_queue_final_pass_pairs() {
  for (uint32_t i = 0; i < g_device_wrapper_objects.count; ++i) {
    av_push(&g_final_pass_pairs, k_empty_entry, INPUT_KIND_OTHER_FILE);
    av_push_from(&g_final_pass_pairs, &g_device_wrapper_objects, i);
  }
  av_append_all(&g_final_pass_pairs, &g_host_bundle_pairs);
}
