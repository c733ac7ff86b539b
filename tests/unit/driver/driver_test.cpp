// The driver's start-up: what becomes of a run that exhausts memory in a container.
#include <gtest/gtest.h>

#include <string>

#include "driver.h"

#ifndef __SANITIZE_ADDRESS__  // the sanitizer's allocator stops the run itself
TEST(StartUp, ExhaustedMemoryInAContainerIsAnInternalError) {
  EXPECT_EXIT(
      {
        drv_start_up("kvc-cc");
        std::string text;
        text.reserve(text.max_size() / 2);
      },
      testing::ExitedWithCode(1), "kvc-cc: internal error: out of memory \\(.*driver.cpp, line [0-9]+\\)");
}
#endif
