// Processor and architecture options: the code-path, architecture, soft-core, MCU and feature
// handlers, the LLVM feature-spelling table, and the CPU-name routines built on their choices.
#include "options/cpu.h"

#include <cstring>
#include <string>
#include <string_view>

#include "glob_cpu_info_drv.h"
#include "support/host_cpu.h"
#include "support/state.h"
#include "support/text.h"

// The handlers here turn processor, architecture and feature options into shared driver state: one
// chosen processor, a list of extra code paths, a tuning id, target flags and a list of
// "+name"/"-name" features. A handler gets the option's value and its row index, updates those
// globals and returns a status for the warnings or remarks it gave. Processor handlers also keep
// the spelling they saw, so that a later conflicting option can name it in an override warning.
// Handlers overwrite each other's choices, so command-line order matters. The query routines read
// the result afterwards, and the driver family decides which name lookup they use.
uint32_t g_embedded_target_flags = 0;
// This does not simply accumulate: opt_h_march rewrites it whenever it accepts a name, and a
// classic feature option sets it back to 0.
uint8_t g_cpu_generic32 = 0;

// The position of a name is its identity, because option rows store the slot number. Inserting or
// reordering names would silently redirect those rows. Slot 0 stays empty so that 0 can mean "no
// such feature".
const char* const g_llvm_feature_table[k_llvm_feature_slots] = {
    "",
    "adx", "aes", "amx-bf16", "amx-complex", "amx-fp16", "amx-int8", "amx-tile", "avx", "avx10.1-256",
    "avx10.1-512", "avx2", "avx512f", "avx512cd", "avx512vpopcntdq", "avx512vnni", "avx512bf16",
    "avx512er", "avx512fp16", "avx512pf", "avx512dq", "avx512bitalg", "avx512bw", "avx512vl",
    "avx512vbmi", "avx512vbmi2", "avx512ifma", "avx512vp2intersect", "avxifma", "avxeconvert",
    "avxvnni", "avxvnniint16", "avxvnniint8", "bmi", "bmi2", "cldemote", "clflushopt", "clwb",
    "clzero", "cmpccxadd", "crc32", "cx16", "enqcmd", "evex512", "f16c", "fma", "fma4", "fsgsbase",
    "fxsr", "general-regs-only", "gfni", "hreset", "invpcid", "kl", "widekl", "lwp", "lzcnt", "mmx",
    "movbe", "movdiri", "movdir64b", "mwaitx", "pclmul", "pconfig", "pku", "popcnt", "prefetchi",
    "prefetchwt1", "prfchw", "ptwrite", "raoint", "rdpid", "rdpru", "rdrnd", "rdseed", "rtm", "sahf",
    "serialize", "sgx", "sha", "sha512", "shstk", "sm3", "sm4", "sse", "sse2", "sse3", "ssse3",
    "sse4", "sse4.1", "sse4.2", "sse4a", "tbm", "tsxldtrk", "uintr", "usermsr", "vaes", "vpclmulqdq",
    "wbnoinvd", "waitpkg", "x87", "xop", "xsave", "xsavec", "xsaves", "xsaveopt", "egpr",
    "push2pop2", "ppx", "ndd", "ccmp", "cf", "bmx", "bypass-cache", "cdx", "custom-fabsd",
    "custom-fabss", "custom-faddd", "custom-fadds", "custom-fatand", "custom-fatans",
    "custom-fcmpeqd", "custom-fcmpeqs", "custom-fcmpged", "custom-fcmpges", "custom-fcmpgtd",
    "custom-fcmpgts", "custom-fcmpled", "custom-fcmples", "custom-fcmpltd", "custom-fcmplts",
    "custom-fcmpned", "custom-fcmpnes", "custom-fcosd", "custom-fcoss", "custom-fdivd",
    "custom-fdivs", "custom-fexpd", "custom-fexps", "custom-fextsd", "custom-fixdi", "custom-fixdu",
    "custom-fixsi", "custom-fixsu", "custom-floatid", "custom-floatis", "custom-floatud",
    "custom-floatus", "custom-flogd", "custom-flogs", "custom-fmaxd", "custom-fmaxs", "custom-fmind",
    "custom-fmins", "custom-fmuld", "custom-fmuls", "custom-fnegd", "custom-fnegs", "custom-frdxhi",
    "custom-frdxho", "custom-frdy", "custom-fsind", "custom-fsins", "custom-fsqrtd", "custom-fsqrts",
    "custom-fsubd", "custom-fsubs", "custom-ftand", "custom-ftans", "custom-ftruncds", "custom-fwrx",
    "custom-fwry", "custom-round", "hal", "hw-div", "hw-mul", "hw-mulx",
};

namespace {

// Processor ids of the processor tables that the code-path rules name (velmoricpro's is in
// cpu.h).
constexpr int k_velmoric3_id = 6;
constexpr int k_velmoric4_id = 7;
constexpr int k_small_core_id = 13;
constexpr int k_felmarik_client_id = 35;
// judge_item treats any code above this as unknown, so a processor added to the tables with a
// higher id needs this limit raised too.
constexpr int k_max_cpu_id = 52;
// The platform bit that admits the small-core processor.
constexpr uint32_t k_small_core_platform = 0x40;
// The small-core brand name (the text after "march=" in "march=ozrel").
constexpr const char* k_small_core_name = "ozrel";

// Because this never returns, callers can go on after a failed check without a return of their
// own.
[[noreturn]] void cpu_assert(int line) { du_fatal_internal(msg_id::assert_msg_format, "options_cpu", line); }

bool given(const char* text) { return text != nullptr && text[0] != '\0'; }
const char* or_empty(const char* text) { return text != nullptr ? text : ""; }

// The row name followed by the separator of this call, when there was one.
std::string spelling_of(const option_row& r) {
  // g_option_separator belongs to the option being handled now, so the spelling must be built
  // during the handler call. A row "march" with separator '=' gives "march="; with separator 0 the
  // name stands alone.
  std::string s = r.name;
  if (g_option_separator != 0) s += g_option_separator;
  return s;
}

// Compares enumerator values, so it depends on the statuses being declared in rising order of
// seriousness.
option_handler_status worst(option_handler_status a, option_handler_status b) { return a > b ? a : b; }

// A spelling that the table gives as an off form: "mno-...", "Qmno-..." or a trailing '-'.
bool off_form(std::string_view name) {
  return name.starts_with("mno-") || name.starts_with("Qmno-") || name.ends_with('-');
}

// The 18 features that "fph2" configures, in the order they are set.
constexpr const char* k_fph2_features[] = {
    "custom-fdivs",  "custom-fsubs",   "custom-fadds",   "custom-fmuls",   "custom-fsqrts",  "custom-floatis",
    "custom-fixsi",  "custom-round",   "custom-fmaxs",   "custom-fmins",   "custom-fabss",   "custom-fcmplts",
    "custom-fcmples", "custom-fcmpgts", "custom-fcmpges", "custom-fcmpeqs", "custom-fcmpnes", "custom-fnegs",
};

}  // namespace

// The search starts at slot 1, so an empty name never matches the empty slot 0 and comes back as
// "none".
int opt_llvm_feature_slot(const char* name) {
  for (int slot = 1; slot < k_llvm_feature_slots; ++slot)
    if (std::strcmp(g_llvm_feature_table[slot], name) == 0) return slot;
  return 0;
}

void opt_set_feature(argvec* list, const char* name, bool enable) {
  // The loop repeats until the opposite form is gone, so duplicates go as well. Enabling "avx2" in
  // a list of "-avx2", "+fma" leaves "+fma", "+avx2": the new form moves to the end.
  const std::string opposite = std::string(enable ? "-" : "+") + name;
  while (!av_lacks(list, opposite.c_str())) av_remove(list, opposite.c_str());
  av_push(list, du_copy(std::string(enable ? "+" : "-") + name), INPUT_KIND_ARG);
}

void opt_set_code_path_cpu(const char* name, bool list_mode) {
  if (!list_mode) {
    // Only the single choice is replaced here. A g_cpu_march_name left by an earlier option is
    // cleared by the calling handler, not by this routine.
    g_cpu_x_name = du_strdup(name);
    return;
  }
  if (!opt_llvm_family()) {
    av_push(&g_cpu_ax_list, du_strdup(name), INPUT_KIND_ARG);
    return;
  }
  // The name is mapped to an id and back, so the list holds the architecture name, which may
  // differ from what was typed. A processor without such a name adds nothing to the list.
  const char* march = cpu_march_name(cpu_march_id_by_name(name));
  if (given(march)) av_push(&g_cpu_ax_list, du_strdup(march), INPUT_KIND_ARG);
}

bool opt_m386_fits_velmoricpro() { return opt_m386 == 1 || opt_m386 == 5 || opt_m386 == 6; }

bool opt_check_tpp6(int code) {
  if (code != k_velmoricpro_id || opt_m386_fits_velmoricpro()) return false;
  du_cmdline_warning(msg_id::option1_enables_option2, "-", or_empty(opt_march_spelling), "-", "tpp6");
  opt_m386 = 5;
  opt_m386_spelling = du_strdup("tpp6");
  return true;
}

bool opt_selected_cpu_is(int code) { return opt_selected_cpu_code() == code; }

// Each stored name is turned back into a code with the current family's lookup and compared. A
// null or empty entry counts as code 0, so callers should ask for a real processor code.
bool opt_ax_list_has_cpu(int code) {
  for (uint32_t i = 0; i < g_cpu_ax_list.count; ++i)
    if (opt_cpu_code_or_zero(g_cpu_ax_list.items[i]) == code) return true;
  return false;
}

const char* opt_movbe_cpu_name() { return k_small_core_name; }

const char* opt_host_cpu_name(int level) {
  // The cases match whole values, not bits within a mask. Level 0x4 gives "velmoric3", but 0x6,
  // with two bits set, falls to the default and gives null.
  switch (level) {
    case 0x1: return "i686";
    case 0x2: return "velmoric-mmx";
    case 0x4: return "velmoric3";
    case 0x8: return "velmoric4";
    case 0x20: return "tasbrin";
    case 0x80: return "vurn2";
    case 0x200: return k_small_core_name;
    case 0x400: return "vurni7";
    case 0x800: return "vurni7-avx";
    case 0x2000: return "vurn-avx-i";
    case 0x4000: return "vurn-avx2";
    case 0x8000:
    case 0x2000000: return "vendrasil-avx512";
    case 0x20000: return "rondelask";
    case 0x100000: return "pelsander";
    case 0x400000: return "druskavel";
    case 0x1000000: return "felmarik-client";
    default: return nullptr;
  }
}

int opt_host_cpu_id(int level) {
  const char* name = opt_host_cpu_name(level);
  // The null test keeps a level without a name away from the table lookup. Levels 0x8000 and
  // 0x2000000 share a name and therefore also share an id.
  return name != nullptr ? cpu_processor_id(name) : 0;
}

namespace {

// What one item of the code-path value comes to.
enum class item_verdict { ACCEPT, REFUSE_WARNING, REFUSE_ERROR, UNKNOWN };

// Decides from the code alone, without changing any state. The tests run in order: the host code
// comes before the range check, so its numeric value does not matter, and the processor-specific
// refusals come before the general acceptance. A code of 53 is UNKNOWN, because 52 is the highest.
item_verdict judge_item(int code, bool list_mode) {
  if (code == CPU_ID_HOST) return list_mode ? item_verdict::REFUSE_ERROR : item_verdict::ACCEPT;
  if (code < 1 || code > k_max_cpu_id) return item_verdict::UNKNOWN;
  if (code == k_velmoric3_id && g_target_word_size == WORD_SIZE_KIND_64)
    return item_verdict::REFUSE_WARNING;
  if (code == k_velmoric4_id && opt_llvm_family()) return item_verdict::REFUSE_WARNING;
  // In single mode the small core needs its platform bit: a mask of 0x41 has 0x40 set and passes,
  // 0x01 does not. In list mode it is refused whatever the platform.
  if (code == k_small_core_id && (list_mode || (g_platform_mask & k_small_core_platform) == 0))
    return item_verdict::REFUSE_ERROR;
  return item_verdict::ACCEPT;
}

// The legacy one-letter codes of "x" and "ax", read only when no item of the value was accepted
// or refused: what each letter selects, and whether an 'L' was skipped because the platform has
// no small core.
struct letters_result {
  option_handler_status status = OPTION_HANDLER_STATUS_OK;
  bool chose = false;
  bool skipped_l = false;
};

// Walks the value one character at a time. A letter that selects a processor leaves the switch
// with a non-null choice and reaches the shared code at the bottom; the other letters do their
// work in the switch and continue. In list mode "GI" therefore stores "vurni7-avx" and then
// "vurn-avx-i". Case matters: 'I' selects a processor, while 'i' is reported as unsupported.
letters_result legacy_letters(const option_row& r, const char* v, bool list_mode) {
  letters_result out;
  // Single mode holds one processor, so a longer text cannot be a letter code and is reported as
  // an unknown argument.
  if (!list_mode && std::strlen(v) >= 2) du_cmdline_error(msg_id::unknown_argument_for_option, v, "-", r.name);
  for (const char* p = v; *p != '\0'; ++p) {
    const char letter = *p;
    const char* choice = nullptr;
    switch (letter) {
      case 'A':
        // 'A' has a meaning for 32-bit targets only. The generic flag is set in both modes, but
        // "kv32" becomes the chosen processor in single mode alone; list mode adds no entry for
        // it.
        if (g_target_word_size == WORD_SIZE_KIND_32) {
          g_cpu_generic32 = 1;
          if (!list_mode) {
            g_cpu_x_name = du_strdup("kv32");
            out.chose = true;
          }
        } else {
          du_cmdline_warning(msg_id::unknown_extension_char1_ignored_in_option2, letter, "-", r.name);
          out.status = worst(out.status, OPTION_HANDLER_STATUS_WARNING_GIVEN);
        }
        // Continuing here skips the shared code below, which needs a non-null choice.
        continue;
      case 'B': case 'H': case 'K': case 'M': case 'N': case 'S': case 'T': case 'W': case 'i':
        du_cmdline_warning(msg_id::unsupported_extension_char1_ignored_in_option2, letter, "-", r.name);
        out.status = worst(out.status, OPTION_HANDLER_STATUS_WARNING_GIVEN);
        continue;
      case 'G': choice = "vurni7-avx"; break;
      case 'I': choice = "vurn-avx-i"; break;
      case 'L':
        if ((g_platform_mask & k_small_core_platform) == 0) {
          // No warning is given for this letter. The flag tells opt_h_code_path to leave out its
          // override warning as well.
          out.skipped_l = true;
          continue;
        }
        choice = k_small_core_name;
        break;
      case 'O':
        choice = "sse3";
        // 'O' and 'P' select the same processor and differ in this line. In single mode
        // opt_h_code_path has just set the variable to 1, so 'P' keeps it on and 'O' turns it off.
        opt_advanced_optim = 0;
        break;
      case 'P': choice = "sse3"; break;
      default:
        du_cmdline_warning(msg_id::unknown_extension_char1_ignored_in_option2, letter, "-", r.name);
        out.status = worst(out.status, OPTION_HANDLER_STATUS_WARNING_GIVEN);
        continue;
    }
    // Reached for G, I, O, P and an admitted L. Each of them is stored like a full name and earns
    // a deprecation remark.
    opt_set_code_path_cpu(choice, list_mode);
    if (!list_mode) out.chose = true;
    du_cmdline_remark(msg_id::ext_inst_deprecated_option, "-", r.name, letter, "-");
    out.status = worst(out.status, OPTION_HANDLER_STATUS_REMARK_GIVEN);
  }
  return out;
}

}  // namespace

// Serves both the "x" row (one processor) and the "ax" row (a list). The value is split at commas
// and every item is judged; if no item was accepted or refused, the whole text is read again as
// legacy letters. Then come the override warning, the clearing of older choices, the new spelling
// and the checks that need the final selection.
option_handler_status opt_h_code_path(const char* value, int row) {
  const option_row& r = opt_row_of(row);
  const bool list_mode = std::strcmp(r.name, "ax") == 0;
  const char* v = or_empty(value);
  if (v[0] == '\0') cpu_assert(__LINE__);
  if (list_mode) {
    g_ax_as_mauto_arch = 0;
    // A repeated "ax" replaces the earlier list rather than adding to it, so the list is emptied
    // before the items are read.
    av_free(&g_cpu_ax_list);
  }
  argvec items{};
  opt_split_list(&items, ',', v, false);
  if (!list_mode) {
    // This must come before the items are judged, because later steps take it back: a host choice
    // when hd_is_maker_cpu() says no, the letter 'O', and processors 6 and 7.
    opt_advanced_optim = 1;
    if (items.count > 1) du_cmdline_error(msg_id::multiple_settings_not_allowed_for_x, "-", r.name);
  }

  option_handler_status status = OPTION_HANDLER_STATUS_OK;
  bool decided = false;  // an item was accepted or refused
  bool warned_refusal = false;
  bool chose = false;
  // Holds the code of the last item read, even one that was refused or unknown.
  int last_code = 0;
  const bool device_pass = g_pass_state == PASS_STATE_KIND_DEVICE;
  // In the device pass, refusals use the offload message, so the user can tell which compilation
  // rejected the option.
  const msg_id refusal = device_pass ? msg_id::offload_arch_option_not_supported : msg_id::arch_option_not_supported;
  for (uint32_t i = 0; i < items.count; ++i) {
    const char* item = items.items[i];
    const int code = opt_cpu_code(item);
    last_code = code;
    item_verdict verdict = judge_item(code, list_mode);
    // After a refusal with a warning every further item is refused the same way.
    if (warned_refusal) verdict = item_verdict::REFUSE_WARNING;
    switch (verdict) {
      case item_verdict::UNKNOWN:
        // A lone unknown item gives no warning yet, since it may still be a legacy letter;
        // legacy_letters then reports whatever it does not know.
        if (items.count >= 2) {
          du_cmdline_warning(msg_id::unknown_argument_for_option, item, "-", r.name);
          status = worst(status, OPTION_HANDLER_STATUS_WARNING_GIVEN);
        }
        if (!list_mode && opt_llvm_family()) g_cpu_tune_id = code;
        break;
      case item_verdict::REFUSE_WARNING:
        // A refusal counts as a decision, so the text is not read again as letters. It also holds
        // for the items after it: one that would be accepted, or be an error on its own, now gets
        // this warning. Items accepted earlier in the list stay stored.
        decided = true;
        warned_refusal = true;
        du_cmdline_warning(refusal, "-", r.name, "", v);
        status = worst(status, OPTION_HANDLER_STATUS_WARNING_GIVEN);
        break;
      case item_verdict::REFUSE_ERROR:
        du_cmdline_error(refusal, "-", r.name, "", v);  // ends the run
      case item_verdict::ACCEPT:
        decided = true;
        // The test is on the typed text, because the id alone does not show which spelling was
        // used: "felmarik" earns the remark, "felmarik-client" does not.
        if (code == k_felmarik_client_id && hu_strcasecmp(item, "felmarik") == 0) {
          du_cmdline_remark(msg_id::deprecated_arg_for_option_1, item, "-", r.name);
          status = worst(status, OPTION_HANDLER_STATUS_REMARK_GIVEN);
        }
        if (code == CPU_ID_HOST && !hd_is_maker_cpu()) opt_advanced_optim = 0;
        opt_set_code_path_cpu(item, list_mode);
        if (!list_mode) {
          chose = true;
          // Tuning needs a real processor, so the host code is replaced by the id of the detected
          // level, or by 0 when that level has no name. Any other item tunes for itself.
          if (opt_llvm_family())
            g_cpu_tune_id = code == CPU_ID_HOST ? opt_host_cpu_id(hd_host_isa_level(0)) : code;
        }
        break;
    }
  }
  // The items can go now because opt_set_code_path_cpu stored duplicates of the names.
  av_free(&items);

  bool skipped_l = false;
  // Reads the complete value, not the last item, and adds its status and choice to what the item
  // loop found.
  if (!decided) {
    const letters_result letters = legacy_letters(r, v, list_mode);
    status = worst(status, letters.status);
    chose = chose || letters.chose;
    skipped_l = letters.skipped_l;
  }

  // "x" shares its spelling variable with "march", so each can report overriding the other. "ax"
  // has its own and is compared only with an earlier "ax".
  char** spelling = list_mode ? &opt_ax_spelling : &opt_march_spelling;
  // A refused value or a skipped 'L' gets no override warning.
  if (*spelling != nullptr && !warned_refusal && !skipped_l) {
    du_cmdline_warning(msg_id::overriding_option1_with_option2arg3, "-", *spelling, "-", r.name, v);
    status = worst(status, OPTION_HANDLER_STATUS_WARNING_GIVEN);
  }
  // A new single choice or the generic 32-bit path ends an MCU target. The soft-core flags 2 and 4
  // do not contain bit 1 and survive. In single mode the "march" name is dropped too, so that two
  // processor choices do not stand side by side.
  if ((!list_mode && chose) || g_cpu_generic32) {
    if ((g_embedded_target_flags & k_embedded_mcu) != 0) g_embedded_target_flags = 0;
    if (!list_mode) g_cpu_march_name = nullptr;
  }
  *spelling = du_copy(std::string(r.name) + v);
  if (!list_mode) {
    // Asked only after the new choice is stored, because the answer is read from the globals
    // updated above.
    const int selected = opt_selected_cpu_code();
    if (selected == k_velmoric3_id || selected == k_velmoric4_id) opt_advanced_optim = 0;
  }
  if (opt_check_tpp6(last_code)) status = worst(status, OPTION_HANDLER_STATUS_WARNING_GIVEN);
  return status;
}

// A known name becomes the choice and cancels an earlier "x". An unknown name is kept as typed in
// the LLVM family, while the classic family rejects it. The last steps record the spelling and
// derive the generic 32-bit flag from the name.
option_handler_status opt_h_march(const char* value, int row) {
  const option_row& r = opt_row_of(row);
  const char* v = or_empty(value);
  if (v[0] == '\0') cpu_assert(__LINE__);
  const std::string spelling = spelling_of(r);
  option_handler_status status = OPTION_HANDLER_STATUS_OK;
  const int id = cpu_processor_id(v);
  if (id == 0) {
    if (!opt_llvm_family()) {
      du_cmdline_warning(msg_id::option_not_supported, "-", (spelling + v).c_str());
      // Returning here leaves the earlier processor, its spelling and the generic flag as they
      // were.
      return OPTION_HANDLER_STATUS_WARNING_GIVEN;
    }
    // The text is stored unchecked, and g_cpu_tune_id keeps its earlier value since there is no id
    // to tune for.
    g_cpu_march_name = du_strdup(v);
    g_cpu_x_name = nullptr;
  } else {
    g_cpu_march_name = du_strdup(v);
    if (!opt_llvm_family()) {
      // The classic family announces that the "x" choice is dropped; the LLVM branch below clears
      // it without this message.
      if (g_cpu_x_name != nullptr) {
        du_cmdline_warning(msg_id::overriding_option1_with_option2arg3, "-", or_empty(opt_march_spelling), "-",
                           spelling.c_str(), v);
        status = OPTION_HANDLER_STATUS_WARNING_GIVEN;
        g_cpu_x_name = nullptr;
      }
    } else {
      g_cpu_x_name = nullptr;
      if (id == CPU_ID_HOST) {
        // The word for the host is replaced by the detected processor. Level 0x400 stores "vurni7"
        // and tunes for its id; a level without a name leaves a null name and tuning id 0.
        const int level = hd_host_isa_level(0);
        const char* host = opt_host_cpu_name(level);
        g_cpu_march_name = host != nullptr ? du_strdup(host) : nullptr;
        g_cpu_tune_id = opt_host_cpu_id(level);
      } else {
        g_cpu_tune_id = id;
      }
    }
  }
  if (opt_march_spelling != nullptr) {
    du_cmdline_warning(msg_id::overriding_option1_with_option2arg3, "-", opt_march_spelling, "-", spelling.c_str(), v);
    status = OPTION_HANDLER_STATUS_WARNING_GIVEN;
    if ((g_embedded_target_flags & k_embedded_mcu) != 0) g_embedded_target_flags = 0;
  }
  opt_march_spelling = du_copy(spelling + v);
  const bool i386 = std::strcmp(v, "i386") == 0;
  // "||" binds tighter than "?:", so both "i386" and "velmoric" give 1 and every other name gives
  // 0.
  g_cpu_generic32 = i386 || std::strcmp(v, "velmoric") == 0 ? 1 : 0;
  if (i386 && opt_llvm_family()) opt_simd = 0;
  if (opt_check_tpp6(id)) status = OPTION_HANDLER_STATUS_WARNING_GIVEN;
  return status;
}

// The row's parameter is the target code: 1 for the MCU, 2 and 4 for the soft-core revisions. The
// spelling is stored twice, once as the target and once as the processor option, so later options
// of either kind can name it when they override it.
option_handler_status opt_h_embedded_target(const char* value, int row) {
  const option_row& r = opt_row_of(row);
  const char* v = or_empty(value);
  if (v[0] == '\0') cpu_assert(__LINE__);
  const uint32_t code = r.param;
  const std::string spelling = spelling_of(r);
  option_handler_status status = OPTION_HANDLER_STATUS_OK;
  // Both tests are needed: the flags may already be set by the prescan, when no target option has
  // been handled yet. Repeating the same target is silent, while going from 2 to 4 warns.
  if (g_embedded_target_spelling != nullptr && g_embedded_target_flags != code) {
    du_cmdline_warning(msg_id::overriding_option1_with_option2arg3, "-", g_embedded_target_spelling, "-",
                       spelling.c_str(), v);
    status = OPTION_HANDLER_STATUS_WARNING_GIVEN;
  }
  // The MCU is a 32-bit target, so it also fixes the word size and the generic path. The soft-core
  // codes leave both alone.
  if (code == k_embedded_mcu) {
    g_target_word_size = WORD_SIZE_KIND_32;
    g_cpu_generic32 = 1;
  }
  // The warning needs an "x" processor that the tables know; a "march" choice on its own does not
  // trigger it.
  if (opt_march_spelling != nullptr && opt_cpu_code_or_zero(g_cpu_x_name) != 0) {
    du_cmdline_warning(msg_id::overriding_option1_with_option2arg3, "-", opt_march_spelling, "-", spelling.c_str(), v);
    status = OPTION_HANDLER_STATUS_WARNING_GIVEN;
  }
  opt_march_spelling = du_copy(spelling + v);
  opt_advanced_optim = 0;
  g_embedded_target_flags = code;
  g_embedded_target_spelling = du_copy(spelling + v);
  return status;
}

option_handler_status opt_h_mcu(const char*, int row) {
  const option_row& r = opt_row_of(row);
  option_handler_status status = OPTION_HANDLER_STATUS_OK;
  // The row name carries the variant, since the value is ignored. Writing 0 or 1 each time lets
  // the last MCU option decide.
  opt_mmcu_387 = std::strstr(r.name, "+387") != nullptr ? 1 : 0;
  g_target_word_size = WORD_SIZE_KIND_32;
  g_cpu_generic32 = 1;
  if (g_embedded_target_spelling != nullptr && g_embedded_target_flags != k_embedded_mcu) {
    du_cmdline_warning(msg_id::overriding_option1_with_option2, "-", g_embedded_target_spelling, "-", r.name);
    status = OPTION_HANDLER_STATUS_WARNING_GIVEN;
  }
  // With both names cleared, opt_selected_cpu_code() returns 0 until a later option chooses a
  // processor.
  g_cpu_x_name = nullptr;
  g_cpu_march_name = nullptr;
  opt_advanced_optim = 0;
  g_embedded_target_flags = k_embedded_mcu;
  g_embedded_target_spelling = du_strdup(r.name);
  return status;
}

// Feature names are tested without the leading 'm' but keep a "no-": "mno-sse" is looked up and
// stored as "no-sse". "mkv32" is a processor choice rather than a plain feature, so it is let
// through even if the lookup does not know it and is completed further down.
option_handler_status opt_m_option_classic(const char* s, char** spelling_var) {
  const bool kv32 = std::strcmp(s, "mkv32") == 0;
  if (cpu_is_feature_name(s + 1)) {
    av_push(&g_cpu_feature_options, du_strdup(s + 1), INPUT_KIND_ARG);
  } else if (!kv32) {
    du_cmdline_warning(msg_id::ignoring_unknown_option1, "-", s);
    return OPTION_HANDLER_STATUS_WARNING_GIVEN;
  }
  if (!kv32) {
    // A plain feature option takes the driver off the generic 32-bit path. The two SSE spellings
    // also keep opt_mno_sse in step, so the last of them wins.
    g_cpu_generic32 = 0;
    if (std::strcmp(s, "msse") == 0) opt_mno_sse = 0;
    if (std::strcmp(s, "mno-sse") == 0) opt_mno_sse = 1;
    return OPTION_HANDLER_STATUS_OK;
  }
  option_handler_status status = OPTION_HANDLER_STATUS_OK;
  if (*spelling_var != nullptr) {
    du_cmdline_warning(msg_id::overriding_option1_with_option2, "-", *spelling_var, "-", s);
    status = OPTION_HANDLER_STATUS_WARNING_GIVEN;
  }
  opt_advanced_optim = 0;
  if ((g_embedded_target_flags & k_embedded_mcu) != 0) {
    g_embedded_target_flags = 0;
    g_cpu_generic32 = 0;
  }
  g_cpu_generic32 = 1;
  // Choosing "kv32" replaces any "march" name, turns SIMD off and makes the driver skip the
  // registry libraries.
  g_cpu_x_name = du_strdup("kv32");
  g_cpu_march_name = nullptr;
  opt_simd = 0;
  g_skip_registry_libs = 1;
  *spelling_var = du_strdup(s);
  return status;
}

option_handler_status opt_h_mkv32(const char*, int row) {
  return opt_m_option_classic(opt_row_of(row).name, &opt_march_spelling);
}

// The classic family gets the full spelling with its 'm' and handles it alone. For the LLVM family
// the value is split into a feature name and an on/off state, then matched with the feature table.
option_handler_status opt_h_m(const char* value, int) {
  const char* v = or_empty(value);
  const std::string spelling = std::string("m") + v;
  if (!opt_llvm_family()) return opt_m_option_classic(spelling.c_str(), &opt_march_spelling);
  const bool enable = !std::string_view(v).starts_with("no-");
  // The prefix test guarantees three characters to skip: "no-avx2" becomes "avx2" with enable
  // false. An option of just "m" or "mno-" leaves an empty name, which is reported below.
  std::string name = enable ? v : v + 3;
  if (name.empty()) {
    du_cmdline_warning(msg_id::ignoring_unknown_option1, "-", spelling.c_str());
    return OPTION_HANDLER_STATUS_WARNING_GIVEN;
  }
  // Must run before the lookup, because the table also has an "sse4" entry that would match as it
  // stands. "mno-sse4" therefore ends up as "-sse4.2".
  if (name == "sse4") name = "sse4.2";
  if (opt_llvm_feature_slot(name.c_str()) != 0) {
    opt_set_feature(&opt_m, name.c_str(), enable);
    return OPTION_HANDLER_STATUS_OK;
  }
  // This name is not in the feature table; it stands for two features that are switched together.
  if (name == "retpoline") {
    opt_set_feature(&opt_m, "retpoline-indirect-calls", enable);
    opt_set_feature(&opt_m, "retpoline-indirect-branches", enable);
    return OPTION_HANDLER_STATUS_OK;
  }
  du_cmdline_warning(msg_id::ignoring_unknown_option1, "-", spelling.c_str());
  return OPTION_HANDLER_STATUS_WARNING_GIVEN;
}

option_handler_status opt_h_apx_features(const char* value, int row) {
  const std::string_view name = opt_row_of(row).name;
  // The direction comes from the row name, not from the value. With an "mno-" row, the value
  // "egpr,ppx" adds "-egpr" and "-ppx". Items are not looked up in the table, so any text is
  // passed on.
  const bool enable = !name.starts_with("mno-") && !name.starts_with("Qmno-");
  argvec items{};
  opt_split_list(&items, ',', or_empty(value), false);
  for (uint32_t i = 0; i < items.count; ++i) opt_set_feature(&opt_m, items.items[i], enable);
  av_free(&items);
  return OPTION_HANDLER_STATUS_OK;
}

option_handler_status opt_h_mapxf(const char*, int) {
  for (const char* feature : {"egpr", "push2pop2", "ppx", "ndd"}) opt_set_feature(&opt_m, feature, true);
  return OPTION_HANDLER_STATUS_OK;
}

option_handler_status opt_h_hw_mul(const char*, int row) {
  const option_row& r = opt_row_of(row);
  // The row's slot is checked before it is used as an index: slot 0 names no feature, and 177
  // would be past the end.
  if (r.param == 0 || r.param >= static_cast<uint32_t>(k_llvm_feature_slots)) cpu_assert(__LINE__);
  const char* feature = g_llvm_feature_table[r.param];
  // "mhw-mul-" and "mhw-mulx-" are off forms like "mno-hw-mul" and "mno-hw-mulx".
  const bool enable = !off_form(r.name);
  opt_set_feature(&opt_m, feature, enable);
  if (std::strcmp(feature, "hw-mul") == 0) {
    g_tarq_hw_mul = enable ? 1 : 0;
    // Turning "hw-mul" off also clears the "hw-mulx" flag, but turning it on leaves that flag
    // alone. The feature list gets only the named feature in either case.
    if (!enable) g_tarq_hw_mulx = 0;
  } else {
    // Any slot other than "hw-mul" lands here, so rows using this handler must name one of the two
    // multiplier features.
    g_tarq_hw_mulx = enable ? 1 : 0;
  }
  return OPTION_HANDLER_STATUS_OK;
}

option_handler_status opt_h_custom_fpu_cfg(const char* value, int row) {
  const option_row& r = opt_row_of(row);
  const char* v = or_empty(value);
  if (v[0] == '\0') cpu_assert(__LINE__);
  // "fph2" is the one configuration accepted; any other name changes no feature.
  if (std::strcmp(v, "fph2") != 0) {
    du_cmdline_warning(msg_id::unknown_argument_for_option, v, "-", r.name);
    return OPTION_HANDLER_STATUS_WARNING_GIVEN;
  }
  // "mcustom-fpu-cfg-" and "mno-custom-fpu-cfg" are the off forms: they disable the features.
  const bool enable = !off_form(r.name);
  // Each feature is set on its own, so this replaces opposite settings that earlier options made
  // for single features.
  for (const char* feature : k_fph2_features) opt_set_feature(&opt_m, feature, enable);
  return OPTION_HANDLER_STATUS_OK;
}

option_handler_status opt_h_emit_class_debug(const char*, int row) {
  const uint8_t on = static_cast<uint8_t>(opt_row_of(row).param & 0xff);
  opt_femit_class_debug_always = on;
  if (opt_llvm_family()) {
    // The LLVM family carries the choice in opt_fstandalone_debug, as 1 for on and 2 otherwise,
    // and the variable set above is put to 255.
    opt_fstandalone_debug = on == 1 ? 1 : 2;
    opt_femit_class_debug_always = 255;
  }
  return OPTION_HANDLER_STATUS_OK;
}

option_handler_status opt_h_param(const char* value, int) {
  const char* v = or_empty(value);
  const char* eq = std::strrchr(v, '=');
  // Compares the text before the last '='. "case-values-threshold=8" stores "8"; a second '='
  // would make the name part differ, so nothing is stored. Other parameters are accepted without a
  // message.
  if (eq != nullptr && std::string(v, static_cast<size_t>(eq - v)) == "case-values-threshold")
    opt_switch_case_threshold = du_strdup(eq + 1);
  return OPTION_HANDLER_STATUS_OK;
}

// The families number names through different lookups, so a code is meaningful only for the family
// it was obtained under.
int opt_cpu_code(const char* name) {
  return g_driver_family == DRIVER_FAMILY_KIND_LLVM ? cpu_march_id_by_name(name)
                                                    : cpu_processor_id_by_alias(name);
}

int opt_cpu_code_or_zero(const char* name) {
  return name != nullptr && name[0] != '\0' ? opt_cpu_code(name) : 0;
}

// The "x" choice has priority. The "march" name is used when there is no "x" name or its lookup
// gives 0, and it goes through the same id lookup in both families.
int opt_selected_cpu_code() {
  const int code = opt_cpu_code_or_zero(g_cpu_x_name);
  if (code != 0) return code;
  if (g_cpu_march_name != nullptr && g_cpu_march_name[0] != '\0') return cpu_processor_id(g_cpu_march_name);
  return 0;
}

void opt_after_choice(const int32_t* code) {
  // The variable is recognised by its address, so a caller can pass whichever option variable
  // changed; all but opt_m386 are ignored.
  if (code != &opt_m386) return;
  // An old processor option that does not go with a velmoricpro code path cancels it.
  if (!opt_m386_fits_velmoricpro() && opt_selected_cpu_code() == k_velmoricpro_id) {
    // The message comes before the clearing because it prints the spelling that is about to be
    // dropped.
    du_cmdline_warning(msg_id::option1_disables_option2, "-", opt_m386_spelling ? opt_m386_spelling : "", "-",
                       opt_march_spelling ? opt_march_spelling : "");
    g_cpu_x_name = nullptr;
    opt_march_spelling = nullptr;
  }
  // 1 is the target's default, so only another value counts as use of an old processor option.
  if (*code != 1) g_old_cpu_option = 1;
}
