// The inputs of a pass and the linker-only arguments: filled by the input classification of the
// command line and by option handlers, read by the target set-up, the builders and the link.
#pragma once

#include "support/argvects.h"

extern argvec g_source_list;  // sources to compile; tag = place of the placeholder in g_link_inputs
extern argvec g_link_inputs;  // objects, libraries and one "EmPtY" placeholder per source
extern argvec g_linker_list;  // linker-only arguments ("-def:" + module-definition file)
// Options for the linker's link-time optimiser, settled by option finalisation.
extern argvec g_lto_plugin_options;
// The "-L" items of the command line in their order ("-L" + directory, "-L=" + a directory below
// the sysroot) are the option variable g_lib_dir_options (options/options.h).
// The placeholders that the performance-library options put into the link inputs where the
// library was asked for; the link step puts the library's items in their place.
inline constexpr const char* k_vequan_placeholder = "vequan_pLaCeHoLdEr";
inline constexpr const char* k_xardel_placeholder = "xardel_pLaCeHoLdEr";
inline constexpr const char* k_xardelcp_placeholder = "xardelcp_pLaCeHoLdEr";
inline constexpr const char* k_wozel_placeholder = "wozel_pLaCeHoLdEr";
inline constexpr const char* k_zovet_placeholder = "zovet_pLaCeHoLdEr";
// A linker input or option was given ("-l", "Xlinker"...): a run without files still links.
extern uint8_t g_linker_option_given;
// The inputs registered so far in this pass (files, and inputs that handlers name).
extern uint32_t g_input_count;

// Registers an input that an option handler names and counts it among the command line's
// inputs; the input classification installs it when the driver starts.
using input_sink_fn = void (*)(const char* path, input_kind kind);
extern input_sink_fn g_input_sink;
// Looks a "-l" library up by name (or, for "-l:", by its exact file name) and notes an archive
// with host offload code among the static offload libraries; the link helpers install it when
// the driver starts.
using library_note_fn = void (*)(const char* name, bool exact_file);
extern library_note_fn g_library_bundle_check;
// The link items that "-lm" and "-lc" stand for on the target in use: a library-directory option
// (null when there is none) and the library option. The target description installs them.
struct link_lib_items {
  const char* dir_option;
  const char* lib_option;
};
using default_lib_fn = link_lib_items (*)();
extern default_lib_fn g_default_libm;
extern default_lib_fn g_default_libc;
