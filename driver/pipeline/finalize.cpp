// Option finalisation of a pass: defaults that depend on other options and on the host toolchain,
// combinations resolved, conflicts reported, derived lists computed and the requests that need no
// compile answered, in a fixed order in which later steps see what earlier ones settled.
#include "pipeline/finalize.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "cmdline/cmdline.h"
#include "commands/assemble.h"
#include "commands/classic_backend.h"
#include "commands/classic_frontend.h"
#include "commands/fragments.h"
#include "commands/link_linux.h"
#include "glob_cpu_info_drv.h"
#include "options/cpu.h"
#include "options/inputs.h"
#include "options/offload.h"
#include "options/options.h"
#include "options/passthrough.h"
#include "options/pgo.h"
#include "options/target_settings.h"
#include "pipeline/codegen_defaults.h"
#include "pipeline/host_queries.h"
#include "pipeline/opt_level_checks.h"
#include "pipeline/outputs.h"
#include "pipeline/pass.h"
#include "support/argvects.h"
#include "support/files.h"
#include "support/messages.h"
#include "support/paths.h"
#include "support/process.h"
#include "support/report.h"
#include "support/run.h"
#include "support/signals.h"
#include "support/state.h"
#include "support/temp.h"
#include "support/text.h"
#include "toolchain/banner.h"
#include "toolchain/gcc_toolchain.h"
#include "toolchain/host_defaults.h"
#include "toolchain/host_setup.h"
#include "toolchain/llvm_triple.h"
#include "toolchain/output_names.h"
#include "toolchain/probes.h"
#include "toolchain/setup.h"
#include "toolchain/setup_after_options.h"

// Works entirely on shared option globals: one entry point resets what the previous pass left,
// then calls small steps that read and rewrite the same opt_ and g_ variables and hand almost
// nothing to each other as arguments. The order of the calls therefore carries the meaning. The
// GNU version is settled before the ABI default that compares it, guide levels before the debug
// level they imply, and code-generation defaults before the keyword list built from them. Many
// settings are tri-state, with 255 standing for not given, so a step can supply a default without
// overriding an explicit off. Some steps end the run or report a conflict instead of settling a
// value.
uint8_t g_runtime_checks = 0;
uint8_t g_ipo_forced = 0;
uint8_t g_use_asm_saved = 0;
char* g_compile_stdout = nullptr;
char* g_compile_stderr = nullptr;
char* g_self_check_stdout = nullptr;
char* g_self_check_stderr = nullptr;

namespace {

// The GNU compatibility versions the driver knows: older and newer values are clamped.
constexpr int32_t k_gcc_version_min = 320;
constexpr int32_t k_gcc_version_max = 4100;

// Anything except 255 counts as given, so an explicit 0 is told apart from an option that was left
// out.
bool given(uint8_t tristate) { return tristate != 255; }
bool ipo_on() { return opt_ipo_wp != 0; }

// A host compiler name that was given is recorded as given; otherwise the target's default is
// taken.
void settle_compiler_name(char** name, uint8_t* given_flag, const char* fallback) {
  if (*name != nullptr) {
    *given_flag = 1;
    return;
  }
  // With neither a name nor a fallback the pointer stays null.
  if (fallback != nullptr) *name = du_strdup(fallback);
}

// The driver's own switch is the inverse of the save-temps one: opt_save_temps_korva 0 gives
// g_temp_objects 1, and any other given value gives 0. The target default applies when neither was
// given. The caller folds opt_save_temps into opt_save_temps_korva beforehand, so that request is
// seen here as well.
void settle_temporaries() {
  if (opt_i_save_temps == 1) g_keep_temps = 1;
  if (g_temp_objects == 255) {
    if (opt_save_temps_korva == 255)
      g_temp_objects = g_target_temp_objects_default;
    else
      g_temp_objects = opt_save_temps_korva == 0 ? 1 : 0;
  }
}

// Values outside the versions the driver knows are clamped with a warning.
void check_gcc_version() {
  const int32_t v = opt_gcc_version;
  if (v >= k_gcc_version_min && v <= k_gcc_version_max) return;
  // A value of 300 becomes 320 and 5000 becomes 4100; both bounds are themselves accepted without
  // a warning.
  const int32_t replacement = v < k_gcc_version_min ? k_gcc_version_min : k_gcc_version_max;
  du_warning(msg_id::invalid_value_int1_for_option2_assuming_int3, v, "-", "gcc-version",
             replacement);
  opt_gcc_version = replacement;
}

// Three sources in order of priority: the freestanding level, a version that was given (0 means
// none), then the toolchain's own number. The first two are clamped to the known range, while the
// toolchain's number is taken as it comes. A freestanding run with no level and no clang
// environment keeps 0, which later steps must cope with.
void settle_gcc_version() {
  if (opt_korva_freestanding == 1 && opt_korva_freestanding_level > 0) {
    opt_gcc_version = opt_korva_freestanding_level;
    check_gcc_version();
  } else if (opt_gcc_version != 0) {
    check_gcc_version();
  } else if (!(opt_korva_freestanding == 1 && opt_use_clang_env != 1)) {
    opt_gcc_version = td_gcc_version_number();
  }
}

// "-v": the version line with the GNU compatibility version, on standard error; a run with
// nothing to compile or link ends here.
void print_verbose_version() {
  if (g_echo_request != 6) return;
  std::string text = opt_i_version != nullptr ? opt_i_version : drv_version_text();
  const char* status = drv_release_status_text();
  // The release status belongs to the driver's own version text; a text supplied through
  // opt_i_version is printed without it.
  if (opt_i_prod != 1 && opt_i_version == nullptr && status != nullptr && *status != '\0')
    text += std::string(" ") + status;
  const char* program = du_program_name() != nullptr ? du_program_name() : "";
  // The range is tested again because the version may be 0 or a toolchain number outside it; such
  // a run gets the plain line without a GNU version.
  if (opt_gcc_version >= k_gcc_version_min && opt_gcc_version <= k_gcc_version_max) {
    gcc_version_parts gnu;
    drv_decode_gcc_version(opt_gcc_version, &gnu);
    du_print_msg_stderr(msg_id::version_gcc_compat_output, program, text.c_str(), gnu.text.c_str());
  } else {
    du_print_msg_stderr(msg_id::version_output, program, text.c_str());
  }
  // Ends the whole process, so later steps of finalisation can count on there being work to do
  // after a version request.
  if (g_input_count == 0 && !g_linker_option_given) hu_exit(0);
}

void settle_static_and_shared() {
  if (td_is_embedded_target()) {
    opt_static = 1;
    if (!opt_shared) return;
    // The error is held back when there are offload targets or the pass state has reached 4.
    if (g_offload_targets.count == 0 && g_pass_state < 4)
      du_cmdline_error(msg_id::option_not_supported, "-", "shared");
  }
  // When both are set the shared request wins: static is dropped and the position-independent
  // library is chosen, just as for shared alone.
  if (opt_static && opt_shared) {
    opt_static = 0;
    opt_pic_libkvrc = 1;
  } else if (opt_shared) {
    opt_pic_libkvrc = 1;
  }
}

// Levels 1 and 2 are tested first, so a guide request or a line-tables option does not reduce them
// to line tables. Otherwise levels 3 and 5, the line-tables option and any guide level from 0 up
// give line tables only. opt_guide has to be final by now, which is why drv_settle_guide_levels
// runs before this.
void settle_debug_level() {
  if (opt_debug_level == 1 || opt_debug_level == 2) {
    opt_g = 1;
  } else if (opt_debug_level == 3 || opt_debug_level == 5 || opt_gline_tables_only || opt_guide >= 0) {
    g_line_tables_only = 1;
    opt_fstandalone_debug = 3;
    opt_g = 1;
  }
  // A g_debug_inline_info of 0 is an explicit off and stays; any other value becomes 1.
  if ((opt_guide >= 0 || (opt_g && opt_O >= OPT_LEVEL_KIND_O2)) && g_debug_inline_info != 0)
    g_debug_inline_info = 1;
}

void settle_language_mode() {
  if (opt_K) {
    g_source_language = 2;
    g_cxx_seen = 1;
    g_cxx_mode = 1;
  } else {
    // Language 8 is language 2 with opt_EH_externc switched on, so it is rewritten here and later
    // code meets just the one value. An undetermined language, 0, becomes 1.
    if (g_source_language == 8) {
      g_source_language = 2;
      opt_EH_externc = 1;
    } else if (g_source_language == 0) {
      g_source_language = 1;
    }
    // Tested after the rewriting above, so the target's default does not reach language 2.
    if (opt_EH_externc == 255 && g_source_language != 2) opt_EH_externc = g_externc_nounwind_default;
  }
  // Turns C++ mode on but leaves g_source_language alone, unlike opt_K.
  if (opt_Kcxx == 2) {
    g_cxx_seen = 1;
    g_cxx_mode = 1;
  }
}

void push_front(argvec* list, const std::string& item) {
  // The string is duplicated because callers pass temporaries, which are gone once the call
  // returns while the list still holds the pointer.
  av_prepend(list, du_strdup(item.c_str()), INPUT_KIND_ARG);
}

void settle_diagnostics() {
  // A level such as 2 folds to 1 and takes the security warnings with it unless those were
  // switched off.
  if (opt_Wformat > 1) {
    if (opt_Wformat != 0) opt_Wformat = 1;
    if (opt_Wformat_security != 0) opt_Wformat_security = 1;
  }
  if (opt_Werror || opt_Werror_all) {
    av_push(&opt_diag_error, "warn", INPUT_KIND_ARG);
    if (opt_Werror_all) av_push(&opt_diag_error, "all", INPUT_KIND_ARG);
  }
  // Clearing opt_Wall here is what makes the last test of this group add "D:warn".
  if (opt_w) {
    opt_Wall = 0;
  } else if (opt_Wall > 0) {
    // Each insertion goes to the front, so the list reads in reverse of the code. With opt_Wall 3
    // and a vectoriser report the front is "E:vec", "E:level3"; with opt_w and the same report it
    // is "D:warn", "E:vec". The substr call applies to the number and caps it at three digits.
    push_front(&opt_diag_enable_disable, "E:level" + std::to_string(opt_Wall).substr(0, 3));
  }
  if (opt_vec_report_level > 0) push_front(&opt_diag_enable_disable, "E:vec");
  if (opt_par_report_level > 0) push_front(&opt_diag_enable_disable, "E:par");
  if (opt_openmp_report_level > 0) push_front(&opt_diag_enable_disable, "E:openmp");
  if (opt_Wall == 0) push_front(&opt_diag_enable_disable, "D:warn");

  const bool reports = opt_vec_report_level > 0 || opt_par_report_level > 0 ||
                       opt_openmp_report_level > 0 || opt_fsave_optimization_record;
  // ipo_on() is read here before settle_ipo may switch IPO on for this pass, so the first remark
  // depends on what was settled earlier. The second remark is for runs that named no destination
  // for the report.
  if (g_driver_family == DRIVER_FAMILY_KIND_CLASSIC && reports) {
    if (g_last_phase < PHASE_KIND_LINK && ipo_on())
      du_remark(msg_id::optim_reports_not_enabled);
    else if (!given(opt_qopt_report_stdout) && opt_qopt_report_file == nullptr &&
             !opt_opt_report_per_object)
      du_remark(msg_id::opt_reports_generated_to_optrpt_file);
  }
}

void settle_implied_debug() {
  if (opt_ftrapuv || opt_gsplit_dwarf || opt_femit_class_debug_always == 1 || opt_gline_tables_only)
    opt_g = 1;
  // opt_ql implies both assembly and debug information; for other debug builds the target decides
  // whether the code goes through the assembler.
  if (opt_ql) {
    opt_use_asm = 1;
    opt_g = 1;
  } else if (opt_g && g_target_debug_via_asm) {
    opt_use_asm = 1;
  }
  // An explicit assembly output name is left alone. Otherwise any annotation option asks for a
  // listing with a default name, and so does saving temporaries, though not when offload targets
  // are present. For opt_fverbose_asm, 4 is the one value that asks for nothing.
  if (opt_Fa_kind == OUTPUT_NAME_KIND_NOT_GIVEN &&
      (opt_fcode_asm || opt_fsource_asm || opt_fverbose_asm != 4 ||
       (opt_save_temps == 1 && g_offload_targets.count == 0)))
    opt_Fa_kind = OUTPUT_NAME_KIND_UNNAMED;
  // Bit 0 alone selects the ".cod" suffix, so a value of 3 does so and 2 does not.
  if (opt_fverbose_asm & 1) {
    g_asm_suffix = ".cod";
    g_asm_ext = "cod";
  }
  if (opt_traceback == 1) opt_fomit_frame_pointer = 0;
}

// Items of the link that count as objects: objects and anything with the object suffix (not the
// operand of "-object_path_lto"), and the objects named in at-sign list files.
uint32_t count_link_objects() {
  // For example, with ".o" as the suffix, "a.o", "@list" naming three objects, then
  // "-object_path_lto" and "tmp.o" count as 1 + 3 = 4, provided "tmp.o" was not already tagged as
  // an object. A tagged item counts wherever it stands.
  uint32_t count = 0;
  for (uint32_t i = 0; i < g_link_inputs.count; ++i) {
    const char* item = g_link_inputs.items[i];
    if (item[0] == '@') {
      count += static_cast<uint32_t>(opt_count_list_objects(item + 1, nullptr));
      continue;
    }
    const bool after_lto_path = i > 0 && std::strcmp(g_link_inputs.items[i - 1], "-object_path_lto") == 0;
    if (g_link_inputs.kinds[i] == INPUT_KIND_OBJECT || (du_has_suffix(item, g_obj_suffix) && !after_lto_path))
      ++count;
  }
  return count;
}

// Settles the IPO switches from the command line and from what the link consists of. The kinds it
// assigns in g_link_inputs at the end are kept for later steps, so the function changes the link
// list as well as the options.
void settle_ipo() {
  // Each family has its own switch for the same idea: opt_ipo_wp for the classic one, opt_flto for
  // the LLVM one.
  if (opt_no_ipo) {
    if (g_driver_family == DRIVER_FAMILY_KIND_CLASSIC)
      opt_ipo_wp = 0;
    else if (opt_flto != LTO_KIND_OFF)
      opt_flto = LTO_KIND_OFF;
  }
  if (opt_ip == 1 || ipo_on()) g_ip_enabled = 1;
  if (opt_ip == 0) g_ip_off = 1;
  const uint32_t objects = count_link_objects();
  if (!opt_no_ipo) {
    // A run to which no source was added turns IPO on by itself, since its objects may need it;
    // g_ipo_explicit records that nobody asked for it.
    if (g_added_source_count == 0 && !ipo_on()) {
      opt_ipo_wp = 1;
      g_ipo_explicit = 0;
    }
    // More objects than sources means some objects come from elsewhere: 2 sources and 3 objects
    // force IPO, 2 and 2 do not. The little-endian library options force it as well. It matters
    // for a run that reaches the link, so earlier phases are left out.
    if (g_last_phase >= PHASE_KIND_LINK &&
        (g_source_count < objects || opt_little_endian_defaultlibs == 1 ||
         (opt_little_endian_libs != nullptr && *opt_little_endian_libs != '\0')))
      g_ipo_forced = 1;
  }
  // Stands outside the opt_no_ipo test, so a non-zero opt_ipo_c turns opt_ipo_wp on in either
  // case.
  if (!ipo_on() && opt_ipo_c != 0) opt_ipo_wp = 1;
  if (ipo_on()) {
    for (uint32_t i = 0; i < g_link_inputs.count; ++i) {
      const bool after_lto_path =
          i > 0 && std::strcmp(g_link_inputs.items[i - 1], "-object_path_lto") == 0;
      // Items recognised by suffix alone are tagged as objects, except the operand of
      // "-object_path_lto", which names a path for the linker and is not an input.
      if (du_has_suffix(g_link_inputs.items[i], g_obj_suffix) && !after_lto_path)
        g_link_inputs.kinds[i] = INPUT_KIND_OBJECT;
    }
  }
}

void settle_checking_and_threading() {
  if (opt_check_stack == 1 || opt_check_uninit == 1 || opt_check_conversions == 1) g_runtime_checks = 1;
  // This lowers the level even when none was given. The thread-tool test below then finds O0
  // already in place and does not repeat the warning.
  if (opt_assure_pname_given && opt_O != OPT_LEVEL_KIND_O0) {
    opt_O = OPT_LEVEL_KIND_O0;
    du_warning(msg_id::option_disables_optimization, "thread checking compilation");
  }
  if (g_thread_tool_mode == THREAD_TOOL_MODE_KIND_ASSURE) {
    // With no level given, a run without debug information counts as optimising, whereas one with
    // it does not. The test reads opt_g as it stood, so the step that switches opt_g on has to
    // come after it.
    if (opt_O > OPT_LEVEL_KIND_O0 || (opt_O == OPT_LEVEL_KIND_NOT_GIVEN && !opt_g)) {
      opt_O = OPT_LEVEL_KIND_O0;
      du_warning(msg_id::option_disables_optimization, "thread checking compilation");
    }
    if (!opt_g) {
      opt_g = 1;
      du_warning(msg_id::option_enables_debug, "thread checking compilation");
    }
    if (g_last_phase == PHASE_KIND_ASSEMBLY) du_warning(msg_id::assure_asm_do_not_work, "-", "-");
  }
}

void settle_compatibility() {
  if (opt_kvlc == 255) opt_kvlc = 1;
  opt_gcc_macro = 1;
  // The default is on except in two cases: "-b qnx" without the GNU C++ library, and a
  // freestanding run with no level and no clang environment. The second is the case in which
  // settle_gcc_version may leave the version at 0.
  if (opt_gcc == 255) {
    if (opt_b == 1 && !opt_gnu_cxxlib())  // "-b qnx"
      opt_gcc = 0;
    else
      opt_gcc = opt_korva_freestanding_level != 0 || opt_korva_freestanding != 1 ||
                        opt_use_clang_env == 1
                    ? 1
                    : 0;
  }
  if (opt_fshort_wchar == 1) g_wchar_fe_switch = "-_W4";
  // Version 330 gives 3, 480 gives 4 and 500 gives 2; an unsettled version of 0 falls in the first
  // group. This relies on settle_gcc_version having run.
  if (opt_fabi_version == 0) opt_fabi_version = opt_gcc_version < 340 ? 3 : opt_gcc_version < 500 ? 4 : 2;
  // Comes before the default-library block, so that its 1 is in place when that block offers 0 for
  // an unset opt_fbuiltin.
  if (opt_fbuiltin == 255 && (opt_fkvmf_attr != nullptr || opt_fkvmf_use_tesvar_list != nullptr))
    opt_fbuiltin = 1;
  if (opt_gnudefaultlibs) {
    drv_set_if_unset(&opt_ffreestanding, 1);
    drv_set_if_unset(&opt_fbuiltin, 0);
  }
}

void settle_compile_outputs() {
  // The self-check reads the very files the compile writes, hence one pair of names shared by
  // both.
  if (opt_i_self_check) {
    g_compile_stderr = hu_temp_file("stderr");
    g_compile_stdout = hu_temp_file("stdout");
    g_self_check_stderr = g_compile_stderr;
    g_self_check_stdout = g_compile_stdout;
  }
  // The compile's diagnostics join the driver's in the diagnostics file; after the fallback to
  // standard error (#13008) they stay there too.
  if (g_early_diag_file_name != nullptr && msg_output_is_file()) {
    g_compile_stderr = g_early_diag_file_name;
    g_compile_stdout = g_early_diag_file_name;
  }
  if (opt_i_fusa == 1) drv_set_if_unset(&opt_fbuiltin, 1);
}

// A guide request for several sources puts their objects into the driver's temporary directory.
void settle_guide_outputs() {
  if (opt_guide < 0 || g_source_count < 2 || opt_ipo_c != 0) return;
  // The temporary name serves just to learn the directory: it is reduced to its directory part and
  // freed. Any "-o" is then dropped, because several objects cannot go into one named file.
  // settle_output_dir has to run after this to pick the directory up.
  char* name = hu_temp_name("tmp");
  char* dir = du_dirname_copy(name);
  du_free(name);
  opt_Fo = du_concat(dir, "/");
  du_free(dir);
  opt_Fo_kind = OUTPUT_NAME_KIND_DIRECTORY;
  opt_o = nullptr;
  opt_o_kind = OUTPUT_NAME_KIND_NOT_GIVEN;
}

void settle_help_pragma() {
  if (!opt_help_pragma || g_input_count != 0) return;
  char* source = du_dummy_c_file();
  cmdl_add_source(source, INPUT_KIND_C);
  av_push(&g_link_inputs, "none", INPUT_KIND_OBJECT);
  // Marks the item pushed last, so nothing may be pushed between the two calls.
  av_set_last_flag(&g_link_inputs, ITEM_FLAG_KIND_DRIVER_MADE);
  g_last_phase = PHASE_KIND_SYNTAX_ONLY;
}

void settle_output_dir() {
  // Freed and cleared first so that a later pass does not keep the previous directory; when none
  // of the cases below applies it stays null. A directory given for objects wins over one given as
  // the output, and the directory part of an output file comes last.
  du_free(g_output_dir);
  g_output_dir = nullptr;
  if (opt_Fo_kind == OUTPUT_NAME_KIND_DIRECTORY) {
    g_output_dir = du_strdup(opt_Fo);
  } else if (opt_o_kind == OUTPUT_NAME_KIND_DIRECTORY) {
    g_output_dir = du_strdup(opt_o);
  } else if (opt_o != nullptr) {
    g_output_dir = du_dirname_copy(opt_o);
  }
}

void check_fp_model() {
  const bool model = opt_fp_model != 0 || opt_fp_model_eval != 0;
  if (model && opt_mieee_fp == 1)
    du_cmdline_error(msg_id::fp_model_and_fp_precision_not_supported, "-", "-model ");
  if (opt_fp_model_except == 7) {
    if (opt_fp_model == 3)
      du_cmdline_error(msg_id::fp_fast_fp_except_contradict, "-", "-model ", "-", "-model ");
    // With no model chosen the default itself is what contradicts the request, hence a separate
    // message; a value in opt_fp_model_eval is enough to avoid it.
    if (opt_fp_model == 0 && opt_fp_model_eval == 0)
      du_cmdline_error(msg_id::fp_fast_default_fp_except_contradict, "-", "-model ", "-", "-model ");
  }
}

// "-MF", "-MG", "-MP", "-MT" and "-MQ" describe dependency output: without it they are errors.
// "-MG" takes a missing header for a generated one, which only a run that writes nothing but the
// dependencies ("-M", "-MM") may do: a compile ("-MD", "-MMD") would go on without the header,
// so it is refused there too, as gcc and clang refuse it.
void check_dependency_options() {
  // In this phase producing dependencies is the whole job, so the options that shape them are in
  // order.
  if (g_last_phase == PHASE_KIND_DEPENDENCIES) return;
  const bool writes_dependencies = opt_MD || opt_MMD;
  if (!writes_dependencies && opt_MF != nullptr)
    du_cmdline_error(msg_id::makefile_deps_file_requires_deps_opt);
  if (opt_MG) du_cmdline_error(msg_id::makefile_deps_gen_requires_deps_opt);
  // The test of "-MG" has to stay above this return, since a compile that writes dependencies is
  // refused that option too.
  if (writes_dependencies) return;
  if (opt_MP) du_cmdline_error(msg_id::makefile_deps_phony_requires_deps_opt);
  if (opt_MT.count > 0) du_cmdline_error(msg_id::makefile_deps_target_requires_deps_opt);
  if (opt_MQ.count > 0) du_cmdline_error(msg_id::makefile_deps_quote_target_requires_deps_opt);
}

// Turns an unset 255 into 1 and leaves an explicit 0 alone, giving a default that the user can
// still switch off.
void normalise_on(uint8_t* tristate) {
  if (*tristate != 0) *tristate = 1;
}

void settle_debug_details() {
  if (opt_endian != 0 && (opt_debug_level == 2 || opt_g == 1) && opt_O != OPT_LEVEL_KIND_O0) {
    normalise_on(&opt_fvar_tracking);
    normalise_on(&opt_fvar_tracking_assignments);
    normalise_on(&opt_gcolumn_info);
  }
  // check_linker_for_code_model reads opt_pic_requested, so it has to run after this line.
  if (opt_pie == 1) opt_pic_requested = 1;
  if (opt_fnon_call_exceptions == 1) normalise_on(&opt_fasynchronous_unwind_tables);
}

void settle_reports() {
  if (opt_qopt_report != 0) {
    // Any report detail that differs from its default is taken as a wish for a saved report, even
    // where no level came with it.
    const bool all_default = opt_qopt_report_phase == nullptr && !given(opt_qopt_report_stdout) &&
                             !opt_opt_report_per_object && opt_qopt_report_file == nullptr &&
                             opt_qopt_report_routine == nullptr && opt_qopt_report_filter == nullptr &&
                             !given(opt_qopt_report_embed) && opt_qopt_report_format == 0 &&
                             opt_qopt_report_names == 0 && opt_qopt_report_annotate == 0 &&
                             opt_qopt_report_annotate_position == 0;
    if (!all_default) opt_fsave_optimization_record = 1;
  }
  // Example for the LLVM family: a report of -1 with a report file named sets
  // opt_fsave_optimization_record above, becomes level 2 here, and without "-g" then sets
  // g_report_needs_debug below. Moving these tests would break that chain.
  if (g_driver_family == DRIVER_FAMILY_KIND_LLVM && opt_fsave_optimization_record && opt_qopt_report == -1)
    opt_qopt_report = 2;
  if (!opt_g && (opt_vec_report_level > 2 || opt_par_report_level > 1 || opt_qopt_report > 1))
    g_report_needs_debug = 1;
  if (opt_g == 1) normalise_on(&opt_qopt_report_embed);
}

// The medium and large code models need a linker of 2.17 or later.
void check_linker_for_code_model() {
  if (!opt_target_64bit() || (opt_mcmodel != 3 && opt_mcmodel != 4) || opt_pic_requested != 1)
    return;
  const char* version = hu_ld_version(g_linker_tool);
  // When the linker's version cannot be found out, no warning is given.
  if (version != nullptr && hu_version_compare(version, "2.17") < 0)
    du_warning(msg_id::mcmodel_not_supported_with_current_binutils);
}

void settle_multi_source() {
  // Compiling several sources together is switched off in precompiled-header modes 1 and 3.
  if (opt_i_multisrc && (opt_pch == 1 || opt_pch == 3)) opt_i_multisrc = 0;
  if (opt_i_multisrc_num < 1 && g_parallel_jobs > 0) {
    // Whole sources per job, at least one: 10 sources over 4 jobs give 2, and 3 sources over 4
    // jobs give 0, raised to 1. The test for a positive job count also keeps the division from
    // having a zero divisor.
    const int32_t per_job = static_cast<int32_t>(g_source_count) / g_parallel_jobs;
    opt_i_multisrc_num = per_job > 1 ? per_job : 1;
  }
}

void settle_libraries_and_headers() {
  if (opt_dfp < 2) g_decimal_lib_required = static_cast<uint8_t>(opt_dfp);
  // The predefinition header applies from version 480 on, so the version must be settled by now; a
  // freestanding run or one without standard include directories goes without it.
  if (opt_korva_freestanding != 1 && opt_gcc_version > 479 && !opt_nostdinc) drv_add_stdc_predef();
  // Comes after the decimal setting above because it overrides it: without the extensions the
  // decimal library is not required, whatever opt_dfp said.
  if (opt_korva_extensions == 0) {
    g_decimal_lib_required = 0;
    opt_farray_notation = 0;
    opt_i_tendrak = 0;
  }
  if (opt_target_64bit() && g_data_model == DATA_MODEL_KIND_X32) opt_i_tendrak = 0;
  if (opt_tendrak_serialize == 1) av_push(&opt_include, "tendrak/tendrak_stub.h", INPUT_KIND_OTHER_FILE);
  if (opt_i_self_check_value != nullptr)
    g_self_check_tool = opt_i_self_check_value;
  else
    g_self_check_tool = du_concat(g_frontend_tool != nullptr ? g_frontend_tool : "", g_self_check_suffix);
  // -1 keeps the splitting keyword out of the list that settle_codegen_keywords builds next.
  if (!given(opt_fnsplit_given)) opt_fnsplit = -1;
}

void push_codegen(const std::string& item) {
  av_push(&g_codegen_options, du_strdup(item.c_str()), INPUT_KIND_DRIVER_OPTION);
}

// The back end's code-generation keywords, name=value, in a fixed order.
void settle_codegen_keywords() {
  // The list is rebuilt from nothing in each pass, otherwise a second pass would repeat the
  // keywords of the first.
  av_free(&g_codegen_options);
  if (opt_falign_functions > 0) push_codegen("function_alignment=" + std::to_string(opt_falign_functions));
  if (g_diag_power) push_codegen("check_power_pitfalls=default");
  if (opt_falign_loops != 0) push_codegen("function_loops_alignment=" + std::to_string(opt_falign_loops));
  if (opt_fnsplit >= 0) push_codegen("split_function_if_prob=" + std::to_string(opt_fnsplit));
  static const char* const k_stringop[] = {"string_ops", "stores", "stdlib_call"};
  // Strategies count from 1 and the table from 0, so 2 selects "stores". A value outside 1 to 3
  // adds no keyword, leaving the choice to the back end; the tables below work the same way.
  if (opt_mstringop_strategy >= 1 && opt_mstringop_strategy <= 3)
    push_codegen(std::string("memcall_lower_method=") + k_stringop[opt_mstringop_strategy - 1]);
  // The keyword has the opposite sense to the option: asking for the branch through a register
  // writes "false".
  if (given(opt_mindirect_branch_register))
    push_codegen(std::string("opt_ciscize_indirect_branch=") +
                 (opt_mindirect_branch_register ? "false" : "true"));
  // One table serves both the indirect-branch and the function-return options, so a change to its
  // order affects both keywords.
  static const char* const k_thunk[] = {"keep", "thunk-inline", "thunk-extern", "thunk"};
  if (opt_mindirect_branch >= 1 && opt_mindirect_branch <= 4)
    push_codegen(std::string("indirect_branch=") + k_thunk[opt_mindirect_branch - 1]);
  if (opt_mfunction_return >= 1 && opt_mfunction_return <= 4)
    push_codegen(std::string("function_return=") + k_thunk[opt_mfunction_return - 1]);
  static const char* const k_branch[] = {"keep", "pattern-report", "pattern-fix", "fast-pattern-report",
                                         "fast-pattern-fix", "all-fix", "all-fix-cmov"};
  if (opt_mconditional_branch >= 1 && opt_mconditional_branch <= 7)
    push_codegen(std::string("conditional_branch=") + k_branch[opt_mconditional_branch - 1]);
  if (opt_mstringop_inline_threshold >= 0)
    push_codegen("memcall_inline_threshold=" + std::to_string(opt_mstringop_inline_threshold));
  if (opt_fstack_protector == 3) push_codegen("gs_compatibility=vc08");
  // An explicit off is still written, as 0; the keyword is left out when the option was not given.
  if (given(opt_mbranches_within_32B_boundaries))
    push_codegen(std::string("jump_padding_control=") +
                 (opt_mbranches_within_32B_boundaries ? "0x500E5" : "0"));
}

// The feature options in the spelling of the processor tables: the classic family collects them
// so; the LLVM family's target features ("+name", "-name") become "name" and "no-name", those the
// tables do not know left out (they promise no macro of the tables).
std::string cpu_feature_list() {
  const argvec& features = g_driver_family == DRIVER_FAMILY_KIND_LLVM ? opt_m : g_cpu_feature_options;
  std::string list;
  for (uint32_t i = 0; i < features.count; ++i) {
    std::string item = features.items[i];
    if (g_driver_family == DRIVER_FAMILY_KIND_LLVM) {
      // Items without a leading sign are not on-or-off features and are passed over.
      if (item.empty() || (item[0] != '+' && item[0] != '-')) continue;
      item = (item[0] == '-' ? "no-" : "") + item.substr(1);
      // The name is looked up with its "no-" prefix already attached. If the tables know both
      // names, "+avx2" and "-fma" come out as "avx2,no-fma".
      if (!cpu_is_feature_name(item.c_str())) continue;
    }
    list += (list.empty() ? "" : ",") + item;
  }
  return list;
}

// The "-D" options of the chosen processor and of its feature options. The features go into the
// processor's set before its macros are chosen, so that a macro never promises a feature that a
// "-mno-" option took away; the processor's own macros name it and stay.
void settle_cpu_macros() {
  // A processor may be named through one of the two options but not both; earlier processing has
  // to ensure that, so both at once is an internal error.
  if (g_cpu_x_name != nullptr && g_cpu_march_name != nullptr) du_assert_failed("driver", __LINE__);
  const std::string list = cpu_feature_list();
  if (g_cpu_x_name == nullptr && g_cpu_march_name == nullptr && list.empty()) return;
  // Code 0 stands for features given without a processor: the feature macros are still computed,
  // but the processor's own are skipped.
  int code = 0;
  // The two options have separate lookups for their names, so the code must come from the one that
  // matches the option.
  if (g_cpu_march_name != nullptr)
    code = cpu_processor_id(g_cpu_march_name);
  else if (g_cpu_x_name != nullptr)
    code = opt_cpu_code(g_cpu_x_name);
  const auto push = [](const std::string& macro) {
    av_push(&g_cpu_macros, du_concat("-D", macro.c_str()), INPUT_KIND_DRIVER_OPTION);
  };
  for (const std::string& m : cpu_feature_macros(list.c_str(), code)) push(m);
  if (code > 0)
    for (const std::string& m : cpu_processor_macros(code)) push(m);
}

void final_adjustments() {
  // opt_simd is cleared before drv_settle_llvm_settings runs, so that step sees the final value.
  if (opt_mno_sse) opt_simd = 0;
  // The LLVM family takes the request at any level, while the classic one needs more than O1.
  if (opt_fiopenmp_simd &&
      (g_driver_family == DRIVER_FAMILY_KIND_LLVM || opt_O > OPT_LEVEL_KIND_O1))
    opt_fopenmp_simd = 1;
  drv_settle_llvm_settings();
  if (opt_i_fusa == 1) {
    // This setting is forced, while the ones below it are offered as defaults and yield to a value
    // already given.
    g_pgo_lib_required = 0;
    drv_set_if_unset(&opt_i_use_libkvrc, 0);
    drv_set_if_unset(&opt_i_use_safe_cxx, 1);
    drv_set_if_unset(&opt_i_cxxsys, 0);
    drv_set_if_unset(&opt_i_use_ad_threading, 1);
  }
  settle_cpu_macros();
  td_cxx_link_setup();
}

// The settings only finalisation makes start afresh in every pass: a device or final pass must not
// inherit the host pass's forced IPO or append its processor macros a second time.
void start_pass_settings() {
  g_ipo_forced = 0;
  g_ip_off = 0;
  g_fbuiltin_given = 0;
  g_report_needs_debug = 0;
  g_stack_protector_kind = 0;
  // Cleared without being freed: these may be the same pointers as the self-check names or
  // g_early_diag_file_name, which are still in use.
  g_compile_stdout = nullptr;
  g_compile_stderr = nullptr;
  av_free(&g_cpu_macros);
}

}  // namespace

void drv_finalize_options() {
  // Run and temporaries.
  g_options_finalized = 1;
  // Has to come before any other step, since those steps fill what it clears.
  start_pass_settings();
  if (opt_i_clone == 0) g_use_clone = 0;
  if (opt_gnu_cxxlib()) g_cxxlib_given = 1;
  // An explicit 0 in opt_save_temps_korva withstands "-save-temps"; an unset 255 becomes 1.
  // settle_temporaries reads the result on the next line.
  if (opt_save_temps == 1 && opt_save_temps_korva != 0) opt_save_temps_korva = 1;
  settle_temporaries();
  if (opt_msvc_version == -1) opt_msvc_version = 5;
  if (opt_runtime_library == 9) opt_runtime_library = 3;
  if (opt_i_ld_version != nullptr) g_ld_version_override = opt_i_ld_version;

  // Host tool names.
  settle_compiler_name(&opt_gcc_name, &g_gcc_name_given, g_default_gcc);
  settle_compiler_name(&opt_gxx_name, &g_gxx_name_given, g_default_gxx);
  settle_compiler_name(&opt_clang_name, &g_clang_name_given, g_default_clang);
  settle_compiler_name(&opt_clangxx_name, &g_clangxx_name_given, g_default_clangxx);
  if (opt_target_64bit() && std::getenv("KORVA_TARGET_ARCH_KV32") != nullptr)
    du_warning(msg_id::opt_overrides_env_var, "-", "m64", "KORVA_TARGET_ARCH_KV32");
  // A pass that answers an information request reading nothing of the host toolchain, and
  // prints no "-v" version line, asks the toolchain nothing.
  const bool toolchain_read = g_echo_request == 6 || drv_answer_reads_toolchain();
  td_setup_after_options(toolchain_read);

  // The "-v" line prints the version settled here, so these two calls keep this order.
  settle_gcc_version();
  print_verbose_version();

  // Deprecated and pass-through options.
  drv_check_ansi_alias();
  drv_take_dependency_options();
  // Recorded before settle_compatibility and settle_compile_outputs supply defaults for
  // opt_fbuiltin; later the two kinds of value could not be told apart.
  if (given(opt_fbuiltin)) g_fbuiltin_given = 1;
  drv_check_endian_options();
  // The probe may run gcc and inspect a library, so it is skipped along with the other toolchain
  // queries; start_pass_settings has then left the kind at 0.
  if (toolchain_read) drv_probe_stack_protector();

  // Family and offload.
  if (g_driver_family == DRIVER_FAMILY_KIND_CLASSIC) {
    if (opt_long_double == 0) opt_long_double = 2;
  } else if (g_offload_targets.count > 0 && !opt_openmp_on() && !opt_fsycl) {
    du_report(DU_REPORT_EXIT, msg_id::option_requires_option, "-", "fopenmp-targets", "-", "fopenmp");
  }
  // Without OpenMP a run that has no offload needs a single pass over the host, which is therefore
  // also the final one.
  if (g_offload_mode == OFFLOAD_MODE_KIND_NO_OFFLOAD && !opt_openmp_on()) {
    g_offload_mode = OFFLOAD_MODE_KIND_HOST_ONLY;
    g_final_pass = 1;
  }
  if (opt_runtime_library == 0) opt_runtime_library = 3;

  settle_static_and_shared();

  // Debug information.
  if (opt_g == 1 && opt_ggdb == 0) opt_ggdb = 1;
  if (opt_debug_parallel == 1 && opt_shared_korva == 0) opt_shared_korva = 2;
  // The sysroot stands in for the startup-file directory unless one was given explicitly.
  if (opt_sysroot != nullptr && !g_crt_dir_given) {
    g_crt_dir = opt_sysroot;
    g_crt_dir_given = 1;
  }
  // May set opt_guide and shorten the run to the object phase, both of which the steps from the
  // debug level onwards rely on.
  drv_settle_guide_levels();
  settle_debug_level();

  settle_language_mode();
  settle_diagnostics();
  settle_implied_debug();
  settle_ipo();
  settle_checking_and_threading();
  settle_compatibility();
  settle_compile_outputs();

  drv_settle_codegen_defaults();
  opt_check_pgo_ipo();
  settle_guide_outputs();
  if (g_last_phase == PHASE_KIND_ASSEMBLY && opt_o != nullptr && std::strcmp(opt_o, "-") == 0)
    g_asm_to_stdout = 1;
  settle_help_pragma();
  settle_output_dir();
  td_settle_output_names();
  drv_answer_print_requests();
  drv_assign_output_names();
  // Filled in this late so that settle_ipo has tested opt_ip before the optimisation level's
  // default is put into it.
  drv_set_if_unset(&opt_ip, g_opt_level_template.ip);
  g_support_lib_allowed = 1;

  check_fp_model();
  check_dependency_options();
  settle_debug_details();
  settle_reports();
  check_linker_for_code_model();
  settle_multi_source();
  settle_libraries_and_headers();
  settle_codegen_keywords();
  final_adjustments();
  // Later steps of finalisation set "use-asm" too: the value the compile loop restores is taken
  // when all of them have run.
  g_use_asm_saved = opt_use_asm;
  td_install_assembler();
  td_install_link_step();
}

// The current option wins when both spellings were given. Otherwise the value of the deprecated
// one is carried over as it stands, so an explicit off remains an off.
void drv_check_ansi_alias() {
  if (!given(opt_Qansi)) return;
  if (given(opt_ansi_alias)) {
    du_warning(msg_id::current_over_deprecated, "-", "ansi_alias", "-", "Qansi");
    return;
  }
  du_warning(msg_id::deprecated_option_specified, "-", "Qansi", "-", "ansi_alias");
  opt_ansi_alias = opt_Qansi;
}

// Moves the dependency requests out of the options passed on to the preprocessor and into the
// driver's own settings, leaving the rest in their order. From "-MD", "a.d", "-DX" it sets opt_MD
// to 1 and opt_MF to "a.d", and keeps "-DX". check_dependency_options later judges these settings
// together with the driver's own.
void drv_take_dependency_options() {
  argvec kept{};
  const argvec& list = g_tool_options_cpp;
  const auto starts = [](const char* item, const char* prefix) {
    return std::strncmp(item, prefix, std::strlen(prefix)) == 0;
  };
  for (uint32_t i = 0; i < list.count; ++i) {
    const char* item = list.items[i];
    const char* next = i + 1 < list.count ? list.items[i + 1] : nullptr;
    // The tests compare prefixes, so the longer spellings come first: "-MMD" would also match
    // "-MM", and "-M" matches the whole group.
    if (starts(item, "-MD") || starts(item, "-MMD")) {
      // An option at the end of the list without its operand is dropped: it sets nothing and is
      // not passed on.
      if (next == nullptr) continue;
      opt_MF = du_strdup(next);
      opt_MD = 1;
      if (starts(item, "-MMD")) opt_MM = 1;
      // Steps over the operand, which would otherwise be taken for an item of its own and kept.
      ++i;
    } else if (starts(item, "-MF") || starts(item, "-MT") || starts(item, "-MQ")) {
      if (next == nullptr) continue;
      // The third character tells the three options apart: F names the one output file and
      // replaces an earlier name, while T and Q add to their lists of targets.
      if (item[2] == 'F')
        opt_MF = du_strdup(next);
      else
        av_push(item[2] == 'T' ? &opt_MT : &opt_MQ, du_strdup(next), INPUT_KIND_ARG);
      ++i;
    } else if (starts(item, "-MM")) {
      opt_MM = 1;
    } else if (starts(item, "-MP")) {
      opt_MP = 1;
    } else if (starts(item, "-MG")) {
      opt_MG = 1;
    } else if (starts(item, "-M")) {
      opt_MD = 1;
    } else {
      av_push_from(&kept, &list, i);
    }
  }
  // The reference used in the loop points at this very vector, so it may be freed only once the
  // loop is over. The storage of the new list is then handed to the global, which is why it is not
  // freed here.
  av_free(&g_tool_options_cpp);
  g_tool_options_cpp = kept;
}

namespace {

// The options that only mean something for a bi-endian compile, with how each is cleared.
struct endian_option {
  // Kept without the dash, because the messages take that as an argument of its own.
  const char* spelling;
  // A plain function pointer, so the table's lambdas must not capture anything; they work on the
  // option globals directly.
  void (*clear)();
  bool (*is_given)();
};

// The first two entries must stay in front: drv_check_endian_options picks them by index for the
// case of "-no-pe-files". The order of the rest determines only the order of the warnings.
const endian_option k_endian_options[] = {
    {"pe-default-epilog", [] { opt_pe_default_epilog = nullptr; }, [] { return opt_pe_default_epilog != nullptr; }},
    {"pe-default-prolog", [] { opt_pe_default_prolog = nullptr; }, [] { return opt_pe_default_prolog != nullptr; }},
    {"param-byte-order", [] { opt_param_byte_order = 0; }, [] { return opt_param_byte_order != 0; }},
    {"normal-pe-files", [] { opt_normal_pe_files = 0; }, [] { return opt_normal_pe_files != 0; }},
    {"pe-[i]dir-rule", [] { opt_pe_dir_rule = nullptr; opt_pe_idir_rule = nullptr; },
     [] { return opt_pe_dir_rule != nullptr || opt_pe_idir_rule != nullptr; }},
    {"pe-udir-rule", [] { opt_pe_udir_rule = nullptr; }, [] { return opt_pe_udir_rule != nullptr; }},
    {"extern-prefix", [] { opt_extern_prefix = nullptr; }, [] { return opt_extern_prefix != nullptr; }},
    {"qenable-biendian-extended-cxx", [] { opt_qenable_biendian_extended_cxx = 0; },
     [] { return given(opt_qenable_biendian_extended_cxx) && opt_qenable_biendian_extended_cxx != 0; }},
    {"swap-pointers", [] { opt_swap_pointers = 0; }, [] { return opt_swap_pointers != 0; }},
    {"add-response-file-dependencies", [] { opt_add_response_file_dependencies = 255; },
     [] { return given(opt_add_response_file_dependencies); }},
    {"pe-file-prefix", [] { opt_pe_file_prefix = nullptr; }, [] { return opt_pe_file_prefix != nullptr; }},
    {"use-decl-byte-order", [] { opt_use_decl_byte_order = 0; }, [] { return opt_use_decl_byte_order != 0; }},
    {"promote-varargs-to-64bit", [] { opt_promote_varargs_to_64bit = 0; },
     [] { return opt_promote_varargs_to_64bit != 0; }},
};

}  // namespace

void drv_check_endian_options() {
  // Without the bi-endian platform bit nothing here applies (no target of this driver restricts
  // the data model, which is the only other check of that case).
  if ((g_platform_mask & 1u) == 0) return;
  // Switching the files off makes just the prolog and epilog options pointless; the full table is
  // checked when they are not switched off but no byte order was chosen. An ineffective option is
  // cleared after its warning so that later steps act as if it had not been given.
  if (opt_pe_files == 0) {
    for (int k = 0; k < 2; ++k) {
      const endian_option& o = k_endian_options[k];
      if (!o.is_given()) continue;
      du_warning(msg_id::option1_no_effect_due_to_option2, "-", o.spelling, "-", "no-pe-files");
      o.clear();
    }
  } else if (opt_endian == 0) {
    for (const endian_option& o : k_endian_options) {
      if (!o.is_given()) continue;
      du_warning(msg_id::option1_no_effect_without_option23, "-", o.spelling, "-", "big-endian", "-",
                 "little-endian");
      o.clear();
    }
  }
  // Unlike the table's options, these two are warned about but keep their values.
  if (!opt_symcheck) {
    if (opt_little_endian_defaultlibs == 1)
      du_warning(msg_id::option1_no_effect_without_option2, "-", "little-endian-defaultlibs", "-",
                 "symcheck");
    if (opt_little_endian_libs != nullptr && *opt_little_endian_libs != '\0')
      du_warning(msg_id::option1_no_effect_without_option2, "-", "little-endian-libs", "-", "symcheck");
  }
}

namespace {

bool file_exists(const char* path) { return path != nullptr && hu_is_readable(path); }

// gcc's answer to "--print-file-name=<name>" when it names an existing file.
char* gcc_library(const char* name) {
  char* answer = drv_query_gcc((std::string("--print-file-name=") + name).c_str());
  // gcc echoes the bare name when it does not find the library, so an answer counts only if it
  // leads to a readable file. The caller owns the string returned and has to free it.
  if (answer != nullptr && !file_exists(answer)) {
    du_free(answer);
    return nullptr;
  }
  return answer;
}

}  // namespace

// Chooses g_stack_protector_kind from the option and, where the C library may lack support of its
// own, from the symbols that library holds. Values below 2 leave the 0 set at the start of the
// pass; 2 and 3 give kind 1 without any probing. Higher values start from kind 2, which the probe
// may replace.
void drv_probe_stack_protector() {
  if (opt_fstack_protector < 2) return;
  if (opt_fstack_protector == 2 || opt_fstack_protector == 3) {
    g_stack_protector_kind = 1;
    return;
  }
  g_stack_protector_kind = 2;
  const bool qnx = g_target_os_kind == TARGET_OS_KIND_QNX;
  bool probe;
  if (qnx) {
    probe = opt_i_fusa != 1;
  } else {
    const char* libc_version = hu_ldd_version(g_ldd_tool);
    // A C library of 2.4 or later provides the support itself and needs no probe, so "2.3.6" is
    // probed and "2.17" is not. An unknown version is not probed either.
    probe = libc_version != nullptr && hu_version_compare(libc_version, "2.4") < 0;
  }
  if (!probe) return;
  const int32_t fallback = qnx ? 1 : 2;
  char* libc = gcc_library("libc.a");
  // The startup-file directory is the second place to look, tried when gcc names no readable
  // library.
  if (libc == nullptr && g_crt_dir != nullptr) {
    char* in_crt = du_path_join(g_crt_dir, "libc.a");
    if (file_exists(in_crt))
      libc = in_crt;
    else
      du_free(in_crt);
  }
  if (libc == nullptr) {
    g_stack_protector_kind = fallback;
    return;
  }
  // A non-zero answer leads to libssp.a: kind 4 if gcc finds it, the fallback if not. A zero
  // answer leads on to the guard symbol, where zero gives kind 3 and anything else leaves 2.
  if (drv_nm_has_symbol(libc, "__stack_chk_fail") != 0) {
    char* ssp = gcc_library("libssp.a");
    g_stack_protector_kind = ssp != nullptr ? 4 : fallback;
    du_free(ssp);
  } else {
    g_stack_protector_kind = drv_nm_has_symbol(libc, "__stack_chk_guard") == 0 ? 3 : 2;
  }
  du_free(libc);
}

void drv_settle_guide_levels() {
  int32_t* const parts[] = {&opt_guide_vec, &opt_guide_par, &opt_guide_data_trans};
  // A general level fills the parts that have none: with opt_guide 3 and opt_guide_vec 1, the
  // vector part stays 1 and the other two become 3.
  if (opt_guide != -1) {
    for (int32_t* p : parts)
      if (*p == -1) *p = opt_guide;
  } else if (opt_guide_vec != -1 || opt_guide_par != -1 || opt_guide_data_trans != -1) {
    // In the other direction, parts without a level become 0 and the highest becomes the general
    // level: opt_guide_par 2 alone gives 0, 2 and 0, with opt_guide 2. With nothing given, -1
    // stays throughout.
    int32_t highest = 0;
    for (int32_t* p : parts) {
      if (*p == -1) *p = 0;
      if (*p > highest) highest = *p;
    }
    opt_guide = highest;
  }
  // Without IPO the guide needs no link, so the run stops at the object phase; a phase already
  // between help and object is kept.
  if (opt_guide != -1 && !ipo_on() &&
      !(g_last_phase >= PHASE_KIND_HELP && g_last_phase <= PHASE_KIND_OBJECT))
    g_last_phase = PHASE_KIND_OBJECT;
}

// Prefers the header under the sysroot and falls back to the host's own. With neither readable
// nothing is added, and the compile goes on without the predefinitions.
void drv_add_stdc_predef() {
  const char* const header = "/usr/include/stdc-predef.h";
  char* path = nullptr;
  if (opt_sysroot != nullptr) {
    char* under = du_concat(opt_sysroot, header);
    if (file_exists(under))
      path = under;
    else
      du_free(under);
  }
  // Copied so that the list receives an allocated string in either case, like the joined path
  // above.
  if (path == nullptr && file_exists(header)) path = du_strdup(header);
  if (path != nullptr) av_push(&g_system_preincludes, path, INPUT_KIND_OTHER_FILE);
}
