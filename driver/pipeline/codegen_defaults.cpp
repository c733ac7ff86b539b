// Code-generation defaults and the settings of the LLVM family's tools, two steps of option
// finalisation that run once per pass.
#include "pipeline/codegen_defaults.h"

#include <cstring>

#include "commands/assemble.h"
#include "options/cpu.h"
#include "options/offload.h"
#include "options/options.h"
#include "options/passthrough.h"
#include "options/target_settings.h"
#include "pipeline/finalize.h"
#include "pipeline/opt_level_checks.h"
#include "support/files.h"
#include "support/paths.h"
#include "support/process.h"
#include "support/report.h"
#include "support/run.h"
#include "support/state.h"
#include "support/text.h"
#include "toolchain/assembler_choice.h"
#include "toolchain/llvm_triple.h"
#include "toolchain/setup.h"

namespace {

// Bits of the precision word ("mp1"); -1 asks for every precision.
constexpr int32_t k_precise_division = 8;
constexpr int32_t k_precise_sqrt = 16;
// Codes of "ffp-exception-behavior" and its relatives.
constexpr int32_t k_fp_except_safe = 2;
// drv_settle_llvm_settings turns this code, and no other, into g_fp_strict.
constexpr int32_t k_fp_except_strict = 3;
constexpr int32_t k_fp_speculation_off = 4;
constexpr int32_t k_fuse_ld_lld = 4;
constexpr int32_t k_mfpmath_sse = 2;
constexpr int32_t k_stdlib_libcxx = 2;
constexpr int32_t k_fpic_big = 3;  // "fPIC"
constexpr int32_t k_split_per_kernel = 2;

// "mllvm" items that the LLVM tools must not see from a user.
constexpr const char* k_mllvm_denied[] = {
    "-print-after", "-print-after-all", "-print-before", "-print-before-all", "-debug-pass",
    "-help",        "-help-hidden",     "-loopopt=1",    "-loopopt=2",
};

// The link-time optimiser's level by the LLVM level (1 O0, 2 Os, 3 O1, 4 Og, 5 Ot, 6 Ox, 7 O2,
// 8 O3): its name on a GNU-style link, its letter after "lldlto=" on a Windows link.
constexpr const char* k_lto_level_names[] = {nullptr, "O0", "O2", "O1", "O1",
                                             "Ot",    "Ox", "O2", "O3"};
constexpr const char* k_lto_level_letters[] = {nullptr, "0", "s", "1", "g", "t", "x", "2", "3"};
// Nine entries, so levels 1 to 8 are valid indexes and entry 0 is a null placeholder. The letters
// table is indexed under the same bound, so both tables must grow together.
constexpr int32_t k_lto_level_count = sizeof(k_lto_level_names) / sizeof(k_lto_level_names[0]);

// The marker for "not given" differs between options, so the caller names it: 0 for opt_fp_model,
// -1 for opt_fpic.
void set_if_unset(int32_t* value, int32_t unset, int32_t replacement) {
  if (*value == unset) *value = replacement;
}

bool at_o0() { return opt_O == OPT_LEVEL_KIND_O0; }

bool optimizing_level() { return opt_O == OPT_LEVEL_KIND_O2 || opt_O == OPT_LEVEL_KIND_O3; }

// A request other than 0 or 1, such as 255 for "not given", leaves the bit as it is. With opt_mp1
// at -1, a request of 0 for bit 8 gives -9: every precision except division.
void set_precision_bit(uint8_t request, int32_t bit) {
  if (request == 0) opt_mp1 &= ~bit;
  if (request == 1) opt_mp1 |= bit;
}

// Classic family: the prefetch switch against the prefetch level and the code-path processor.
void settle_prefetch() {
  const int code = opt_cpu_code_or_zero(g_cpu_x_name);
  // Code 20 passes this test but fails the next one, so it counts as not deep. Code 21 at O3 with
  // opt_advanced_optim set to 1 counts as deep.
  const bool qualifies = opt_O == OPT_LEVEL_KIND_O3 && opt_advanced_optim == 1 && code >= 11 &&
                         code != 13 && code != 14 && code != 17 && code != 18 && code != 19;
  const bool deep = qualifies && code != 20;
  // Three cases: 0 is an explicit "off" and forces the level to 0, 1 is an explicit "on", and 255
  // means the switch was not given.
  if (opt_prefetch == 0) {
    opt_opt_prefetch = 0;
  } else if (opt_prefetch == 1) {
    // An explicit "on" replaces even a given level with 2 on a deep processor. Elsewhere a level
    // of 0 wins and turns the switch off.
    if (deep) {
      opt_opt_prefetch = 2;
    } else if (opt_opt_prefetch == 0) {
      opt_prefetch = 0;
    }
  } else if (opt_prefetch == 255) {
    // Without the switch, a positive level is kept on a deep processor and becomes -1 on others.
    // For example, level 3 at O2 ends as -1, while level 0 clears the switch on both.
    if (!deep && opt_opt_prefetch > 0) {
      opt_opt_prefetch = -1;
    } else if (opt_opt_prefetch == 0) {
      opt_prefetch = 0;
    }
  }
}

// Runs when there are offload targets. The code split default applies to every pass; the rest
// depends on the pass state, and a host pass gets nothing more.
void settle_device_pass() {
  set_if_unset(&opt_fsycl_device_code_split, -1, k_split_per_kernel);
  if (g_pass_state == PASS_STATE_KIND_DEVICE) {
    if (hu_is_spir_target()) {
      g_device_ir_compile = 1;
    } else if (g_target.arch == TRIPLE_ARCH_KIND_SOFTCORE) {
      // A library list or startup object that the user gave is left alone. The default startup
      // object also needs a known g_bsp_dir.
      if (opt_msys_lib.count == 0) av_push(&opt_msys_lib, "hal_bsp", INPUT_KIND_DRIVER_OPTION);
      if (opt_msys_crt0 == nullptr && g_bsp_dir != nullptr) {
        opt_msys_crt0 = du_path_join(g_bsp_dir, "obj/HAL/src/crt0.o");
      }
      drv_set_if_unset(&opt_msmallc, 1);
    } else {
      // Other device targets are built as shared objects, so position-independent code is the
      // default, but an explicit choice about it stands.
      opt_shared = 1;
      drv_set_if_unset(&opt_pic_requested, 1);
      set_if_unset(&opt_fpic, -1, k_fpic_big);
    }
  } else if (g_pass_state == PASS_STATE_KIND_UNBUNDLE) {
    g_device_ir_compile = 1;
  }
}

// Forced includes whose precompiled form exists are passed as precompiled headers.
void take_precompiled_includes() {
  // Returning true keeps an item in opt_include. For "a.h" with a readable "a.h.gch", the item
  // leaves this list and the ".gch" name joins opt_include_pch; the name is freed just when it is
  // not pushed.
  av_keep_if(&opt_include, [](const char* file) {
    char* pch = du_concat(file, ".gch");
    if (!hu_is_readable(pch)) {
      du_free(pch);
      return true;
    }
    av_push(&opt_include_pch, pch, INPUT_KIND_OTHER_FILE);
    return false;
  });
}

}  // namespace

// The level is settled first because at_o0() and optimizing_level() read opt_O throughout.
// Template values go in through the set-if-unset helpers, so options given explicitly win over
// them.
void drv_settle_codegen_defaults() {
  drv_settle_opt_level();
  const opt_level_template& level = g_opt_level_template;
  // This must precede precise_model below: strict ANSI with no model given selects model 1, which
  // then also turns the default of opt_ftz off.
  if (opt_strict_ansi == 1) {
    set_if_unset(&opt_fp_model_eval, 0, 6);  // source
    set_if_unset(&opt_fp_model, 0, 1);       // precise
  }
  const bool ieee_requested = opt_mieee_fp == 1;
  if (ieee_requested) {
    // Turns on all precision bits before the two single-bit requests are applied, so that an
    // explicit 0 for division or square root can still remove its own bit.
    opt_mp1 = -1;
  } else if (opt_mieee_fp == 255 && level.ieee_fp != 1) {
    opt_mieee_fp = 0;
  }
  set_precision_bit(g_prec_div, k_precise_division);
  set_precision_bit(opt_prec_sqrt, k_precise_sqrt);
  // Code 0 counts as not given. When both options are present, opt_ftrapuv takes precedence over
  // the IEEE request.
  if (opt_ffp_exception_behavior == 0) {
    if (opt_ftrapuv) {
      opt_ffp_exception_behavior = k_fp_speculation_off;
    } else if (ieee_requested) {
      opt_ffp_exception_behavior = k_fp_except_safe;
    }
  }
  const bool precise_model = opt_fp_model == 1 || opt_fp_model == 2;

  drv_set_if_unset(&opt_ffloat_store, level.float_store);
  drv_set_if_unset(&g_opt_implied, level.implied);
  drv_set_if_unset(&opt_fbuiltin, level.builtin);
  const bool leaf_frame_pointer_given = opt_momit_leaf_frame_pointer != 255;
  const bool classic = g_driver_family == DRIVER_FAMILY_KIND_CLASSIC;
  // mcount finds its caller through the frame pointer: profiling keeps it, unless the call comes
  // before the frame is made (mfentry), as gcc and clang do.
  const bool mcount_frame = !classic && opt_pg && !opt_mfentry;
  // A leaf option given in the classic family, with either value, keeps the frame pointer by
  // default just as profiling does.
  drv_set_if_unset(&opt_fomit_frame_pointer, (classic && leaf_frame_pointer_given) || mcount_frame
                                                  ? 0
                                                  : level.omit_frame_pointer);
  drv_set_if_unset(&opt_ffunction_sections, level.function_sections);

  // Read before the next line fills opt_finline; afterwards every run would look as if inlining
  // had been requested. The answer is used again for g_inline_level_given.
  const bool inline_given = opt_finline != 255 || opt_finline_functions != 255;
  drv_set_if_unset(&opt_finline, at_o0() ? 0 : 1);
  if (!inline_given) opt_finline_functions = optimizing_level() ? 1 : 0;
  if (at_o0()) drv_set_if_unset(&opt_fmerge_constants, 0);
  if (precise_model) drv_set_if_unset(&opt_ftz, 0);
  set_if_unset(&g_code_output_mode, 0, level.code_output_mode);
  set_if_unset(&opt_Os, 0, level.size_level);
  // O0 counts as a given inline level too, even when no inlining option was used.
  g_inline_level_given = opt_Ob != -1 || at_o0() || inline_given ? 1 : 0;
  drv_settle_unroll();
  set_if_unset(&opt_hlo, -1, level.hlo);
  // Inlining above level 0 or whole-program optimisation implies opt_ip. This has to be settled
  // before ip_on and the register-argument test below read it.
  if (opt_Ob > 0 || opt_ipo_wp != 0) opt_ip = 1;
  if (classic) settle_prefetch();

  if (opt_vec == 1 && optimizing_level()) {
    du_warning(msg_id::vectorization_enabled_by_default, "-", "-", "-");
  }
  if (opt_qopt_matmul == 1 && !optimizing_level()) {
    du_warning(msg_id::option_str_not_supported_less_than_O2, "-q", "opt-matmul", "-");
    opt_qopt_matmul = 0;
  }
  const bool ip_on = opt_ip == 1 || level.ip == 1;
  // The second half looks at opt_ip alone, not at the template. At O2 without profiling, a
  // non-empty g_cpu_ax_list sets the flag when just the template asks for ip, but not when opt_ip
  // is 1.
  if ((ip_on && (at_o0() || opt_pg)) || (g_cpu_ax_list.count != 0 && opt_ip != 1)) {
    opt_opt_args_in_regs = 1;
  }
  if (opt_mfpmath == k_mfpmath_sse && g_cpu_generic32 == 1) {
    du_warning(msg_id::sse_not_enabled_fpmath, "sse");
  }
  if (opt_i_fusa == 1 && opt_fkvmf_force_dynamic_target) {
    du_cmdline_warning(msg_id::option_ignored, "-", "fkvmf-force-dynamic-target");
    opt_fkvmf_force_dynamic_target = 0;
  }
  // Runs last so that the conflict check sees the settled values.
  drv_check_option_conflicts();
}

void drv_settle_llvm_settings() {
  // Items are compared as whole strings: "-loopopt=1" is dropped with a warning, while
  // "-loopopt=3" passes.
  av_keep_if(&opt_mllvm, [](const char* item) {
    for (const char* denied : k_mllvm_denied) {
      if (std::strcmp(item, denied) != 0) continue;
      du_warning(msg_id::arg_not_supported_for_option, item, "-", "mllvm");
      return false;
    }
    return true;
  });
  for (argvec* list : {&g_tool_options_cpp, &g_tool_options_frontend}) {
    if (list->count != 0) drv_drop_emit_llvm(list);
  }
  if (opt_emit_llvm == 1) {
    du_warning(msg_id::option_not_supported, "-", "emit-llvm");
    opt_emit_llvm = 0;
  }
  // Taken before the target branches below fill opt_fintegrated_as, so a default made there does
  // not look like the user's choice.
  bool assembler_chosen = opt_fintegrated_as != 255;
  drv_set_if_unset(&opt_i_tendrak, 0);

  const bool spir = hu_is_spir_target();
  // Both vectorizers are forced off here, whatever was given; exceptions and long double just get
  // a default.
  if (spir) {
    opt_fvectorize = 0;
    opt_fslp_vectorize = 0;
    drv_set_if_unset(&opt_fexceptions, 0);
    set_if_unset(&opt_long_double, 0, 1);
  }
  if (at_o0()) {
    if (g_last_phase != PHASE_KIND_ASSEMBLY && !opt_use_asm) drv_set_if_unset(&opt_mrelax_all, 1);
  } else if (opt_fomit_frame_pointer != 1) {
    drv_set_if_unset(&opt_momit_leaf_frame_pointer, 1);
  }
  // A level of 0 also keeps the link-time optimiser option further down from being added. A stack
  // alignment of zero or less becomes 4.
  if (td_is_mcu_target()) {
    set_if_unset(&opt_llvm_opt_level, -1, 0);
    if (opt_mstack_alignment <= 0) opt_mstack_alignment = 4;
    g_support_lib_allowed = 0;
    drv_set_if_unset(&opt_gcc_include_dir, 0);
    drv_set_if_unset(&opt_fintegrated_as, 0);
  }
  if (td_is_softcore_target()) {
    drv_set_if_unset(&opt_fintegrated_as, 0);
    g_support_lib_allowed = 0;
    // Makes the assembler step below treat the external assembler as a real choice, which sets
    // opt_use_asm. The MCU branch does not do this.
    assembler_chosen = true;
  }
  if (opt_stdlib == k_stdlib_libcxx) drv_set_if_unset(&opt_i_cxxsys, 0);
  const bool windows = hu_is_windows_target();
  if (windows) {
    if (g_target_word_size == WORD_SIZE_KIND_64) {
      drv_set_if_unset(&opt_pic_requested, 1);
      set_if_unset(&opt_fpic, -1, k_fpic_big);
    }
    drv_set_if_unset(&opt_fms_compatibility, 1);
    drv_set_if_unset(&opt_fuse_line_directives, 1);
  }

  if (opt_traceback == 1 || opt_fsave_optimization_record == 1) {
    // opt_g must be tested before it is set below: debug information that exists purely for
    // tracebacks is flagged and gets its own opt_fstandalone_debug value, 3, which the general
    // default of 2 then leaves alone.
    if (opt_traceback == 1 && !opt_g) {
      g_debug_for_traceback = 1;
      set_if_unset(&opt_fstandalone_debug, -1, 3);
    }
    opt_g = 1;
  }
  set_if_unset(&opt_fstandalone_debug, -1, 2);
  set_if_unset(&opt_gdwarf, -1, 3);  // DWARF version 4
  const bool ipo_before_link = opt_ipo_wp != 0 && g_last_phase < PHASE_KIND_LINK;
  // Split DWARF in a run that reaches objects selects line table version 4. If whole-program
  // optimisation stops before the link, version 2 stays.
  const bool line_tables_v4 =
      opt_gsplit_dwarf && g_last_phase >= PHASE_KIND_OBJECT && !ipo_before_link;
  set_if_unset(&opt_mdebug_line_version, -1, line_tables_v4 ? 4 : 2);
  if (opt_fmessage_length == -1)
    opt_fmessage_length = hu_stderr_not_tty() ? 0 : hu_terminal_width();

  if (windows && opt_lto_on() && g_last_phase >= PHASE_KIND_LINK && opt_fuse_ld != k_fuse_ld_lld) {
    du_report(DU_REPORT_EXIT, msg_id::option_requires_option, "-", "flto", "-", "fuse-ld=lld");
  }
  // Levels outside 1 to 8 add nothing. Level 8 gives "lldlto=3" on Windows and "O3" elsewhere;
  // level 2 gives "lldlto=s" and "O2".
  if (opt_llvm_opt_level > 0 && opt_llvm_opt_level < k_lto_level_count) {
    av_push(&g_lto_plugin_options,
            windows ? du_concat("lldlto=", k_lto_level_letters[opt_llvm_opt_level])
                    : k_lto_level_names[opt_llvm_opt_level],
            INPUT_KIND_DRIVER_OPTION);
  }
  if (optimizing_level()) drv_set_if_unset(&opt_fsycl_dead_args_optimization, 1);
  if (g_offload_targets.count != 0) {
    settle_device_pass();
  } else if (spir) {
    g_device_ir_compile = 1;
  }

  td_select_assembler(0);
  // An MCU target whose 0 came from the default above takes neither branch: opt_use_asm is left as
  // it was and no option is reported as ignored.
  if (opt_fintegrated_as == 0 && assembler_chosen) {
    opt_use_asm = 1;
  } else if (opt_fintegrated_as != 0) {
    // Only the items the integrated assembler has no spelling for are lost.
    argvec understood{};
    argvec ignored{};
    // Called for the ignored list alone; the understood options are thrown away here.
    td_push_integrated_asm_options(&understood, &ignored);
    for (uint32_t i = 0; i < ignored.count; i++) {
      du_cmdline_warning(msg_id::option_ignored, "", ignored.items[i]);
    }
    av_free(&understood);
    av_free(&ignored);
  }
  if (g_prec_div == 1) drv_set_if_unset(&opt_freciprocal_math, 0);
  take_precompiled_includes();
  if (opt_fveclib == nullptr) opt_fveclib = du_strdup("TESVAR");
  if (opt_lto_on() && !spir && opt_opt_mem_layout_trans >= 3) {
    drv_set_if_unset(&opt_fwhole_program_vtables, 1);
  }
  const int code = opt_cpu_code_or_zero(g_cpu_x_name);
  // Code 10 is enough by itself. Code 9 is not, whatever the tuning id, since that id counts just
  // when the code is -1.
  if (code > 9 || (code == -1 && g_cpu_tune_id >= 10)) g_loopopt_full = 1;
  if (opt_coverage) {
    opt_fprofile_arcs = 1;
    opt_ftest_coverage = 1;
  }
  if (opt_ffp_exception_behavior == k_fp_except_strict) g_fp_strict = 1;
}
