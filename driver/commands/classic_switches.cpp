// The classic compiler's switches that need the host: the C++ front end's "--bool" with its trace
// file name, and the groups every back-end command carries.
#include "commands/classic_switches.h"

#include "options/options.h"
#include "options/pgo.h"
#include "options/target_settings.h"
#include "support/paths.h"
#include "support/temp.h"
#include "support/text.h"
#include "toolchain/host_setup.h"
#include "toolchain/probes.h"

char* g_whole_archive_fixup_file = nullptr;

namespace {

void push_value(argvec* cmd, const char* prefix, const char* value) {
  av_push_option(cmd, du_concat(prefix, value));
}

// The linker version from the pass's linker probe (asked again while it is not known). With
// "i_force_script" the back end is told the fixed version of the scripted link, but only when no
// version was found yet in this pass.
const char* linker_version(bool forcing) {
  const bool cached = g_probe_ld_version != nullptr && (g_probe_cache_flags & PROBE_CACHE_LD_VERSION);
  if (forcing && !cached && opt_i_force_script) g_force_ld_version = 1;
  return hu_ld_version(g_linker_tool);
}

}  // namespace

void opt_push_classic_fe_bool(argvec* cmd, const char*, const char* trace_source) {
  if (!g_cxx_mode) return;
  av_push_option(cmd, "--bool");
  if (trace_source != nullptr) g_ti_file = hu_derive_name(trace_source, ".ti", true, 1);
}

void opt_push_pgo_switches(argvec* cmd) {
  av_push_option(cmd, "-mPGOPTI_gen_threadsafe_level=0");
  if (g_pgo_kind == PGO_KIND_PROF_GEN) av_push_option(cmd, "-mPGOPTI_pgo_gen");
  if (opt_ffunction_sections == 1) av_push_option(cmd, "-mPGOPTI_func_group=FALSE");
}

void opt_push_fat_lto_switches(argvec* cmd) {
  if (hu_version_compare(linker_version(false), "2.21") < 0) return;
  av_push_option(cmd, "-mIPOPT_lto_object_enabled");
  av_push_option(cmd, "-mIPOPT_lto_object_value=1");
}

void opt_push_dummy_obj_switches(argvec* cmd) {
  av_push_option(cmd, "-mIPOPT_dummy_obj_gen");
  av_push_option(cmd, "-mPGOPTI_conv_icall_pgosf");
}

void opt_push_ipo_switches(argvec* cmd, const char* object_output) {
  opt_push_fat_lto_switches(cmd);
  if (opt_ipo_wp != 0 && g_ipo_explicit) opt_push_dummy_obj_switches(cmd);
  if (opt_ipo_wp != 0 && g_ip_enabled) av_push_option(cmd, "-mIPOPT_il_in_obj");
  if (object_output != nullptr) push_value(cmd, "-mIPOPT_obj_output_file_name=", object_output);
  g_whole_archive_fixup_file = hu_temp_file("warch");
  push_value(cmd, "-mIPOPT_whole_archive_fixup_file_name=", g_whole_archive_fixup_file);
}

void opt_push_linker_switches(argvec* cmd) {
  const char* version = linker_version(true);
  if (version != nullptr) push_value(cmd, "-mGLOB_linker_version=", version);
  if (g_ld_is_gold) av_push_option(cmd, "-mGLOB_linker_is_gold");
  if (g_linker_tool != nullptr) push_value(cmd, "-mGLOB_linker=", g_linker_tool);
}

void opt_push_cfi_switch(argvec* cmd) {
  if (opt_fdwarf2_cfi_asm != 255) {
    av_push_option(cmd, opt_fdwarf2_cfi_asm == 1 ? "-mDEBUG_cfi=TRUE" : "-mDEBUG_cfi=FALSE");
    return;
  }
  // Older linkers cannot take the assembler's call-frame directives.
  const char* version = linker_version(false);
  if (version == nullptr || hu_version_compare(version, "2.20") >= 0) return;
  opt_fdwarf2_cfi_asm = 0;
  av_push_option(cmd, "-mDEBUG_cfi=FALSE");
}

void opt_push_driver_tempfile_switch(argvec* cmd) {
  g_driver_tempfile = hu_temp_file("tempfile");
  push_value(cmd, "-mGLOB_driver_tempfile_name=", g_driver_tempfile);
}

void opt_push_pgo_ipo_switches(argvec* cmd, const char* object_output) {
  opt_push_pgo_switches(cmd);
  opt_push_ipo_switches(cmd, object_output);
  opt_push_linker_switches(cmd);
  opt_push_cfi_switch(cmd);
  opt_push_driver_tempfile_switch(cmd);
}
