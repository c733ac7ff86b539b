// Unit tests of the processor probes: the names of the processor types.
#include <gtest/gtest.h>

#include <utility>

#include "support/host_cpu.h"

namespace {

TEST(HostCpu, ProcessorNames) {
  const std::pair<int, const char*> cases[] = {
      {2, "velmoric"},  {3, "velmoricpro"},      {10, "orvide"},       {25, "vurn-avx2"},
      {30, "vendrasil-avx512"}, {31, "common-avx512"}, {32, "vendrasil-avx512"},
      {40, "pendrolisk"}, {9, "x86-64"}, {0, "x86-64"}, {-2, "x86-64"}, {52, "x86-64"},
  };
  for (const auto& [id, name] : cases) EXPECT_STREQ(hu_cpu_type_name(id), name) << id;
  EXPECT_EXIT(hu_cpu_type_name(-1), testing::ExitedWithCode(1), "Assertion failed");
}

}  // namespace
