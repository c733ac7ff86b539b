// Start objects and library directories of a Linux link: the lookups through "-B" directories, the
// fixed start-file directory, the GNU driver's library directories and its captured link line.
#include "commands/start_objects.h"

#include <cctype>
#include <cstring>
#include <string>
#include <string_view>

#include "options/offload.h"
#include "options/options.h"
#include "support/files.h"
#include "support/paths.h"
#include "support/state.h"
#include "support/text.h"
#include "toolchain/gcc_toolchain.h"
#include "toolchain/host_setup.h"
#include "toolchain/llvm_triple.h"
#include "toolchain/probes.h"
#include "toolchain/setup.h"

namespace {

// The longest directory the line lookup takes; a longer one is "not found".
constexpr size_t k_max_pattern = 4095;
// A longer stem is cut to this length, not refused, unlike an overlong directory.
constexpr size_t k_max_stem = 511;

// The subdirectories tried under a start-object directory, in order; the first is none.
const char* const* crt_variants() {
  // Callers loop over exactly five entries, so both tables must keep that length. The empty first
  // entry makes join3 try the directory itself before its subdirectories.
  static const char* const k64[] = {"", "lib64", "usr/lib64", "lib", "usr/lib"};
  static const char* const k32[] = {"", "lib32", "usr/lib32", "lib", "usr/lib"};
  return g_target_word_size == WORD_SIZE_KIND_64 ? k64 : k32;
}

// Takes ownership of path: it is either handed back to the caller or freed here, so a join result
// can be passed in directly.
char* readable_or_null(char* path) {
  if (path != nullptr && hu_is_readable(path)) return path;
  du_free(path);
  return nullptr;
}

char* join3(const char* dir, const char* variant, const char* name) {
  if (variant[0] == '\0') return du_path_join(dir, name);
  char* sub = du_path_join(dir, variant);
  char* path = du_path_join(sub, name);
  du_free(sub);
  return path;
}

// With offload targets present, a device pass must not use the captured line; without them, the
// pass state does not matter.
bool line_lookup_allowed(int search) {
  return search != 0 && g_gcc_dashv_line != nullptr &&
         (g_offload_targets.count == 0 || g_pass_state != PASS_STATE_KIND_DEVICE);
}

bool is_blank(char c) { return c == ' ' || c == '\t'; }

}  // namespace

// Scans for each occurrence of dir and accepts the first item that starts there, ends in ".o" and
// carries the stem. A hit also drops everything before it from the captured line, so objects must
// be asked for in line order: finding crti.o first makes an earlier crt1.o unreachable.
char* td_find_in_gnu_link_line(const char* dir, const char* name) {
  if (g_gcc_dashv_line == nullptr || dir == nullptr || name == nullptr) return nullptr;
  std::string pattern = dir;
  if (pattern.size() > k_max_pattern) return nullptr;
  // Only the pattern is normalised; the captured line is searched as it stands.
  for (char& c : pattern)
    if (c == '\\') c = '/';

  std::string stem;
  // Reducing the name to its stem lets a request for crtbegin.o accept crtbeginS.o or crtbeginT.o.
  if (std::strstr(name, "crtbegin") != nullptr) {
    stem = "crtbegin";
  } else if (std::strstr(name, "crtend") != nullptr) {
    stem = "crtend";
  } else {
    const size_t n = std::strlen(name);
    // Drops the two characters of ".o": "crt1.o" gives "crt1", which is also found inside
    // "Scrt1.o".
    stem.assign(name, n >= 2 ? n - 2 : 0);
    if (stem.size() > k_max_stem) stem.resize(k_max_stem);
  }

  const std::string_view line = g_gcc_dashv_line;
  size_t from = 0;
  for (;;) {
    const size_t at = line.find(pattern, from);
    if (at == std::string_view::npos) return nullptr;
    from = at + 1;
    size_t end = line.find_first_of(" \t", at);
    // The last item may end at the newline instead of a blank; with neither after it, the lookup
    // gives up.
    if (end == std::string_view::npos) end = line.find('\n', at);
    if (end == std::string_view::npos) return nullptr;
    // The item is bare after a blank, or quoted after a blank; either way it names an object.
    size_t stop = end;
    bool qualifies = false;
    if (at > 0 && is_blank(line[at - 1])) {
      qualifies = line.substr(at, end - at).ends_with(".o");
    } else if (at > 1 && line[at - 1] == '"' && is_blank(line[at - 2])) {
      qualifies = line.substr(at, end - at).ends_with(".o\"");
      stop = end - 1;
    }
    if (!qualifies) continue;
    const std::string_view item = line.substr(at, stop - at);
    // Starting past the directory keeps a stem inside the directory's own name from counting.
    const size_t stem_at = item.find(stem, pattern.size());
    if (stem_at == std::string_view::npos) continue;
    size_t p = stem_at + stem.size();
    // Skips a variant suffix: for "crtbeginS.o" p passes "S" and ".o" remains, while "crti-x.o"
    // stops at "-" and is rejected.
    while (p < item.size() &&
           (std::isalnum(static_cast<unsigned char>(item[p])) != 0 || item[p] == '_'))
      ++p;
    if (item.substr(p) != ".o") continue;
    char* found = du_copy(item);
    // The next lookup starts after this item (a fresh copy: the old text is released).
    char* rest = du_copy(line.substr(end));
    // line and item are views into this buffer, so both copies have to be made before it is
    // released.
    du_free(g_gcc_dashv_line);
    g_gcc_dashv_line = rest;
    return found;
  }
}

// Search order is the "-B" directories, the fixed start-file directory, the GNU driver's library
// directory, then dir. The first two apply only to names beginning with "crt" or "Scrt".
char* td_find_crt_object(const char* dir, const char* name, int search) {
  const bool eligible = line_lookup_allowed(search);
  const char* const* variants = crt_variants();
  if (std::strncmp(name, "crt", 3) == 0 || std::strncmp(name, "Scrt", 4) == 0) {
    char* found = nullptr;
    for (uint32_t i = 0; found == nullptr && i < opt_B.count; ++i) {
      for (int v = 0; found == nullptr && v < 5; ++v)
        found = readable_or_null(join3(opt_B.items[i], variants[v], name));
    }
    if (found == nullptr && g_crt_dir_fixed && g_crt_dir != nullptr) {
      for (int v = 0; found == nullptr && v < 5; ++v)
        found = readable_or_null(join3(g_crt_dir, variants[v], name));
      if (found == nullptr && eligible && !td_is_softcore_target())
        found = td_find_in_gnu_link_line(g_crt_dir, name);
    }
    if (found != nullptr) return found;
  }
  if (td_gcc_in_use()) {
    char* driver = opt_use_clang_env == 1 ? td_clang_path() : td_gcc_path();
    char* gcc_dir = hu_find_gcc_library_dir(driver, g_standalone_cache, name, opt_sysroot,
                                            g_target_word_size, g_data_model);
    du_free(driver);
    // Once the GNU driver yields a directory its answer is final: even a null result does not fall
    // back to dir.
    if (gcc_dir != nullptr) {
      char* found = eligible ? td_find_in_gnu_link_line(gcc_dir, name) : nullptr;
      if (found == nullptr) found = readable_or_null(du_path_join(gcc_dir, name));
      du_free(gcc_dir);
      return found;
    }
  }
  if (dir == nullptr) return nullptr;
  if (eligible) {
    if (char* found = td_find_in_gnu_link_line(dir, name)) return found;
  }
  return readable_or_null(du_path_join(dir, name));
}

char* td_crt_dir(const char* name) {
  // Without a GNU driver the name is ignored, so even a null name gets a directory here.
  if (!td_gcc_in_use()) return du_strdup(g_target_word_size == WORD_SIZE_KIND_64 ? "/lib64" : "/lib");
  if (name == nullptr) return nullptr;
  char* gcc = td_gcc_path();
  char* dir = hu_find_in_dynamic_library_dirs(gcc, g_standalone_cache, name, g_target_word_size);
  du_free(gcc);
  return dir;
}

char* td_find_dynamic_linker_glob(const char* dir) {
  if (dir == nullptr) return nullptr;
  char* pattern = du_path_join(dir, "ld-linux-*.so.2");
  char* found = hu_glob_longest(pattern, nullptr);
  du_free(pattern);
  return found;
}

void td_push_library_path_list(argvec* cmd, const char* list) {
  if (list == nullptr) return;
  for (std::string_view entry : du_split_at(list, ':')) {
    // Skips the empty entries of lists such as "a::b" or ":a", which would otherwise become a "-L"
    // without a directory.
    if (entry.empty()) continue;
    char* dir = du_copy(entry);
    opt_push_lib_dir(cmd, dir);
    du_free(dir);
  }
}

void td_push_existing_lib_dir(argvec* cmd, const char* dir) {
  if (dir != nullptr && hu_is_directory(dir)) av_push(cmd, du_concat("-L", dir), INPUT_KIND_DRIVER_OPTION);
}

void td_push_lib_by_filename(argvec* cmd, const char* name) {
  // The colon makes the GNU linker look for exactly this file name, without adding "lib" or a
  // suffix.
  av_push(cmd, du_concat("-l:", name), INPUT_KIND_DRIVER_OPTION);
}

void td_push_datainit_begin(argvec* cmd) {
  // Shared is tested first, so it wins when both options are set; any opt_pie value other than 1
  // takes the plain object.
  const char* name = opt_shared ? "datainit-dynrunbS.o"
                     : opt_pie == 1 ? "datainit-dynrunb-pie.o"
                                    : "datainit-dynrunb.o";
  av_push(cmd, du_path_join(g_compiler_lib_dir, name), INPUT_KIND_OBJECT);
}

void td_push_datainit_end(argvec* cmd) {
  // The same end object closes all three begin variants.
  av_push(cmd, du_path_join(g_compiler_lib_dir, "datainit-dynrune.o"), INPUT_KIND_OBJECT);
}
