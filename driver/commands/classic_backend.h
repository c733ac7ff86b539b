// The classic back end's switches: the header of every back-end command (word size, version,
// diagnostics, data model) and the main list that follows the front-end switches, among them what
// the command line says about the link it takes part in.
#pragma once

#include <cstdint>

#include "support/argvects.h"

// Back-end code-generation keywords, "name=value" each, that finalisation settles.
extern argvec g_codegen_options;
// How the stack protector's runtime is linked: 1 nothing, 2 the C library's, 3 the C library's with
// its guard variable, 4 "libssp.a"; 0 while no protector was asked.
extern int32_t g_stack_protector_kind;
// An optimisation report needs debug information that is not on.
extern uint8_t g_report_needs_debug;

// The assembly file the classic back end may leave beside the object, and the list files of a
// multi-file compile (its sources, and the outputs to remove when it fails).
extern char* g_backend_alt_asm;
extern char* g_multisrc_src_file;
extern char* g_multisrc_clean_file;
// "-mGLOB_diag_dump" went to a back end already in this run: only the first command gets it.
extern uint8_t g_diag_dump_sent;
// Run-time check bits of "-mP3OPT_debug_gz=": 2 for "ftrapuv", 10 for "check" keyword "stack".
// Only ever ORed, so a value once reached stays for the later inputs of the run.
extern int32_t g_debug_gz_flags;

// Pushes prefix + value as one item, the value printed with the printf format given ("%d",
// "0x%x", ...).
void drv_push_joined_number(argvec* cmd, const char* prefix, int32_t value, const char* format);

// The name the link is known by: the first object or other file of g_link_inputs ("-loffload"
// for an offload-only link), else the first item, the module-definition file or "-loffload".
const char* drv_first_link_input_name();

// The checked-pointer options are not available here: this step pushes nothing and keeps its
// place in front of the header.
void drv_push_check_pointer_switches(argvec* cmd);
// Word size, version, diagnostics and data model, in this order.
void drv_push_classic_be_header(argvec* cmd);
void drv_push_be_version_switch(argvec* cmd);
void drv_push_be_diag_switches(argvec* cmd);
// The main list for one input: source is its path, kind its input kind, asm_out where its
// assembly output name is stored, object the object the back end writes (null for none).
void drv_push_classic_be_switches(argvec* cmd, const char* source, input_kind kind, char** asm_out,
                                  const char* object);

// Groups of the main list.
void drv_push_defaultlib_switches(argvec* cmd);
void drv_push_check_stack_switch(argvec* cmd);
void drv_push_be_debug_switches(argvec* cmd, const char* source);
void drv_push_asm_backup_switch(argvec* cmd);
void drv_push_dashboard_switches(argvec* cmd);
void drv_push_ipo_link_only_switch(argvec* cmd);
void drv_push_obj_output_switch(argvec* cmd, const char* object);
void drv_push_multisrc_switches(argvec* cmd);
void drv_push_source_dialect_switches(argvec* cmd, input_kind kind);
