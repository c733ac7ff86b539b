// The device link of an offload run: the SPIR-V image pipeline (device link, post-link step,
// translation, ahead-of-time compile), the device libraries, and the wrapping of device images
// into host objects. Strings pushed onto the lists live until the driver exits, as everywhere in
// the driver's commands.
#include "pipeline/device_link.h"

#include <strings.h>

#include <cstring>
#include <string>
#include <string_view>
#include <utility>

#include "cmdline/cmdline.h"
#include "commands/bundle.h"
#include "commands/fragments.h"
#include "commands/tool_runs.h"
#include "options/inputs.h"
#include "options/offload.h"
#include "options/options.h"
#include "options/target_settings.h"
#include "pipeline/link_step.h"
#include "pipeline/pass.h"
#include "pipeline/part_names.h"
#include "support/argvects.h"
#include "support/files.h"
#include "support/paths.h"
#include "support/report.h"
#include "support/state.h"
#include "support/temp.h"
#include "support/text.h"
#include "toolchain/host_setup.h"
#include "toolchain/host_tools.h"
#include "toolchain/install_roots.h"
#include "toolchain/llvm_triple.h"
#include "toolchain/setup.h"

constexpr device_lib g_openmp_device_libs[16] = {
    {"libomp-spirvdevicertl", DEVICE_LIB_KIND_OPENCL_RUNTIME},
    {"libfortran-target", DEVICE_LIB_KIND_FORTRAN_TARGET},
    {"libomp-complex", DEVICE_LIB_KIND_MATH_FP32},
    {"libomp-complex-fp64", DEVICE_LIB_KIND_MATH_FP64},
    {"libomp-cmath", DEVICE_LIB_KIND_MATH_FP32},
    {"libomp-cmath-fp64", DEVICE_LIB_KIND_MATH_FP64},
    {"libomp-fallback-complex", DEVICE_LIB_KIND_MATH_FP32},
    {"libomp-fallback-complex-fp64", DEVICE_LIB_KIND_MATH_FP64},
    {"libomp-fallback-cmath", DEVICE_LIB_KIND_MATH_FP32},
    {"libomp-fallback-cmath-fp64", DEVICE_LIB_KIND_MATH_FP64},
    {"libomp-glibc", DEVICE_LIB_KIND_LIBC},
    {"libomp-fallback-cassert", DEVICE_LIB_KIND_LIBC},
    {"libomp-fallback-cstring", DEVICE_LIB_KIND_LIBC},
    {"libomp-itt-user-wrappers", DEVICE_LIB_KIND_INSTRUMENTATION},
    {"libomp-itt-compiler-wrappers", DEVICE_LIB_KIND_INSTRUMENTATION},
    {"libomp-itt-stubs", DEVICE_LIB_KIND_INSTRUMENTATION},
};

constexpr device_lib g_sycl_device_libs[14] = {
    {"libsycl-complex", DEVICE_LIB_KIND_MATH_FP32},
    {"libsycl-complex-fp64", DEVICE_LIB_KIND_MATH_FP64},
    {"libsycl-cmath", DEVICE_LIB_KIND_MATH_FP32},
    {"libsycl-cmath-fp64", DEVICE_LIB_KIND_MATH_FP64},
    {"libsycl-fallback-complex", DEVICE_LIB_KIND_MATH_FP32},
    {"libsycl-fallback-complex-fp64", DEVICE_LIB_KIND_MATH_FP64},
    {"libsycl-fallback-cmath", DEVICE_LIB_KIND_MATH_FP32},
    {"libsycl-fallback-cmath-fp64", DEVICE_LIB_KIND_MATH_FP64},
    {"libsycl-crt", DEVICE_LIB_KIND_LIBC},
    {"libsycl-fallback-cassert", DEVICE_LIB_KIND_LIBC},
    {"libsycl-fallback-cstring", DEVICE_LIB_KIND_LIBC},
    {"libsycl-itt-user-wrappers", DEVICE_LIB_KIND_INSTRUMENTATION},
    {"libsycl-itt-compiler-wrappers", DEVICE_LIB_KIND_INSTRUMENTATION},
    {"libsycl-itt-stubs", DEVICE_LIB_KIND_INSTRUMENTATION},
};

std::vector<offload_wrapper_job> g_offload_wrapper_jobs;

namespace {

constexpr input_kind k_opt = INPUT_KIND_DRIVER_OPTION;

// The extensions the translator may use, in the order it is given them. The non-semantic-info
// extension is named twice; the translator takes the list as it is.
constexpr const char* k_spirv_extensions[] = {
    "-all",
    "+SPV_EXT_shader_atomic_float_add",
    "+SPV_EXT_shader_atomic_float_min_max",
    "+SPV_KHR_no_integer_wrap_decoration",
    "+SPV_KHR_float_controls",
    "+SPV_KHR_expect_assume",
    "+SPV_KHR_linkonce_odr",
    "+SPV_KORVA_subgroups",
    "+SPV_KORVA_media_block_io",
    "+SPV_KORVA_device_side_avc_motion_estimation",
    "+SPV_KORVA_fpga_loop_controls",
    "+SPV_KORVA_unstructured_loop_controls",
    "+SPV_KORVA_fpga_reg",
    "+SPV_KORVA_blocking_pipes",
    "+SPV_KORVA_function_pointers",
    "+SPV_KORVA_kernel_attributes",
    "+SPV_KORVA_io_pipes",
    "+SPV_KORVA_inline_assembly",
    "+SPV_KORVA_arbitrary_precision_integers",
    "+SPV_KORVA_float_controls2",
    "+SPV_KORVA_vector_compute",
    "+SPV_KORVA_fast_composite",
    "+SPV_KORVA_joint_matrix",
    "+SPV_KORVA_arbitrary_precision_fixed_point",
    "+SPV_KORVA_arbitrary_precision_floating_point",
    "+SPV_KORVA_variable_length_array",
    "+SPV_KORVA_fp_fast_math_mode",
    "+SPV_KORVA_long_constant_composite",
    "+SPV_KORVA_arithmetic_fence",
    "+SPV_KORVA_global_variable_decorations",
    "+SPV_KORVA_cache_controls",
    "+SPV_KHR_non_semantic_info",
    "+SPV_KORVA_fpga_buffer_location",
    "+SPV_KORVA_fpga_argument_interfaces",
    "+SPV_KORVA_fpga_invocation_pipelining_attributes",
    "+SPV_KORVA_fpga_latency_control",
    "+SPV_KORVA_task_sequence",
    "+SPV_KORVA_optnone",
    "+SPV_KORVA_token_type",
    "+SPV_KORVA_bfloat16_conversion",
    "+SPV_KORVA_hw_thread_queries",
    "+SPV_KORVA_memory_access_aliasing",
    "+SPV_KHR_uniform_group_instructions",
    "+SPV_KORVA_masked_gather_scatter",
    "+SPV_KORVA_tensor_float32_conversion",
    "+SPV_KHR_non_semantic_info",
    "+SPV_KORVA_debug_module",
};
// Explicit SIMD device code is not compiled without optimisation, so that extension goes then.
constexpr std::string_view k_optnone_extension = "+SPV_KORVA_optnone";

// The option-name prefix of the current target's offload kind.
const char* offload_prefix() {
  return g_target.offload_kind == OFFLOAD_KIND_SYCL ? "sycl-" : "openmp-";
}

bool is_sycl_target() { return g_target.offload_kind == OFFLOAD_KIND_SYCL; }
bool is_sycl_spirv_target() { return is_sycl_target() && hu_is_spir_target(); }
bool is_gpu_target() { return g_target.sub_arch == TRIPLE_SUB_ARCH_KIND_GEN; }
bool is_cpu_target() { return g_target.sub_arch == TRIPLE_SUB_ARCH_KIND_X86_64; }
bool is_aot_target() { return is_gpu_target() || is_cpu_target(); }

// The wrapped images' objects are position independent when asked for, and always for Windows.
bool wrapper_object_is_pic() { return opt_pic_requested == 1 || hu_is_windows_target(); }

// A tool failure that ends the run, naming the step.
void fail_unless_zero(int status, const char* step) {
  if (status != 0) du_report(DU_REPORT_EXIT, msg_id::error_running_prog, step);
}

// The name of a split code: 2 "auto", 3 "source", 4 "kernel".
const char* split_name(int32_t code) {
  switch (code) {
    case 2: return "auto";
    case 3: return "source";
    case 4: return "kernel";
    default: return nullptr;
  }
}

// Whether pair target text t applies to triple: "EmPtY" applies to every target.
bool pair_target_applies(const char* t, const target_triple* triple) {
  if (std::strcmp(t, k_empty_entry) == 0) return true;
  target_triple parsed{};
  cmdl_parse_triple(t, &parsed);
  const bool same = cmdl_triples_differ(&parsed, triple) == 0;
  du_free(parsed.text);
  du_free(parsed.arch_name);
  return same;
}

// The items of l joined by single blanks.
std::string joined_by_blanks(const argvec* l) {
  std::string text;
  for (uint32_t i = 0; i < l->count; i++) {
    if (i > 0) text += ' ';
    text += l->items[i];
  }
  return text;
}

// Moves the items of s for which matches(item) holds to d as objects.
template <typename Matches>
void move_items(argvec* s, argvec* d, Matches matches) {
  av_keep_if(s, [&](const char* item) {
    if (!matches(std::string_view(item))) return true;
    av_push(d, item, INPUT_KIND_OBJECT);
    return false;
  });
}

// The device bitcode to link, in order: the current target's device outputs of this run's
// compiles, then the pass's link inputs that are device code. With offload static libraries only
// the device files the pass itself added (flag 1) are taken, since the libraries' own device
// code comes in through their file tables.
void collect_device_link_inputs(argvec* l, bool with_static_libs) {
  const argvec& outputs = g_spirv_device_outputs;
  for (uint32_t i = 0; i + 1 < outputs.count; i += 2) {
    if (std::strcmp(outputs.items[i], g_target.text) == 0) {
      av_push(l, outputs.items[i + 1], INPUT_KIND_OTHER_FILE);
    }
  }
  for (uint32_t i = 0; i < g_link_inputs.count; i++) {
    const char* item = g_link_inputs.items[i];
    const uint32_t kind = g_link_inputs.kinds[i];
    if (kind == INPUT_KIND_FILE_LIST) {
      av_push(l, du_concat("@", item), INPUT_KIND_OBJECT);
      continue;
    }
    if (kind == INPUT_KIND_LIBRARY || kind == INPUT_KIND_DRIVER_OPTION) continue;
    if (std::strcmp(item, k_empty_entry) == 0 || !av_lacks(&outputs, item)) continue;
    if (av_item_flag(&g_link_inputs, i) == ITEM_FLAG_KIND_DRIVER_MADE || !with_static_libs)
      av_push_from(l, &g_link_inputs, i);
  }
}

// Links l and x into linkout. With offload targets user code is linked fully first; the
// static-library tables and device libraries then add only what it needs.
void link_device_code(argvec* l, argvec* x, const char* linkout) {
  if (g_offload_targets.count == 0) {
    fail_unless_zero(hd_run_llvm_link(l, x, linkout), "llvm-link");
    return;
  }
  const char* user = hu_temp_file("linkout_usr.bc");
  argvec y{};
  argvec z{};
  av_push(&z, "--only-needed", k_opt);
  av_push(&z, user, k_opt);
  drv_move_matching_items(x, &y);
  drv_move_matching_items(l, &z);
  drv_move_device_lib_items(x, &y);
  drv_move_device_lib_items(l, &z);
  fail_unless_zero(hd_run_llvm_link(l, x, user), "llvm-link");
  fail_unless_zero(hd_run_llvm_link(&z, &y, linkout), "llvm-link");
  av_free(&y);
  av_free(&z);
}

// The translator step and, for an ahead-of-time target, the device compiler after it: from input
// to output (list files in file-table mode).
void translate_device_code(const char* input, const char* output) {
  argvec t{};
  drv_translator_args(&t);
  if (!is_aot_target()) {
    fail_unless_zero(hd_run_llvm_spirv(input, &t, output), "llvm-spirv");
    av_free(&t);
    return;
  }
  const char* spirv = hu_temp_file("spirvout");
  fail_unless_zero(hd_run_llvm_spirv(input, &t, spirv), "llvm-spirv");
  av_free(&t);
  argvec d{};
  drv_device_compile_opts(&d);
  drv_target_opts_for(&d, is_sycl_target() ? &g_xsycl_backend_opts : &g_xopenmp_backend_opts, &g_target);
  drv_target_opts_for(&d, is_sycl_target() ? &g_xsycl_linker_opts : &g_xopenmp_linker_opts, &g_target);
  int status = 0;
  if (is_cpu_target()) {
    status = hd_run_opencl_aot(spirv, &d, output);
  } else {
    av_remove(&d, "-cl-no-match-sincospi");
    status = hd_run_gpu_offline_compiler(spirv, &d, output);
  }
  av_free(&d);
  fail_unless_zero(status, "Offline Compiler");
}

// Unbundles the current target's part of a bundled library (bundle type code type) into a
// temporary with the suffix and adds it to x. The bundler's status is not looked at: a library
// without a part for the target leaves an empty file, which links to nothing.
void add_target_part(argvec* x, const char* library, const char* suffix, int32_t type) {
  char* stem = drv_part_stem(library, suffix);
  const char* part = hu_temp_file(stem);
  du_free(stem);
  argvec targets{};
  argvec files{};
  av_push(&targets, du_concat(offload_prefix(), g_target.text), k_opt);
  av_push(&files, part, INPUT_KIND_OTHER_FILE);
  td_bundle_offload_files(nullptr, &targets, &files, library, type, false);
  av_free(&targets);
  av_free(&files);
  av_push(x, part, INPUT_KIND_OBJECT);
}

}  // namespace

// ---- The SPIR-V pipeline --------------------------------------------------------------------

int drv_spirv_device_link(const char* image) {
  const uint32_t static_libs = av_count_kind(&opt_foffload_static_lib, INPUT_KIND_LIBRARY);
  const char* deps = nullptr;
  if (static_libs > 0) {
    // The device code the static libraries must contribute is what the host side uses.
    const char* host_out = hu_temp_file("ldoffhostout");
    fail_unless_zero(drv_link_for_host_deps(host_out), "link for host dependence gathering");
    deps = hu_temp_file("offdepsout");
    fail_unless_zero(td_collect_offload_deps(g_target.text, deps, host_out, g_target.offload_kind),
                     "clang-offload-deps");
  }
  const char* linkout = hu_temp_file("linkout");
  const char* postlinkout = hu_temp_file("postlinkout");

  argvec l{};
  collect_device_link_inputs(&l, static_libs > 0);
  argvec x{};
  if (deps != nullptr) av_push(&x, deps, INPUT_KIND_OTHER_FILE);
  drv_add_device_libs(&x);
  link_device_code(&l, &x, linkout);
  av_free(&l);
  av_free(&x);

  argvec p{};
  drv_post_link_args(&p);
  fail_unless_zero(hd_run_sycl_post_link(linkout, &p, postlinkout), "sycl-post-link");
  av_free(&p);

  const bool table = hd_file_table_mode();
  const char* spirv_input = postlinkout;
  const char* spirv_output = image;
  if (table) {
    // The tools after the post-link step work on the table's code column, one file per image.
    spirv_output = hu_temp_file("spirvout");
    char* list = hu_derive_name(hu_temp_name("file-table"), ".txt", true, 1);
    av_push(&g_temp_files, list, INPUT_KIND_OTHER_FILE);
    argvec inputs{};
    argvec options{};
    av_push(&inputs, postlinkout, INPUT_KIND_OTHER_FILE);
    av_push(&options, "-extract=Code", k_opt);
    av_push(&options, "-drop_titles", k_opt);
    fail_unless_zero(hd_run_file_table_tform(&inputs, &options, list), "file-table-tform");
    av_free(&inputs);
    av_free(&options);
    spirv_input = list;
  }
  translate_device_code(spirv_input, spirv_output);
  if (!table) return 0;

  argvec inputs{};
  argvec options{};
  av_push(&inputs, postlinkout, INPUT_KIND_OTHER_FILE);
  av_push(&inputs, spirv_output, INPUT_KIND_OTHER_FILE);
  av_push(&options, "-replace=Code,Code", k_opt);
  const int status = hd_run_file_table_tform(&inputs, &options, image);
  av_free(&inputs);
  av_free(&options);
  return status;
}

void drv_post_link_args(argvec* p) {
  const int32_t split = opt_fsycl_device_code_split;
  if (is_sycl_target()) {
    if (split >= 2 && !is_aot_target()) av_push(p, du_concat("-split=", split_name(split)), k_opt);
    if (opt_fsycl_dead_args_optimization == 1) av_push(p, "-emit-param-info", k_opt);
  } else {
    for (uint32_t i = 0; i < g_openmp_split_targets.count; i++) {
      const char* named = g_openmp_split_targets.items[i];
      if (std::strncmp(named, "all", 3) == 0 || pair_target_applies(named, &g_target)) {
        av_push(p, "-split=kernel", k_opt);
        break;
      }
    }
    av_push(p, "--ompoffload-link-entries", k_opt);
    av_push(p, "--ompoffload-sort-entries", k_opt);
    av_push(p, "--ompoffload-make-globals-static", k_opt);
  }
  if (opt_fopenmp_target_simd == 1) av_push(p, "--ompoffload-explicit-simd", k_opt);
  if (!is_aot_target()) av_push(p, "-spec-const=native", k_opt);
  if (hd_file_table_mode()) {
    av_push(p, "-symbols", k_opt);
    av_push(p, "-emit-exported-symbols", k_opt);
  } else {
    av_push(p, "--ir-output-only", k_opt);
  }
  if (is_sycl_target()) {
    av_push(p, "-split-esimd", k_opt);
    av_push(p, "-lower-esimd", k_opt);
  }
  av_push(p, "-device-globals", k_opt);
  drv_push_post_link_opt_level(p);
}

void drv_push_post_link_opt_level(argvec* list) {
  const char* level = "-O2";
  if (opt_O == OPT_LEVEL_KIND_O0) {
    level = "-O0";
  } else if (opt_O == OPT_LEVEL_KIND_O1) {
    level = "-O1";
  } else if (opt_O == OPT_LEVEL_KIND_O3) {
    level = "-O3";
  }
  av_push(list, level, k_opt);
}

void drv_translator_args(argvec* t) {
  av_push(t, "-spirv-max-version=1.3", k_opt);
  av_push(t, "-spirv-debug-info-version=ocl-100", k_opt);
  av_push(t, "-spirv-allow-extra-diexpressions", k_opt);
  av_push(t, is_sycl_target() ? "-spirv-allow-unknown-intrinsics=llvm.ostvik."
                              : "-spirv-allow-unknown-intrinsics",
          k_opt);
  argvec extensions{};
  for (const char* ext : k_spirv_extensions) {
    if (opt_fopenmp_target_simd == 1 && ext == k_optnone_extension) continue;
    av_push(&extensions, ext, k_opt);
  }
  av_push_comma_joined(t, &extensions, "-spirv-ext=");
  av_free(&extensions);
}

// ---- Wrapping -------------------------------------------------------------------------------

int drv_wrap_device_image(const char* image, const char* saved_output) {
  if (is_sycl_spirv_target() && opt_fsycl_device_code_split >= 2) {
    // A split image is a table of images: wrapped at once, all of them in one object.
    const char* wrapped = hu_temp_file(".bc");
    argvec w{};
    drv_wrapper_device_opts(&w, &g_target);
    av_push(&w, "-batch", k_opt);
    av_push(&w, "-kind=sycl", k_opt);
    av_push(&w, du_concat("-host=", g_host_triple != nullptr ? g_host_triple : ""), k_opt);
    av_push(&w, du_concat("-target=", g_target.arch_name), k_opt);
    av_push(&w, image, INPUT_KIND_OTHER_FILE);
    // A failed wrap leaves the object missing, and the final link says so.
    hd_run_offload_wrapper(&w, wrapped);
    av_free(&w);
    argvec llc_args{};
    if (wrapper_object_is_pic()) av_push(&llc_args, "-relocation-model=pic", k_opt);
    hd_run_llc(wrapped, &llc_args, saved_output);
    av_free(&llc_args);
    av_push(&g_device_wrapper_objects, saved_output, INPUT_KIND_OBJECT);
    return 0;
  }
  offload_wrapper_job job{"openmp", g_target.text, image, {}};
  if (is_sycl_spirv_target()) {
    job.kind = "sycl";
    job.target = g_target.arch_name;
  }
  argvec w{};
  drv_wrapper_device_opts(&w, &g_target);
  for (uint32_t i = 0; i < w.count; ++i) job.options.emplace_back(w.items[i]);
  av_free(&w);
  g_offload_wrapper_jobs.push_back(std::move(job));
  return 0;
}

void drv_run_offload_wrappers() {
  const char* wrapped = hu_temp_file(".bc");
  argvec w{};
  av_push(&w, du_concat("-host=", g_host_triple != nullptr ? g_host_triple : ""), k_opt);
  for (const offload_wrapper_job& job : g_offload_wrapper_jobs) {
    const bool sycl = job.kind == "sycl";
    av_push(&w, du_concat("-kind=", job.kind.c_str()), k_opt);
    av_push(&w, du_concat("-target=", job.target.c_str()), k_opt);
    for (const std::string& option : job.options) av_push(&w, du_strdup(option.c_str()), k_opt);
    if ((sycl && opt_fsycl_device_code_split >= 2) ||
        (!sycl && g_openmp_split_targets.count > 0)) {
      av_push(&w, "-batch", k_opt);
    }
    av_push(&w, du_strdup(job.image.c_str()), INPUT_KIND_OTHER_FILE);
  }
  hd_run_offload_wrapper(&w, wrapped);
  av_free(&w);
  const char* object = hu_temp_file(".o");
  argvec llc_args{};
  if (wrapper_object_is_pic()) av_push(&llc_args, "-relocation-model=pic", k_opt);
  // As for split images: a failed step leaves the object missing for the final link.
  hd_run_llc(wrapped, &llc_args, object);
  av_free(&llc_args);
  av_push(&g_link_inputs, object, INPUT_KIND_OBJECT);
}

void drv_wrapper_device_opts(argvec* w, const target_triple* triple) {
  if (is_aot_target() || triple->sub_arch != TRIPLE_SUB_ARCH_KIND_NONE) return;
  const bool sycl = is_sycl_spirv_target();
  argvec c{};
  drv_device_compile_opts(&c);
  drv_target_opts_for(&c, sycl ? &g_xsycl_backend_opts : &g_xopenmp_backend_opts, triple);
  argvec k{};
  drv_target_opts_for(&k, sycl ? &g_xsycl_linker_opts : &g_xopenmp_linker_opts, triple);
  drv_push_joined_option(w, "-compile-opts=", &c);
  drv_push_joined_option(w, "-link-opts=", &k);
  av_free(&c);
  av_free(&k);
}

void drv_push_joined_option(argvec* w, const char* prefix, const argvec* l) {
  if (l->count == 0) return;
  av_push(w, du_copy(prefix + joined_by_blanks(l)), k_opt);
}

// ---- Options of the device compile ----------------------------------------------------------

void drv_device_compile_opts(argvec* a) {
  argvec o{};
  if (opt_g) av_push(&o, "-g", k_opt);
  if (opt_O == OPT_LEVEL_KIND_O0 && g_opt_level_given) av_push(&o, "-cl-opt-disable", k_opt);
  if (!is_sycl_spirv_target()) {
    if (is_gpu_target()) {
      av_push(&o, "-cl-take-global-address", k_opt);
      argvec backend{};
      drv_target_opts_for(&backend, &g_xopenmp_backend_opts, &g_target);
      if (av_lacks(&backend, "-cl-no-match-sincospi")) av_push(&o, "-cl-match-sincospi", k_opt);
      av_free(&backend);
    }
    if (opt_fopenmp_target_buffers == 2) {
      av_push(&o, "-cl-korva-greater-than-4GB-buffer-required", k_opt);
    }
    if (opt_fopenmp_target_simd == 1 &&
        (g_target.sub_arch == TRIPLE_SUB_ARCH_KIND_NONE || is_gpu_target())) {
      av_push(&o, "-vc-codegen", k_opt);
    }
  }
  if (is_gpu_target() && opt_ftarget_compile_fast) {
    av_push(&o, "-grenvo_opts 'PartitionUnit=1,SubroutineThreshold=50000'", k_opt);
  }
  if (o.count > 0) {
    if (is_gpu_target()) {
      av_push(a, "-options", k_opt);
      av_push(a, du_copy(joined_by_blanks(&o)), k_opt);
    } else if (is_cpu_target()) {
      av_push(a, du_copy("--bo=" + joined_by_blanks(&o)), k_opt);
    } else {
      av_append_all(a, &o);
    }
  }
  av_free(&o);
}

void drv_target_opts_for(argvec* a, const argvec* pairs, const target_triple* triple) {
  for (uint32_t i = 0; i + 1 < pairs->count; i += 2) {
    if (pair_target_applies(pairs->items[i], triple)) av_split_shell_words(a, pairs->items[i + 1]);
  }
}

// ---- Device libraries -----------------------------------------------------------------------

std::vector<const char*> drv_chosen_device_libs() {
  std::vector<const char*> names;
  if (g_offload_targets.count == 0 || !hu_is_spir_target()) return names;
  const bool sycl = is_sycl_target();
  // The math and C-library kinds follow the option's bit set: 1 single, 2 double precision, 4 C.
  const int32_t mask = sycl ? opt_fsycl_device_lib : opt_device_math_lib;
  const auto wanted = [&](device_lib_kind kind) {
    switch (kind) {
      case DEVICE_LIB_KIND_MATH_FP64: return (mask & 2) != 0;
      case DEVICE_LIB_KIND_MATH_FP32: return (mask & 1) != 0;
      case DEVICE_LIB_KIND_LIBC: return (mask & 4) != 0;
      case DEVICE_LIB_KIND_INSTRUMENTATION: return !sycl || opt_fsycl_instrument_device_code == 1;
      case DEVICE_LIB_KIND_FORTRAN_TARGET: return !sycl && opt_i_fortran_target_lib == 1;
      case DEVICE_LIB_KIND_OPENCL_RUNTIME: return !sycl && opt_i_opencl_target_lib != 0;
    }
    return false;
  };
  if (sycl) {
    for (const device_lib& lib : g_sycl_device_libs) {
      if (wanted(lib.kind)) names.push_back(lib.name);
    }
  } else {
    for (const device_lib& lib : g_openmp_device_libs) {
      if (wanted(lib.kind)) names.push_back(lib.name);
    }
  }
  return names;
}

void drv_add_device_libs(argvec* x) {
  for (const char* name : drv_chosen_device_libs()) {
    char* file = du_concat(name, g_obj_suffix);
    drv_add_device_lib(x, file);
    du_free(file);
  }
  if (g_offload_targets.count == 0 || !hu_is_spir_target()) return;
  // The numeric library's device part comes from its archive when the library is linked in whole.
  if (opt_vequan == 0 || !(opt_static || hu_is_windows_target())) return;
  if (g_vequan_lib_dir == nullptr) return;
  char* archive = du_path_join(g_vequan_lib_dir,
                               hu_is_windows_target() ? "vequan_sycl.lib" : "libvequan_sycl.a");
  add_target_part(x, archive, g_lib_suffix, 12);
  du_free(archive);
}

void drv_add_device_lib(argvec* x, const char* file) {
  char* found = drv_find_device_lib(file);
  if (found == nullptr) return;
  add_target_part(x, found, g_obj_suffix, 6);
  du_free(found);
}

char* drv_find_device_lib(const char* name) {
  if (g_bin_dir == nullptr) return nullptr;
  for (const char* below : {"../lib", "../opt/compiler/lib"}) {
    char* dir = du_path_join(g_bin_dir, below);
    char* path = du_path_join(dir, name);
    du_free(dir);
    if (hu_is_readable(path)) return path;
    du_free(path);
  }
  return nullptr;
}

void drv_move_matching_items(argvec* s, argvec* d) {
  const argvec& tables = g_static_lib_file_tables;
  move_items(s, d, [&](std::string_view item) {
    for (uint32_t i = 0; i < tables.count; i++) {
      if (item.find(tables.items[i]) != std::string_view::npos) return true;
    }
    return false;
  });
}

void drv_move_device_lib_items(argvec* s, argvec* d) {
  move_items(s, d, [](std::string_view item) {
    const auto names = [&](const auto& table) {
      for (const device_lib& lib : table) {
        const std::string_view name = lib.name;
        if (name.find("spirvdevicertl") != std::string_view::npos ||
            name.find("libfortran-target") != std::string_view::npos) {
          continue;
        }
        if (item.find(name) != std::string_view::npos) return true;
      }
      return false;
    };
    return names(g_openmp_device_libs) || names(g_sycl_device_libs);
  });
}

// ---- The host-dependence link ---------------------------------------------------------------

int drv_link_for_host_deps(const char* output) {
  char* saved_o = opt_o;
  const argvec saved_inputs = g_link_inputs;
  const argvec saved_linker = g_linker_list;
  g_link_inputs = argvec{};
  g_linker_list = argvec{};
  // The host side: every host part of the pass's bundles, then the inputs that are not device
  // files of the pass.
  for (uint32_t i = 1; i < g_host_bundle_pairs.count; i += 2) av_push_from(&g_link_inputs, &g_host_bundle_pairs, i);
  for (uint32_t i = 0; i < saved_inputs.count; i++) {
    if (av_item_flag(&saved_inputs, i) != ITEM_FLAG_KIND_DRIVER_MADE)
      av_push_from(&g_link_inputs, &saved_inputs, i);
  }
  // The host side needs the static libraries whose dependencies are gathered: one named only by
  // "-foffload-static-lib=" is not among the pass's inputs.
  for (uint32_t i = 0; i < opt_foffload_static_lib.count; i++) {
    if (av_lacks(&g_link_inputs, opt_foffload_static_lib.items[i]))
      av_push_from(&g_link_inputs, &opt_foffload_static_lib, i);
  }
  // The pass's own output option names the program, not this link's output.
  for (uint32_t i = 0; i < saved_linker.count; i++) {
    const char* item = saved_linker.items[i];
    const char* rest = (*item == '-' || *item == '/') ? item + 1 : item;
    if (strncasecmp(rest, "out:", 4) == 0 || strncasecmp(rest, "out=", 4) == 0) continue;
    av_push_from(&g_linker_list, &saved_linker, i);
  }
  opt_o = du_strdup(output);
  const int status = drv_run_link_step();
  opt_run_dunselvik(status);
  av_free(&g_link_inputs);
  av_free(&g_linker_list);
  g_link_inputs = saved_inputs;
  g_linker_list = saved_linker;
  opt_o = saved_o;
  return status;
}
