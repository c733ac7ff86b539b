// The LLVM options of the suite's "-mllvm" groups that clang 14's code generator knows: the clang
// adapter keeps them after "-mllvm", the LTO plug-in shim and the ld.lld stand-in hand them on to
// LLVM's link-time optimiser (lto_words.h).
#pragma once

#include <algorithm>
#include <span>
#include <string_view>

// A spelling that ends in '=' stands for itself with any value attached. Every other value goes
// (an option LLVM does not know that starts with "-h" makes clang 14 print the option help and
// exit 0 without an object).
constexpr std::string_view k_mllvm_allowed[] = {
    "-x86-asm-syntax=att",
    "-dwarf-inlined-strings=",
    "-enable-gvn-hoist",
    "-unroll-max-count=",
    "-unroll-full-max-count=",
    "-x86-align-branch=",
    "-x86-align-branch-boundary=",
    "-x86-branches-within-32B-boundaries",
    "-x86-pad-max-prefix-size=",
};

// True when item is the spelling, or carries a value attached to a spelling ending in '='.
inline bool standin_matches(std::string_view spelling, std::string_view item) {
  return spelling.ends_with('=') ? item.starts_with(spelling) : item == spelling;
}

// True when item matches one of the spellings.
inline bool standin_listed(std::span<const std::string_view> spellings, std::string_view item) {
  return std::ranges::any_of(spellings,
                             [item](std::string_view s) { return standin_matches(s, item); });
}
