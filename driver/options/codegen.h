// Code-generation option handlers: automatic dispatch and tuning processors, prefetching,
// position independence, alignment, unrolling, word size and linker emulation, the freestanding
// modes and the run-time libraries left out of the link.
#pragma once

#include "options/options.h"

// "mauto-arch": the comma list of processors for automatic dispatch.
option_handler_status opt_h_mauto_arch(const char* value, int row);
// "mcpu", "mtune": the processor to tune for.
option_handler_status opt_h_mcpu(const char* value, int row);
option_handler_status opt_h_opt_jump_tables(const char* value, int row);
// Rows that catch a value no other row of their name accepts (a warning, nothing stored), and
// rows that match a name given without its required value.
option_handler_status opt_h_arg_not_supported(const char* value, int row);
option_handler_status opt_h_arg_required(const char* value, int row);
// Prefetching: on/off (row value), a level, and one or two prefetch distances.
option_handler_status opt_h_opt_prefetch(const char* value, int row);
option_handler_status opt_h_opt_prefetch_level(const char* value, int row);
option_handler_status opt_h_opt_prefetch_distance(const char* value, int row);
// Word size and linker emulation: the row code is the word size (1 = 64-bit, 2 = 32-bit).
option_handler_status opt_h_mx32(const char* value, int row);
option_handler_status opt_h_m_emulation(const char* value, int row);
option_handler_status opt_h_m_emulation_x32(const char* value, int row);
option_handler_status opt_h_ffreestanding(const char* value, int row);
option_handler_status opt_h_korva_freestanding(const char* value, int row);
option_handler_status opt_h_korva_freestanding_level(const char* value, int row);
// Instruction toggles that the driver no longer takes (a warning; the row code picks the
// suggested -march), except fsgsbase in the LLVM family, which is a target feature.
option_handler_status opt_h_mcrc32(const char* value, int row);
// PIC/PIE choice: 1 none, 2 fpic, 3 fPIC, 4 fpie, 5 fPIE.
option_handler_status opt_h_fpic(const char* value, int row);
option_handler_status opt_h_falign_functions(const char* value, int row);
option_handler_status opt_h_unroll(const char* value, int row);
// Assembler dialect: 1 att, 2 korva.
option_handler_status opt_h_masm(const char* value, int row);
option_handler_status opt_h_falign_stack(const char* value, int row);
option_handler_status opt_h_mstackrealign(const char* value, int row);
option_handler_status opt_h_fextend_arguments(const char* value, int row);
// The maker's run-time libraries left out of the link, one bit each (-1 = all).
option_handler_status opt_h_no_korva_lib(const char* value, int row);
