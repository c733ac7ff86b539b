// The default library order of a Linux link and its pieces: C++ runtime, libgcc, the intrinsics
// library, the offload runtimes; then the end objects.
#include "commands/default_libs.h"

#include <cstdlib>
#include <cstring>

#include "commands/classic_backend.h"
#include "commands/link_linux.h"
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
#include "support/state.h"
#include "support/text.h"
#include "toolchain/gcc_toolchain.h"
#include "toolchain/install_roots.h"
#include "toolchain/llvm_triple.h"
#include "toolchain/platform_config.h"
#include "toolchain/probes.h"
#include "toolchain/setup.h"

// Appends the later part of a link command to an argvec, where position carries meaning, since a
// linker searches a static archive only at the point where it is named. td_push_default_libs
// drives everything: search directories, sanitizer runtimes and the user's inputs go first, then
// either a configured library list or the built-in order, and last the end objects. The helpers
// share no state of their own; they read option and toolchain globals that must be settled before
// the call. Some libraries are named more than once on purpose, so that a later archive can still
// get its symbols from them.
uint8_t g_link_start_files = 0;
uint8_t g_link_default_libs = 0;
uint8_t g_link_needs_threads = 0;
char* g_crtbegin_file = nullptr;
char* g_crtend_file = nullptr;

namespace {

bool ld_direct() { return td_link_ld_direct(); }
// Any nonzero opt_gnudefaultlibs turns this on; many of the host toolchain's "-l" names below are
// then left off the command.
bool no_gnu_libs() { return opt_gnudefaultlibs != 0; }
bool mcu() { return td_is_mcu_target(); }
bool softcore() { return td_is_softcore_target(); }
bool embedded() { return td_is_embedded_target(); }
bool cxx_link() { return g_link_cxx_runtime != 0; }
bool static_libgcc() { return opt_static_libgcc == 1; }
// Only the value 0 refuses libgcc. It drops the libgcc items and also the end object that
// push_end_objects would look up in the GCC directory.
bool libgcc_refused() { return opt_libgcc == 0; }
bool fusa() { return opt_i_fusa == 1; }
// 1 asks for the static suite libraries and 2 for the shared ones. With other values both tests
// are false, and td_push_intrinsics_libs decides by opt_shared instead.
bool static_korva() { return opt_shared_korva == 1; }
bool shared_korva() { return opt_shared_korva == 2; }
// A flag to be OR-ed into a library type: on a 64-bit target it is 0 and changes nothing.
uint32_t pic_on_32bit() { return opt_target_64bit() ? 0 : LIB_TYPE_PIC_VARIANT; }

// The program needs the thread libraries.
bool threads_needed() {
  // OpenMP counts only outside the two thread-tool modes named here, while the other three
  // switches count in every mode. The answer is used twice in push_builtin_order, for the OpenMP
  // libraries and for "-lpthread", so a new condition affects both.
  return opt_parallel == 1 ||
         (opt_openmp_on() && g_thread_tool_mode != THREAD_TOOL_MODE_KIND_ASSURE &&
          g_thread_tool_mode != THREAD_TOOL_MODE_KIND_VORURA) ||
         opt_ssp == 1 || opt_qopt_matmul == 1;
}

// The kind of "-lkvmf": dynamic by default unless "i_static-libm" says static, or the classic
// family leaves it unset.
uint32_t math_kind() {
  // 0 gives dynamic and 1 gives static; 255, the unset value, gives dynamic for the LLVM family
  // and static for the classic one.
  const bool dynamic = opt_i_static_libm == 0 || (opt_i_static_libm == 255 && opt_llvm_family());
  return (dynamic ? LIB_LINK_KIND_DYNAMIC_DEFAULT : LIB_LINK_KIND_STATIC_DEFAULT) | pic_on_32bit();
}

void push_lib(argvec* cmd, lib_desc_id id, uint32_t type) {
  td_push_runtime_lib(cmd, td_lib(id), type);
}

void push_dir(argvec* cmd, const char* dir) {
  // A null directory is skipped, so callers can pass toolchain roots that were not found without
  // testing them first.
  if (dir != nullptr) av_push(cmd, du_concat("-L", dir), INPUT_KIND_DRIVER_OPTION);
}

void push_object(argvec* cmd, char* path) {
  // A null path adds nothing, so an object that was not found is left out silently.
  if (path != nullptr) av_push(cmd, path, INPUT_KIND_OBJECT);
}

bool ld_newer_than(const char* version) {
  // The comparison is strict: for "2.17", a linker that reports 2.17 itself gives false and 2.18
  // gives true.
  const char* ld = hu_ld_version(g_linker_tool);
  // An unknown version counts as older than any.
  return ld != nullptr && hu_version_compare(ld, version) > 0;
}

// ---- Library directories ---------------------------------------------------------------------

void push_library_dirs(argvec* cmd) {
  // A configured "link_lib_path" replaces the whole built-in directory list: this branch returns
  // before the compiler, LLVM, performance-library, GCC and sysroot directories below are
  // considered.
  if (const char* key = pcfg_expand("link_lib_path")) {
    td_push_library_path_list(cmd, key);
    if (g_target_os_kind != TARGET_OS_KIND_VXWORKS) push_dir(cmd, g_compiler_lib_dir);
    if (g_target_os_kind == TARGET_OS_KIND_QNX) {
      // "-rpath-link" tells the linker where to find shared libraries that other shared libraries
      // need. It works at link time only and leaves no path in the program.
      td_push_linker_option(cmd, du_concat("-rpath-link=", key));
    }
    return;
  }
  // The same help for a cross link, given only when both a sysroot and a GNU tool prefix are set.
  if (g_target_os_kind == TARGET_OS_KIND_SVR4 && opt_sysroot != nullptr && opt_gnu_prefix != nullptr &&
      g_compiler_lib_dir != nullptr)
    td_push_linker_option(cmd, du_concat("-rpath-link=", g_compiler_lib_dir));
  if (opt_i_use_safe_cxx == 1 && g_compiler_lib_dir != nullptr) {
    // Directories are searched in the order given, so this one must come before g_compiler_lib_dir
    // to win when both hold a library of the same name.
    push_dir(cmd, du_path_join(g_compiler_lib_dir, "safe_cpp"));
    if (opt_i_use_ad_threading == 1) push_dir(cmd, du_path_join(g_compiler_lib_dir, "ad_threading"));
  }
  push_dir(cmd, g_compiler_lib_dir);
  push_dir(cmd, g_root_lib_dir);
  if (opt_llvm_family()) {
    push_dir(cmd, td_clang_runtime_lib_dir());
    push_dir(cmd, g_llvm_lib_dir);
  }
  if (g_offload_targets.count != 0 && g_cmplrlib_dir != nullptr) {
    if (softcore()) push_dir(cmd, du_path_join(g_cmplrlib_dir, "tarq2"));
    // The plain offload directory is added in the final pass only, while the softcore subdirectory
    // above does not depend on the pass.
    if (g_pass_state == PASS_STATE_KIND_FINAL) push_dir(cmd, g_cmplrlib_dir);
  }
  td_push_perf_lib_dirs(cmd);
  // The remaining directories are named only when the command runs the linker directly.
  if (!ld_direct()) return;
  if (!opt_gnu_cxxlib()) {
    if (g_default_lib_dir_option != nullptr) av_push(cmd, g_default_lib_dir_option, INPUT_KIND_DRIVER_OPTION);
    return;
  }
  // The GCC directories below are a fallback for when td_push_gnu_library_dirs reports that it
  // added none.
  if (!td_push_gnu_library_dirs(cmd, 1)) {
    push_dir(cmd, g_gcc_lib_dir);
    // Three levels up leads from GCC's own directory to the general one: /usr/lib/gcc/T/9/../../..
    // is /usr/lib.
    if (!opt_target_64bit() && g_gcc_lib_dir != nullptr)
      push_dir(cmd, du_concat(g_gcc_lib_dir, "/../../.."));
    if (g_default_lib_dir_option != nullptr) av_push(cmd, g_default_lib_dir_option, INPUT_KIND_DRIVER_OPTION);
  }
  if (opt_sysroot != nullptr) {
    static const char* const k_sysroot_dirs64[] = {"lib64", "usr/lib64"};
    static const char* const k_sysroot_dirs32[] = {"lib", "usr/lib"};
    // With sysroot /s, a 64-bit target tries /s/lib64 and then /s/usr/lib64; a 32-bit target tries
    // /s/lib and then /s/usr/lib.
    for (const char* sub : opt_target_64bit() ? k_sysroot_dirs64 : k_sysroot_dirs32)
      td_push_existing_lib_dir(cmd, du_path_join(opt_sysroot, sub));
  }
}

// ---- Sanitizer runtimes ----------------------------------------------------------------------

void push_sanitizer_runtimes(argvec* cmd) {
  constexpr int k_address = 1;
  constexpr int k_thread = 3;
  if (g_sanitizer_kind == k_address) {
    // The runtime must be linked whole because parts of it may be referenced by nothing in the
    // program, and the linker would skip those members. The closing switch is as important:
    // without it every later archive would be pulled in whole too.
    td_push_linker_option(cmd, "--whole-archive");
    td_push_lib_by_filename(cmd, "libclang_rt.asan_static.a");
    td_push_lib_by_filename(cmd, "libclang_rt.asan.a");
    td_push_linker_option(cmd, "--no-whole-archive");
    // Exports the runtime's listed symbols from the program, so that shared libraries loaded with
    // it bind to the same runtime.
    td_push_linker_option(cmd, "--dynamic-list=libclang_rt.asan.a.syms");
  } else if (g_sanitizer_kind == k_thread) {
    td_push_linker_option(cmd, "--whole-archive");
    td_push_lib_by_filename(cmd, "libclang_rt.tsan.a");
    td_push_linker_option(cmd, "--no-whole-archive");
    td_push_linker_option(cmd, "--dynamic-list=libclang_rt.tsan.a.syms");
  } else if (opt_llvm_family() && opt_fsanitize == 1 && g_cxx_memory_sanitizer && !opt_shared) {
    // Gives the archive's full path when the Clang runtime directory is known, otherwise a "-l"
    // name that the linker has to find in its search directories.
    auto archive = [](const char* file, const char* option) {
      const char* dir = td_clang_runtime_lib_dir();
      return dir != nullptr ? du_path_join(dir, file) : du_strdup(option);
    };
    td_push_linker_option(cmd, "--whole-archive");
    av_push(cmd, archive("libclang_rt.msan.a", "-lclang_rt.msan"), INPUT_KIND_LIBRARY);
    if (cxx_link())
      av_push(cmd, archive("libclang_rt.msan_cxx.a", "-lclang_rt.msan_cxx"), INPUT_KIND_LIBRARY);
    td_push_linker_option(cmd, "--no-whole-archive");
    // This runtime gets no symbol list, so all of the program's global symbols are exported
    // instead.
    td_push_linker_option(cmd, "--export-dynamic");
  }
}

// ---- The user's inputs -----------------------------------------------------------------------

void push_link_inputs(argvec* cmd) {
  for (uint32_t i = 0; i < g_link_inputs.count; ++i) {
    const char* item = g_link_inputs.items[i];
    // Slots holding k_empty_entry are placeholders without an input and must not reach the command
    // line.
    if (std::strcmp(item, k_empty_entry) == 0) continue;
    if (g_link_inputs.kinds[i] == INPUT_KIND_FILE_LIST) {
      // "@" makes the tool read further arguments from the named file, so a file list takes one
      // argument however many objects it names.
      av_push(cmd, du_concat("@", item), INPUT_KIND_OBJECT);
    } else {
      av_push_from(cmd, &g_link_inputs, i);
    }
  }
}

// ---- libgcc ----------------------------------------------------------------------------------

// The libgcc items, after the C++ support libraries (first) and again after the C library; the
// shared libgcc of the first also waits for a host compiler outside the Clang environment.
void push_libgcc(argvec* cmd, bool first) {
  // A static link cannot use the shared libgcc, so the unwinder comes from libgcc_eh instead,
  // except on embedded targets. The parameter first has no effect on this path. The last argument
  // of td_push_system_lib is 0 here, the value passed elsewhere when a static option is on.
  if (opt_static || static_libgcc()) {
    if (libgcc_refused()) return;
    if (ld_direct() && !no_gnu_libs()) td_push_system_lib(cmd, "-lgcc", 0);
    if (!embedded() && ld_direct() && !no_gnu_libs()) td_push_system_lib(cmd, "-lgcc_eh", 0);
    return;
  }
  if (libgcc_refused()) return;
  if (ld_direct()) td_push_system_lib(cmd, "-lgcc", 1);
  if (!mcu() && (!first || opt_use_clang_env != 1)) td_push_libgcc_s(cmd);
}

// ---- The C library ---------------------------------------------------------------------------

void push_c_library(argvec* cmd) {
  if (mcu()) {
    // The C library and the gloss layer below it refer to each other. Inside a group the linker
    // searches the archives again until nothing new is resolved, so their order does not matter.
    td_push_linker_option(cmd, "--start-group");
    // The reentrant choice switches both libraries together, so "-lc_r" is paired with
    // "-lgloss_r".
    const bool reent = opt_mkvmcu_libc_reent == 1;
    if (ld_direct()) td_push_system_lib(cmd, reent ? "-lc_r" : g_libc_option, 1);
    td_push_system_lib(cmd, reent ? "-lgloss_r" : "-lgloss", 1);
    td_push_linker_option(cmd, "--end-group");
    return;
  }
  if (softcore()) {
    const bool gnu = ld_direct() && !no_gnu_libs();
    td_push_linker_option(cmd, "--start-group");
    if (opt_openmp_on() && gnu) td_push_system_lib(cmd, "-lomp", 0);
    if (g_pass_state == PASS_STATE_KIND_DEVICE && gnu) {
      for (const char* lib : {"-lomptarget-tarq2", "-lfpga_mc_dispatcher", "-ldatablock"})
        td_push_system_lib(cmd, lib, 0);
    }
    if (ld_direct()) {
      // The name is built from two choices: opt_msmallc with opt_g gives "-lsmallg", opt_msmallc
      // alone "-lsmallc", opt_g alone "-lg", and neither "-lc".
      const char* base = opt_msmallc == 1 ? "-lsmall" : "-l";
      td_push_system_lib(cmd, du_concat(base, opt_g ? "g" : "c"), 1);
    }
    if (gnu) td_push_system_lib(cmd, "-lgcc", 0);
    // Libraries named by the user replace the "nosys" and "stack" defaults completely, and they
    // are added even when the GNU libraries are left off.
    if (opt_msys_lib.count != 0) {
      for (uint32_t i = 0; i < opt_msys_lib.count; ++i)
        td_push_system_lib(cmd, du_concat("-l", opt_msys_lib.items[i]), 0);
    } else if (gnu) {
      td_push_system_lib(cmd, "-lnosys", 0);
      td_push_system_lib(cmd, "-lstack", 0);
    }
    td_push_linker_option(cmd, "--end-group");
    return;
  }
  if (ld_direct()) td_push_system_lib(cmd, g_libc_option, 1);
}

// ---- The built-in order ----------------------------------------------------------------------

void push_builtin_order(argvec* cmd) {
  // The profile runtime.
  if (opt_llvm_family() &&
      (opt_fprofile_instr_generate || opt_fprofile_generate || opt_fprofile_arcs)) {
    // "-u" makes the symbol undefined from the start, which forces the linker to take the archive
    // member that defines it even if no object refers to it.
    if (!opt_ftest_coverage) av_push(cmd, "-u__llvm_profile_runtime", INPUT_KIND_DRIVER_OPTION);
    drv_push_profile_runtime(cmd);
  }
  // The trace libraries and the performance groups.
  if (g_thread_tool_mode == THREAD_TOOL_MODE_KIND_TRACE) td_push_trace_add_libs(cmd);
  td_push_perf_libs(cmd);
  // The suite's own math and support libraries.
  if (opt_fortlib) push_lib(cmd, LIB_DESC_ID_KVFCOREMT, LIB_LINK_KIND_STATIC_DEFAULT | LIB_TYPE_PIC_VARIANT);
  // The matching end part is added by push_end_objects under the same opt_endian test; keep the
  // two conditions alike.
  if (opt_endian != 0) {
    push_lib(cmd, LIB_DESC_ID_BEDATAINIT, LIB_LINK_KIND_STATIC_DEFAULT);
    push_lib(cmd, LIB_DESC_ID_BEADDRINFO, LIB_LINK_KIND_STATIC | LIB_TYPE_PIC_VARIANT);
  }
  // This test and the later one after libm exclude each other through opt_i_libkvmf_post, so the
  // library is named at one of the two places and never at both.
  if (!opt_i_libkvmf_post && !opt_korva_lib_left_out(NO_KORVA_LIB_KIND_KVMF))
    push_lib(cmd, LIB_DESC_ID_KVMF, math_kind());
  if (td_link_veclib_allowed()) push_lib(cmd, LIB_DESC_ID_TESVAR, LIB_LINK_KIND_STATIC_DEFAULT);
  if (!fusa() && !opt_korva_lib_left_out(NO_KORVA_LIB_KIND_KVRNG))
    push_lib(cmd, LIB_DESC_ID_KVRNG, LIB_LINK_KIND_STATIC_DEFAULT);
  if (opt_qopt_matmul == 1) push_lib(cmd, LIB_DESC_ID_MATMUL, LIB_LINK_KIND_STATIC_DEFAULT);
  // The C++ runtime.
  if (cxx_link() && !mcu()) td_push_cxx_runtime_libs(cmd);
  // Pointer checking: 2 "rw", 3 "write".
  if (opt_check_pointers == 2 || opt_check_pointers == 3) {
    push_lib(cmd, LIB_DESC_ID_CHKP, LIB_LINK_KIND_DYNAMIC_ONLY);
    // Only the presence of the environment variable counts; an empty value enables the library as
    // well.
    if (!opt_mGLOB_chkp_soft_version && std::getenv("KORVA_CHKP_MPX_RUNTIME") != nullptr)
      push_lib(cmd, LIB_DESC_ID_MPX, LIB_LINK_KIND_DYNAMIC_ONLY);
    push_lib(cmd, opt_check_pointers == 3 ? LIB_DESC_ID_CHKPWRAP_W : LIB_DESC_ID_CHKPWRAP,
             LIB_LINK_KIND_DYNAMIC_DEFAULT);
  }
  // The math library of the C runtime model (none for model 0: only the switch).
  if (!embedded() && !no_gnu_libs()) {
    // A missing table, or a model outside 0 to k_crt_model_count - 1, gives an empty library name
    // instead of reading past the table.
    const char* math = g_crt_math_libs != nullptr && g_crt_model >= 0 && g_crt_model < k_crt_model_count
                           ? g_crt_math_libs[g_crt_model]
                           : "";
    td_push_system_lib(cmd, math, opt_i_static_libm == 1 ? 0 : 1);
  }
  // The suite's math library when "i_libkvmf-post" puts it after libm; the PGO and decimal
  // libraries.
  if (opt_i_libkvmf_post && !opt_korva_lib_left_out(NO_KORVA_LIB_KIND_KVMF))
    push_lib(cmd, LIB_DESC_ID_KVMF, math_kind());
  if (g_pgo_lib_required && !opt_korva_lib_left_out(NO_KORVA_LIB_KIND_KVPGO))
    push_lib(cmd, LIB_DESC_ID_KVPGO, LIB_LINK_KIND_STATIC_DEFAULT | pic_on_32bit());
  if (g_decimal_lib_required && !fusa()) push_lib(cmd, LIB_DESC_ID_DECIMAL, LIB_LINK_KIND_STATIC_DEFAULT);
  // The OpenMP and offload runtimes.
  if (threads_needed()) {
    constexpr int k_openmp_link_dynamic = 2;
    if (opt_openmp_link == k_openmp_link_dynamic && opt_static)
      du_report(DU_REPORT_CONTINUE, msg_id::incompatible_switches_fatal, "-", "static", "-",
                "openmp-link dynamic");
    td_push_openmp_libs(cmd);
  }
  if (opt_fopenmp == OPENMP_KIND_STUBS) push_lib(cmd, LIB_DESC_ID_KVOMPSTUBS5, LIB_LINK_KIND_OPENMP);
  if (g_offload_mode == OFFLOAD_MODE_KIND_DEVICE_OBJECTS) td_push_offload_runtime_libs(cmd);
  // The task-parallel runtime.
  if (opt_korva_extensions && opt_i_tendrak == 1 && !opt_static &&
      (ld_newer_than("2.17") || g_ld_is_gold) && g_target_os_kind != TARGET_OS_KIND_FREEBSD &&
      !mcu() && !fusa()) {
    // Between these two switches a shared library becomes a dependency of the program only if
    // something uses it. The pair must stay closed, or the setting would also apply to the
    // libraries that follow.
    td_push_linker_option(cmd, "--as-needed");
    push_lib(cmd, LIB_DESC_ID_TENDRAKRTS, LIB_LINK_KIND_DYNAMIC_ONLY);
    // A C link skipped the C++ runtime above, so it is offered here for the task runtime, inside
    // the as-needed pair so that a C program does not depend on it without need.
    if (!cxx_link() && opt_gnu_cxxlib()) td_push_cxx_runtime_libs(cmd);
    td_push_linker_option(cmd, "--no-as-needed");
  }
  // The C++ support libraries by kind.
  if (opt_maker_cxxlib()) {
    if (cxx_link() && !opt_cxxlib_nostd) {
      // Static or dynamic follows the libgcc choice here, not opt_static_libstdc, which governs
      // the GNU and LLVM runtimes.
      td_push_korva_lib_item(cmd, "-lcprts", static_libgcc() ? 0 : 1);
      td_push_korva_lib_item(cmd, "-lcxa", static_libgcc() ? 0 : 1);
    }
  } else if (opt_gnu_cxxlib()) {
    // The C++ runtime is named again so that archives added since the first time can still resolve
    // against it.
    if (cxx_link() && !mcu()) td_push_cxx_runtime_libs(cmd);
    if (mcu() && opt_mkvmcu_fp_libgcc != 1 && ld_direct()) td_push_system_lib(cmd, "-lsoftfp", 1);
    push_libgcc(cmd, true);
  }
  // The intrinsics library of a 64-bit target; the thread checker's library.
  if (opt_target_64bit()) td_push_intrinsics_libs(cmd);
  if (opt_thread_checking() || opt_assure_pname_given)
    push_lib(cmd, LIB_DESC_ID_ASSURET40, LIB_LINK_KIND_DYNAMIC_ONLY);
  // libpthread.
  const bool pthread = opt_pthread || opt_thread_checking() || threads_needed() ||
                       opt_check_pointers != 0 || opt_fortlib || opt_vequan != 0 ||
                       (opt_llvm_family() && opt_stdlib == 2 && opt_static_libstdc == 1) ||
                       opt_fsanitize == 1;
  // On a softcore target "-lpthread" is never added here, whichever option asked for it.
  if (pthread && !softcore()) {
    if (opt_fortlib) td_push_linker_option(cmd, "--as-needed");
    if (!no_gnu_libs()) td_push_system_lib(cmd, "-lpthread", 1);
    if (opt_fortlib) td_push_linker_option(cmd, "--no-as-needed");
  }
  // The intrinsics library of a 32-bit target; tesvar again; libdl for tracebacks; librt for
  // the sanitizer.
  if (!opt_target_64bit()) td_push_intrinsics_libs(cmd);
  if (td_link_veclib_allowed() && !fusa()) push_lib(cmd, LIB_DESC_ID_TESVAR, LIB_LINK_KIND_STATIC_DEFAULT);
  // A dynamic link gets libdl on every target. A static link gets it only when the target is
  // neither FreeBSD nor embedded.
  if (opt_traceback && !no_gnu_libs() &&
      (!opt_static || (g_target_os_kind != TARGET_OS_KIND_FREEBSD && !embedded())))
    td_push_system_lib(cmd, "-ldl", 1);
  if (opt_fsanitize == 1 && opt_librt != 0 && ld_direct() && !no_gnu_libs())
    td_push_system_lib(cmd, "-lrt", 1);
  // The C library; libssp.
  push_c_library(cmd);
  constexpr int k_stack_protector_libssp = 4;
  if (g_stack_protector_kind == k_stack_protector_libssp && ld_direct() && !no_gnu_libs())
    td_push_system_lib(cmd, "-lssp", 1);
  // libgcc again for the GNU C++ library; for the maker's, its unwinder and, on a 64-bit target,
  // the intrinsics library again.
  if (opt_gnu_cxxlib()) push_libgcc(cmd, false);
  if (opt_maker_cxxlib()) {
    if (cxx_link()) td_push_system_lib_if(cmd, "-lunwind", static_libgcc() ? 0 : 1);
    if (opt_target_64bit()) td_push_intrinsics_libs(cmd);
  }
}

void push_tail(argvec* cmd) {
  // The support library comes after the regular order, so libdl and the C library are named once
  // more behind it to resolve what it needs.
  if (td_link_support_lib_allowed())
    push_lib(cmd, LIB_DESC_ID_KVRC_S, LIB_LINK_KIND_STATIC_DEFAULT | pic_on_32bit());
  if (!embedded() && !no_gnu_libs() && g_target_os_kind != TARGET_OS_KIND_FREEBSD)
    td_push_system_lib(cmd, "-ldl", 1);
  if (!embedded() && ld_direct() && !no_gnu_libs()) td_push_system_lib(cmd, g_libc_option, 1);
}

void push_end_objects(argvec* cmd) {
  // End objects close what the start objects opened, so nothing is added when start objects are
  // not wanted or when the linker is not run directly.
  if (!g_link_start_files || !ld_direct()) return;
  // A configured list replaces every end object below, including the one for opt_endian and crtn.
  if (pcfg_is_defined("link_end_files")) {
    av_split_shell_words(cmd, pcfg_expand("link_end_files"));
    return;
  }
  if (softcore()) return;
  if (opt_maker_cxxlib()) {
    // A C++ link takes the end object from the compiler's own library directory, a C link takes
    // the one in GCC's directory.
    push_object(cmd, cxx_link() ? du_path_join(g_compiler_lib_dir, g_crtend_object)
                                : du_path_join(g_gcc_lib_dir, g_crtend_file));
  } else if (opt_gnu_cxxlib()) {
    // The suite's own end object is used even when libgcc is refused; only GCC's depends on that
    // option.
    if (opt_i_korva_crt) {
      push_object(cmd, du_path_join(g_compiler_lib_dir_copy, g_crtend_file));
    } else if (!libgcc_refused()) {
      push_object(cmd, td_find_crt_object(g_gcc_lib_dir, g_crtend_file, 1));
    }
  }
  if (opt_endian != 0) td_push_datainit_end(cmd);
  // This must be last: crtn holds the closing code of the _init and _fini functions, whose pieces
  // the linker joins in command order.
  if (g_link_init_object) push_object(cmd, td_find_crt_object(g_crt_dir, g_crtn_object, 1));
}

}  // namespace

void td_push_default_libs(argvec* cmd) {
  if (opt_ql) av_split_option_words(cmd, g_profile_libs);
  if (g_thread_tool_mode == THREAD_TOOL_MODE_KIND_TRACE) td_push_trace_lib_dir(cmd);
  // The user's "-B" directories go ahead of the built-in ones and so are searched first.
  av_append_all(cmd, &g_B_lib_dirs);
  push_library_dirs(cmd);
  push_sanitizer_runtimes(cmd);
  push_link_inputs(cmd);
  // Runs after the user's inputs are on the command and before the defaults are added, so it sees
  // the former and not the latter.
  td_expand_lib_placeholders(cmd);

  if (pcfg_is_defined("link_default_libs")) {
    // A configured list rules out the built-in order even when default libraries are not wanted;
    // in that case no default library is added at all.
    if (g_link_default_libs) {
      av_split_option_words(cmd, pcfg_expand("link_default_libs"));
      // push_library_dirs returns before adding these directories when "link_lib_path" is also
      // configured, so they are added here next to the libraries that need them.
      td_push_perf_lib_dirs(cmd);
      td_push_perf_libs(cmd);
      if (g_offload_mode == OFFLOAD_MODE_KIND_DEVICE_OBJECTS) td_push_offload_runtime_libs(cmd);
    }
    if (g_target_os_kind != TARGET_OS_KIND_VXWORKS && g_link_default_libs && td_link_support_lib_allowed())
      push_lib(cmd, LIB_DESC_ID_KVRC_S, LIB_LINK_KIND_STATIC_DEFAULT | pic_on_32bit());
  } else if (g_link_default_libs) {
    push_builtin_order(cmd);
    push_tail(cmd);
  }
  push_end_objects(cmd);
}

void td_push_offload_runtime_libs(argvec* cmd) {
  if (!opt_llvm_family()) return;
  // Both callers here have already tested for this mode; the test keeps the function correct when
  // it is called from elsewhere.
  if (g_offload_mode == OFFLOAD_MODE_KIND_DEVICE_OBJECTS) {
    if (opt_openmp_on()) td_push_korva_lib_item(cmd, "-lomptarget", 1);
    if (opt_fsycl && !opt_nolibsycl) td_push_korva_lib_item(cmd, "-lsycl", 1);
  }
  // Besides adding libraries, the call can write a linker script, but only in the final pass, with
  // offload targets present and opt_flink_huge_device_code set to 1.
  if (g_offload_targets.count != 0 && g_pass_state == PASS_STATE_KIND_FINAL &&
      opt_flink_huge_device_code == 1)
    td_write_device_code_script(cmd);
}

void td_push_cxx_runtime_libs(argvec* cmd) {
  const bool gnu = ld_direct() && !no_gnu_libs();
  if (opt_i_use_safe_cxx == 1) {
    if (gnu) {
      // Each library uses the ones after it: the C++ library the ABI library, and that one the
      // unwinder. Static archives need this order.
      for (const char* lib : {"-lc++_ad", "-lc++abi_ad", "-lunwind_ad"}) td_push_system_lib(cmd, lib, 1);
    }
    return;
  }
  if (opt_cxxlib_nostd) {
    // libsupc++ holds only the language support, such as exceptions and operator new, without the
    // standard library's classes.
    if (gnu) td_push_system_lib(cmd, "-lsupc++", 1);
    return;
  }
  td_push_libstdcxx(cmd);
  // libc++ relies on libc++abi, so the latter follows it, with the same static or dynamic choice.
  if (opt_llvm_family() && opt_stdlib == 2)
    td_push_system_lib_if(cmd, "-lc++abi", opt_static_libstdc == 1 ? 0 : 1);
}

void td_push_libstdcxx(argvec* cmd) {
  const char* lib = opt_llvm_family() && opt_stdlib == 2 ? "-lc++" : "-lstdc++";
  td_push_system_lib_if(cmd, lib, opt_static_libstdc == 1 ? 0 : 1);
}

void td_push_libgcc_s(argvec* cmd) {
  // The flag is computed once and used for both the opening and the closing switch, so the pair
  // always matches.
  const bool framed = no_gnu_libs() || !opt_target_64bit();
  if (framed) td_push_linker_option(cmd, "--as-needed");
  if (!opt_target_64bit()) {
    // Records that a 32-bit libgcc_s was found, even if the linker is not run directly and nothing
    // is pushed. Only when neither directory has one is the plain "-lgcc_s" used.
    bool any = false;
    if (g_gcc_lib_dir != nullptr) {
      char* parent = du_path_join(g_gcc_lib_dir, "..");
      for (const char* dir : {static_cast<const char*>(g_gcc_lib_dir), static_cast<const char*>(parent)}) {
        char* path = du_path_join(dir, "libgcc_s_32.so");
        if (hu_is_readable(path)) {
          any = true;
          if (ld_direct()) td_push_system_lib(cmd, "-lgcc_s_32", 1);
        }
        // These paths serve only for the file test; the command gets the "-l" name, so they can be
        // freed here.
        du_free(path);
      }
      du_free(parent);
    }
    if (!any && ld_direct()) td_push_system_lib(cmd, "-lgcc_s", 1);
  } else if (ld_direct()) {
    td_push_system_lib(cmd, "-lgcc_s", 1);
  }
  if (framed) td_push_linker_option(cmd, "--no-as-needed");
}

void td_push_intrinsics_libs(argvec* cmd) {
  if (no_gnu_libs() || !td_link_support_lib_allowed()) return;
  constexpr int k_mcmodel_medium = 3;
  constexpr int k_mcmodel_large = 4;
  // Whether the command currently links statically or dynamically. The branches below push a mode
  // switch only when the wanted mode differs, and never switch to dynamic under opt_static.
  const bool s = td_link_is_static_mode(cmd);
  if (opt_target_64bit() && (opt_mcmodel == k_mcmodel_medium || opt_mcmodel == k_mcmodel_large) &&
      !static_korva()) {
    // In the medium and large 64-bit code models the dynamic library is preferred unless the
    // static one was asked for.
    if (s && !opt_static) td_push_link_mode(cmd, 1);
  } else if (!s && (static_korva() || (!shared_korva() && !opt_shared))) {
    // For an ordinary program with no explicit choice, s is false and opt_shared is 0, so the
    // command switches to static for this library.
    td_push_link_mode(cmd, 0);
  } else if (s && !opt_static && !static_korva() && (shared_korva() || opt_shared)) {
    td_push_link_mode(cmd, 1);
  }
  const char* name;
  // The mode is asked for again below instead of reusing s, because the pushes above may have
  // changed it. The ordinary program that was just switched to static therefore gets the KVRC
  // library, and a shared object left in dynamic mode gets KVCRT, unless opt_use_libkvrc is set.
  if (opt_pic_libkvrc && !opt_target_64bit()) {
    name = "-lkvrc_pic";
  } else if (opt_use_libkvrc || td_link_is_static_mode(cmd)) {
    name = td_lib(LIB_DESC_ID_KVRC)->link_option;
  } else {
    name = td_lib(LIB_DESC_ID_KVCRT)->link_option;
    if (g_ld_is_gold && ld_direct()) td_push_system_lib(cmd, g_libc_option, 1);
  }
  av_push(cmd, name, INPUT_KIND_LIBRARY);
}
