// The offload bundler's bundle and unbundle commands and the offload dependency tool's command.
#pragma once

#include <cstdint>

#include "support/argvects.h"
#include "support/text.h"

// Bundles files (bundle true) into the bundle file, or unbundles the bundle file into files, for
// the targets (texts "sycl-<triple>" or "openmp-<triple>") and the host ("host-" + host triple,
// last when bundling, first when unbundling). type_code 1..12 names the bundle type ("i", "ii",
// "ll", "bc", "s", "o", "gch", "ast", "ao", "aoo", "oo", "a"); 0 gives no "-type=". Answers the
// bundler's exit status.
int td_bundle_offload_files(const char* host_triple, const argvec* targets, const argvec* files,
                            const char* bundle_file, int32_t type_code, bool bundle);

// Pushes prefix + item, as a driver option item, for every item of source in order.
void td_push_prefixed_items(argvec* dest, const argvec* source, const char* prefix);

// Runs the offload dependency tool: "-targets=" + ("sycl-" for kind 1, else "openmp-") + the
// triple (which is parsed first, for its diagnostics), "-outputs=" + the output and the input,
// each only when given. Answers the tool's exit status.
int td_collect_offload_deps(const char* triple, const char* output, const char* input, int32_t offload_kind);
