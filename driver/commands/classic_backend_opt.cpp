// The classic back end's optimisation switches: the x87 control word, interprocedural and
// processor settings, library assumptions, frame and alias rules, inlining, OpenMP, stack
// protection, the optimisation level with the loop optimiser, and the math library.
#include "commands/classic_backend_opt.h"

#include <string>

#include "commands/classic_backend.h"
#include "commands/fragments.h"
#include "options/cpu.h"
#include "options/offload.h"
#include "options/options.h"
#include "options/pgo.h"
#include "support/argvects.h"
#include "support/report.h"
#include "support/state.h"
#include "support/text.h"
#include "toolchain/banner.h"
#include "toolchain/install_roots.h"
#include "toolchain/llvm_triple.h"
#include "toolchain/os_switches.h"

namespace {

// Turns the option globals into the optimisation part of one back-end command, appending "-m..."
// items to cmd. drv_push_be_opt_switches runs the group helpers in a fixed order, and that order
// is the order of the switches on the command line. Each helper reads globals that must already be
// settled and usually pushes nothing for an option left at its "not given" value, which is -1, 0
// or 255 depending on the option. Two steps also write shared state: settle_m386 may change
// opt_m386 and drv_push_fpsetmask_switches may change opt_rcd, so building one command can affect
// later ones.
constexpr int32_t k_rcd_truncate = 7;
// Codes compared with the selected processor to turn movbe off; the first also brings the picb
// thunk switch on 32-bit targets.
constexpr int32_t k_cpu_no_movbe_first = 13;
constexpr int32_t k_cpu_no_movbe_second = 14;
// Either code, as the selected processor or as an entry of the "ax" list, lets the zmm usage
// switch through.
constexpr int32_t k_cpu_zmm_first = 31;
constexpr int32_t k_cpu_zmm_second = 32;

// A value table by code; a code without a value gives no switch.
template <size_t N>
struct value_table {
  // Switch text up to the point where the value is joined on, so it carries its own "=" or name
  // stem.
  const char* prefix;
  // Indexed directly by the option's code, so the order of the entries matters; nullptr marks a
  // code that stays silent.
  const char* values[N];
};

// The prefix ends in the middle of a keyword: code 2 gives
// "-mGLOB_fp_speculation=GLOB_FP_SPECULATION_SAFE".
constexpr value_table<5> k_fp_speculation = {"-mGLOB_fp_speculation=GLOB_FP_SPECULATION_",
                                             {nullptr, "FAST", "SAFE", "STRICT", "OFF"}};
constexpr value_table<5> k_tls_models = {
    "-mP2OPT_linux_tls_model=", {nullptr, "global-dynamic", "local-dynamic", "initial-exec", "local-exec"}};
constexpr value_table<5> k_vector_abis = {"-mP2OPT_hpo_vec_abi=", {nullptr, "0", "1", "2", "3"}};
constexpr value_table<3> k_zmm_usages = {"-mGLOB_zmm_usage=", {nullptr, "4", "2"}};
// The values do not follow the codes: 1 gives "3", 2 gives "0" and 3 gives "4".
constexpr value_table<4> k_streaming_stores = {"-mP2OPT_vec_alignment=", {nullptr, "3", "0", "4"}};
// Several codes share a value: 2 and 4 give "0x2", 3 and 5 give "0xd", 6 and 7 give "0xf".
constexpr value_table<8> k_cet_controls = {"-mP3OPT_cet_control=",
                                           {nullptr, nullptr, "0x2", "0xd", "0x2", "0xd", "0xf", "0xf"}};
// The x87 precision digit by "pc" (32, 64, 80 bits).
constexpr const char* k_precision_digits[] = {nullptr, "0", "2", "3"};
// The stack-protector base of the check word by how the protector's runtime is linked.
constexpr int32_t k_protector_bases[] = {0, 0x1, 0x31, 0x11, 0x11};

// Looks the code up and joins the value to the table's prefix. N comes from the table, so the
// bounds check follows its size.
template <size_t N>
void push_value(argvec* cmd, const value_table<N>& table, int64_t code) {
  // The range tests must come before the lookup. A code outside the table is dropped silently,
  // just like one with a null entry, so a new option value needs a new table entry to have any
  // effect.
  if (code < 0 || code >= static_cast<int64_t>(N) || table.values[code] == nullptr) return;
  drv_push_joined(cmd, table.prefix, table.values[code]);
}

void push_decimal(argvec* cmd, const char* prefix, int32_t value) {
  drv_push_joined_number(cmd, prefix, value, "%d");
}

bool is_32bit() { return g_target_word_size == WORD_SIZE_KIND_32; }

void push_ip_switches(argvec* cmd) {
  // The profile-use switch below is reached only when opt_ip is not 1.
  if (opt_ip == 1) {
    av_push_option(cmd, "-mIPOPT_activate");
    // Minimal wins over lite. Lite needs g_ip_enabled to be off and a level other than O0;
    // otherwise activation stands alone.
    if (g_ip_off == 1) {
      av_push_option(cmd, "-mIPOPT_minimal_ip");
    } else if (!g_ip_enabled && opt_O != OPT_LEVEL_KIND_O0) {
      av_push_option(cmd, "-mIPOPT_lite");
    }
  } else if (g_pgo_kind == PGO_KIND_PROF_USE) {
    av_push_option(cmd, "-mPGOPTI_conv_icall=FALSE");
  }
}

// The processor generation the predefined macros of later inputs describe.
void settle_m386() {
  if (g_old_cpu_option) return;
  const int code = opt_selected_cpu_code();
  // Code 8 gives 5, while 0, 7 and anything from 9 up give 6. Codes 1 to 6 and negative ones leave
  // opt_m386 as it was.
  if (code == 0 || code >= 7) opt_m386 = code == 8 ? 5 : 6;
}

void push_builtin_switches(argvec* cmd) {
  // opt_fbuiltin can be 0 without the user having asked, so the stronger no_builtin switch also
  // needs g_fbuiltin_given.
  if (opt_fbuiltin == 0) {
    av_push_option(cmd, "-mGLOB_nonstandard_lib");
    if (g_fbuiltin_given) av_push_option(cmd, "-mGLOB_no_builtin");
  }
  if (opt_fbuiltin == 1 && g_fbuiltin_given) av_push_option(cmd, "-mGLOB_nonstandard_lib=FALSE");
  // Two separate tests, because a value other than 0 or 1 must push neither form.
  if (opt_ffreestanding == 1) av_push_option(cmd, "-mGLOB_freestanding=TRUE");
  if (opt_ffreestanding == 0) av_push_option(cmd, "-mGLOB_freestanding=FALSE");
  if (opt_switch_case_threshold != nullptr)
    drv_push_joined(cmd, "-mP2OPT_il0_switch_case_values_threshold=", opt_switch_case_threshold);
  // Settings under which errno is maintained when opt_fmath_errno is 255, its "not given" value.
  // An explicit 0 suppresses the switch even at O0.
  const bool errno_by_default = opt_strict_ansi == 1 || opt_strict_ansi == 3 || opt_Os == 0 ||
                                opt_O == OPT_LEVEL_KIND_O0;
  if (opt_fmath_errno == 1 || (opt_fmath_errno == 255 && errno_by_default))
    av_push_option(cmd, "-mGLOB_maintain_errno");
  // At O0 intrinsics stay out of line unless opt_fbuiltin is 1 and either it was given or a kvmf
  // attribute is set.
  if (opt_O == OPT_LEVEL_KIND_O0 &&
      (opt_fbuiltin != 1 || (!g_fbuiltin_given && opt_fkvmf_attr == nullptr)))
    av_push_option(cmd, "-mGLOB_noinline_intrinsics");
}

void push_frame_and_fp_switches(argvec* cmd) {
  // Keeping the frame pointer has two forms: 2 when leaf functions may still drop it, 1 when they
  // may not.
  if (opt_fomit_frame_pointer == 0)
    av_push_option(cmd,
                   opt_momit_leaf_frame_pointer == 1 ? "-mGLOB_use_base_pointer=2" : "-mGLOB_use_base_pointer=1");
  if (opt_mred_zone == 0) av_push_option(cmd, "-mCG_red_zone=FALSE");
  // The movbe switch is pushed either way, T or F, so the back end is not left to its own default.
  const bool no_movbe =
      opt_selected_cpu_is(k_cpu_no_movbe_first) || opt_selected_cpu_is(k_cpu_no_movbe_second);
  av_push_option(cmd, no_movbe ? "-mCG_wsr_movbe=F" : "-mCG_wsr_movbe=T");
  // Tail recursion and tail calls have separate switches, and both have to be turned off to
  // disable sibling calls.
  if (opt_foptimize_sibling_calls == 0) {
    av_push_option(cmd, "-mP2OPT_tail_recursion=FALSE");
    av_push_option(cmd, "-mCG_tail_call=FALSE");
  }
  if (is_32bit() && opt_selected_cpu_is(k_cpu_no_movbe_first))
    av_push_option(cmd, "-mCG_use_thunk_for_picb=TRUE");
  if (opt_mieee_fp == 1) av_push_option(cmd, "-mGLOB_maintain_precision");
  if (opt_ffp_exception_behavior != 0) push_value(cmd, k_fp_speculation, opt_ffp_exception_behavior);
  // The mask is printed as eight zero-padded hex digits: 5 becomes "0x00000005".
  if (opt_mp1 != 0) drv_push_joined_number(cmd, "-mGLOB_precision_mask=", opt_mp1, "0x%8.8x");
  if (opt_ffinite_math_only == 1) av_push_option(cmd, "-mGLOB_finite_math_only");
}

void push_alias_switches(argvec* cmd) {
  if (opt_alias_args == 0) av_push_option(cmd, "-mP2OPT_arguments_conflict=FALSE");
  if (opt_ansi_alias == 0) av_push_option(cmd, "-mGLOB_ansi_alias=FALSE");
  // 255, the "not given" value, counts as on, so type-based disambiguation is the default and only
  // an explicit 0 yields the FALSE form above.
  if (opt_ansi_alias == 1 || opt_ansi_alias == 255) {
    av_push_option(cmd, "-mP2OPT_subs_out_of_bound=FALSE");
    av_push_option(cmd, "-mP2OPT_disam_type_based_disam=2");
    av_push_option(cmd, "-mP2OPT_disam_assume_ansi_c");
    // The checked variant is pushed only inside this branch; it has no effect while ANSI aliasing
    // is off.
    if (opt_ansi_alias_check != 0) av_push_option(cmd, "-mP2OPT_checked_disam_ansi_alias=TRUE");
    av_push_option(cmd, "-mGLOB_ansi_alias");
  }
}

void push_stack_alignment_switches(argvec* cmd) {
  switch (opt_falign_stack) {
    case 1: av_push_option(cmd, "-mCG_default_stack_alignment=4"); break;
    // Keeps the default at 4 and adds 16-byte maintenance, whereas case 3 raises the default
    // itself to 16.
    case 2:
      av_push_option(cmd, "-mCG_maintain_16B_alignment=TRUE");
      av_push_option(cmd, "-mCG_default_stack_alignment=4");
      break;
    case 3: av_push_option(cmd, "-mCG_default_stack_alignment=16"); break;
    default: break;
  }
}

void push_parallel_switches(argvec* cmd) {
  if (opt_openmp_on()) av_push_option(cmd, "-mPAROPT_openmp=TRUE");
  // Left out only when SIMD-only OpenMP was asked for and full OpenMP is off. A compile with no
  // OpenMP at all therefore still gets the FALSE form.
  if (!(opt_fopenmp_simd == 1 && !opt_openmp_on())) av_push_option(cmd, "-mP2OPT_hpo_omp_simd_only=FALSE");
  // Zero is a real report level and is pushed; a negative level means none was chosen.
  if (opt_openmp_report_level >= 0) push_decimal(cmd, "-mPAROPT_openmp_report=", opt_openmp_report_level);
  if (opt_qopenmp_threadprivate == 2) av_push_option(cmd, "-mP2OPT_hpo_openmp_gnu=TRUE");
  if (opt_qoverride_limits) av_push_option(cmd, "-mGLOB_override_limits=TRUE");
  // An explicit request takes precedence over the thread tool mode, so the extra settings of the
  // other branch are not added to it.
  if (opt_assure_pname_given == 1) {
    av_push_option(cmd, "-mPAROPT_assure");
    if (opt_assure_pname != nullptr) drv_push_joined(cmd, "-mPAROPT_assure_prj=", opt_assure_pname);
  } else if (g_thread_tool_mode == THREAD_TOOL_MODE_KIND_ASSURE) {
    av_push_option(cmd, "-mPAROPT_assure");
    av_push_option(cmd, "-mPAROPT_assure_use_rva");
    av_push_option(cmd, "-mPAROPT_assure_after_paropt=0");
    av_push_option(cmd, "-mPAROPT_assure_kddc_calls=1");
    av_push_option(cmd, "-mPAROPT_assure_gen_tcdata=1");
  }
  if (opt_debug_parallel == 1) av_push_option(cmd, "-mP2OPT_hpo_par_instrument");
  if (opt_parallel_source_info >= 0)
    push_decimal(cmd, "-mP2OPT_hpo_emit_source_loc=", opt_parallel_source_info);
}

// The stack-security check word of "fstack-protector*", "fstack-security-check" and "check"
// keyword "stack".
int32_t stack_check_word() {
  const int32_t protector = opt_fstack_protector;
  // Base for every case outside protector values 4 to 6. With only opt_check_stack set and
  // protector 0 the result is 0x1 | 0x8 = 0x9.
  int32_t word = 0x1;
  if (protector >= 4 && protector <= 6) {
    // The kind must be settled before this point: 0 means no protector was asked for, which
    // contradicts a protector value of 4 to 6. The test also keeps the table index in range.
    if (g_stack_protector_kind <= 0 || g_stack_protector_kind > 4)
      du_fatal_internal(msg_id::assert_msg_format, "driver", __LINE__);
    word = k_protector_bases[g_stack_protector_kind];
  }
  if (opt_check_stack) word |= 0x8;
  // These bits are ORed over the base. Protector 6 with kind 2 gives 0x31 | 0x4 | 0x8 = 0x3d;
  // protector 5 with kind 1 gives 0x1 | 0x4 | 0x40 = 0x45.
  if (protector >= 2) word |= 0x4;
  if (protector == 6) word |= 0x8;
  if (protector == 5) word |= 0x40;
  return word;
}

void push_offload_switches(argvec* cmd) {
  // Every mode except host-only gets offload_mode=1, including no-offload; there the extra switch
  // narrows it to OpenMP when OpenMP is on.
  if (g_offload_mode == OFFLOAD_MODE_KIND_HOST_ONLY) {
    av_push_option(cmd, "-mGLOB_offload_mode=0");
  } else {
    av_push_option(cmd, "-mGLOB_offload_mode=1");
    if (g_offload_mode == OFFLOAD_MODE_KIND_NO_OFFLOAD && opt_openmp_on())
      av_push_option(cmd, "-mGLOB_offload_openmp_only=TRUE");
  }
  // Pushed in either mode, as long as a temporary stem exists.
  if (g_temp_stem != nullptr) drv_push_joined(cmd, "-mP2OPT_offload_unique_var_string=", g_temp_stem);
}

void push_prefetch_switches(argvec* cmd) {
  // Negative means no prefetch level was given. Levels 0 and 1 stop after the level switches, so
  // distances count only from level 2 up.
  if (opt_opt_prefetch < 0) return;
  push_decimal(cmd, "-mP2OPT_hlo_prefetch_level=", opt_opt_prefetch);
  if (opt_opt_prefetch == 0) av_push_option(cmd, "-mP2OPT_hlo_prefetch=FALSE");
  if (opt_opt_prefetch < 2) return;
  const int32_t first = opt_opt_prefetch_distance;
  const int32_t second = opt_prefetch_distance_const;
  // The first distance decides the hints: 0 turns both off, even if a second distance is set.
  // Otherwise a single non-negative distance is enough to turn both on.
  if (first == 0) {
    av_push_option(cmd, "-mP2OPT_hlo_pref_hint=0");
    av_push_option(cmd, "-mP2OPT_hlo_pref_int_hint=0");
  } else if (first >= 0 || second >= 0) {
    av_push_option(cmd, "-mP2OPT_hlo_pref_hint=1");
    av_push_option(cmd, "-mP2OPT_hlo_pref_int_hint=1");
  }
  // A distance of 0 disables issuing at that level but is still passed on. With first 0 and second
  // 64, the first level is switched off, its distance 0 is pushed, and 64 follows for the second
  // level.
  if (first >= 0) {
    if (first == 0) av_push_option(cmd, "-mP2OPT_hlo_pref_issue_first_level_prefetch=FALSE");
    push_decimal(cmd, "-mP2OPT_hlo_use_const_pref_dist=", first);
  }
  if (second >= 0) {
    if (second == 0) av_push_option(cmd, "-mP2OPT_hlo_pref_issue_second_level_prefetch=FALSE");
    push_decimal(cmd, "-mP2OPT_hlo_use_const_second_pref_dist=", second);
  }
}

// Only while optimisation is on.
void push_loop_optimiser_switches(argvec* cmd) {
  if (opt_hlo > 0) {
    push_decimal(cmd, "-mP2OPT_hlo_level=", opt_hlo);
    av_push_option(cmd, "-mP2OPT_hlo");
  }
  push_prefetch_switches(cmd);
  if (opt_prefetch == 0) av_push_option(cmd, "-mPAROPT_pf=FALSE");
  if (opt_falias == 1) {
    av_push_option(cmd, "-mP2OPT_no_alias_in_function");
    av_push_option(cmd, "-mP2OPT_no_call_ref_alias");
  }
  if (opt_par_report_level >= 0) push_decimal(cmd, "-mPAROPT_par_report=", opt_par_report_level);
  if (opt_par_runtime_control >= 0) push_decimal(cmd, "-mP2OPT_hpo_rtt_control=", opt_par_runtime_control);
  td_push_split_functions_switch(cmd);
  // Three cases: 0 disables unrolling and sets its ceiling to 0, -1 leaves the choice to the back
  // end, and another value becomes the largest factor, so 4 gives
  // "-mP2OPT_lur_max_unroll_factor=4".
  if (opt_funroll_loops == 0) {
    av_push_option(cmd, "-mP2OPT_hlo_loop_unroll=FALSE");
    av_push_option(cmd, "-mP2OPT_unroll_amount_ceiling=0");
  } else if (opt_funroll_loops != -1) {
    push_decimal(cmd, "-mP2OPT_lur_max_unroll_factor=", opt_funroll_loops);
  }
  if (g_unroll_at_o2 == 1) av_push_option(cmd, "-mP2OPT_hlo_loop_general_unroll_at_o2=TRUE");
  drv_push_vectorizer_switches(cmd);
}

void push_advice_switches(argvec* cmd) {
  // Without a general advice level the three specific ones are ignored, even if they were set.
  if (opt_guide < 0) return;
  push_decimal(cmd, "-mGLOB_tuning_advice=", opt_guide);
  if (opt_guide_vec >= 0) push_decimal(cmd, "-mP2OPT_gap_vectorizer=", opt_guide_vec);
  if (opt_guide_par >= 0) push_decimal(cmd, "-mP2OPT_gap_threadizer=", opt_guide_par);
  if (opt_guide_data_trans >= 0) push_decimal(cmd, "-mIPOPT_gap_data_trans=", opt_guide_data_trans);
}

bool zmm_processor_chosen() {
  // One match is enough: a zmm processor named only in the "ax" list counts as much as the
  // selected one.
  for (int code : {k_cpu_zmm_first, k_cpu_zmm_second})
    if (opt_selected_cpu_is(code) || opt_ax_list_has_cpu(code)) return true;
  return false;
}

}  // namespace

// Builds the whole optimisation part of one command. Conditions that depend on another option are
// mostly tested here, and the helpers handle the groups that belong together.
void drv_push_be_opt_switches(argvec* cmd) {
  drv_push_fpsetmask_switches(cmd);
  push_ip_switches(cmd);
  settle_m386();
  drv_push_uarch_tuning_switch(cmd);
  if (g_product_identity != 0)
    drv_push_joined_number(cmd, "-mGLOB_product_id_code=", static_cast<int32_t>(g_product_identity), "0x%x");
  push_builtin_switches(cmd);
  push_frame_and_fp_switches(cmd);
  drv_push_cpu_switches(cmd);
  if (opt_ffunction_sections == 1) av_push_option(cmd, "-mP2OPT_package_functions");
  if (opt_fdata_sections == 1) av_push_option(cmd, "-mP2OPT_package_data");
  td_push_read_only_strings_switch(cmd);
  // 255 means not given and leaves the back end's default; otherwise the choice is spelled out as
  // TRUE or FALSE.
  if (opt_fdelete_null_pointer_checks != 255)
    drv_push_joined(
        cmd, "-mP2OPT_bool_prop_null_checks=", opt_fdelete_null_pointer_checks == 1 ? "TRUE" : "FALSE");
  if (opt_Os == 1) av_push_option(cmd, "-mGLOB_opt_for_size=TRUE");
  if (opt_strict_ansi == 5) av_push_option(cmd, "-mP2OPT_gen_read_only_data");
  av_push_option(cmd, "-mP3OPT_use_mspp_call_convention");
  if (g_prec_div == 0) av_push_option(cmd, "-mP2OPT_fdiv_opt=1");
  // Placed after the strict-ANSI test that pushes the same switch without a value, so when both
  // apply this FALSE form comes second.
  if (opt_endian != 0) av_push_option(cmd, "-mP2OPT_gen_read_only_data=FALSE");
  if (opt_finstrument_functions == 1) av_push_option(cmd, "-mP2OPT_instr_funcs=TRUE");
  push_alias_switches(cmd);
  if (opt_fno_zero_initialized_in_bss == 1) av_push_option(cmd, "-mGLOB_no_zero_initialized_in_bss");
  // opt_mfentry is looked at only while profiling is on; alone it changes nothing.
  if (opt_pg) {
    av_push_option(cmd, "-mP3OPT_call_mcount");
    if (opt_mfentry) av_push_option(cmd, "-mP3OPT_call_fentry");
  }
  if (opt_Ob == 0) av_push_option(cmd, "-mIPOPT_ninl_limit=0");
  if (opt_opt_mem_layout_trans >= 0) push_decimal(cmd, "-mIPOPT_mem_layout_trans=", opt_opt_mem_layout_trans);
  drv_push_inline_switches(cmd);
  // All keywords travel as one item, with ';' only between entries: "a=1" and "b=2" become
  // "a=1;b=2". An empty list pushes no switch.
  if (g_codegen_options.count > 0) {
    std::string joined;
    for (uint32_t i = 0; i < g_codegen_options.count; ++i) {
      if (i > 0) joined += ';';
      joined += g_codegen_options.items[i];
    }
    drv_push_joined(cmd, "-mGLOB_default_function_attrs=", joined.c_str());
  }
  push_stack_alignment_switches(cmd);
  push_parallel_switches(cmd);
  // Protector values below 2 bring no check word unless stack checking was also asked for.
  if (opt_fstack_protector >= 2 || opt_check_stack)
    drv_push_joined_number(cmd, "-mCG_stack_security_check=", stack_check_word(), "0x%x");
  if (opt_global_hoist == 0) av_push_option(cmd, "-mP2OPT_disam_mark_extern_globals_not_load_safe");
  if (opt_ftls_model > 0) push_value(cmd, k_tls_models, opt_ftls_model);
  if (opt_fmerge_constants == 0) av_push_option(cmd, "-mP2OPT_gen_linux_const_pooling=FALSE");
  if (opt_qopt_matmul == 1) av_push_option(cmd, "-mP2OPT_hlo_matmul");
  // Value 3 lowers switches to ifs, which leaves no use for a table size limit, so
  // opt_opt_jump_tables is then ignored.
  if (opt_fjump_tables == 3) {
    av_push_option(cmd, "-mP2OPT_il0_lower_switch_to_if=TRUE");
  } else if (opt_opt_jump_tables >= 0) {
    push_decimal(cmd, "-mP2OPT_il0_switch_max_jump_table_entries=", opt_opt_jump_tables);
  }
  if (opt_farray_notation == 1) av_push_option(cmd, "-mP2OPT_il0_array_sections=TRUE");
  push_offload_switches(cmd);
  // The level is passed only if one was given, but the loop switches depend on g_opt_implied
  // alone, so they can appear without a level switch.
  if (g_opt_level_given == 1) drv_push_opt_level_switch(cmd);
  if (g_opt_implied != 0) push_loop_optimiser_switches(cmd);
  if (opt_vecabi != 0) push_value(cmd, k_vector_abis, opt_vecabi);
  push_advice_switches(cmd);
  if (opt_opt_args_in_regs == 1) {
    av_push_option(cmd, "-mIPOPT_args_in_regs=0");
    if (is_32bit()) av_push_option(cmd, "-mP3OPT_bair=0");
  }
  if (opt_i_no_mmx) av_push_option(cmd, "-mCG_allow_x87=F");
  av_push_option(cmd, "-mP2OPT_disam_assume_nonstd_intent_in=FALSE");
  if (opt_fstrict_overflow == 0) av_push_option(cmd, "-mP2OPT_strict_overflow=FALSE");
  drv_push_math_lib_switches(cmd);
  if (opt_qopt_multiple_gather_scatter_by_shuffles != 255)
    drv_push_joined(cmd, "-mGLOB_opt_g2s=", opt_qopt_multiple_gather_scatter_by_shuffles == 1 ? "1" : "0");
  // Requires that the run reaches the link, has exactly one added source, does not use opt_ipo_wp
  // and does not build a shared library.
  if (g_last_phase >= PHASE_KIND_LINK && g_added_source_count == 1 && opt_ipo_wp == 0 &&
      !opt_shared)
    av_push_option(cmd, "-mIPOPT_single_file_compile_and_link=TRUE");
  if (opt_qopt_dynamic_align == 0) av_push_option(cmd, "-mP2OPT_hpo_vec_dyn_align=FALSE");
  if (opt_qopt_report_embed == 1) av_push_option(cmd, "-mP2OPT_hlo_embed_loopinfo");
  // A usage choice without a matching processor is dropped silently. With one, code 1 gives "4"
  // and code 2 gives "2".
  if (opt_qopt_zmm_usage > 0 && zmm_processor_chosen()) push_value(cmd, k_zmm_usages, opt_qopt_zmm_usage);
  if (opt_fcf_protection >= 2) push_value(cmd, k_cet_controls, opt_fcf_protection);
  if (opt_qsimd_honor_fp_model == 1) av_push_option(cmd, "-mP2OPT_hpo_vec_honor_fp_model=TRUE");
  if (opt_qsimd_serialize_fp_reduction == 1)
    av_push_option(cmd, "-mP2OPT_hpo_vec_serialize_fp_reduction=TRUE");
}

void drv_push_fpsetmask_switches(argvec* cmd) {
  // Without a precision setting no mask is built. opt_rcd stays untouched on this path, so later
  // commands get the truncation switch too.
  if (opt_pc == 0) {
    if (opt_rcd == k_rcd_truncate) av_push_option(cmd, "-mP3OPT_fast_float_to_int");
    return;
  }
  // Guards the lookup below: entry 0 of the digit table is null and nothing lies beyond entry 3.
  if (opt_pc < 1 || opt_pc > 3) return;
  // Must be read before opt_rcd is overwritten below, or the truncation switch at the end would be
  // lost.
  const bool truncate = opt_rcd == k_rcd_truncate;
  // Once the first command has asked for truncation, later commands of the pass only get the mask.
  if (opt_rcd == 0 || truncate) opt_rcd = 1;
  // The eighth character is the digit of control-word bits 8 to 11 (precision and rounding); the
  // exception masks after it stay as they are.
  std::string mask = "0xffff137f";
  // opt_pc 1 gives "0xffff107f", 2 gives "0xffff127f", and 3 leaves the text as it is.
  mask[7] = k_precision_digits[opt_pc][0];
  drv_push_joined(cmd, "-mP1OPT_fpsetmask_arg=", mask.c_str());
  if (truncate) av_push_option(cmd, "-mP3OPT_fast_float_to_int");
}

void drv_push_uarch_tuning_switch(argvec* cmd) {
  // Pushed unconditionally, so an opt_mcpu of 0 still appears, as "0x0".
  drv_push_joined_number(cmd, "-mGLOB_uarch_tuning=", opt_mcpu, "0x%x");
}

void drv_push_cpu_switches(argvec* cmd) {
  if (g_cpu_ax_list.count > 0 && opt_O != OPT_LEVEL_KIND_O0) av_push_option(cmd, "-mIPOPT_auto_cpu_activate");
  const int code = opt_selected_cpu_code();
  // Accepts codes above 9 and also -1; other codes lose the request without a message.
  if (opt_advanced_optim && (code > 9 || code == -1)) av_push_option(cmd, "-mGLOB_advanced_optim=TRUE");
  if (opt_mno_sse) {
    av_push_option(cmd, "-mCG_allow_xmm=FALSE");
    av_push_option(cmd, "-mCG_no_any_sse=TRUE");
  }
  if (opt_mno_80387) {
    av_push_option(cmd, "-mCG_allow_x87=FALSE");
    av_push_option(cmd, "-mCG_no_any_x87=TRUE");
  }
  // Both SSE conversions are turned off together, so neither remains for x87-only arithmetic.
  if (opt_mfpmath == 1) {
    av_push_option(cmd, "-mCG_fp_to_sse=FALSE");
    av_push_option(cmd, "-mCG_fp_to_sse2=FALSE");
  }
  if (opt_i_fusa == 1) {
    av_push_option(cmd, "-mCG_sse_string_routines=0");
    av_push_option(cmd, "-mGLOB_fusa_math=TRUE");
  }
  if (opt_i_use_libkvrc == 0) av_push_option(cmd, "-mCG_no_libkvrc=TRUE");
  av_push_comma_joined(cmd, &g_cpu_feature_options, "-mGLOB_cpu_features_csv_list=");
  if (g_cpu_march_name != nullptr) drv_push_joined(cmd, "-mGLOB_cpu_march=", g_cpu_march_name);
  // A name alone is not enough: g_cpu_x_given must confirm it, unlike the march name above.
  if (g_cpu_x_name != nullptr && g_cpu_x_given == 1) drv_push_joined(cmd, "-mGLOB_cpu_x=", g_cpu_x_name);
  // The same list goes out under one of two switch names, chosen by g_ax_as_mauto_arch.
  av_push_comma_joined(cmd, &g_cpu_ax_list,
                       g_ax_as_mauto_arch ? "-mGLOB_cpu_aarch_csv_list=" : "-mGLOB_cpu_ax_csv_list=");
}

void drv_push_inline_switches(argvec* cmd) {
  // -1: no inlining level was given, and none of the settings chose one.
  if (opt_Ob < -1 || opt_Ob > 2) du_fatal_internal(msg_id::assert_msg_format, "driver", __LINE__);
  // Stack checking forces level 0 and overrides a level the user gave. Without it the level is
  // passed only when given, so -1 does not normally reach the command.
  if (opt_check_stack) {
    av_push_option(cmd, "-mIPOPT_ninl_user_level=0");
  } else if (g_inline_level_given == 1) {
    push_decimal(cmd, "-mIPOPT_ninl_user_level=", opt_Ob);
  }
  if (g_cpu_ax_list.count > 0 && opt_ip != 1) av_push_option(cmd, "-mIPOPT_align_frames=FALSE");
  if (opt_target_64bit()) av_push_option(cmd, "-mPGOPTI_value_profile_use=T");
}

void drv_push_opt_level_switch(argvec* cmd) {
  // Stands for O2 and for any level without its own case below.
  const char* level = "2";
  switch (opt_O) {
    case OPT_LEVEL_KIND_O0: level = "0"; break;
    case OPT_LEVEL_KIND_O1: level = "1"; break;
    case OPT_LEVEL_KIND_O3: level = "3"; break;
    default: break;
  }
  // Has the last word: O3 with g_opt_implied at 0 still gives "-mGLOB_opt_level=0". This matches
  // the caller, which leaves out the loop switches in the same situation.
  if (g_opt_implied == 0) level = "0";
  drv_push_joined(cmd, "-mGLOB_opt_level=", level);
}

void drv_push_vectorizer_switches(argvec* cmd) {
  // Report level 0 is pushed as a real value; only a negative one is skipped.
  if (opt_vec_report_level >= 0) push_decimal(cmd, "-mP2OPT_vec_verbose=", opt_vec_report_level);
  if (opt_vec == 0) av_push_option(cmd, "-mP2OPT_hpo_autovec=FALSE");
  if (opt_qopt_streaming_stores > 0) push_value(cmd, k_streaming_stores, opt_qopt_streaming_stores);
  // Only -1 means no threshold was given, so 0 is passed on.
  if (opt_vec_threshold != -1) push_decimal(cmd, "-mP2OPT_hpo_vec_threshold=", opt_vec_threshold);
}

void drv_push_math_lib_switches(argvec* cmd) {
  if (opt_fkvmf_attr != nullptr) {
    // An explicit request for no builtins beats the attribute, which is dropped with a warning. If
    // opt_fbuiltin is 0 for another reason, the attribute is still passed.
    if (opt_fbuiltin == 0 && g_fbuiltin_given) {
      du_warning(msg_id::option1_disables_kvmf_option, "-", "fno-builtin", "-");
    } else {
      drv_push_joined(cmd, "-mGLOB_kvmf_attr=", opt_fkvmf_attr);
    }
  }
  // The remaining settings do not depend on the attribute and are pushed even when it was dropped
  // above.
  if (opt_fkvmf_use_tesvar == 1) av_push_option(cmd, "-mGLOB_kvmf_use_tesvar");
  if (opt_fkvmf_use_tesvar_list != nullptr)
    drv_push_joined(cmd, "-mGLOB_kvmf_use_tesvar_list=", opt_fkvmf_use_tesvar_list);
  if (g_math_attr_lib != nullptr) drv_push_joined(cmd, "-mGLOB_kvmf_mapping_library=", g_math_attr_lib);
}
