// Host tool runners: the offload device tools (each knows its tool's argument order and run
// flags, and runs it to the end), GNU Fortran, the precompiled-header stub, and the pieces of the
// host preprocessor's command that need nothing above the target description.
#pragma once

#include "support/argvects.h"

// File-table mode of the device link: a SPIR-V SYCL target whose device code is split
// ("fsycl-device-code-split" auto, per_source or per_kernel), or another target while
// g_openmp_split_targets names any. The translator and the ahead-of-time compilers then run once
// per file of a list, through "llvm-foreach".
bool hd_file_table_mode();

// New string: the program to run for a device tool. In the LLVM family the directory is the
// install's "bin/compiler" (the parent of g_bin_dir joined with it) when the tool is there, else
// g_bin_dir; in the classic family dir itself. The tool in that directory when it opens for
// reading, else the bare name (found through PATH when it runs); a null dir gives the bare name.
char* hd_device_tool_path(const char* name, const char* dir);

// The device tool runners. Each builds the tool's command (the program, then its items in the
// tool's order; a null list adds nothing, an output is passed only when given), runs it and waits
// for it, and returns its status. They report nothing themselves but where said.
int hd_run_offload_bundler(const argvec* args);
int hd_run_offload_deps(const argvec* args);
// first's items, second's items, "-o" output, "--suppress-warnings".
int hd_run_llvm_link(const argvec* first, const argvec* second, const char* output);
// "-o=" + output, then the arguments.
int hd_run_offload_wrapper(const argvec* args, const char* output);
// "-filetype=obj", the arguments, "-o" output, the input.
int hd_run_llc(const char* input, const argvec* args, const char* output);
// The arguments, the input, "-o" output; in an argument file.
int hd_run_sycl_post_link(const char* input, const argvec* args, const char* output);
// The options, "-o" output, the inputs; in an argument file.
int hd_run_file_table_tform(const argvec* inputs, const argvec* options, const char* output);
// Runs command once per file named in input_list: "--in-file-list=", "--in-replace=" (the
// input list), "--out-file-list=", "--out-replace=" (the output list), "--out-dir=" (the private
// temporary directory), "--jobs=" with a positive "fopenmp-max-parallel-link-jobs", the extra
// items, "--" and command's items; in an argument file.
int hd_run_llvm_foreach(const char* input_list, const argvec* extra, const argvec* command,
                        const char* output_list);
// The input, "-o" output, the arguments. A list file (kind INPUT_KIND_FILE_LIST) goes through
// "llvm-foreach" with "--out-ext=bc"; its failure is #10401 and ends the run with status 1.
int hd_run_spirv_to_ir(const char* input, input_kind kind, const argvec* args, const char* output);
// The input, "-o" output, the arguments; in an argument file. In file-table mode through
// "llvm-foreach" with "--out-ext=spv" (input and output are then the list files; #10401 on failure).
int hd_run_llvm_spirv(const char* input, const argvec* args, const char* output);
// "opencl-aot" by its bare name: "--device=cpu", "-o=" + output, the input, the arguments. In
// file-table mode through "llvm-foreach" with "--out-ext=out" (#10401 on failure).
int hd_run_opencl_aot(const char* input, const argvec* args, const char* output);
// "pesmardol" by its bare name: "-file" input, "-output_no_suffix", "-spirv_input", "-output"
// output, the arguments; in file-table mode as "opencl-aot". It is first probed with "--help":
// when that fails, warning #10441 says where its documentation is, and the run goes on.
int hd_run_gpu_offline_compiler(const char* input, const argvec* args, const char* output);

// "gfortran" (found through PATH) with the arguments, then "-" for a standard-input kind, else the
// input with its kind and "-o" output.
int hd_run_gfortran(const char* input, input_kind kind, const char* output, const argvec* args);

// Writes the stub source of a classic header compile: the one line "#pragma hdrstop". Non-zero
// when the file cannot be created, written or closed (the caller reports it).
int hd_write_hdrstop_stub(const char* path);

// The host preprocessor's command keeps the program, the "-D", "-I" and "-U" items (one that
// stands alone with the item after it), and "-isystem" and "-iquote" (also spelt "--sys_include"
// and "--quote_include") with their directories; every other item goes, and an option's value
// with it, so that no value is ever read as an option.
void hd_keep_preprocessor_options(argvec* cmd);
// "-MF" and the dependency file of a "MD" preprocess, unless "MF" named one: the "-o" name (when
// it names a file), else the phase's output name, with the suffix ".d" in its directory; else the
// input's base name with ".d".
void hd_push_dependency_file(argvec* cmd, const char* input);
