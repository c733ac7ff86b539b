// Host tool runners: the offload device tools, GNU Fortran, the precompiled-header stub, and the
// host preprocessor's option filter and dependency file.
#include "toolchain/host_tools.h"

#include <cstdio>
#include <cstring>
#include <deque>
#include <string>
#include <string_view>

#include "options/offload.h"
#include "options/options.h"
#include "support/files.h"
#include "support/paths.h"
#include "support/report.h"
#include "support/run.h"
#include "support/state.h"
#include "support/temp.h"
#include "support/text.h"
#include "toolchain/host_setup.h"
#include "toolchain/llvm_triple.h"
#include "toolchain/probes.h"

// Where warning #10441 sends the user for the ahead-of-time compilers; the build sets it.
#ifndef KVC_AOT_DOC_ADDRESS
#error "KVC_AOT_DOC_ADDRESS (the documentation address of the ahead-of-time compilers) is a build setting"
#endif

namespace {

// Argument files of the device tools: items with a blank quoted, no byte-order mark.
constexpr run_flags k_device_argfile = RUN_FLAG_NO_BOM | RUN_FLAG_ARGFILE_QUOTE_SPACED;

// A tool's command as it is built: the vector does not own its strings, so the texts the runner
// makes itself live here until the run is over.
class tool_command {
 public:
  explicit tool_command(const char* program) { av_push(&cmd_, program, INPUT_KIND_ARG); }
  // A program named by a new string, which the command owns from now on.
  explicit tool_command(char* program) { av_push(&cmd_, take(program), INPUT_KIND_ARG); }
  tool_command(const tool_command&) = delete;
  tool_command& operator=(const tool_command&) = delete;
  ~tool_command() { av_free(&cmd_); }

  void add(const char* item) { av_push(&cmd_, item, INPUT_KIND_DRIVER_OPTION); }
  void add(const char* item, input_kind kind) { av_push(&cmd_, item, kind); }
  void add_all(const argvec* list) {
    if (list != nullptr) av_append_all(&cmd_, list);
  }
  // prefix + value as one item; nothing without a value.
  void add_joined(const char* prefix, const char* value) {
    if (value != nullptr && *value != '\0') add(keep(std::string(prefix) + value));
  }
  // option and value as two items; neither without a value, so that the option never takes the
  // next item for its value.
  void add_pair(const char* option, const char* value) {
    if (value == nullptr || *value == '\0') return;
    add(option);
    add(value);
  }

  const char* program() const { return cmd_.items[0]; }
  argvec* vector() { return &cmd_; }
  int run(run_flags flags) { return hu_run_tool_wait(program(), &cmd_, nullptr, nullptr, flags); }

 private:
  const char* keep(std::string text) { return texts_.emplace_back(std::move(text)).c_str(); }
  const char* take(char* text) {
    const char* kept = keep(text);
    du_free(text);
    return kept;
  }

  argvec cmd_{};
  std::deque<std::string> texts_;  // a deque never moves what it holds
};

// The device tools that the driver's installation provides.
char* device_tool(const char* name) { return hd_device_tool_path(name, g_bin_dir); }

// Runs a device tool's command, or, over list files, "llvm-foreach" with it; that failing ends
// the run, since the caller sees only the list.
int run_device_tool(tool_command& c, run_flags flags, bool per_listed_file, const char* out_ext,
                    const char* input_list, const char* output_list) {
  if (!per_listed_file) return c.run(flags);
  const std::string out_ext_item = std::string("--out-ext=") + out_ext;
  argvec extra{};
  av_push(&extra, out_ext_item.c_str(), INPUT_KIND_DRIVER_OPTION);
  const int status = hd_run_llvm_foreach(input_list, &extra, c.vector(), output_list);
  av_free(&extra);
  if (status != 0) du_report(DU_REPORT_EXIT, msg_id::error_running_prog, "llvm-foreach");
  return status;
}

}  // namespace

bool hd_file_table_mode() {
  if (hu_is_spir_target() && g_target.offload_kind == OFFLOAD_KIND_SYCL) {
    return opt_fsycl_device_code_split >= 2;
  }
  return g_openmp_split_targets.count > 0;
}

char* hd_device_tool_path(const char* name, const char* dir) {
  if (dir == nullptr) return du_strdup(name);
  char* chosen = du_strdup(dir);
  if (g_driver_family == DRIVER_FAMILY_KIND_LLVM && g_bin_dir != nullptr) {
    char* parent = drv_parent_dir(g_bin_dir);
    char* compiler_dir = du_path_join(parent, "bin/compiler");
    char* there = du_path_join(compiler_dir, name);
    du_free(chosen);
    chosen = hu_is_readable(there) ? du_strdup(compiler_dir) : du_strdup(g_bin_dir);
    du_free(there);
    du_free(compiler_dir);
    du_free(parent);
  }
  char* path = du_path_join(chosen, name);
  du_free(chosen);
  if (hu_is_readable(path)) return path;
  du_free(path);
  return du_strdup(name);
}

int hd_run_offload_bundler(const argvec* args) {
  tool_command c(device_tool("clang-offload-bundler"));
  c.add_all(args);
  return c.run(RUN_FLAG_ARGFILE_NONE);
}

int hd_run_offload_deps(const argvec* args) {
  tool_command c(device_tool("clang-offload-deps"));
  c.add_all(args);
  return c.run(RUN_FLAG_ARGFILE_NONE);
}

int hd_run_llvm_link(const argvec* first, const argvec* second, const char* output) {
  tool_command c(device_tool("llvm-link"));
  c.add_all(first);
  c.add_all(second);
  c.add_pair("-o", output);
  c.add("--suppress-warnings");
  return c.run(RUN_FLAG_ARGFILE_NONE);
}

int hd_run_offload_wrapper(const argvec* args, const char* output) {
  tool_command c(device_tool("clang-offload-wrapper"));
  c.add_joined("-o=", output);
  c.add_all(args);
  return c.run(RUN_FLAG_ARGFILE_NONE);
}

int hd_run_llc(const char* input, const argvec* args, const char* output) {
  tool_command c(device_tool("llc"));
  c.add("-filetype=obj");
  c.add_all(args);
  c.add_pair("-o", output);
  c.add(input);
  return c.run(RUN_FLAG_ARGFILE_NONE);
}

int hd_run_sycl_post_link(const char* input, const argvec* args, const char* output) {
  tool_command c(device_tool("sycl-post-link"));
  c.add_all(args);
  c.add(input);
  c.add_pair("-o", output);
  return c.run(k_device_argfile);
}

int hd_run_file_table_tform(const argvec* inputs, const argvec* options, const char* output) {
  tool_command c(device_tool("file-table-tform"));
  c.add_all(options);
  c.add_pair("-o", output);
  c.add_all(inputs);
  return c.run(k_device_argfile);
}

int hd_run_llvm_foreach(const char* input_list, const argvec* extra, const argvec* command,
                        const char* output_list) {
  tool_command c(device_tool("llvm-foreach"));
  c.add_joined("--in-file-list=", input_list);
  c.add_joined("--in-replace=", input_list);
  c.add_joined("--out-file-list=", output_list);
  c.add_joined("--out-replace=", output_list);
  c.add_joined("--out-dir=", hu_temp_dir());
  if (opt_fopenmp_max_parallel_link_jobs > 0) {
    c.add_joined("--jobs=", std::to_string(opt_fopenmp_max_parallel_link_jobs).c_str());
  }
  c.add_all(extra);
  c.add("--");
  c.add_all(command);
  return c.run(k_device_argfile);
}

int hd_run_spirv_to_ir(const char* input, input_kind kind, const argvec* args, const char* output) {
  tool_command c(device_tool("spirv-to-ir-wrapper"));
  c.add(input);
  c.add_pair("-o", output);
  c.add_all(args);
  return run_device_tool(c, RUN_FLAG_ARGFILE_NONE, kind == INPUT_KIND_FILE_LIST, "bc", input,
                         output);
}

int hd_run_llvm_spirv(const char* input, const argvec* args, const char* output) {
  tool_command c(device_tool("llvm-spirv"));
  c.add(input);
  c.add_pair("-o", output);
  c.add_all(args);
  return run_device_tool(c, k_device_argfile, hd_file_table_mode(), "spv", input, output);
}

int hd_run_opencl_aot(const char* input, const argvec* args, const char* output) {
  tool_command c("opencl-aot");
  c.add("--device=cpu");
  c.add_joined("-o=", output);
  c.add(input);
  c.add_all(args);
  return run_device_tool(c, RUN_FLAG_ARGFILE_NONE, hd_file_table_mode(), "out", input, output);
}

int hd_run_gpu_offline_compiler(const char* input, const argvec* args, const char* output) {
  tool_command c("pesmardol");
  // A compiler that cannot even print its help is missing: say where to get it, and try anyway.
  char* help = hu_temp_file("pesmardolhelp");
  argvec probe{};
  av_push(&probe, "--help", INPUT_KIND_DRIVER_OPTION);
  const int found = hu_run_probe(c.program(), &probe, help);
  av_free(&probe);
  if (found != 0) {
    du_warning_with_tail(KVC_AOT_DOC_ADDRESS " for more information.", msg_id::pesmardol_not_found);
  }
  c.add("-file");
  c.add(input);
  c.add("-output_no_suffix");
  c.add("-spirv_input");
  c.add_pair("-output", output);
  c.add_all(args);
  return run_device_tool(c, RUN_FLAG_ARGFILE_NONE, hd_file_table_mode(), "out", input, output);
}

int hd_run_gfortran(const char* input, input_kind kind, const char* output, const argvec* args) {
  tool_command c("gfortran");
  c.add_all(args);
  if (av_is_stdin_kind(kind)) {
    c.add("-");
  } else {
    c.add(input, kind);
    c.add_pair("-o", output);
  }
  return c.run(RUN_FLAG_ARGFILE_NONE);
}

int hd_write_hdrstop_stub(const char* path) {
  static constexpr char k_stub[] = "#pragma hdrstop\n";
  // The stub is a temporary: a link planted under its name is never followed.
  std::FILE* f = hu_fopen_private(path, "w");
  if (f == nullptr) return 1;
  const bool written = std::fputs(k_stub, f) >= 0;
  // Closing flushes the line: a failing close means the stub is incomplete.
  const bool closed = std::fclose(f) == 0;
  return written && closed ? 0 : 1;
}

void hd_keep_preprocessor_options(argvec* cmd) {
  argvec kept{};
  for (uint32_t i = 0; i < cmd->count; ++i) {
    const std::string_view item = cmd->items[i];
    const bool has_next = i + 1 < cmd->count;
    if (i == 0 || ((item.starts_with("-D") || item.starts_with("-I") ||
                    item.starts_with("-U")) && item.size() > 2)) {
      av_push_from(&kept, cmd, i);
      continue;
    }
    // A directory or macro given as the next item goes with its option, or not at all.
    const char* pair = nullptr;
    if (item == "-D" || item == "-I" || item == "-U") {
      pair = cmd->items[i];
    } else if (item == "-isystem" || item == "--sys_include") {
      pair = "-isystem";
    } else if (item == "-iquote" || item == "--quote_include") {
      pair = "-iquote";
    } else if (!(item == "-iwithprefix" || item == "-iwithprefixbefore" || item == "-idirafter" ||
                 item == "-include" || item == "-imacros" || item == "-isysroot")) {
      continue;
    }
    if (pair != nullptr && has_next) {
      av_push(&kept, pair, INPUT_KIND_DRIVER_OPTION);
      av_push_from(&kept, cmd, i + 1);
    }
    ++i;
  }
  av_free(cmd);
  *cmd = kept;
}

void hd_push_dependency_file(argvec* cmd, const char* input) {
  if (opt_MF != nullptr) return;
  char* name;
  if (opt_o != nullptr && opt_o_kind != OUTPUT_NAME_KIND_NOT_GIVEN) {
    name = hu_derive_name(opt_o, ".d", true, 1);
  } else if (g_phase_output_name != nullptr) {
    name = hu_derive_name(g_phase_output_name, ".d", true, 1);
  } else {
    name = hu_derive_name(input, ".d", false, 1);
  }
  av_push(cmd, "-MF", INPUT_KIND_DRIVER_OPTION);
  av_push(cmd, name, INPUT_KIND_DRIVER_OPTION);  // the command's strings live until exit
}
