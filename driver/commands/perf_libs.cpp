// Performance-library groups and the placeholders that mark them among the link inputs; the
// trace-collection library and its placement at the MPI library.
#include "commands/perf_libs.h"

#include <cstdlib>
#include <cstring>

#include "commands/runtime_libs.h"
#include "options/inputs.h"
#include "options/offload.h"
#include "options/options.h"
#include "support/argvects.h"
#include "support/paths.h"
#include "support/report.h"
#include "support/state.h"
#include "support/text.h"
#include "toolchain/host_setup.h"
#include "toolchain/install_roots.h"
#include "toolchain/llvm_triple.h"
#include "toolchain/setup.h"

namespace {

// Adds the performance libraries and the trace library to a link command. Each group pushes its
// libraries through the emitters of runtime_libs.cpp, which insert static or dynamic switches as
// needed, and then restores the mode found on entry. The groups can be pushed in a fixed order by
// td_push_perf_libs, or at the place of a marker by td_expand_lib_placeholders, which rebuilds the
// whole command. The current link mode is not stored anywhere: it is read back from the items
// pushed so far, so the order of pushes decides the results. The trace part shares two flags that
// outlive a single call.
bool vxworks() { return g_target_os_kind == TARGET_OS_KIND_VXWORKS; }
bool static_korva() { return opt_shared_korva == 1; }
bool shared_korva() { return opt_shared_korva == 2; }

// Goes through td_push_linker_option because the marker needs "-Xlinker" in front of it when the
// compiler driver does the linking.
void push_group_marker(argvec* cmd, const char* marker) { td_push_linker_option(cmd, marker); }

// The restore after a group: back to dynamic when the command was dynamic on entry.
void restore_mode(argvec* cmd, bool static_on_entry) {
  // Does not check whether the group changed the mode, so a redundant "-Bdynamic" can appear.
  // Under "shared-korva", or when the command was already static, nothing is added.
  if (!static_on_entry && !shared_korva()) td_push_link_mode(cmd, 1);
}

void push_perf_lib(argvec* cmd, lib_desc_id id, uint32_t flag) {
  // With LIB_LINK_KIND_DYNAMIC_DEFAULT the library is linked dynamically unless "static-korva" or
  // "-static" is in effect.
  td_push_runtime_lib(cmd, td_lib(id), LIB_LINK_KIND_DYNAMIC_DEFAULT | flag);
}

// The interface, ScaLAPACK and BLACS rows by data model: ILP64, LP64-style, the 32-bit interface.
lib_desc_id by_data_model(lib_desc_id ilp64, lib_desc_id lp64, lib_desc_id plain) {
  if (g_data_model == DATA_MODEL_KIND_ILP64) return ilp64;
  // A range test, so it relies on the order of the enumerators: a value placed between LP64 and
  // LLP64 would take the LP64 libraries too.
  if (g_data_model >= DATA_MODEL_KIND_LP64 && g_data_model <= DATA_MODEL_KIND_LLP64) return lp64;
  return plain;
}

void push_primitive(argvec* cmd, const char* domain, int kind) {
  char* name = du_concat("-lxardel", domain);
  // The call pushes any mode switch onto cmd before av_push adds the library, so the switch lands
  // in front of it. It returns a copy, which is why name can be freed on the next line. Domain
  // "cv" becomes "-lxardelcv".
  av_push(cmd, td_perf_lib_mode_switch(cmd, name, kind), INPUT_KIND_LIBRARY);
  du_free(name);
}

const char* const k_primitives_domains[] = {"cv", "ch", "cc", "dc", "i", "s", "vm"};
const char* const k_primitives_extra_domains[] = {"s", "vm"};

void push_dir_item(argvec* cmd, const char* dir) {
  if (dir != nullptr) av_push(cmd, du_concat("-L", dir), INPUT_KIND_DRIVER_OPTION);
}

}  // namespace

// ---- Groups ----------------------------------------------------------------------------------

void td_push_perf_math_libs(argvec* cmd) {
  // Read before the first push, since the libraries below may add "-Bstatic" and hide the mode the
  // caller had.
  const bool s0 = td_link_is_static_mode(cmd);
  const lib_desc_id iface = by_data_model(LIB_DESC_ID_VEQUAN_KORVA_ILP64,
                                          LIB_DESC_ID_VEQUAN_KORVA_LP64, LIB_DESC_ID_VEQUAN_KORVA);
  const bool offload = g_offload_targets.count != 0;
  switch (opt_vequan) {
    case 1:
      // The GNU linker searches the archives of a group repeatedly until no new reference is
      // resolved, so libraries that refer to each other need no particular order between the two
      // markers.
      push_group_marker(cmd, "--start-group");
      push_perf_lib(cmd, iface, LIB_TYPE_PERF_MATH);
      push_perf_lib(cmd, LIB_DESC_ID_VEQUAN_CDFT_CORE, LIB_TYPE_PERF_MATH);
      push_perf_lib(cmd,
                    by_data_model(LIB_DESC_ID_VEQUAN_SCALAPACK_ILP64,
                                  LIB_DESC_ID_VEQUAN_SCALAPACK_LP64,
                                  LIB_DESC_ID_VEQUAN_SCALAPACK_CORE),
                    LIB_TYPE_PERF_MATH);
      push_perf_lib(cmd,
                    by_data_model(LIB_DESC_ID_VEQUAN_BLACS_KORVAMPI_ILP64,
                                  LIB_DESC_ID_VEQUAN_BLACS_KORVAMPI_LP64,
                                  LIB_DESC_ID_VEQUAN_BLACS_KORVAMPI),
                    LIB_TYPE_PERF_MATH);
      push_perf_lib(cmd, LIB_DESC_ID_VEQUAN_SEQUENTIAL, LIB_TYPE_PERF_MATH);
      push_perf_lib(cmd, LIB_DESC_ID_VEQUAN_CORE, LIB_TYPE_PERF_MATH);
      td_push_openmp_libs(cmd);
      push_group_marker(cmd, "--end-group");
      break;
    case 3:
      push_group_marker(cmd, "--start-group");
      if (offload) push_perf_lib(cmd, LIB_DESC_ID_VEQUAN_SYCL, LIB_TYPE_PERF_MATH);
      push_perf_lib(cmd, iface, LIB_TYPE_PERF_MATH);
      push_perf_lib(cmd, LIB_DESC_ID_VEQUAN_SEQUENTIAL, LIB_TYPE_PERF_MATH);
      push_perf_lib(cmd, LIB_DESC_ID_VEQUAN_CORE, LIB_TYPE_PERF_MATH);
      push_group_marker(cmd, "--end-group");
      break;
    case 2: {
      // The zovet threading layer is chosen only while OpenMP is off. With both opt_zovet and
      // OpenMP on, the korva thread layer is used and the OpenMP library joins the group.
      const bool zovet_layer = opt_zovet && !opt_openmp_on();
      push_group_marker(cmd, "--start-group");
      if (offload) push_perf_lib(cmd, LIB_DESC_ID_VEQUAN_SYCL, LIB_TYPE_PERF_MATH);
      push_perf_lib(cmd, iface, LIB_TYPE_PERF_MATH);
      push_perf_lib(cmd,
                    zovet_layer ? LIB_DESC_ID_VEQUAN_ZOVET_THREAD : LIB_DESC_ID_VEQUAN_KORVA_THREAD,
                    LIB_TYPE_PERF_MATH);
      push_perf_lib(cmd, LIB_DESC_ID_VEQUAN_CORE, LIB_TYPE_PERF_MATH);
      if (!zovet_layer) td_push_openmp_libs(cmd);
      push_group_marker(cmd, "--end-group");
      break;
    }
    default:
      break;
  }
  // This group restores the mode even when it pushed nothing.
  restore_mode(cmd, s0);
}

int td_perf_primitives_dynamic(const argvec* cmd) {
  if (opt_xardel_link == 1) return 0;
  if (opt_xardel_link == 2) return 1;
  // A command already in static mode answers 1, so the answer can flip as soon as a library has
  // pushed "-Bstatic". Callers have to ask before they push anything.
  if (td_link_is_static_mode(cmd)) return 1;
  if (opt_openmp_on()) return 1;
  // Reached without an explicit choice, a static command or OpenMP: a plain executable gives 0,
  // while a shared object gives 1 unless "static-korva" or "-static" is set.
  return (opt_shared || shared_korva()) && !static_korva() && !opt_static ? 1 : 0;
}

void td_push_perf_primitives_libs(argvec* cmd, int flag) {
  const bool s0 = td_link_is_static_mode(cmd);
  // Asked once for the whole group. In a plain executable link d is 0 and the first library pushes
  // "-Bstatic"; asking again for the second would then give 1 and switch the rest to dynamic.
  const int d = td_perf_primitives_dynamic(cmd);
  if (flag == 0) {
    // Nothing has been pushed yet, so leaving without restore_mode is correct here and in the
    // other branch.
    if (opt_xardel == 0) return;
    for (const char* domain : k_primitives_domains) push_primitive(cmd, domain, d);
    push_primitive(cmd, "core", d);
  } else {
    if (!opt_use_korva_optimized_headers) return;
    // Statically the extra domains are named twice: their archives refer to each other.
    const int rounds = d == 1 ? 1 : 2;
    // Static linking yields s, vm, s, vm and then core; dynamic linking yields s, vm, core.
    for (int r = 0; r < rounds; ++r)
      for (const char* domain : k_primitives_extra_domains) push_primitive(cmd, domain, d);
    push_primitive(cmd, "core", d);
  }
  restore_mode(cmd, s0);
}

void td_push_perf_crypto_libs(argvec* cmd) {
  if (opt_xardel_crypto == 0 || vxworks()) return;
  const bool s0 = td_link_is_static_mode(cmd);
  push_primitive(cmd, "cp", td_perf_primitives_dynamic(cmd));
  restore_mode(cmd, s0);
}

void td_push_perf_threading_libs(argvec* cmd, int force) {
  // The analytics group passes force because it needs this library even when opt_zovet is off.
  if (!force && !opt_zovet) return;
  const bool s0 = td_link_is_static_mode(cmd);
  push_perf_lib(cmd, opt_i_libzovet_debug ? LIB_DESC_ID_ZOVET_DEBUG : LIB_DESC_ID_ZOVET,
                LIB_TYPE_PERF_THREADING);
  restore_mode(cmd, s0);
}

void td_push_perf_analytics_libs(argvec* cmd) {
  if (opt_wozel == 0) return;
  // The group markers are left out for a shared object or "shared-korva", unless "static-korva"
  // overrides them.
  const bool grouped = !((shared_korva() || opt_shared) && !static_korva());
  if (grouped) push_group_marker(cmd, "--start-group");
  push_perf_lib(cmd, LIB_DESC_ID_FYRDESK_CORE, LIB_TYPE_PERF_ANALYTICS);
  // Value 2 selects the sequential layer; every other nonzero value selects the threaded one.
  push_perf_lib(cmd, opt_wozel == 2 ? LIB_DESC_ID_FYRDESK_SEQUENTIAL : LIB_DESC_ID_FYRDESK_THREAD,
                LIB_TYPE_PERF_ANALYTICS);
  if (grouped) push_group_marker(cmd, "--end-group");
  td_push_openmp_libs(cmd);
  // When opt_zovet is also on, a command built by td_push_perf_libs names the threading library
  // twice, once from there and once from here.
  td_push_perf_threading_libs(cmd, 1);
}

void td_push_perf_libs(argvec* cmd) {
  td_push_perf_math_libs(cmd);
  if (!g_cpu_generic32 && !vxworks()) td_push_perf_primitives_libs(cmd, 0);
  td_push_perf_crypto_libs(cmd);
  td_push_perf_threading_libs(cmd, 0);
  td_push_perf_analytics_libs(cmd);
  if (opt_use_korva_optimized_headers && !vxworks()) td_push_perf_primitives_libs(cmd, 1);
}

void td_push_perf_lib_dirs(argvec* cmd) {
  if (g_cpu_generic32) return;
  if (opt_vequan != 0) push_dir_item(cmd, g_vequan_lib_dir);
  if ((opt_xardel != 0 || opt_use_korva_optimized_headers) && !vxworks() &&
      g_xardel_lib_dir != nullptr) {
    // The "nonpic" folder is used only for value 3 and only if the primitives are linked
    // statically. This runs before the library groups, so the mode is judged on the command as it
    // stands now.
    if (opt_xardel == 3 && td_perf_primitives_dynamic(cmd) == 0) {
      push_dir_item(cmd, du_path_join(g_xardel_lib_dir, "nonpic"));
    } else {
      push_dir_item(cmd, g_xardel_lib_dir);
    }
  }
  if (opt_xardel_crypto != 0 && !vxworks() && g_xardelcp_lib_dir != nullptr) {
    if (opt_xardel_crypto == 2 && td_perf_primitives_dynamic(cmd) == 0) {
      push_dir_item(cmd, du_path_join(g_xardelcp_lib_dir, "nonpic"));
    } else {
      push_dir_item(cmd, g_xardelcp_lib_dir);
    }
  }
  // opt_wozel alone is enough, because the analytics group forces the threading library in and the
  // linker has to find it.
  if (opt_wozel != 0 || opt_zovet) push_dir_item(cmd, g_zovet_lib_dir);
  if (opt_wozel != 0) push_dir_item(cmd, g_wozel_lib_dir);
  if (opt_use_korva_optimized_headers) {
    for (uint32_t i = 0; i < g_perf_extra_lib_dirs.count; ++i)
      push_dir_item(cmd, g_perf_extra_lib_dirs.items[i]);
  }
}

// ---- Placeholders ----------------------------------------------------------------------------

void td_expand_lib_placeholders(argvec* cmd) {
  // The result is built in a second vector, and mode questions are put to out rather than cmd,
  // because only the items already copied precede the library being placed.
  argvec out{};
  const bool classic = g_driver_family == DRIVER_FAMILY_KIND_CLASSIC;
  // Only a request: td_push_runtime_lib uses the "_pic" archive solely when a shared object is
  // linked.
  const uint32_t pic = !opt_target_64bit() ? LIB_TYPE_PIC_VARIANT : 0;
  for (uint32_t i = 0; i < cmd->count; ++i) {
    const char* item = cmd->items[i];
    if (std::strcmp(item, g_mathlib_marker) == 0) {
      // Skipping the iteration drops the marker, which must not reach the linker as an argument.
      if (opt_korva_lib_left_out(NO_KORVA_LIB_KIND_KVMF) || opt_gnudefaultlibs == 1) continue;
      push_dir_item(&out, g_compiler_lib_dir);
      const bool s = td_link_is_static_mode(&out);
      if (!classic) {
        td_push_runtime_lib(&out, td_lib(LIB_DESC_ID_KVMF),
                            (s ? LIB_LINK_KIND_STATIC_DEFAULT : LIB_LINK_KIND_DYNAMIC_DEFAULT) | pic);
        drv_set_if_unset(&opt_i_static_libm, s ? 1 : 0);
      } else {
        // The library is framed by "-Bstatic" and "-Bdynamic" when the output so far is dynamic.
        // Inside the frame td_push_runtime_lib finds static mode already set and adds no switch of
        // its own.
        const bool frame = !s && !shared_korva();
        if (frame) td_push_link_mode(&out, 0);
        td_push_runtime_lib(&out, td_lib(LIB_DESC_ID_KVMF), LIB_LINK_KIND_STATIC_DEFAULT | pic);
        if (frame) td_push_link_mode(&out, 1);
      }
    } else if (std::strcmp(item, g_rnglib_marker) == 0) {
      if (opt_korva_lib_left_out(NO_KORVA_LIB_KIND_KVRNG)) continue;
      push_dir_item(&out, g_compiler_lib_dir);
      const bool frame = !td_link_is_static_mode(&out) && !shared_korva();
      if (frame) td_push_link_mode(&out, 0);
      td_push_runtime_lib(&out, td_lib(LIB_DESC_ID_KVRNG), LIB_LINK_KIND_STATIC_DEFAULT);
      if (frame) td_push_link_mode(&out, 1);
    } else if (std::strcmp(item, k_vequan_placeholder) == 0) {
      td_push_perf_math_libs(&out);
    } else if (std::strcmp(item, k_zovet_placeholder) == 0) {
      td_push_perf_threading_libs(&out, 0);
    } else if (std::strcmp(item, k_xardel_placeholder) == 0) {
      // Repeats the conditions of td_push_perf_libs, since td_push_perf_primitives_libs does not
      // test them itself.
      if (!g_cpu_generic32 && !vxworks()) td_push_perf_primitives_libs(&out, 0);
    } else if (std::strcmp(item, k_xardelcp_placeholder) == 0) {
      td_push_perf_crypto_libs(&out);
    } else if (std::strcmp(item, k_wozel_placeholder) == 0) {
      td_push_perf_analytics_libs(&out);
    } else {
      av_push_from(&out, cmd, i);
    }
  }
  // The old storage is released before the struct is overwritten; out is not freed, because cmd
  // takes over its storage.
  av_free(cmd);
  *cmd = out;
}

// ---- Trace collection ------------------------------------------------------------------------

uint8_t g_trace_lib_pushed = 0;
// Stays set once an MPI library has been seen, so td_place_trace_lib_at_mpi can return 1 for a
// later list that contains none.
uint8_t g_trace_saw_mpi = 0;

namespace {

// Takes the caller's line so that the failed assertion points at the function that was called in
// the wrong mode.
void require_trace_mode(int line) {
  if (g_thread_tool_mode != THREAD_TOOL_MODE_KIND_TRACE) du_assert_failed(__FILE_NAME__, line);
}

// An empty variable counts as unset, which keeps a bare "-L" off the command.
const char* nonempty_env(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr && value[0] != '\0' ? value : nullptr;
}

}  // namespace

void td_push_trace_lib_dir(argvec* cmd) {
  require_trace_mode(__LINE__);
  if (const char* dir = nonempty_env("VT_LIB_DIR")) {
    av_push(cmd, du_concat("-L", dir), INPUT_KIND_DRIVER_OPTION);
    return;
  }
  du_remark(msg_id::galvisk_env_var_not_set, "VT_LIB_DIR", "-L$(VT_LIB_DIR)");
}

void td_push_trace_add_libs(argvec* cmd) {
  require_trace_mode(__LINE__);
  if (const char* words = nonempty_env("VT_ADD_LIBS")) av_split_option_words(cmd, words);
}

void td_push_trace_lib(argvec* cmd, int force) {
  // force overrides the already-pushed flag but not a missing prefix, as there would be no library
  // to name.
  if ((g_trace_lib_pushed && !force) || opt_trace_lib_prefix == nullptr) return;
  av_push(cmd, du_concat("-l", opt_trace_lib_prefix), INPUT_KIND_DRIVER_OPTION);
  g_trace_lib_pushed = 1;
}

int td_place_trace_lib_at_mpi(const argvec* in, argvec* out) {
  bool object_after_mpi = false;
  for (uint32_t i = 0; i < in->count; ++i) {
    const char* item = in->items[i];
    if (std::strstr(item, "-lmpi") != nullptr) {
      g_trace_saw_mpi = 1;
      // "-lmpikv" also contains "-lmpi", so this inner test tells them apart. The trace library
      // goes after "-lmpikv" but before any other MPI library.
      if (std::strstr(item, "-lmpikv") != nullptr) {
        av_push_from(out, in, i);
        td_push_trace_lib(out, 0);
      } else {
        td_push_trace_lib(out, 0);
        av_push_from(out, in, i);
      }
      continue;
    }
    // Linkers resolve archives from left to right, so an object behind the MPI library may need
    // the trace library once more; it is then repeated at the end with force.
    if (g_trace_saw_mpi && in->kinds[i] == INPUT_KIND_OBJECT) object_after_mpi = true;
    av_push_from(out, in, i);
  }
  if (object_after_mpi) td_push_trace_lib(out, 1);
  return g_trace_saw_mpi;
}

void td_insert_trace_lib() {
  require_trace_mode(__LINE__);
  argvec out{};
  if (g_link_inputs.count != 0 || g_linker_list.count != 0) {
    // Without an MPI library the trace library goes to the end of the inputs. If only
    // g_linker_list has items, the loop copies nothing and the same fallback applies.
    if (!td_place_trace_lib_at_mpi(&g_link_inputs, &out)) td_push_trace_lib(&out, 0);
  } else {
    td_push_trace_lib(&out, 0);
  }
  av_free(&g_link_inputs);
  g_link_inputs = out;
}

void td_push_windows_trace(argvec* cmd) {
  // Returning early in other modes keeps the three calls below from failing their mode assertion.
  if (g_thread_tool_mode != THREAD_TOOL_MODE_KIND_TRACE) return;
  td_push_trace_lib_dir(cmd);
  td_insert_trace_lib();
  td_push_trace_add_libs(cmd);
}
