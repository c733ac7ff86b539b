// The option variables: their definitions (one per row of variables.def), the reset with the
// built-in defaults and the defaults that follow the word size and the family, and the first-row
// index of the option table that the reset builds.
#include <cstring>

#include "glob_cpu_info_drv.h"
#include "options/options.h"
#include "options/target_settings.h"
#include "support/temp.h"
#include "support/text.h"

// The macro defines each option variable with the type of its kind, and the rest puts them into
// their starting state. opt_reset_defaults prepares the CPU tables and the first-row index, clears
// each registered variable by its kind and then lays the built-in and target defaults over that.
// opt_word_size_defaults and opt_family_defaults come afterwards, because they replace values the
// reset has just written and read the word size and family it sets. A change of target kind runs
// the same sequence again, as opt_h_os_win32 shows.
#define OPT_VAR(kind, name) option_var_type_##kind name{};
#include "options/variables.def"
#undef OPT_VAR

// Indexed by the first character of an option name. 0 means that no option starts with it, which
// is why row 0 is never entered.
int32_t g_option_first_row[256];
const uint32_t g_platform_bits[10] = {0, 1, 2, 16, 32, 64, 128, 512, 8192, 32768};
// Must equal the length of g_platform_bits, as nothing ties the two together.
const int g_platform_bit_count = 10;
uint32_t g_platform_mask = 0;
char g_option_separator = 0;

// Variables from here on are defined by hand and not through variables.def, so the registry loop
// does not clear them. The three tool names are set again by set_builtin_defaults.
uint8_t g_prec_div = 255;
uint8_t g_offload_arch_given = 0;
uint8_t g_xardel_seen = 0;
uint8_t g_ipo_no_restore = 0;
char* g_objcopy_tool = nullptr;
char* g_nm_tool = nullptr;
char* g_ldd_tool = nullptr;

namespace {

// Default path of the GNU Fortran plug-in library.
constexpr const char* k_dragonegg_plugin_default = "/usr/lib/gcc/x86_64-linux-gnu/dragonegg.so";

// A target without the tool leaves the variable null instead of copying from a null pointer.
char* copy_or_null(const char* text) { return text != nullptr ? du_strdup(text) : nullptr; }

// The kind alone decides how many bytes are written, so it must match the variable's real type.
// Kinds not named here are left untouched.
void reset_by_kind(const option_var_entry& e) {
  switch (e.kind) {
    case OPTION_VAR_KIND_BOOL:
      *static_cast<uint8_t*>(e.variable) = 0;
      break;
    case OPTION_VAR_KIND_TRISTATE:
      *static_cast<uint8_t*>(e.variable) = 255;
      break;
    case OPTION_VAR_KIND_INT:
      *static_cast<int32_t*>(e.variable) = 0;
      break;
    case OPTION_VAR_KIND_STRING:
    case OPTION_VAR_KIND_CHOICE:
      // Texts of the previous pass are dropped, not freed: other lists may still point at them.
      *static_cast<char**>(e.variable) = nullptr;
      break;
    case OPTION_VAR_KIND_ARGVEC:
      // The list is set up anew, so items collected before the reset are no longer in it.
      av_init(static_cast<argvec*>(e.variable));
      break;
    default:
      break;
  }
}

void build_first_row_index() {
  std::memset(g_option_first_row, 0, sizeof(g_option_first_row));
  unsigned char previous = 0;
  // If rows 1 to 3 start with 'A' and row 4 with 'B', the entries become 1 and 4. Only a change of
  // letter is recorded, so a letter that came back later in the table would overwrite its earlier
  // entry and hide the first group.
  for (int i = 1; i < g_option_count; ++i) {
    const unsigned char c = static_cast<unsigned char>(g_option_table[i].name[0]);
    if (c != previous) {
      g_option_first_row[c] = i;
      previous = c;
    }
  }
}

// Runs after the registry loop and overrides it where 0, 255 or null is not the wanted start.
void set_builtin_defaults() {
  for (uint8_t* v : {&opt_i_fat_object, &opt_align, &opt_pe_files, &opt_use_ld, &opt_global_hoist,
                     &opt_fgnu_keywords, &opt_foperator_names, &opt_multibyte_chars,
                     &opt_debug_expr_source_pos, &opt_cfg, &g_diag_id_numbers, &opt_diag_id_numbers,
                     &opt_feliminate_unused_debug_types, &opt_opt_class_analysis,
                     &opt_diag_message_catalog, &opt_farray_notation, &opt_i_use_clang_driver,
                     &opt_i_prod, &opt_fiopenmp_offload})
    *v = 1;
  // The value is written out because a tristate variable would otherwise still hold 255 from the
  // registry loop.
  for (uint8_t* v : {&opt_ipo_obj, &opt_ipo_save, &opt_i_show_filename, &opt_pic_libkvrc,
                     &opt_nostdlib, &opt_nostartfiles, &opt_ninl_debug_info, &opt_normal_pe_files,
                     &opt_i_multisrc, &opt_advanced_optim, &g_diag_biendian_verbose,
                     &opt_fkvmf_use_tesvar})
    *v = 0;
  // 255 leaves these open, so that drv_set_if_unset can still fill them in.
  for (uint8_t* v : {&opt_msse2avx, &opt_vec, &opt_prefetch, &opt_comp_obj}) *v = 255;
  for (int32_t* v : {&opt_std, &opt_runtime_library, &opt_ipo_c, &opt_ipo_wp, &opt_ipo_jobs}) *v = 0;
  opt_x = 1;
  g_target_word_size = WORD_SIZE_KIND_64;
  g_echo_request = 2;
  // Each reset returns to the LLVM family and, above, to 64 bits. A different choice must
  // therefore be made after the reset and before the word-size and family defaults are applied.
  g_driver_family = DRIVER_FAMILY_KIND_LLVM;
  opt_fverbose_asm = 4;
  opt_device_math_lib = 7;
  opt_fsycl_device_lib = 7;
  // The link phase is the starting limit for drv_clamp_phase: a request for an earlier phase
  // lowers it, and one for a later phase leaves it at link.
  g_last_phase = PHASE_KIND_LINK;
  opt_fopenmp_target_simdlen = 16;
  // -2 keeps these apart from 0 and also from the -1 used for the next group.
  for (int32_t* v : {&opt_num_opt, &opt_num_rtn, &opt_num_obj, &opt_num_case, &opt_hotpatch}) *v = -2;
  for (int32_t* v :
       {&opt_mpad_max_prefix_size, &opt_malign_branch_boundary, &opt_ninl_max_stats, &opt_Ob,
        &opt_hlo, &opt_Wall, &opt_inl_heur, &opt_funroll_loops, &opt_from_rtn, &opt_to_rtn,
        &opt_from_obj, &opt_to_obj, &opt_par_threshold, &opt_fmax_errors, &opt_openmp_report_level,
        &opt_par_report_level, &opt_vec_report_level, &opt_ftemplate_depth, &opt_Wcontext_limit,
        &opt_abi_compat, &opt_opt_mem_bandwidth, &opt_msvc_version, &opt_par_schedule_chunk,
        &opt_hpo_reset_stacksize, &opt_opt_malloc_options, &opt_inline_factor,
        &opt_inline_min_size, &opt_inline_max_size, &opt_inline_max_total_size,
        &opt_inline_max_per_routine, &opt_inline_max_per_compile, &opt_inline_min_caller_growth,
        &opt_opt_jump_tables, &opt_opt_prefetch, &opt_opt_prefetch_distance,
        &opt_prefetch_distance_const, &opt_opt_block_factor, &opt_prof_hotness_threshold,
        &opt_vec_threshold, &opt_guide, &opt_guide_par, &opt_guide_vec, &opt_guide_data_trans,
        &opt_opt_mem_layout_trans, &opt_parallel_source_info, &opt_qopt_report,
        &opt_mpreferred_stack_boundary, &opt_mregparm_version, &opt_llvm_opt_level, &opt_fpic,
        &opt_fstandalone_debug, &opt_mdebug_line_version, &opt_gdwarf, &opt_fmessage_length,
        &opt_fnsplit, &opt_mstringop_inline_threshold, &opt_ftls_model, &opt_fconstexpr_depth,
        &opt_ftemplate_backtrace_limit, &opt_fbracket_depth, &opt_i_use_as,
        &opt_qopt_assume_no_loop_carried_dep, &opt_fsycl_device_code_split})
    *v = -1;
  opt_stack_size = -1;
  g_fp_fast_level = nullptr;
  opt_opt_report_phase = nullptr;
  opt_switch_case_threshold = nullptr;
  opt_fkvmf_use_tesvar_list = nullptr;

  // Taken from the target description, so that a reset after a change of target kind gets the
  // new target's values. It names no trace-collector configuration file.
  opt_V = g_logo_default;
  opt_m386 = g_default_processor;
  opt_regcall = g_default_call_convention;
  opt_strict_ansi = g_default_conformance;
  opt_Zp = g_default_struct_pack;
  // This is the assembler for the 32-bit case; opt_word_size_defaults replaces it when the word
  // size is 64.
  g_assembler_tool = copy_or_null(g_default_assembler);
  g_linker_tool = copy_or_null(g_default_linker);
  g_objcopy_tool = copy_or_null(g_default_objcopy);
  g_nm_tool = copy_or_null(g_default_nm);
  g_ldd_tool = copy_or_null(g_default_ldd);
  opt_trace_lib_prefix = copy_or_null(g_default_trace_lib);
  opt_temp = du_strdup(hu_temp_dir());
  opt_i_dragonegg_plugin = du_strdup(k_dragonegg_plugin_default);
}

}  // namespace

void opt_reset_defaults() {
  cpu_init_tables();
  // The family is read before set_builtin_defaults puts LLVM back, so this test sees the family in
  // force when the reset was called.
  if (g_driver_family == DRIVER_FAMILY_KIND_LLVM) cpu_build_march_map();
  // Row 1 is the first one the index covers, so an empty name there means that the table holds no
  // usable options.
  if (g_option_table[1].name[0] == '\0') du_fatal_internal(msg_id::assert_msg_format, "options", __LINE__);
  build_first_row_index();
  // The order matters: run after set_builtin_defaults, this loop would wipe the defaults of every
  // registered variable.
  for (int i = 0; i < g_option_var_count; ++i) reset_by_kind(g_option_var_registry[i]);
  set_builtin_defaults();
}

void opt_word_size_defaults() {
  if (g_target_word_size == WORD_SIZE_KIND_64) {
    opt_inline_assembly = 1;
    opt_cxxlib = CXXLIB_KIND_GNU;
    // A target without a 64-bit assembler gets null here, not the name set by the reset.
    g_assembler_tool = copy_or_null(g_default_assembler64);
    opt_opt_args_in_regs = 1;
    // This reads the family, so the family must be settled before the call.
    if (g_driver_family == DRIVER_FAMILY_KIND_CLASSIC) opt_fasynchronous_unwind_tables = 1;
  } else if (g_target_word_size == WORD_SIZE_KIND_32) {
    opt_arch_fp = 3;
  }
}

void opt_family_defaults() {
  if (g_driver_family == DRIVER_FAMILY_KIND_LLVM) {
    opt_emit_llvm = 0;
    opt_ms_memptr_rep = -1;
    opt_Bstatic = 255;
    // -1 leaves the probe size open for LLVM, while the other branch fixes it at 4096.
    opt_stack_probe_size = -1;
  } else {
    opt_stack_probe_size = 4096;
  }
}
