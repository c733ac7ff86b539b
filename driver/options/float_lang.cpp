// Floating-point, math-library and language handlers: trapping math, signed zeros, contraction,
// fast and unsafe math, the math-library accuracy attributes, and the R/W pass-through options.
#include <cstring>
#include <string>

#include "options/options.h"
#include "options/passthrough.h"
#include "support/text.h"
#include "support/state.h"

namespace {

int32_t row_value(int row) { return static_cast<int32_t>(opt_row_of(row).param); }

bool is_negative_spelling(int row) { return std::strstr(opt_row_of(row).name, "fno") != nullptr; }

}  // namespace

option_handler_status opt_h_ftrapping_math(const char* value, int row) {
  if (!opt_llvm_family()) return opt_h_choice(value, row);
  const bool off = is_negative_spelling(row);
  g_fp_strict = off ? 0 : 1;
  opt_ffp_exception_behavior = off ? 1 : 3;
  return OPTION_HANDLER_STATUS_OK;
}

option_handler_status opt_h_fsigned_zeros(const char* value, int row) {
  const bool off = is_negative_spelling(row);
  if (opt_llvm_family()) {
    g_fp_signed_zeros = off ? 0 : 1;
    return OPTION_HANDLER_STATUS_OK;
  }
  // The classic family only knows signed zeros as part of the precise model.
  if (off) return OPTION_HANDLER_STATUS_OK;
  return opt_h_choice(value, row);
}

option_handler_status opt_h_fma(const char*, int row) {
  const int32_t on = row_value(row);
  opt_fma = static_cast<uint8_t>(on);
  if (opt_llvm_family()) opt_ffp_contract = on != 0 ? 1 : 2;
  return OPTION_HANDLER_STATUS_OK;
}

option_handler_status opt_h_ffast_math(const char* value, int row) {
  if (row_value(row) != 0) {
    const option_handler_status status = opt_h_choice(value, row);
    if (opt_llvm_family()) opt_set_fast_fp_math(true, true);
    return status;
  }
  // Turning fast math off only undoes a fast model; any other model stays as it was.
  if (opt_fp_model != 3) return OPTION_HANDLER_STATUS_OK;
  opt_fp_model = 0;
  if (opt_llvm_family()) {
    opt_set_fast_fp_math(false, false);
  } else {
    opt_fp_model_spelling = nullptr;
  }
  return OPTION_HANDLER_STATUS_OK;
}

option_handler_status opt_h_funsafe_math(const char*, int row) {
  const int32_t on = row_value(row);
  opt_fassociative_math = static_cast<uint8_t>(on);
  opt_freciprocal_math = static_cast<uint8_t>(on);
  g_fp_signed_zeros = on == 1 ? 0 : 1;
  g_fp_strict = on == 1 ? 0 : 1;
  opt_ffp_exception_behavior = on == 1 ? 0 : 3;
  if (on == 0) opt_fdenormal_fp_math = nullptr;
  return OPTION_HANDLER_STATUS_OK;
}

option_handler_status opt_h_fkvmf_attr(const char* value, int row) {
  static const char* const k_attribute[] = {"absolute-error:", "accuracy-bits:", "arch-consistency:",
                                            "domain-exclusion:", "max-error:", "precision:"};
  const int32_t code = row_value(row);
  if (code < 1 || code > 6) du_fatal_internal(msg_id::assert_msg_format, "options", __LINE__);
  const std::string word = std::string(k_attribute[code - 1]) + (value != nullptr ? value : "");
  opt_fkvmf_attr = du_join_quoted(word.c_str(), opt_fkvmf_attr, false);
  return OPTION_HANDLER_STATUS_OK;
}

option_handler_status opt_h_ffp_accuracy(const char* value, int) {
  // Only checked for unbalanced quotes: nothing later reads the value.
  du_free(du_join_quoted(value != nullptr ? value : "", nullptr, false));
  return OPTION_HANDLER_STATUS_OK;
}

option_handler_status opt_h_fcanonical_system_headers(const char*, int row) {
  if (row_value(row) == 0) return OPTION_HANDLER_STATUS_OK;
  du_cmdline_warning(msg_id::option_not_supported, "-", opt_row_of(row).name);
  return OPTION_HANDLER_STATUS_WARNING_GIVEN;
}

option_handler_status opt_h_gnu_passthrough(const char* value, int row) {
  // The value follows the letter directly: an '=' in it ("-Wframe-larger-than=16") belongs to
  // the value, not between letter and value.
  std::string item = std::string("-") + opt_row_of(row).name;
  if (value != nullptr) item += value;
  av_push(&g_gnu_warning_options, du_strdup(item.c_str()), INPUT_KIND_DRIVER_OPTION);
  return OPTION_HANDLER_STATUS_OK;
}
