// The routine table: which search serves each entry of the four step tables, and the general
// search. The allocator core reaches the searches only through it.
#include "search.h"

#include <array>

namespace {

struct alc_named_routine {
  uint64_t length;
  find_run_fn find;
};

#define ALC_ROUTINE_ITEM(N) alc_named_routine{N, alc_find_run_##N},
constexpr alc_named_routine g_alc_routines[] = {ALC_RUN_LENGTHS(ALC_ROUTINE_ITEM)};
#undef ALC_ROUTINE_ITEM

constexpr find_run_fn alc_routine_for(uint64_t length) {
  for (const alc_named_routine &r : g_alc_routines)
    if (r.length == length)
      return r.find;
  return nullptr;
}

// Entry 0 of every step table is the one-unit search; entry e the search for e x step units.
// The low entries of the coarser tables hold the finer tables' routines of the same length.
constexpr std::array<find_run_fn, ALC_FIND_SLOT_GENERAL> alc_build_slots() {
  std::array<find_run_fn, ALC_FIND_SLOT_GENERAL> slots{};
  struct step_table {
    unsigned first_slot;
    unsigned entries;
    uint64_t step;
  };
  constexpr step_table tables[] = {{ALC_FIND_SLOT_STEP1, 64, 1},
                                   {ALC_FIND_SLOT_STEP8, 64, 8},
                                   {ALC_FIND_SLOT_STEP64, 64, 64},
                                   {ALC_FIND_SLOT_STEP512, 65, 512}};
  for (const step_table &t : tables)
    for (unsigned e = 0; e < t.entries; ++e)
      slots[t.first_slot + e] = alc_routine_for(e == 0 ? 1 : e * t.step);
  return slots;
}

constexpr std::array<find_run_fn, ALC_FIND_SLOT_GENERAL> g_alc_slots = alc_build_slots();

constexpr bool alc_all_slots_filled() {
  for (find_run_fn f : g_alc_slots)
    if (f == nullptr)
      return false;
  return true;
}
static_assert(alc_all_slots_filled(), "every step-table entry has a routine of its length");

} // namespace

void alc_fill_search_table(find_run_table *table) {
  for (unsigned slot = 0; slot < ALC_FIND_SLOT_GENERAL; ++slot)
    table->find[slot] = g_alc_slots[slot];
  table->general = alc_find_run_general;
}
