// Host-dependent set-up of the driver: driver-wide settings (the start-up gives them their
// defaults), the tool letters of "Qoption"-style options and the program name shown in front of
// messages.
#pragma once

#include <cstdint>

#include "options/target_settings.h"
#include "support/argvects.h"
#include "support/state.h"

// The directory that holds the driver, and the install root above it (set by the start-up).
extern char* g_bin_dir;
extern char* g_install_root;

// Data model 1..5 (the choice code of the data-model options; 1 is x32, 2 ILP64), 0 before any.
// Driver-wide settings that the defaults give their start values.
extern uint8_t g_cxx_seen;    // a C++ source was seen
extern uint8_t g_cxx_mode;    // started under a C++ driver name
extern uint8_t g_fe_no_bool;  // the classic front end gets "--no_bool"
extern uint8_t g_ipo_explicit;
extern uint8_t g_check_inputs_exist;
extern const char* g_m_ix86_macro;     // "-D_M_IX86="
extern const char* g_m_ix86_fp_macro;  // "-D_M_IX86_FP="
extern char* g_phase_output_name;      // output of a phase that stops before the link
extern char* g_msvc_version_text;
extern char* g_ql_output_name;
extern char* g_kap_tool;  // its directory g_kap_dir is declared with the option layer
extern char* g_basicblk_tool;
// Pushed between groups of values in one list; the classic front-end builder splits on it.
extern const char* g_vector_separator;
// (g_gnu_warning_options is declared with the option layer.)

// Appends every item of g_gnu_warning_options.
void hd_push_gnu_warning_options(argvec* cmd);

// Tool letters of the options that take a tool name, a comma and a value: 1 and *rest set to
// the text after the comma when text starts with name followed by ','; else 0.
int hd_tool_name_matches(const char* name, const char* text, const char** rest);
// The letter of the first tool name that matches (and *rest after its comma); 0 and *rest
// untouched when none does.
void hd_tool_letter(const char* text, char* letter, const char** rest);

// New string (caller frees with du_free): the name printed in front of the driver's messages;
// the option form is the one used in hints that name the option.
char* hd_program_name_for_messages(int option_form);
char* hd_program_name_for_hint();

// Shows the name of the source about to be compiled ("i_show_filename"): the target's echo.
void hd_echo_command(const char* text);
// Host hooks that this host answers with 0: nothing host-specific to do for a tool step, and the
// host's value of a setting the target description asks for.
int hd_tool_step_hook(const char* tool, const char* input, input_kind kind);
int hd_always_zero();
