// The classic front end's command of one source or multi-file group: the language, dialect,
// standard, dependency, diagnostic and floating-point switches that precede the back end's.
#pragma once

#include "support/argvects.h"

// Headers every compile of the classic front end includes first ("--system_preinclude").
extern argvec g_system_preincludes;
// Per compile: every diagnostic id the front-end switches enable ("E:" + id) or suppress
// ("D:" + id), for the back end's header to pass on. The per-input compile clears it.
extern argvec g_fe_diag_items;

// Builds the front-end part of the classic compiler's command for one input onto cmd (which holds
// the program): sets the C++ mode from the kind, adjusts the standard for this input, pushes the
// switch list, the C++ trace switches and the preprocessor tool options, and puts the standard
// back. pp_output is the preprocessing output under "MD"/"MMD" (else null); trace_source names
// the C++ trace file. The caller adds the back end's switches and the input.
void drv_build_classic_fe_command(argvec* cmd, const char* source, input_kind kind, const char* pp_output,
                                  const char* trace_source);
// The switch list itself, in its fixed order.
void drv_classic_fe_args(argvec* cmd, const char* source, const char* pp_output, input_kind kind);

// The kind whose language name the front end gets: under C++ mode without "-x", a C kind becomes
// its C++ counterpart; everything else is unchanged.
input_kind drv_classic_lang_kind(input_kind kind);
// "--use_pch" or "--create_pch" with the header file, or nothing.
void drv_push_classic_pch_switches(argvec* cmd);
// The switch of a last phase before compiling: "-M", the preprocess switch, or "-n".
void drv_push_classic_phase_switch(argvec* cmd);

// The warning level, the warning groups by option, the error limit and the collected diagnostic
// options.
void drv_push_classic_diag_switches(argvec* cmd);
// The diagnostic ids of the warning options that were given, in their fixed order.
void drv_push_classic_warning_ids(argvec* cmd);
// One switch for a comma list of ids: enabled (mode 1: as errors under "Werror"/"Werror-all",
// else as warnings) or suppressed (any other mode); each id is recorded in g_fe_diag_items.
void drv_push_diag_ids(argvec* cmd, int mode, const char* ids);
// A "Werror=" (on 1) or "Wno-error=" (on 0) name: "address" and "return-type" store on into
// their warning option; other names change nothing.
void drv_set_warning_by_name(int on, const char* name);

// "--fp:" switches of the floating-point model, its evaluation method and exception mode.
void drv_push_classic_fp_model_switches(argvec* cmd);
// Conversion, speculation, division, precision, flush-to-zero and contraction switches.
void drv_push_classic_fp_switches(argvec* cmd);

// New string: text + " " + word, or a copy of word when text is null.
char* drv_join_space(const char* word, const char* text);
