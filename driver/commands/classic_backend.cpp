// The classic back end's switches: the header of every back-end command and the main list, with
// its groups for default libraries, stack checks, debug information, output names, the build
// dashboard and multi-file compiles.
#include "commands/classic_backend.h"

#include <cstdio>

#include "cmdline/cmdline.h"
#include "cmdline/matcher.h"
#include "commands/cc1.h"
#include "commands/classic_backend_opt.h"
#include "commands/classic_frontend.h"
#include "commands/classic_switches.h"
#include "commands/fragments.h"
#include "options/classic.h"
#include "options/inputs.h"
#include "options/offload.h"
#include "options/options.h"
#include "options/pgo.h"
#include "options/target_settings.h"
#include "support/argvects.h"
#include "support/paths.h"
#include "support/process.h"
#include "support/report.h"
#include "support/state.h"
#include "support/temp.h"
#include "support/text.h"
#include "toolchain/banner.h"
#include "toolchain/host_setup.h"
#include "toolchain/setup.h"

// Translates the driver's option state into the classic back end's switches.
// drv_push_classic_be_header gives the opening group, and drv_push_classic_be_switches builds the
// main list by calling the other groups in a fixed sequence. Numeric codes become switch names
// through tables with empty slots for codes that need no switch. Several groups also leave names
// in globals, such as the backup assembly, split debug and multi-file temporaries. Order matters
// where state is shared: the debug flag bits must be complete before their switch is formed, and
// the assembly name must be chosen before it is read.
char* g_backend_alt_asm = nullptr;
char* g_multisrc_src_file = nullptr;
char* g_multisrc_clean_file = nullptr;
argvec g_codegen_options;
int32_t g_stack_protector_kind = 0;
// A bit set, of which bit 0 is the one tested here: a report needs line information although no
// debug information was asked for.
uint8_t g_report_needs_debug = 0;
// Set once the dump switch has gone out, so that back-end commands built afterwards do not repeat
// it.
uint8_t g_diag_dump_sent = 0;
// Bits are added with |= while the main list is built and are not cleared here, so they carry over
// to later commands.
int32_t g_debug_gz_flags = 0;

namespace {

// An index into k_code_models, where 2 maps to the switch value "3"; the index and the switch
// value differ by one.
constexpr int32_t k_mcmodel_kernel = 2;
constexpr uint32_t k_asm_target_svr4 = 2;
constexpr uint32_t k_asm_target_gas_korva = 4;
constexpr uint32_t k_obj_target_svr4elf = 2;

// A back-end name table: the switch is the prefix followed by the name of the code; a code
// without a name gives no switch.
template <size_t N>
struct name_table {
  const char* prefix;
  const char* names[N];
};

// Two codes share a name: 1 and 7 both give UNIX_ABI, though push_target_names filters out 1
// before the lookup. Code 8 has no name.
constexpr name_table<11> k_call_conventions = {
    "-mP1OPT_call_name_convention=P1OPT_CALL_NAME_",
    {nullptr, "UNIX_ABI", "SCO_UNIX", "MS_CDECL", "MS_STDCALL", "MS_FASTCALL", "EFI", "UNIX_ABI", nullptr,
     "REGCALL", "MS_VECTCALL"}};
constexpr name_table<9> k_os_targets = {
    "-mGLOB_os_target=GLOB_OS_TARGET_",
    {nullptr, "WINNT", nullptr, "SCO", "MACH", "QNX", "VXWORKS", "NETBSD", "FREEBSD"}};
constexpr name_table<6> k_asm_targets = {"-mP3OPT_asm_target=P3OPT_ASM_TARGET_",
                                         {nullptr, "MASM5", nullptr, "GAS", "GAS_KORVA", "MACH"}};
constexpr name_table<4> k_obj_targets = {"-mP3OPT_obj_target=P3OPT_OBJ_TARGET_",
                                         {nullptr, "NTCOFF", nullptr, "SCOCOFF"}};
// The slot is the debug format code, not the version in the name: code 4 gives DWARF40, but code
// 16 gives CV12 and code 17 gives CV14. Inserting a name in the middle would shift every code
// after it.
constexpr name_table<18> k_debug_formats = {
    "-mGLOB_debug_format=GLOB_DEBUG_FORMAT_",
    {nullptr, "STI", "DWARF20", "DWARF30", "DWARF40", "DWARF50", "STAB", "STABPLUS", "STABDWARF", "COFF",
     "CV5", "CV7", "CV8", "CV9", "CV10", "CV11", "CV12", "CV14"}};
constexpr name_table<5> k_debug_targets = {"-mGLOB_debug_target=GLOB_DEBUG_TARGET_",
                                           {nullptr, "ALL", "GDB", nullptr, "LLDB"}};
// Unlike the other tables, this one has a name for code 0, so having no default runtime is stated
// explicitly to the back end.
constexpr name_table<9> k_runtime_libraries = {
    "-mP3OPT_defaultlibs=P3OPT_DEFAULTLIBS_",
    {"NONE", "DYNAMIC_MULTITHREAD", "STATIC", "STATIC_MULTITHREAD", "DYNAMIC_MULTITHREAD_DEBUG",
     "STATIC_DEBUG", "STATIC_MULTITHREAD_DEBUG", "DYNAMIC", "DYNAMIC_DEBUG"}};
constexpr name_table<5> k_code_models = {"-mSYMTAB_address_model=", {nullptr, "2", "3", "4", "5"}};
constexpr name_table<6> k_visibilities = {"-mSYMTAB_visibility=", {nullptr, "1", "2", "3", "4", "5"}};

template <size_t N>
void push_named(argvec* cmd, const name_table<N>& table, int64_t code) {
  // The code is widened to 64 bits, so signed and unsigned settings go through the same range
  // check. Negative codes, codes past the end and empty slots add nothing.
  if (code < 0 || code >= static_cast<int64_t>(N) || table.names[code] == nullptr) return;
  drv_push_joined(cmd, table.prefix, table.names[code]);
}

// Relies on the order of the phases: linking comes after the object phase and so counts as making
// an object too.
bool last_phase_makes_object() { return g_last_phase >= PHASE_KIND_OBJECT; }

// The first setting that decides wins: an explicit choice, then a GCC version of at least 430,
// then disabled constant merging. With an older version and merging not disabled, no switch is
// pushed and the back end's default holds.
void push_indirect_strings_switch(argvec* cmd) {
  constexpr const char* k_prefix = "-mDEBUG_use_indirect_strings=";
  if (opt_fmerge_debug_strings == 1) {
    drv_push_joined(cmd, k_prefix, "TRUE");
  } else if (opt_fmerge_debug_strings == 0) {
    drv_push_joined(cmd, k_prefix, "FALSE");
  } else if (opt_gcc_version >= 430) {
    drv_push_joined(cmd, k_prefix, "TRUE");
  } else if (opt_fmerge_constants == 0) {
    drv_push_joined(cmd, k_prefix, "FALSE");
  }
}

// Option codes are not in the order of the back end's levels: 2 gives "0", 3 gives "1", 1 and 4
// both give "2", and 5 gives "3". Code 1 therefore means the normal level, not the lowest one.
void push_debug_info_level(argvec* cmd) {
  const char* level = nullptr;
  switch (opt_g_level) {
    case 2: level = "0"; break;
    case 3: level = "1"; break;
    case 1:
    case 4: level = "2"; break;
    case 5: level = "3"; break;
    default: break;
  }
  if (level != nullptr) drv_push_joined(cmd, "-mDEBUG_info_level=", level);
}

void push_inline_debug_switches(argvec* cmd) {
  // At level code 5 inline information is on unless it was explicitly set to 0; at other levels it
  // needs its own option or debug profiling.
  const bool inline_info =
      g_debug_inline_info == 1 || opt_debug_profiling || (opt_g_level == 5 && g_debug_inline_info != 0);
  if (!inline_info) return;
  av_push_option(cmd, "-mIPOPT_ninl_debug_info=TRUE");
  av_push_option(cmd, "-mDEBUG_emit_dwarf_inline_info=TRUE");
  // Being on through level code 5 alone does not bring the ranges; they need the explicit option
  // or debug profiling.
  if (opt_debug_profiling || g_debug_inline_info == 1) av_push_option(cmd, "-mDEBUG_debug_ranges=TRUE");
}

void push_split_dwarf_switches(argvec* cmd, const char* source) {
  if (!opt_gsplit_dwarf) return;
  // With opt_ipo_wp set, stopping at the object phase does not count as writing a real object, so
  // the run has to reach the link phase.
  const bool object_written =
      last_phase_makes_object() && (opt_ipo_wp == 0 || g_last_phase >= PHASE_KIND_LINK);
  if (!opt_emit_llvm && !object_written) return;
  av_push_option(cmd, "-mDEBUG_split_dwarf");
  // The name follows the output name when there is one and the source otherwise. It is kept in the
  // global as well, since other steps read the latest split file from there.
  g_split_dwarf_file = hu_derive_name(opt_Fo != nullptr ? opt_Fo : source, ".dwo", true, 1);
  drv_push_joined(cmd, "-mDEBUG_dwo_output_file=", g_split_dwarf_file);
}

// Code 0 means that the size was never settled and is treated as an internal error. Codes 1 and 3
// select 64 and 128 bits; any other code adds no switch.
void push_long_double_switch(argvec* cmd) {
  if (opt_long_double == 0) du_fatal_internal(msg_id::assert_msg_format, "driver", __LINE__);
  if (opt_long_double == 1) av_push_option(cmd, "-mGLOB_long_double_size_64=true");
  if (opt_long_double == 3) av_push_option(cmd, "-mGLOB_long_double_size_128=true");
}

// C++ has exceptions unless they are switched off, while C needs an explicit 1. The two halves
// test g_cxx_mode in opposite ways, so at most one of the two models is pushed.
void push_exception_switches(argvec* cmd) {
  if (g_cxx_mode && g_source_language != 1 && opt_fexceptions != 0) {
    av_push_option(cmd, "-mGLOB_eh_linux");
    if (opt_gnu_cxxlib() && opt_gcc_version <= 329 && g_target_word_size == WORD_SIZE_KIND_32)
      av_push_option(cmd, "-mGLOB_use_base_pointer=1");
  }
  if (!g_cxx_mode && opt_fexceptions == 1) av_push_option(cmd, "-mGLOB_eh_c_linux");
}

// Applies to 64-bit targets; others return before any switch is added.
void push_code_model_switches(argvec* cmd) {
  if (!opt_target_64bit()) return;
  if (g_target_kind == TARGET_KIND_WINDOWS) {
    av_push_option(cmd, "-mP3OPT_inline_alloca");
    av_push_option(cmd, "-mGLOB_routine_pointer_size_64");
    av_push_option(cmd, "-mGLOB_split_functions=0");
  }
  if (g_target_os_kind == TARGET_OS_KIND_VXWORKS && !opt_mrtp && opt_mcmodel == 0) {
    // The default is written back to the option, so code that reads opt_mcmodel afterwards sees
    // the kernel model too. A second call then takes the other branch and pushes the same switch.
    opt_mcmodel = k_mcmodel_kernel;
    push_named(cmd, k_code_models, opt_mcmodel);
  } else if (opt_mcmodel != 0) {
    push_named(cmd, k_code_models, opt_mcmodel);
  }
}

// Values that the back end assumes by itself are skipped, so a missing switch here means the
// default and not an error.
void push_target_names(argvec* cmd) {
  if (opt_regcall != 1 && opt_regcall != 8) push_named(cmd, k_call_conventions, opt_regcall);
  if (g_target_os_kind != TARGET_OS_KIND_SVR4) push_named(cmd, k_os_targets, g_target_os_kind);
  if (opt_asm_target == static_cast<int32_t>(k_asm_target_gas_korva)) {
    // The option overrides the target's own assembler choice, and the global is updated so that
    // later readers agree with the switch pushed here.
    g_asm_target = k_asm_target_gas_korva;
    push_named(cmd, k_asm_targets, g_asm_target);
  } else if (g_asm_target != k_asm_target_svr4) {
    push_named(cmd, k_asm_targets, g_asm_target);
  }
  if (g_obj_target != k_obj_target_svr4elf) push_named(cmd, k_obj_targets, g_obj_target);
}

}  // namespace

// The format must consume exactly one int, since value is the sole argument. The text is cut at 31
// characters, which is ample for a 32-bit number.
void drv_push_joined_number(argvec* cmd, const char* prefix, int32_t value, const char* format) {
  char text[32];
  std::snprintf(text, sizeof text, format, value);
  drv_push_joined(cmd, prefix, text);
}

// Finds a name to derive other file names from, trying in turn an object or other file with a
// non-empty name, the first link input of whatever kind, the definition file and the offload
// library. The result is borrowed from the lists or is a literal, so the caller must not free it.
const char* drv_first_link_input_name() {
  for (uint32_t i = 0; i < g_link_inputs.count; ++i) {
    const uint32_t kind = g_link_inputs.kinds[i];
    const char* text = g_link_inputs.items[i];
    if ((kind == INPUT_KIND_OBJECT || kind == INPUT_KIND_OTHER_FILE) && text != nullptr && *text != '\0')
      return g_offload_option_given ? "-loffload" : text;
  }
  if (g_link_inputs.count > 0) return g_link_inputs.items[0];
  if (g_def_file != nullptr) return g_def_file;
  if (g_offload_option_given) return "-loffload";
  du_fatal_internal(msg_id::assert_msg_format, "driver", __LINE__);
}

void drv_push_check_pointer_switches(argvec*) {}

void drv_push_classic_be_header(argvec* cmd) {
  av_push_option(cmd, opt_target_64bit() ? "-mGLOB_varn64=TRUE" : "-mGLOB_varn64=FALSE");
  drv_push_be_version_switch(cmd);
  drv_push_be_diag_switches(cmd);
  opt_push_data_model_switches(cmd);
}

void drv_push_be_version_switch(argvec* cmd) {
  drv_push_joined(cmd, "-mP1OPT_version=", drv_version_text_arch(g_target_word_size));
}

void drv_push_be_diag_switches(argvec* cmd) {
  if (opt_diag_enable_disable.count > 0 || g_fe_diag_items.count > 0) {
    // Both lists are merged so that the back end receives a single switch, with the command-line
    // items ahead of those gathered for the front end. The temporary list is freed once the joined
    // text has been pushed.
    argvec items{};
    av_append_all(&items, &opt_diag_enable_disable);
    av_append_all(&items, &g_fe_diag_items);
    av_push_comma_joined(cmd, &items, "-mGLOB_diag_enable_disable=");
    av_free(&items);
  }
  av_push_comma_joined(cmd, &opt_diag_error, "-mGLOB_diag_error=");
  av_push_comma_joined(cmd, &opt_diag_warning, "-mGLOB_diag_warning=");
  av_push_comma_joined(cmd, &opt_diag_remark, "-mGLOB_diag_remark=");
  if (opt_diag_dump && !g_diag_dump_sent) {
    av_push_option(cmd, "-mGLOB_diag_dump");
    g_diag_dump_sent = 1;
  }
  if (opt_diag_verbose) av_push_option(cmd, "-mGLOB_diag_verbose");
  if (opt_diag_id_numbers == 0) av_push_option(cmd, "-mGLOB_diag_use_numbers=FALSE");
  if (opt_diag_file != nullptr) drv_push_joined(cmd, "-mGLOB_diag_file=", opt_diag_file);
  if (opt_diag_message_catalog == 0) av_push_option(cmd, "-mGLOB_diag_use_message_catalog=FALSE");
}

// Builds the main list after the header. asm_out receives the assembly name chosen on the way, and
// object is used when the run produces an object itself. Calling this also changes globals, so it
// is meant to run once per back-end command and not as a query.
void drv_push_classic_be_switches(argvec* cmd, const char* source, input_kind kind, char** asm_out,
                                  const char* object) {
  av_push_option(cmd, "-mP1OPT_print_version=FALSE");
  if (opt_sox) av_push_option(cmd, "-mGLOB_save_options_in_exe");
  if (opt_sox_profile) av_push_option(cmd, "-mGLOB_save_prof_info_in_exe");
  if (opt_sox_inline) av_push_option(cmd, "-mIPOPT_ninl_save_info_in_exe");
  if (opt_fasm_blocks) av_push_option(cmd, "-mGLOB_use_msasm");
  av_push_option(cmd, "-mCG_use_gas_got_workaround=F");
  if (opt_align == 0) av_push_option(cmd, "-mP2OPT_align_option_used=TRUE");
  if (opt_gcc_version >= 320) drv_push_joined_number(cmd, "-mGLOB_gcc_version=", opt_gcc_version, "%d");
  drv_push_joined(cmd, "-mGLOB_options_string=", g_recorded_command_line);
  // Three states: 0 turns position independence off explicitly, 1 turns it on with a preemption
  // model, and any other value leaves it to the back end.
  if (opt_pic_requested == 0) av_push_option(cmd, "-mGLOB_position_independent_code=FALSE");
  if (opt_pic_requested == 1) {
    av_push_option(cmd, "-mGLOB_position_independent_code");
    av_push_option(cmd, "-mGLOB_preemption_model=3");
  }
  if (opt_pie_requested == 1) av_push_option(cmd, "-mGLOB_position_independent_executable");
  av_push_option(cmd, "-mGLOB_cxx_limited_range=FALSE");
  if (opt_traceback) av_push_option(cmd, "-mGLOB_traceback");
  // A switch is sent either way, so this setting does not depend on the back end's default.
  av_push_option(cmd, opt_fextend_arguments == 2 ? "-mCG_extend_parms=TRUE" : "-mCG_extend_parms=FALSE");
  if (opt_endian != 0) av_push_option(cmd, "-mGLOB_biendian_mode=TRUE");
  if (g_frontend_dir != nullptr) drv_push_joined(cmd, "-mGLOB_compiler_bin_directory=", g_frontend_dir);
  drv_push_defaultlib_switches(cmd);
  drv_push_check_stack_switch(cmd);
  drv_push_be_debug_switches(cmd, source);
  drv_push_asm_backup_switch(cmd);
  drv_push_dashboard_switches(cmd);
  if (opt_target_64bit() && g_data_model != DATA_MODEL_KIND_X32) opt_push_dtrans_ilp32_switch(cmd);
  if (opt_ftrapuv) g_debug_gz_flags |= 2;
  // 10 is 8 + 2, so stack checking includes the bit that opt_ftrapuv sets. With both options on,
  // the value stays 10, because the bits are combined and not added.
  if (opt_check_stack) g_debug_gz_flags |= 10;
  if (opt_check_uninit) av_push_option(cmd, "-mGLOB_runtime_check_undefined");
  // Pushed after both options above have added their bits; moved up, it would send an incomplete
  // value.
  if (g_debug_gz_flags != 0) drv_push_joined_number(cmd, "-mP3OPT_debug_gz=", g_debug_gz_flags, "%d");
  if (g_target_os_kind == TARGET_OS_KIND_VXWORKS && opt_mrtp) av_push_option(cmd, "-mGLOB_rtp_mode=TRUE");
  push_code_model_switches(cmd);
  drv_push_be_opt_switches(cmd);
  drv_push_ipo_link_only_switch(cmd);
  opt_push_pgo_ipo_switches(cmd, object);
  if (opt_fopenmp == OPENMP_KIND_STUBS) {
    av_push_option(cmd, "-mPAROPT_openmp_stubs=TRUE");
    if (!opt_thread_checking()) av_push_option(cmd, "-mGLOB_openmp_stub_lib");
  }
  push_target_names(cmd);
  if (opt_fvisibility != 0) push_named(cmd, k_visibilities, opt_fvisibility);
  av_push_comma_joined(cmd, &opt_fno_builtin, "-mP2OPT_intrin_disable_name=");
  if (opt_fkeep_static_consts == 1) av_push_option(cmd, "-mP2OPT_suppress_unreferenced_locals=FALSE");
  if (opt_fnon_call_exceptions == 1) av_push_option(cmd, "-mGLOB_ceh_asyncron_model");
  if (opt_fasynchronous_unwind_tables == 1) av_push_option(cmd, "-mGLOB_async_unwind_tables=TRUE");
  if (opt_fasynchronous_unwind_tables == 0) av_push_option(cmd, "-mGLOB_async_unwind_tables=FALSE");
  if (opt_funsigned_char) av_push_option(cmd, "-mGLOB_unsigned_char=true");
  if (opt_Winline == 1) av_push_option(cmd, "-mIPOPT_ninl_winline_report");
  // The assembly (a listing, "-S", a kept intermediate, or what the driver assembles itself) is
  // written where the name chosen for it says, also when the back end writes an object too.
  if (drv_cc1_asm_output_name(source, asm_out, kind))
    drv_push_joined(cmd, "-mGLOB_as_output_file=", g_asm_output_name);
  // Comes after the assembly name because both outputs may be wanted from one run, each under a
  // switch of its own.
  drv_push_obj_output_switch(cmd, object);
  drv_push_multisrc_switches(cmd);
  drv_push_source_dialect_switches(cmd, kind);
  drv_push_joined(cmd, "-mP1OPT_source_file_name=", source);
  char* full = hu_absolute_path(source);
  drv_push_joined(cmd, "-mP1OPT_full_source_file_name=", full);
  // The switch carries its own copy of the path, so the path is released here.
  du_free(full);
  push_long_double_switch(cmd);
  push_exception_switches(cmd);
  // These items come last, after everything derived from the options.
  av_append_all(cmd, &g_classic_be_options);
}

void drv_push_defaultlib_switches(argvec* cmd) {
  // Without embedded default libraries none of the switches below make sense, including those for
  // threads, profiling and decimal support.
  if (!g_embed_default_libs) return;
  av_push_option(cmd, "-mP3OPT_defaultlibs_omit=FALSE");
  push_named(cmd, k_runtime_libraries, opt_runtime_library);
  // Strictness codes 1 and 3 both drop the old-names library; other codes keep it.
  if (opt_strict_ansi == 1 || opt_strict_ansi == 3) av_push_option(cmd, "-mP3OPT_defaultlibs_oldnames=FALSE");
  if (opt_openmp_on() && g_thread_tool_mode != THREAD_TOOL_MODE_KIND_VORURA)
    av_push_option(cmd, "-mP3OPT_defaultlibs_threads=P3OPT_DEFAULTLIBS_THREADS_DEFAULT_5");
  if ((opt_thread_checking() && g_thread_tool_mode != THREAD_TOOL_MODE_KIND_VORURA) ||
      opt_assure_pname_given)
    av_push_option(cmd, "-mP3OPT_defaultlibs_assure");
  if (g_pgo_lib_required == 1) av_push_option(cmd, "-mGLOB_libkvpgo_required");
  if (g_decimal_lib_required == 1) av_push_option(cmd, "-mGLOB_libdecimal_required");
  if (opt_debug_parallel == 1) av_push_option(cmd, "-mP3OPT_defaultlibs_debug_parallel");
}

void drv_push_check_stack_switch(argvec* cmd) {
  // The probe size is always the default 4,096 bytes, which needs no switch of its own.
  if (g_stack_check_switches) av_push_option(cmd, "-mP1OPT_check_stack");
}

// Three reasons lead here: full debug information, line tables, or a report that needs lines. When
// the report is the sole reason, line information is limited and its emission suppressed, so the
// back end can use it without writing it to the output.
void drv_push_be_debug_switches(argvec* cmd, const char* source) {
  const bool debug = opt_g != 0;
  const bool lines = g_line_tables_only != 0;
  const bool report = (g_report_needs_debug & 1) != 0;
  if (!debug && !lines && !report) return;
  if (!debug) {
    if (lines || report) av_push_option(cmd, "-mP3OPT_debug_linenum_only");
    if (report) av_push_option(cmd, "-mP3OPT_debug_suppress_emission");
  }
  // Left out for the report-only case, where nothing is to be written.
  if (debug || lines) av_push_option(cmd, "-mP3OPT_emit_line_numbers");
  // With this, variables that are declared but not used stay visible when the optimisation level
  // was not implied.
  if (g_opt_implied == 0) av_push_option(cmd, "-mP2OPT_suppress_unreferenced_locals=FALSE");
  if (opt_ggdb != 0) push_named(cmd, k_debug_targets, opt_ggdb);
  if (opt_grecord_gcc_switches == 1) av_push_option(cmd, "-mDEBUG_record_switches");
  if (opt_gcolumn_info == 1) av_push_option(cmd, "-mP3OPT_emit_column_numbers");
  if (opt_feliminate_unused_debug_types == 0) av_push_option(cmd, "-mDEBUG_emit_all_type_info=TRUE");
  push_debug_info_level(cmd);
  if (opt_debug_pubnames) av_push_option(cmd, "-mDEBUG_emit_pubname");
  if (g_target_os_kind == TARGET_OS_KIND_VXWORKS || opt_femit_class_debug_always == 1)
    av_push_option(cmd, "-mP1OPT_vft_trigger_debug_types=FALSE");
  push_indirect_strings_switch(cmd);
  if (opt_debug_biendian == 1) av_push_option(cmd, "-mDEBUG_biendian=TRUE");
  push_inline_debug_switches(cmd);
  if (g_debug_format != 0) push_named(cmd, k_debug_formats, g_debug_format);
  // Comes last in the group and has its own conditions, so debug information alone does not split
  // the output.
  push_split_dwarf_switches(cmd, source);
}

// Prepares a second assembly name for runs in which the back end writes the object directly. When
// the driver assembles the text itself, that assembly exists anyway and no backup is needed.
void drv_push_asm_backup_switch(argvec* cmd) {
  if (!g_asm_backup_file || !last_phase_makes_object() || opt_use_asm) return;
  if (opt_Fa_kind != OUTPUT_NAME_KIND_NOT_GIVEN && opt_ipo_c != 0) return;
  char* name = nullptr;
  if (opt_save_temps_korva == 1) {
    char* suffix = du_concat("_as_", g_asm_suffix);
    // With kept temporaries the name is built from the first link input, "_as_" and the assembly
    // suffix, which makes it recognisable; otherwise a temporary file is used.
    name = hu_derive_name(drv_first_link_input_name(), suffix, true, 1);
    du_free(suffix);
  } else {
    name = hu_temp_file("as_.s");
  }
  // The name is recorded even when a listing was asked for, but the switch below is pushed only
  // without one.
  g_backend_alt_asm = name;
  if (opt_Fa_kind == OUTPUT_NAME_KIND_NOT_GIVEN)
    drv_push_joined(cmd, "-mGLOB_as_output_backup_file_name=", name);
}

void drv_push_dashboard_switches(argvec* cmd) {
  if (du_env_flag(false, "KORVA_EMIT_MESSAGES")) av_push_option(cmd, "-mGLOB_dashboard_emit_messages");
  if (du_env_flag(false, "KORVA_EMIT_BUILD_OPTIONS")) av_push_option(cmd, "-mGLOB_dashboard_emit_options");
  // Object names that are temporary say nothing to a reader, so the source name is used for the
  // dashboard when the object is temporary or the driver assembles it.
  if (g_temp_object_names || opt_use_asm) {
    av_push_option(cmd, "-mGLOB_dashboard_use_source_name");
    if (g_output_dir != nullptr && *g_output_dir != '\0')
      drv_push_joined(cmd, "-mGLOB_dashboard_per_object_dir=", g_output_dir);
  }
}

void drv_push_ipo_link_only_switch(argvec* cmd) {
  // Requires sources in the same run, a run that reaches linking, and opt_ipo_wp; if one is
  // absent, the back end gets no such hint.
  if (g_source_list.count > 0 && g_last_phase >= PHASE_KIND_LINK && opt_ipo_wp != 0)
    av_push_option(cmd, "-mGLOB_gastrel_ipo_link_only");
}

void drv_push_obj_output_switch(argvec* cmd, const char* object) {
  // When the driver assembles the text itself, the back end must not be told to write the object,
  // since the assembler step produces it.
  if (last_phase_makes_object() && !opt_use_asm) drv_push_joined(cmd, "-mGLOB_obj_output_file=", object);
}

void drv_push_multisrc_switches(argvec* cmd) {
  if (!opt_i_multisrc) return;
  // Only a name of the directory kind is passed on here, as one file name could not serve several
  // sources.
  if (opt_Fa != nullptr && opt_Fa_kind == OUTPUT_NAME_KIND_DIRECTORY)
    drv_push_joined(cmd, "-mGLOB_as_directory_name=", opt_Fa);
  if (opt_Fo != nullptr && opt_Fo_kind == OUTPUT_NAME_KIND_DIRECTORY)
    drv_push_joined(cmd, "-mGLOB_obj_directory_name=", opt_Fo);
  // Both names are also kept in globals because the list files are needed after this command has
  // been built. A further call replaces them with new temporaries.
  g_multisrc_src_file = hu_temp_file("srcs.txt");
  g_multisrc_clean_file = hu_temp_file("cleanup.txt");
  drv_push_joined(cmd, "-mGLOB_multisrc_source_file_file_name=", g_multisrc_src_file);
  drv_push_joined(cmd, "-mGLOB_multisrc_cleanup_files_file_name=", g_multisrc_clean_file);
}

void drv_push_source_dialect_switches(argvec* cmd, input_kind kind) {
  // The kind is normalised first, and every test below, including the one for preprocessed input,
  // sees the normalised kind.
  kind = drv_classic_lang_kind(kind);
  const char* dialect = "GLOB_SOURCE_DIALECT_NONE";
  // Bitcode has no source dialect of its own and is treated as C. Kinds that are neither C nor C++
  // keep the NONE value, so a dialect is sent in each case.
  if (av_is_c_kind(kind) || kind == INPUT_KIND_BITCODE || kind == INPUT_KIND_DEVICE_BITCODE) {
    dialect = "GLOB_SOURCE_DIALECT_C";
  } else if (av_is_cxx_kind(kind)) {
    dialect = "GLOB_SOURCE_DIALECT_C_PLUS_PLUS";
  }
  if (av_is_preprocessed_kind(kind)) av_push_option(cmd, "-mGLOB_source_preproc=T");
  drv_push_joined(cmd, "-mGLOB_source_dialect=", dialect);
}
