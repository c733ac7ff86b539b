// The Linux link command: start objects and linker options, the LTO plug-in, output and main
// objects, the linker-version gate of multi-file optimisation, and the run of the linker (or of
// the GNU compiler driver with "no-use-ld").
#include "commands/link_linux.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "commands/default_libs.h"
#include "commands/link_windows.h"
#include "commands/perf_libs.h"
#include "commands/runtime_libs.h"
#include "commands/start_objects.h"
#include "options/inputs.h"
#include "options/offload.h"
#include "options/options.h"
#include "support/argvects.h"
#include "support/files.h"
#include "support/paths.h"
#include "support/report.h"
#include "support/run.h"
#include "support/signals.h"
#include "support/state.h"
#include "support/temp.h"
#include "support/text.h"
#include "toolchain/gcc_toolchain.h"
#include "toolchain/host_setup.h"
#include "toolchain/input_checks.h"
#include "toolchain/install_roots.h"
#include "toolchain/llvm_triple.h"
#include "toolchain/platform_config.h"
#include "toolchain/probes.h"
#include "toolchain/setup.h"

// Builds the argument list of a Linux link and runs it, either through the linker itself or
// through the GNU compiler driver. Both routes share one body: a front part that differs, then the
// linker items, the output, the library directories and the default libraries. The flags from
// td_prepare_link_flags are read while that body is built, so they must be set first. A second
// entry point builds the same body only to ask the GNU driver for its own link line, and falls
// back to the direct linker form when it gets none.
const char* g_offload_begin_object = nullptr;
const char* g_offload_end_object = nullptr;
char* g_ipo_layout_file = nullptr;

namespace {

const char* const k_lto_plugin = "kvc-lto.so";

bool ld_direct() { return td_link_ld_direct(); }
bool softcore() { return td_is_softcore_target(); }
bool device_pass() { return g_pass_state == PASS_STATE_KIND_DEVICE; }

// The linker's version compared with a dotted number; an unknown version is older than any.
bool ld_at_least(const char* version) {
  const char* ld = hu_ld_version(g_linker_tool);
  return ld != nullptr && hu_version_compare(ld, version) >= 0;
}

// A null path, such as a start object that was not found, adds nothing and gives no message here.
void push_object(argvec* cmd, char* path) {
  if (path != nullptr) av_push(cmd, path, INPUT_KIND_OBJECT);
}

void push_user_lib_dirs(argvec* cmd) {
  for (uint32_t i = 0; i < g_lib_dir_options.count; ++i) {
    const char* item = g_lib_dir_options.items[i];
    // Items come with or without the switch: "-L/opt/x" and "/opt/x" both hand over "/opt/x".
    opt_push_lib_dir(cmd, std::strncmp(item, "-L", 2) == 0 ? item + 2 : item);
  }
}

// ---- Start objects ---------------------------------------------------------------------------

void set_object_suffixes() {
  const char* begin = ".o";
  const char* end = ".o";
  if (!opt_i_korva_crt) {
    // The T variant belongs to static links with a compiler version of 300 or more. A static link
    // then takes crtbeginT.o and crtend.o, a shared one that is not static crtbeginS.o and
    // crtendS.o, and a static "pie" crtbeginT.o with crtendS.o.
    const bool t = opt_static && opt_gcc_version >= 300;
    if (opt_shared || opt_pie == 1) {
      begin = t ? "T.o" : "S.o";
      end = "S.o";
    } else if (t) {
      begin = "T.o";
    }
  }
  // These two globals own their strings, so the old ones are released before each rebuild. The
  // offload names below are literals and must not be freed.
  du_free(g_crtbegin_file);
  du_free(g_crtend_file);
  g_crtbegin_file = du_concat("crtbegin", begin);
  g_crtend_file = du_concat("crtend", end);
  g_offload_begin_object = "ofldbegin.o";
  g_offload_end_object = "ofldend.o";
}

void push_start_objects(argvec* cmd) {
  // The configured list replaces the whole sequence below, including the init and crtbegin
  // objects.
  if (pcfg_is_defined("link_start_files")) {
    av_split_shell_words(cmd, pcfg_expand("link_start_files"));
    return;
  }
  // A shared object has no program entry, so it gets no crt0 or crt1 object but still takes the
  // init objects that follow.
  if (!opt_shared) {
    if (td_is_mcu_target()) {
      push_object(cmd, td_find_crt_object(g_crt_dir, "crt0.o", 1));
    } else if (softcore()) {
      push_object(cmd, opt_msys_crt0 != nullptr ? du_strdup(opt_msys_crt0)
                                                : td_find_crt_object(g_crt_dir, "crt0.o", 1));
    } else {
      push_object(cmd, td_find_crt_object(g_crt_dir, opt_pie == 1 ? "Scrt1.o" : g_crt1_object, 1));
    }
  }
  if (!g_link_init_object) return;
  // Order matters from here: crti opens the init and fini sections, so it must come before
  // crtbegin and the other objects that add code to them.
  push_object(cmd, td_find_crt_object(g_crt_dir, g_crti_object, 1));
  if (opt_target_64bit() && g_data_model != DATA_MODEL_KIND_X32 && (opt_auto_ilp32 || opt_auto_p32))
    push_object(cmd, du_path_join(g_compiler_lib_dir, "init.o"));
  if (opt_endian != 0) td_push_datainit_begin(cmd);
  if (opt_maker_cxxlib()) {
    push_object(cmd, g_link_cxx_runtime ? du_path_join(g_compiler_lib_dir, g_crtxi_object)
                                        : du_path_join(g_gcc_lib_dir, g_crtbegin_file));
  } else if (opt_gnu_cxxlib()) {
    if (opt_i_korva_crt) {
      push_object(cmd, du_path_join(g_compiler_lib_dir_copy, g_crtbegin_file));
    } else if (opt_libgcc != 0) {
      push_object(cmd, td_find_crt_object(g_gcc_lib_dir, g_crtbegin_file, 1));
    }
  }
}

// ---- The dynamic loader ----------------------------------------------------------------------

char* dynamic_loader() {
  // Sources are tried from the most explicit to the most general: the option, the configuration,
  // then the known directories or what GCC reported. Each path returns a new string.
  if (opt_dynamic_linker != nullptr) return du_strdup(opt_dynamic_linker);
  if (const char* key = pcfg_expand("link_dynamic_linker")) return du_strdup(key);
  if (g_standalone_cache_in_use || !td_gcc_in_use()) {
    const char* name = opt_target_64bit() ? "ld-linux-x86-64.so.2" : "ld-linux.so.2";
    char* dir = td_crt_dir(name);
    if (dir == nullptr) dir = du_strdup(opt_target_64bit() ? "/lib64" : "/lib");
    char* path = du_path_join(dir, name);
    // An unreadable path is kept when the search finds nothing better, so the linker still gets a
    // loader name; it records that name in the program and does not link the file in.
    if (!hu_is_readable(path)) {
      char* found = td_find_crt_object(dir, name, 0);
      if (found != nullptr) {
        du_free(path);
        path = found;
      }
    }
    du_free(dir);
    return path;
  }
  if (g_gcc_dynamic_linker != nullptr) return du_strdup(g_gcc_dynamic_linker);
  if (!opt_target_64bit()) return du_strdup("/lib/ld-linux.so.2");
  const bool x32 = g_data_model == DATA_MODEL_KIND_X32;
  // The pattern is tried under the sysroot first, then in the start-object directory; the fixed
  // name at the end is used only when both find nothing.
  if (char* found = hu_glob_longest(x32 ? "/libx32/ld-linux-*.so.2" : "/lib64/ld-linux-*.so.2",
                                    opt_sysroot))
    return found;
  if (char* found = td_find_dynamic_linker_glob(g_crt_dir)) return found;
  return du_strdup(x32 ? "/libx32/ld-linux-x32.so.2" : "/lib64/ld-linux-x86-64.so.2");
}

// ---- Linker options --------------------------------------------------------------------------

void push_link_options(argvec* cmd) {
  // A configured option line replaces all the generated options, the loader, the emulation and
  // "-shared" included. Device items and the user's library directories are still added after it.
  if (const char* key = pcfg_expand("link_options")) {
    av_split_option_words(cmd, key);
    if (device_pass()) av_append_all(cmd, &g_device_link_items);
    push_user_lib_dirs(cmd);
    return;
  }
  if (opt_rdynamic && !opt_static) av_push_option(cmd, "-export-dynamic");
  if (opt_gnu_cxxlib() && !opt_static) av_push_option(cmd, "--eh-frame-hdr");
  // A linker whose version is unknown counts as too old, so it is not given an option it might
  // reject.
  if (ld_at_least("2.18") && !softcore()) av_push_option(cmd, "--build-id");
  if (opt_shared) {
    if (ld_at_least("2.20")) av_push_option(cmd, "--hash-style=both");
    av_push_option(cmd, "-shared");
    if (opt_maker_cxxlib()) {
      av_push_option(cmd, "--version-script");
      av_push(cmd, du_path_join(g_compiler_lib_dir, "kvrt.internal.map"), INPUT_KIND_OTHER_FILE);
    }
  } else if (opt_static && (!g_link_needs_threads || softcore())) {
    av_push_option(cmd, "-static");
  } else {
    av_push_option(cmd, "-dynamic-linker");
    av_push(cmd, dynamic_loader(), INPUT_KIND_LIBRARY);
  }
  if (!g_linker_emulation_given) {
    av_push_option(cmd, "-m");
    if (softcore()) {
      av_push_option(cmd, "tarq2elf");
      if (device_pass()) av_push_option(cmd, "-q");
    } else if (opt_target_64bit()) {
      av_push_option(cmd, "elf_x86_64");
    } else {
      av_push_option(cmd, td_is_mcu_target() ? "elf_kvmcu" : "elf_i386");
    }
  }
  if (opt_pie == 1) av_push_option(cmd, "-pie");
  if (device_pass()) av_append_all(cmd, &g_device_link_items);
  push_user_lib_dirs(cmd);
  // The library mode is positional and affects only the libraries after it, so it is set here,
  // before the linker items are appended. Value 2 selects mode 0 (static), value 1 mode 1.
  if (opt_dy == 2) td_push_link_mode(cmd, 0);
  if (opt_dy == 1) td_push_link_mode(cmd, 1);
  // A static program that needs threads keeps its loader but takes every library statically.
  if (opt_static && g_link_needs_threads && !softcore()) td_push_link_mode(cmd, 0);
}

// ---- The LTO plug-in -------------------------------------------------------------------------

void push_lto_plugin(argvec* cmd) {
  argvec dirs{};
  const char* d = g_frontend_dir != nullptr ? g_frontend_dir : g_bin_dir;
  // The directories are listed in search order, with the root library directory ahead of those
  // derived from the front end's own place.
  if (g_root_lib_dir != nullptr) av_push(&dirs, g_root_lib_dir, INPUT_KIND_ARG);
  if (d != nullptr) {
    av_push(&dirs, du_path_join(d, "../../llvm/lib"), INPUT_KIND_ARG);
    av_push(&dirs, d, INPUT_KIND_ARG);
    av_push(&dirs, du_path_join(d, "../../lib"), INPUT_KIND_ARG);
  }
  char* plugin = av_find_in_dirs(&dirs, k_lto_plugin);
  av_free(&dirs);
  if (plugin == nullptr) {
    // A missing plug-in only warns here; the bare file name is passed on, and the linker is left
    // to find it or fail.
    du_warning(msg_id::file_not_found, k_lto_plugin);
    plugin = du_strdup(k_lto_plugin);
  }
  av_push_option(cmd, "-plugin");
  av_push(cmd, plugin, INPUT_KIND_OTHER_FILE);
  av_push_option(cmd, du_concat("-plugin-opt=mcpu=", td_lto_cpu_name()));
  if (opt_flto == LTO_KIND_THIN) av_push_option(cmd, "-plugin-opt=thinlto");
  if (opt_advanced_optim) av_push_option(cmd, "-plugin-opt=fkorva-advanced-optim");
  if (const char* veclib = td_codegen_vector_library())
    av_push_option(cmd, du_concat("-plugin-opt=-vector-library=", veclib));
  if (td_codegen_support_lib_allowed()) av_push_option(cmd, "-plugin-opt=fkorva-libkvrc-allowed");
  // Every collected option gets its own prefix: "O3" becomes "-plugin-opt=O3".
  for (uint32_t i = 0; i < g_lto_plugin_options.count; ++i)
    av_push_option(cmd, du_concat("-plugin-opt=", g_lto_plugin_options.items[i]));
  td_push_lto_codegen_options(cmd, "-plugin-opt=");
}

// The items of one link up to the default libraries, with the link start or the GNU driver's
// switches in front.
void push_link_body(argvec* cmd, bool link_start) {
  if (link_start) {
    td_push_link_start(cmd);
  } else {
    td_push_gcc_link_switches(cmd);
  }
  av_append_all(cmd, &g_linker_list);
  td_push_link_output(cmd);
  td_push_link_main_objects(cmd);
  // Default libraries come last because the linker takes from an archive only the members that
  // earlier items still need.
  td_push_default_libs(cmd);
}

}  // namespace

const char* td_lto_cpu_name() {
  // The plug-in's CPU when the target names none: 64-bit, 32-bit.
  static const char* const k_default_lto_cpu[2] = {"x86-64", "velmoric4"};
  const char* cpu = td_target_cpu_name();
  return cpu != nullptr ? cpu : k_default_lto_cpu[opt_target_64bit() ? 0 : 1];
}

bool td_link_veclib_allowed() {
  return opt_i_no_veclib != 0 && !opt_korva_lib_left_out(NO_KORVA_LIB_KIND_TESVAR);
}

// Null covers both a library that is not allowed and one that was not asked for; push_lto_plugin
// then passes no vector-library option.
const char* td_codegen_vector_library() { return td_link_veclib_allowed() ? opt_fveclib : nullptr; }

bool td_link_support_lib_allowed() {
  return g_support_lib_allowed && opt_i_use_libkvrc != 0 &&
         !opt_korva_lib_left_out(NO_KORVA_LIB_KIND_KVRC);
}

bool td_codegen_support_lib_allowed() {
  return !td_is_embedded_target() && td_link_support_lib_allowed();
}

// Tells where multi-file optimisation ends: 1 after assembly, 2 after objects, 3 with no file to
// announce, 0 when the link goes on. The assembly request wins over the others. For example,
// opt_ipo_c of 1 gives 3 when opt_guide is 0, but 0 when opt_guide is negative.
int td_ipo_link_stop() {
  if (opt_ipo_S || opt_ipo_c == 2) return 1;
  if (opt_ipo_c == 3) return 2;
  return opt_ipo_c != 0 && opt_guide >= 0 ? 3 : 0;
}

void td_prepare_link_flags() {
  // Without a search path neither the start object nor the path changes. Profiling puts its
  // libraries in front so that they are found before the ordinary ones.
  if (g_lib_search_path != nullptr) {
    if (opt_pg || opt_qp) {
      g_crt1_object = g_gcrt1_object;
      g_lib_search_path = du_concat(g_profile_lib_path, g_lib_search_path);
    } else if (opt_ql) {
      g_crt1_object = g_pcrt1_object;
    }
  }
  // A static link reads this flag to choose between "-static" and a loader with static libraries,
  // so it has to be settled before the options are pushed.
  g_link_needs_threads = opt_thread_checking() || opt_parallel ||
                         opt_openmp_on() || opt_ssp || opt_qopt_matmul == 1;
  // A relocatable link ("-r", "-i") makes an object for a later link, which brings the start files
  // and the libraries once: as with gcc, it takes neither.
  g_link_start_files = !opt_nostdlib && !opt_nostartfiles && !opt_r;
  g_link_default_libs = !opt_nostdlib && !opt_nodefaultlibs && !opt_r;
}

void td_push_link_start(argvec* cmd) {
  // The crtbegin and crtend names must exist before push_start_objects joins them to a directory.
  set_object_suffixes();
  td_tool_path_stack(1);
  if (opt_sysroot != nullptr) av_push_option(cmd, du_concat("--sysroot=", opt_sysroot));
  if (g_link_start_files) push_start_objects(cmd);
  push_link_options(cmd);
  if (opt_lto_on()) push_lto_plugin(cmd);
}

// Passes only the choices the GNU driver has to know, because it supplies its own start objects,
// loader and emulation; adding those here would give them twice.
void td_push_gcc_link_switches(argvec* cmd) {
  if (opt_nostdlib) av_push_option(cmd, "-nostdlib");
  if (opt_nodefaultlibs) av_push_option(cmd, "-nodefaultlibs");
  if (opt_static) av_push_option(cmd, "-static");
  // Without it the GNU driver would link a program where a shared object was asked for.
  if (opt_shared) av_push_option(cmd, "-shared");
  // A GNU driver built to link position-independent programs by default could not link the
  // driver's objects, which are position-dependent unless "pie" was asked.
  if (!opt_shared && opt_pie != 1) av_push_option(cmd, "-no-pie");
}

void td_push_link_output(argvec* cmd) {
  av_push_option(cmd, "-o");
  av_push(cmd, opt_o, INPUT_KIND_OTHER_FILE);
}

void td_push_link_main_objects(argvec* cmd) {
  if (g_thread_tool_mode == THREAD_TOOL_MODE_KIND_TRACE) td_insert_trace_lib();
  if (!td_skip_library_path_env() &&
      (g_offload_mode == OFFLOAD_MODE_KIND_NOT_GIVEN ||
       g_offload_mode == OFFLOAD_MODE_KIND_NO_OFFLOAD || g_offload_mode == OFFLOAD_MODE_KIND_OFFLOAD))
    td_push_library_path_list(cmd, std::getenv("LIBRARY_PATH"));
  if (g_offload_targets.count != 0 && g_pass_state == PASS_STATE_KIND_FINAL) {
    const char* d = g_frontend_dir != nullptr ? g_frontend_dir : g_bin_dir;
    if (d != nullptr) {
      for (const char* sub : {"../llvm/lib", "../lib"}) {
        char* dir = du_path_join(d, sub);
        // The concatenation is a new string, so the joined directory can be freed straight after
        // it.
        av_push(cmd, du_concat("-L", dir), INPUT_KIND_ARG);
        du_free(dir);
      }
    }
  }
  if (softcore() && device_pass() && g_bsp_dir != nullptr)
    av_push(cmd, du_concat("-L", g_bsp_dir), INPUT_KIND_DRIVER_OPTION);
  if (opt_V) av_push_option(cmd, "-v");
}

// May not return: when multi-file optimisation stops before the link, it ends the run with status
// 0, so td_link_linux starts no linker.
void td_push_ld_version_options(argvec* cmd) {
  const int stop = td_ipo_link_stop();
  const bool no_link = stop != 0;
  const bool recent = g_ld_is_gold ? ld_at_least("2.24") : ld_at_least("2.15.94.0.1");
  bool script = false;
  if (opt_ipo_wp != 0 && !recent && !g_ld_is_gold) script = drv_make_ipo_layout_script(cmd, !no_link);
  // Function order asks for sorting by itself, data order only when a profile is being used.
  // Section sorting by name is requested only from a linker that is recent enough.
  const bool sorting =
      opt_prof_func_order || (g_pgo_kind == PGO_KIND_PROF_USE && opt_prof_data_order);
  if (sorting && recent && !no_link) {
    td_push_linker_option(cmd, "--sort-section");
    td_push_linker_option(cmd, "name");
    return;
  }
  if (!no_link) return;
  // Stop 1 announces the assembly suffix and stop 2 the object suffix; stop 3 ends without this
  // warning.
  if (stop != 3)
    du_warning(msg_id::intermediate_IPO_file_produced, stop == 1 ? g_asm_suffix : g_obj_suffix);
  if (script) du_warning(msg_id::link_script_leftover);
  hu_exit(0);
}

void td_push_board_linker_script(argvec* cmd) {
  if (softcore() && device_pass() && g_bsp_dir != nullptr) {
    av_push_option(cmd, "-T");
    av_push(cmd, du_path_join(g_bsp_dir, "linker.x"), INPUT_KIND_OTHER_FILE);
  }
}

void td_write_device_code_script(argvec* cmd) {
  char* name;
  // With temporaries saved, the script is named after the output; otherwise it is a temporary
  // file.
  if (opt_save_temps_korva == 1) {
    name = hu_derive_name(opt_o, ".ld", false, 1);
  } else {
    name = hu_temp_file("device_code.ld");
  }
  // "INSERT AFTER" makes the linker add these sections to its default script instead of replacing
  // it. The address expression moves to a new page but keeps the offset within it: with a page
  // size of 0x1000, 0x5234 becomes 0x6000 + 0x234 = 0x6234.
  static const char* const k_lines[] = {
      "/*",
      " * This linker script allows huge (>3GB) device code",
      " * sections. It has been auto-generated by the driver.",
      " */",
      "SECTIONS",
      "{",
      "  . = SEGMENT_START(\"offload-device-code\", .);",
      "  OFFLOAD_DEVICE_CODE ALIGN(CONSTANT (MAXPAGESIZE)) + (. & (CONSTANT (MAXPAGESIZE) - 1)) :",
      "  {",
      "    *(__CLANG_OFFLOAD_BUNDLE__*)",
      "  }",
      "}",
      "INSERT AFTER .bss",
  };
  std::FILE* out = std::fopen(name, "w");
  bool written = out != nullptr;
  if (out != nullptr) {
    for (const char* line : k_lines) written = written && std::fprintf(out, "%s\n", line) >= 0;
    // Buffered text may fail to reach the disk only at the close, so its result counts too. The
    // close stands first in the condition so that it runs even after a failed write.
    written = std::fclose(out) == 0 && written;
  }
  if (!written) du_report(DU_REPORT_EXIT, msg_id::file_not_writable, name);
  av_push_option(cmd, du_concat("-T", name));
}

void td_push_lto_codegen_options(argvec* cmd, const char* prefix) {
  if (!opt_llvm_family() || !opt_lto_on()) return;
  if (opt_advanced_optim) av_push_option(cmd, du_concat(prefix, "-enable-npm-multiversioning"));
  static const char* const k_code_models[] = {nullptr, "small", "kernel", "medium", "large"};
  // The range check keeps the index inside the table and off its null entry. With the plug-in
  // prefix, model 1 gives "-plugin-opt=-code-model=small".
  if (opt_mcmodel >= 1 && opt_mcmodel <= 4) {
    const std::string item = std::string(prefix) + "-code-model=" + k_code_models[opt_mcmodel];
    av_push_option(cmd, du_strdup(item.c_str()));
  }
  for (uint32_t i = 0; i < g_link_codegen_options.count; ++i)
    av_push_option(cmd, du_concat(prefix, g_link_codegen_options.items[i]));
  for (uint32_t i = 0; i < opt_mllvm.count; ++i)
    av_push_option(cmd, du_concat(prefix, opt_mllvm.items[i]));
}

int td_link_linux() {
  // The link reads the dynamic linker and gcc's link line: the discovery's question is asked now.
  td_settle_dynamic_linker();
  char* tool = ld_direct() ? du_strdup(g_linker_tool) : td_gcc_path();
  td_prepare_link_flags();
  argvec cmd{};
  av_push(&cmd, tool, INPUT_KIND_ARG);
  // A help request shows the linker's own help; the linker then reads none of its inputs.
  if (g_tool_help) av_push_option(&cmd, "--help");
  push_link_body(&cmd, ld_direct());
  td_push_ld_version_options(&cmd);
  if (opt_llvm_family()) td_push_board_linker_script(&cmd);

  g_per_job_argfiles = 0;
  int status;
  // Kept argument files need the command really run, so the echo mode is switched for this one
  // call and then restored.
  if (g_keep_argfiles) {
    const echo_mode_kind saved = g_echo_mode;
    g_echo_mode = ECHO_MODE_KIND_RUN;
    status = hu_run_tool_wait(tool, &cmd, nullptr, nullptr, RUN_FLAG_ARGFILE_PLAIN);
    g_echo_mode = saved;
  } else {
    status = hu_run_tool_wait(tool, &cmd, nullptr, nullptr, RUN_FLAG_ARGFILE_NONE);
  }
  av_free(&cmd);
  du_free(tool);
  return status;
}

void td_install_link_step() {
  // The choice is made once from the target kind, which must be known by now; any target other
  // than Linux gets the Windows link.
  g_link_step = g_target_kind == TARGET_KIND_LINUX ? td_link_linux : td_link_windows;
}

void td_build_gnu_link_args(argvec* cmd, int* from_gnu_line) {
  td_settle_dynamic_linker();
  td_prepare_link_flags();
  *from_gnu_line = 0;
  if (ld_direct()) {
    push_link_body(cmd, true);
    return;
  }
  // Built behind the driver's name, like a command, so that the mode switches read right; the
  // query gets the items after it.
  char* gcc = td_gcc_path();
  argvec built{};
  av_push(&built, gcc, INPUT_KIND_ARG);
  push_link_body(&built, false);
  argvec items{};
  // Item 0 is the driver's own name, which the query receives separately.
  for (uint32_t i = 1; i < built.count; ++i) av_push_from(&items, &built, i);
  // Stays null when GCC is not in use or its output yields no collect2 line; both cases lead to
  // the direct linker form below.
  char* answer = nullptr;
  if (td_gcc_in_use()) {
    char* line = nullptr;
    answer = hu_gcc_dashv_query(gcc, &items, "collect2", &line);
    du_free(g_gcc_dashv_line);
    g_gcc_dashv_line = line;
  }
  td_tool_path_stack(0);
  if (answer != nullptr) {
    // The words of the GNU driver's link line with its quotes removed; nothing is dropped.
    av_split_shell_words(cmd, answer);
    du_free(answer);
    *from_gnu_line = 1;
  } else {
    // The fallback builds the body afresh with the link start, since the items made for the query
    // carry GNU driver switches and no start objects.
    push_link_body(cmd, true);
  }
  av_free(&items);
  av_free(&built);
  du_free(gcc);
}

bool drv_make_ipo_layout_script(argvec* link, bool add) {
  (void)link;
  (void)add;
  // The layout step needs a layout file and no option names one, so no script is ever made.
  return false;
}
