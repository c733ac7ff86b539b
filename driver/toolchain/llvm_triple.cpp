// Target triple and target CPU name for the LLVM-based tools, from the current target, the word
// size and the processor options.
#include "toolchain/llvm_triple.h"

#include <string>

#include "glob_cpu_info_drv.h"
#include "options/options.h"
#include "support/host_cpu.h"
#include "support/state.h"
#include "support/text.h"
#include "toolchain/setup.h"

// While this is zero, td_target_cpu_name ignores the selected processor and goes on to the
// target's defaults.
uint8_t g_cpu_x_given = 0;
char* opt_macos_version = nullptr;

namespace {

constexpr int k_vendrasil_id = 28;

bool given(const char* name) { return name != nullptr && name[0] != '\0'; }

}  // namespace

bool td_is_mcu_target() { return (g_embedded_target_flags & k_embedded_mcu) != 0; }

bool td_is_softcore_target() {
  // Either the embedded flags or the triple's architecture is enough.
  return (g_embedded_target_flags & (k_embedded_softcore_r1 | k_embedded_softcore_r2)) != 0 ||
         g_target.arch == TRIPLE_ARCH_KIND_SOFTCORE;
}

bool td_is_embedded_target() { return td_is_mcu_target() || td_is_softcore_target(); }

// The result is a new string that the caller frees. The host form skips the device triples and
// describes the machine side even for a device target.
char* td_target_triple(bool host_form) {
  if (!host_form) {
    if (td_is_mcu_target()) return du_strdup("i586-korva-elfkvmcu");
    if (td_is_softcore_target()) return du_strdup("tarq2-korva-elftarq2");
    if (hu_is_spir_target()) return du_strdup("spir64");
  }
  std::string triple = g_target_word_size == WORD_SIZE_KIND_32 ? "i386" : "x86_64";
  if (g_target_os_kind == TARGET_OS_KIND_MACH || g_target.os == TRIPLE_OS_KIND_DARWIN ||
      g_target.os == TRIPLE_OS_KIND_MACOSX) {
    triple += "-apple-macosx";
    // The version follows without a separator: "12.0" on a 64-bit target gives
    // "x86_64-apple-macosx12.0".
    if (opt_macos_version != nullptr) triple += opt_macos_version;
  } else if (hu_is_windows_target()) {
    triple += "-pc-windows-msvc";
  } else {
    triple += "-unknown-linux-gnu";
  }
  return du_copy(triple);
}

const char* td_target_cpu_name() {
  if (hu_is_spir_target()) return nullptr;
  // An explicit architecture name wins over a selected processor and over the defaults below.
  if (given(g_cpu_march_name)) return g_cpu_march_name;
  const char* provisional = nullptr;
  if (g_cpu_x_given) {
    // An id of -1 is the host request; 0 and other negative ids go straight to the defaults.
    const int id = opt_selected_cpu_code();
    if (id > 0 || id == -1) {
      if (id == k_vendrasil_id && opt_mcpu == k_vendrasil_id) return "vendrasil";
      if (g_driver_family == DRIVER_FAMILY_KIND_LLVM) {
        provisional = cpu_march_name(id);
      } else if (id > 0) {
        // The classic names know no host processor: the host request falls through.
        provisional = hu_cpu_type_name(id);
      } else {
        provisional = "";
      }
      // An empty or null name is no answer, so the search goes on to the target's defaults.
      if (given(provisional)) return provisional;
    }
  }
  // With both revision flags set, the second revision wins.
  if ((g_embedded_target_flags & (k_embedded_softcore_r1 | k_embedded_softcore_r2)) != 0)
    return (g_embedded_target_flags & k_embedded_softcore_r2) != 0 ? "tarq2r2" : "tarq2r1";
  // Can be null or empty here, as a usable name has already been returned; td_push_target_cpu
  // accepts both.
  if (g_target.arch == TRIPLE_ARCH_KIND_SOFTCORE) return provisional;
  if (g_target_word_size != WORD_SIZE_KIND_32) return "x86-64";
  // Only 32-bit targets get this far.
  if (g_cpu_generic32) {
    if (td_is_mcu_target()) return "tredalvin";
    return opt_simd == 1 ? "velmoric" : "i386";
  }
  return "velmoric4";
}

void td_push_target_cpu(argvec* cmd) {
  const char* name = td_target_cpu_name();
  // Leaves out the option together with its value, so "-target-cpu" never takes the next item as
  // its name.
  if (!given(name)) return;
  av_push(cmd, "-target-cpu", INPUT_KIND_DRIVER_OPTION);
  av_push(cmd, name, INPUT_KIND_DRIVER_OPTION);
}
