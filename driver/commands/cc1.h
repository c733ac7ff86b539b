// The front end's "-cc1" command of one input: its language mode, the per-input adjustments of
// the language standard, the argument list in its fixed order, the output name and the
// bookkeeping that the offload passes read.
#pragma once

#include <cstdint>
#include <optional>

#include "support/argvects.h"

// The kinds of the entry that a compile records for the offload passes (g_unbundle_entry_kind).
enum unbundle_entry_kind : int32_t {
  UNBUNDLE_ENTRY_KIND_NONE = 0,
  UNBUNDLE_ENTRY_KIND_C_PREPROCESSED = 1,
  UNBUNDLE_ENTRY_KIND_CXX_PREPROCESSED = 2,
  UNBUNDLE_ENTRY_KIND_LLVM_TEXT = 3,
  UNBUNDLE_ENTRY_KIND_LLVM_BITCODE = 4,
  UNBUNDLE_ENTRY_KIND_ASSEMBLY = 5,
  UNBUNDLE_ENTRY_KIND_OBJECT = 6,
};

// Settings put back after each build; g_saved_std is -1 while nothing is to be put back.
extern int32_t g_saved_std;
extern uint8_t g_saved_dfp;
extern uint8_t g_saved_restrict;
extern uint8_t g_saved_mcu_frtti;
extern uint8_t g_saved_mcu_fexceptions;
extern uint8_t g_saved_mcu_fuse_cxa_atexit;
extern uint8_t g_saved_mcu_nostdincxx;
extern uint8_t g_saved_aligned_allocation;
// The standard warnings come once per run.
extern uint8_t g_warned_cxx_std_for_c;
extern uint8_t g_warned_c_std_for_cxx;
extern uint8_t g_warned_std_ignored;

// The ".dwo" name of the latest split-debug compile (the classic back end sets it too).
extern char* g_split_dwarf_file;
// The assembly output name chosen for the latest compile.
extern char* g_asm_output_name;

// Set by the per-input loop: the precompiled header is built together with an object, and a
// self-check recompile is running.
extern uint8_t g_pch_with_object;
extern uint8_t g_self_check_active;
// Set by the per-input loop while it builds the "-save-temps" step that preprocesses a source for
// its compile: the step writes that compile's dependency file, named as the compile names it from
// this dependency output name (which may be null), not from the preprocessed text.
extern std::optional<const char*> g_preprocess_step_dependency;

// Offload bookkeeping that accumulates over the passes of a run. The pass reset clears
// g_host_ir_index and g_device_object_count.
extern char* g_host_ir_name;          // the latest host IR file of the unbundling pass
extern uint32_t g_host_ir_index;      // next host IR file (device pass), sources seen (host pass)
extern int32_t g_device_object_count;  // host- and device-pass compiles that recorded an output
extern char* g_unbundle_entry;         // the output entry of the current compile
extern int32_t g_unbundle_entry_kind;  // an unbundle_entry_kind
extern argvec g_unbundle_outputs;      // per unbundling-pass compile, its entry
extern argvec g_host_bundle_pairs;     // per host-pass compile: unbundled input or "EmPtY", output
extern argvec g_device_objects;        // device-pass outputs
extern argvec g_spirv_device_outputs;  // per spir device compile: the target text, its output

// Builds the front end's command for one input onto cmd (which holds the program): sets the
// C++ mode from the kind, adjusts the standard for this input, pushes every argument and puts
// the adjusted settings back. aux_name is the preprocessing output (preprocess-only path) or
// the dependency output (compile path), object_name the object wanted (null when preprocessing);
// *out_name receives the assembly output name when the compile produces one. The caller appends
// the input.
void drv_build_cc1_command(argvec* cmd, const char* source, input_kind kind, char* aux_name,
                           char* object_name, char** out_name);
// The argument list itself, in its fixed order.
void drv_cc1_args(argvec* cmd, const char* source, input_kind kind, char* aux_name,
                  char* object_name, char** out_name);
// Sets g_cxx_mode for the input about to be built: the C++ kinds always, the C kinds under the C++
// driver unless "-x c" was given, every other kind never.
void drv_set_cxx_mode_for_kind(input_kind kind);
// 0 adjusts the standard settings for the input about to be built (warning once per run about a
// standard of the other language); 1 puts them back.
void drv_cc1_std_save_restore(int restore);
// The same for the settings an MCU target or a Windows C++ compile changes.
void drv_cc1_mcu_save_restore(int restore);
// Chooses the assembly output name of a compile into *out_name (null when there is none). True
// when the compile writes assembly, whose name g_asm_output_name then holds.
bool drv_cc1_asm_output_name(const char* source, char** out_name, input_kind kind);
// The assembly listing name of a source: "Fa", a temporary, or the source's name with the
// assembly suffix in the current directory.
char* drv_asm_listing_name(const char* source);
