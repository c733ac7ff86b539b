// The Windows link step: the MSVC-compatible linker's command (output, LTO, debug and OpenMP
// switches, the trace and performance-library items, the inputs), the default libraries of the C
// runtime model, and the run.
#include "commands/link_windows.h"

#include "commands/default_libs.h"
#include "commands/link_linux.h"
#include "commands/perf_libs.h"
#include "commands/runtime_libs.h"
#include "options/inputs.h"
#include "options/options.h"
#include "options/target_settings.h"
#include "support/argvects.h"
#include "support/paths.h"
#include "support/report.h"
#include "support/run.h"
#include "support/signals.h"
#include "support/state.h"
#include "support/text.h"
#include "toolchain/install_roots.h"
#include "toolchain/setup.h"

namespace {

// Builds the argument list for the MSVC-compatible linker in one local argvec, runs the tool on it
// and returns its status. td_link_windows calls the pieces one after another and each appends to
// the same command, so the call order is the argument order. What they append comes from the
// option globals, g_link_inputs and the C runtime tables that g_crt_model indexes. The trace piece
// has to run before the inputs are copied, because it rewrites g_link_inputs.
void push_library(argvec* cmd, const char* name) { av_push(cmd, name, INPUT_KIND_LIBRARY); }

// The entry of a CRT-model table for the model in use; null for an empty entry (model 0, the
// only one this system sets, and model 9).
const char* crt_entry(const char* const* table) {
  // Model 6 in the math table gives "libmmt.lib". Models 0 and 9 hold an empty string and a model
  // outside the table fails the range test; both come back as null, and push_crt_libs then adds
  // nothing.
  if (table == nullptr || g_crt_model < 0 || g_crt_model >= k_crt_model_count) return nullptr;
  const char* entry = table[g_crt_model];
  return entry != nullptr && *entry != '\0' ? entry : nullptr;
}

// The words of a CRT-model entry as library items.
void push_crt_libs(argvec* cmd, const char* const* table) {
  if (const char* entry = crt_entry(table)) av_split_words(cmd, entry, INPUT_KIND_LIBRARY);
}

// The link inputs in order; a list file is read by the linker itself, through an at-sign.
void push_link_inputs(argvec* cmd) {
  for (uint32_t i = 0; i < g_link_inputs.count; ++i) {
    if (g_link_inputs.kinds[i] == INPUT_KIND_FILE_LIST) {
      av_push(cmd, du_concat("@", g_link_inputs.items[i]), INPUT_KIND_OBJECT);
    } else {
      av_push_from(cmd, &g_link_inputs, i);
    }
  }
}

// A sanitizer archive of the runtime folder, taken whole.
void push_whole_archive(argvec* cmd, const char* name) {
  const char* dir = td_clang_runtime_lib_dir();
  char* path = dir != nullptr ? du_path_join(dir, name) : du_strdup(name);
  av_push_option(cmd, du_concat_free("/wholearchive:", path, 2));
}

}  // namespace

void td_push_windows_link_output(argvec* cmd) {
  av_push_option(cmd, du_concat("-out:", opt_o != nullptr ? opt_o : ""));
  if (opt_llvm_family() && opt_lto_on()) {
    av_push_option(cmd, du_concat("-mllvm:-mcpu=", td_lto_cpu_name()));
    if (opt_advanced_optim) av_push_option(cmd, "-mllvm:-enable-korva-advanced-opts");
    if (const char* veclib = td_codegen_vector_library())
      av_push_option(cmd, du_concat("-mllvm:-vector-library=", veclib));
    for (uint32_t i = 0; i < g_lto_plugin_options.count; ++i)
      av_push_option(cmd, du_concat("-opt:", g_lto_plugin_options.items[i]));
    if (td_codegen_support_lib_allowed()) av_push_option(cmd, "-opt:fkorva-libkvrc-allowed");
  }
  // Stands outside the LTO block, so it is called for each link and not just for those that passed
  // the test above.
  td_push_lto_codegen_options(cmd, "-mllvm:");
}

void td_push_windows_link_debug(argvec* cmd) {
  // Placed before the opt_g test so that model 6 excludes libcpmt even in a link without debug
  // information.
  if (g_crt_model == 6) av_push_option(cmd, "-nodefaultlib:libcpmt");
  if (!opt_g) return;
  av_push_option(cmd, "-debug");
  char* pdb = hu_derive_name(opt_o != nullptr ? opt_o : "", ".pdb", true, 1);
  av_push_option(cmd, du_concat_free("-pdb:", pdb, 2));
}

void td_push_windows_link_misc(argvec* cmd) {
  if (g_target_word_size == WORD_SIZE_KIND_64 && opt_auto_ilp32)
    av_push_option(cmd, "-LARGEADDRESSAWARE:NO");
  if (!opt_V) av_push_option(cmd, "-nologo");
  if (opt_traceback) av_push_option(cmd, "-incremental:no");
}

void td_push_windows_openmp(argvec* cmd) {
  if (opt_openmp_on()) {
    // Under thread checking the library is not named, but the two vcomp exclusions below still
    // apply.
    if (!opt_thread_checking()) av_push_option(cmd, "-defaultlib:libkvomp5md.lib");
  } else if (opt_fopenmp != OPENMP_KIND_OFF) {
    // OpenMP is neither on nor explicitly off here, so the vcomp defaults are left alone. An
    // explicit OPENMP_KIND_OFF falls through and excludes them, just as OpenMP being on does.
    return;
  }
  av_push_option(cmd, "-nodefaultlib:vcomp.lib");
  av_push_option(cmd, "-nodefaultlib:vcompd.lib");
}

void td_push_windows_libs(argvec* cmd) {
  if (opt_llvm_family()) {
    if (opt_fprofile_instr_generate || opt_fprofile_generate || opt_fprofile_arcs)
      drv_push_profile_runtime(cmd);
    if (g_sanitizer_kind == 1) {
      push_whole_archive(cmd, "clang_rt.asan_static-x86_64.lib");
      push_whole_archive(cmd, "clang_rt.asan-x86_64.lib");
    }
  }
  // The profile and sanitizer archives above do not depend on this option; the libraries below do.
  if (!opt_use_asm) return;
  // g_crt_lib_tables starts out null and is dereferenced without a test, so it must be set before
  // the link step runs.
  if (td_link_support_lib_allowed()) push_crt_libs(cmd, g_crt_lib_tables->intrinsics);
  if (!opt_korva_lib_left_out(NO_KORVA_LIB_KIND_KVMF)) push_crt_libs(cmd, g_crt_lib_tables->math);
  if (opt_strict_ansi != 1) push_library(cmd, "oldnames.lib");
  if (opt_i_tendrak == 1) push_library(cmd, "tendrakrts.lib");
  push_crt_libs(cmd, g_crt_lib_tables->crt_lib);
}

int td_link_windows() {
  if (const int stop = td_ipo_link_stop()) {
    if (stop != 3)
      du_warning(msg_id::intermediate_IPO_file_produced, stop == 1 ? g_asm_suffix : g_obj_suffix);
    hu_exit(0);
  }
  argvec cmd{};
  av_push(&cmd, g_linker_tool, INPUT_KIND_ARG);
  td_push_windows_link_output(&cmd);
  td_push_windows_link_debug(&cmd);
  td_push_windows_link_misc(&cmd);
  td_push_windows_openmp(&cmd);
  // Must stay ahead of push_link_inputs: it puts the trace library into g_link_inputs, and a later
  // call would change the list after it had been copied.
  td_push_windows_trace(&cmd);
  td_push_perf_lib_dirs(&cmd);
  av_append_all(&cmd, &g_linker_list);
  push_link_inputs(&cmd);
  td_push_windows_libs(&cmd);
  if (g_offload_mode == OFFLOAD_MODE_KIND_DEVICE_OBJECTS) td_push_offload_runtime_libs(&cmd);

  g_per_job_argfiles = 0;
  const int status =
      hu_run_tool_wait(g_linker_tool, &cmd, nullptr, nullptr,
                       RUN_FLAG_ARGFILE_QUOTE_SPACED | RUN_FLAG_BOM_UTF8 | RUN_FLAG_NO_BOM);
  av_free(&cmd);
  return status;
}
