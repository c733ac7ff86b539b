// The optimisation level and its defaults, the unroll settings, the option conflicts, and the
// small helpers that finalisation shares with them.
#include "pipeline/opt_level_checks.h"

#include <cstring>

#include "options/cpu.h"
#include "options/options.h"
#include "pipeline/finalize.h"
#include "support/report.h"
#include "support/run.h"
#include "support/temp.h"
#include "support/text.h"
#include "toolchain/host_setup.h"
#include "toolchain/llvm_triple.h"
#include "toolchain/probes.h"
#include "toolchain/setup.h"

// Settles the optimisation level of a pass and the options that hang on it, then rejects or
// adjusts combinations that cannot stand together. The level is chosen first, from the user's
// option or from what other options imply, and its row of defaults is stored in
// g_opt_level_template. The conflict checks work on the same global option variables and either
// end the run or warn and rewrite one of them. Their order matters, because
// drv_disable_optimization clears values that later tests read. Two independent helpers filter a
// tool-option list and look for a symbol in a library.
opt_level_template g_opt_level_template;
uint8_t g_memory_opts = 0;

namespace {

constexpr int32_t k_llvm_level_o0 = 1;
constexpr int32_t k_llvm_level_os = 2;
constexpr int32_t k_mcmodel_medium = 3;
constexpr int32_t k_mcmodel_large = 4;
constexpr int32_t k_shared_korva_not_given = 0;
constexpr int32_t k_shared_korva_shared = 2;

bool windows64_kind() { return g_target_kind == TARGET_KIND_WINDOWS && opt_target_64bit(); }

// OX is left out here; the guide check tests for it separately.
bool optimizing_level() { return opt_O == OPT_LEVEL_KIND_O2 || opt_O == OPT_LEVEL_KIND_O3; }

// The defaults of an optimisation level and its LLVM level (left alone for no level).
opt_level_template level_template(int32_t level, int32_t* llvm_level) {
  // Used by O0 and O1 only; the higher levels turn builtins on for both families.
  const uint8_t builtin_low = opt_llvm_family() ? 1 : 0;
  const uint8_t sections = g_function_sections_default;
  switch (level) {
    case OPT_LEVEL_KIND_O0:
      *llvm_level = k_llvm_level_o0;
      // The values are positional and follow the field order of opt_level_template, so a field
      // added in the middle of the struct shifts every row here.
      return {0, 0, 1, 0, builtin_low, uint8_t(windows64_kind() ? 1 : 0), 0, 1, 0, 0};
    case OPT_LEVEL_KIND_OX:
      *llvm_level = 6;
      // Function sections are fixed at 0 for this level, while O1 to O3 take the default from
      // g_function_sections_default.
      return {1, 0, 255, 1, 1, 1, 0, 3, 2, 2};
    case OPT_LEVEL_KIND_O1:
      *llvm_level = 3;
      return {1, 0, 255, 1, builtin_low, 1, sections, 3, 1, 0};
    case OPT_LEVEL_KIND_O2:
      *llvm_level = 7;
      return {1, 0, 255, 1, 1, 1, sections, 3, 2, 2};
    case OPT_LEVEL_KIND_O3:
      *llvm_level = 8;
      // The last value, hlo, is 3 only for a processor code of -1 or more; below that O3 gets the
      // same 2 as O2.
      return {1, 0, 255, 1, 1, 1, sections, 3, 2, opt_selected_cpu_code() >= -1 ? 3 : 2};
    default:
      return opt_level_template{};
  }
}

// Runs only when no level was given, and the first matching case wins: implied optimisation or a
// size setting gives O2, then debugging or runtime checks give O0, and anything else gives O2. So
// debugging together with an implied optimisation still ends at O2.
void settle_level_without_o() {
  if (g_opt_implied == 1 || opt_Os != 0) {
    opt_O = OPT_LEVEL_KIND_O2;
    g_opt_level_given = g_runtime_checks == 1 ? 1 : 0;
  } else if (opt_g || g_runtime_checks) {
    opt_O = OPT_LEVEL_KIND_O0;
    if (opt_llvm_family()) {
      // Overwrites an LLVM level chosen earlier, unlike the MCU case below, which fills it only
      // while it is still -1.
      opt_llvm_opt_level = k_llvm_level_o0;
      if (opt_g) du_remark(msg_id::warn_debug_turn_off_optimization, "-", "O0");
    }
    g_opt_level_given = 1;
  } else {
    opt_O = OPT_LEVEL_KIND_O2;
    // Filling the level here keeps drv_settle_opt_level from replacing -1 with the 7 that belongs
    // to O2.
    if (td_is_mcu_target() && opt_llvm_opt_level == -1) opt_llvm_opt_level = k_llvm_level_os;
  }
}

void settle_default_code_path() {
  const bool x_set = g_cpu_x_name != nullptr && g_cpu_x_name[0] != '\0';
  const bool march_set = g_cpu_march_name != nullptr && g_cpu_march_name[0] != '\0';
  // Recorded before a default name is filled in, so the "sse2" default does not count as given.
  // The "kv32" default sets the flag itself.
  g_cpu_x_given = x_set ? 1 : 0;
  if ((opt_fast_given || opt_fast != 1) && !x_set && !march_set &&
      (!opt_llvm_family() || !td_is_softcore_target())) {
    const bool generic32 = g_target_word_size == WORD_SIZE_KIND_32 && g_cpu_generic32;
    g_cpu_x_name = du_strdup(generic32 ? "kv32" : "sse2");
    if (generic32) g_cpu_x_given = 1;
  }
}

[[noreturn]] void conflict(const char* first, const char* second) {
  du_cmdline_error(msg_id::option_conflicts_with_option, "-", first, "-", second);
}

void check_mcmodel() {
  if (!opt_target_64bit()) return;
  // With the x32 data model only the values 0 and 1 pass.
  if (g_data_model == DATA_MODEL_KIND_X32 && opt_mcmodel != 0 && opt_mcmodel != 1) {
    conflict("mcmodel", "mx32");
  }
  if (opt_mcmodel != k_mcmodel_medium && opt_mcmodel != k_mcmodel_large) return;
  // When opt_fast is 1 the message names "fast" instead of "static".
  if (opt_static == 1) conflict(opt_fast == 1 ? "fast" : "static", "mcmodel");
  // The medium and large models need the shared library setting: an unset one is switched on
  // silently, any other choice is an error.
  if (opt_shared_korva == k_shared_korva_not_given) {
    opt_shared_korva = k_shared_korva_shared;
  } else if (opt_shared_korva != k_shared_korva_shared) {
    du_cmdline_error(msg_id::option1arg_requires_option0arg, "-", "mcmodel", "=",
                     opt_mcmodel == k_mcmodel_medium ? "medium" : "large", "-", "shared-korva");
  }
}

// The conflicts of the LLVM family's own options; each ends the run.
void check_llvm_conflicts() {
  if (g_last_phase == PHASE_KIND_LINK && opt_emit_llvm == 1) {
    du_cmdline_error(msg_id::link_cannot_be_used, "-", "emit-llvm");
  }
  if (opt_fopenmp == OPENMP_KIND_NOT_GIVEN && g_offload_arch_given) {
    du_cmdline_error(msg_id::option_requires_option, "-q", "offload-arch", "-q", "openmp");
  }
  // The first error ends the run, so the order decides which pair is named: with both generate
  // options and a profile to use, this pair is the one reported.
  if (opt_fprofile_instr_generate && opt_fprofile_generate) {
    conflict("fprofile-instr-generate", "fprofile-generate");
  }
  if (opt_fprofile_generate && opt_fprofile_use != nullptr)
    conflict("fprofile-generate", "fprofile-use");
  if (opt_fprofile_instr_generate && opt_fprofile_use != nullptr) {
    conflict("fprofile-instr-generate", "fprofile-instr-use");
  }
  if (opt_fcoverage_mapping && !opt_fprofile_instr_generate) {
    du_cmdline_error(msg_id::option_requires_option, "-", "fcoverage-mapping", "-",
                     "fprofile-instr-generate");
  }
  if (opt_check_uninit && opt_static) conflict("check uninit (or all)", "static");
}

// The checks that only matter when code is generated (a phase after the syntax check).
void check_code_generation() {
  // PIC is tested first, so a run with both reasons gets one warning.
  if (g_memory_opts == 1) {
    if (opt_pic_requested == 1) {
      du_warning(msg_id::PIC_disables_memopts);
      g_memory_opts = 0;
    } else if (opt_mieee_fp == 1) {
      du_warning(msg_id::FP_prec_disables_memopts);
      g_memory_opts = 0;
    }
  }
  if (!opt_llvm_family() && g_code_output_mode != 1 &&
      (opt_use_asm || g_last_phase == PHASE_KIND_ASSEMBLY)) {
    g_code_output_mode = 1;
  }
  if (g_opt_implied == 0 && opt_fomit_frame_pointer == 1 && !windows64_kind()) {
    opt_fomit_frame_pointer = 0;
    du_warning(msg_id::disabling_opts_ignoring_frame_ptr_opt);
  }
  // Runtime checks win over implied optimisation. This follows the frame pointer test, which is
  // skipped while optimisation is implied, so the user sees one warning and not two.
  if (g_opt_implied == 1 && g_runtime_checks == 1) {
    drv_disable_optimization();
    du_warning(msg_id::disabling_opts_runtime_checks_enabled);
  }
  // Must stay below the runtime checks test, because drv_disable_optimization sets opt_Os to 0 and
  // these three then have to become -1.
  if (opt_Os == 0) opt_vec_report_level = opt_par_report_level = opt_par_runtime_control = -1;
  if (opt_fopenmp != OPENMP_KIND_STUBS && opt_fopenmp != OPENMP_KIND_ON && opt_qopenmp_lib != 0) {
    du_warning(msg_id::openmp_lib_requires_openmp, "-", "q");
  }
  // The guide needs O2, O3 or OX. At a lower level it is set to -1, the value that also keeps
  // object_name from choosing a temporary object for it.
  if (opt_guide >= 0) {
    if (opt_O == OPT_LEVEL_KIND_OX || optimizing_level()) {
      if (g_pgo_kind != PGO_KIND_NONE && g_pgo_kind != PGO_KIND_PROF_USE) {
        du_cmdline_warning(msg_id::guide_disables_profgen, "-", "-", "-");
        g_pgo_kind = PGO_KIND_NONE;
      }
    } else {
      du_cmdline_warning(msg_id::guide_requires_optimization, "-", "-");
      opt_guide = -1;
    }
  }
}

}  // namespace

void drv_settle_opt_level() {
  // An explicit O0 wins over options that imply optimisation. This runs before opt_Ob is raised to
  // 1 below, since an opt_Ob of 1 or more would itself count as a request.
  if (opt_O != OPT_LEVEL_KIND_O0 && drv_optimization_implied()) g_opt_implied = 1;
  if (opt_Ob != 0 && opt_ip_no_inlining) opt_Ob = 1;
  if (opt_O == OPT_LEVEL_KIND_NOT_GIVEN) {
    settle_level_without_o();
  } else {
    g_opt_level_given = 1;
  }
  settle_default_code_path();
  // Comes before the template is chosen, so that the stored defaults are those of O0.
  if (opt_ql && opt_O != OPT_LEVEL_KIND_O0) {
    opt_O = OPT_LEVEL_KIND_O0;
    // The "O" handler has already chosen the LLVM level; line profiling needs it off too.
    if (opt_llvm_family()) opt_llvm_opt_level = k_llvm_level_o0;
    du_warning(msg_id::lprof_disables_optimization);
  }
  // The level's value goes into a copy and is adopted only by the LLVM family when no LLVM level
  // was chosen. With O1 and -1 the result is 3; a level already set stays.
  int32_t llvm_level = opt_llvm_opt_level;
  g_opt_level_template = level_template(opt_O, &llvm_level);
  if (opt_llvm_family() && opt_llvm_opt_level == -1) opt_llvm_opt_level = llvm_level;
}

void drv_settle_unroll() {
  if (opt_llvm_family()) return;
  // A count of -2 passes this test at O2 and sets the flag, then becomes -1 at the end. A count of
  // -1 with opt_Os at 1 becomes 0, and other counts are kept.
  if (opt_funroll_loops != -1 && opt_funroll_loops != 0 && opt_O == OPT_LEVEL_KIND_O2) {
    g_unroll_at_o2 = 1;
  } else if (opt_funroll_loops == -1 && opt_Os == 1) {
    opt_funroll_loops = 0;
    return;
  }
  if (opt_funroll_loops == -2) opt_funroll_loops = -1;
}

bool drv_optimization_implied() {
  if (opt_fbuiltin == 1 || opt_Ob >= 1 || opt_ip == 1 || opt_ipo_wp != 0 || opt_vec == 1)
    return true;
  const int code = opt_selected_cpu_code();
  // Codes from 1 up and -1 imply optimisation by themselves. Code 0 needs opt_hlo or an entry in
  // g_cpu_ax_list, and codes below -1 never do.
  if (code >= 1 || code == -1) return true;
  return code == 0 && (opt_hlo > 0 || g_cpu_ax_list.count != 0);
}

// Writes the option variables directly and leaves g_opt_level_template as it was. Builtins, float
// store, frame pointer, code output mode and hlo get the same values as the O0 row of
// level_template, so change the two together.
void drv_disable_optimization() {
  if (opt_llvm_family()) {
    opt_fbuiltin = 1;
    opt_llvm_opt_level = k_llvm_level_o0;
  } else {
    opt_fbuiltin = 0;
  }
  opt_Os = 0;
  opt_O = OPT_LEVEL_KIND_O0;
  opt_Ob = 0;
  opt_funroll_loops = 0;
  g_memory_opts = 0;
  opt_ipo_wp = 0;
  opt_fomit_frame_pointer = windows64_kind() ? 1 : 0;
  opt_vec = 0;
  opt_ffloat_store = 1;
  opt_mieee_fp = 0;
  g_code_output_mode = 1;
  opt_hlo = 0;
  g_opt_implied = 0;
  opt_ffunction_sections = 0;
  av_free(&g_cpu_ax_list);
}

void drv_check_option_conflicts() {
  if (opt_llvm_family()) check_llvm_conflicts();
  if (g_last_phase > PHASE_KIND_SYNTAX_ONLY) check_code_generation();
  check_mcmodel();
  if (opt_fminshared && opt_pie_requested == 1) conflict("fminshared", "fpie");
  if (opt_fminshared && opt_pic_requested == 1) conflict("fminshared", "fpic");
  // When both options are set the remark names only "auto-ilp32", but both are cleared.
  if (opt_target_64bit() && g_data_model != DATA_MODEL_KIND_X32 && (opt_auto_ilp32 || opt_auto_p32) &&
      opt_pie_requested == 1) {
    du_cmdline_remark(msg_id::option1_no_effect_due_to_option2, "-",
                      opt_auto_ilp32 ? "auto-ilp32" : "auto-p32", "-", "fpie");
    opt_auto_ilp32 = 0;
    opt_auto_p32 = 0;
  }
}

void drv_drop_emit_llvm(argvec* list) {
  av_keep_if(list, [](const char* item) {
    // Only an item that is exactly this text is removed; one that merely contains it stays.
    if (std::strcmp(item, "-emit-llvm") != 0) return true;
    du_warning(msg_id::arg_not_supported_for_option, item, "", "pass-through");
    return false;
  });
}

// The result is an exit status and not a truth value: 0 means found, so a caller must compare with
// 0.
int drv_nm_has_symbol(const char* file, const char* symbol) {
  char* listing = hu_temp_file("nm");
  // Only definitions count: a library that merely calls the symbol does not provide it.
  argvec nm_items{};
  av_push(&nm_items, "--defined-only", INPUT_KIND_DRIVER_OPTION);
  av_push(&nm_items, file, INPUT_KIND_OTHER_FILE);
  hu_run_probe(g_nm_tool, &nm_items, listing);
  av_free(&nm_items);

  // Whole words taken as they stand: "__x" must not match "__x_local".
  argvec grep{};
  // "-F" keeps characters such as "." or "$" in the symbol from acting as a pattern, and "-e" lets
  // the symbol begin with a dash.
  for (const char* item : {"grep", "-w", "-F", "-e", symbol})
    av_push(&grep, item, INPUT_KIND_DRIVER_OPTION);
  av_push(&grep, listing, INPUT_KIND_OTHER_FILE);
  // The echo mode is global, so it is put back after the call and the change reaches this one grep
  // run only.
  const echo_mode_kind saved = g_echo_mode;
  g_echo_mode = ECHO_MODE_KIND_RUN;
  const int status =
      hu_run_tool_wait("grep", &grep, "/dev/null", "/dev/null", RUN_FLAG_ARGFILE_NONE);
  g_echo_mode = saved;
  av_free(&grep);
  return status;
}
