// Stand-in for the suite's offload runtime, lib/libomptarget.a: the entry points that clang 14's
// host code for the OpenMP target constructs calls, answered as by a runtime that finds no device.
// Nothing is registered and no data moves, so the host's memory stays what every construct sees;
// each target region is refused, and the host code then runs the region's host version itself.
// The wrapped device images are plain data sections that call nothing here.
#include <cstdint>

namespace {

// Any status but 0 tells the caller that the region did not run on a device.
constexpr int32_t k_offload_refused = -1;

}  // namespace

extern "C" {

// The "requires" clauses of each translation unit, given at start-up.
void __tgt_register_requires(int64_t) {}

// Target regions.
int32_t __tgt_target_mapper(void*, int64_t, void*, int32_t, void**, void**, int64_t*, int64_t*,
                            void**, void**) {
  return k_offload_refused;
}

int32_t __tgt_target_teams_mapper(void*, int64_t, void*, int32_t, void**, void**, int64_t*,
                                  int64_t*, void**, void**, int32_t, int32_t) {
  return k_offload_refused;
}

int32_t __tgt_target_nowait_mapper(void*, int64_t, void*, int32_t, void**, void**, int64_t*,
                                   int64_t*, void**, void**, int32_t, void*, int32_t, void*) {
  return k_offload_refused;
}

int32_t __tgt_target_teams_nowait_mapper(void*, int64_t, void*, int32_t, void**, void**, int64_t*,
                                         int64_t*, void**, void**, int32_t, int32_t, int32_t,
                                         void*, int32_t, void*) {
  return k_offload_refused;
}

// The loop trip count announced before a region.
void __kmpc_push_target_tripcount_mapper(void*, int64_t, uint64_t) {}

// Data mapping: with no device every mapping is the host data itself.
void __tgt_target_data_begin_mapper(void*, int64_t, int32_t, void**, void**, int64_t*, int64_t*,
                                    void**, void**) {}
void __tgt_target_data_end_mapper(void*, int64_t, int32_t, void**, void**, int64_t*, int64_t*,
                                  void**, void**) {}
void __tgt_target_data_update_mapper(void*, int64_t, int32_t, void**, void**, int64_t*, int64_t*,
                                     void**, void**) {}
void __tgt_target_data_begin_nowait_mapper(void*, int64_t, int32_t, void**, void**, int64_t*,
                                           int64_t*, void**, void**) {}
void __tgt_target_data_end_nowait_mapper(void*, int64_t, int32_t, void**, void**, int64_t*,
                                         int64_t*, void**, void**) {}
void __tgt_target_data_update_nowait_mapper(void*, int64_t, int32_t, void**, void**, int64_t*,
                                            int64_t*, void**, void**) {}

// User-defined mappers call these while the runtime maps their data, which never happens here.
int64_t __tgt_mapper_num_components(void*) { return 0; }
void __tgt_push_mapper_component(void*, void*, void*, int64_t, int64_t, void*) {}

}  // extern "C"
