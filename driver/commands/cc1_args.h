// Argument groups of the front end's "-cc1" command: dependent libraries, the action, the
// compatibility and diagnostics arguments, target features, dependency files, the math-library
// attributes, optimisation, sanitizers, the input language and the language standard.
#pragma once

#include "support/argvects.h"

// The "--dependent-lib=" list of a target whose objects name their default libraries.
void drv_push_dependent_libs(argvec* cmd);
// What the front end does with an input of the kind: preprocess, emit IR, assembly or an object,
// or check the syntax.
void drv_push_cc1_action(argvec* cmd, input_kind kind);
// Compatibility, language and diagnostics arguments; object_name (may be null) names the debug
// information's object on a Windows target.
void drv_push_compat_options(argvec* cmd, const char* object_name);
// "-target-feature" and the feature, for each feature in order.
void drv_push_target_features(argvec* cmd, const argvec* features);
// The dependency-file arguments of a dependency-only run or "MD"; dep_name (may be null) is the
// dependency output chosen by the compile step.
void drv_push_dependency_file_opts(argvec* cmd, const char* source, const char* dep_name);
// The math library's attribute switch.
void drv_push_math_attr_opts(argvec* cmd);
// Optimisation arguments, then the optimiser's option groups (named after source).
void drv_push_optimization_opts(argvec* cmd, const char* source);
// Memory-sanitizer arguments.
void drv_push_sanitizer_opts(argvec* cmd);
// "-x" and the front end's name of the input's language.
void drv_push_x_language(argvec* cmd, input_kind kind);
// "-std=" and the standard; without one given, the default standard becomes opt_std (the caller
// restores it after the build).
void drv_push_std(argvec* cmd);
