// Host preprocessing: the host GNU preprocessor's command over one source, and its run.
#include "commands/host_preprocess.h"

#include <cstring>

#include "commands/fragments.h"
#include "options/options.h"
#include "options/passthrough.h"
#include "support/run.h"
#include "support/state.h"
#include "support/text.h"
#include "toolchain/host_setup.h"
#include "toolchain/host_tools.h"
#include "toolchain/output_names.h"
#include "toolchain/probes.h"
#include "toolchain/setup.h"
#include "toolchain/setup_after_options.h"

namespace {

bool contains(const char* text, const char* part) { return std::strstr(text, part) != nullptr; }

bool preprocesses_assembly(input_kind kind) {
  return kind == INPUT_KIND_ASM_CPP || kind == INPUT_KIND_STDIN_ASM_CPP;
}

}  // namespace

int hd_host_preprocess(const char* input, input_kind kind, int word_size, int data_model) {
  const char* program = g_default_cpp_path != nullptr ? g_default_cpp_path
                        : g_default_cpp != nullptr    ? g_default_cpp
                                                      : "cpp";
  // A gcc, g++ or clang driver preprocesses only with "-E"; cpp needs no switch for it.
  const bool compiler_driver =
      contains(program, "gcc") || contains(program, "g++") || contains(program, "clang");
  // Installed under a GNU compiler's name, the driver leaves preprocessing to its front end.
  if (g_program_name != nullptr && (g_program_name[0] == 'g' || g_program_name[0] == 'G')) {
    return 0;
  }

  argvec cmd{};
  av_push(&cmd, program, INPUT_KIND_ARG);
  drv_push_std_macros(&cmd);
  av_append_all(&cmd, &opt_D);
  drv_push_include_dirs(&cmd, 0);
  hd_keep_preprocessor_options(&cmd);

  if (g_target_os_kind == TARGET_OS_KIND_VXWORKS && opt_mrtp) av_push_option(&cmd, "-mrtp");
  av_push_option(&cmd, hu_gcc_arch_option(word_size, data_model));
  if (compiler_driver) av_push_option(&cmd, "-E");
  if (opt_undef) av_push_option(&cmd, "-undef");
  drv_push_include_files(&cmd, "-include", true);
  if (opt_traditional) av_push_option(&cmd, "-traditional");
  if (opt_nostdinc) av_push_option(&cmd, "-nostdinc");
  if (opt_nostdincxx) av_push_option(&cmd, "-nostdinc++");
  if (preprocesses_assembly(kind)) av_push_option(&cmd, "-xassembler-with-cpp");

  // A dependency run names its rule after the output; that name is then no output file.
  bool output_named_rule = false;
  if (g_last_phase == PHASE_KIND_DEPENDENCIES) {
    av_push_option(&cmd, opt_MM ? "-MM" : "-M");
    if (opt_o != nullptr) {
      drv_push_option_value(&cmd, "-MQ", opt_o);
    } else if (g_phase_output_name != nullptr) {
      drv_push_option_value(&cmd, "-MQ", g_phase_output_name);
      output_named_rule = true;
    }
  } else if (g_last_phase == PHASE_KIND_PREPROCESS_FILE || opt_EP ||
             (!opt_MD && !preprocesses_assembly(kind))) {
    av_push_option(&cmd, "-P");
  }
  // The output the front end would write: "-P" without "-o" names "<base>.i" too.
  if (!output_named_rule && g_last_phase != PHASE_KIND_ASSEMBLY &&
      g_last_phase != PHASE_KIND_OBJECT) {
    drv_push_option_value(&cmd, "-o", drv_preprocess_output_name(input, kind));
  }
  if (opt_MD) {
    av_push_option(&cmd, "-MD");
    hd_push_dependency_file(&cmd, input);
  }
  drv_push_option_value(&cmd, "-MF", opt_MF);
  if (opt_MG) av_push_option(&cmd, "-MG");
  drv_push_list_option(&cmd, &opt_imacros, "-imacros", true);
  av_append_all(&cmd, &g_tool_options_cpp);
  if (av_is_stdin_kind(kind)) {
    av_push_option(&cmd, "-");
  } else {
    av_push(&cmd, input, kind);
  }

  const int status = hu_run_tool_wait(program, &cmd, nullptr, nullptr, RUN_FLAG_ARGFILE_NONE);
  av_free(&cmd);
  return status;
}
