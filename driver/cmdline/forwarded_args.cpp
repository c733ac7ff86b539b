// The argument list that the Clang-based driver reads in a forwarded run. Its argument files are
// read by its own rules, which differ from the driver's: no comments, GNU or Windows quoting, a
// byte-order mark skipped or converted, a NUL taken as a character, a file that does not read
// left as an item. The check of a forwarded run's outputs must see the very list the program
// sees, or it misses an output that names an input.
#include "cmdline/forwarded_args.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "cmdline/cmdline.h"
#include "support/files.h"
#include "support/process.h"
#include "support/report.h"
#include "support/text.h"

namespace {

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// Appends the UTF-8 bytes of one code point.
void append_utf8(uint32_t code, std::string* out) {
  if (code < 0x80) {
    out->push_back(static_cast<char>(code));
  } else if (code < 0x800) {
    out->push_back(static_cast<char>(0xc0 | (code >> 6)));
    out->push_back(static_cast<char>(0x80 | (code & 0x3f)));
  } else if (code < 0x10000) {
    out->push_back(static_cast<char>(0xe0 | (code >> 12)));
    out->push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3f)));
    out->push_back(static_cast<char>(0x80 | (code & 0x3f)));
  } else {
    out->push_back(static_cast<char>(0xf0 | (code >> 18)));
    out->push_back(static_cast<char>(0x80 | ((code >> 12) & 0x3f)));
    out->push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3f)));
    out->push_back(static_cast<char>(0x80 | (code & 0x3f)));
  }
}

// UTF-16 after its byte-order mark (which tells the byte order) as UTF-8; false for an odd
// length or a surrogate without its pair.
bool utf16_to_utf8(const std::string& bytes, std::string* out) {
  if (bytes.size() % 2 != 0) return false;
  const bool big_endian = static_cast<unsigned char>(bytes[0]) == 0xfe;
  const auto unit = [&](size_t i) {
    const auto hi = static_cast<unsigned char>(bytes[big_endian ? i : i + 1]);
    const auto lo = static_cast<unsigned char>(bytes[big_endian ? i + 1 : i]);
    return static_cast<uint32_t>(hi << 8 | lo);
  };
  out->clear();
  for (size_t i = 2; i < bytes.size(); i += 2) {
    uint32_t code = unit(i);
    if (code >= 0xdc00 && code <= 0xdfff) return false;
    if (code >= 0xd800 && code <= 0xdbff) {
      if (i + 2 >= bytes.size()) return false;
      const uint32_t low = unit(i + 2);
      if (low < 0xdc00 || low > 0xdfff) return false;
      code = 0x10000 + ((code - 0xd800) << 10) + (low - 0xdc00);
      i += 2;
    }
    append_utf8(code, out);
  }
  return true;
}

// An item as the program's argument vector holds it: up to its first NUL.
std::string up_to_nul(const std::string& item) { return item.substr(0, item.find('\0')); }

// Whether the item's program splits argument files with Windows quoting.
bool windows_quoting(const argvec* typed) {
  bool windows = hu_driver_is_cl() != 0;
  for (uint32_t i = 0; i < typed->count; ++i) {
    if (std::strcmp(typed->items[i], "--rsp-quoting=posix") == 0) windows = false;
    if (std::strcmp(typed->items[i], "--rsp-quoting=windows") == 0) windows = true;
  }
  return windows;
}

// The items of argument file name, false when it does not read (it does not exist, is a
// directory, may not be read or does not convert). Any other kind of file ends the run: reading
// it here would take its text from the program.
bool read_items(const std::string& name, bool windows, std::vector<std::string>* items) {
  struct stat st;
  if (name.empty() || stat(name.c_str(), &st) != 0 || S_ISDIR(st.st_mode)) return false;
  if (!S_ISREG(st.st_mode))
    du_cmdline_error(msg_id::unable_to_open_argument_file1, name.c_str());
  std::FILE* f = hu_fopen_regular(name.c_str());
  if (f == nullptr) return false;
  std::string bytes;
  char buf[4096];
  for (size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;) bytes.append(buf, n);
  std::fclose(f);
  std::string text;
  if (!cmdl_argument_file_text(std::move(bytes), &text)) return false;
  *items = windows ? cmdl_split_windows_quoted(text) : cmdl_split_gnu_quoted(text);
  for (std::string& item : *items) item = up_to_nul(item);
  return true;
}

// The items of a CL variable: Windows quoting, the first '#' of an item standing for '='.
std::vector<std::string> cl_variable_items(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr) return {};
  std::vector<std::string> items = cmdl_split_windows_quoted(value);
  for (std::string& item : items) {
    const size_t hash = item.find('#');
    if (hash != std::string::npos) item[hash] = '=';
  }
  return items;
}

}  // namespace

std::vector<std::string> cmdl_split_gnu_quoted(std::string_view text) {
  std::vector<std::string> items;
  std::string item;
  size_t i = 0;
  const size_t end = text.size();
  while (i < end) {
    const char c = text[i];
    if (is_blank(c)) {
      if (!item.empty()) items.push_back(item);
      item.clear();
      ++i;
    } else if (c == '\\' && i + 1 < end) {
      item.push_back(text[i + 1]);
      i += 2;
    } else if (c == '\'' || c == '"') {
      // Up to the matching quote; a backslash still takes the next character.
      for (++i; i < end && text[i] != c; ++i) {
        if (text[i] == '\\' && i + 1 < end) ++i;
        item.push_back(text[i]);
      }
      if (i == end) break;
      ++i;
    } else {
      item.push_back(c);
      ++i;
    }
  }
  if (!item.empty()) items.push_back(item);
  return items;
}

std::vector<std::string> cmdl_split_windows_quoted(std::string_view text) {
  std::vector<std::string> items;
  std::string item;
  const auto separates = [](char c) { return c == '\0' || is_blank(c); };
  // Outside an item, inside one, or inside quotes within one.
  enum { BETWEEN, IN_ITEM, IN_QUOTES } state = BETWEEN;
  const size_t end = text.size();
  for (size_t i = 0; i < end; ++i) {
    const char c = text[i];
    if (c == '\\') {
      size_t n = 0;
      while (i + n < end && text[i + n] == '\\') ++n;
      const bool quote_follows = i + n < end && text[i + n] == '"';
      item.append(quote_follows ? n / 2 : n, '\\');
      i += n - 1;
      if (quote_follows && n % 2 != 0) {
        item.push_back('"');
        ++i;
      }
      if (state == BETWEEN) state = IN_ITEM;
      continue;
    }
    if (state == IN_QUOTES) {
      if (c != '"') {
        item.push_back(c);
      } else if (i + 1 < end && text[i + 1] == '"') {
        item.push_back('"');
        ++i;
      } else {
        state = IN_ITEM;
      }
      continue;
    }
    if (separates(c)) {
      if (state == IN_ITEM) items.push_back(item);
      item.clear();
      state = BETWEEN;
    } else if (c == '"') {
      state = IN_QUOTES;
    } else {
      item.push_back(c);
      state = IN_ITEM;
    }
  }
  if (state == IN_ITEM) items.push_back(item);
  return items;
}

bool cmdl_argument_file_text(std::string bytes, std::string* text) {
  const auto byte = [&bytes](size_t i) { return static_cast<unsigned char>(bytes[i]); };
  if (bytes.size() >= 2 &&
      ((byte(0) == 0xff && byte(1) == 0xfe) || (byte(0) == 0xfe && byte(1) == 0xff)))
    return utf16_to_utf8(bytes, text);
  if (bytes.size() >= 3 && byte(0) == 0xef && byte(1) == 0xbb && byte(2) == 0xbf) bytes.erase(0, 3);
  *text = std::move(bytes);
  return true;
}

argvec cmdl_forwarded_arg_list(const argvec* typed) {
  const bool windows = windows_quoting(typed);
  std::vector<std::string> items;
  if (hu_driver_is_cl()) items = cl_variable_items("CL");
  const size_t first_typed = items.size();
  for (uint32_t i = 0; i < typed->count; ++i) items.emplace_back(typed->items[i]);

  // The files being read, each with the end of its items in the list: a file that names one of
  // them again stays an item.
  struct open_file {
    std::string name;
    size_t end;
  };
  std::vector<open_file> open;
  for (size_t i = first_typed; i < items.size();) {
    while (!open.empty() && i >= open.back().end) open.pop_back();
    if (items[i].empty() || items[i][0] != '@') {
      ++i;
      continue;
    }
    const std::string name = items[i].substr(1);
    bool again = false;
    for (const open_file& file : open)
      again = again || hu_same_file(name.c_str(), file.name.c_str());
    std::vector<std::string> read;
    if (again || !read_items(name, windows, &read)) {
      ++i;
      continue;
    }
    if (static_cast<int>(open.size()) > k_max_arg_file_depth)
      du_report(DU_REPORT_EXIT, msg_id::argument_file_nesting_level_exceeded, k_max_arg_file_depth);
    for (open_file& file : open) file.end += read.size() - 1;
    open.push_back({name, i + read.size()});
    items.erase(items.begin() + static_cast<std::ptrdiff_t>(i));
    items.insert(items.begin() + static_cast<std::ptrdiff_t>(i), read.begin(), read.end());
  }
  if (hu_driver_is_cl()) {
    for (std::string& item : cl_variable_items("_CL_")) items.push_back(std::move(item));
  }

  argvec list{};
  av_init(&list);
  for (const std::string& item : items)
    av_push_arg(&list, du_copy(up_to_nul(item)), INPUT_KIND_ARG);
  return list;
}
