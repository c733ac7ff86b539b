// Output names of a pass and the information requests answered before anything is compiled.
#include "pipeline/outputs.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "cmdline/cmdline.h"
#include "cmdline/outputs.h"
#include "commands/classic_backend.h"
#include "commands/fragments.h"
#include "options/offload.h"
#include "options/options.h"
#include "options/target_settings.h"
#include "pipeline/host_queries.h"
#include "pipeline/pass.h"
#include "support/files.h"
#include "support/paths.h"
#include "support/process.h"
#include "support/report.h"
#include "support/signals.h"
#include "support/state.h"
#include "support/temp.h"
#include "support/text.h"
#include "toolchain/banner.h"
#include "toolchain/gcc_toolchain.h"
#include "toolchain/host_defaults.h"
#include "toolchain/host_setup.h"
#include "toolchain/install_roots.h"
#include "toolchain/llvm_triple.h"
#include "toolchain/output_names.h"
#include "toolchain/setup.h"

// Answers the requests that only print something and settles the names of what a pass writes. The
// output options are checked first, then a table of requests is walked, and the first one asked
// prints its answer and ends the driver. The same table tells in advance whether the answer needs
// the toolchain probes. For a real compile, each source's object name is written over its
// placeholder in g_link_inputs, and then the "-o", map, diagnostics and guide names are settled.
// An offload run saves the "-o" name in its unbundling pass and puts it back in the final one.
char* g_given_output_name = nullptr;
char* g_offload_output_name = nullptr;
char* g_map_file_name = nullptr;

namespace {

// Every answer in the request table ends here, which is what stops the table walk at the first
// request asked.
[[noreturn]] void answered() { hu_exit(0); }

void print_line(const char* text) { du_print_msg_stdout(msg_id::name, text); }

// "Fa", "Fo" and "-o" name one output: a directory must exist, a single name serves one source.
void check_output_option(const char* name, int32_t kind, uint32_t sources, const char* word) {
  // A null word switches the count test off, so that only the directory case is checked.
  if (name == nullptr) return;
  if (kind == OUTPUT_NAME_KIND_DIRECTORY)
    hd_require_directory(name);
  else if (word != nullptr && sources >= 2)
    td_error_multiple_sources(word);
}

// The version text of "dumpversion" and "--version": the given version or the product's,
// without a leading "Version" word and one trailing blank.
std::string version_text() {
  std::string text = opt_i_version != nullptr ? opt_i_version : drv_version_text();
  // Searching backwards from position 0 tests only the start of the text. "Version 1.2 " is cut at
  // index 8 to "1.2 " and then loses its last blank, giving "1.2"; "Version" alone gives an empty
  // text.
  if (text.rfind("Version", 0) == 0) {
    const size_t rest = text.find_first_not_of(" \t", 7);
    text = rest == std::string::npos ? "" : text.substr(rest);
  }
  if (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

void answer_version() {
  const std::string version = version_text();
  // When both requests are given this one wins, and only the bare version is printed.
  if (opt_dumpversion) {
    print_line(version.c_str());
    answered();
  }
  std::string line = std::string(du_program_name() ? du_program_name() : "") + " (KVC) " + version;
  const char* status = drv_release_status_text();
  // The release status belongs to the product's own version, so it is left out when a version was
  // given.
  if (opt_i_prod != 1 && status != nullptr && *status != '\0' && opt_i_version == nullptr)
    line += std::string(" ") + status;
  // The date is a new string that is freed here once the line has its copy.
  char* date = drv_build_date();
  line += std::string(" ") + date;
  du_free(date);
  print_line(line.c_str());
  drv_print_copyright(stdout);
  answered();
}

// A ':'-list of the directories that are set, in order; an unset one leaves no empty entry.
void append_entry(std::string& list, const char* entry) {
  if (entry == nullptr || *entry == '\0') return;
  if (!list.empty()) list += ':';
  list += entry;
}

// Each list is printed behind one "=". With a binary directory of /a, no linker directory and a
// PATH of /b:/c, the programs line shows "=/a:/b:/c".
void answer_search_dirs() {
  du_print_msg_stdout(msg_id::print_search_name_and_dir, "install:", g_bin_dir ? g_bin_dir : "");
  std::string programs;
  append_entry(programs, g_bin_dir);
  append_entry(programs, g_linker_dir);
  append_entry(programs, std::getenv("PATH"));
  du_print_msg_stdout(msg_id::print_search_name_and_dir, "programs:", ("=" + programs).c_str());
  std::string libraries;
  append_entry(libraries, g_compiler_lib_dir);
  append_entry(libraries, g_crt_dir);
  du_print_msg_stdout(msg_id::print_search_name_and_dir, "libraries:", ("=" + libraries).c_str());
  answered();
}

// Looks for the name in each directory in turn and prints the first path that is a readable file
// or a directory. When there is none, the name is printed back as given, and the driver still ends
// with status 0.
void answer_file_name(const char* name) {
  argvec dirs{};
  // Startup files are not looked for in the compiler's own directory unless opt_i_korva_crt asks
  // for it: "crt1.o" skips it, "libm.a" starts there.
  if (opt_i_korva_crt || std::strncmp(name, "crt", 3) != 0) av_push(&dirs, g_compiler_lib_dir, INPUT_KIND_ARG);
  if (g_target_os_kind == TARGET_OS_KIND_VXWORKS) av_push(&dirs, g_gcc_lib_dir, INPUT_KIND_ARG);
  // The gcc library directory and the one three levels above it are the fallback for when no GNU
  // library directories were pushed.
  if (!td_push_gnu_library_dirs(&dirs, 0) && g_gcc_lib_dir != nullptr) {
    av_push(&dirs, g_gcc_lib_dir, INPUT_KIND_ARG);
    av_push(&dirs, du_path_join(g_gcc_lib_dir, "../../.."), INPUT_KIND_ARG);
  }
  for (uint32_t i = 0; i < dirs.count; ++i) {
    char* path = du_path_join(dirs.items[i], name);
    if (hu_is_readable(path) || hu_is_directory(path)) {
      print_line(path);
      answered();
    }
    // Only a miss frees the path; a hit ends the process.
    du_free(path);
  }
  print_line(name);
  answered();
}

void answer_libgcc_file_name() {
  char* name = du_strdup("libgcc.a");
  // The order is the search order, and directories that are not set are passed over.
  for (const char* dir : {static_cast<const char*>(g_gcc_prefix),
                          static_cast<const char*>(g_compiler_lib_dir),
                          static_cast<const char*>(g_gcc_lib_dir)}) {
    if (dir != nullptr) drv_print_file_if_found(&name, dir);
  }
  print_line(name);
  answered();
}

void answer_machine() {
  // Any one of the three signs is enough for Darwin, whose name is built from the word size. Other
  // targets print gcc's alias, or an empty line when there is none.
  const bool darwin = g_target_os_kind == TARGET_OS_KIND_MACH ||
                      g_target.os == TRIPLE_OS_KIND_DARWIN || g_target.os == TRIPLE_OS_KIND_MACOSX;
  if (darwin) {
    const std::string machine =
        std::string(g_target_word_size == WORD_SIZE_KIND_64 ? "x86_64" : "i386") + "-apple-darwin";
    print_line(machine.c_str());
  } else {
    print_line(g_gcc_target_alias != nullptr ? g_gcc_target_alias : "");
  }
  answered();
}

// The object name of one source (see drv_assign_output_names).
char* object_name(const char* source, input_kind kind) {
  const bool offload = g_offload_targets.count > 0;
  const bool links = g_last_phase >= PHASE_KIND_LINK;
  // Outside the range of targets the name carries no target part, so the index is tested before
  // the list is read.
  const char* target =
      offload && g_offload_target_index < g_offload_targets.count
          ? du_strip_offload_prefix(g_offload_targets.items[g_offload_target_index])
          : "";
  const bool softcore = td_is_softcore_target();
  const auto per_target = [&](const char* suffix) {
    return hu_output_name(source, suffix, target, opt_save_temps_korva == 1, g_pass_state);
  };
  // Offload objects that are kept, because no link follows, get a name per target in three cases:
  // opt_fintegrated_as is 0, an assembly source is handled in a host or device pass, or the value
  // is 255 on a softcore target.
  if (offload && !links &&
      (opt_fintegrated_as == 0 ||
       (kind == INPUT_KIND_ASM &&
        (g_pass_state == PASS_STATE_KIND_HOST || g_pass_state == PASS_STATE_KIND_DEVICE)) ||
       (opt_fintegrated_as == 255 && softcore)))
    return per_target(g_obj_suffix);
  // Unlike the case above, this one holds with a link too.
  if (offload && hu_is_spir_target())
    return per_target(".bc");
  const auto temporary = [] {
    char* name = hu_temp_file(g_obj_suffix);
    // Records that objects of this pass are temporaries; drv_reset_pass clears it for the next
    // pass.
    g_temp_object_names = 1;
    return name;
  };
  // Applies even without a link, so such a guide run leaves no object under the source's name.
  if (opt_guide >= 0 && opt_ipo_c == 0 && !opt_i_multisrc) return temporary();
  if (opt_Fo != nullptr) return drv_output_name(opt_Fo, source, g_obj_suffix, opt_Fo_kind);
  const bool ipo_c_at_o0 = opt_ipo_c == 3 && opt_O == OPT_LEVEL_KIND_O0;
  // An object keeps a lasting name when no link follows, when temporaries were not asked for, or
  // when opt_ipo_c is 3 at O0. A linking run with g_temp_objects at 1 and opt_ipo_c at 0 falls
  // through to a temporary.
  if (!links || g_temp_objects != 1 || ipo_c_at_o0) {
    // Several passes compile the same source here, and the target in the name keeps one pass from
    // overwriting the object of another.
    if (g_driver_family == DRIVER_FAMILY_KIND_LLVM && offload &&
        g_pass_state != PASS_STATE_KIND_UNBUNDLE && links)
      return per_target(g_obj_suffix);
    return hu_derive_name(source, g_obj_suffix, false, 1);
  }
  return temporary();
}

// The information requests in the order they are answered: the first one asked is answered and
// ends the driver. Whether its answer reads what the host toolchain's probes tell decides if the
// pass asks them at all.
struct info_request {
  // These are plain function pointers, so the lambdas in the table can capture nothing and read
  // the global options instead.
  bool (*asked)();
  bool reads_toolchain;
  void (*answer)();
};

// The order is the precedence: with "dumpversion" and a search directory request together, the
// version is printed. A new entry's answer must end the driver, and its flag must be true if it
// reads anything the probes fill in.
const info_request k_info_requests[] = {
    {[] { return opt_dumpversion || opt_version; }, false, answer_version},
    {[] { return opt_print_search_dirs != 0; }, true, answer_search_dirs},
    {[] { return opt_print_file_name != nullptr; }, true,
     [] { answer_file_name(opt_print_file_name); }},
    {[] { return opt_print_libgcc_file_name != 0; }, true, answer_libgcc_file_name},
    {[] { return opt_print_prog_name != nullptr; }, false,
     [] {
       drv_print_prog_name();
       answered();
     }},
    {[] { return opt_print_multi_lib != 0; }, false,
     [] {
       // The form is gcc's: a directory, a semicolon, then the switches that select it. This is
       // the single default directory with no switches.
       print_line(".;");
       answered();
     }},
    {[] { return opt_print_multi_directory || opt_print_multi_os_directory; }, false,
     [] {
       print_line(".");
       answered();
     }},
    // Unreachable while the table refuses "print-sysroot"; kept as the request reads.
    {[] { return opt_print_sysroot && opt_sysroot != nullptr; }, false,
     [] {
       print_line(opt_sysroot);
       answered();
     }},
    {[] { return opt_dumpmachine != 0; }, true, answer_machine},
    {[] { return opt_i_print_compiler_type != 0; }, false,
     [] {
       du_print_msg_stdout(msg_id::compilertype,
                           g_driver_family == DRIVER_FAMILY_KIND_LLVM ? "LLVM" : "IL0");
       answered();
     }},
};

}  // namespace

// The pointers are borrowed from the two lists, so the result must not outlive their entries.
std::vector<const char*> drv_input_files() {
  std::vector<const char*> files;
  for (uint32_t i = 0; i < g_source_list.count; ++i) {
    if (!av_is_stdin_kind(g_source_list.kinds[i])) files.push_back(g_source_list.items[i]);
  }
  // The entries of the sources are their placeholders, later their objects' names.
  for (uint32_t i = 0; i < g_link_inputs.count; ++i) {
    const bool source_entry = av_item_flag(&g_link_inputs, i) == ITEM_FLAG_KIND_DRIVER_MADE;
    if (!source_entry && g_link_inputs.kinds[i] != INPUT_KIND_DRIVER_OPTION)
      files.push_back(g_link_inputs.items[i]);
  }
  return files;
}

void drv_check_output_is_no_input() {
  cmdl_check_outputs_are_no_inputs(drv_input_files(), cmdl_output_option_values());
}

// Walks the table in the same order as drv_answer_print_requests, so both settle on the same
// request. With no request asked the pass goes on to compile, which needs the probes.
bool drv_answer_reads_toolchain() {
  for (const info_request& request : k_info_requests) {
    if (request.asked()) return request.reads_toolchain;
  }
  return true;
}

// The output options are checked before any request is answered, so a bad one is reported even
// when the run would only print something.
void drv_answer_print_requests() {
  if (g_driver_family == DRIVER_FAMILY_KIND_LLVM && opt_Fa_kind != OUTPUT_NAME_KIND_NOT_GIVEN)
    opt_use_asm = 1;
  check_output_option(opt_Fa, opt_Fa_kind, g_source_count, "asm");
  check_output_option(opt_Fo, opt_Fo_kind, g_added_source_count, "obj");
  // The "-o" of a preprocessing or dependency run names its one output: the text of each source
  // would replace the last one's.
  if (g_last_phase <= PHASE_KIND_PREPROCESS_FILE)
    check_output_option(g_phase_output_name, OUTPUT_NAME_KIND_FILE, g_added_source_count, "-o");
  // Only a directory is checked for "-o" here; a single name is passed on without counting the
  // sources.
  check_output_option(opt_o,
                      opt_o_kind == OUTPUT_NAME_KIND_DIRECTORY ? OUTPUT_NAME_KIND_DIRECTORY
                                                               : OUTPUT_NAME_KIND_NOT_GIVEN,
                      0, nullptr);
  for (const info_request& request : k_info_requests) {
    if (request.asked()) request.answer();
  }
}

const char* drv_source_name(uint32_t i) {
  return av_is_stdin_kind(g_source_list.kinds[i]) ? "-" : g_source_list.items[i];
}

void drv_assign_output_names() {
  // Dependency and preprocessing runs make no objects.
  if (g_last_phase < PHASE_KIND_PREPROCESS_FILE + 1) return;
  for (uint32_t i = 0; i < g_source_list.count; ++i) {
    // The tag of a source is the index of its placeholder in g_link_inputs. A negative or too
    // large index means the two lists no longer match, and the driver stops before writing outside
    // the list.
    const int32_t entry = g_source_list.tags[i];
    if (entry < 0 || static_cast<uint32_t>(entry) >= g_link_inputs.count)
      du_assert_failed("driver", __LINE__);
    // The placeholder keeps its kind and flag; only its text becomes the object's name.
    g_link_inputs.items[entry] =
        object_name(drv_source_name(i), static_cast<input_kind>(g_source_list.kinds[i]));
  }

  const char* main_input = drv_first_link_input_name();
  // Saved before opt_o is overwritten below. The old copy is freed first, because this runs again
  // in later passes.
  if (opt_o != nullptr) {
    du_free(g_given_output_name);
    g_given_output_name = du_strdup(opt_o);
  }
  opt_o = td_default_output_name(main_input);
  // The map name follows the name just settled and is not changed when the final pass replaces
  // opt_o below.
  g_map_file_name = td_map_file_name(opt_o);
  if (g_driver_family == DRIVER_FAMILY_KIND_LLVM && g_offload_targets.count > 0) {
    // The passes in between may settle names of their own, so the user's output name is kept aside
    // here until the final pass.
    if (g_pass_state == PASS_STATE_KIND_UNBUNDLE) {
      du_free(g_offload_output_name);
      g_offload_output_name = du_strdup(opt_o);
    } else if (g_pass_state == PASS_STATE_KIND_FINAL && g_offload_output_name != nullptr) {
      // A separate copy leaves g_offload_output_name intact whatever happens to opt_o later.
      opt_o = du_strdup(g_offload_output_name);
    }
  }
  opt_diag_file = g_early_diag_file_name != nullptr ? du_strdup(g_early_diag_file_name)
                                                    : td_diag_file_name(main_input);
  // A guide file option with an empty value takes its name from the first source, with the suffix
  // ".guide".
  if (opt_guide_file != nullptr && *opt_guide_file == '\0' && g_source_list.count > 0)
    opt_guide_file = hu_derive_name(drv_source_name(0), ".guide", true, 1);
}
