// Finding option rows and calling their handlers the way the option loop calls them, for the
// handler tests.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "options/options.h"

// The first row with this spelling and keyword, and with this handler when one is given; with a
// value, the first of them that takes one ("-W" alone and "-Wtext" are different rows).
inline int row_of(const char* name, const char* keyword = "", option_handler handler = nullptr,
                  bool with_value = false) {
  for (int i = 1; i < g_option_count; ++i) {
    const option_row& r = g_option_table[i];
    if (std::strcmp(r.name, name) == 0 && std::strcmp(r.keyword, keyword) == 0 &&
        (handler == nullptr || r.handler == handler) &&
        (!with_value || r.arg_kind != OPTION_ARG_KIND_NONE))
      return i;
  }
  ADD_FAILURE() << "no row " << name << " " << keyword;
  return 0;
}

struct call_result {
  option_handler_status status;
  std::string diagnostics;
};

// Runs the row's handler with the separator that stood between the option and its value.
inline option_handler_status invoke(int row, const char* value, char separator = 0) {
  g_option_separator = value != nullptr ? separator : 0;
  return g_option_table[row].handler(value, row);
}

// The same, with what the handler wrote to standard error.
inline call_result run(int row, const char* value, char separator = 0) {
  ::testing::internal::CaptureStderr();
  const option_handler_status status = invoke(row, value, separator);
  return {status, ::testing::internal::GetCapturedStderr()};
}
