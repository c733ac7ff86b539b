// Host toolchain queries of the information requests, and the owned-string replacement.
#include "pipeline/host_queries.h"

#include <fstream>
#include <string>

#include "options/options.h"
#include "support/argvects.h"
#include "support/files.h"
#include "support/paths.h"
#include "support/report.h"
#include "support/signals.h"
#include "support/temp.h"
#include "support/text.h"
#include "toolchain/gcc_toolchain.h"
#include "toolchain/host_setup.h"
#include "toolchain/probes.h"

namespace {

// New string or null: path joined to the name when it is an executable file.
char* executable_in(const char* dir, const char* name) {
  char* path = du_path_join(dir, name);
  if (hu_is_executable_file(path)) return path;
  du_free(path);
  return nullptr;
}

}  // namespace

char* drv_query_gcc(const char* option) {
  char* out = hu_temp_file("gcc");
  char* gcc = td_gcc_path();
  argvec items{};
  char* sysroot = opt_sysroot != nullptr ? du_concat("--sysroot=", opt_sysroot) : nullptr;
  av_push(&items, sysroot, INPUT_KIND_DRIVER_OPTION);
  av_push(&items, option, INPUT_KIND_DRIVER_OPTION);
  const int status = hu_run_probe(gcc, &items, out);
  av_free(&items);
  du_free(sysroot);
  du_free(gcc);
  if (status != 0) return nullptr;
  // The whole first line: a path cut at a buffer's size would name another file.
  std::ifstream in(out);
  std::string line;
  if (!std::getline(in, line) || line.empty()) return nullptr;
  return du_copy(line);
}

void drv_print_prog_name() {
  const char* name = opt_print_prog_name != nullptr ? opt_print_prog_name : "";
  char* path = executable_in(g_bin_dir, name);
  if (path == nullptr && g_driver_family == DRIVER_FAMILY_KIND_LLVM) {
    char* parent = drv_parent_dir(g_bin_dir);
    char* compiler_dir = du_path_join(parent, "bin/compiler");
    path = executable_in(compiler_dir, name);
    du_free(compiler_dir);
    du_free(parent);
  }
  if (path == nullptr) {
    char* option = du_concat("--print-prog-name=", name);
    path = drv_query_gcc(option);
    du_free(option);
  }
  du_print_msg_stdout(msg_id::name, path != nullptr ? path : name);
  du_free(path);
}

void drv_print_file_if_found(char** name, const char* dir) {
  if (dir == nullptr || name == nullptr || *name == nullptr) return;
  char* path = du_path_join(dir, *name);
  if (hu_is_readable(path)) {
    du_print_msg_stdout(msg_id::name, path);
    hu_exit(0);
  }
  du_free(path);
}

void drv_replace_owned_string(char** slot, char* value) {
  // Storing the string a slot already holds must not free it.
  if (*slot != value) du_free(*slot);
  *slot = value;
}
