// What the fuzz targets share: the driver started with its messages sent nowhere, a private
// folder for the input file (the working directory while the driver runs), and exit turned into
// a jump back into the target, since the driver ends the run on every error it finds.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// Starts the driver and makes the private folder, once.
void fuzz_start_driver();
// Writes the input to a file of that name in the private folder; returns its path.
std::string fuzz_write_input(const uint8_t* data, size_t size, const char* name);
// Runs body; when the driver calls exit inside it, the call returns here instead.
void fuzz_run(void (*body)());
