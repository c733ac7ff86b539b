// Argument groups of the front end's "-cc1" command, each pushed in its fixed order.
#include "commands/cc1_args.h"

#include <cstdint>
#include <string>

#include "commands/fragments.h"
#include "commands/link_linux.h"
#include "options/cpu.h"
#include "options/offload.h"
#include "options/options.h"
#include "options/target_settings.h"
#include "support/argvects.h"
#include "support/files.h"
#include "support/paths.h"
#include "support/report.h"
#include "support/run.h"
#include "support/state.h"
#include "support/text.h"
#include "toolchain/host_setup.h"
#include "toolchain/llvm_triple.h"
#include "toolchain/setup.h"

namespace {

// Turns the driver's option state into argument groups of the front end's command, appending each
// to the caller's list. The settings come mostly from globals, and a value that no branch handles
// usually adds nothing. Small local helpers format numbers and look up names in tables indexed by
// option codes. The exported groups do not call one another, so their order is the caller's;
// drv_push_compat_options runs several local groups in sequence itself. Besides the list,
// drv_push_std writes shared state here, opt_std, which has to be put back before the next input.
void push_number(argvec* cmd, const char* prefix, int64_t number) {
  drv_push_joined(cmd, prefix, std::to_string(number).c_str());
}

// An option and a number as two items.
void push_option_number(argvec* cmd, const char* option, int64_t number) {
  // The std::string dies at the end of this statement, so the list gets a copy of its text.
  drv_push_option_value(cmd, option, du_copy(std::to_string(number)));
}

// The entry of a table indexed by a code from 1, null outside it.
template <size_t N>
const char* entry(const char* const (&table)[N], int32_t code) {
  // The lower bound is tested first, so a zero or negative code never reaches the cast, which
  // would turn it into a huge index. With three entries, code 3 gives table[2] and code 4 gives
  // null.
  return code >= 1 && static_cast<size_t>(code) <= N ? table[code - 1] : nullptr;
}

// Accepts null so that the result of entry() can be passed straight in: a runtime code outside
// 1..8 then adds no library.
void push_dependent_lib(argvec* cmd, const char* name) {
  if (name != nullptr) drv_push_joined(cmd, "--dependent-lib=", name);
}

}  // namespace

// Each table holds the variant of one library that matches the C runtime choice, so all four are
// read with the same code. Choice 3, for example, gives libcmt, libkvrcmt, libmmt and
// tesvar_dispmt. A new runtime choice needs an entry in every table at the same position.
void drv_push_dependent_libs(argvec* cmd) {
  if (!g_embed_default_libs) return;
  // Indexed by the C runtime choice 1..8.
  static const char* const k_c_runtime[] = {"msvcrt", "libc",    "libcmt", "msvcrtd",
                                            "libcd",  "libcmtd", "msvcrt", "msvcrtd"};
  static const char* const k_support[] = {"libkvrcmt", "libkvrc",   "libkvrcmt", "libkvrcmt",
                                          "libkvrc",   "libkvrcmt", "libkvrc",   "libkvrc"};
  static const char* const k_math[] = {"libmmd", "libm",   "libmmt", "libmmd",
                                       "libm",   "libmmt", "libmmd", "libmmd"};
  static const char* const k_vector_math[] = {"tesvar_dispmd", "tesvar_disp",  "tesvar_dispmt",
                                              "tesvar_dispmd", "tesvar_disp",  "tesvar_dispmt",
                                              "tesvar_dispmd", "tesvar_dispmd"};
  const int32_t rt = opt_runtime_library;
  push_dependent_lib(cmd, entry(k_c_runtime, rt));
  // The libraries below depend on further conditions besides the runtime choice; a target or
  // option that rules one out leaves the others in place.
  if (td_link_support_lib_allowed()) {
    push_dependent_lib(cmd, entry(k_support, rt));
  }
  // One call asks about both kinds, since this library is dropped on behalf of either the KVMF or
  // the LIBM setting.
  if (!opt_korva_lib_left_out(NO_KORVA_LIB_KIND_KVMF | NO_KORVA_LIB_KIND_LIBM))
    push_dependent_lib(cmd, entry(k_math, rt));
  push_dependent_lib(cmd, "oldnames");
  if (td_link_veclib_allowed()) {
    push_dependent_lib(cmd, entry(k_vector_math, rt));
  }
  if (g_decimal_lib_required == 1) push_dependent_lib(cmd, "libdecimal");
  if (opt_openmp_on()) push_dependent_lib(cmd, "libkvomp5md");
  if (opt_i_tendrak) push_dependent_lib(cmd, "tendrakrts");
  if (opt_qopt_matmul == 1) push_dependent_lib(cmd, "libmatmul");
}

// The tests form a precedence list and exactly one action is pushed. Precompiled headers come
// first, so they win over the last phase; preprocessing comes before code generation, so an IR
// option has no effect on a run that stops there.
void drv_push_cc1_action(argvec* cmd, input_kind kind) {
  const int32_t phase = g_last_phase;
  // Assembler source that needs the preprocessor gets a preprocessing action whatever the last
  // phase is, because the front end does not assemble it in this command.
  const bool asm_with_cpp = kind == INPUT_KIND_ASM_CPP || kind == INPUT_KIND_STDIN_ASM_CPP;
  if (opt_verify_pch) {
    av_push_option(cmd, "-verify-pch");
  } else if (opt_pch == 1) {
    av_push_option(cmd, "-emit-pch");
  } else if (phase <= PHASE_KIND_PREPROCESS_FILE || asm_with_cpp) {
    // A dependencies-only run needs the includes followed but no preprocessed text, hence the
    // variant that prints none.
    av_push_option(cmd, phase == PHASE_KIND_DEPENDENCIES ? "-Eonly" : "-E");
    if (opt_EP) av_push_option(cmd, "-P");
  } else if (opt_emit_llvm || g_device_ir_compile) {
    // Textual IR is emitted when the run stops at assembly, except in the unbundling pass, which
    // gets bitcode even then. The bitcode form also keeps the use-list order, so reading it back
    // preserves the order of uses.
    if (phase == PHASE_KIND_ASSEMBLY && g_pass_state != PASS_STATE_KIND_UNBUNDLE) {
      av_push_option(cmd, "-emit-llvm");
    } else {
      av_push_option(cmd, "-emit-llvm-bc");
      av_push_option(cmd, "-emit-llvm-uselists");
    }
  } else if (phase == PHASE_KIND_ASSEMBLY || opt_use_asm) {
    // Under link-time optimisation the assembly step yields IR text in place of machine assembly,
    // as the object step below yields bitcode in place of an object.
    av_push_option(cmd, opt_lto_on() ? "-emit-llvm" : "-S");
  } else if (phase == PHASE_KIND_SYNTAX_ONLY) {
    av_push_option(cmd, "-fsyntax-only");
  } else {
    av_push_option(cmd, opt_lto_on() ? "-emit-llvm-bc" : "-emit-obj");
  }
}

namespace {

// Two independent version arguments are produced here: the one for the compatibility mode comes
// from opt_gcc_version, the one for the predefined GNU macros from opt_fgnuc_version.
void push_gnu_version(argvec* cmd) {
  if (opt_gcc_version >= 320) {
    if (g_driver_family == DRIVER_FAMILY_KIND_LLVM) {
      // This driver family reports one fixed version, 4.2.1 in the same encoding, whatever
      // opt_gcc_version holds beyond the threshold.
      av_push_option(cmd, "--gnu_version=40201");
    } else {
      // The parts are packed as major * 10000 + minor * 100 + patch, so 4, 8 and 5 become 40805.
      gcc_version_parts v;
      drv_decode_gcc_version(opt_gcc_version, &v);
      // In 64 bits: a large version number must not wrap.
      push_number(cmd,
                  "--gnu_version=", int64_t{v.major} * 10000 + int64_t{v.minor} * 100 + v.patch);
    }
  }
  if (opt_fgnuc_version != nullptr) {
    if (hu_is_version(opt_fgnuc_version)) {
      drv_push_joined(cmd, "-fgnuc-version=", opt_fgnuc_version);
    } else {
      // A malformed version is reported and then dropped; the 4.2.1 default below is not used in
      // its place.
      du_cmdline_warning(msg_id::invalid_argument_for_option1, "-", "fgnuc-version");
    }
  } else if (!hu_is_windows_target()) {
    av_push_option(cmd, "-fgnuc-version=4.2.1");
  }
}

// The C++ language switches: run-time type information and exceptions.
void push_cxx_runtime_options(argvec* cmd, bool windows) {
  if (opt_fexceptions == 1) av_push_option(cmd, "-fexceptions");
  if (g_cxx_mode && opt_frtti == 0) av_push_option(cmd, windows ? "-fno-rtti-data" : "-fno-rtti");
  // Exceptions are on in C++ unless switched off explicitly. A setting of 1 has already pushed
  // "-fexceptions" above, so it is added below for the other values alone and appears once.
  if (g_cxx_mode && g_source_language != 1 && opt_fexceptions != 0) {
    av_push_option(cmd, "-fcxx-exceptions");
    if (opt_fexceptions != 1) av_push_option(cmd, "-fexceptions");
    if (windows && opt_EH_externc == 1 && g_source_language == 2) av_push_option(cmd, "-fexternc-nounwind");
  }
}

void push_diagnostics_options(argvec* cmd) {
  if (opt_fdiagnostics_show_option == 0) av_push_option(cmd, "-fno-diagnostics-show-option");
  // The value 255 means that no choice was made; colour is then used when standard error is a
  // terminal. An explicit 1 skips that check.
  if (opt_fcolor_diagnostics == 1 || (opt_fcolor_diagnostics == 255 && !hu_stderr_not_tty())) {
    av_push_option(cmd, "-fcolor-diagnostics");
  }
  // Codes start at 1, so 1 selects "none" and 3 selects "name".
  static const char* const k_categories[] = {"none", "id", "name"};
  drv_push_option_value(cmd, "-fdiagnostics-show-category",
                        entry(k_categories, opt_fdiagnostics_show_category));
  static const char* const k_formats[] = {"clang", "msvc", "vi"};
  drv_push_option_value(cmd, "-fdiagnostics-format", entry(k_formats, opt_fdiagnostics_format));
  if (opt_falias == 1) av_push_option(cmd, "-fargument-noalias");
  // The width and the signedness of wchar_t are set as a pair: short goes with unsigned, int with
  // signed. Any other value leaves both to the front end.
  if (opt_fshort_wchar == 1) {
    av_push_option(cmd, "-fwchar-type=short");
    av_push_option(cmd, "-fno-signed-wchar");
  } else if (opt_fshort_wchar == 0) {
    av_push_option(cmd, "-fwchar-type=int");
    av_push_option(cmd, "-fsigned-wchar");
  }
  if (opt_fshow_column == 0) av_push_option(cmd, "-fno-show-column");
  if (opt_ftemplate_depth >= 0) push_option_number(cmd, "-ftemplate-depth", opt_ftemplate_depth);
  // The limit is passed on every command. A negative setting counts as not given and becomes 19,
  // while 0 is passed through as it is.
  push_option_number(cmd, "-ferror-limit", opt_fmax_errors < 0 ? 19 : opt_fmax_errors);
  if (opt_fms_compatibility == 1) av_push_option(cmd, "-fms-compatibility");
  if (opt_fuse_line_directives == 1) av_push_option(cmd, "-fuse-line-directives");
}

void push_windows_compat_options(argvec* cmd, const char* object_name) {
  av_push_option(cmd, "-fdeprecated-macro");
  if (opt_strict_ansi != 1) av_push_option(cmd, "-fms-extensions");
  // Indexed by the compatibility version from 8.
  static const char* const k_ms_versions[] = {"18.00", "19.00", "19.10", "19.20"};
  if (opt_msvc_version >= 8) {
    // The table starts at version 8, so 7 is subtracted to get a code from 1: version 9 becomes 2
    // and selects "19.00". Version 12 becomes 5, lies past the end and adds no argument.
    const char* version = entry(k_ms_versions, opt_msvc_version - 7);
    if (version != nullptr) drv_push_joined(cmd, "-fms-compatibility-version=", version);
  }
  // This test also covers versions below the table, which get no compatibility version above.
  if (opt_msvc_version <= 8) av_push_option(cmd, "-fno-threadsafe-statics");
  av_push_option(cmd, "-fdelayed-template-parsing");
  if (opt_g) av_push_option(cmd, "-fms-debug-info-file-type=pdb");
  // An output name given as a file, or as a kind that sorts after it, takes precedence over the
  // compile step's own object name. The comparison relies on the order of the output name kinds.
  drv_push_joined(cmd, "-fms-debug-info-obj-file=",
                  opt_Fo_kind >= OUTPUT_NAME_KIND_FILE ? opt_Fo : object_name);
  drv_push_option_value(cmd, "-header-base-path", g_install_root);
}

}  // namespace

void drv_push_compat_options(argvec* cmd, const char* object_name) {
  const bool windows = hu_is_windows_target();
  av_push_option(cmd, "-fkorva-compatibility");
  if (windows) av_push_option(cmd, "-Wno-c++11-narrowing");
  push_gnu_version(cmd);
  if (opt_fpermissive == 1) av_push_option(cmd, "-gnu-permissive");
  av_push_option(cmd, "-fheinous-gnu-extensions");
  if (opt_ggnu_pubnames == 1) av_push_option(cmd, "-ggnu-pubnames");
  av_push_option(cmd, "-mconstructor-aliases");
  // With 255, no choice made, unwind tables are on for 64-bit targets and left alone for the rest.
  if (opt_fasynchronous_unwind_tables == 1 ||
      (opt_fasynchronous_unwind_tables == 255 && g_target_word_size == WORD_SIZE_KIND_64)) {
    av_push_option(cmd, "-funwind-tables=2");
  }
  if (opt_strict_ansi == 1) av_push_option(cmd, "-pedantic");
  if (opt_funsigned_char) av_push_option(cmd, "-fno-signed-char");
  if (opt_fmerge_all_constants == 1) av_push_option(cmd, "-fmerge-all-constants");
  if (opt_foperator_names == 0) av_push_option(cmd, "-fno-operator-names");
  // The macro is supplied on behalf of the user, so it is left out once g_has_exceptions_defined
  // says that a definition already exists.
  if (windows && opt_msvc_version >= 7 && g_cxx_mode && !g_has_exceptions_defined) {
    av_push_option(cmd, "-D_HAS_EXCEPTIONS=1");
  }
  // The driver passes every include directory itself.
  if (opt_nostdinc == 0) {
    av_push_option(cmd, "-nostdsysteminc");
    av_push_option(cmd, "-nobuiltininc");
  }
  if (opt_nostdincxx) av_push_option(cmd, "-nostdinc++");
  push_cxx_runtime_options(cmd, windows);
  if (opt_faligned_allocation == 1) av_push_option(cmd, "-faligned-allocation");
  if (opt_faligned_allocation == 0) av_push_option(cmd, "-fno-aligned-allocation");
  av_push_option(cmd, "-fobjc-runtime=gcc");
  push_diagnostics_options(cmd);
  if (windows) push_windows_compat_options(cmd, object_name);
  if (opt_trigraphs == 1) av_push_option(cmd, "-ftrigraphs");
  // The default convention needs no argument, and a convention without a spelling in the front end
  // is passed over without a message.
  if (opt_regcall != g_default_call_convention) {
    const char* convention = td_call_convention_clang_spelling(opt_regcall);
    if (convention != nullptr) drv_push_joined(cmd, "-fdefault-calling-conv=", convention);
  }
  if (opt_fkeep_static_consts == 1) av_push_option(cmd, "-fkeep-static-consts");
  if (opt_fassume_sane_operator_new == 0) av_push_option(cmd, "-fno-assume-sane-operator-new");
}

void drv_push_target_features(argvec* cmd, const argvec* features) {
  drv_push_list_option(cmd, features, "-target-feature", true);
}

// The output file and the target of the rule are chosen separately. With "MD" and a dep_name, both
// follow dep_name; in a dependencies-only run without "MD", dep_name is the output file while the
// target is still the object name derived from the source.
void drv_push_dependency_file_opts(argvec* cmd, const char* source, const char* dep_name) {
  const bool dependencies_only = g_last_phase == PHASE_KIND_DEPENDENCIES;
  if (!dependencies_only && !opt_MD) return;
  // A single dash stands for standard output and stays in force for a dependencies-only run that
  // names no file.
  const char* file = "-";
  if (opt_MF != nullptr) {
    // An explicit file name beats every derived one.
    file = opt_MF;
  } else if (opt_MD) {
    file = hu_derive_name(dep_name != nullptr ? dep_name : source, ".d", dep_name != nullptr, 1);
  } else if (dep_name != nullptr) {
    file = dep_name;
  }
  drv_push_option_value(cmd, "-dependency-file", file);
  // Explicit targets replace the derived one completely. Both lists go out under "-MT", with the
  // "MQ" items ahead of the "MT" items whatever their order on the command line.
  if (opt_MQ.count != 0 || opt_MT.count != 0) {
    drv_push_list_option(cmd, &opt_MQ, "-MT", true);
    drv_push_list_option(cmd, &opt_MT, "-MT", true);
  } else if (dep_name != nullptr && opt_MD) {
    drv_push_option_value(cmd, "-MT", dep_name);
  } else {
    drv_push_option_value(cmd, "-MT", hu_derive_name(source, g_obj_suffix, false, 1));
  }
  if (!opt_MM) av_push_option(cmd, "-sys-header-deps");
  if (opt_MG) av_push_option(cmd, "-MG");
  if (opt_MP) av_push_option(cmd, "-MP");
}

// Joins up to two sources into one space-separated value. With attributes "a:b" and the plain
// switch on, the text is "a:b use-tesvar:true"; with neither source, nothing is pushed.
void drv_push_math_attr_opts(argvec* cmd) {
  const char* list = opt_fkvmf_use_tesvar_list;
  // An explicit list wins; the plain switch merely stands in for the list value "true".
  if (list == nullptr && opt_fkvmf_use_tesvar == 1) list = "true";
  const char* attributes = opt_fkvmf_attr;
  std::string text;
  if (list != nullptr) {
    text = attributes != nullptr ? std::string(attributes) + " " : std::string();
    text += std::string("use-tesvar:") + list;
  } else if (attributes != nullptr) {
    text = attributes;
  } else {
    return;
  }
  drv_push_joined(cmd, "-mGLOB_kvmf_attr=", text.c_str());
}

void drv_push_optimization_opts(argvec* cmd, const char* source) {
  static const char* const k_levels[] = {"-O0", "-Os", "-O1", "-Og", "-Ot", "-Ox", "-O2", "-O3"};
  av_push_option(cmd, entry(k_levels, opt_llvm_opt_level));
  // Codes from 6 up are "-Ox", "-O2" and "-O3" in the table above, so reordering that table would
  // change which levels vectorise. Each vectoriser can still be switched off by itself, and
  // opt_vec at 0 stops both.
  if (opt_llvm_opt_level >= 6 && opt_vec != 0) {
    if (opt_fvectorize != 0) av_push_option(cmd, "-vectorize-loops");
    if (opt_fslp_vectorize != 0) av_push_option(cmd, "-vectorize-slp");
  }
  if (const char* veclib = td_codegen_vector_library()) {
    drv_push_joined(cmd, "-fveclib=", veclib);
  }
  // SPIR targets get no link-time arguments here even when the option is on.
  if (opt_lto_on() && !hu_is_spir_target()) {
    av_push_option(cmd, opt_flto == LTO_KIND_FULL ? "-flto" : "-flto=thin");
    av_push_option(cmd, "-flto-unit");
  }
  if (opt_ansi_alias == 0) av_push_option(cmd, "-relaxed-aliasing");
  // The general switch and the level are separate settings, and either of them at 0 stops
  // inlining.
  if (opt_finline == 0 || opt_Ob == 0) av_push_option(cmd, "-fno-inline");
  if (opt_finline_functions == 0) av_push_option(cmd, "-fno-inline-functions");
  if (opt_Ob == 1) av_push_option(cmd, "-finline-hint-functions");
  if (opt_Ob == 2) av_push_option(cmd, "-finline-functions");
  if (opt_advanced_optim) av_push_option(cmd, "-fkorva-advanced-optim");
  if (opt_fcoverage_mapping != 0) av_push_option(cmd, "-fcoverage-mapping");
  if (opt_fprofile_instr_generate) {
    av_push_option(cmd, "-fprofile-instrument=clang");
    if (opt_fprofile_instr_generate_path != nullptr) {
      drv_push_joined(cmd, "-fprofile-instrument-path=", opt_fprofile_instr_generate_path);
    }
  }
  if (opt_fprofile_generate) {
    av_push_option(cmd, "-fprofile-instrument=llvm");
    if (opt_fprofile_generate_path != nullptr) {
      // The value names a folder: the runtime writes a file of its own name there, one per
      // program (%m), as clang does.
      char* path = du_path_join(opt_fprofile_generate_path, "default_%m.profraw");
      drv_push_joined(cmd, "-fprofile-instrument-path=", path);
      // The joined argument holds its own text, so the path can be released here.
      du_free(path);
    }
  }
  if (opt_fprofile_use != nullptr) {
    // A folder holds the merged counts under the name the profile tools give them, as clang
    // reads it.
    char* path = hu_is_directory(opt_fprofile_use) != 0
                     ? du_path_join(opt_fprofile_use, "default.profdata")
                     : du_strdup(opt_fprofile_use);
    drv_push_joined(cmd, "-fprofile-instrument-use-path=", path);
    du_free(path);
  }
  if (opt_fjump_tables == 3) av_push_option(cmd, "-fno-jump-tables");
  if (opt_fprofile_arcs) av_push_option(cmd, "-femit-coverage-data");
  if (opt_ftest_coverage) av_push_option(cmd, "-femit-coverage-notes");
  if (opt_ffunction_sections == 1) av_push_option(cmd, "-ffunction-sections");
  if (opt_pg) av_push_option(cmd, "-pg");
  // Both -2 and a positive count turn unrolling on, and the count itself is not part of this
  // argument. Zero turns it off, and other negative values add nothing.
  if (opt_funroll_loops == -2 || opt_funroll_loops > 0) av_push_option(cmd, "-funroll-loops");
  if (opt_funroll_loops == 0) av_push_option(cmd, "-fno-unroll-loops");
  // The test also keeps zero away from __builtin_clz, whose result is undefined for it. An
  // alignment of 24 has 27 leading zero bits, so 31 - 27 gives 4, meaning 16 bytes.
  if (opt_falign_functions > 0) {
    // The alignment as a power of two, rounded down.
    const int log2 = 31 - __builtin_clz(static_cast<uint32_t>(opt_falign_functions));
    push_option_number(cmd, "-function-alignment", log2);
  }
  if (opt_fwhole_program_vtables == 1) av_push_option(cmd, "-fwhole-program-vtables");
  if (opt_qopt_zmm_usage == 1) av_push_option(cmd, "-mprefer-vector-width=512");
  if (opt_qopt_zmm_usage == 2) av_push_option(cmd, "-mprefer-vector-width=256");
  av_push_comma_joined(cmd, &g_cpu_ax_list, g_ax_as_mauto_arch ? "-mauto-arch=" : "-ax=");
  // A device pass at level code 1, which is "-O0", gets no optimiser option groups; every other
  // combination does.
  const bool device_pass = g_offload_targets.count != 0 && g_pass_state == PASS_STATE_KIND_DEVICE;
  if (!(device_pass && opt_llvm_opt_level == 1)) drv_push_mllvm_opt_groups(cmd, source, true);
}

void drv_push_sanitizer_opts(argvec* cmd) {
  if (!opt_fsanitize) return;
  if (opt_fsanitize_memory == 1) av_push_option(cmd, "-fsanitize=memory");
  if (opt_fsanitize_memory_use_after_dtor == 1) av_push_option(cmd, "-fsanitize-memory-use-after-dtor");
  if (opt_fsanitize_memory_track_origins > 0) {
    push_number(cmd, "-fsanitize-memory-track-origins=", opt_fsanitize_memory_track_origins);
  }
}

// The C kinds depend on g_cxx_mode, so that mode has to be set for this input before the call.
// Kinds without a case of their own fall back to "c++".
void drv_push_x_language(argvec* cmd, input_kind kind) {
  const bool cxx = g_cxx_mode != 0;
  const char* language = "c++";
  switch (kind) {
    // Standard input has the language of the file kind it stands for.
    case INPUT_KIND_C_PREPROCESSED:
    case INPUT_KIND_STDIN_C_PREPROCESSED:
      language = cxx ? "c++-cpp-output" : "cpp-output";
      break;
    case INPUT_KIND_CXX_PREPROCESSED:
    case INPUT_KIND_STDIN_CXX_PREPROCESSED:
      language = "c++-cpp-output";
      break;
    case INPUT_KIND_C_HEADER:
      language = cxx ? "c++-header" : "c-header";
      break;
    case INPUT_KIND_C:
    case INPUT_KIND_STDIN_C:
    // Standard input without a language is only ever preprocessed: as the driver's own language,
    // so that "kvc -E -" reads C like every C compiler's driver does.
    case INPUT_KIND_STDIN:
      language = cxx ? "c++" : "c";
      break;
    case INPUT_KIND_CXX_HEADER:
      language = "c++-header";
      break;
    case INPUT_KIND_ASM_CPP:
    case INPUT_KIND_STDIN_ASM_CPP:
      language = "assembler-with-cpp";
      break;
    case INPUT_KIND_BITCODE:
      language = "ir";
      break;
    default:
      break;
  }
  drv_push_option_value(cmd, "-x", language);
}

void drv_push_std(argvec* cmd) {
  // Without a named standard no argument is added, which leaves the choice to the front end, and
  // opt_std stays untouched.
  const int32_t s = drv_front_end_std();
  if (s == STD_KIND_NONE || s == STD_KIND_UNNAMED) return;
  if (opt_std == STD_KIND_NONE) opt_std = s;
  if (const char* name = drv_std_name(s)) drv_push_joined(cmd, "-std=", name);
}
