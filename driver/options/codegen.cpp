// Code-generation option handlers: processor selection for automatic dispatch and tuning,
// prefetching, position independence, alignment, unrolling, the assembler dialect, word size and
// linker emulation, the freestanding modes and the run-time libraries left out of the link.
#include "options/codegen.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string>

#include "glob_cpu_info_drv.h"
#include "options/cpu.h"
#include "options/inputs.h"
#include "options/options.h"
#include "options/target_settings.h"
#include "support/host_cpu.h"
#include "support/state.h"
#include "support/text.h"

namespace {

// Turns code-generation options into the settings that later steps read. A handler takes the value
// text and the index of its table row; the row gives the name for messages and a code, so one
// handler can serve several spellings or on/off forms. Common parsing is left to opt_h_int and
// opt_h_choice, after which a handler may adjust related settings that have to agree. The handlers
// count on du_cmdline_error not returning: the code after such a call uses the value as checked.
int32_t row_code(int row) { return static_cast<int32_t>(opt_row_of(row).param); }

bool has_text(const char* value) { return value != nullptr && value[0] != '\0'; }

// Processor codes of the processor tables (1..k_cpu_max_processor_id are its rows).
constexpr int k_cpu_code_old_velmoric = 2;
constexpr int k_cpu_code_velmoric3 = 6;
constexpr int k_cpu_code_velmoric4 = 7;
constexpr int k_cpu_code_felmarik = 35;

// The old processor option's code for the processor that code 2 names.
constexpr int32_t k_m386_for_old_velmoric = 4;

// The bare name "felmarik" still selects the client row but is on its way out.
option_handler_status note_felmarik(int code, const char* item, const char* option) {
  // Only the bare name, in any letter case, gets the remark; another spelling that leads to the
  // same code passes silently.
  if (code != k_cpu_code_felmarik || hu_strcasecmp(item, "felmarik") != 0) return OPTION_HANDLER_STATUS_OK;
  du_cmdline_remark(msg_id::deprecated_arg_for_option_1, item, "-", option);
  return OPTION_HANDLER_STATUS_REMARK_GIVEN;
}

}  // namespace

// Drops the list left by an earlier option, then checks and adds the new items one at a time. An
// unsupported processor is skipped with a warning and the rest of the list still counts, whereas
// an unknown name is an error.
option_handler_status opt_h_mauto_arch(const char* value, int row) {
  const option_row& r = opt_row_of(row);
  g_ax_as_mauto_arch = 1;
  av_free(&g_cpu_ax_list);
  opt_advanced_optim = 0;
  // Any word size other than the 32-bit one counts as 64-bit, and it is read once for the whole
  // list, so it has to be known before this handler runs.
  const bool bits64 = g_target_word_size != WORD_SIZE_KIND_32;
  // Only an earlier option is overridden, and once: the items of one list add up.
  const std::string earlier = opt_ax_spelling != nullptr ? opt_ax_spelling : "";
  option_handler_status status = OPTION_HANDLER_STATUS_OK;
  argvec items;
  av_init(&items);
  opt_split_list(&items, ',', value, false);
  for (uint32_t i = 0; i < items.count; ++i) {
    const char* item = items.items[i];
    const int code = opt_cpu_code(item);
    bool supported = true;
    // These two are accepted for 32-bit targets only, where they also switch SIMD off.
    if (code == CPU_ID_KV32 || code == k_cpu_code_velmoric3) {
      supported = !bits64;
      if (supported) {
        g_cpu_generic32 = 1;
        opt_simd = 0;
      }
    } else if (code == k_cpu_code_velmoric4) {
      // Refused only for a 64-bit target in the LLVM family; the classic family takes it for both
      // word sizes.
      supported = !(bits64 && opt_llvm_family());
    } else if (code >= 1 && code <= k_cpu_max_processor_id) {
      // Taking the maximum keeps a warning from an earlier item when this one is fine; it relies
      // on the status values rising with severity.
      status = std::max(status, note_felmarik(code, item, r.name));
    } else if (code != CPU_ID_HOST) {
      du_cmdline_error(msg_id::unknown_argument_for_option, item, "-", r.name);
    }
    if (supported) {
      opt_set_code_path_cpu(item, true);
      // With several items, the last supported one with a positive code decides the tuning.
      if (opt_llvm_family() && code > 0) g_cpu_tune_id = code;
    } else {
      du_cmdline_warning(msg_id::arch_option_not_supported, "-", r.name, " ", item);
      status = OPTION_HANDLER_STATUS_WARNING_GIVEN;
    }
    // Tests the spelling saved before the loop, because opt_ax_spelling is rewritten for each item
    // and would make the items of one list seem to override each other.
    if (i == 0 && !earlier.empty()) {
      du_cmdline_warning(msg_id::overriding_option1_with_option2arg3, "-", earlier.c_str(), "-", r.name, value);
      status = OPTION_HANDLER_STATUS_WARNING_GIVEN;
    }
    // Ends up as the option name with the last item alone, even if that item was not supported; a
    // later option's override warning shows this text.
    opt_ax_spelling = du_strdup((std::string(r.name) + item).c_str());
  }
  av_free(&items);
  return status;
}

option_handler_status opt_h_mcpu(const char* value, int row) {
  const option_row& r = opt_row_of(row);
  std::string spelling = r.name;
  if (g_option_separator != 0) spelling += g_option_separator;
  const char* v = value != nullptr ? value : "";
  int code = opt_cpu_code(v);
  // The host is turned into a table code before the range check and the comparison with the
  // earlier choice, so those two see an ordinary processor code.
  if (code == CPU_ID_HOST) code = opt_llvm_family() ? 1 : opt_host_cpu_id(hd_host_isa_level(0));
  option_handler_status status = note_felmarik(code, v, r.name);
  if (code == k_cpu_code_old_velmoric) opt_m386 = k_m386_for_old_velmoric;
  if (code < 1 || code > k_cpu_max_processor_id)
    du_cmdline_error(msg_id::unknown_argument_for_option, v, "-", r.name);
  // Codes are compared, not spellings, so naming the same processor twice in different ways gives
  // no warning.
  if (opt_mcpu_spelling != nullptr && opt_mcpu != code) {
    du_cmdline_warning(msg_id::overriding_option1_with_option2arg3, "-", opt_mcpu_spelling, "-", spelling.c_str(), v);
    status = OPTION_HANDLER_STATUS_WARNING_GIVEN;
  }
  opt_mcpu = code;
  opt_mcpu_spelling = du_strdup((spelling + v).c_str());
  return status;
}

// Clears the on/off setting whatever the number is, so a value from an earlier option does not
// stand beside the new one.
option_handler_status opt_h_opt_jump_tables(const char* value, int row) {
  opt_fjump_tables = 0;
  return opt_h_int(value, row);
}

// Both return 0: the option is dropped, the warning is all that remains of it.
option_handler_status opt_h_arg_not_supported(const char* value, int row) {
  const option_row& r = opt_row_of(row);
  if (has_text(value))
    du_cmdline_warning(msg_id::arg_not_supported_for_option, value, "-", r.name);
  else
    du_cmdline_warning(msg_id::ignoring_option1_argument_required, "-", r.name);
  return OPTION_HANDLER_STATUS_OK;
}

option_handler_status opt_h_arg_required(const char*, int row) {
  du_cmdline_warning(msg_id::ignoring_option1_argument_required, "-", opt_row_of(row).name);
  return OPTION_HANDLER_STATUS_OK;
}

// In the LLVM family "on" means level 2 and "off" level 0. The classic family stores -1 for both,
// so there only opt_prefetch tells them apart.
option_handler_status opt_h_opt_prefetch(const char*, int row) {
  const bool on = row_code(row) != 0;
  opt_prefetch = on ? 1 : 0;
  // The classic family leaves the level to option finalisation, which knows the processor.
  if (!opt_llvm_family())
    opt_opt_prefetch = -1;
  else
    opt_opt_prefetch = on ? 2 : 0;
  return OPTION_HANDLER_STATUS_OK;
}

option_handler_status opt_h_opt_prefetch_level(const char* value, int row) {
  const option_handler_status status = opt_h_int(value, row);
  // Neither of the values that opt_h_opt_prefetch writes, so an explicit level is not taken for a
  // plain on/off choice.
  opt_prefetch = 255;
  return status;
}

// With "64,16" both distances are stored; with "64" only the first is, and
// opt_prefetch_distance_const keeps its value. An empty list changes nothing.
option_handler_status opt_h_opt_prefetch_distance(const char* value, int row) {
  const char* name = opt_row_of(row).name;
  argvec items;
  av_init(&items);
  opt_split_list(&items, ',', value, false);
  // Must come before the loop, since distances has room for two numbers.
  if (items.count >= 3) du_cmdline_error(msg_id::invalid_argument_for_option1, "-", name);
  int32_t distances[2] = {0, 0};
  for (uint32_t i = 0; i < items.count; ++i) {
    const char* item = items.items[i];
    // Refuses a sign or a leading space, which strtoul would accept.
    if (std::isdigit(static_cast<unsigned char>(item[0])) == 0)
      du_cmdline_error(msg_id::integer_value_required, "-", name);
    // Read as the back end reads it: base prefixes allowed, kept to 32 bits.
    distances[i] = static_cast<int32_t>(static_cast<uint32_t>(std::strtoul(item, nullptr, 0)));
    // A minus sign cannot get this far, so a negative number comes from the cut to 32 bits:
    // 4294967295 turns into -1.
    if (distances[i] < 0) du_cmdline_error(msg_id::negative_value_str1_for_option2, item, "-", name);
  }
  if (items.count >= 1) opt_opt_prefetch_distance = distances[0];
  if (items.count == 2) {
    // A first distance of 0 lifts the order rule: "0,16" passes, "16,16" passes and "16,32" is an
    // error.
    if (distances[0] != 0 && distances[1] > distances[0])
      du_cmdline_error(msg_id::arg2_should_be_less_than_arg1, "-", name);
    opt_prefetch_distance_const = distances[1];
  }
  av_free(&items);
  return OPTION_HANDLER_STATUS_OK;
}

option_handler_status opt_h_mx32(const char* value, int row) {
  opt_h_choice(value, row);
  // This is the model for which opt_push_data_model_switches adds its three ILP32 switches.
  g_data_model = DATA_MODEL_KIND_X32;
  return OPTION_HANDLER_STATUS_OK;
}

option_handler_status opt_h_m_emulation(const char* value, int row) {
  // The emulation goes to the link as it was given, so the link leaves out its own.
  av_push(&g_link_inputs, "-m", INPUT_KIND_DRIVER_OPTION);
  // Has to follow "-m" directly, as the two items form one linker option. The copy keeps the entry
  // independent of how long value lives.
  av_push(&g_link_inputs, du_strdup(value != nullptr ? value : ""), INPUT_KIND_DRIVER_OPTION);
  g_linker_emulation_given = 1;
  opt_h_choice(value, row);
  return OPTION_HANDLER_STATUS_OK;
}

option_handler_status opt_h_m_emulation_x32(const char* value, int row) {
  opt_h_m_emulation(value, row);
  g_data_model = DATA_MODEL_KIND_X32;
  return OPTION_HANDLER_STATUS_OK;
}

option_handler_status opt_h_ffreestanding(const char*, int row) {
  const bool freestanding = row_code(row) != 0;
  opt_ffreestanding = freestanding ? 1 : 0;
  // Built-ins are always the opposite of freestanding, so the off form turns them on even if an
  // earlier option had turned them off.
  opt_fbuiltin = freestanding ? 0 : 1;
  return OPTION_HANDLER_STATUS_OK;
}

option_handler_status opt_h_korva_freestanding(const char*, int row) {
  opt_korva_freestanding = row_code(row) != 0 ? 1 : 0;
  // The plain form drops a level given earlier; a level given later switches the mode on again
  // through opt_h_korva_freestanding_level.
  opt_korva_freestanding_level = 0;
  return OPTION_HANDLER_STATUS_OK;
}

option_handler_status opt_h_korva_freestanding_level(const char* value, int row) {
  const option_handler_status status = opt_h_int(value, row);
  opt_korva_freestanding = 1;
  return status;
}

option_handler_status opt_h_mcrc32(const char*, int row) {
  const option_row& r = opt_row_of(row);
  const int32_t code = row_code(row);
  if (opt_llvm_family() && code == 5 && std::strstr(r.name, "fsgsbase") != nullptr) {
    // The prefix of the name gives the direction: a row starting with "mno-" takes the feature
    // away, another adds it.
    opt_set_feature(&opt_m, "fsgsbase", std::strncmp(r.name, "mno-", 4) != 0);
    return OPTION_HANDLER_STATUS_OK;
  }
  // Codes other than 3 and 4 share the last suggestion, including code 5 in the classic family.
  const char* suggestion = code == 3 ? "march=vurni7" : code == 4 ? "march=vurni7-avx" : "march=vurn-avx-i";
  du_cmdline_warning(msg_id::option_ignored_use_option, "-", r.name, "-", suggestion);
  return OPTION_HANDLER_STATUS_WARNING_GIVEN;
}

// Writes both request settings on every call, so the last option wins and nothing of an earlier
// one remains. Codes 2 and 3 set the same requests, as do 4 and 5; the difference within a pair is
// kept only by the stored choice.
option_handler_status opt_h_fpic(const char* value, int row) {
  opt_store_choice_quiet(value, row);
  switch (row_code(row)) {
    case 2:
    case 3:
      opt_pic_requested = 1;
      opt_pie_requested = 255;
      break;
    case 4:
    case 5:
      opt_pie_requested = 1;
      opt_pic_requested = 255;
      break;
    default:
      opt_pic_requested = 0;
      opt_pie_requested = 0;
      break;
  }
  return OPTION_HANDLER_STATUS_OK;
}

option_handler_status opt_h_falign_functions(const char* value, int row) {
  constexpr int32_t k_max_alignment = 4096;
  const option_handler_status status = opt_h_int(value, row);
  int32_t* alignment = static_cast<int32_t*>(opt_row_of(row).primary_var);
  const int32_t n = *alignment;
  // A power of two has a single bit set, so n & (n - 1) is 0 for 16, which stays. For 20 it is 20
  // & 19 = 16, so 20 is rounded up to 32. Zero and negative numbers stay as opt_h_int stored them.
  if (n > 0 && (n & (n - 1)) != 0) {
    // Keeps the rounding below within 4096, so the shift cannot overflow: 3000 becomes 4096, while
    // 5000 is refused.
    if (n >= k_max_alignment)
      du_cmdline_error(msg_id::invalid_argument_for_option1, "-", opt_row_of(row).name);
    int32_t rounded = 1;
    while (rounded < n) rounded <<= 1;
    *alignment = rounded;
  }
  return status;
}

option_handler_status opt_h_unroll(const char* value, int row) {
  const option_row& r = opt_row_of(row);
  const bool off = std::strcmp(r.name, "fno-unroll-loops") == 0;
  // "funroll-loops-" is the off form too: it must not fall through to the default count.
  const bool dash_off = std::strcmp(r.name, "funroll-loops-") == 0;
  const bool unroll_row = std::strcmp(r.name, "unroll") == 0;
  const bool given = has_text(value);
  // An off form without a value is handled as a count of 0.
  if ((off || dash_off) && !given) return opt_h_int("0", row);
  if (!off && (!opt_llvm_family() || unroll_row || !given)) return opt_h_int_signed(value, row);
  // What remains is a value where none is taken: on "fno-unroll-loops" in either family, or in the
  // LLVM family on a row other than "unroll". The value has text on both paths, so it can be
  // appended.
  std::string written = r.name;
  if (g_option_separator != 0) written += g_option_separator;
  written += value;
  du_cmdline_error(msg_id::ignoring_unknown_option1, "-", written.c_str());
}

option_handler_status opt_h_masm(const char* value, int row) {
  constexpr int32_t k_asm_target_gas = 3;
  constexpr int32_t k_asm_target_gas_korva = 4;
  const option_handler_status status = opt_h_choice(value, row);
  // The assembler target follows the dialect only in the classic family and only if the choice was
  // stored without a remark or warning.
  if (!opt_llvm_family() && status == OPTION_HANDLER_STATUS_OK)
    opt_asm_target = row_code(row) == 1 ? k_asm_target_gas : k_asm_target_gas_korva;
  return status;
}

// The LLVM family turns the row code into a byte count: 1 gives 4, and codes other than 1 and 2
// give 16. Code 2 only warns and leaves the alignment as it was.
option_handler_status opt_h_falign_stack(const char* value, int row) {
  if (!opt_llvm_family()) return opt_h_choice(value, row);
  switch (row_code(row)) {
    case 1:
      opt_mstack_alignment = 4;
      return OPTION_HANDLER_STATUS_OK;
    case 2:
      du_cmdline_warning(msg_id::arg_not_supported_for_option, value != nullptr ? value : "", "-",
                         opt_row_of(row).name);
      return OPTION_HANDLER_STATUS_WARNING_GIVEN;
    default:
      opt_mstack_alignment = 16;
      return OPTION_HANDLER_STATUS_OK;
  }
}

option_handler_status opt_h_mstackrealign(const char* value, int row) {
  if (!opt_llvm_family()) return opt_h_choice(value, row);
  // The LLVM family ignores the value and the row, so each use switches realignment on.
  opt_mstackrealign = 1;
  return OPTION_HANDLER_STATUS_OK;
}

option_handler_status opt_h_fextend_arguments(const char* value, int row) { return opt_h_choice(value, row); }

option_handler_status opt_h_no_korva_lib(const char* value, int row) {
  // The position of a name gives its bit (no_korva_lib_kind): 1 << (position - 1); "libm" cannot
  // be left out.
  static const char* const k_libraries[] = {"", "libkvrc", "libkvmf", "libtesvar", "libkvrng", "libkvpgo", "libm"};
  constexpr int k_last_excludable = 5;
  if (!has_text(value)) {
    opt_no_korva_lib = NO_KORVA_LIB_KIND_ALL;
    return OPTION_HANDLER_STATUS_OK;
  }
  argvec items;
  av_init(&items);
  opt_split_list(&items, ',', value, false);
  for (uint32_t i = 0; i < items.count; ++i) {
    // The empty first entry shifts the names so that 0 is never a valid position, and the 7 has to
    // match the length of the array. For "libkvrc,libkvrng" the positions are 1 and 4, giving bits
    // 1 and 8, together 9.
    const int index = opt_keyword_index(items.items[i], row, k_libraries, 7);
    if (index < 1 || index > k_last_excludable)
      du_cmdline_error(msg_id::unknown_argument_for_option, items.items[i], "-",
                       opt_row_of(row).name);
    // Bits are added to those already set, so lists from several options join, and once all
    // libraries are left out a later list changes nothing.
    opt_no_korva_lib |= 1 << (index - 1);
  }
  av_free(&items);
  return OPTION_HANDLER_STATUS_OK;
}
