// The sections of an ELF file, for the stand-ins that read what objects and programs carry.
#pragma once

#include <cstdint>
#include <cstring>
#include <map>
#include <optional>
#include <string>
#include <string_view>

// The sections of an ELF file (32 or 64 bits, either byte order) whose names start with prefix,
// by the rest of their names, with their contents (empty for a section that takes no room in the
// file). Null when data is no ELF file, and when it is one that is cut short, which error then
// describes.
inline std::optional<std::map<std::string, std::string>> standin_elf_sections(std::string_view data,
                                                                              std::string_view prefix,
                                                                              std::string& error) {
  error.clear();
  if (data.size() < 52 || !data.starts_with("\x7f" "ELF")) return std::nullopt;
  const bool wide = data[4] == 2;
  const bool big = data[5] == 2;
  bool short_read = false;
  const auto get = [&](uint64_t at, int size) -> uint64_t {
    if (at > data.size() || size > static_cast<int>(data.size() - at)) {
      short_read = true;
      return 0;
    }
    uint64_t v = 0;
    for (int i = 0; i < size; ++i) {
      const unsigned char b = data[at + (big ? i : size - 1 - i)];
      v = (v << 8) | b;
    }
    return v;
  };
  const auto cut_short = [&](const char* text) {
    error = text;
    return std::nullopt;
  };
  const uint64_t shoff = wide ? get(0x28, 8) : get(0x20, 4);
  const uint64_t shentsize = get(wide ? 0x3a : 0x2e, 2);
  const uint64_t shnum = get(wide ? 0x3c : 0x30, 2);
  const uint64_t shstrndx = get(wide ? 0x3e : 0x32, 2);
  if (short_read) return cut_short("ELF header is cut short");
  std::map<std::string, std::string> found;
  if (shoff == 0 || shnum == 0 || shstrndx >= shnum) return found;
  const auto header = [&](uint64_t index) { return shoff + index * shentsize; };
  const auto offset_of = [&](uint64_t h) { return wide ? get(h + 0x18, 8) : get(h + 0x10, 4); };
  const auto size_of = [&](uint64_t h) { return wide ? get(h + 0x20, 8) : get(h + 0x14, 4); };
  const uint64_t names = offset_of(header(shstrndx));
  constexpr uint64_t k_nobits = 8;
  for (uint64_t i = 0; i < shnum; ++i) {
    const uint64_t h = header(i);
    const uint64_t name_at = names + get(h, 4);
    if (short_read) return cut_short("ELF header is cut short");
    if (name_at >= data.size()) return cut_short("ELF section name lies outside the file");
    const std::string_view name(data.data() + name_at, strnlen(data.data() + name_at, data.size() - name_at));
    if (!name.starts_with(prefix)) continue;
    const uint64_t offset = offset_of(h);
    const uint64_t size = get(h + 4, 4) == k_nobits ? 0 : size_of(h);
    if (short_read) return cut_short("ELF header is cut short");
    if (offset > data.size() || size > data.size() - offset)
      return cut_short("ELF section runs past the end of the file");
    found[std::string(name.substr(prefix.size()))] = std::string(data.substr(offset, size));
  }
  return found;
}
