// What the offload stand-ins agree on to carry the device dependencies of a host program: the
// bundler records in each object the device symbols of its device parts, the dependency tool reads
// those of the objects a host link took and writes a module that refers to them through one
// global, and the post-link step, after the device link, takes that global out again.
#pragma once

#include <string_view>

// The section "<prefix><kind>-<triple>" of a bundled object: the symbols that its device part for
// that target defines, each followed by a NUL byte. Linkers keep the section in what they make,
// the sections of all the objects they take joined into one.
constexpr std::string_view k_offload_symbols_section = ".kvc_offload_symbols.";

// The global of the dependency module that refers to every symbol the module names.
constexpr std::string_view k_offload_deps_global = "__kvc_offload_deps";
