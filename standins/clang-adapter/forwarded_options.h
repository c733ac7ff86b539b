// The suite's own options in a forwarded run, as clang 14 is to get them: the suite's
// Clang-based driver accepts every option of the suite's table that the driver passes on,
// clang 14 only its own.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "llvm/Support/StringSaver.h"

// What a forwarded run hands clang 14, and what the adapter's log says of it.
struct forwarded_items {
  std::vector<const char*> run;
  std::vector<const char*> dropped;
  std::vector<std::string> rewritten;  // "<as received> -> <as clang 14 gets it>"
};

// Takes the option of the suite's table at args[i] (with its separate value) into out: as it is
// where clang 14 has it; respelled where clang 14 has it under another spelling (the OpenMP
// spellings, an offload static library, a processor of the suite's named by "-x", "-march=");
// left out where clang 14 lacks it or has no processor of that name for "-mtune=" or "-mcpu=".
// Returns the items taken: 0 when args[i] is no option of the suite's table (new texts are kept
// by saver).
size_t forward_suite_option(const std::vector<const char*>& args, size_t i,
                            llvm::StringSaver& saver, forwarded_items& out);

