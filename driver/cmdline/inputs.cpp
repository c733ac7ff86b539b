// Input registration: the kind of every input from "-x" or its suffix, the source list, the
// link list that keeps the command-line order of objects and compiled sources, and .def files.
#include <cstring>

#include "cmdline/cmdline.h"
#include "options/options.h"
#include "support/paths.h"
#include "support/state.h"
#include "support/text.h"
#include "toolchain/host_defaults.h"
#include "toolchain/input_checks.h"
#include "toolchain/library_search.h"
#include "toolchain/llvm_triple.h"
#include "toolchain/setup.h"

// Decides for each input whether it is compiled or goes straight to the linker, and records it in
// the matching list. cmdl_add_input asks cmdl_classify_input for a kind when the caller gives
// none. Sources and assembler files then go to g_source_list and leave a placeholder in
// g_link_inputs, a module-definition file becomes a linker option, and other files go to
// g_link_inputs as they are. The two lists are tied by index, so cmdl_add_source must run before
// its placeholder is pushed.
char* g_def_file = nullptr;
uint32_t g_source_count = 0;

namespace {

// Kinds 1-16, 25 and 28-33: what the front ends compile.
bool is_compiled_source(uint32_t k) {
  return (k >= INPUT_KIND_C_PREPROCESSED && k <= INPUT_KIND_RESERVED_16) ||
         k == INPUT_KIND_BITCODE || (k >= INPUT_KIND_RESERVED_28 && k <= INPUT_KIND_RESERVED_33);
}

input_kind kind_of_language(int32_t x) {
  switch (x) {
    case 2: return INPUT_KIND_C;
    case 3: return INPUT_KIND_CXX;
    case 4: return INPUT_KIND_BITCODE;
    case 5: return INPUT_KIND_C_HEADER;
    case 6: return INPUT_KIND_CXX_HEADER;
    case 7: return INPUT_KIND_C_PREPROCESSED;
    case 8: return INPUT_KIND_CXX_PREPROCESSED;
    case 9: return INPUT_KIND_ASM;
    case 10: return INPUT_KIND_ASM_CPP;
    default: du_fatal_internal(msg_id::assert_msg_format, "cmdline", __LINE__);
  }
}

}  // namespace

input_kind cmdl_classify_input(const char* path) {
  du_check(path != nullptr);
  if (opt_x != 1) return kind_of_language(opt_x);
  input_kind k = INPUT_KIND_ARG;
  if (hd_source_suffix_kind(path, &k)) {
    // The host pass of the LLVM family keeps the suffix's kind; elsewhere "-Kc++" decides.
    const bool llvm_host = g_driver_family == DRIVER_FAMILY_KIND_LLVM &&
                           g_pass_state == PASS_STATE_KIND_HOST;
    // With a recognized source suffix, 2 makes the input C++ and 1 makes it C whatever kind the
    // suffix gave; other values leave the suffix's kind.
    if (!llvm_host && opt_Kcxx == 2) return INPUT_KIND_CXX;
    if (!llvm_host && opt_Kcxx == 1) return INPUT_KIND_C;
    return k;
  }
  if (hd_asm_suffix_kind(path, &k)) return k;
  if (du_has_suffix(path, g_obj_suffix)) return INPUT_KIND_OBJECT;
  if (du_has_suffix(path, "def")) return INPUT_KIND_MODULE_DEF;
  if (du_has_suffix(path, g_lib_suffix) || du_has_suffix(path, "res") ||
      hu_is_shared_object(path) || du_has_suffix(path, "exp"))
    return INPUT_KIND_LIBRARY;
  if (du_has_suffix(path, "gch")) return INPUT_KIND_C;
  // An unrecognized suffix counts as source when a language is forced or the run stops after
  // preprocessing; otherwise cmdl_add_input settles the kind with the archive test.
  if (opt_Kcxx == 2) return INPUT_KIND_CXX;
  if (opt_Kcxx == 1 || g_last_phase == PHASE_KIND_PREPROCESS) return INPUT_KIND_C;
  return INPUT_KIND_OTHER_FILE;
}

void cmdl_add_source(const char* path, input_kind kind) {
  g_added_source_count++;
  av_push(&g_source_list, path, kind);
  // The tag is the index the placeholder is about to get: with two link inputs present it is 2,
  // and the next push lands at index 2.
  av_set_last_tag(&g_source_list, static_cast<int32_t>(g_link_inputs.count));
}

void cmdl_add_handler_input(const char* path, input_kind kind) {
  cmdl_add_input(path, kind, ITEM_FLAG_KIND_NONE);
  ++g_input_count;
}

void cmdl_add_input(const char* path, input_kind kind, item_flag_kind flag) {
  du_check(path != nullptr);
  uint32_t k = kind == INPUT_KIND_ARG ? cmdl_classify_input(path) : kind;
  // The final pass links: only what goes to the linker as it is is registered again.
  if (g_pass_state == PASS_STATE_KIND_FINAL && k != INPUT_KIND_OBJECT &&
      k != INPUT_KIND_LIBRARY && k != INPUT_KIND_OTHER_FILE) {
    // Takes the dropped input back out of the count; for cmdl_add_handler_input, which adds one
    // afterwards, the net change is zero.
    g_input_count--;
    return;
  }
  const char* entry = path;
  if (is_compiled_source(k) || av_is_asm_kind(k)) {
    if (is_compiled_source(k)) g_source_count++;
    cmdl_add_source(path, static_cast<input_kind>(k));
    // The placeholder holds the place of the object to be made, so link order follows the command
    // line; the caller's flag is replaced.
    entry = k_empty_entry;
    k = INPUT_KIND_OBJECT;
    flag = ITEM_FLAG_KIND_DRIVER_MADE;
  } else if (k == INPUT_KIND_MODULE_DEF) {
    // Only the first file is remembered here, but each one is passed to the linker.
    if (g_def_file == nullptr) g_def_file = du_strdup(path);
    av_push(&g_linker_list, du_concat("-def:", path), INPUT_KIND_MODULE_DEF);
    return;
  } else if (k != INPUT_KIND_OBJECT && k != INPUT_KIND_LIBRARY && k != INPUT_KIND_KEEP_AS_GIVEN) {
    k = td_is_ar_archive(path) ? INPUT_KIND_LIBRARY : INPUT_KIND_OBJECT;
  }
  av_push(&g_link_inputs, entry, static_cast<input_kind>(k));
  av_set_last_flag(&g_link_inputs, flag);

  if (g_driver_family == DRIVER_FAMILY_KIND_LLVM && k == INPUT_KIND_LIBRARY) {
    char* found = nullptr;
    if (drv_find_library_file(path, &found)) drv_note_offload_static_lib(found);
    du_free(found);
  }
}
