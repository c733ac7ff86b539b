// Helpers of the allocator's test programs: blocks filled with a pattern of their own and checked
// against it, request sizes across every route of the allocator, and the mappings of the process,
// read without allocating.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

// A block as the program sees it: where, how long, and the seed of its pattern.
struct shadow {
  unsigned char *p;
  size_t size;
  uint8_t seed;
};

inline uint8_t alc_pattern(uint8_t seed, size_t i) { return static_cast<uint8_t>(seed + i * 131 + (i >> 8)); }

// Every byte of the first and last 512 and one byte in 61 between them: enough to see a block
// overlap another or lose its contents, and quick on blocks of megabytes.
inline size_t alc_next_index(size_t i, size_t n) {
  if (i < 512 || i + 512 >= n)
    return i + 1;
  size_t j = i + 61;
  return j + 512 < n ? j : n - 512;
}

inline void alc_fill(shadow &s) {
  for (size_t i = 0; i < s.size; i = alc_next_index(i, s.size))
    s.p[i] = alc_pattern(s.seed, i);
}

// The first filled byte below n that differs from the pattern, or n when none does.
inline size_t alc_first_difference(const shadow &s, size_t n) {
  for (size_t i = 0; i < n; i = alc_next_index(i, s.size))
    if (s.p[i] != alc_pattern(s.seed, i))
      return i;
  return n;
}

inline bool alc_zeroed(const unsigned char *p, size_t n) {
  for (size_t i = 0; i < n; i = alc_next_index(i, n))
    if (p[i])
      return false;
  return true;
}

// A request size for the random number r: small classes, medium slabs, runs of units, now and
// then a long run, the zero-filled region's lengths and blocks the size of a few megabytes.
inline size_t alc_random_size(uint64_t r) {
  switch (r % 16) {
  case 0:
    return r % 5;  // zero and the smallest classes
  case 1: case 2: case 3: case 4: case 5:
    return (r >> 4) % 257;
  case 6: case 7: case 8: case 9:
    return 257 + (r >> 4) % (35328 - 256);
  case 10: case 11: case 12:
    return 35329 + (r >> 4) % (20 * 70656);
  case 13:
    return (r >> 4) % 2 ? 70656 * (1 + (r >> 8) % 8) : 716785 + (r >> 8) % (1048576 - 716785);
  case 14:
    return 2 * 1024 * 1024 + (r >> 4) % (6 * 1024 * 1024);
  default:
    return (r >> 4) % 64 ? (r >> 8) % 4096 : 24 * 1024 * 1024 + (r >> 8) % (16 * 1024 * 1024);
  }
}

// Mappings of /proc/self/maps, read into static storage without allocating.
struct mapping {
  uint64_t start, end;
};

inline size_t alc_read_maps(mapping *out, size_t max) {
  static char text[1 << 20];
  int fd = open("/proc/self/maps", O_RDONLY);
  size_t len = 0;
  for (ssize_t n; fd >= 0 && (n = read(fd, text + len, sizeof text - 1 - len)) > 0;)
    len += static_cast<size_t>(n);
  if (fd >= 0)
    close(fd);
  text[len] = 0;
  size_t count = 0;
  for (char *line = text; *line && count < max;) {
    char *end;
    uint64_t s = strtoull(line, &end, 16);
    uint64_t e = strtoull(end + 1, nullptr, 16);
    out[count++] = {s, e};
    char *nl = strchr(line, '\n');
    if (!nl)
      break;
    line = nl + 1;
  }
  return count;
}

// Mappings of 8 GiB or more: the allocator's region, once it has reserved one.
inline size_t alc_count_regions() {
  static mapping maps[8192];
  size_t n = alc_read_maps(maps, 8192), regions = 0;
  for (size_t i = 0; i < n; i++)
    regions += maps[i].end - maps[i].start >= (uint64_t(1) << 33);
  return regions;
}
