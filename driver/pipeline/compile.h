// The per-input compile loop of a pass: every source becomes a preprocessing run, a front-end-only
// run, a precompiled-header run or a compile followed by the target's assemble step, one at a time
// or in parallel job slots.
#pragma once

#include <cstdint>

#include "support/argvects.h"

// Sources collected for one multi-file compile ("i_multisrc"), and whether the group was started.
extern argvec g_multisrc_group;
extern uint8_t g_multisrc_group_open;
// An LLVM-family header input is being compiled into a precompiled header.
extern uint8_t g_pch_header_compile;

// Ends the run with a command-line error when a file that the pass writes is one of its inputs,
// before anything runs: the names that only the settled options tell. The dependency file (also
// as "-Wp,-MD,f", "-Wp,-MMD,f" or the DEPENDENCIES_OUTPUT and SUNPRO_DEPENDENCIES variables name
// it), the program (also under its default name) and what each source's compile writes beside
// the user's files under a name made from the source's when no name was given: its preprocessed
// text ("P"), assembly ("S") or object ("c"), and what "-save-temps" keeps (the preprocessed
// text, the assembly listing and, for a link, the object). An offload run is not checked here.
void drv_check_written_outputs();
// Compiles every source of the pass; the status of the first failure (ORed with the statuses of
// the jobs still running, which are always waited for), else 0.
int drv_compile_inputs();
// The language of the input about to be compiled: C++ for a C++ kind and for a C kind under a C++
// driver name (unless "-x c"); standard input without a language needs a preprocessing phase; a
// preprocessed input makes no dependency file.
void drv_language_mode_for_input(input_kind kind);
// Before each input: undoes the previous header compile's settings and, for a header, turns the
// input into a precompiled-header compile (the kind may change).
void drv_pch_state(const char* path, input_kind* kind);

// The compile chain of one source into the output name (its placeholder in the link list).
int drv_compile_input(const char* path, input_kind kind, const char* output, int slot);
int drv_compile_or_batch(const char* path, input_kind kind, char** object, const char* output, int slot);
int drv_compile_batch(argvec* sources, char** object, int slot);
int drv_compile_and_check(argvec* sources, const char* path, input_kind kind, char** object, const char* output,
                          int slot);
int drv_compile_one(argvec* sources, const char* path, input_kind kind, char** object, const char* output,
                    const char* tool, int slot);
// After a synchronous compile, or from a parallel job's completion: failed outputs removed and
// reported, the object settled, the post-compile trace.
int drv_after_compile(const char* path, char** object, const char* output, int status);
// The completion callback of a parallel compile job.
int32_t drv_parallel_slot_done(int slot);
// A failed compile's outputs; the message that names the source and the status.
void drv_remove_failed_outputs(const char* output, const char* object);
void drv_report_compile_aborted(const char* path, int status);

// "i_self-check": the same compile again with the self-check tool, and the comparison of both.
void drv_self_check(argvec* sources, const char* path, input_kind kind, int slot);
int drv_self_check_compare(const char* output);

// Runs that stop before the compile.
int drv_frontend_only(const char* path, input_kind kind);
int drv_run_frontend_step(const char* path, input_kind kind, const char* output);
int drv_preprocess_only(const char* path, input_kind kind);

// An assembler source of the host pass and its object, for the final pass.
void drv_record_asm_pair(const char* path, input_kind kind, const char* output);
// The basic-block tool over a compile's listing and object.
int drv_run_basicblk(const char* name, const char* object);
// Copies the file's bytes to standard output.
void drv_print_file(const char* path);
