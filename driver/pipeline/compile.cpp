// The per-input compile loop of a pass and the compile chain of one source.
#include "pipeline/compile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "cmdline/matcher.h"
#include "cmdline/outputs.h"
#include "commands/assemble.h"
#include "commands/cc1.h"
#include "commands/classic_backend.h"
#include "commands/classic_frontend.h"
#include "commands/fragments.h"
#include "commands/host_preprocess.h"
#include "commands/tool_runs.h"
#include "options/inputs.h"
#include "options/offload.h"
#include "options/options.h"
#include "options/passthrough.h"
#include "options/pgo.h"
#include "pipeline/finalize.h"
#include "pipeline/outputs.h"
#include "pipeline/pass.h"
#include "support/files.h"
#include "support/jobs.h"
#include "support/paths.h"
#include "support/process.h"
#include "support/report.h"
#include "support/run.h"
#include "support/state.h"
#include "support/temp.h"
#include "support/text.h"
#include "toolchain/assembler_choice.h"
#include "toolchain/host_defaults.h"
#include "toolchain/host_setup.h"
#include "toolchain/host_tools.h"
#include "toolchain/llvm_triple.h"
#include "toolchain/output_names.h"
#include "toolchain/probes.h"
#include "toolchain/setup.h"
#include "toolchain/setup_after_options.h"

// Sources wait here until the batch is full or the source list ends. compile_source then compiles
// and empties the group; each tag is the source's index into g_link_inputs.
argvec g_multisrc_group;
uint8_t g_multisrc_group_open = 0;
// Is 1 while the LLVM family compiles a header into a precompiled one. drv_pch_state sets it and
// clears it at the next input; it keeps compile_source from running its separate
// precompiled-header step.
uint8_t g_pch_header_compile = 0;

namespace {

// The run flags of every compile: an argument file that quotes every item, no byte-order mark.
constexpr run_flags k_compile_run_flags = RUN_FLAG_NO_BOM | RUN_FLAG_ARGFILE_QUOTE_ALL;
// A step status that ends the loop at once.
constexpr int k_stop_status = -42;

// "MD" and "MP" as given, kept while preprocessed inputs run without them.
bool g_dependency_options_cleared = false;
uint8_t g_saved_MD = 0;
uint8_t g_saved_MP = 0;

// The settings that a header compile changed, put back at the next input.
struct header_state {
  bool saved = false;
  int32_t last_phase = PHASE_KIND_UNSET;
  int32_t pch = 0;
  char* pch_file = nullptr;
};
// Written and read back by drv_pch_state alone; the saved flag tells whether there is something to
// put back.
header_state g_header_state;

// Set when a compile was handed to a job in its slot: the slot then belongs to the job.
bool g_slot_taken = false;

// The captures of the self-check compile, compared with those of the first compile.
char* g_self_check_object = nullptr;
// drv_self_check creates these files, and drv_self_check_compare reads them after the object has
// been assembled.
char* g_self_check_out2 = nullptr;
char* g_self_check_err2 = nullptr;

bool is_plain_asm_kind(input_kind kind) { return kind == INPUT_KIND_ASM || kind == INPUT_KIND_STDIN_ASM; }
bool is_asm_cpp_kind(input_kind kind) { return kind == INPUT_KIND_ASM_CPP || kind == INPUT_KIND_STDIN_ASM_CPP; }
bool is_bitcode_kind(input_kind kind) { return kind == INPUT_KIND_BITCODE || kind == INPUT_KIND_DEVICE_BITCODE; }
// A range test, so it depends on the order of the enumerators between the two bounds.
bool is_fortran_kind(input_kind kind) {
  return kind >= INPUT_KIND_FORTRAN_LISTED && kind <= INPUT_KIND_RESERVED_16;
}

bool offload() { return g_offload_targets.count != 0; }
bool ipo_on() { return opt_ipo_wp != 0; }

// A C or C++ kind that compiles as C++ under this driver name.
bool compiles_as_cxx(input_kind kind) {
  // A C source counts as C++ under a C++ driver name unless "-x c" was given.
  return av_is_cxx_kind(kind) || (av_is_c_kind(kind) && hu_driver_is_cxx() && opt_x != X_LANGUAGE_KIND_C);
}

bool in_list(const argvec* list, const char* text) {
  for (uint32_t i = 0; i < list->count; ++i)
    if (std::strcmp(list->items[i], text) == 0) return true;
  return false;
}

// Tests that the file can be read, which file_exists does not. O_NONBLOCK keeps the open from
// hanging on a FIFO that has no writer.
bool file_opens(const char* path) {
  if (path == nullptr) return false;
  const int fd = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  close(fd);
  return true;
}

bool file_exists(const char* path) { return path != nullptr && access(path, F_OK) == 0; }

// The ".il" companion of an IPO output: same directory, suffix replaced.
void remove_il_companion(const char* name) {
  if (name == nullptr) return;
  char* il = hu_derive_name(name, ".il", true, 1);
  du_remove_file(il);
  du_free(il);
}

// The first line of a text file (new string), or null.
char* first_line_of(const char* path) {
  std::FILE* f = path != nullptr ? hu_fopen_regular(path) : nullptr;
  if (f == nullptr) return nullptr;
  std::string line;
  // An empty file yields an empty string, not null; null means the file could not be opened.
  for (int c; (c = std::fgetc(f)) != EOF && c != '\n';) line.push_back(static_cast<char>(c));
  std::fclose(f);
  return du_copy(line);
}

// The post-compile (assemble) step; it must exist. Assembly from standard input is marked for it.
int run_post_compile_step(const char* path, input_kind kind, const char* object, const char* output) {
  if (g_post_compile_step == nullptr) du_assert_failed("driver", __LINE__);
  // The step receives no kind, so standard input is signalled through this flag, which is cleared
  // again right after the call.
  g_asm_from_stdin = kind == INPUT_KIND_STDIN_ASM ? 1 : 0;
  const int status = g_post_compile_step(path, object, output);
  g_asm_from_stdin = 0;
  return status;
}

// The triple of the current offload target, without its prefix.
const char* current_offload_triple() {
  // An index past the target list gives an empty string instead of reading beyond the end.
  if (g_offload_target_index >= g_offload_targets.count) return "";
  return du_strip_offload_prefix(g_offload_targets.items[g_offload_target_index]);
}

// Offload part selection for an assembler or bitcode source of a linking run. Answers false when
// nothing more is to be done for the input.
bool select_offload_part(uint32_t i, const char** path, input_kind kind, const char* output) {
  const bool asm_source = av_is_asm_kind(kind);
  // Bitcode listed in g_host_ir_files is not treated as a bundle to take a part from.
  const bool bitcode = is_bitcode_kind(kind) && !in_list(&g_host_ir_files, *path);
  if (!opt_llvm_family() || !offload() || g_last_phase < PHASE_KIND_LINK ||
      (!asm_source && !bitcode))
    return true;
  // The unbundling pass just records where the part goes; returning false makes compile_source
  // finish this input with status 0.
  if (g_pass_state == PASS_STATE_KIND_UNBUNDLE) {
    g_unbundle_entry = du_strdup(output);
    g_unbundle_entry_kind = UNBUNDLE_ENTRY_KIND_OBJECT;
    av_push(&g_unbundle_outputs, output, INPUT_KIND_OTHER_FILE);
    return false;
  }
  // Assembly that still needs preprocessing keeps its own path in the host and device passes.
  if (is_asm_cpp_kind(kind)) return true;
  if (g_pass_state == PASS_STATE_KIND_DEVICE) {
    const argvec& list = asm_source ? g_unbundled_asm_device : g_unbundled_bc_device;
    // The device lists hold one entry per source and target, grouped by source. With 2 targets,
    // source 3 and target 1 use entry 3 * 2 + 1 = 7. The host lists have one entry per source.
    const uint32_t at = i * g_offload_targets.count + g_offload_target_index;
    // With no entry at that position, the original path stays in use.
    if (at < list.count) *path = list.items[at];
  } else if (g_pass_state == PASS_STATE_KIND_HOST) {
    const argvec& list = asm_source ? g_unbundled_asm_host : g_unbundled_bc_host;
    if (i < list.count) *path = list.items[i];
  }
  return true;
}

// The GNU Fortran workaround: the source becomes bitcode made by gfortran with the plug-in.
void fortran_to_bitcode(const char** path, input_kind* kind) {
  argvec args{};
  const auto push = [&](const char* text) { av_push(&args, text, INPUT_KIND_DRIVER_OPTION); };
  push(g_target_word_size == WORD_SIZE_KIND_64 ? "-m64" : "-m32");
  push("-c");
  push("-mfpmath=sse");
  push("-Ofast");
  push("-funroll-loops");
  push(du_concat("-fplugin=", opt_i_dragonegg_plugin != nullptr ? opt_i_dragonegg_plugin : ""));
  push("-fplugin-arg-dragonegg-llvm-ir-optimize=0");
  push("-fplugin-arg-dragonegg-emit-ir");
  drv_push_list_option(&args, &opt_I, "-I", false);
  const int32_t cpu = opt_selected_cpu_code();
  // The processor code has to select one of the two vector targets; any other code ends the run
  // with an error.
  if (cpu == 25) {
    push("-fplugin-arg-dragonegg-korva-target=avx2");
  } else if (cpu == 32 || cpu == 31) {
    push("-fplugin-arg-dragonegg-korva-target=avx512");
  } else {
    du_report(DU_REPORT_EXIT, msg_id::name, "-xAVX2 or -x*-AVX512 required for Fortran workaround");
  }
  push("-S");
  // On success the caller's path and kind are switched to this temporary file, so the rest of the
  // chain handles the source as bitcode.
  char* bitcode = hu_temp_file(".bc");
  if (hd_run_gfortran(*path, *kind, bitcode, &args) != 0)
    du_report(DU_REPORT_EXIT, msg_id::name, "problem with gfortran invocation");
  av_free(&args);
  *path = bitcode;
  *kind = INPUT_KIND_BITCODE;
}

// A header compile of the classic family: a stub source that stops at once.
bool write_hdrstop_stub(const char** path) {
  char* stub = hu_temp_file(".c");
  // On failure the path is left unchanged, and compile_source turns the false result into status
  // 1.
  if (hd_write_hdrstop_stub(stub) != 0) {
    du_report(DU_REPORT_CONTINUE, msg_id::unable_to_open, stub);
    return false;
  }
  *path = stub;
  return true;
}

// The dependency output a front-end compile names its dependency file and target after ("MD" or
// "MMD" without "use-asm"; null also when no "-o" was given).
char* compile_dependency_name() {
  // compile_source passes this name on for the LLVM family; the classic command derives its own,
  // because there "use-asm" makes no difference.
  if ((!opt_MD && !opt_MMD) || opt_use_asm) return nullptr;
  return g_phase_output_name != nullptr ? g_phase_output_name : g_given_output_name;
}

// The output name of source i: its entry of the link list (null without one).
const char* output_of_source(uint32_t i) {
  // The tag is an index into g_link_inputs; a negative tag means that the source has no entry.
  const int32_t entry = g_source_list.tags[i];
  return entry >= 0 && static_cast<uint32_t>(entry) < g_link_inputs.count ? g_link_inputs.items[entry] : nullptr;
}

// "-save-temps" keeps the preprocessed text of a C or C++ source that is compiled.
bool keeps_preprocessed_text(input_kind kind) {
  // Standard conditions for keeping text: no offload, a phase beyond preprocessing, and a source
  // that is not already preprocessed.
  return !offload() && g_last_phase > PHASE_KIND_PREPROCESS_FILE && opt_save_temps == 1 &&
         !av_is_preprocessed_kind(kind) && (av_is_c_kind(kind) || av_is_cxx_kind(kind));
}

// "-save-temps": the source is preprocessed into its ".i" file like a "-P" run, writing the
// dependency file the compile would, and the compile then reads that file. A header stays the
// input of its precompiled header, which the front end makes from no preprocessed text; the
// classic compiler reads the source too, since the text has the front end's own predefinitions.
int save_temps_preprocess(const char** path, input_kind* kind) {
  char* text = drv_preprocess_output_name(*path, *kind);
  const int32_t phase = g_last_phase;
  const int32_t pch = opt_pch;
  // The step builds its command from these globals, so the phase is lowered and precompiled
  // headers are turned off for its duration. Both must be restored before any return, as the real
  // compile still depends on them.
  g_last_phase = PHASE_KIND_PREPROCESS_FILE;
  opt_pch = 0;
  g_preprocess_step_dependency = compile_dependency_name();
  const int status = drv_run_frontend_step(*path, *kind, text);
  g_preprocess_step_dependency.reset();
  g_last_phase = phase;
  opt_pch = pch;
  // In these cases path and kind stay as they were, so a following compile reads the source
  // itself.
  if (status != 0 || !opt_llvm_family() || *kind == INPUT_KIND_C_HEADER ||
      *kind == INPUT_KIND_CXX_HEADER)
    return status;
  *path = text;
  *kind = av_is_cxx_kind(*kind) ? INPUT_KIND_CXX_PREPROCESSED : INPUT_KIND_C_PREPROCESSED;
  // Its dependencies are written: the compile of the text makes none.
  drv_language_mode_for_input(*kind);
  return 0;
}

// A compile that may run as a job in *slot; when it did, the slot is the job's (*slot = -1).
int compile_in_slot(const char* path, input_kind kind, const char* output, int* slot) {
  // Cleared before each compile because drv_compile_one sets it when the run goes to a job. A slot
  // left unchanged stays with the loop, which frees it.
  g_slot_taken = false;
  const int status = drv_compile_input(path, kind, output, *slot);
  if (g_slot_taken) *slot = -1;
  return status;
}

void echo_file_name(const char* path) {
  if (opt_i_show_filename) hd_echo_command(path);
}

// The per-input steps of one source; the status of its step. *slot is given back when the step
// did not hand it to a job.
int compile_source(uint32_t i, int* slot) {
  // The diagnostic items the classic front end records belong to one input's command.
  av_free(&g_fe_diag_items);
  // Standard input is read as "-": nothing reads its placeholder, and every name derived from
  // the input is "-"'s.
  const char* path = drv_source_name(i);
  auto kind = static_cast<input_kind>(g_source_list.kinds[i]);
  const int32_t entry = g_source_list.tags[i];
  const char* output = output_of_source(i);

  // The part of a bundle has to be chosen first, since every later step works on the path that
  // comes out of it.
  if (!select_offload_part(i, &path, kind, output)) return 0;
  // Goes before the language step, because it can change both the kind and g_last_phase, which
  // that step reads.
  drv_pch_state(path, &kind);
  drv_language_mode_for_input(kind);

  // Plain assembly has nothing to preprocess or compile: it only has the assemble step.
  if ((av_is_preprocessed_kind(kind) &&
       (g_last_phase == PHASE_KIND_PREPROCESS || g_last_phase == PHASE_KIND_PREPROCESS_FILE)) ||
      (is_plain_asm_kind(kind) && g_last_phase < PHASE_KIND_OBJECT)) {
    // A warning, not a failure: the input is skipped with status 0 and the loop goes on.
    du_cmdline_warning(msg_id::no_action_performed_for_file1, path);
    return 0;
  }
  if (is_fortran_kind(kind)) fortran_to_bitcode(&path, &kind);

  bool preprocessed = av_is_preprocessed_kind(kind);
  bool host_preprocessed = false;
  // The host preprocessor replaces the driver's own preprocessing, so host_preprocessed later
  // suppresses drv_preprocess_only.
  if (opt_traditional && g_last_phase <= PHASE_KIND_PREPROCESS_FILE) {
    const int status = hd_host_preprocess(path, kind, g_target_word_size, g_data_model);
    // This status makes drv_compile_inputs leave its loop; any other failure just ends this input.
    if (status == k_stop_status) return status;
    preprocessed = host_preprocessed = true;
    if (status != 0) return status;
  }

  // The preprocessor's tool options of this input are put back afterwards.
  argvec kept_cpp_options{};
  // From here to the restore below there must be no return, or the tool options of this input
  // would leak into the next one.
  const bool keep_cpp = g_tool_options_cpp.count != 0;
  if (keep_cpp) av_append_all(&kept_cpp_options, &g_tool_options_cpp);

  int status = 0;
  // A classic header compile reads a stub in place of the header, which drv_pch_state has already
  // added as a forced include.
  if (!opt_llvm_family() && g_last_phase > PHASE_KIND_PREPROCESS_FILE && opt_x != 0 &&
      (kind == INPUT_KIND_C_HEADER || kind == INPUT_KIND_CXX_HEADER)) {
    if (!write_hdrstop_stub(&path)) status = 1;
  }
  // Makes the precompiled header in a front-end run before the normal compile. Moving opt_pch from
  // 1 to 2 keeps later sources from repeating it.
  if (status == 0 && opt_llvm_family() && opt_pch == 1 && !g_pch_header_compile) {
    g_pch_with_object = hu_is_windows_target() ? 1 : 0;
    status = drv_frontend_only(path, kind);
    opt_pch = 2;
  }
  if (status == 0 && !preprocessed && keeps_preprocessed_text(kind))
    status = save_temps_preprocess(&path, &kind);

  if (status == 0) {
    // The phases are compared by order: preprocessing runs come first, then the front-end-only
    // ones, and everything later goes through the full compile chain.
    if (g_last_phase <= PHASE_KIND_PREPROCESS_FILE) {
      if (g_last_phase != PHASE_KIND_DEPENDENCIES) echo_file_name(path);
      if (!host_preprocessed) status = drv_preprocess_only(path, kind);
    } else if (g_last_phase >= PHASE_KIND_HELP_PRAGMA && g_last_phase <= PHASE_KIND_SYNTAX_ONLY) {
      echo_file_name(path);
      status = drv_frontend_only(path, kind);
    } else if (!opt_i_multisrc) {
      echo_file_name(path);
      status = compile_in_slot(path, kind, output, slot);
    } else if (av_is_asm_kind(kind)) {
      if (g_last_phase != PHASE_KIND_DEPENDENCIES) echo_file_name(path);
      status = compile_in_slot(path, kind, output, slot);
    } else {
      // Multi-file mode collects sources here and returns status 0 until a batch is due.
      g_multisrc_group_open = 1;
      av_push(&g_multisrc_group, path, kind);
      av_set_last_tag(&g_multisrc_group, entry);
      const uint32_t size = g_multisrc_group.count;
      const bool last = i + 1 == g_source_list.count;
      // With opt_i_multisrc_num at 2 and five sources that are not assembly, compiles run after
      // sources 2, 4 and 5. With a number of 0 or less, the whole group waits for the last source.
      if ((opt_i_multisrc_num > 0 && size % static_cast<uint32_t>(opt_i_multisrc_num) == 0) || last) {
        status = compile_in_slot(path, kind, output, slot);
        av_free(&g_multisrc_group);
        g_multisrc_group_open = 0;
      }
    }
  }
  if (keep_cpp) {
    av_free(&g_tool_options_cpp);
    // Ownership of the copy passes to the global list, so kept_cpp_options must not be freed here.
    g_tool_options_cpp = kept_cpp_options;
  }
  return status;
}

// The compile command of one list of sources, with what the front end needs besides them.
void build_compile_command(argvec* cmd, argvec* sources, const char* path, input_kind kind, char** object,
                           const char* output, const char* tool) {
  // The tool name is argument zero, the switches follow, and the inputs are appended last.
  av_push(cmd, tool, INPUT_KIND_ARG);
  if (opt_llvm_family()) {
    char* dependency = compile_dependency_name();
    // In an offload run with "use-asm", compile_dependency_name gives null, so the source's own
    // output name serves instead.
    if (offload() && opt_use_asm && output != nullptr) dependency = du_strdup(output);
    drv_build_cc1_command(cmd, path, kind, dependency, const_cast<char*>(output), object);
  } else {
    // One classic compiler run: the front-end switches, then the back end's, then the input.
    const char* dependency = nullptr;
    // Unlike compile_dependency_name, this does not test opt_use_asm: the classic family names the
    // dependency output either way.
    if (opt_MD || opt_MMD)
      dependency = g_phase_output_name != nullptr ? g_phase_output_name : g_given_output_name;
    drv_build_classic_fe_command(cmd, path, kind, dependency, output);
    drv_push_check_pointer_switches(cmd);
    drv_push_classic_be_header(cmd);
    drv_push_classic_be_switches(cmd, path, kind, object, output);
  }
  // Standard input replaces the whole source list with a single "-".
  if (av_is_stdin_kind(kind)) {
    av_push(cmd, "-", INPUT_KIND_DRIVER_OPTION);
  } else {
    for (uint32_t k = 0; k < sources->count; ++k)
      av_push(cmd, sources->items[k], static_cast<input_kind>(sources->kinds[k]));
  }
}

// Compares the first compile's capture with the self-check compile's as text.
int compare_captures(const char* first, const char* second) {
  // A missing capture counts as no difference.
  if (first == nullptr || second == nullptr) return 0;
  return hu_compare_outputs(first, second, 1);
}

}  // namespace

// ---- The loop ----------------------------------------------------------------------------------

void drv_check_written_outputs() {
  // Gathers every name this run is going to write and has them compared with the inputs, so that a
  // source is not overwritten by its own output. Offload runs are not checked here.
  if (offload()) return;
  const std::vector<const char*> inputs = drv_input_files();
  std::vector<const char*> written;
  if (g_source_list.count > 0) written.push_back(opt_MF);
  if (g_last_phase >= PHASE_KIND_LINK) written.push_back(opt_o);
  const bool kept = opt_save_temps == 1;
  for (uint32_t i = 0; i < g_source_list.count; ++i) {
    const auto kind = static_cast<input_kind>(g_source_list.kinds[i]);
    // Standard input names no file on disk that a derived output could collide with.
    if (av_is_stdin_kind(kind)) continue;
    const char* path = g_source_list.items[i];
    const bool header = kind == INPUT_KIND_C_HEADER || kind == INPUT_KIND_CXX_HEADER;
    const bool text_file = g_last_phase == PHASE_KIND_PREPROCESS_FILE && !av_is_preprocessed_kind(kind) &&
                           !is_plain_asm_kind(kind);
    if (keeps_preprocessed_text(kind) || text_file) written.push_back(drv_preprocess_output_name(path, kind));
    // A listing is written either because temporaries are kept in a run that reaches assembly, or
    // because assembly is the final result.
    const bool listing = (kept && g_last_phase >= PHASE_KIND_ASSEMBLY && !is_plain_asm_kind(kind)) ||
                         (g_last_phase == PHASE_KIND_ASSEMBLY && !av_is_asm_kind(kind) && !opt_emit_llvm);
    if (listing && !header && !g_asm_to_stdout) written.push_back(drv_asm_listing_name(path));
    // Objects count when they are the result of the run, or when a linking run keeps its
    // temporaries. An entry can be null here, for a source that has no place in the link list.
    if ((kept && g_last_phase >= PHASE_KIND_LINK) ||
        (g_last_phase == PHASE_KIND_OBJECT && !header && !opt_emit_llvm))
      written.push_back(output_of_source(i));
  }
  cmdl_check_outputs_are_no_inputs(inputs, written);
}

// Runs compile_source for each input, in order, either directly or as a job in a slot. Callers get
// the combined status after all jobs have ended.
int drv_compile_inputs() {
  hu_set_slot_count(g_parallel_jobs);
  if (g_source_list.count == 0) return hu_wait_all_slots();
  int result = 0;
  for (uint32_t i = 0; i < g_source_list.count; ++i) {
    int slot = -1;
    // Commands that are only shown run nowhere: no job, no slot.
    if (g_parallel_jobs > 0 && hu_echo_mode_runs(g_echo_mode)) {
      slot = hu_find_free_slot();
      if (slot < 0) {
        // All slots are busy, so wait for one job to end before looking again. Its status was
        // settled by drv_parallel_slot_done and covers the assemble step too.
        const int reaped = hu_wait_slot();
        if (reaped >= 0 && hu_slot_status(reaped) != 0) {
          // A failed job ends the loop: nothing more starts, and every running job is waited for
          // so that none writes into a temporary directory the exit removes.
          result = hu_slot_status(reaped);
          break;
        }
        slot = hu_find_free_slot();
      }
      if (slot >= 0) hu_slot_mark_active(slot);
    }
    const int status = compile_source(i, &slot);
    // The slot is still the loop's own if no job took it, for example when the input was skipped
    // or failed early.
    if (slot >= 0) hu_slot_mark_free(slot);
    if (status == k_stop_status) {
      result = k_stop_status;
      break;
    }
    // A failure of a directly run compile does not stop the loop, and the first one is remembered:
    // statuses 0, 2, 1 leave 2.
    if (status != 0 && result == 0) result = status;
  }
  // The statuses are combined bit by bit, so the result is nonzero when either is, but it need not
  // equal one of them: 2 and 1 give 3.
  return result | hu_wait_all_slots();
}

void drv_pch_state(const char* path, input_kind* kind) {
  // Must run before anything else: otherwise a second header would save the values changed for the
  // first one, and a normal source would stop at the syntax phase.
  if (g_header_state.saved) {
    g_last_phase = g_header_state.last_phase;
    opt_pch = g_header_state.pch;
    opt_pch_file = g_header_state.pch_file;
    g_header_state.saved = false;
    g_pch_header_compile = 0;
  }
  // Runs that just preprocess treat a header like any other source.
  if (g_last_phase <= PHASE_KIND_PREPROCESS_FILE) return;
  if (opt_llvm_family() && opt_verify_pch) g_last_phase = PHASE_KIND_SYNTAX_ONLY;
  const bool header = *kind == INPUT_KIND_C_HEADER || *kind == INPUT_KIND_CXX_HEADER;
  // The classic family makes a precompiled header from a header input just when a language was
  // given and no other precompiled-header option is in use.
  const bool classic_header =
      !opt_llvm_family() && header && opt_x != 0 && opt_pch == 0 && opt_pch_dir == nullptr;
  if ((opt_llvm_family() && header) || classic_header) {
    // Saved before the next lines overwrite the phase, opt_pch and the file name.
    g_header_state = {true, g_last_phase, opt_pch, opt_pch_file};
    g_last_phase = PHASE_KIND_SYNTAX_ONLY;
    opt_pch = 1;
    if (opt_llvm_family()) g_pch_header_compile = 1;
    // The "-o" name; a linking run keeps it only as given, its phase has no output name.
    const char* given = g_phase_output_name != nullptr   ? g_phase_output_name
                        : g_given_output_name != nullptr ? g_given_output_name
                                                         : opt_Fo;
    // Without any given name, "a.h" becomes "a.h.gch" in the LLVM family and "a.h.pchi" in the
    // classic one.
    opt_pch_file =
        given != nullptr ? du_strdup(given) : du_concat(path, opt_llvm_family() ? ".gch" : ".pchi");
    if (!opt_llvm_family()) {
      // The header itself reaches the classic compiler as a forced include, because compile_source
      // swaps the input for a stub. An old precompiled file is removed first.
      av_push(&opt_include, path, *kind);
      du_remove_file(opt_pch_file);
    }
    return;
  }
  // With an explicit precompiled-header option, the classic family compiles a header as an
  // ordinary source of the same language.
  if (!opt_llvm_family() && (opt_pch != 0 || opt_pch_dir != nullptr)) {
    if (*kind == INPUT_KIND_C_HEADER) *kind = INPUT_KIND_C;
    if (*kind == INPUT_KIND_CXX_HEADER) *kind = INPUT_KIND_CXX;
  }
}

void drv_language_mode_for_input(input_kind kind) {
  // These settings stick: a C source that follows a C++ one does not clear them here.
  if (compiles_as_cxx(kind)) {
    g_source_language = 2;
    g_cxx_mode = 1;
    g_cxx_seen = 1;
  }
  // Input from standard input with no language given can just be preprocessed; a run that goes
  // further ends here.
  if (kind == INPUT_KIND_STDIN && g_last_phase >= PHASE_KIND_HELP_PRAGMA)
    du_report(DU_REPORT_EXIT, msg_id::stdin_requires_preproc_opt);
  if (av_is_preprocessed_kind(kind) || kind == INPUT_KIND_RESERVED_28 || kind == INPUT_KIND_RESERVED_31) {
    // Saves the options once for a whole row of preprocessed inputs. Without the test, the second
    // such input would save the zeros set for the first and the given values would be lost.
    if (!g_dependency_options_cleared) {
      g_saved_MD = opt_MD;
      g_saved_MP = opt_MP;
      g_dependency_options_cleared = true;
    }
    opt_MD = 0;
    opt_MP = 0;
  } else if (g_dependency_options_cleared) {
    opt_MD = g_saved_MD;
    opt_MP = g_saved_MP;
    g_dependency_options_cleared = false;
  }
  td_cxx_link_flags();
}

// ---- The compile chain -------------------------------------------------------------------------

int drv_compile_input(const char* path, input_kind kind, const char* output, int slot) {
  char* object = nullptr;
  int status = 0;
  if (is_plain_asm_kind(kind)) {
    if (g_pass_state == PASS_STATE_KIND_HOST) drv_record_asm_pair(path, kind, output);
    // Plain assembly skips the compiler: the source itself is what the assemble step reads.
    object = const_cast<char*>(path);
  } else {
    status = drv_compile_or_batch(path, kind, &object, output, slot);
    if (status == 0 && object != nullptr && opt_ql) {
      if (g_ql_output_name == nullptr) du_assert_failed("driver", __LINE__);
      status = drv_run_basicblk(g_ql_output_name, object);
    }
  }
  // A job finishes through drv_parallel_slot_done, which runs its assemble step; continuing here
  // would read files that are still being written. Plain assembly started no job, so it goes on
  // directly.
  if (slot != -1 && !is_plain_asm_kind(kind)) return status;
  if (status == 0 && object != nullptr) {
    // The assembly text was the requested result, so it is printed and no assemble step follows.
    if (g_asm_to_stdout && file_opens(object)) {
      drv_print_file(object);
      return drv_self_check_compare(output);
    }
    if (g_last_phase < PHASE_KIND_OBJECT) return drv_self_check_compare(output);
    if (is_plain_asm_kind(kind) && offload()) {
      if (g_pass_state == PASS_STATE_KIND_HOST) {
        const char* input = k_empty_entry;
        // g_host_ir_index counts from 1, and 0 means there is none: index 3 picks entry 2. Without
        // a usable index, k_empty_entry keeps the input and output of each pair aligned.
        if (g_host_ir_index != 0 && g_host_ir_index - 1 < g_unbundled_inputs.count)
          input = g_unbundled_inputs.items[g_host_ir_index - 1];
        av_push(&g_host_bundle_pairs, input, INPUT_KIND_OTHER_FILE);
        av_push(&g_host_bundle_pairs, output, INPUT_KIND_OTHER_FILE);
      } else if (g_pass_state == PASS_STATE_KIND_DEVICE && g_last_phase < PHASE_KIND_LINK) {
        av_push(&g_device_objects, output, INPUT_KIND_OTHER_FILE);
      }
      ++g_device_object_count;
    }
    if (is_asm_cpp_kind(kind) && hu_is_spir_target()) td_select_assembler(1);
    status = run_post_compile_step(path, kind, object, output);
    // The output is recorded whatever the status of the assemble step was.
    if (ipo_on() && output != nullptr) av_push(&g_ipo_objects, output, INPUT_KIND_OBJECT);
  }
  return status != 0 ? status : drv_self_check_compare(output);
}

// Decides how many compiler runs a request becomes: one for a single source, and in multi-file
// mode one for each language group.
int drv_compile_or_batch(const char* path, input_kind kind, char** object, const char* output, int slot) {
  argvec list{};
  int status = 0;
  if (!opt_i_multisrc) {
    av_push(&list, path, kind);
    status = drv_compile_and_check(&list, path, kind, object, output, slot);
  } else if (g_multisrc_group.count < 2) {
    // A group of one is filled up with copies of its source. With opt_i_multisrc at 3 and
    // opt_i_multisrc_num at 4, the list holds 1 + 1 + 2 = 4 entries.
    const uint32_t first = 0;
    av_push_from(&list, &g_multisrc_group, first);
    if (opt_i_multisrc & 2) av_push_from(&list, &g_multisrc_group, first);
    for (int k = 2; k < opt_i_multisrc_num; ++k) av_push_from(&list, &g_multisrc_group, first);
    status = drv_compile_batch(&list, object, slot);
  } else {
    argvec cxx{};
    argvec c{};
    argvec bitcode{};
    for (uint32_t k = 0; k < g_multisrc_group.count; ++k) {
      const auto member = static_cast<input_kind>(g_multisrc_group.kinds[k]);
      // C++ sources, bitcode and everything else go into separate commands, as each command is
      // built for the kind of its first source.
      argvec* group = compiles_as_cxx(member) ? &cxx : is_bitcode_kind(member) ? &bitcode : &c;
      av_push_from(group, &g_multisrc_group, k);
    }
    // One slot holds one job: every group but the last one compiled runs at once.
    argvec* last = bitcode.count != 0 ? &bitcode : c.count != 0 ? &c : &cxx;
    // The order C++, C, bitcode must match the choice of last above, or a group other than the
    // final one would take the slot.
    for (argvec* group : {&cxx, &c, &bitcode}) {
      if (group->count != 0) status = drv_compile_batch(group, object, group == last ? slot : -1);
      av_free(group);
    }
  }
  av_free(&list);
  return status;
}

// Needs at least one source: the first one supplies the path, the kind and, through its tag, the
// output name for the whole command.
int drv_compile_batch(argvec* sources, char** object, int slot) {
  const int32_t entry = sources->tags[0];
  const char* output =
      entry >= 0 && static_cast<uint32_t>(entry) < g_link_inputs.count ? g_link_inputs.items[entry] : nullptr;
  const char* path = sources->items[0];
  const auto kind = static_cast<input_kind>(sources->kinds[0]);
  if (sources->count > 1) return drv_compile_and_check(sources, path, kind, object, output, slot);
  if (g_last_phase != PHASE_KIND_DEPENDENCIES) echo_file_name(path);
  // A lone source compiles as an ordinary one, so multi-file mode is switched off for the call and
  // put back afterwards.
  const uint8_t multisrc = opt_i_multisrc;
  opt_i_multisrc = 0;
  const int status = drv_compile_and_check(sources, path, kind, object, output, slot);
  opt_i_multisrc = multisrc;
  return status;
}

int drv_compile_and_check(argvec* sources, const char* path, input_kind kind, char** object, const char* output,
                          int slot) {
  // The self-check repeats the compile after the real one, and its own status does not affect the
  // result returned here.
  const int status = drv_compile_one(sources, path, kind, object, output, g_frontend_tool, slot);
  drv_self_check(sources, path, kind, slot);
  return status;
}

int drv_compile_one(argvec* sources, const char* path, input_kind kind, char** object, const char* output,
                    const char* tool, int slot) {
  argvec cmd{};
  build_compile_command(&cmd, sources, path, kind, object, output, tool);
  const echo_mode_kind echo = g_echo_mode;
  // Showing a tool's help changes the echo mode for this one command; the earlier mode is restored
  // before anything else runs.
  if (g_tool_help) g_echo_mode = ECHO_MODE_KIND_ECHO_SPLIT;
  const int status = hu_run_command(tool, &cmd, g_compile_stdout, g_compile_stderr, k_compile_run_flags, slot);
  g_echo_mode = echo;
  av_free(&cmd);
  // Without a slot the command has ended, so its outcome is handled at once.
  if (slot == -1) return drv_after_compile(path, object, output, status);
  // The slot keeps everything the callback needs, because the loop goes on to other inputs and
  // overwrites these globals before the job ends.
  g_slot_taken = true;
  hu_slot_set_src(slot, path);
  hu_slot_set_asm(slot, *object);
  hu_slot_set_alt(slot, g_backend_alt_asm);
  hu_slot_set_obj(slot, output);
  hu_slot_set_callback(slot, drv_parallel_slot_done);
  hu_slot_set_multisrc_src(slot, g_multisrc_src_file);
  hu_slot_set_multisrc_clean(slot, g_multisrc_clean_file);
  hu_slot_set_driver_tempfile(slot, g_driver_tempfile);
  return status;
}

// Shared by direct runs and finished jobs. It may redirect *object to another assembly file, which
// the assemble step then reads.
int drv_after_compile(const char* path, char** object, const char* output, int status) {
  if (status != 0) {
    drv_remove_failed_outputs(output, *object);
    if (!opt_Wbrief) drv_report_compile_aborted(path, status);
  } else if (g_asm_backup_file && g_last_phase >= PHASE_KIND_OBJECT && !opt_use_asm &&
             file_exists(g_backend_alt_asm)) {
    // The backup assembly file exists, so the object is made from it with the assembler.
    // drv_parallel_slot_done puts opt_use_asm back after the assemble step of a job.
    opt_use_asm = 1;
    *object = g_backend_alt_asm;
  } else if (opt_Fa_kind != OUTPUT_NAME_KIND_NOT_GIVEN && opt_ipo_c == 0 &&
             g_asm_output_name != nullptr) {
    *object = g_asm_output_name;
  }
  // Recorded for failed compiles as well, so the list keeps one entry per compile of the
  // unbundling pass.
  if (offload() && g_pass_state == PASS_STATE_KIND_UNBUNDLE) av_push(&g_unbundled_inputs, path, INPUT_KIND_OTHER_FILE);
  return opt_post_compile_trace(status, path, output);
}

// Called when a job ends. It does for the job what drv_after_compile and the tail of
// drv_compile_input do for a direct compile.
int32_t drv_parallel_slot_done(int slot) {
  int status = hu_slot_status(slot);
  const char* path = hu_slot_src(slot);
  char* object = const_cast<char*>(hu_slot_asm(slot));
  const char* output = hu_slot_obj(slot);
  // Puts back the names that belonged to this job, since drv_after_compile and the clean-up read
  // them from the globals.
  g_backend_alt_asm = const_cast<char*>(hu_slot_alt(slot));
  g_multisrc_src_file = const_cast<char*>(hu_slot_multisrc_src(slot));
  g_multisrc_clean_file = const_cast<char*>(hu_slot_multisrc_clean(slot));
  g_driver_tempfile = const_cast<char*>(hu_slot_driver_tempfile(slot));
  if (status != 0) du_report(DU_REPORT_CONTINUE, msg_id::post_processing_problem);
  status = drv_after_compile(path, &object, output, status);
  // A failed compile keeps its status: the loop must see the job as failed.
  if (status != 0) return status;
  // With no readable assembly file, or in a phase before objects, the job is complete.
  if (object == nullptr || !file_opens(object) || g_last_phase < PHASE_KIND_OBJECT) return 0;
  // A listing was requested and the output file is already there, so no assemble step is run.
  if (opt_Fa_kind != OUTPUT_NAME_KIND_NOT_GIVEN && file_exists(output)) return 0;
  // The slot does not store the kind. The step uses it just to detect assembly from standard
  // input, which does not run as a job, so a neutral kind is enough.
  const int step = run_post_compile_step(path, INPUT_KIND_ARG, object, output);
  opt_use_asm = g_use_asm_saved;
  return step;
}

void drv_remove_failed_outputs(const char* output, const char* object) {
  // Phases up to the syntax check leave no object or assembly output behind.
  if (g_last_phase <= PHASE_KIND_SYNTAX_ONLY) return;
  if (opt_i_multisrc) {
    // In multi-file mode the names to remove are read from this file, one per line; blank lines
    // are skipped, and without the file nothing is removed.
    std::FILE* f = g_multisrc_clean_file != nullptr ? hu_fopen_regular(g_multisrc_clean_file) : nullptr;
    if (f == nullptr) return;
    char* line = nullptr;
    size_t capacity = 0;
    for (ssize_t n; (n = getline(&line, &capacity, f)) > 0;) {
      if (line[n - 1] == '\n') line[n - 1] = '\0';
      if (line[0] == '\0') continue;
      du_remove_file(line);
      if (ipo_on()) remove_il_companion(line);
    }
    // getline allocates the buffer and reuses it for each line, so one free after the loop is
    // enough.
    std::free(line);
    std::fclose(f);
    return;
  }
  // At least one of the two names must be given. Just the output is deleted; the object serves as
  // the base of the ".il" name when there is no output.
  if (output == nullptr && object == nullptr) du_assert_failed("driver", __LINE__);
  if (output != nullptr) du_remove_file(output);
  if (ipo_on()) remove_il_companion(output != nullptr ? output : object);
}

void drv_report_compile_aborted(const char* path, int status) {
  // A multi-file command has several sources, so the message shows the first line of
  // g_multisrc_src_file if it can be read, and path otherwise.
  char* shown = opt_i_multisrc ? first_line_of(g_multisrc_src_file) : nullptr;
  du_print_msg_stderr(msg_id::compilation_aborted_for_source1_code2, shown != nullptr ? shown : path, status);
  du_free(shown);
}

// ---- Self-check ----------------------------------------------------------------------------------

void drv_self_check(argvec* sources, const char* path, input_kind kind, int slot) {
  if (!opt_i_self_check) return;
  g_self_check_active = 1;
  g_self_check_object = hu_temp_file(g_obj_suffix);
  // The capture names of the first compile are set aside while the second run writes elsewhere;
  // they have to be put back before the next input.
  char* const first_out = g_compile_stdout;
  char* const first_err = g_compile_stderr;
  g_self_check_out2 = hu_temp_file("stdout");
  g_self_check_err2 = hu_temp_file("stderr");
  g_compile_stdout = g_self_check_out2;
  g_compile_stderr = g_self_check_err2;
  char* object = nullptr;
  // Slot -1 makes this run finish before the call returns, and the local object keeps the caller's
  // assembly name untouched.
  const int status = drv_compile_one(sources, path, kind, &object, g_self_check_object, g_self_check_tool, -1);
  g_compile_stdout = first_out;
  g_compile_stderr = first_err;
  if (status == 0 && object != nullptr && g_last_phase >= PHASE_KIND_OBJECT)
    run_post_compile_step(path, kind, object, g_self_check_object);
  g_self_check_active = 0;
  (void)slot;
}

// Returns 0 when the self-check is off or everything matches. Captured messages are compared in
// mode 1, the objects in mode 2.
int drv_self_check_compare(const char* output) {
  if (!opt_i_self_check) return 0;
  int result = compare_captures(g_self_check_stderr, g_self_check_err2) |
               compare_captures(g_self_check_stdout, g_self_check_out2);
  if (g_last_phase >= PHASE_KIND_OBJECT && output != nullptr && g_self_check_object != nullptr)
    result |= hu_compare_outputs(output, g_self_check_object, 2);
  return result;
}

// ---- Runs that stop before the compile ----------------------------------------------------------

int drv_frontend_only(const char* path, input_kind kind) {
  // Just this phase writes a file, named after the source with ".cil"; for the others the output
  // stays null.
  char* output = g_last_phase == PHASE_KIND_FRONTEND_IL ? hu_derive_name(path, ".cil", true, 1) : nullptr;
  const int status = drv_run_frontend_step(path, kind, output);
  du_free(output);
  return status;
}

// Builds and runs one front-end command and waits for it. No job slot is involved, so the caller
// can use the result immediately.
int drv_run_frontend_step(const char* path, input_kind kind, const char* output) {
  argvec cmd{};
  av_push(&cmd, g_frontend_tool, INPUT_KIND_ARG);
  char* asm_name = nullptr;
  drv_build_cc1_command(&cmd, path, kind, const_cast<char*>(output), nullptr, &asm_name);
  av_push(&cmd, av_is_stdin_kind(kind) ? "-" : path, av_is_stdin_kind(kind) ? INPUT_KIND_DRIVER_OPTION : INPUT_KIND_OTHER_FILE);
  const int status = hu_run_tool_wait(g_frontend_tool, &cmd, g_compile_stdout, g_compile_stderr, k_compile_run_flags);
  av_free(&cmd);
  // After a failure the partial output joins the list of temporary files.
  if (status != 0 && output != nullptr) av_push(&g_temp_files, output, INPUT_KIND_OTHER_FILE);
  return status;
}

int drv_preprocess_only(const char* path, input_kind kind) {
  char* output = drv_preprocess_output_name(path, kind);
  // In offload runs the name is derived from the target triple and the pass state as well, as the
  // same source is preprocessed once for each of them.
  if (offload() && g_pass_state != PASS_STATE_KIND_UNBUNDLE &&
      (g_last_phase == PHASE_KIND_PREPROCESS || g_last_phase == PHASE_KIND_PREPROCESS_FILE)) {
    du_free(output);
    output = hu_output_name(path, ".i", current_offload_triple(), opt_save_temps_korva == 1, g_pass_state);
  }
  return drv_run_frontend_step(path, kind, output);
}

// ---- Helpers ------------------------------------------------------------------------------------

void drv_record_asm_pair(const char* path, input_kind kind, const char* output) {
  if (!av_is_asm_kind(kind)) return;
  av_push(&g_final_pass_pairs, path, INPUT_KIND_OTHER_FILE);
  av_push(&g_final_pass_pairs, output, INPUT_KIND_OBJECT);
}

int drv_run_basicblk(const char* name, const char* object) {
  // Registers the named file as temporary; if it is already on the list, the object is registered
  // instead.
  av_push(&g_temp_files, in_list(&g_temp_files, name) ? object : name, INPUT_KIND_ASM);
  argvec cmd{};
  av_push(&cmd, g_basicblk_tool, INPUT_KIND_ARG);
  av_push(&cmd, "-l", INPUT_KIND_DRIVER_OPTION);
  av_append_all(&cmd, &g_tool_options_basicblk);
  av_push(&cmd, name, INPUT_KIND_ASM);
  av_push(&cmd, object, INPUT_KIND_ASM);
  const int status = hu_run_tool_wait(g_basicblk_tool, &cmd, nullptr, nullptr, RUN_FLAG_ARGFILE_NONE);
  av_free(&cmd);
  return status;
}

void drv_print_file(const char* path) {
  std::FILE* in = hu_fopen_regular(path);
  if (in == nullptr) return;
  char buffer[65536];
  // Copies in blocks and as raw bytes, so the size of the file and any null bytes in it do not
  // matter. A file that cannot be opened prints nothing.
  for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, in)) > 0;) std::fwrite(buffer, 1, n, stdout);
  std::fclose(in);
  // Pushes the text out now, so that it cannot appear after the output of a tool started later.
  std::fflush(stdout);
}
