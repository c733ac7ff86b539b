// The classic front end's diagnostic switches: the warning options as lists of diagnostic ids,
// each id recorded for the back end.
#include <cstdint>
#include <string>
#include <string_view>

#include "commands/classic_frontend.h"
#include "options/options.h"
#include "support/argvects.h"
#include "support/text.h"
#include "toolchain/host_defaults.h"
#include "toolchain/host_setup.h"

namespace {

// Translates the warning options into diagnostic-id switches for the front end and keeps a record
// of the ids for the back end. drv_push_classic_diag_switches drives it: the warning level goes
// first, then the "Wcheck" group, the steps of k_warning_steps in table order, a few fixed groups,
// the error limit and the collected user options. Steps that deal in ids go through
// drv_push_diag_ids, which appends one switch to cmd and one "E:" or "D:" item per id to
// g_fe_diag_items. The order matters because some steps change options that later code reads.
void push_joined(argvec* cmd, const char* prefix, const char* value) {
  av_push_option(cmd, du_concat(prefix, value));
}

// A tri-state option that was not given.
constexpr uint8_t k_not_given = 255;

// What one step of the warning table does when it runs.
enum warning_step_kind : uint8_t {
  WARNING_STEP_KIND_IDS,              // the option, when given, enables or suppresses the ids
  WARNING_STEP_KIND_SWITCH_IF_ON,     // the option set to 1 pushes the switch as is
  WARNING_STEP_KIND_SWITCH_IF_OFF,    // the option set to 0 pushes the switch as is
  WARNING_STEP_KIND_STRICT_ALIASING,  // the alias checks, by option or by level
  WARNING_STEP_KIND_ENDIAN,           // the byte-order diagnostics of a bi-endian compile
  WARNING_STEP_KIND_FORMAT,           // the format-string groups
  WARNING_STEP_KIND_ERROR_NAMES,      // "Werror=" and "Wno-error=" names
  WARNING_STEP_KIND_FATAL_ERRORS,     // the first error ends the compile
  WARNING_STEP_KIND_PORT_WIN,         // the portability group reports GNU extensions
  WARNING_STEP_KIND_SYSTEM_HEADERS,   // warnings in system headers, or none from them
};

// Holds a pointer to the option and not its value, so that a step sees the setting at the moment
// it runs, including a change made by an earlier step. Both pointers may be null where the kind
// does not use them.
struct warning_step {
  warning_step_kind kind;
  uint8_t* option;   // the tri-state of the step's warning option, if it has one
  const char* text;  // the comma list of ids, or the switch
};

// The order is part of the behaviour. Groups precede their members: opt_Wunused at 1 with
// opt_Wunused_function at 0 enables 177,593,869 first and suppresses 177 afterwards. The
// error-names step must stay ahead of the opt_Wreturn_type and opt_Waddress rows, since it stores
// into those options. An id may appear in several rows.
constexpr warning_step k_warning_steps[] = {
    {WARNING_STEP_KIND_IDS, &opt_Wwrite_strings, "144,556,3179"},
    {WARNING_STEP_KIND_IDS, &opt_Wstrict_prototypes, "2959"},
    {WARNING_STEP_KIND_STRICT_ALIASING, &opt_Wstrict_aliasing, "-mP2OPT_check_ansi_alias"},
    {WARNING_STEP_KIND_IDS, &opt_Wunused, "177,593,869"},
    {WARNING_STEP_KIND_ENDIAN, nullptr, nullptr},
    {WARNING_STEP_KIND_FORMAT, &opt_Wformat, nullptr},
    {WARNING_STEP_KIND_ERROR_NAMES, nullptr, nullptr},
    {WARNING_STEP_KIND_IDS, &opt_Wuninitialized, "589,592,3656"},
    {WARNING_STEP_KIND_IDS, &opt_Wmaybe_uninitialized, "589"},
    {WARNING_STEP_KIND_IDS, &opt_Wpointer_arith, "1338"},
    {WARNING_STEP_KIND_SWITCH_IF_OFF, &opt_Wic_pointer, "--nodiag_ic_pointer"},
    {WARNING_STEP_KIND_IDS, &opt_Wint_to_pointer_cast, "3866"},
    {WARNING_STEP_KIND_IDS, &opt_Wpointer_to_int_cast, "3867"},
    {WARNING_STEP_KIND_IDS, &opt_Wpointer_sign, "2600,2601,2602,3334"},
    {WARNING_STEP_KIND_IDS, &opt_Wmissing_prototypes, "1418,2963"},
    {WARNING_STEP_KIND_IDS, &opt_Wunused_function, "177"},
    {WARNING_STEP_KIND_IDS, &opt_Wunused_parameter, "869"},
    {WARNING_STEP_KIND_IDS, &opt_Wunknown_pragmas, "161,3180"},
    {WARNING_STEP_KIND_IDS, &opt_Wmain, "1079,2551,2552"},
    {WARNING_STEP_KIND_IDS, &opt_Wcomments, "9"},
    {WARNING_STEP_KIND_IDS, &opt_Wconditionally_supported, "3912"},
    {WARNING_STEP_KIND_IDS, &opt_Wreturn_type, "880,1011"},
    {WARNING_STEP_KIND_SWITCH_IF_ON, &opt_Wshadow, "--shadowwarnings"},
    {WARNING_STEP_KIND_IDS, &opt_Wextra_tokens, "14"},
    {WARNING_STEP_KIND_IDS, &opt_Wmissing_declarations, "1418"},
    {WARNING_STEP_KIND_IDS, &opt_Wmissing_field_initializers, "3884"},
    {WARNING_STEP_KIND_IDS, &opt_Wtrigraphs, "1946"},
    {WARNING_STEP_KIND_IDS, &opt_Wmultichar, "1899"},
    {WARNING_STEP_KIND_FATAL_ERRORS, &opt_Wfatal_errors, nullptr},
    {WARNING_STEP_KIND_IDS, &opt_Woverflow, "61,69,810"},
    {WARNING_STEP_KIND_IDS, &opt_Wconversion, "68,188,810,1195,1682,2259"},
    {WARNING_STEP_KIND_IDS, &opt_Wenum_conversion, "188"},
    {WARNING_STEP_KIND_PORT_WIN, nullptr, "--report_gnu_extensions"},
    {WARNING_STEP_KIND_IDS, &opt_Wcast_qual, "2203"},
    {WARNING_STEP_KIND_IDS, &opt_Woverloaded_virtual, "654,1125"},
    {WARNING_STEP_KIND_IDS, &opt_Wformat_security, "2279"},
    {WARNING_STEP_KIND_IDS, &opt_Wsign_compare, "2557"},
    {WARNING_STEP_KIND_IDS, &opt_Wold_style_definition, "310"},
    {WARNING_STEP_KIND_IDS, &opt_Wdeclaration_after_statement, "311"},
    {WARNING_STEP_KIND_IDS, &opt_Winvalid_pch, "671,1114"},
    {WARNING_STEP_KIND_IDS, &opt_Wdeprecated_declarations, "1478"},
    {WARNING_STEP_KIND_IDS, &opt_Wattributes, "1292,2621,2646,3705,3415,3706,3687,3689,3692"},
    {WARNING_STEP_KIND_IDS, &opt_Wundef, "193"},
    {WARNING_STEP_KIND_IDS, &opt_Waddress, "279"},
    {WARNING_STEP_KIND_IDS, &opt_Wc_compat, "188,300,413,1340"},
    {WARNING_STEP_KIND_IDS, &opt_Wfloat_conversion, "3943"},
    {WARNING_STEP_KIND_IDS, &opt_Wfloat_equal, "1572"},
    {WARNING_STEP_KIND_IDS, &opt_Wtype_limits, "186,557"},
    {WARNING_STEP_KIND_IDS, &opt_Wimplicit, "266,303"},
    {WARNING_STEP_KIND_IDS, &opt_Wimplicit_function_declaration, "266"},
    {WARNING_STEP_KIND_IDS, &opt_Wimplicit_int, "303"},
    {WARNING_STEP_KIND_IDS, &opt_Wsign_conversion, "68"},
    {WARNING_STEP_KIND_IDS, &opt_Wreorder, "2407"},
    {WARNING_STEP_KIND_IDS, &opt_Wvla, "3914"},
    {WARNING_STEP_KIND_IDS, &opt_Wzero_as_null_pointer_constant, "327"},
    {WARNING_STEP_KIND_IDS, &opt_Wsequence_point, "111,128,174"},
    {WARNING_STEP_KIND_IDS, &opt_Wendif_labels, "14"},
    {WARNING_STEP_KIND_IDS, &opt_Wenum_compare, "3532"},
    {WARNING_STEP_KIND_IDS, &opt_Warray_bounds, "175"},
    {WARNING_STEP_KIND_IDS, &opt_Wpmf_conversions, "2948"},
    {WARNING_STEP_KIND_IDS, &opt_Wmissing_braces, "3181"},
    {WARNING_STEP_KIND_IDS, &opt_Winvalid_offsetof, "1875"},
    {WARNING_STEP_KIND_IDS, &opt_Wunused_but_set_parameter, "593"},
    {WARNING_STEP_KIND_IDS, &opt_Wunused_variable, "177"},
    {WARNING_STEP_KIND_IDS, &opt_Wswitch, "2338,3846"},
    {WARNING_STEP_KIND_IDS, &opt_Wswitch_default, "2338"},
    {WARNING_STEP_KIND_IDS, &opt_Wswitch_enum, "3846"},
    {WARNING_STEP_KIND_SYSTEM_HEADERS, &opt_Wsystem_headers, nullptr},
    {WARNING_STEP_KIND_IDS, &opt_Wunreachable_code, "111"},
    {WARNING_STEP_KIND_IDS, &opt_Wnonnull, "2193"},
    {WARNING_STEP_KIND_IDS, &opt_Wparentheses, "187"},
    {WARNING_STEP_KIND_IDS, &opt_Wnarrowing, "3291"},
    {WARNING_STEP_KIND_IDS, &opt_Wbuiltin_macro_redefined, "2011"},
};

// The byte-order diagnostics that a bi-endian compile suppresses unless the verbose group is on
// or a "diag-enable"/"diag-disable" item names them.
constexpr const char* k_biendian_quiet_ids[] = {"1697", "2324", "2325", "2334", "2951", "3703"};
// The ids of "Wcheck".
constexpr const char* k_wcheck_ids = "14,68,144,147,167,170,172,180,266,271,273,274,303,310,327,493,592,810,967,1195,2259";

// An item of opt_diag_enable_disable ("E:" or "D:" and the id) names the id.
bool diag_item_names(const char* id) {
  // Skips the two prefix characters and compares the rest in full, so "D:1697" names 1697 but not
  // 169. Enabling and disabling items count alike. The length test keeps substr from throwing on
  // an item shorter than two characters.
  for (uint32_t i = 0; i < opt_diag_enable_disable.count; ++i) {
    const std::string_view item = opt_diag_enable_disable.items[i];
    if (item.size() >= 2 && item.substr(2) == id) return true;
  }
  return false;
}

void push_endian_ids(argvec* cmd) {
  // Without a byte-order option neither the enabled id nor the quiet list is sent.
  if (opt_endian == 0) return;
  drv_push_diag_ids(cmd, 1, "266");
  if (g_diag_biendian_verbose != 0) return;
  for (const char* id : k_biendian_quiet_ids) {
    // An id the user named is left alone, so this default does not speak against the user's own
    // item, which drv_push_classic_diag_switches appends later. The ids are pushed one by one
    // because each may be skipped on its own.
    if (!diag_item_names(id)) drv_push_diag_ids(cmd, 0, id);
  }
}

void push_format_ids(argvec* cmd) {
  // The finer format options are looked at only when the main option was given; on their own they
  // have no effect here.
  if (opt_Wformat == k_not_given) return;
  const bool on = opt_Wformat == 1;
  drv_push_diag_ids(cmd, on ? 1 : 0, "181,267,268,269,1608,1609,1610,1881");
  // The extra id is enabled unless its own option is exactly 0, so "not given" counts as on. With
  // the main option off it is suppressed together with the group.
  drv_push_diag_ids(cmd, on && opt_Wformat_pointer_x != 0 ? 1 : 0, "3635");
  if (!on) return;
  // The value itself serves as the mode, 1 to enable and 0 to suppress. The check for k_not_given
  // is needed because 255 would otherwise suppress the ids.
  if (opt_Wformat_ios != k_not_given) drv_push_diag_ids(cmd, opt_Wformat_ios, "1703,1704,1705");
  if (opt_Wformat_ictypes == 1) av_push_option(cmd, "--format_ictypes");
  if (opt_Wformat_ictypes == 0) av_push_option(cmd, "--noformat_ictypes");
  av_push_option(cmd, "--noformat_signedness");
}

void run_warning_step(argvec* cmd, const warning_step& step) {
  // A step without an option is treated as not given. Reading the option here, when the step runs,
  // is what lets the names handled by WARNING_STEP_KIND_ERROR_NAMES reach the later rows.
  const uint8_t value = step.option != nullptr ? *step.option : k_not_given;
  switch (step.kind) {
    case WARNING_STEP_KIND_IDS:
      // Both 0 and 1 lead to a switch: opt_Wundef at 1 enables 193 and at 0 suppresses it. Only
      // 255 leaves the front end's own default.
      if (value != k_not_given) drv_push_diag_ids(cmd, value, step.text);
      break;
    case WARNING_STEP_KIND_SWITCH_IF_ON:
      if (value == 1) av_push_option(cmd, step.text);
      break;
    case WARNING_STEP_KIND_SWITCH_IF_OFF:
      if (value == 0) av_push_option(cmd, step.text);
      break;
    case WARNING_STEP_KIND_STRICT_ALIASING:
      // A level above zero is enough by itself, even when the option was not given or is 0.
      if (value == 1 || opt_Wstrict_aliasing_level > 0) av_push_option(cmd, step.text);
      break;
    case WARNING_STEP_KIND_ENDIAN:
      push_endian_ids(cmd);
      break;
    case WARNING_STEP_KIND_FORMAT:
      push_format_ids(cmd);
      break;
    case WARNING_STEP_KIND_ERROR_NAMES:
      // The "Wno-error=" names run second, so a name found in both lists ends up at 0. Nothing is
      // pushed here; the effect shows when the rows of the changed options run.
      for (uint32_t i = 0; i < opt_Werror_values.count; ++i) drv_set_warning_by_name(1, opt_Werror_values.items[i]);
      for (uint32_t i = 0; i < opt_Wno_error_values.count; ++i)
        drv_set_warning_by_name(0, opt_Wno_error_values.items[i]);
      break;
    case WARNING_STEP_KIND_FATAL_ERRORS:
      // Changes the limit instead of pushing a switch. The limit is read only after the whole
      // table has run.
      if (value == 1) opt_fmax_errors = 1;
      break;
    case WARNING_STEP_KIND_PORT_WIN:
      if (g_diag_port_win == 1) av_push_option(cmd, step.text);
      break;
    case WARNING_STEP_KIND_SYSTEM_HEADERS:
      // The one step that pushes a switch for any value: unless warnings in system headers were
      // asked for with 1, they are suppressed, also when the option was not given.
      av_push_option(cmd, value == 1 ? "--wsystem_headers" : "-mGLOB_diag_suppress_sys");
      break;
  }
}

}  // namespace

void drv_push_diag_ids(argvec* cmd, int mode, const char* ids) {
  // Only mode 1 enables. Any other mode, including 255, suppresses, so callers with a tri-state
  // have to filter out "not given" first.
  const bool enable = mode == 1;
  const char* prefix = !enable ? "--diag_suppress=" : (opt_Werror || opt_Werror_all) ? "--diag_error=" : "--diag_warning=";
  // The list stays whole on the command but is recorded id by id. For "61,69,810" in mode 1
  // without "Werror" the switch is "--diag_warning=61,69,810" and the items are "E:61", "E:69" and
  // "E:810"; mode 0 gives "--diag_suppress=61,69,810" and "D:" items. Repeated ids are recorded
  // again, not merged.
  push_joined(cmd, prefix, ids);
  argvec split{};
  av_split_commas_empty(&split, ids);
  for (uint32_t i = 0; i < split.count; ++i)
    av_push(&g_fe_diag_items, du_concat(enable ? "E:" : "D:", split.items[i]), INPUT_KIND_ARG);
  // Only the temporary split list is released. The recorded items are new strings built by
  // du_concat and remain valid.
  av_free(&split);
}

void drv_set_warning_by_name(int on, const char* name) {
  // A null name becomes an empty one, because a string_view must not be built from a null pointer.
  // The empty name matches neither option.
  const std::string_view n = name != nullptr ? name : "";
  if (n == "address") opt_Waddress = static_cast<uint8_t>(on);
  if (n == "return-type") opt_Wreturn_type = static_cast<uint8_t>(on);
}

void drv_push_classic_warning_ids(argvec* cmd) {
  // One pass in table order. The steps share state through the option globals, so they cannot be
  // reordered or run apart without changing the result.
  for (const warning_step& step : k_warning_steps) run_warning_step(cmd, step);
}

void drv_push_classic_diag_switches(argvec* cmd) {
  // The general level comes first, and the switches for single ids follow it as refinements.
  hd_warning_level_switch(cmd, opt_Wall);
  if (opt_Wcheck != k_not_given) drv_push_diag_ids(cmd, opt_Wcheck, k_wcheck_ids);
  drv_push_classic_warning_ids(cmd);
  // This group and the next two go straight to the command. Their ids are therefore not recorded
  // in g_fe_diag_items, and the two warning groups stay warnings under "Werror".
  if (g_diag_thread == 1) av_push_option(cmd, "--diag_warning=1710,1711,1712");
  if (g_diag_bsd_compatible == 1) av_push_option(cmd, "--diag_warning=2583,2584");
  if (opt_fopenmp == OPENMP_KIND_STUBS) av_push_option(cmd, "--diag_suppress=3180");
  // Goes through drv_push_diag_ids, so besides the suppress switch the item "D:269" is recorded,
  // even if the format step enabled 269 before.
  if (opt_ffreestanding == 1) drv_push_diag_ids(cmd, 0, "269");
  // Has to stay behind the warning table, where the fatal-errors step may have set the limit to 1.
  // The switch needs a positive limit and the flag that one was given.
  if (opt_fmax_errors > 0 && opt_fmax_errors_given != 0)
    push_joined(cmd, "--error_limit=", std::to_string(opt_fmax_errors).c_str());
  // The collected diagnostic options come after the switches derived from warning options, so they
  // have the later position on the command line.
  av_append_all(cmd, &g_fe_diag_options);
  if (opt_fno_diagnostics_show_caret == 1) av_push_option(cmd, "--brief_diagnostics");
  // These two checks concern C++ classes and are left out in C mode. opt_Wreorder at 1 thus has
  // two effects in C++: id 2407 through the table and the ordering switch here.
  if (g_cxx_mode) {
    if (opt_Wreorder == 1) av_push_option(cmd, "--Weffcpp_ordering");
    if (opt_Wnon_virtual_dtor) av_push_option(cmd, "--Weffcpp_non_virtual_dtor");
  }
}
