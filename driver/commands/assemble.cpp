// The assemble steps: GNU as, the integrated assembler ("-cc1as") and the Windows target's macro
// assembler, and the installation of the one the pass chose. They are command builders and use the shared command
// fragments, so they sit above the target description, which only records the choice.
#include "commands/assemble.h"

#include <string>
#include <string_view>

#include "commands/fragments.h"
#include "options/options.h"
#include "options/passthrough.h"
#include "options/target_settings.h"
#include "support/argvects.h"
#include "support/run.h"
#include "support/text.h"
#include "toolchain/assembler_choice.h"
#include "toolchain/host_setup.h"
#include "toolchain/llvm_triple.h"
#include "toolchain/probes.h"
#include "toolchain/setup.h"

uint8_t g_asm_from_stdin = 0;

namespace {

constexpr input_kind k_opt = INPUT_KIND_DRIVER_OPTION;
// The first processor code whose code path prefers VEX encodings of the SSE instructions.
constexpr int k_sse2avx_cpu_code = 23;

// Runs the command with its first item as the program and frees the vector.
int run_and_free(argvec* cmd) {
  const int status = hu_run_tool_wait(cmd->items[0], cmd, nullptr, nullptr, RUN_FLAG_ARGFILE_NONE);
  av_free(cmd);
  return status;
}

// "-msse2avx" when asked for, or when not given for a processor whose code path wants VEX
// encodings and a linker recent enough to come with an assembler that knows the switch. A linker
// whose version is unknown counts as older: the version compare answers "equal" for it.
bool wants_sse2avx() {
  // The linker's version is looked up (once per pass) whether or not the option decides.
  const char* ld_version = hu_ld_version(g_linker_tool);
  if (opt_msse2avx != 255) return opt_msse2avx == 1;
  return opt_selected_cpu_code() >= k_sse2avx_cpu_code && ld_version != nullptr &&
         hu_version_compare(ld_version, "2.19") >= 0;
}

// The DWARF version that "-gdwarf-N" or "--gdwarf-N" asks for (2 to 5); 0 for any other item.
int asm_dwarf_version(std::string_view item) {
  if (item.starts_with("--")) item.remove_prefix(1);
  if (item.size() != 9 || !item.starts_with("-gdwarf-")) return 0;
  return item[8] >= '2' && item[8] <= '5' ? item[8] - '0' : 0;
}

// "-compress-debug-sections" or "--compress-debug-sections", alone or with its "=" value.
bool is_compression_request(std::string_view item) {
  if (item.starts_with("--")) item.remove_prefix(1);
  constexpr std::string_view k_compress = "-compress-debug-sections";
  return item.starts_with(k_compress) &&
         (item.size() == k_compress.size() || item[k_compress.size()] == '=');
}

}  // namespace

void td_push_integrated_asm_options(argvec* cmd, argvec* ignored) {
  const argvec& items = g_tool_options_asm;
  // Each of these is one switch however often it is given; the last of its items decides.
  bool noexecstack = false;
  bool relax_relocations = false;
  for (uint32_t i = 0; i < items.count; ++i) {
    const std::string_view item = items.items[i];
    if (item == "--noexecstack") {
      noexecstack = true;
    } else if (item == "-mrelax-relocations=yes" || item == "--mrelax-relocations=yes") {
      relax_relocations = true;
    } else if (item == "-mrelax-relocations=no" || item == "--mrelax-relocations=no") {
      relax_relocations = false;
    } else if (item == "-L") {
      av_push(cmd, "-msave-temp-labels", k_opt);
    } else if (item == "--fatal-warnings") {
      av_push(cmd, "-massembler-fatal-warnings", k_opt);
    } else if (item == "--no-warn" || item == "-W") {
      av_push(cmd, "-massembler-no-warn", k_opt);
    } else if (item == "-I" && i + 1 < items.count) {
      // "-Wa,-I,dir": the directory is the next item.
      av_push_from(cmd, &items, i);
      av_push_from(cmd, &items, ++i);
    } else if (item.starts_with("-I") && item.size() > 2) {
      av_push_from(cmd, &items, i);
    } else if (is_compression_request(item)) {
      av_push_from(cmd, &items, i);
    } else if (item == "-g" || item == "--gen-debug") {
      av_push(cmd, "-debug-info-kind=constructor", k_opt);
    } else if (const int version = asm_dwarf_version(item)) {
      av_push(cmd, "-debug-info-kind=constructor", k_opt);
      drv_push_joined(cmd, "-dwarf-version=", std::to_string(version).c_str());
    } else if (ignored != nullptr) {
      av_push_from(ignored, &items, i);
    }
  }
  if (relax_relocations) av_push(cmd, "--mrelax-relocations", k_opt);
  if (noexecstack) av_push(cmd, "-mnoexecstack", k_opt);
}

int td_assemble_gnu_as(const char*, const char* asm_file, const char* obj) {
  argvec cmd{};
  av_push(&cmd, g_assembler_tool, INPUT_KIND_ARG);
  if (g_tool_help) {
    av_push(&cmd, "-V", k_opt);
    av_push(&cmd, "--help", k_opt);
  }
  if (opt_g && !opt_use_asm) av_push(&cmd, "-g", k_opt);
  av_split_option_words(&cmd, g_asm_flags);
  av_push(&cmd, "-o", k_opt);
  av_push(&cmd, obj, INPUT_KIND_OBJECT);
  if (td_is_softcore_target()) {
    av_push(&cmd, (g_embedded_target_flags & k_embedded_softcore_r2) != 0 ? "-march=r2" : "-march=r1", k_opt);
  } else if (g_target_word_size == WORD_SIZE_KIND_32) {
    av_push(&cmd, "-32", k_opt);
  } else if (g_target_word_size == WORD_SIZE_KIND_64) {
    av_push(&cmd, g_data_model == DATA_MODEL_KIND_X32 ? "--x32" : "--64", k_opt);
  }
  if (wants_sse2avx()) av_push(&cmd, "-msse2avx", k_opt);
  if (td_is_mcu_target()) av_push(&cmd, opt_mmcu_387 ? "-march=kvmcu+387" : "-march=kvmcu", k_opt);
  av_append_all(&cmd, &g_tool_options_asm);
  if (!g_asm_from_stdin) av_push(&cmd, asm_file, INPUT_KIND_ASM);
  return run_and_free(&cmd);
}

int td_assemble_integrated(const char* source, const char* asm_file, const char* obj) {
  argvec cmd{};
  av_push(&cmd, g_frontend_tool, INPUT_KIND_ARG);
  av_push(&cmd, "-cc1as", k_opt);
  av_push(&cmd, "-triple", k_opt);
  av_push(&cmd, td_target_triple(false), k_opt);
  av_push(&cmd, "-filetype", k_opt);
  av_push(&cmd, "obj", k_opt);
  drv_push_mllvm_opt_groups(&cmd, source, true);
  drv_push_option_value(&cmd, "-main-file-name", source);
  td_push_target_cpu(&cmd);
  if (const char* version = drv_dwarf_version_text(opt_gdwarf)) drv_push_joined(&cmd, "-dwarf-version=", version);
  drv_push_relocation_model(&cmd);
  td_push_integrated_asm_options(&cmd, nullptr);
  av_push(&cmd, "-o", k_opt);
  av_push(&cmd, obj, INPUT_KIND_OTHER_FILE);
  if (!g_asm_from_stdin) av_push(&cmd, asm_file, INPUT_KIND_ASM);
  return run_and_free(&cmd);
}

int td_assemble_masm(const char*, const char* asm_file, const char* obj) {
  argvec cmd{};
  av_push(&cmd, g_assembler_tool, INPUT_KIND_ARG);
  av_split_option_words(&cmd, g_asm_flags);
  drv_push_joined(&cmd, "/Fo", obj);
  av_append_all(&cmd, &g_tool_options_asm);
  // The macro assembler has no standard-input form: the file is always named.
  av_push(&cmd, asm_file, INPUT_KIND_ASM);
  return run_and_free(&cmd);
}

void td_install_assembler() {
  switch (g_assembler_choice) {
    case ASSEMBLER_KIND_GNU:
      g_post_compile_step = td_assemble_gnu_as;
      return;
    case ASSEMBLER_KIND_INTEGRATED:
      g_post_compile_step = td_assemble_integrated;
      return;
    case ASSEMBLER_KIND_TARGET:
      g_post_compile_step = g_target_kind == TARGET_KIND_WINDOWS ? td_assemble_masm : td_assemble_gnu_as;
      return;
  }
}
