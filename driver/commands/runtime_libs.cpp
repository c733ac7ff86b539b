// Runtime-library descriptors and the emitters that put one library into a link command with the
// static/dynamic switches it needs; the C runtime's library-name tables.
#include "commands/runtime_libs.h"

#include <cstring>

#include "options/options.h"
#include "support/report.h"
#include "support/paths.h"
#include "support/text.h"
#include "toolchain/install_roots.h"
#include "toolchain/llvm_triple.h"

// Holds the library descriptors and decides, for each library put on a link command, whether a
// static or dynamic switch must precede it. Each LIB_DESC line of the .def file becomes one row
// here, so the row order comes from that file. The emitters derive the current mode by scanning
// the command with td_link_is_static_mode, compare it with the wanted one, and push a switch only
// on a difference. They do not switch back afterwards; restoring the mode is the caller's job. The
// C runtime tables at the top are plain data indexed by runtime model.
const lib_desc g_lib_desc_table[LIB_DESC_COUNT] = {
#define LIB_DESC(id, option, archive, dylib, win_static, win_dll) \
  {option, archive, dylib, win_static, win_dll},
#include "commands/runtime_libs.def"
#undef LIB_DESC
};

// The first two slots name the real OpenMP library and the last two its stubs.
const lib_desc* const g_openmp_lib_descs[4] = {
    td_lib(LIB_DESC_ID_KVOMP5), td_lib(LIB_DESC_ID_KVOMP5), td_lib(LIB_DESC_ID_KVOMPSTUBS5),
    td_lib(LIB_DESC_ID_KVOMPSTUBS5)};

// td_push_runtime_lib drops the members of this list when g_cpu_generic32 is set. A descriptor
// that is absent, such as LIB_DESC_ID_VEQUAN_SYCL, is still pushed there.
const lib_desc* const g_lib_registry[34] = {
    td_lib(LIB_DESC_ID_CHKP),
    td_lib(LIB_DESC_ID_CHKPWRAP),
    td_lib(LIB_DESC_ID_CHKPWRAP_W),
    td_lib(LIB_DESC_ID_CHKPWRAP_H),
    td_lib(LIB_DESC_ID_CHKPWRAP_H_W),
    td_lib(LIB_DESC_ID_TENDRAKRTS),
    td_lib(LIB_DESC_ID_DECIMAL),
    td_lib(LIB_DESC_ID_KVMF),
    td_lib(LIB_DESC_ID_KVOMP5),
    td_lib(LIB_DESC_ID_KVOMPSTUBS5),
    td_lib(LIB_DESC_ID_KVPGO),
    td_lib(LIB_DESC_ID_KVRNG),
    td_lib(LIB_DESC_ID_MATMUL),
    td_lib(LIB_DESC_ID_PDBX),
    td_lib(LIB_DESC_ID_PDBXINST),
    td_lib(LIB_DESC_ID_TESVAR),
    td_lib(LIB_DESC_ID_VEQUAN_KORVA),
    td_lib(LIB_DESC_ID_VEQUAN_KORVA_S),
    td_lib(LIB_DESC_ID_VEQUAN_KORVA_LP64),
    td_lib(LIB_DESC_ID_VEQUAN_KORVA_ILP64),
    td_lib(LIB_DESC_ID_VEQUAN_KORVA_C),
    td_lib(LIB_DESC_ID_VEQUAN_KORVA_THREAD),
    td_lib(LIB_DESC_ID_VEQUAN_ZOVET_THREAD),
    td_lib(LIB_DESC_ID_VEQUAN_CORE),
    td_lib(LIB_DESC_ID_VEQUAN_SEQUENTIAL),
    td_lib(LIB_DESC_ID_VEQUAN_CDFT_CORE),
    td_lib(LIB_DESC_ID_VEQUAN_SCALAPACK_LP64),
    td_lib(LIB_DESC_ID_VEQUAN_BLACS_KORVAMPI_LP64),
    td_lib(LIB_DESC_ID_VEQUAN_SCALAPACK_ILP64),
    td_lib(LIB_DESC_ID_VEQUAN_BLACS_KORVAMPI_ILP64),
    td_lib(LIB_DESC_ID_VEQUAN_SCALAPACK_CORE),
    td_lib(LIB_DESC_ID_VEQUAN_BLACS_KORVAMPI),
    td_lib(LIB_DESC_ID_ZOVET),
    td_lib(LIB_DESC_ID_ZOVET_DEBUG),
};

// ---- C runtime models ------------------------------------------------------------------------

const char* const k_crt_math_libs[k_crt_model_count] = {"",    "-lm", "-lm", "-lm", "-lm",
                                                        "-lm", "-lm", "-lm", "-lm", ""};

namespace {

// This table and the three below are parallel, so a model must keep the same index in all of them.
// Model 6 reads "libcmtd", "libcmtd.lib", "libkvrcmt.lib" and "libmmt.lib".
const char* const k_crt_names[k_crt_model_count] = {
    "", "msvcrt", "libc", "libcmt", "msvcrtd", "libcd", "libcmtd", "msvcrt", "msvcrtd", ""};
const char* const k_crt_lib_names[k_crt_model_count] = {
    "",          "msvcrt.lib", "libc.lib",    "libcmt.lib",  "msvcrtd.lib",
    "libcd.lib", "libcmtd.lib", "msvcrt.lib", "msvcrtd.lib", ""};
const char* const k_crt_intrinsics[k_crt_model_count] = {
    "",           "libkvrcmt.lib", "libkvrc.lib", "libkvrcmt.lib", "libkvrcmt.lib",
    "libkvrc.lib", "libkvrcmt.lib", "libkvrc.lib", "libkvrc.lib",  ""};
const char* const k_crt_math[k_crt_model_count] = {
    "",         "libmmd.lib", "libm.lib",   "libmmt.lib", "libmmd.lib",
    "libm.lib", "libmmt.lib", "libmmd.lib", "libmmd.lib", ""};

}  // namespace

// Initialised by position, so the tables must follow the field order of crt_lib_tables.
const crt_lib_tables k_crt_lib_tables = {k_crt_names, k_crt_lib_names, k_crt_intrinsics,
                                         k_crt_math};
const char* const* g_crt_math_libs = nullptr;
const crt_lib_tables* g_crt_lib_tables = nullptr;

// ---- Switches --------------------------------------------------------------------------------

namespace {

bool is_embedded_target() { return td_is_mcu_target() || td_is_softcore_target(); }

bool in_registry(const lib_desc* desc) {
  // Compares addresses, not names: a copy of a descriptor would not be found.
  for (const lib_desc* member : g_lib_registry)
    if (member == desc) return true;
  return false;
}

// The terms of the decision: "static-korva", "shared-korva", a shared object, "-static".
bool static_korva() { return opt_shared_korva == 1; }
bool shared_korva() { return opt_shared_korva == 2; }

}  // namespace

bool td_link_ld_direct() { return opt_use_ld != 0; }

void td_push_linker_option(argvec* cmd, const char* item) {
  // "-Xlinker" passes on exactly one argument, so each item needs its own.
  if (!td_link_ld_direct()) av_push(cmd, "-Xlinker", INPUT_KIND_DRIVER_OPTION);
  av_push(cmd, item, INPUT_KIND_DRIVER_OPTION);
}

bool td_link_is_static_mode(const argvec* cmd) {
  bool is_static = false;
  // Item 0 is the tool itself and is skipped. The last switch wins: "-Bstatic" followed by
  // "-Bdynamic" gives false. Items are compared whole, so "-static-libgcc" does not count, while a
  // switch behind "-Xlinker" is found because it is an item of its own.
  for (uint32_t i = 1; i < cmd->count; ++i) {
    const char* item = cmd->items[i];
    for (const char* s : {"-Bstatic", "-static", "-non_shared", "-dn"})
      if (std::strcmp(item, s) == 0) is_static = true;
    for (const char* d : {"-Bdynamic", "-shared", "-call_shared", "-dy"})
      if (std::strcmp(item, d) == 0) is_static = false;
  }
  return is_static;
}

void td_push_link_mode(argvec* cmd, int value) {
  if (value != 0 && value != 1) du_assert_failed(__FILE_NAME__, __LINE__);
  // A raw "-Bstatic" given to the GNU compiler driver would be read as "-B static".
  td_push_linker_option(cmd, value == 0 ? "-Bstatic" : "-Bdynamic");
}

void td_push_runtime_lib(argvec* cmd, const lib_desc* desc, uint32_t type) {
  if (opt_gnudefaultlibs == 1 || is_embedded_target() || (g_cpu_generic32 && in_registry(desc)))
    return;
  // The low 16 bits hold the link kind and the higher bits hold flags such as
  // LIB_TYPE_PIC_VARIANT.
  const uint32_t kind = type & 0xffff;
  const bool s = td_link_is_static_mode(cmd);
  const bool p = opt_shared != 0;
  const bool st = opt_static != 0;
  enum { STATIC, DYNAMIC, CURRENT } how = CURRENT;
  switch (kind) {
    case LIB_LINK_KIND_STATIC:
      how = STATIC;
      break;
    case LIB_LINK_KIND_STATIC_DEFAULT:
      // A plain executable in dynamic mode gets STATIC. With "-shared" and no static option the
      // result is CURRENT, which leaves the mode as it is.
      how = static_korva() || st || (!p && !s && !shared_korva()) ? STATIC : CURRENT;
      break;
    case LIB_LINK_KIND_DYNAMIC_DEFAULT:
      how = static_korva() || st ? STATIC : DYNAMIC;
      break;
    case LIB_LINK_KIND_DYNAMIC_ONLY:
      // The warning does not stop the link; the library is still linked dynamically, even under
      // "static-korva".
      if (static_korva()) du_warning(msg_id::no_static_available, desc->link_option);
      how = DYNAMIC;
      break;
    case LIB_LINK_KIND_OPENMP:
      // The OpenMP library follows its own option here, so "static-korva" alone does not make it
      // static.
      how = opt_openmp_link == 1 || st ? STATIC : DYNAMIC;
      break;
    default:
      du_assert_failed(__FILE_NAME__, __LINE__);
  }
  // The "_pic" archive is wanted only for a shared object, where the code must be position
  // independent.
  const bool pic = (type & LIB_TYPE_PIC_VARIANT) != 0 && p;
  switch (how) {
    case STATIC:
      if (!s) td_push_link_mode(cmd, 0);
      av_push(cmd, pic ? du_concat(desc->link_option, "_pic") : desc->link_option,
              INPUT_KIND_LIBRARY);
      break;
    case DYNAMIC:
      if (s) td_push_link_mode(cmd, 1);
      av_push(cmd, desc->link_option, INPUT_KIND_LIBRARY);
      break;
    case CURRENT:
      // In dynamic mode the plain name is kept, since the suffix belongs to the archive.
      av_push(cmd, s && pic ? du_concat(desc->link_option, "_pic") : desc->link_option,
              INPUT_KIND_LIBRARY);
      break;
  }
}

char* td_perf_lib_mode_switch(argvec* cmd, const char* name, int kind) {
  const bool st = opt_static != 0;
  if (td_link_is_static_mode(cmd)) {
    if (kind == 1 && !st && !static_korva()) td_push_link_mode(cmd, 1);
  } else if (static_korva() || st || (kind == 0 && !opt_shared && !shared_korva())) {
    td_push_link_mode(cmd, 0);
  }
  // A fresh copy that the caller owns; the switch, if one was needed, is already on cmd.
  return du_strdup(name);
}

void td_push_korva_lib_item(argvec* cmd, const char* name, int kind) {
  if (opt_gnudefaultlibs == 1) return;
  av_push(cmd, td_perf_lib_mode_switch(cmd, name, kind), INPUT_KIND_LIBRARY);
}

void td_push_system_lib(argvec* cmd, const char* name, int kind) {
  const bool s = td_link_is_static_mode(cmd);
  const bool st = opt_static != 0;
  if (kind == 1 && !st && s) {
    td_push_link_mode(cmd, 1);
  } else if ((kind == 0 || st) && !s) {
    td_push_link_mode(cmd, 0);
  }
  av_push(cmd, name, INPUT_KIND_LIBRARY);
}

void td_push_system_lib_if(argvec* cmd, const char* name, int kind) {
  // Nothing is added when the compiler driver links or when opt_gnudefaultlibs is set.
  if (td_link_ld_direct() && !opt_gnudefaultlibs) td_push_system_lib(cmd, name, kind);
}

void td_push_openmp_libs(argvec* cmd) {
  // The classic family ignores the runtime choice. For the others, 0 and 1 mean the same library,
  // 2 and 3 pick "-lgomp" and "-lomp", and any other value adds nothing.
  if (g_driver_family == DRIVER_FAMILY_KIND_CLASSIC || opt_fopenmp_runtime == 0 ||
      opt_fopenmp_runtime == 1) {
    td_push_runtime_lib(cmd, td_lib(LIB_DESC_ID_KVOMP5), LIB_LINK_KIND_OPENMP);
    return;
  }
  const char* name = opt_fopenmp_runtime == 2 ? "-lgomp" : opt_fopenmp_runtime == 3 ? "-lomp" : nullptr;
  if (name != nullptr) td_push_system_lib_if(cmd, name, 1);
}

void drv_push_profile_runtime(argvec* link) {
  // With a known runtime folder the archive is named by its full path, which bypasses the library
  // search and the static or dynamic mode; otherwise the linker has to find it.
  if (const char* dir = td_clang_runtime_lib_dir())
    av_push(link, du_path_join(dir, "libclang_rt.profile.a"), INPUT_KIND_LIBRARY);
  else
    av_push(link, "-lclang_rt.profile", INPUT_KIND_LIBRARY);
}
