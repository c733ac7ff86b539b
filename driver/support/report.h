// Reporting wrappers through which the driver emits its messages: each has a fixed severity and a
// fixed exit rule. Internal errors bypass the table's formatting and end the run at once.
#pragma once

#include <cstdarg>

#include "support/messages.h"

// du_report types: go on, end the run with status 1, or end it when the message is an error.
constexpr int DU_REPORT_CONTINUE = 0;
constexpr int DU_REPORT_EXIT = 1;
constexpr int DU_REPORT_EXIT_IF_ERROR = 2;

void du_report(int type, msg_id id, ...);
void du_warning(msg_id id, ...);
// du_warning whose line goes on after the record's text with tail (see msg_emit_va_tail).
void du_warning_with_tail(const char* tail, msg_id id, ...);
// A warning without arguments that a run gives at most once, however often its cause is seen
// (the prescan runs again for the forwarded arguments and in every pass).
void du_warning_once(msg_id id);
void du_remark(msg_id id, ...);
void du_cmdline_warning(msg_id id, ...);
void du_cmdline_remark(msg_id id, ...);
void du_cmdline_remark_quiet(msg_id id, ...);
[[noreturn]] void du_cmdline_error(msg_id id, ...);
unsigned du_emit(unsigned mode, msg_id id, va_list args);
void du_exit_if_error(msg_id id);

// Writes "<program>: internal error: <text>" to standard error and ends the run with status 1.
[[noreturn]] void du_fatal_internal(msg_id id, ...);
// Exhausted memory at the given source place: an internal error, status 1.
[[noreturn]] void du_out_of_memory(const char* file, int line);
// A failed internal check at the given source place: an internal error, status 1.
[[noreturn]] void du_assert_failed(const char* file, int line);

// Texts. New strings are freed with du_free; null means no such record.
char* du_msg_text(msg_id id);
void du_print_msg_stderr(msg_id id, ...);
void du_print_msg_stdout(msg_id id, ...);
char* du_diag_number_to_id(const char* text);
char* du_diag_id_to_number(const char* id_name);
char* du_diag_group_numbers(const char* text);
