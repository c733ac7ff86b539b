// Host toolchain probes: gcc, ld, ldd and clang run quietly in a fixed locale with their output
// in a temporary file; the per-pass caches; the readers of search lists, configure flags and
// version lines; and the directory lookups over gcc's lists.
#include "toolchain/probes.h"

#include <locale.h>

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <vector>

#include "options/options.h"
#include "support/files.h"
#include "support/paths.h"
#include "support/report.h"
#include "support/run.h"
#include "support/temp.h"
#include "support/text.h"
#include "toolchain/setup.h"

// Answers questions about the host's gcc, linker, ldd and clang by running them and parsing what
// they print. A query first looks in a per-compiler cache, then takes a prepared listing or runs a
// probe into a temporary file, picks a value out of the lines and stores it. A bit in these flags
// marks a cache as filled in the current pass; nothing here clears a bit, so the code that starts
// a new pass has to. Directory lookups build on the cached lists, and each probe runs between a
// switch to the probe locale and its undoing.
uint8_t g_probe_cache_flags = 0;
probe_answers g_probe_library_dirs;
// A single cell, not keyed by tool: while its bit is set, a call that names another linker gets
// the version already found. The ldd cell works the same way.
char* g_probe_ld_version = nullptr;
probe_answers g_probe_dashv_file;
probe_answers g_probe_searchdirs_file;
probe_answers g_probe_libgcc_dir;
char* g_probe_ldd_version = nullptr;
probe_answers g_probe_program_dirs;
probe_answers g_probe_dynamic_library_dirs;
// Heap copies of the user's values, taken by hu_set_probe_locale(1) before it overwrites the
// environment and put back by hu_set_probe_locale(0).
char* g_saved_language = nullptr;
char* g_saved_lang = nullptr;
char* g_saved_lc_all = nullptr;

// Set as a side effect of linker_depth, so it is up to date only after hu_ld_version has really
// run the linker.
uint8_t g_ld_is_gold = 0;
// Takes precedence over g_ld_version_override. When either one applies the linker is not run, and
// g_ld_is_gold keeps its former value.
uint8_t g_force_ld_version = 0;
char* g_ld_version_override = nullptr;

namespace {

using lines = std::vector<std::string>;

// Every line of a file without its newline; nothing when the file cannot be opened.
std::optional<lines> read_lines(const char* path) {
  // A null path counts as a file that cannot be opened, so readers can pass on the result of a
  // failed probe unchecked. A file that opens but is empty gives an empty vector instead, and some
  // callers tell the two apart.
  if (path == nullptr) return std::nullopt;
  std::ifstream in(path);
  if (!in) return std::nullopt;
  lines out;
  std::string line;
  while (std::getline(in, line)) out.push_back(line);
  return out;
}

bool contains(std::string_view text, std::string_view part) {
  return text.find(part) != std::string_view::npos;
}

// Frees the old text before copying the new one, so value must not point into the cell itself. A
// null value leaves the cell null.
void replace_cache(char*& cell, const char* value) {
  du_free(cell);
  cell = value != nullptr ? du_strdup(value) : nullptr;
}

// A null compiler shares the key of an empty name. Word size, data model and sysroot are not part
// of the key, so within a pass the first answer for a compiler also serves calls that differ in
// those.
std::string compiler_key(const char* gcc) { return gcc != nullptr ? gcc : ""; }

// The compiler's last answer, of this pass or of one before; null when it gave none.
const char* last_answer(const probe_answers& cache, const char* gcc) {
  const auto it = cache.find(compiler_key(gcc));
  return it != cache.end() ? it->second.c_str() : nullptr;
}

// The compiler's answer of this pass, or null: without the cache's bit every answer is stale.
const char* kept_answer(const probe_answers& cache, uint8_t bit, const char* gcc) {
  return g_probe_cache_flags & bit ? last_answer(cache, gcc) : nullptr;
}

// Keeps the compiler's answer (none for null) and sets the cache's bit; the first answer of a
// pass drops those of the pass before.
const char* keep_answer(probe_answers& cache, uint8_t bit, const char* gcc, const char* value) {
  // The clearing has to come before the bit is set. Otherwise answers of the earlier pass for
  // other compilers would pass as current as soon as one compiler had been probed.
  if (!(g_probe_cache_flags & bit)) cache.clear();
  g_probe_cache_flags |= bit;
  if (value == nullptr) {
    // An answer of null removes the entry but still leaves the bit set. kept_answer then finds
    // nothing, so the next query for this compiler probes again.
    cache.erase(compiler_key(gcc));
    return nullptr;
  }
  // The text is copied into the cache, so the caller may free value afterwards. The returned
  // pointer refers to the cached copy and lasts until that entry is replaced, erased or cleared.
  return (cache[compiler_key(gcc)] = value).c_str();
}

int run_probe_items(const char* tool, std::initializer_list<const char*> items,
                    const char* out_file) {
  argvec v{};
  for (const char* item : items) av_push(&v, item, INPUT_KIND_DRIVER_OPTION);
  const int status = hu_run_probe(tool, &v, out_file);
  av_free(&v);
  return status;
}

// The list of a search-directory line: "install: ", "programs: ", "libraries: " and the forms
// "Install*: " (any word that starts with "Install", then ": ").
std::optional<std::string> prefixed_value(const std::string& line, const char* exact,
                                          const char* word) {
  // Tries the exact prefix first, then the looser form. With exact "libraries: " and word
  // "Libraries", both "libraries: =/a:/b/" and "Libraries (x): =/a:/b/" give "=/a:/b".
  std::string_view rest;
  if (line.starts_with(exact)) {
    rest = std::string_view(line).substr(std::strlen(exact));
  } else if (word != nullptr && line.starts_with(word)) {
    const size_t colon = line.find(": ");
    if (colon == std::string::npos) return std::nullopt;
    rest = std::string_view(line).substr(colon + 2);
  } else {
    return std::nullopt;
  }
  // One trailing slash is cut from the whole value, so in a list only the last directory loses its
  // slash. A value of just "/" becomes empty.
  if (!rest.empty() && rest.back() == '/') rest.remove_suffix(1);
  return std::string(rest);
}

// The value of the last matching line (or the first, when first_only).
std::optional<std::string> read_prefixed(const char* path, const char* exact, const char* word,
                                         bool first_only) {
  // Returns nothing both when the file cannot be read and when no line matches; a matching line
  // with nothing after the prefix gives an empty string.
  const std::optional<lines> all = read_lines(path);
  if (!all) return std::nullopt;
  std::optional<std::string> value;
  for (const std::string& line : *all) {
    if (auto v = prefixed_value(line, exact, word)) {
      value = v;
      if (first_only) break;
    }
  }
  return value;
}

char* copy_or_null(const std::optional<std::string>& s) { return s ? du_copy(*s) : nullptr; }

// The last value of a configure flag in the "-###" listing ("--target=" and the like).
std::optional<std::string> configured_flag(const char* listing, const char* flag) {
  const std::optional<lines> all = read_lines(listing);
  if (!all) return std::nullopt;
  // Takes the first occurrence in a line, up to the next space, and lets later lines override
  // earlier ones. For "--target=" the line "--prefix=/usr --target=x86_64-linux-gnu
  // --enable-shared" gives "x86_64-linux-gnu". A flag directly followed by a space gives an empty
  // string, which differs from no flag at all.
  std::optional<std::string> value;
  for (const std::string& line : *all) {
    const size_t at = line.find(flag);
    if (at == std::string::npos) continue;
    const size_t start = at + std::strlen(flag);
    const size_t end = line.find_first_of(" \n", start);
    value = line.substr(start, end == std::string::npos ? std::string::npos : end - start);
  }
  return value;
}

// The probe locale for LC_ALL: en_US where that locale exists, else "C", whose messages are
// English too and which makes the shell tools print no locale warning.
const char* probe_lc_all() {
  // Worked out once per run, since the set of installed locales is looked up through newlocale,
  // which returns null for a locale that does not exist. The locale object serves as a test and is
  // freed at once.
  static const char* value = nullptr;
  if (value == nullptr) {
    locale_t loc = newlocale(LC_ALL_MASK, "en_US", static_cast<locale_t>(nullptr));
    value = loc != static_cast<locale_t>(nullptr) ? "en_US" : "C";
    if (loc != static_cast<locale_t>(nullptr)) freelocale(loc);
  }
  return value;
}

// Ties an environment variable to the cell that keeps the user's value while a probe runs.
struct locale_var {
  const char* name;
  char** saved;
  bool replaced;  // set by the current probe
};

// The order must match the values array in hu_set_probe_locale, which is indexed in step with this
// table.
locale_var g_locale_vars[] = {
    {"LANGUAGE", &g_saved_language, false},
    {"LANG", &g_saved_lang, false},
    {"LC_ALL", &g_saved_lc_all, false},
};

bool readable_in(const std::string& dir, const char* name) {
  char* path = du_path_join(dir.c_str(), name);
  const bool ok = hu_is_readable(path) != 0;
  du_free(path);
  return ok;
}

// The first directory of a list that holds name (or, without a name, that exists); for a known
// word size the word-size variants are tried in a first pass.
char* search_dirs(const char* list, const char* name, int word_size, bool x32) {
  // With a known word size, all variants are tried before any plain entry. For the list
  // "/usr/lib:/opt/lib" and 64 bits the order is /usr/lib64, /opt/lib64, /usr/lib, /opt/lib, so a
  // variant of a later entry wins over an earlier plain one. The result is a copy that the caller
  // frees; null means no directory fits.
  const std::vector<std::string> entries = hu_list_entries(list);
  const int passes = word_size == WORD_SIZE_KIND_64 || word_size == WORD_SIZE_KIND_32 ? 2 : 1;
  for (int pass = 0; pass < passes; ++pass) {
    const bool variant = passes == 2 && pass == 0;
    for (const std::string& entry : entries) {
      std::string candidate =
          variant ? hu_library_dir_variant(entry, word_size, x32 ? 1 : 0) : entry;
      if (name != nullptr) {
        if (readable_in(candidate, name)) return du_copy(candidate);
        continue;
      }
      candidate = hu_without_trailing_separators(candidate.c_str(), 1);
      if (hu_is_directory(candidate.c_str())) return du_copy(candidate);
    }
  }
  return nullptr;
}

// The first line of a probe output, or nothing for a missing or empty file.
std::optional<std::string> first_line(const char* path) {
  const std::optional<lines> all = read_lines(path);
  if (!all || all->empty()) return std::nullopt;
  return all->front();
}

}  // namespace

// ---- Search lists --------------------------------------------------------------------------

std::vector<std::string> hu_list_entries(const char* list) {
  std::vector<std::string> out;
  // A null list gives no entries, which lets callers loop over the result of a failed list query
  // without a check.
  if (list == nullptr) return out;
  for (std::string_view e : du_split_at(list, ':')) {
    // gcc writes "libraries: =/usr/lib:..." and may mark entries with '=', which is not part of
    // the path. An entry made up of these characters alone stays in the result as an empty string.
    while (!e.empty() && (e.front() == '=' || e.front() == ' ' || e.front() == '\t')) {
      e.remove_prefix(1);
    }
    out.emplace_back(e);
  }
  return out;
}

// Gives the place where the libraries of a word size lie relative to a list entry. "/usr/lib"
// becomes "/usr/lib/32" for 32 bits, and "/usr/lib64" or "/usr/libx32" otherwise; any word size
// other than 32 takes the second form.
std::string hu_library_dir_variant(const std::string& entry, int word_size, int data_model) {
  const bool x32 = data_model == DATA_MODEL_KIND_X32;
  if (word_size == WORD_SIZE_KIND_32) {
    char* p = du_path_join(entry.c_str(), "32");
    std::string s = p;
    du_free(p);
    return s;
  }
  const char* lib = x32 ? "libx32" : "lib64";
  char* base = du_basename_copy(entry.c_str());
  const bool dotdot = contains(base, "..");
  du_free(base);
  char* p;
  // An entry that ends in ".." cannot have its last part replaced. "/a/b/.." means /a, whose
  // sibling is /lib64, so the path has to become "/a/b/../../lib64"; cutting off ".." would give
  // /a/b/lib64, a child of the wrong directory.
  if (dotdot) {
    p = du_path_join(entry.c_str(), x32 ? "../libx32" : "../lib64");
  } else {
    char* parent = du_dirname_copy(entry.c_str());
    p = du_path_join(parent, lib);
    du_free(parent);
  }
  std::string s = p;
  du_free(p);
  return s;
}

// ---- Runner and locale -------------------------------------------------------------------

void hu_set_probe_locale(int on) {
  // Calls must come in pairs, on then off. A second switch-on without a switch-off between would
  // save the probe's own values as if they were the user's.
  if (on) {
    const char* values[] = {"en_US", "en_US.UTF-8", probe_lc_all()};
    for (size_t i = 0; i < std::size(g_locale_vars); ++i) {
      locale_var& v = g_locale_vars[i];
      const char* current = std::getenv(v.name);
      // A variable that is unset or empty is left alone, so the probe does not add variables to
      // the environment that would have to be removed again.
      v.replaced = current != nullptr && *current != '\0';
      if (!v.replaced) continue;
      // Copies the user's value before putenv replaces it, because the pointer from getenv belongs
      // to the environment.
      replace_cache(*v.saved, current);
      // putenv keeps the string: it is never freed.
      putenv(du_concat(du_concat(v.name, "="), values[i]));
    }
    return;
  }
  // Only what this probe replaced goes back: a variable unset since an earlier probe stays
  // unset.
  for (locale_var& v : g_locale_vars) {
    if (!v.replaced || *v.saved == nullptr || **v.saved == '\0') continue;
    putenv(du_concat(du_concat(v.name, "="), *v.saved));
    // Clearing the mark makes a repeated switch-off do nothing.
    v.replaced = false;
  }
}

// Runs the tool with its own name as first argument and the items after it, and returns the
// command's status. The locale is switched around the run because the child inherits the
// environment, and the readers look for English words such as "gcc version" and "End of search
// list".
int hu_run_probe(const char* tool, const argvec* items, const char* out_file) {
  argvec command{};
  av_push(&command, tool, INPUT_KIND_ARG);
  if (items != nullptr) av_append_all(&command, items);
  hu_set_probe_locale(1);
  const echo_mode_kind saved_echo = g_echo_mode;
  g_echo_mode = ECHO_MODE_KIND_RUN;  // a probe runs, and is never echoed
  // The same file is given for both outputs: gcc prints its "-###" and "-v" text on standard
  // error, but "--print-search-dirs" on standard output, and readers expect either in the one
  // file.
  const int status = hu_run_command(tool, &command, out_file, out_file, RUN_FLAG_ARGFILE_NONE, -1);
  g_echo_mode = saved_echo;
  hu_set_probe_locale(0);
  av_free(&command);
  return status;
}

int hu_compare_outputs(const char* file_a, const char* file_b, int mode) {
  // Two outputs of which one was not produced count as equal, whereas a named file that cannot be
  // read counts as a difference, with a warning.
  if (file_a == nullptr || file_b == nullptr) return 0;
  if (!hu_is_readable(file_a) || !hu_is_readable(file_b)) {
    du_warning(msg_id::self_check_compare_file_missing, file_a, file_b);
    return 1;
  }
  argvec cmd{};
  const char* tool;
  if (mode == 2) {
    tool = "cmp";
    av_push(&cmd, tool, INPUT_KIND_ARG);
  } else if (mode == 1) {
    tool = "diff";
    av_push(&cmd, tool, INPUT_KIND_ARG);
    av_push(&cmd, "-c", INPUT_KIND_DRIVER_OPTION);
  } else {
    du_report(DU_REPORT_EXIT, msg_id::unknown_compare_type);
    return 1;
  }
  av_push(&cmd, file_a, INPUT_KIND_OTHER_FILE);
  av_push(&cmd, file_b, INPUT_KIND_OTHER_FILE);
  const int status = hu_run_command(tool, &cmd, nullptr, nullptr, RUN_FLAG_ARGFILE_NONE, -1);
  av_free(&cmd);
  if (status != 0) {
    du_warning(msg_id::self_check_compare_failed, file_a, file_b);
    // Taking both files off the temporary list keeps them out of whatever is later done with that
    // list, so the files that the warning names are no longer handled as temporary.
    av_remove(&g_temp_files, file_a);
    av_remove(&g_temp_files, file_b);
  }
  return status;
}

// ---- gcc listings ------------------------------------------------------------------------

const char* hu_gcc_arch_option(int word_size, int data_model) {
  if (word_size == WORD_SIZE_KIND_32) return "-m32";
  if (word_size == WORD_SIZE_KIND_64) return data_model == DATA_MODEL_KIND_X32 ? "-mx32" : "-m64";
  return nullptr;
}

// Returns the path of the listing, not its text. The install, library and program readers share
// this file, so one run of gcc serves all three within a pass.
const char* hu_gcc_search_dirs_file(const char* gcc, const char* sysroot, int data_model,
                                    int word_size) {
  const char* kept = kept_answer(g_probe_searchdirs_file, PROBE_CACHE_SEARCHDIRS_FILE, gcc);
  if (kept != nullptr) return kept;
  char* name = hu_temp_name("searchdirs");
  // With no room for the output, the listing of an earlier pass is returned if there is one. The
  // bit stays unset, so the next call tries again.
  if (hu_dir_is_full(name)) {
    char* dir = du_dirname_copy(name);
    du_warning(msg_id::dir_is_full, dir);
    du_free(dir);
    du_free(name);
    return last_answer(g_probe_searchdirs_file, gcc);
  }
  av_push(&g_temp_files, name, INPUT_KIND_OTHER_FILE);
  argvec items{};
  av_push(&items, "--print-search-dirs", INPUT_KIND_DRIVER_OPTION);
  av_push(&items, hu_gcc_arch_option(word_size, data_model), INPUT_KIND_DRIVER_OPTION);
  char* sysroot_option = sysroot != nullptr ? du_concat("--sysroot=", sysroot) : nullptr;
  av_push(&items, sysroot_option, INPUT_KIND_DRIVER_OPTION);
  hu_run_probe(gcc, &items, name);
  av_free(&items);
  return keep_answer(g_probe_searchdirs_file, PROBE_CACHE_SEARCHDIRS_FILE, gcc, name);
}

// "-###" makes gcc print its configuration and the commands it would run without running them. The
// version, target and configure-flag readers all parse this one file.
const char* hu_gcc_dashv_file(const char* gcc, int word_size) {
  if (const char* kept = kept_answer(g_probe_dashv_file, PROBE_CACHE_DASHV_FILE, gcc)) return kept;
  char* name = hu_temp_file("dashv");
  argvec items{};
  av_push(&items,
          word_size == WORD_SIZE_KIND_64 ? "-m64" : word_size == WORD_SIZE_KIND_32 ? "-m32" : nullptr,
          INPUT_KIND_DRIVER_OPTION);
  av_push(&items, "-###", INPUT_KIND_DRIVER_OPTION);
  av_push(&items, du_dummy_c_file(), INPUT_KIND_C);
  hu_run_probe(gcc, &items, name);
  av_free(&items);
  return keep_answer(g_probe_dashv_file, PROBE_CACHE_DASHV_FILE, gcc, name);
}

// ---- Readers -----------------------------------------------------------------------------

namespace {

// The "-###" listing a reader takes: the prepared file when it is readable (the standalone
// cache holds the listing), else the probe's.
const char* dashv_listing(const char* gcc, const char* file, int word_size) {
  return file != nullptr && hu_is_readable_file(file) ? file : hu_gcc_dashv_file(gcc, word_size);
}

// The "--print-search-dirs" listing a reader takes, in the same way.
const char* search_dirs_listing(const char* gcc, const char* file, const char* sysroot,
                                int word_size, int data_model) {
  return file != nullptr && hu_is_readable_file(file)
             ? file
             : hu_gcc_search_dirs_file(gcc, sysroot, data_model, word_size);
}

}  // namespace

char* hu_gcc_install_dir(const char* gcc, const char* file, const char* sysroot, int word_size,
                         int data_model) {
  const char* path = search_dirs_listing(gcc, file, sysroot, word_size, data_model);
  return copy_or_null(read_prefixed(path, "install: ", "Install", false));
}

namespace {

// There are two levels of caching: the parsed list here, and below it the listing file. When no
// line matches, null is stored as no answer, so the next call parses the listing again.
const char* cached_list(probe_answers& cache, uint8_t bit, const char* exact, const char* word,
                        const char* gcc, const char* file, const char* sysroot, int word_size,
                        int data_model) {
  if (const char* kept = kept_answer(cache, bit, gcc)) return kept;
  const char* path = search_dirs_listing(gcc, file, sysroot, word_size, data_model);
  const std::optional<std::string> value = read_prefixed(path, exact, word, false);
  return keep_answer(cache, bit, gcc, value ? value->c_str() : nullptr);
}

// Reads a one-line list file, writing it first from a probe when no prepared file is
// readable; only a line that exists is written.
std::optional<std::string> read_own_list(const char* file, const char* stem, const char* prefix,
                                         bool first_only, const char* (*list)(const char*, int),
                                         const char* gcc, int word_size) {
  const char* path = file;
  char* own = nullptr;
  if (path == nullptr || !hu_is_readable_file(path)) {
    own = hu_temp_file(stem);
    std::FILE* out = hu_fopen_private(own, "w");
    if (out != nullptr) {
      // The line is written with the same prefix that the read below looks for. Without a value
      // the file stays empty, and the reader then reports no list rather than an empty one.
      if (const char* value = list(gcc, word_size)) std::fprintf(out, "%s%s\n", prefix, value);
      std::fclose(out);
    }
    path = own;
  }
  return read_prefixed(path, prefix, nullptr, first_only);
}

const char* library_dirs_for_list(const char* gcc, int word_size) {
  return hu_gcc_library_dirs(gcc, nullptr, nullptr, word_size, 0);
}

const char* include_list_for_list(const char* gcc, int word_size) {
  // Holds the last list so that this function can return a borrowed pointer like its counterpart
  // for libraries. The pointer is good until the next call, which frees it.
  static char* last = nullptr;
  du_free(last);
  last = hu_gcc_include_search_list(gcc, word_size);
  return last;
}

}  // namespace

const char* hu_gcc_library_dirs(const char* gcc, const char* file, const char* sysroot,
                                int word_size, int data_model) {
  return cached_list(g_probe_library_dirs, PROBE_CACHE_LIBRARY_DIRS, "libraries: ", "Libraries",
                     gcc, file, sysroot, word_size, data_model);
}

const char* hu_gcc_program_dirs(const char* gcc, const char* file, const char* sysroot,
                                int word_size, int data_model) {
  return cached_list(g_probe_program_dirs, PROBE_CACHE_PROGRAM_DIRS, "programs: ", "Programs",
                     gcc, file, sysroot, word_size, data_model);
}

const char* hu_dynamic_library_dirs(const char* gcc, const char* file, int word_size) {
  // Asks for the last answer without testing a bit, so unlike the other lists this one is kept
  // across passes. A failed query stores nothing and is tried again.
  if (const char* kept = last_answer(g_probe_dynamic_library_dirs, gcc)) return kept;
  const std::optional<std::string> value =
      read_own_list(file, "librarydirs", "dynamic-library: ", false, library_dirs_for_list, gcc,
                    word_size);
  if (!value) return nullptr;
  return (g_probe_dynamic_library_dirs[compiler_key(gcc)] = *value).c_str();
}

char* hu_gnu_header_dirs(const char* gcc, const char* file, int word_size) {
  return copy_or_null(read_own_list(file, "gnuheaderdirs", "includes: ", true,
                                    include_list_for_list, gcc, word_size));
}

char* hu_gcc_include_search_list(const char* gcc, int word_size) {
  // gcc prints its include search list for -E -v, not for -###.
  char* name = hu_temp_file("gccincludes");
  argvec items{};
  av_push(&items,
          word_size == WORD_SIZE_KIND_64 ? "-m64" : word_size == WORD_SIZE_KIND_32 ? "-m32" : nullptr,
          INPUT_KIND_DRIVER_OPTION);
  av_push(&items, "-E", INPUT_KIND_DRIVER_OPTION);
  av_push(&items, "-v", INPUT_KIND_DRIVER_OPTION);
  av_push(&items, du_dummy_c_file(), INPUT_KIND_C);
  hu_run_probe(gcc, &items, name);
  av_free(&items);
  const std::optional<lines> all = read_lines(name);
  if (!all) return nullptr;
  // Collects the lines between "#include <...> search starts here:" and "End of search list",
  // trims their indent and joins them with ':'. Lines " /usr/include" and " /opt/include" give
  // "/usr/include:/opt/include". The quote-include directories come before the opening line and
  // are left out; with no entry the result is null.
  bool inside = false;
  std::optional<std::string> joined;
  for (const std::string& line : *all) {
    if (!inside) {
      inside = contains(line, "#include <...>");
      continue;
    }
    if (contains(line, "End of search list")) break;
    const size_t start = line.find_first_not_of(" \t");
    const std::string entry = start == std::string::npos ? std::string() : line.substr(start);
    joined = joined ? *joined + ":" + entry : entry;
  }
  return copy_or_null(joined);
}

char* hu_gcc_configured_target(const char* gcc, const char* file, int word_size) {
  return copy_or_null(configured_flag(dashv_listing(gcc, file, word_size), "--target="));
}

char* hu_gcc_configured_ld(const char* gcc, const char* file, int word_size, const char* dflt) {
  const std::optional<std::string> v =
      configured_flag(dashv_listing(gcc, file, word_size), "--with-ld=");
  return v ? du_copy(*v) : dflt != nullptr ? du_strdup(dflt) : nullptr;
}

char* hu_gcc_configured_as(const char* gcc, const char* file, int word_size, const char* dflt) {
  const std::optional<std::string> v =
      configured_flag(dashv_listing(gcc, file, word_size), "--with-as=");
  return v ? du_copy(*v) : dflt != nullptr ? du_strdup(dflt) : nullptr;
}

char* hu_gcc_version_string(const char* gcc, const char* file, int word_size) {
  const std::optional<lines> all = read_lines(dashv_listing(gcc, file, word_size));
  if (!all) return nullptr;
  for (const std::string& line : *all) {
    const size_t at = line.find("gcc version");
    if (at == std::string::npos) continue;
    size_t p = at + std::strlen("gcc version");
    while (p < line.size() && (line[p] == ' ' || line[p] == '\t')) ++p;
    // The words may also occur where no number follows, so the search goes on until a version
    // does. "gcc version 12.2.0 (Debian 12.2.0-14)" gives "12.2.0", since the value ends at the
    // first space.
    if (!du_starts_with_version(line.c_str() + p)) continue;
    const size_t end = line.find(' ', p);
    return du_copy(line.substr(p, end == std::string::npos ? std::string::npos : end - p));
  }
  return nullptr;
}

target_os_kind hu_gcc_target_os(const char* gcc, const char* file, int word_size) {
  // The kind already set is the answer whenever the listing does not say FreeBSD. The first
  // "Target: " line decides, and an Android target only adds a warning.
  const target_os_kind current = g_target_os_kind;
  const std::optional<lines> all = read_lines(dashv_listing(gcc, file, word_size));
  if (!all) return current;
  for (const std::string& line : *all) {
    if (!contains(line, "Target: ")) continue;
    if (contains(line, "freebsd")) return TARGET_OS_KIND_FREEBSD;
    if (contains(line, "android")) du_warning_once(msg_id::android_not_supported);
    return current;
  }
  return current;
}

char* hu_gcc_cxx_include_dir(const char* gcc, const char* isysroot, const char* default_dir,
                             int word_size) {
  const char* listing = hu_gcc_dashv_file(gcc, word_size);
  // Read here just to tell an unreadable listing from one without the flags: the default directory
  // is used in the second case but not in the first.
  if (!read_lines(listing)) return nullptr;
  const std::optional<std::string> gxx = configured_flag(listing, "--with-gxx-include-dir=");
  const std::optional<std::string> prefix = configured_flag(listing, "--prefix=");
  const std::optional<std::string> sysroot = configured_flag(listing, "--with-sysroot=");
  const std::string dir = gxx ? *gxx : default_dir != nullptr ? default_dir : "";
  // An empty directory has to stop here, since the candidates below would otherwise shrink to the
  // bare prefix or system root, which exist and would be returned.
  if (dir.empty()) return nullptr;

  std::vector<std::string> candidates;
  auto joined = [](const std::string& a, const std::string& b) {
    char* p = du_path_join(a.c_str(), b.c_str());
    std::string s = p;
    du_free(p);
    return s;
  };
  if (isysroot != nullptr) {
    candidates.push_back(prefix ? joined(joined(isysroot, *prefix), dir) : joined(isysroot, dir));
    // A directory configured below gcc's own system root is moved to the given one. With
    // --with-sysroot=/sr, the directory /sr/usr/include/c++ is looked up as /usr/include/c++ under
    // isysroot.
    if (sysroot && !sysroot->empty() && dir.starts_with(*sysroot)) {
      candidates.push_back(joined(isysroot, dir.substr(sysroot->size())));
    }
  }
  if (prefix) candidates.push_back(*prefix + dir);
  candidates.push_back(dir);
  if (g_gcc_prefix != nullptr) candidates.push_back(joined(g_gcc_prefix, dir));
  // The order of the candidates is their priority: under isysroot first, then under gcc's
  // configured prefix, then as written, and last under g_gcc_prefix.
  for (const std::string& c : candidates) {
    if (hu_is_directory(c.c_str())) return du_copy(c);
  }
  return nullptr;
}

// Returns the text after the key in the first line that holds it, as a copy for the caller. When
// the probe fails or its output cannot be read, the function returns before it touches *out_line,
// so a caller that reads it should set it beforehand.
char* hu_gcc_dashv_query(const char* gcc, const argvec* items, const char* key,
                         char** out_line) {
  du_check(key != nullptr);
  char* name = hu_temp_file("gccdashv");
  argvec args{};
  av_push(&args, "-###", INPUT_KIND_DRIVER_OPTION);
  if (items != nullptr) av_append_all(&args, items);
  const int status = hu_run_probe(gcc, &args, name);
  av_free(&args);
  if (status != 0) return nullptr;
  const std::optional<lines> all = read_lines(name);
  if (!all) return nullptr;
  const std::string* last = nullptr;
  char* answer = nullptr;
  for (const std::string& line : *all) {
    // Points into the lines read above. After the loop it is the matching line, or the final line
    // of the listing when no line has the key.
    last = &line;
    const size_t at = line.find(key);
    if (at == std::string::npos) continue;
    // The extra one steps over the separator behind the key, such as ':' or '='. If the key ends
    // the line, p lies past the end, and the test below turns that into an empty answer.
    size_t p = at + std::strlen(key) + 1;
    while (p < line.size() && std::isspace(static_cast<unsigned char>(line[p]))) ++p;
    answer = du_copy(p < line.size() ? line.substr(p) : std::string());
    break;
  }
  if (out_line != nullptr) {
    if (last == nullptr) {
      *out_line = nullptr;
    } else {
      // Undo the listing's quoting: a backslash keeps the character after it, and an escaped
      // backslash becomes '/'.
      std::string rewritten;
      for (size_t i = 0; i < last->size(); ++i) {
        const char c = (*last)[i];
        // For example, \" becomes ", and a\\b becomes a/b. A lone backslash at the end of the line
        // is dropped.
        if (c != '\\') {
          rewritten += c;
        } else if (i + 1 < last->size()) {
          rewritten += (*last)[i + 1] == '\\' ? '/' : (*last)[i + 1];
          ++i;
        }
      }
      rewritten += '\n';
      *out_line = du_copy(rewritten);
    }
  }
  return answer;
}

char* hu_existing_dirs(const char* list) {
  if (list == nullptr) return nullptr;
  std::optional<std::string> joined;
  for (std::string_view e : du_split_at(list, ':')) {
    const std::string entry(e);
    // An entry written as two quote characters stands for an empty one and is skipped along with
    // directories that do not exist. When nothing remains the result is null, not an empty string.
    if (entry == "\"\"" || !hu_is_directory(entry.c_str())) continue;
    joined = joined ? *joined + ":" + entry : entry;
  }
  return copy_or_null(joined);
}

// ---- Tool versions -----------------------------------------------------------------------

std::optional<std::string> hu_scan_version(std::string_view line, int depth) {
  // Finds the first dotted number at exactly the given parenthesis depth. In "GNU gold (GNU
  // Binutils 2.40) 1.16", depth 1 gives "2.40" and depth 0 gives "1.16".
  int level = 0;
  size_t i = 0;
  while (i < line.size()) {
    const char c = line[i];
    if (c == '(' || c == ')') {
      level += c == '(' ? 1 : -1;
      ++i;
      continue;
    }
    if (level != depth || !std::isdigit(static_cast<unsigned char>(c))) {
      ++i;
      continue;
    }
    const size_t start = i;
    while (i < line.size() && std::isdigit(static_cast<unsigned char>(line[i]))) ++i;
    // A run of digits counts only when a dot and another digit follow, so a plain number such as a
    // date or "64" is passed over. Once accepted, the version takes in all following digits and
    // dots: "2.30-93" gives "2.30".
    if (i + 1 < line.size() && line[i] == '.' &&
        std::isdigit(static_cast<unsigned char>(line[i + 1]))) {
      size_t end = i;
      while (end < line.size() &&
             (line[end] == '.' || std::isdigit(static_cast<unsigned char>(line[end])))) {
        ++end;
      }
      return std::string(line.substr(start, end - start));
    }
    // The character that ended the run is looked at again: it may open a parenthesis.
  }
  return std::nullopt;
}

namespace {

// Runs a tool with "--version" once per pass and caches the version of its first line, found
// at the depth that depth_of gives for that line.
const char* cached_version(char*& cache, uint8_t bit, const char* tool, const char* stem,
                          int (*depth_of)(const std::string& line)) {
  // Both tests are needed: the bit says the value is of this pass, and a null cell means that no
  // version was found, in which case the tool is run again.
  if (cache != nullptr && (g_probe_cache_flags & bit)) return cache;
  char* name = hu_temp_file(stem);
  run_probe_items(tool, {"--version"}, name);
  const std::optional<std::string> line = first_line(name);
  // Without any output the cell and the bit stay as they were, and null is returned even if an
  // earlier pass left a version.
  if (!line) return nullptr;
  const std::optional<std::string> version = hu_scan_version(*line, depth_of(*line));
  replace_cache(cache, version ? version->c_str() : nullptr);
  g_probe_cache_flags |= bit;
  return cache;
}

// gold names the binutils version inside its first parentheses.
int linker_depth(const std::string& line) {
  // Recorded here because this is where the linker's first line is at hand; the depth for the scan
  // follows from the same test.
  g_ld_is_gold = contains(line, "gold") ? 1 : 0;
  return g_ld_is_gold ? 1 : 0;
}

int top_depth(const std::string&) { return 0; }

}  // namespace

const char* hu_ld_version(const char* linker) {
  if (g_force_ld_version) return "2.15.94.0.0";
  if (g_ld_version_override != nullptr) return g_ld_version_override;
  return cached_version(g_probe_ld_version, PROBE_CACHE_LD_VERSION, linker, "ldashv",
                        linker_depth);
}

const char* hu_ldd_version(const char* ldd) {
  return cached_version(g_probe_ldd_version, PROBE_CACHE_LDD_VERSION, ldd, "ldd", top_depth);
}

char* hu_clang_version(const char* clang, int part) {
  char* name = hu_temp_file("clangdashv");
  if (run_probe_items(clang, {"-cc1", "-version"}, name) != 0) return nullptr;
  const std::optional<lines> all = read_lines(name);
  if (!all) return nullptr;
  std::optional<std::string> version;
  for (const std::string& line : *all) {
    if (!contains(line, "version")) continue;
    // The first line that mentions "version" settles the matter, even if no number is found in it.
    version = hu_scan_version(line, 0);
    break;
  }
  if (!version) return nullptr;
  // Part 0 is the whole version, and 1 to 3 are its fields: for "18.1.8" they are "18", "1" and
  // "8". Other parts give null.
  if (part == 0) return du_copy(*version);
  if (part < 1 || part > 3) return nullptr;
  std::vector<std::string> fields;
  for (std::string_view f : du_split_at(*version, '.')) fields.emplace_back(f);
  const size_t index = static_cast<size_t>(part - 1);
  if (index < fields.size()) return du_copy(fields[index]);
  // A version with two fields has an implied patch level, so "3.9" gives "0" for part 3.
  return part == 3 ? du_strdup("0") : nullptr;
}

// ---- Directory lookups -------------------------------------------------------------------

const char* hu_libgcc_dir(const char* gcc, const char* sysroot, int word_size, int data_model) {
  if (const char* kept = kept_answer(g_probe_libgcc_dir, PROBE_CACHE_LIBGCC_DIR, gcc)) return kept;
  char* install = hu_gcc_install_dir(gcc, nullptr, sysroot, word_size, data_model);
  // The install directory is tried first because its listing is often cached already; gcc is run
  // again only when libgcc.a is not readable there. The answer is copied into the cache before
  // install is freed.
  if (install != nullptr && readable_in(install, "libgcc.a")) {
    const char* kept = keep_answer(g_probe_libgcc_dir, PROBE_CACHE_LIBGCC_DIR, gcc, install);
    du_free(install);
    return kept;
  }
  du_free(install);
  char* name = hu_temp_file("libgcc");
  run_probe_items(gcc, {"--print-libgcc-file-name", hu_gcc_arch_option(word_size, data_model)},
                  name);
  const std::optional<lines> all = read_lines(name);
  if (!all) return nullptr;
  // When gcc printed nothing, the answer of an earlier pass stands in, and the bit stays unset so
  // that a later call asks again.
  if (all->empty()) return last_answer(g_probe_libgcc_dir, gcc);
  // gcc prints the full path of the archive, so "/usr/lib/gcc/x/12/libgcc.a" is cut to
  // "/usr/lib/gcc/x/12".
  char* dir = du_dirname_copy(all->front().c_str());
  const char* kept = keep_answer(g_probe_libgcc_dir, PROBE_CACHE_LIBGCC_DIR, gcc, dir);
  du_free(dir);
  return kept;
}

char* hu_find_gcc_library_dir(const char* gcc, const char* file, const char* name,
                              const char* sysroot, int word_size, int data_model) {
  const char* list = hu_gcc_library_dirs(gcc, file, sysroot, word_size, data_model);
  if (list == nullptr) return nullptr;
  // A null name is allowed here and asks for the first directory in the list that exists. The
  // lookup over the dynamic list below needs a name and returns null without one.
  return search_dirs(list, name, word_size, data_model == DATA_MODEL_KIND_X32);
}

char* hu_find_in_dynamic_library_dirs(const char* gcc, const char* file, const char* name,
                                      int word_size) {
  const char* list = hu_dynamic_library_dirs(gcc, file, word_size);
  if (list == nullptr || name == nullptr) return nullptr;
  return search_dirs(list, name, word_size, false);
}

char* hu_find_in_gcc_program_dirs(const char* gcc, const char* file, const char* sysroot,
                                  int word_size, int data_model, const char* name) {
  const char* list = hu_gcc_program_dirs(gcc, file, sysroot, word_size, data_model);
  for (const std::string& entry : hu_list_entries(list)) {
    char* path = du_path_join(entry.c_str(), name);
    // Ownership of the joined path passes to the caller here; paths that do not fit are freed in
    // the loop.
    if (hu_is_readable(path)) return path;
    du_free(path);
  }
  // A program found in none of the directories comes back as a copy of its bare name, so the
  // result is freed in the same way in both cases. A caller cannot take a non-null result as proof
  // that the program exists.
  return du_strdup(name);
}
