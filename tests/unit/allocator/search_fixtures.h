// Shared by the run-search tests: a bitmap whose storage ends against an inaccessible page,
// the routine table, and small helpers to lay out bits and compare results.
#pragma once

#include "run_search.h"

#include <gtest/gtest.h>

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <vector>

// Storage of a bitmap of `bits` bits: the blocks that hold them and 64 zero blocks more.
inline uint64_t search_storage_bytes(uint64_t bits) { return (bits + 511) / 512 * 64 + 4096; }

// `bytes` of storage placed so that the byte after the last one faults. One mapping per size,
// kept for the whole run.
inline uint8_t *search_guarded_storage(uint64_t bytes) {
  static std::map<uint64_t, uint8_t *> cache;
  auto it = cache.find(bytes);
  if (it != cache.end())
    return it->second;
  uint64_t page = static_cast<uint64_t>(sysconf(_SC_PAGESIZE));
  uint64_t span = (bytes + page - 1) / page * page;
  void *base = mmap(nullptr, span + page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS,
                    -1, 0);
  if (base == MAP_FAILED)
    return nullptr;
  uint8_t *guard = static_cast<uint8_t *>(base) + span;
  mprotect(guard, page, PROT_NONE);
  uint8_t *storage = guard - bytes;
  cache.emplace(bytes, storage);
  return storage;
}

inline const find_run_table &search_table() {
  static const find_run_table table = [] {
    find_run_table t{};
    alc_fill_search_table(&t);
    return t;
  }();
  return table;
}

// The table slot that serves a fixed run length.
inline unsigned search_slot_of(uint64_t n) {
  if (n < 64)
    return ALC_FIND_SLOT_STEP1 + static_cast<unsigned>(n);
  if (n < 512)
    return ALC_FIND_SLOT_STEP8 + static_cast<unsigned>(n / 8);
  if (n < 4096)
    return ALC_FIND_SLOT_STEP64 + static_cast<unsigned>(n / 64);
  return ALC_FIND_SLOT_STEP512 + static_cast<unsigned>(n / 512);
}

inline find_run_fn search_routine(uint64_t n) { return search_table().find[search_slot_of(n)]; }

// The 232 fixed lengths, built by their own rule rather than from the library's list.
inline std::vector<uint64_t> search_fixed_lengths() {
  std::vector<uint64_t> v;
  for (uint64_t n = 1; n <= 63; ++n)
    v.push_back(n);
  for (uint64_t n = 64; n <= 504; n += 8)
    v.push_back(n);
  for (uint64_t n = 512; n <= 4032; n += 64)
    v.push_back(n);
  for (uint64_t n = 4096; n <= 32768; n += 512)
    v.push_back(n);
  return v;
}

inline void search_set_bits(uint8_t *bitmap, uint64_t from, uint64_t count) {
  for (uint64_t b = from; b < from + count; ++b)
    bitmap[b / 8] |= static_cast<uint8_t>(1u << (b % 8));
}

inline void search_clear_bits(uint8_t *bitmap, uint64_t from, uint64_t count) {
  for (uint64_t b = from; b < from + count; ++b)
    bitmap[b / 8] &= static_cast<uint8_t>(~(1u << (b % 8)));
}

inline bool search_bit(const uint8_t *bitmap, uint64_t b) { return (bitmap[b / 8] >> (b % 8)) & 1; }

// First byte where two storages differ, or -1.
inline int64_t search_first_byte_diff(const uint8_t *a, const uint8_t *b, uint64_t bytes) {
  if (std::memcmp(a, b, bytes) == 0)
    return -1;
  for (uint64_t i = 0; i < bytes; ++i)
    if (a[i] != b[i])
      return static_cast<int64_t>(i);
  return -1;
}

// First of the 256 state words where two states differ, or -1.
inline int search_first_state_diff(const bitmap_state &a, const bitmap_state &b) {
  uint32_t wa[256], wb[256];
  std::memcpy(wa, &a, sizeof wa);
  std::memcpy(wb, &b, sizeof wb);
  for (int i = 0; i < 256; ++i)
    if (wa[i] != wb[i])
      return i;
  return -1;
}
