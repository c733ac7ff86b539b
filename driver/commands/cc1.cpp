// The front end's "-cc1" command of one input.
#include "commands/cc1.h"

#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "cmdline/matcher.h"
#include "commands/cc1_args.h"
#include "commands/fragments.h"
#include "commands/link_linux.h"
#include "options/offload.h"
#include "options/options.h"
#include "options/passthrough.h"
#include "options/target_settings.h"
#include "support/argvects.h"
#include "support/files.h"
#include "support/paths.h"
#include "support/process.h"
#include "support/report.h"
#include "support/run.h"
#include "support/state.h"
#include "support/temp.h"
#include "support/text.h"
#include "toolchain/host_setup.h"
#include "toolchain/llvm_triple.h"
#include "toolchain/output_names.h"
#include "toolchain/probes.h"
#include "toolchain/setup.h"

int32_t g_saved_std = -1;
uint8_t g_saved_dfp = 0;
uint8_t g_saved_restrict = 0;
uint8_t g_saved_mcu_frtti = 0;
uint8_t g_saved_mcu_fexceptions = 0;
uint8_t g_saved_mcu_fuse_cxa_atexit = 0;
uint8_t g_saved_mcu_nostdincxx = 0;
uint8_t g_saved_aligned_allocation = 0;
uint8_t g_warned_cxx_std_for_c = 0;
uint8_t g_warned_c_std_for_cxx = 0;
uint8_t g_warned_std_ignored = 0;
char* g_split_dwarf_file = nullptr;
char* g_asm_output_name = nullptr;
uint8_t g_pch_with_object = 0;
uint8_t g_self_check_active = 0;
std::optional<const char*> g_preprocess_step_dependency;
char* g_host_ir_name = nullptr;
uint32_t g_host_ir_index = 0;
int32_t g_device_object_count = 0;
char* g_unbundle_entry = nullptr;
int32_t g_unbundle_entry_kind = 0;
argvec g_unbundle_outputs;
argvec g_host_bundle_pairs;
argvec g_device_objects;
argvec g_spirv_device_outputs;

namespace {

constexpr input_kind k_opt = INPUT_KIND_DRIVER_OPTION;
constexpr input_kind k_file = INPUT_KIND_OTHER_FILE;

// Per-build state: the working directory read once at the start of the build.
char g_build_cwd[4096];
bool g_build_cwd_known = false;

bool offload_compile() { return g_offload_targets.count != 0; }

// The triple of the current offload target, without its "sycl-"/"openmp-" prefix.
const char* current_offload_triple() {
  if (g_offload_target_index >= g_offload_targets.count) return nullptr;
  return du_strip_offload_prefix(g_offload_targets.items[g_offload_target_index]);
}

char* number_text(long long value) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%lld", value);
  return du_strdup(buffer);
}

void push_file(argvec* cmd, const char* text) { av_push(cmd, text, k_file); }
void push_number(argvec* cmd, const char* prefix, long long value) {
  char* text = number_text(value);
  av_push_option(cmd, du_concat(prefix, text));
  du_free(text);
}
void push_mllvm(argvec* cmd, const char* value) {
  av_push_option(cmd, "-mllvm");
  av_push_option(cmd, value);
}
void push_all(argvec* cmd, const argvec* list) {
  for (uint32_t i = 0; i < list->count; ++i) av_push(cmd, list->items[i], k_opt);
}
// The value for a code 1..n from a table, null outside it.
template <size_t N>
const char* pick(const char* const (&table)[N], int32_t code) {
  return code >= 1 && static_cast<size_t>(code) <= N ? table[code - 1] : nullptr;
}

// A base name relative to the current directory of the build.
char* absolute_base(char* base) {
  if (base == nullptr || base[0] == '/' || !g_build_cwd_known) return base;
  char* joined = du_path_join(g_build_cwd, base);
  du_free(base);
  return joined;
}

// The target features and the switches that go with them.
void push_target_features(argvec* cmd) {
  argvec features{};
  if (opt_mno_sse) av_push(&features, "-sse", k_opt);
  for (uint32_t i = 0; i < opt_m.count; ++i) av_push(&features, opt_m.items[i], k_opt);
  if (opt_msoft_float == 1) av_push_option(cmd, "-no-implicit-float");
  if (td_is_mcu_target()) {
    if (opt_mmcu_387 == 0) {
      av_push_option(cmd, "-msoft-float");
      av_push_option(cmd, "-mfloat-abi");
      av_push_option(cmd, "soft");
    } else {
      av_push(&features, "+x87", k_opt);
    }
  }
  if (opt_mno_gather == 0) av_push(&features, "+prefer-no-gather", k_opt);
  if (opt_mno_scatter == 0) av_push(&features, "+prefer-no-scatter", k_opt);
  drv_push_target_features(cmd, &features);
  av_free(&features);
}

void push_debug_info(argvec* cmd, const char* source, const char* object_name) {
  static const char* const kinds[] = {"standalone", "limited", "line-tables-only"};
  if (const char* kind = pick(kinds, opt_fstandalone_debug)) drv_push_joined(cmd, "-debug-info-kind=", kind);
  if (hu_is_windows_target()) {
    av_push_option(cmd, "-gcodeview");
  } else if (!g_debug_for_traceback) {
    if (const char* v = drv_dwarf_version_text(opt_gdwarf)) drv_push_joined(cmd, "-dwarf-version=", v);
  }
  if (opt_mdebug_line_version != 0) {
    char buffer[48];
    std::snprintf(buffer, sizeof buffer, "-debug-line-version=%u", static_cast<unsigned>(opt_mdebug_line_version));
    push_mllvm(cmd, du_strdup(buffer));
  }
  if (opt_fintegrated_as == 0) av_push_option(cmd, "-fno-dwarf-directory-asm");
  if (opt_gcolumn_info == 0 || (opt_gcolumn_info == 255 && hu_is_windows_target()))
    av_push_option(cmd, "-gno-column-info");
  if (opt_gsplit_dwarf &&
      (opt_emit_llvm || (g_last_phase >= PHASE_KIND_OBJECT && (opt_ipo_wp == 0 || g_last_phase == PHASE_KIND_LINK)))) {
    // Beside the object, as gcc and clang put it; a linking run's object is a temporary, so its
    // ".dwo" is named after the source in the current directory, as clang names it there.
    const bool named_object = object_name != nullptr && g_last_phase != PHASE_KIND_LINK;
    g_split_dwarf_file = named_object ? hu_derive_name(object_name, ".dwo", true, 1)
                                      : hu_derive_name(source, ".dwo", false, 1);
    drv_push_option_value(cmd, "-split-dwarf-file", g_split_dwarf_file);
  }
}

// The coverage names; returns the IR name (null at the link phase).
char* push_coverage_names(argvec* cmd, const char* source) {
  if (g_last_phase == PHASE_KIND_LINK) return nullptr;
  const char* ir_suffix = g_last_phase == PHASE_KIND_ASSEMBLY ? ".ll" : ".bc";
  char* base;
  char* ir_name;
  // The IR of the host and device passes of an offload compile only feeds the bundle.
  if (offload_compile() && (g_pass_state == PASS_STATE_KIND_HOST || g_pass_state == PASS_STATE_KIND_DEVICE)) {
    base = du_basename_copy(source);
    ir_name = hu_temp_name(ir_suffix);
    av_push(&g_temp_files, ir_name, k_file);
  } else if (opt_Fa != nullptr && g_last_phase == PHASE_KIND_ASSEMBLY) {
    base = du_strdup(opt_Fa);
    ir_name = opt_Fa;
  } else if (opt_Fo != nullptr) {
    base = du_strdup(opt_Fo);
    ir_name = opt_Fo;
  } else {
    base = du_basename_copy(source);
    ir_name = hu_derive_name(base, ir_suffix, true, 1);
  }
  base = absolute_base(base);
  char* notes = hu_derive_name(base, ".gcno", true, 1);
  drv_push_joined(cmd, "-coverage-notes-file=", notes);
  du_free(notes);
  if (opt_fprofile_arcs) {
    char* data = hu_derive_name(base, ".gcda", true, 1);
    drv_push_joined(cmd, "-coverage-data-file=", data);
    du_free(data);
  }
  du_free(base);
  return ir_name;
}

// The host IR file of the unbundling pass and the device output of a spir device pass: the file
// the compile writes instead of its IR name.
char* record_host_ir_and_device_output(const char* source, input_kind kind, char* object_name) {
  if (!offload_compile()) return nullptr;
  if (g_pass_state == PASS_STATE_KIND_UNBUNDLE && kind != INPUT_KIND_ASM_CPP && kind != INPUT_KIND_STDIN_ASM_CPP) {
    char* name;
    if (opt_save_temps_korva == 1) {
      name = hu_derive_name(source, ".bc", false, 1);
    } else {
      name = hu_temp_name(".bc");
      av_push(&g_temp_files, name, k_file);
    }
    g_host_ir_name = du_strdup(name);
    av_push(&g_host_ir_files, name, k_file);
    if (g_echo_mode != ECHO_MODE_KIND_RUN && g_echo_mode != ECHO_MODE_KIND_ECHO_RUN &&
        g_echo_mode != ECHO_MODE_KIND_ECHO_SPLIT_RUN) {
      // A dry run creates the file so that the later steps find it; an existing one (a kept
      // temporary of an earlier run) keeps its contents, and a planted link is not followed.
      if (FILE* f = du_create_new_file(name)) std::fclose(f);
    }
    // The unbundling pass writes the host IR that the host and device passes read.
    return name;
  }
  if (g_pass_state == PASS_STATE_KIND_DEVICE && hu_is_spir_target()) {
    av_push(&g_spirv_device_outputs, g_target.text, INPUT_KIND_ARG);
    av_push(&g_spirv_device_outputs, object_name, k_file);
    return object_name;
  }
  return nullptr;
}

void push_openmp_region(argvec* cmd) {
  int32_t level = opt_fiopenmp ? 31 : 11;
  if (opt_mllvm_paropt_given) level = opt_mllvm_paropt;
  if (offload_compile() && opt_fiopenmp_offload == 1 && g_pass_state == PASS_STATE_KIND_DEVICE) {
    level |= 32;
  } else if (opt_fiopenmp_offload != 1) {
    av_push_option(cmd, "-fno-korva-openmp-offload");
    push_mllvm(cmd, "-vpo-paropt-use-offload-metadata=false");
  }
  av_push_option(cmd, "-mllvm");
  push_number(cmd, "-paropt=", level);
  av_push_option(cmd, "-fkorva-openmp-region");
}

void push_pch(argvec* cmd) {
  if (opt_pch_file != nullptr && opt_pch_file[0] != '\0') {
    drv_push_joined(cmd, "-pch-through-header=", opt_pch_file);
  } else if (opt_pch == 1 || g_pch_with_object) {
    av_push_option(cmd, "-pch-through-hdrstop-create");
  } else if (opt_pch == 2) {
    av_push_option(cmd, "-pch-through-hdrstop-use");
  } else {
    return;
  }
  if (g_pch_with_object == 1) av_push_option(cmd, "-building-pch-with-obj");
}

// The assembly suffix of the target, with its dot.
const char* asm_suffix() { return g_asm_suffix != nullptr ? g_asm_suffix : ".s"; }

// The entry of a preprocessing compile of the host pass: a copy of the name (or "-").
void set_preprocessed_entry(const char* name) {
  g_unbundle_entry = du_strdup(name);
  g_unbundle_entry_kind = g_cxx_mode ? UNBUNDLE_ENTRY_KIND_CXX_PREPROCESSED : UNBUNDLE_ENTRY_KIND_C_PREPROCESSED;
}

// "-o" and the output, and what the offload passes record of it. No output, no "-o": the front
// end would take the next item for its name.
void push_output(argvec* cmd, const char* source, input_kind kind, char* aux_name, char* object_name,
                 char** out_name, char* ir_name, char* device_output) {
  const bool offload = offload_compile();
  g_unbundle_entry = nullptr;
  g_unbundle_entry_kind = UNBUNDLE_ENTRY_KIND_NONE;
  const bool asm_cpp = kind == INPUT_KIND_ASM_CPP || kind == INPUT_KIND_STDIN_ASM_CPP;
  const char* output = nullptr;
  bool record = true;
  if (opt_pch == 1) {
    output = opt_pch_file;
    record = false;
  } else if ((!opt_emit_llvm && !g_device_ir_compile) || asm_cpp) {
    const bool host_offload = offload && g_pass_state == PASS_STATE_KIND_HOST;
    const bool offload_part = offload && (g_pass_state == PASS_STATE_KIND_HOST || g_pass_state == PASS_STATE_KIND_DEVICE);
    if (g_last_phase == PHASE_KIND_PREPROCESS_FILE) {
      output = aux_name;
      if (host_offload) set_preprocessed_entry(aux_name);
    } else if (g_last_phase == PHASE_KIND_PREPROCESS) {
      output = aux_name != nullptr ? aux_name : "-";
      if (host_offload) set_preprocessed_entry(output);
    } else if (g_last_phase == PHASE_KIND_ASSEMBLY || opt_use_asm) {
      if (asm_cpp) {
        output = *out_name != nullptr ? *out_name : aux_name != nullptr ? aux_name : "-";
      } else {
        // The listing of an offload host or device pass is its part of the bundle: the name the
        // pass chose for it. One derived from the input would land beside the user's files, named
        // after the temporary host IR or after the bundle itself.
        if (*out_name == nullptr) *out_name = offload_part ? g_asm_output_name : drv_asm_listing_name(source);
        output = *out_name;
      }
    } else if (offload_part && g_last_phase < PHASE_KIND_LINK && !asm_cpp) {
      output = hu_output_name(source, g_obj_suffix, current_offload_triple(), opt_save_temps_korva == 1,
                              g_pass_state);
    } else {
      output = asm_cpp && *out_name != nullptr ? *out_name : object_name;
    }
  } else {
    output = device_output != nullptr ? device_output : ir_name;
    if (offload) {
      if (g_pass_state == PASS_STATE_KIND_HOST) {
        if (g_last_phase == PHASE_KIND_PREPROCESS_FILE) set_preprocessed_entry(aux_name);
        if (g_last_phase == PHASE_KIND_PREPROCESS) set_preprocessed_entry(aux_name != nullptr ? aux_name : "-");
      } else if (g_pass_state == PASS_STATE_KIND_UNBUNDLE && !opt_emit_llvm) {
        if (g_last_phase == PHASE_KIND_ASSEMBLY || opt_use_asm) {
          g_unbundle_entry = du_strdup(*out_name != nullptr ? *out_name : drv_asm_listing_name(source));
          g_unbundle_entry_kind = UNBUNDLE_ENTRY_KIND_ASSEMBLY;
        } else {
          g_unbundle_entry = object_name != nullptr ? du_strdup(object_name) : nullptr;
          g_unbundle_entry_kind = UNBUNDLE_ENTRY_KIND_OBJECT;
        }
      } else if (g_pass_state == PASS_STATE_KIND_UNBUNDLE) {
        if (ir_name == nullptr) du_fatal_internal(msg_id::assert_msg_format, "driver", __LINE__);
        g_unbundle_entry = du_strdup(ir_name);
        g_unbundle_entry_kind =
            g_last_phase == PHASE_KIND_ASSEMBLY ? UNBUNDLE_ENTRY_KIND_LLVM_TEXT : UNBUNDLE_ENTRY_KIND_LLVM_BITCODE;
      } else if (g_pass_state == PASS_STATE_KIND_DEVICE && opt_emit_llvm) {
        output = hu_output_name(source, g_last_phase == PHASE_KIND_ASSEMBLY ? ".ll" : ".bc",
                                current_offload_triple(), opt_save_temps_korva == 1, g_pass_state);
      }
    }
  }
  if (offload && record) {
    if (g_pass_state == PASS_STATE_KIND_UNBUNDLE && g_unbundle_entry != nullptr) {
      av_push(&g_unbundle_outputs, g_unbundle_entry, k_file);
    } else if (g_pass_state == PASS_STATE_KIND_HOST && g_last_phase <= PHASE_KIND_PREPROCESS_FILE &&
               g_unbundle_entry != nullptr) {
      av_push(&g_unbundle_outputs, hu_derive_name(source, ".i", true, 1), k_file);
    }
  }
  if (output == nullptr || output[0] == '\0') return;
  av_push_option(cmd, "-o");
  push_file(cmd, output);
  if (!offload || !record) return;
  const bool object_instead = opt_use_asm && !opt_emit_llvm && g_last_phase >= PHASE_KIND_OBJECT;
  if (g_pass_state == PASS_STATE_KIND_HOST) {
    const char* input = k_empty_entry;
    if (g_host_ir_index != 0 && g_unbundled_inputs.count != 0 && g_host_ir_index - 1 < g_unbundled_inputs.count)
      input = g_unbundled_inputs.items[g_host_ir_index - 1];
    av_push(&g_host_bundle_pairs, input, k_file);
    av_push(&g_host_bundle_pairs, object_instead && object_name != nullptr ? object_name : output, k_file);
    ++g_device_object_count;
  } else if (g_pass_state == PASS_STATE_KIND_DEVICE) {
    // A linking device pass links what it compiled: the count tells it that there is something.
    if (g_last_phase < PHASE_KIND_LINK)
      av_push(&g_device_objects, object_instead && aux_name != nullptr ? aux_name : output, k_file);
    ++g_device_object_count;
  }
}

}  // namespace

void drv_cc1_mcu_save_restore(int restore) {
  if (restore) {
    if (td_is_mcu_target()) {
      opt_frtti = g_saved_mcu_frtti;
      opt_fexceptions = g_saved_mcu_fexceptions;
      opt_fuse_cxa_atexit = g_saved_mcu_fuse_cxa_atexit;
      opt_nostdincxx = g_saved_mcu_nostdincxx;
    }
    opt_faligned_allocation = g_saved_aligned_allocation;
    return;
  }
  if (td_is_mcu_target()) {
    g_saved_mcu_frtti = opt_frtti;
    g_saved_mcu_fexceptions = opt_fexceptions;
    g_saved_mcu_fuse_cxa_atexit = opt_fuse_cxa_atexit;
    g_saved_mcu_nostdincxx = opt_nostdincxx;
    if (g_cxx_mode) {
      if (opt_frtti == 255) opt_frtti = 0;
      if (opt_fexceptions == 255) opt_fexceptions = 0;
      if (opt_fuse_cxa_atexit == 255) opt_fuse_cxa_atexit = 0;
    }
    opt_nostdincxx = 1;
  }
  if (hu_is_windows_target() && g_cxx_mode &&
      (opt_std == STD_KIND_ANSI || opt_std == STD_KIND_CXX98 || opt_std == STD_KIND_CXX03 ||
       opt_std == STD_KIND_CXX11) &&
      opt_msvc_version > 8) {
    if (!g_warned_std_ignored) {
      g_warned_std_ignored = 1;
      const char* name = drv_std_name(opt_std);
      char* text = du_concat("std=", name != nullptr ? name : "");
      du_cmdline_warning(msg_id::option_ignored, "-", text);
      du_free(text);
    }
    opt_std = STD_KIND_NONE;
  }
  g_saved_aligned_allocation = opt_faligned_allocation;
}

void drv_cc1_std_save_restore(int restore) {
  if (restore) {
    if (g_saved_std != -1) opt_std = g_saved_std;
    opt_dfp = g_saved_dfp;
    opt_restrict = g_saved_restrict;
    drv_cc1_mcu_save_restore(1);
    return;
  }
  g_saved_std = opt_std;
  g_saved_dfp = opt_dfp;
  g_saved_restrict = opt_restrict;
  const bool checked_before = g_driver_family == DRIVER_FAMILY_KIND_LLVM && offload_compile() &&
                              g_pass_state > PASS_STATE_KIND_UNBUNDLE;
  if (!checked_before) {
    const char* spelling = opt_std_spelling != nullptr ? opt_std_spelling : "";
    if (g_cxx_mode) {
      if (drv_std_is_c(opt_std)) {
        if (!g_warned_c_std_for_cxx) {
          g_warned_c_std_for_cxx = 1;
          du_cmdline_warning(msg_id::option_invalid_for_cxx, "-", spelling);
        }
        opt_std = STD_KIND_NONE;
      }
    } else if (drv_std_is_strict_cxx(opt_std)) {
      if (!g_warned_cxx_std_for_c) {
        g_warned_cxx_std_for_c = 1;
        du_cmdline_warning(msg_id::option_invalid_for_c, "-", spelling);
      }
      opt_std = STD_KIND_NONE;
    } else if (opt_std == STD_KIND_C99 || opt_std == STD_KIND_GNU99) {
      opt_restrict = 1;
      if (opt_std == STD_KIND_C99) opt_dfp = 0;
    }
  }
  drv_cc1_mcu_save_restore(0);
}

char* drv_asm_listing_name(const char* source) {
  if (opt_Fa != nullptr) return drv_output_name(opt_Fa, source, asm_suffix(), opt_Fa_kind);
  if (g_asm_to_stdout) return hu_temp_name(asm_suffix());
  return hu_derive_name(source, asm_suffix(), false, 1);
}

bool drv_cc1_asm_output_name(const char* source, char** out_name, input_kind kind) {
  const bool asm_cpp = kind == INPUT_KIND_ASM_CPP || kind == INPUT_KIND_STDIN_ASM_CPP;
  const bool listing = g_last_phase > PHASE_KIND_SYNTAX_ONLY &&
                       (opt_ipo_c == 2 || g_last_phase == PHASE_KIND_ASSEMBLY ||
                        opt_Fa_kind != OUTPUT_NAME_KIND_NOT_GIVEN);
  if (!listing && !opt_use_asm && !g_asm_to_stdout && !asm_cpp) {
    *out_name = nullptr;
    return false;
  }
  char* name;
  if (offload_compile() && (g_pass_state == PASS_STATE_KIND_HOST || g_pass_state == PASS_STATE_KIND_DEVICE)) {
    name = hu_output_name(source, asm_suffix(), current_offload_triple(), opt_save_temps_korva == 1,
                          g_pass_state);
  } else if (opt_Fa != nullptr && listing) {
    name = drv_output_name(opt_Fa, source, asm_suffix(), opt_Fa_kind);
  } else if ((listing || opt_save_temps_korva == 1) && !g_asm_to_stdout) {
    name = hu_derive_name(source, asm_suffix(), false, 1);
  } else {
    name = hu_temp_name(asm_suffix());
  }
  if (g_self_check_active) name = hu_temp_name(asm_suffix());
  *out_name = name;
  g_asm_output_name = name;
  if (opt_ql) {
    g_asm_output_name = hu_temp_name("com");
    g_ql_output_name = g_asm_output_name;
  }
  if ((!listing || g_asm_to_stdout) && opt_save_temps_korva != 1) av_push(&g_temp_files, name, INPUT_KIND_ASM);
  if (!opt_use_asm) {
    if (!opt_ql && !g_asm_to_stdout && !asm_cpp) *out_name = nullptr;
  } else if (g_driver_family == DRIVER_FAMILY_KIND_LLVM && opt_emit_llvm) {
    *out_name = nullptr;
  }
  return true;
}

namespace {

bool device_pass() { return offload_compile() && g_pass_state == PASS_STATE_KIND_DEVICE; }

// "-triple" and the triple of the compile: on a device pass the offload target's, with the host's
// as "-aux-triple" (and no lifetime markers for a spir device).
void push_triples(argvec* cmd) {
  av_push_option(cmd, "-triple");
  if (device_pass()) {
    av_push_option(cmd, current_offload_triple());
    av_push_option(cmd, "-aux-triple");
    av_push_option(cmd, td_target_triple(true));
    if (hu_is_spir_target()) av_push_option(cmd, "-disable-lifetime-markers");
  } else {
    av_push_option(cmd, td_target_triple(false));
  }
}

// How the front end runs: comments kept, relaxed relocations, no freeing and no verifying at exit,
// and no proprietary passes for a device IR compile.
void push_front_end_switches(argvec* cmd) {
  if (opt_C) av_push_option(cmd, "-C");
  if (opt_mrelax_all == 1) av_push_option(cmd, "-mrelax-all");
  av_push_option(cmd, "-disable-free");
  av_push_option(cmd, "-disable-llvm-verifier");
  if (g_device_ir_compile == 1 &&
      !(opt_fopenmp_target_loopopt == 1 && opt_fopenmp_target_simd == 1 && hu_is_spir_target()))
    av_push_option(cmd, "-disable-korva-proprietary-opts");
}

// "-static-define", the relocation model and the position-independent code level.
void push_relocation_options(argvec* cmd) {
  if (opt_static) av_push_option(cmd, "-static-define");
  drv_push_relocation_model(cmd);
  if ((opt_pic_requested == 1 || opt_pie_requested == 1) && opt_fpic >= 2) {
    av_push_option(cmd, "-pic-level");
    av_push_option(cmd, opt_fpic == 2 || opt_fpic == 4 ? "1" : "2");
    if (opt_fpic == 4 || opt_fpic == 5) av_push_option(cmd, "-pic-is-pie");
  }
}

// The floating-point model (finite and unsafe math, contraction, signed zeros, errno, rounding,
// denormals, exceptions, x87 precision) and the switches the fixed order puts among it: emulated
// TLS, double alignment, data sections, the ML profile, inlined debug strings, traceback, structure
// packing and the size of long double.
void push_floating_point_options(argvec* cmd) {
  if (opt_femulated_tls == 1) av_push_option(cmd, "-femulated-tls");
  if (opt_ffinite_math_only == 1 || (opt_fhonor_infinities == 0 && opt_fhonor_nans == 0))
    av_push_option(cmd, "-ffinite-math-only");
  if (opt_fhonor_infinities == 0) av_push_option(cmd, "-menable-no-infs");
  if (opt_fhonor_nans == 0) av_push_option(cmd, "-menable-no-nans");
  if (opt_fmath_errno == 0 && opt_fassociative_math == 1 && opt_freciprocal_math == 1 && g_fp_signed_zeros == 0 &&
      g_fp_strict == 0)
    av_push_option(cmd, "-menable-unsafe-fp-math");
  if (opt_freciprocal_math == 1) av_push_option(cmd, "-freciprocal-math");
  if (opt_align == 0) av_push_option(cmd, "-malign-double");
  if (opt_fdata_sections == 1) av_push_option(cmd, "-fdata-sections");
  if (opt_fprofile_ml_use == 1) av_push_option(cmd, "-fprofile-ml-use");
  if (opt_fmerge_debug_strings == 0) push_mllvm(cmd, "-dwarf-inlined-strings=Enable");
  if (opt_fmerge_debug_strings == 1) push_mllvm(cmd, "-dwarf-inlined-strings=Disable");
  if (opt_traceback) av_push_option(cmd, "-traceback");
  {
    static const char* const contract[] = {"fast", "off", "on"};
    if (const char* v = pick(contract, opt_ffp_contract)) drv_push_joined(cmd, "-ffp-contract=", v);
  }
  if (g_fp_signed_zeros == 0) av_push_option(cmd, "-fno-signed-zeros");
  if (opt_fp_model == 3 && opt_freciprocal_math != 0) {
    av_push_option(cmd, "-ffast-math");
  } else if (opt_fmath_errno != 0) {
    av_push_option(cmd, "-fmath-errno");
  }
  {
    static const char* const pack[] = {"1", "2", "4", "8", "16"};
    if (const char* v = pick(pack, opt_Zp)) drv_push_joined(cmd, "-fpack-struct=", v);
  }
  if (opt_long_double == 2 && hu_is_windows_target()) {
    av_push_option(cmd, "-fkorva-long-double-size=80");
  } else {
    static const char* const sizes[] = {"64", "80", "128"};
    if (const char* v = pick(sizes, opt_long_double)) drv_push_joined(cmd, "-mlong-double-", v);
  }
  if (opt_mintrinsic_promote == 1) av_push_option(cmd, "-mintrinsic-promote");
  if (opt_fassociative_math == 1 && g_fp_signed_zeros == 0 && g_fp_strict == 0)
    av_push_option(cmd, "-mreassociate");
  if (opt_fdenormal_fp_math != nullptr) drv_push_joined(cmd, "-fdenormal-fp-math=", opt_fdenormal_fp_math);
  if (g_fp_rounding_math == 1) av_push_option(cmd, "-frounding-math");
  if (g_fp_rounding_math == 0) av_push_option(cmd, "-fno-rounding-math");
  if (opt_fdenormal_fp_math_f32 != nullptr) drv_push_joined(cmd, "-fdenormal-fp-math-f32=", opt_fdenormal_fp_math_f32);
  {
    static const char* const behavior[] = {"ignore", "maytrap", "strict"};
    if (const char* v = pick(behavior, opt_ffp_exception_behavior)) drv_push_joined(cmd, "-ffp-exception-behavior=", v);
    static const char* const precision[] = {"32", "64", "80"};
    if (const char* v = pick(precision, opt_pc)) drv_push_joined(cmd, "-mx87-precision=", v);
  }
}

// Code generation: the stack protector and probes, start-up hooks, assembly syntax, frame pointers
// and tail calls, where data go and the code model, visibility, the front end's depth limits,
// builtins and common symbols.
void push_code_generation_options(argvec* cmd) {
  if (opt_fstack_protector >= 2) {
    static const char* const levels[] = {"2", "1", "1", "2", "3"};
    if (const char* v = pick(levels, opt_fstack_protector - 1)) {
      av_push_option(cmd, "-stack-protector");
      av_push_option(cmd, v);
    }
  }
  if (opt_stack_probe_size >= 0) push_number(cmd, "-mstack-probe-size=", opt_stack_probe_size);
  if (opt_fuse_cxa_atexit == 0) av_push_option(cmd, "-fno-use-cxa-atexit");
  if (opt_fuse_init_array == 0) av_push_option(cmd, "-fno-use-init-array");
  if (opt_fverbose_asm == 0) av_push_option(cmd, "-fno-verbose-asm");
  {
    static const char* const syntax[] = {"-x86-asm-syntax=att", "-x86-asm-syntax=korva"};
    if (const char* v = pick(syntax, opt_masm)) push_mllvm(cmd, v);
  }
  if (opt_momit_leaf_frame_pointer == 1) {
    av_push_option(cmd, opt_fomit_frame_pointer == 1 ? "-mframe-pointer=none" : "-mframe-pointer=non-leaf");
  } else if (opt_fomit_frame_pointer == 0) {
    av_push_option(cmd, "-mframe-pointer=all");
  } else if (opt_fomit_frame_pointer == 1) {
    av_push_option(cmd, "-mframe-pointer=none");
  }
  if (opt_foptimize_sibling_calls == 0) av_push_option(cmd, "-mdisable-tail-calls");
  if (opt_fno_zero_initialized_in_bss == 1) av_push_option(cmd, "-mno-zero-initialized-in-bss");
  {
    static const char* const gpopt[] = {"none", "all", "data", "global", "local"};
    if (const char* v = pick(gpopt, opt_mgpopt)) {
      av_push_option(cmd, "-mgpopt");
      av_push_option(cmd, v);
    }
    static const char* const fpmath[] = {"387", "sse"};
    if (const char* v = pick(fpmath, opt_mfpmath)) {
      av_push_option(cmd, "-mfpmath");
      av_push_option(cmd, v);
    }
  }
  if (opt_mfentry) av_push_option(cmd, "-mfentry");
  {
    static const char* const models[] = {"small", "kernel", "medium", "large"};
    if (const char* v = pick(models, opt_mcmodel)) drv_push_joined(cmd, "-mcmodel=", v);
  }
  if (opt_fasm_blocks) av_push_option(cmd, "-fasm-blocks");
  if (opt_fshort_enums) av_push_option(cmd, "-fshort-enums");
  {
    static const char* const visibility[] = {"internal", "hidden", "protected", "default", "extern"};
    if (const char* v = pick(visibility, opt_fvisibility)) {
      av_push_option(cmd, "-fvisibility");
      av_push_option(cmd, v);
    }
  }
  if (opt_fconstexpr_depth >= 0) {
    av_push_option(cmd, "-fconstexpr-depth");
    av_push_option(cmd, number_text(opt_fconstexpr_depth));
  }
  if (opt_ftemplate_backtrace_limit >= 0) {
    av_push_option(cmd, "-ftemplate-backtrace-limit");
    av_push_option(cmd, number_text(opt_ftemplate_backtrace_limit));
  }
  if (opt_fbracket_depth >= 0) {
    av_push_option(cmd, "-fbracket-depth");
    av_push_option(cmd, number_text(opt_fbracket_depth));
  }
  if (opt_fbuiltin == 0) {
    av_push_option(cmd, "-fno-builtin");
  } else {
    for (uint32_t i = 0; i < opt_fno_builtin.count; ++i) drv_push_joined(cmd, "-fno-builtin-", opt_fno_builtin.items[i]);
  }
  if (opt_fcommon == 1) av_push_option(cmd, "-fcommon");
  if (opt_fcommon == 0) av_push_option(cmd, "-fno-common");
}

// "-fopenmp-targets=" with every offload triple, and what the pass adds to it: the device pass
// names the host IR file it reads, the unbundling pass stops before the optimiser, and the host
// pass counts the sources whose host IR it has passed.
void push_offload_targets(argvec* cmd, const char* source) {
  char* triples = du_strdup("-fopenmp-targets=");
  for (uint32_t i = 0; i < g_offload_targets.count; ++i) {
    if (i != 0) triples = du_str_append(triples, ",");
    triples = du_str_append(triples, du_strip_offload_prefix(g_offload_targets.items[i]));
  }
  av_push_option(cmd, triples);
  if (g_pass_state == PASS_STATE_KIND_DEVICE) {
    av_push_option(cmd, "-fopenmp-is-device");
    if (g_host_ir_index < g_host_ir_files.count) {
      av_push_option(cmd, "-fopenmp-host-ir-file-path");
      push_file(cmd, g_host_ir_files.items[g_host_ir_index]);
    }
    ++g_host_ir_index;
  } else if (g_pass_state == PASS_STATE_KIND_HOST) {
    if (g_last_phase != PHASE_KIND_DEPENDENCIES && g_last_phase != PHASE_KIND_PREPROCESS &&
        g_last_phase != PHASE_KIND_PREPROCESS_FILE) {
      for (uint32_t i = 0; i < g_host_ir_files.count; ++i)
        if (std::strcmp(g_host_ir_files.items[i], source) == 0) ++g_host_ir_index;
    }
  } else {
    av_push_option(cmd, "-disable-llvm-passes");
  }
}

// OpenMP and its SIMD mode and version, the offload targets of an offload pass, threads, control-
// flow protection and the thread-local storage model.
void push_openmp_and_offload_options(argvec* cmd, const char* source) {
  if (opt_openmp_on()) av_push_option(cmd, "-fopenmp");
  if (opt_fopenmp_simd == 1) {
    av_push_option(cmd, "-fopenmp-simd");
    if (opt_fiopenmp_simd == 1) av_push_option(cmd, "-fopenmp-late-outline");
  }
  if (opt_fopenmp_simd == 0) av_push_option(cmd, "-fno-openmp-simd");
  if (opt_fopenmp_version != 0) push_number(cmd, "-fopenmp-version=", opt_fopenmp_version);
  if (offload_compile() && g_pass_state >= PASS_STATE_KIND_UNBUNDLE && g_pass_state <= PASS_STATE_KIND_DEVICE)
    push_offload_targets(cmd, source);
  if (opt_pthread == 1) av_push_option(cmd, "-pthread");
  {
    static const char* const protection[] = {"none", "return", "branch", "return", "branch", "full", "full"};
    if (const char* v = pick(protection, opt_fcf_protection)) drv_push_joined(cmd, "-fcf-protection=", v);
    static const char* const tls[] = {"global-dynamic", "local-dynamic", "initial-exec", "local-exec"};
    if (const char* v = pick(tls, opt_ftls_model)) drv_push_joined(cmd, "-ftls-model=", v);
  }
}

// The target's processor, the linker's version (not on a device pass) and the target features.
void push_target_options(argvec* cmd) {
  td_push_target_cpu(cmd);
  if (!device_pass()) drv_push_option_value(cmd, "-target-linker-version", hu_ld_version(g_linker_tool));
  push_target_features(cmd);
}

// The debug information asked for, the debugger it is tuned for and the recorded command line.
void push_debug_options(argvec* cmd, const char* source, const char* object_name) {
  if (opt_g) push_debug_info(cmd, source, object_name);
  {
    static const char* const tuning[] = {nullptr, "gdb", "kvdb", "lldb"};
    if (const char* v = pick(tuning, opt_ggdb)) drv_push_joined(cmd, "-debugger-tuning=", v);
  }
  if (opt_grecord_gcc_switches == 1) drv_push_option_value(cmd, "-dwarf-debug-flags", g_recorded_command_line);
}

// The preprocessor's outputs beside the compile (the dependency file, the header tree, the macro
// dumps) and the macros the driver defines.
void push_preprocessor_options(argvec* cmd, const char* source, const char* aux_name) {
  drv_push_dependency_file_opts(cmd, source, g_preprocess_step_dependency.value_or(aux_name));
  if (opt_H) {
    av_push_option(cmd, "-H");
    av_push_option(cmd, "-sys-header-deps");
  }
  if (opt_dD) av_push_option(cmd, "-dD");
  if (opt_dM) av_push_option(cmd, "-dM");
  if (opt_kvlc == 1 && g_driver_family != DRIVER_FAMILY_KIND_LLVM) {
    av_split_option_words(cmd, g_compiler_macro);
    av_split_option_words(cmd, g_llvm_compiler_macro);
    av_split_option_words(cmd, g_llvm_compiler_update_macro);
  }
  drv_push_predefined_macros(cmd);
}

// The user's assertion and macros, the system root, the forced includes, the include folders and
// the macro-only includes.
void push_user_macros_and_includes(argvec* cmd, input_kind kind) {
  if (opt_A != nullptr) av_push_option(cmd, opt_A);
  push_all(cmd, &opt_D);
  drv_push_option_value(cmd, "-isysroot", opt_isysroot);
  if (!av_is_preprocessed_kind(kind) && kind != INPUT_KIND_RESERVED_28 && kind != INPUT_KIND_RESERVED_31)
    drv_push_list_option(cmd, &opt_include, "-include", true);
  drv_push_include_dirs(cmd, 1);
  drv_push_list_option(cmd, &opt_imacros, "-imacros", true);
}

// The optimisation record's file (when the report does not go to standard output), the warnings
// switched off, the compilation folder recorded in the debug information and the message width.
void push_record_and_message_options(argvec* cmd, const char* source) {
  if (opt_fsave_optimization_record && opt_qopt_report_stdout == 255) {
    char* record = hu_derive_name(opt_qopt_report_file != nullptr ? opt_qopt_report_file : source, ".opt.yaml",
                                  false, 1);
    drv_push_option_value(cmd, "-opt-record-file", record);
  }
  if (opt_Wall == 0) av_push_option(cmd, "-w");
  drv_push_option_value(cmd, "-fdebug-compilation-dir",
                       opt_fdebug_compilation_dir != nullptr ? du_strdup(opt_fdebug_compilation_dir)
                       : g_build_cwd_known                   ? du_strdup(g_build_cwd)
                                                             : nullptr);
  push_number(cmd, "-fmessage-length=", opt_fmessage_length < 0 ? 80 : opt_fmessage_length);
}

// The stack's alignment, the bit-field layout, the public standard library's visibility to
// link-time optimisation under a Windows run-time library, writable string literals and wrapping
// signed overflow.
void push_layout_and_semantics_options(argvec* cmd) {
  if (opt_mstackrealign) av_push_option(cmd, "-mstackrealign");
  if (opt_mstack_alignment >= 1) push_number(cmd, "-mstack-alignment=", opt_mstack_alignment);
  if (opt_mms_bitfields) av_push_option(cmd, "-mms-bitfields");
  if (hu_is_windows_target() && (opt_runtime_library == 2 || opt_runtime_library == 3 || opt_runtime_library == 5 ||
                                 opt_runtime_library == 6 || opt_runtime_library == 9))
    av_push_option(cmd, "-flto-visibility-public-std");
  if (opt_fwritable_strings == 1) av_push_option(cmd, "-fwritable-strings");
  if (opt_fstrict_overflow == 0) av_push_option(cmd, "-fwrapv");
}

// The OpenMP region and the code generation of a spir device (SIMD, instrumentation, 64-bit
// atomics), then legacy threadprivate variables.
void push_openmp_codegen_options(argvec* cmd) {
  const bool spir = hu_is_spir_target();
  if (opt_fiopenmp || opt_fiopenmp_simd == 1) push_openmp_region(cmd);
  if (spir && opt_fopenmp_target_simd == 1) {
    push_mllvm(cmd, "-vpo-paropt-enable-device-simd-codegen");
    push_mllvm(cmd, "-vpo-paropt-emit-spirv-builtins");
    push_mllvm(cmd, "-enable-device-simd");
    if (opt_fopenmp_target_simdlen != 0) {
      av_push_option(cmd, "-mllvm");
      push_number(cmd, "-vplan-force-vf=", opt_fopenmp_target_simdlen);
    }
  }
  if (spir && opt_fsycl_instrument_device_code != 0) av_push_option(cmd, "-fsycl-instrument-device-code");
  if (spir && opt_fopenmp_target_fast_atomics) push_mllvm(cmd, "-vpo-paropt-enable-64bit-opencl-atomics=true");
  if ((opt_fiopenmp && opt_qopenmp_threadprivate != 2) || opt_qopenmp_threadprivate == 1)
    av_push_option(cmd, "-fopenmp-threadprivate-legacy");
}

// A freestanding environment or the permission to call the support library, and the number of
// arguments passed in registers.
void push_environment_and_regparm(argvec* cmd) {
  if (opt_ffreestanding == 1) {
    av_push_option(cmd, "-ffreestanding");
  } else if (td_codegen_support_lib_allowed()) {
    av_push_option(cmd, "-fkorva-libkvrc-allowed");
  }
  if (opt_mregparm >= 1) {
    av_push_option(cmd, "-mregparm");
    av_push_option(cmd, number_text(opt_mregparm));
  }
}

// The precompiled headers to include, and on a Windows target the one to create or use.
void push_precompiled_header_options(argvec* cmd) {
  drv_push_list_option(cmd, &opt_include_pch, "-include-pch", true);
  if (hu_is_windows_target() && opt_pch != 0) push_pch(cmd);
}

// What the user passes through to the preprocessor, the front end and the optimiser.
void push_passed_through_options(argvec* cmd) {
  push_all(cmd, &g_tool_options_cpp);
  push_all(cmd, &g_tool_options_frontend);
  for (uint32_t i = 0; i < opt_mllvm.count; ++i) push_mllvm(cmd, opt_mllvm.items[i]);
}

}  // namespace

void drv_cc1_args(argvec* cmd, const char* source, input_kind kind, char* aux_name, char* object_name,
                  char** out_name) {
  g_build_cwd_known = getcwd(g_build_cwd, sizeof g_build_cwd) != nullptr;
  av_push_option(cmd, "-cc1");
  push_triples(cmd);
  hd_push_gnu_warning_options(cmd);
  if (hu_is_windows_target()) {
    drv_push_dependent_libs(cmd);
    av_push_option(cmd, "-mincremental-linker-compatible");
  }
  drv_push_cc1_action(cmd, kind);
  push_front_end_switches(cmd);
  av_push_option(cmd, "-main-file-name");
  push_file(cmd, source);
  push_relocation_options(cmd);
  drv_push_compat_options(cmd, object_name);
  push_floating_point_options(cmd);
  push_code_generation_options(cmd);
  push_openmp_and_offload_options(cmd, source);
  push_target_options(cmd);
  push_debug_options(cmd, source, object_name);
  push_preprocessor_options(cmd, source, aux_name);
  drv_push_math_attr_opts(cmd);
  if (opt_O == OPT_LEVEL_KIND_O3) push_mllvm(cmd, "-enable-gvn-hoist");
  char* ir_name = g_last_phase < PHASE_KIND_LINK ? push_coverage_names(cmd, source) : nullptr;
  if (opt_fintegrated_as == 0) av_push_option(cmd, "-no-integrated-as");
  char* device_output = record_host_ir_and_device_output(source, kind, object_name);
  push_user_macros_and_includes(cmd, kind);
  drv_push_optimization_opts(cmd, source);
  push_record_and_message_options(cmd, source);
  push_layout_and_semantics_options(cmd);
  push_openmp_codegen_options(cmd);
  push_environment_and_regparm(cmd);
  push_precompiled_header_options(cmd);
  drv_push_sanitizer_opts(cmd);
  push_passed_through_options(cmd);
  drv_cc1_asm_output_name(source, out_name, kind);
  if (!(g_last_phase == PHASE_KIND_DEPENDENCIES || (g_last_phase == PHASE_KIND_SYNTAX_ONLY && opt_pch != 1)))
    push_output(cmd, source, kind, aux_name, object_name, out_name, ir_name, device_output);
  drv_push_x_language(cmd, kind);
  drv_push_std(cmd);
}

void drv_set_cxx_mode_for_kind(input_kind kind) {
  if (av_is_c_kind(kind)) {
    g_cxx_mode = static_cast<uint8_t>(hu_driver_is_cxx() && opt_x != X_LANGUAGE_KIND_C);
  } else {
    g_cxx_mode = av_is_cxx_kind(kind) ? 1 : 0;
  }
}

void drv_build_cc1_command(argvec* cmd, const char* source, input_kind kind, char* aux_name, char* object_name,
                           char** out_name) {
  drv_set_cxx_mode_for_kind(kind);
  drv_cc1_std_save_restore(0);
  drv_cc1_args(cmd, source, kind, aux_name, object_name, out_name);
  drv_cc1_std_save_restore(1);
}
