// kvc-sup emit: starts the message library from its own options, the way the argument acquisition
// does, then emits messages through the reporting wrappers.
//
//   kvc-sup emit [SETTING...] WRAPPER MESSAGE [ARG...] [+ WRAPPER MESSAGE [ARG...]]...
//
// Settings: --numbers=0|1 --wgroup --verbose --enable=LIST --error=LIST --warning=LIST
//   --remark=LIST --diag-file=PATH --diag-file-append=PATH --level=N, --no-init (emit before
//   the library is started), --fini (close it before emitting), and the shared options.
// Wrappers: report0 report1 report2 warning remark cmdline-warning cmdline-remark
//   cmdline-remark-quiet cmdline-error fatal-internal print-stderr print-stdout, emit=MODE
//   (du_emit with a raw mode; prints the result word on standard output), and out-of-memory,
//   which takes no MESSAGE but a source file and a line. MESSAGE is an id name or a displayed
// number. Each ARG is converted to the type of the matching conversion of the message's text
// (%d and %c take numbers, %s texts).
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "kvc_sup.h"
#include "options/diag.h"
#include "support/messages.h"
#include "support/report.h"
#include "support/signals.h"

namespace {

constexpr size_t k_max_args = 8;

struct sup_arg {
  bool is_int;
  int i;
  const char* s;
};

struct emit_request {
  std::string wrapper;
  unsigned mode = 0;
  msg_id id{};
  std::vector<sup_arg> args;
};

int usage(const char* why) {
  std::fprintf(stderr, "kvc-sup emit: %s\n", why);
  return 2;
}

// The message with that id name or displayed number; false when there is none.
bool find_message(const char* text, msg_id* id) {
  for (int i = 0; i < g_msg_count; ++i) {
    const msg_record& rec = g_msg_table[i];
    if (std::strcmp(rec.id, text) == 0 || std::to_string(rec.number) == text) {
      *id = static_cast<msg_id>(msg_detail::positional(i));
      return true;
    }
  }
  return false;
}

// The argument types that the conversions of a printf format take: true for a number.
std::vector<bool> conversion_types(const char* format) {
  std::vector<bool> types;
  for (const char* p = format; *p != '\0'; ++p) {
    if (*p != '%') continue;
    ++p;
    while (*p != '\0' && std::strchr("-+ #0123456789.lhz", *p) != nullptr) ++p;
    if (*p == '\0') break;
    if (*p == '%') continue;
    types.push_back(*p != 's');
  }
  return types;
}

// Calls f with the arguments, each passed with its own type.
template <typename F, typename... A>
void call_typed(const F& f, const std::vector<sup_arg>& v, size_t k, A... a) {
  if constexpr (sizeof...(A) >= k_max_args) {
    f(a...);
  } else {
    if (k == v.size()) {
      f(a...);
    } else if (v[k].is_int) {
      call_typed(f, v, k + 1, a..., v[k].i);
    } else {
      call_typed(f, v, k + 1, a..., v[k].s);
    }
  }
}

unsigned emit_with_mode(unsigned mode, msg_id id, ...) {
  va_list args;
  va_start(args, id);
  const unsigned r = du_emit(mode, id, args);
  va_end(args);
  return r;
}

int run(const emit_request& r) {
  const std::string& w = r.wrapper;
  const msg_id id = r.id;
  if (w == "out-of-memory") {
    if (r.args.size() != 2) return usage("out-of-memory takes a file and a line");
    du_out_of_memory(r.args[0].s, std::atoi(r.args[1].s));
  }
  bool known = true;
  call_typed(
      [&](auto... a) {
        if (w == "report0") {
          du_report(DU_REPORT_CONTINUE, id, a...);
        } else if (w == "report1") {
          du_report(DU_REPORT_EXIT, id, a...);
        } else if (w == "report2") {
          du_report(DU_REPORT_EXIT_IF_ERROR, id, a...);
        } else if (w == "warning") {
          du_warning(id, a...);
        } else if (w == "remark") {
          du_remark(id, a...);
        } else if (w == "cmdline-warning") {
          du_cmdline_warning(id, a...);
        } else if (w == "cmdline-remark") {
          du_cmdline_remark(id, a...);
        } else if (w == "cmdline-remark-quiet") {
          du_cmdline_remark_quiet(id, a...);
        } else if (w == "cmdline-error") {
          du_cmdline_error(id, a...);
        } else if (w == "fatal-internal") {
          du_fatal_internal(id, a...);
        } else if (w == "print-stderr") {
          du_print_msg_stderr(id, a...);
        } else if (w == "print-stdout") {
          du_print_msg_stdout(id, a...);
        } else if (w.rfind("emit=", 0) == 0) {
          std::printf("result 0x%x\n", emit_with_mode(r.mode, id, a...));
          std::fflush(stdout);
        } else {
          known = false;
        }
      },
      r.args, 0);
  return known ? 0 : usage("unknown wrapper");
}

}  // namespace

int sup_emit(int argc, char** argv) {
  sup_start();
  bool init = true;
  bool fini = false;
  int i = 1;
  for (; i < argc && std::strncmp(argv[i], "--", 2) == 0; ++i) {
    const std::string_view a = argv[i];
    auto value = [&](std::string_view key) -> const char* {
      return a.substr(0, key.size()) == key ? argv[i] + key.size() : nullptr;
    };
    if (sup_common_option(argv[i])) continue;
    if (const char* v = value("--numbers=")) {
      g_msg_settings.show_numbers = std::atoi(v);
    } else if (a == "--wgroup") {
      g_msg_settings.show_wgroup = 1;
    } else if (a == "--verbose") {
      g_msg_settings.show_alt_text = 1;
    } else if (const char* v = value("--enable=")) {
      g_msg_settings.enable_list = v;
    } else if (const char* v = value("--error=")) {
      g_msg_settings.error_list = v;
    } else if (const char* v = value("--warning=")) {
      g_msg_settings.warning_list = v;
    } else if (const char* v = value("--remark=")) {
      g_msg_settings.remark_list = v;
    } else if (const char* v = value("--diag-file=")) {
      g_msg_settings.output_path = v;
      g_msg_settings.append = 0;
    } else if (const char* v = value("--diag-file-append=")) {
      g_msg_settings.output_path = v;
      g_msg_settings.append = 1;
    } else if (const char* v = value("--level=")) {
      g_warning_level = std::atoi(v);
    } else if (a == "--no-init") {
      init = false;
    } else if (a == "--fini") {
      fini = true;
    } else {
      return usage("unknown setting");
    }
  }

  // Parse every request before emitting anything, so a usage error prints no diagnostic.
  std::vector<emit_request> requests;
  while (i < argc) {
    emit_request r;
    r.wrapper = argv[i++];
    if (r.wrapper.rfind("emit=", 0) == 0) {
      r.mode = static_cast<unsigned>(std::strtoul(r.wrapper.c_str() + 5, nullptr, 0));
    }
    if (r.wrapper != "out-of-memory") {
      if (i >= argc) return usage("a wrapper needs a message");
      if (!find_message(argv[i++], &r.id)) return usage("no such message");
    }
    for (; i < argc && std::strcmp(argv[i], "+") != 0; ++i) {
      r.args.push_back({false, 0, argv[i]});
    }
    if (i < argc) ++i;  // the "+" between requests
    if (r.wrapper != "out-of-memory") {
      const std::vector<bool> types =
          conversion_types(g_msg_table[msg_index(static_cast<int>(r.id))].text);
      if (types.size() != r.args.size() || types.size() > k_max_args) {
        return usage("the message takes another number of arguments");
      }
      for (size_t k = 0; k < types.size(); ++k) {
        r.args[k].is_int = types[k];
        if (types[k]) r.args[k].i = static_cast<int>(std::strtol(r.args[k].s, nullptr, 0));
      }
    }
    requests.push_back(r);
  }
  if (requests.empty()) return usage("nothing to emit");

  if (init) msg_init();
  if (fini) msg_fini();
  for (const emit_request& r : requests) {
    const int status = run(r);
    if (status != 0) return status;
  }
  hu_exit(0);
}
