// Link options: libraries, library directories and linker switches in command-line order among
// the link inputs, the math and C library substitution, the link kind (shared, position-
// independent), and the settings the link and the dependency output read: "MM"/"MMD", the
// sysroot and the C++ library.
#include <cstdlib>
#include <cstring>

#include "options/options.h"
#include "options/inputs.h"
#include "options/target_settings.h"
#include "support/text.h"
#include "support/report.h"

namespace {

constexpr input_kind k_opt = INPUT_KIND_DRIVER_OPTION;

const char* name_of(int row) { return g_option_table[row].name; }

bool row_is(int row, const char* name) { return std::strcmp(name_of(row), name) == 0; }

// "-" + the row name: the spelling the linker knows the switch by.
void push_row_switch(int row) { av_push(&g_link_inputs, du_concat("-", name_of(row)), k_opt); }

// The library item of "-lm" or "-lc" with the marker of the suite's own library that the link
// later puts in its place: the marker goes first (so the suite's library wins) unless the
// library was asked to come after the system one.
void push_lib_with_marker(const link_lib_items& lib, const char* marker, bool marker_after) {
  du_check(lib.lib_option != nullptr && marker != nullptr);
  if (lib.dir_option != nullptr) av_push(&g_link_inputs, lib.dir_option, k_opt);
  if (marker_after) {
    av_push(&g_link_inputs, lib.lib_option, k_opt);
    av_push(&g_link_inputs, marker, k_opt);
  } else {
    av_push(&g_link_inputs, marker, k_opt);
    av_push(&g_link_inputs, lib.lib_option, k_opt);
  }
}

}  // namespace

option_handler_status opt_h_link_word(const char*, int row) {
  push_row_switch(row);
  return OPTION_HANDLER_STATUS_OK;
}

option_handler_status opt_h_link_flag(const char*, int row) {
  // The LLVM family's library search skips shared files after "-Bstatic".
  if (g_driver_family == DRIVER_FAMILY_KIND_LLVM) {
    if (row_is(row, "Bstatic")) opt_Bstatic = 1;
    if (row_is(row, "Bdynamic")) opt_Bstatic = 0;
  }
  push_row_switch(row);
  return OPTION_HANDLER_STATUS_OK;
}

option_handler_status opt_h_link_i_r(const char*, int row) {
  opt_r = 1;
  push_row_switch(row);
  return OPTION_HANDLER_STATUS_OK;
}

option_handler_status opt_h_link_pair(const char* value, int row) {
  push_row_switch(row);
  av_push(&g_link_inputs, du_strdup(value != nullptr ? value : ""), k_opt);
  return OPTION_HANDLER_STATUS_OK;
}

option_handler_status opt_h_lstdcxx(const char*, int row) {
  g_linker_option_given = 1;
  if (row_is(row, "lstdc++-static")) opt_lstdcxx_static = 1;
  push_row_switch(row);
  return OPTION_HANDLER_STATUS_OK;
}

option_handler_status opt_h_lib(const char* value, int row) {
  const char* v = value != nullptr ? value : "";
  g_linker_option_given = 1;
  av_push(&g_link_inputs, du_concat_free(du_concat("-", name_of(row)), v, 1), k_opt);
  // A static library may carry host offload code that the offload link needs to know of. "-l:"
  // names the file itself.
  if (g_driver_family == DRIVER_FAMILY_KIND_LLVM && g_library_bundle_check != nullptr)
    g_library_bundle_check(v, row_is(row, "l:"));
  return OPTION_HANDLER_STATUS_OK;
}

option_handler_status opt_h_math_lib(const char*, int row) {
  if (row_is(row, "lc")) {
    du_check(g_default_libc != nullptr);
    const link_lib_items libc = g_default_libc();
    if (opt_i_fusa == 1) {
      // Functional-safety mode links the system C library only.
      if (libc.dir_option != nullptr) av_push(&g_link_inputs, libc.dir_option, k_opt);
      av_push(&g_link_inputs, libc.lib_option, k_opt);
      return OPTION_HANDLER_STATUS_OK;
    }
    push_lib_with_marker(libc, g_rnglib_marker, opt_i_libkvrng_post != 0);
    if (!opt_i_libkvrng_post && g_input_count == 0) du_warning(msg_id::lc_supercedes_lkvrng);
  } else if (row_is(row, "lm")) {
    du_check(g_default_libm != nullptr);
    push_lib_with_marker(g_default_libm(), g_mathlib_marker, opt_i_libkvmf_post != 0);
    if (!opt_i_libkvmf_post && g_input_count == 0) du_warning(msg_id::lm_supercedes_lkvmf);
  } else {
    // "lm-chk", "lm_chk": the checked math library, found through the target's library directory.
    // A copy: the target set-up replaces (and frees) that directory option later in the pass.
    const bool checked = std::strncmp(name_of(row), "lm", 2) == 0;
    if (checked && g_default_lib_dir_option != nullptr)
      av_push(&g_link_inputs, du_strdup(g_default_lib_dir_option), k_opt);
    push_row_switch(row);
  }
  return OPTION_HANDLER_STATUS_OK;
}

// "shared", "pie", and the off forms "no-pie", "no_pie" and "pie-". The last of "pie" and
// "shared" wins, with a warning, when both are given.
option_handler_status opt_h_pie_shared(const char*, int row) {
  const uint8_t before = opt_shared;
  const bool shared_before = before >= 1 && before <= 254;
  if (row_is(row, "shared")) {
    opt_shared = 1;
    if (opt_pie == 1) {
      du_cmdline_warning(msg_id::overriding_option1_with_option2, "-", "pie", "-", "shared");
      opt_pie = 255;
      return OPTION_HANDLER_STATUS_WARNING_GIVEN;
    }
    return OPTION_HANDLER_STATUS_OK;
  }
  if (row_is(row, "pie")) {
    opt_pie = 1;
    if (before == 1) {
      du_cmdline_warning(msg_id::overriding_option1_with_option2, "-", "shared", "-", name_of(row));
      opt_shared = 0;
      return OPTION_HANDLER_STATUS_WARNING_GIVEN;
    }
    opt_shared = shared_before ? 1 : 0;
    return OPTION_HANDLER_STATUS_OK;
  }
  opt_pie = 0;
  opt_shared = shared_before ? 1 : 0;
  return OPTION_HANDLER_STATUS_OK;
}

option_handler_status opt_h_lib_dir(const char* value, int row) {
  char* name = du_strdup(name_of(row));
  char* dir = du_strdup(value != nullptr ? value : "");
  opt_sysroot_marker(&name, &dir);
  av_push(&g_lib_dir_options, du_concat("-L", dir), k_opt);
  du_free(name);
  du_free(dir);
  return OPTION_HANDLER_STATUS_OK;
}

// "MMD" (opt_MD) writes the dependencies alongside the compile, "MM" (opt_MM) instead of it;
// both leave the system headers out.
option_handler_status opt_h_dependencies(const char*, int row) {
  uint8_t* variable = static_cast<uint8_t*>(g_option_table[row].primary_var);
  *variable = 1;
  if (variable == &opt_MD) opt_MM = 1;
  // Not clamped: "MM" after "c" still stops after the dependencies.
  if (variable == &opt_MM) g_last_phase = PHASE_KIND_DEPENDENCIES;
  return OPTION_HANDLER_STATUS_OK;
}

option_handler_status opt_h_sysroot(const char* value, int) {
  char* root = du_strdup(value != nullptr ? value : "");
  if (opt_canonical_prefixes != 0) {
    char* real = ::realpath(root, nullptr);
    du_free(root);
    root = real != nullptr ? du_strdup(real) : nullptr;
    std::free(real);
  }
  // A path that does not resolve leaves the sysroot as it was.
  if (root != nullptr && root[0] != '\0')
    opt_sysroot = root;
  else
    du_free(root);
  return OPTION_HANDLER_STATUS_OK;
}

// "cxxlib" with an optional GNU installation directory: a choice like the others, and the
// directory when one is given.
option_handler_status opt_h_cxxlib(const char* value, int row) {
  const option_handler_status status = opt_h_choice(value, row);
  if (value != nullptr && std::strlen(value) >= 2) opt_cxxlib_dir = du_strdup(value);
  return status;
}
