// What the adapter changes in a "-cc1" or "-cc1as" command before clang 14 runs it: the items
// clang 14 refuses (offload target lists among them), the spellings it writes its own way
// ("-mllvm" values too) and the processor names it knows (the "-mllvm" values it knows are shared
// with the LTO plug-in shim, in mllvm_allowed.h). In every list, a spelling that ends in '='
// stands for itself with any value attached.
#pragma once

#include <string_view>

#include "mllvm_allowed.h"

// Items refused on their own: the suite's own options, then values clang 14 does not take.
constexpr std::string_view k_cc1_refused_items[] = {
    "-fkorva-compatibility",
    "--gnu_version=",
    "-disable-korva-proprietary-opts",
    "-gnu-permissive",
    "-fargument-noalias",
    "-fprofile-ml-use",
    "-traceback",
    "-fkorva-long-double-size=",
    "-mintrinsic-promote",
    "-mx87-precision=",
    "-fopenmp-late-outline",
    "-fkorva-advanced-optim",
    "-ax=",
    "-mauto-arch=",
    "-floopopt-pipeline=",
    "-fno-korva-openmp-offload",
    "-fkorva-openmp-region",
    "-fsycl-instrument-device-code",
    "-fopenmp-threadprivate-legacy",
    "-fkorva-libkvrc-allowed",
    "-fms-debug-info-file-type=",
    "-mGLOB_kvmf_attr=",
    "-fveclib=TESVAR",
    "-debugger-tuning=kvdb",
};

// Options whose value is the next item, refused together with it.
struct cc1_refused_pair {
  std::string_view option;
  std::string_view value;  // the one refused value; empty: every value
};

constexpr cc1_refused_pair k_cc1_refused_pairs[] = {
    {"-header-base-path", ""},
    {"-mgpopt", ""},
    {"-fvisibility", "extern"},
};

// The SPIR architectures. clang 14 refuses them as offload targets in "-fopenmp-targets="
// ("OpenMP target is invalid"): an entry of the list names one when its architecture (the text
// before the first '-') is one of these, alone or with '_' and a sub-architecture ("spir64_gen");
// such an item is dropped whole. It knows no sub-architecture of them in "-triple" either.
constexpr std::string_view k_cc1_spir_archs[] = {"spir", "spir64"};

// Items clang 14 takes under another spelling; a value attached to a spelling that ends in '='
// moves to the new one.
struct cc1_rewrite {
  std::string_view from;
  std::string_view to;
};

constexpr cc1_rewrite k_cc1_rewrites[] = {
    {"-Ox", "-O2"},
    {"-Ot", "-O2"},
    {"-mno-zero-initialized-in-bss", "-fno-zero-initialized-in-bss"},
    {"-femit-coverage-notes", "-ftest-coverage"},
    {"-femit-coverage-data", "-fprofile-arcs"},
    {"-fms-debug-info-obj-file=", "-object-file-name="},
};

// "-mllvm" values that clang 14 takes under another spelling, with the "-cc1" option that goes with
// the new one (empty: none).
struct cc1_mllvm_rewrite {
  std::string_view from;
  std::string_view to;
  std::string_view with;
};

constexpr cc1_mllvm_rewrite k_cc1_mllvm_rewrites[] = {
    // The suite's second assembly dialect, destination first, is clang 14's other x86 dialect,
    // for the listing and for inline assembly alike, as clang 14's driver gives it.
    {"-x86-asm-syntax=korva", "-x86-asm-syntax=intel", "-inline-asm=intel"},
};

// The processor names clang 14 lists for "-target-cpu", read from it when the adapter is built.
constexpr std::string_view k_cc1_target_cpus[] = {
#include "cc1_target_cpus.inc"
};
