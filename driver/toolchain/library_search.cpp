// The library search of the inputs and the link (the name, the -L directories, LIBRARY_PATH), the
// offload static libraries it notes, and the small path helpers the start-up shares with it.
#include "toolchain/library_search.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "options/inputs.h"
#include "options/options.h"
#include "support/files.h"
#include "support/paths.h"
#include "support/text.h"
#include "toolchain/input_checks.h"
#include "toolchain/install_roots.h"
#include "toolchain/llvm_triple.h"

namespace {

// The directories searched after the name itself, built afresh for every search.
argvec library_search_dirs() {
  // The order is the priority: the -L directories as given, then those of LIBRARY_PATH. The caller
  // frees the list.
  argvec dirs{};
  av_init(&dirs);
  for (uint32_t i = 0; i < g_lib_dir_options.count; i++) {
    const char* item = g_lib_dir_options.items[i];
    if (std::strncmp(item, "-L", 2) == 0) av_push(&dirs, item + 2, INPUT_KIND_ARG);
  }
  if (!td_skip_library_path_env()) drv_split_path_list(&dirs, std::getenv("LIBRARY_PATH"));
  return dirs;
}

}  // namespace

bool drv_find_library_file(const char* name, char** out) {
  du_check(name != nullptr);
  argvec dirs = library_search_dirs();
  char* found = nullptr;
  // The name is first tried as a path of its own, so a matching file in the current directory wins
  // over the -L directories.
  if (hu_is_readable(name)) {
    found = du_strdup(name);
  } else {
    for (uint32_t i = 0; i < dirs.count && found == nullptr; i++) {
      char* candidate = du_path_join(dirs.items[i], name);
      if (hu_is_readable(candidate))
        found = candidate;
      else
        du_free(candidate);
    }
  }
  av_free(&dirs);
  if (found == nullptr) return false;
  // A null out makes this a plain test for existence.
  if (out != nullptr)
    *out = found;
  else
    du_free(found);
  return true;
}

bool drv_find_lib_by_name(const char* name, char** out, bool allow_shared) {
  du_check(name != nullptr);
  const std::string base = std::string("lib") + name;
  // The shared name goes through all the directories before the static one is tried, so a
  // "libx.so" in the last directory wins over a "libx.a" in the first.
  if (allow_shared && drv_find_library_file((base + ".so").c_str(), out)) return true;
  return drv_find_library_file((base + ".a").c_str(), out);
}

void drv_note_offload_static_lib(const char* file) {
  // Reads eight bytes at most, which spares starting the bundler for a file that is no archive.
  if (!td_is_ar_archive(file)) return;
  char* host = td_target_triple(true);
  // The host form is needed even when the current target is a device. On 64-bit Linux the bundler
  // is asked for "host-x86_64-unknown-linux-gnu".
  if (td_has_offload_bundle(host, "host", file))
    av_push(&opt_foffload_static_lib, du_strdup(file), INPUT_KIND_LIBRARY);
  du_free(host);
}

void drv_note_library_by_name(const char* name, bool exact_file) {
  char* found = nullptr;
  const bool known = exact_file ? drv_find_library_file(name, &found)
                                : drv_find_lib_by_name(name, &found, opt_Bstatic != 1);
  // When the search stops at a shared file, the archive test turns it down and nothing is noted,
  // even if a static one lies beside it.
  if (known) drv_note_offload_static_lib(found);
  du_free(found);
}

void drv_split_path_list(argvec* v, const char* text) {
  if (text == nullptr) return;
  // Empty fields are dropped: "/a::/b:" adds "/a" and "/b".
  for (std::string_view field : du_split_at(text, ':'))
    if (!field.empty()) av_push(v, du_copy(field), INPUT_KIND_ARG);
}
