// The "-plugin-opt=" words of the suite's link-time optimisation that LLVM 14 takes: the LTO
// plug-in shim hands only these to LLVMgold, the ld.lld stand-in only these to this machine's lld.
#pragma once

#include <string_view>

#include "mllvm_allowed.h"

// The words LLVM's linkers take besides the LLVM options.
constexpr std::string_view k_lto_plugin_words[] = {"mcpu=", "O0", "O1", "O2", "O3", "thinlto"};

// True for a word that LLVM 14 takes: one of those, or an LLVM option that clang 14 takes after
// "-mllvm" (mllvm_allowed.h).
inline bool lto_word_handed_on(std::string_view word) {
  return standin_listed(k_lto_plugin_words, word) || standin_listed(k_mllvm_allowed, word);
}
