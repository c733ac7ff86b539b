// Reporting wrappers: fixed severities and exit rules over the message library, and the internal
// errors that end the run without the table's formatting.
#include "support/report.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "support/exit.h"
#include "support/state.h"

namespace {

void vprint_text(std::FILE* out, msg_id id, va_list args) {
  if (!msg_is_enabled(id)) return;
  msg_record rec;
  msg_record_at(msg_index(static_cast<int>(id)), rec);
  std::vfprintf(out, rec.text, args);
  std::fputc('\n', out);
  std::fflush(out);
}

unsigned emit_with_tail(unsigned mode, msg_id id, const char* tail, va_list args) {
  // Until the start-up installs its rule, the plain program name (none while it is unknown).
  if (g_message_name_source == nullptr) {
    return msg_emit_va_tail(mode, g_program_name, -1, -1, id, tail, args);
  }
  char* name = g_message_name_source(0);
  const unsigned r = msg_emit_va_tail(mode, name, -1, -1, id, tail, args);
  std::free(name);  // as du_free does: the heap strings of support/text.h sit above this file
  return r;
}

}  // namespace

unsigned du_emit(unsigned mode, msg_id id, va_list args) {
  return emit_with_tail(mode, id, nullptr, args);
}

void du_exit_if_error(msg_id id) {
  const unsigned s = msg_severity(id);
  if (msg_is_enabled(id) && s >= SEVERITY_KIND_ERROR && s <= SEVERITY_KIND_ERROR_CATASTROPHIC) {
    du_exit(1);
  }
}

void du_report(int type, msg_id id, ...) {
  va_list args;
  va_start(args, id);
  du_emit(SEVERITY_KIND_ERROR, id, args);
  va_end(args);
  if (type == DU_REPORT_EXIT) du_exit(1);
  if (type == DU_REPORT_EXIT_IF_ERROR) du_exit_if_error(id);
}

// The wrappers below differ only in their emit mode and in whether the warning level lets the
// message out at all.
#define DU_EMIT_THEN_EXIT_IF_ERROR(mode)  \
  va_list args;                           \
  va_start(args, id);                     \
  du_emit(mode, id, args);                \
  va_end(args);                           \
  du_exit_if_error(id)

void du_warning(msg_id id, ...) { DU_EMIT_THEN_EXIT_IF_ERROR(SEVERITY_KIND_WARNING); }

void du_warning_with_tail(const char* tail, msg_id id, ...) {
  va_list args;
  va_start(args, id);
  emit_with_tail(SEVERITY_KIND_WARNING, id, tail, args);
  va_end(args);
  du_exit_if_error(id);
}

void du_warning_once(msg_id id) {
  static std::vector<msg_id> given;
  if (std::find(given.begin(), given.end(), id) != given.end()) return;
  given.push_back(id);
  du_warning(id);
}

void du_remark(msg_id id, ...) { DU_EMIT_THEN_EXIT_IF_ERROR(SEVERITY_KIND_REMARK); }

void du_cmdline_warning(msg_id id, ...) {
  if (g_warning_level < 5) return;
  DU_EMIT_THEN_EXIT_IF_ERROR(SEVERITY_KIND_WARNING_CMDLINE);
}

void du_cmdline_remark(msg_id id, ...) {
  if (g_warning_level < 4) return;
  DU_EMIT_THEN_EXIT_IF_ERROR(SEVERITY_KIND_REMARK_CMDLINE);
}

void du_cmdline_remark_quiet(msg_id id, ...) {
  const unsigned hidden = g_warning_level == 4 ? 0 : MSG_MODE_DISABLED_BY_DEFAULT;
  DU_EMIT_THEN_EXIT_IF_ERROR(SEVERITY_KIND_REMARK_CMDLINE | hidden);
}

#undef DU_EMIT_THEN_EXIT_IF_ERROR

void du_cmdline_error(msg_id id, ...) {
  va_list args;
  va_start(args, id);
  du_emit(SEVERITY_KIND_ERROR_CMDLINE, id, args);
  va_end(args);
  du_exit(1);
}

void du_fatal_internal(msg_id id, ...) {
  // Straight to standard error from the static table: this path may run out of memory itself.
  const msg_record& internal = g_msg_table[msg_index(static_cast<int>(msg_id::internal_error))];
  const msg_record& rec = g_msg_table[msg_index(static_cast<int>(id))];
  if (g_program_name != nullptr) std::fprintf(stderr, "%s: ", g_program_name);
  std::fprintf(stderr, "%s: ", internal.text);
  va_list args;
  va_start(args, id);
  std::vfprintf(stderr, rec.text, args);
  va_end(args);
  std::fputc('\n', stderr);
  std::fflush(stderr);
  du_exit(1);
}

void du_out_of_memory(const char* file, int line) {
  const msg_record& oom = g_msg_table[msg_index(static_cast<int>(msg_id::driver_out_of_memory))];
  du_fatal_internal(msg_id::fatal_msg_format, oom.text, file, line);
}

void du_assert_failed(const char* file, int line) {
  du_fatal_internal(msg_id::assert_msg_format, file, line);
}

char* du_msg_text(msg_id id) { return msg_text(id); }

void du_print_msg_stderr(msg_id id, ...) {
  va_list args;
  va_start(args, id);
  vprint_text(stderr, id, args);
  va_end(args);
}

void du_print_msg_stdout(msg_id id, ...) {
  va_list args;
  va_start(args, id);
  vprint_text(stdout, id, args);
  va_end(args);
}

char* du_diag_number_to_id(const char* text) { return msg_number_to_id(text); }

char* du_diag_id_to_number(const char* id_name) { return msg_id_to_number(id_name); }

char* du_diag_group_numbers(const char* text) { return msg_group_numbers(text); }
