// The classic back end's command: the header, the main switch list and the optimisation section,
// one case each = option variables and globals in, switches out; the state kept between the
// commands of a run; the back-end name tables; and the internal assertions.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <string>

#include "cmdline/cmdline.h"
#include "cmdline/matcher.h"
#include "commands/cc1.h"
#include "commands/classic_backend.h"
#include "commands/classic_backend_opt.h"
#include "commands/fragments.h"
#include "driver/settings_fixture.h"
#include "options/inputs.h"
#include "options/offload.h"
#include "support/paths.h"
#include "support/temp.h"
#include "support/text.h"
#include "toolchain/banner.h"
#include "toolchain/host_setup.h"
#include "toolchain/install_roots.h"
#include "toolchain/setup.h"

namespace {

// Registers the shared driver environment while globals are being initialised, so its set-up runs
// before the first test. Googletest takes ownership of the object and deletes it itself; the
// variable exists because the call needs a declaration at namespace scope.
const auto* g_env = ::testing::AddGlobalTestEnvironment(new driver_env);

// A 64-bit Linux compile of one C source into an object at the defaults, with the settings that
// option finalisation leaves for the classic family; the run-wide state of the builder is fresh.
// The target set-up of the fresh pass puts the target's properties back (a Linux target writes
// an assembly backup beside the object).
void classic_compile() {
  // Must stay first: the assignments below adjust the state this pass sets up, and a call placed
  // after them could undo them.
  fresh_pass(DRIVER_FAMILY_KIND_CLASSIC);
  // Cases in this file push entries onto these four lists, so they are emptied here; otherwise one
  // table row's sources or CPU features would show up in the next row's command. Rows push onto
  // them again straight afterwards.
  for (argvec* v : {&g_source_list, &g_link_inputs, &g_codegen_options, &g_cpu_feature_options}) av_free(v);
  g_last_phase = PHASE_KIND_OBJECT;
  g_source_language = 1;
  g_cxx_mode = 0;
  // 2 is the size that needs no switch. 1 writes -mGLOB_long_double_size_64=true, 3 writes the 128
  // form, and 0 ends the run with an internal assertion, so a case cannot leave this at zero.
  opt_long_double = 2;
  // 2 is an accepted inlining level; 3 trips an internal assertion in the optimisation section, as
  // the death test at the end shows.
  opt_Ob = 2;
  opt_O = OPT_LEVEL_KIND_O2;
  g_opt_implied = 1;
  // Higher than the other versions the cases try (310 to 430), so the default command behaves as
  // with a recent GCC. At 310 the -mGLOB_gcc_version switch disappears altogether.
  opt_gcc_version = 1220;
  // Reaches the back end unsplit: the whole text, spaces included, becomes the value of one
  // -mGLOB_options_string item.
  g_recorded_command_line = du_strdup("kvc -c x.c");
  // Makes the next command count as the first of a run again. Without it,
  // DiagDumpOnlyOnTheFirstCommand would depend on which tests had run before it.
  g_diag_dump_sent = 0;
  // Cases compare exact -mP3OPT_debug_gz values (2 for ftrapuv alone, 10 together with the two
  // checks), so no bits of an earlier row may be left here.
  g_debug_gz_flags = 0;
  // A case that sets opt_fstack_protector to 4, 5 or 6 has to set this too: protector 4 with kind
  // 0 ends in an internal assertion. Protector 2 is accepted with kind 0.
  g_stack_protector_kind = 0;
  g_report_needs_debug = 0;
  g_line_tables_only = 0;
  g_output_dir = nullptr;
  g_temp_object_names = 0;
  g_fbuiltin_given = 0;
  g_ip_off = 0;
  g_product_identity = 0;
  g_math_attr_lib = nullptr;
  g_temp_stem = nullptr;
  g_offload_option_given = 0;
  g_def_file = nullptr;
  g_pgo_lib_required = 0;
}

// Header and main list of one back-end command for source (kind) writing object.
strings be_command(const char* source = "x.c", input_kind kind = INPUT_KIND_C, const char* object = "x.o") {
  argvec cmd{};
  // Passed by address so the main list can hand a name back. The tests check the item list and the
  // globals g_asm_output_name and g_backend_alt_asm instead, so the value is dropped here.
  char* asm_out = nullptr;
  // These three calls fix the layout of the command. At the defaults this first one adds nothing,
  // which is why tests can expect the header's -mGLOB_varn64 at index 0.
  drv_push_check_pointer_switches(&cmd);
  drv_push_classic_be_header(&cmd);
  // The main list takes in the optimisation section as well: -mCG_wsr_movbe=T, which opt_section
  // produces on its own, is also expected in a default command from here.
  drv_push_classic_be_switches(&cmd, source, kind, &asm_out, object);
  // Has to come before av_free, because callers read the returned items after the argument vector
  // is gone.
  strings items = items_of(cmd);
  av_free(&cmd);
  return items;
}

// Runs the optimisation section alone, without header or main list, which keeps expected lists
// short enough to compare exactly. The call also has side effects on globals:
// OldProcessorGenerationForLaterMacros calls it just for the change it makes to opt_m386.
strings opt_section() {
  argvec cmd{};
  drv_push_be_opt_switches(&cmd);
  strings items = items_of(cmd);
  av_free(&cmd);
  return items;
}

// Compares whole items, so "-mGLOB_ansi_alias" does not match "-mGLOB_ansi_alias=FALSE". To rule
// out a switch whatever its value, use has_prefix.
bool has(const strings& items, const std::string& item) {
  return std::find(items.begin(), items.end(), item) != items.end();
}

// Matches the start of an item, so a short prefix covers a family: "-mDEBUG_" stands for all the
// debug switches that begin that way. A prefix that is the start of a longer switch name matches
// that one too.
bool has_prefix(const strings& items, const std::string& prefix) {
  return std::any_of(items.begin(), items.end(), [&](const std::string& s) { return s.starts_with(prefix); });
}

// An absent entry names a prefix; one ending in '$' names a whole item.
bool has_absent(const strings& items, const std::string& entry) {
  // The '$' is cut off and the rest compared whole. "-mP3OPT_asm_target=P3OPT_ASM_TARGET_GAS$"
  // therefore forbids plain GAS while still allowing P3OPT_ASM_TARGET_GAS_KORVA, which the bare
  // prefix would also hit.
  if (entry.ends_with('$')) return has(items, entry.substr(0, entry.size() - 1));
  return has_prefix(items, entry);
}

// The items of `wanted` occur in `items` in this order (others may come between).
::testing::AssertionResult in_order(const strings& items, const strings& wanted) {
  // Marks where the next search starts. It moves forward and never back, so the check takes one
  // pass over the command. An empty `wanted` succeeds at once, which lets a case test absences
  // alone.
  auto at = items.begin();
  for (const std::string& w : wanted) {
    // Searches from the last match onwards, not from the beginning. An item that stands earlier in
    // the command is therefore reported as a failure, hence the wording "missing or out of order".
    at = std::find(at, items.end(), w);
    if (at == items.end()) return ::testing::AssertionFailure() << "missing or out of order: " << w;
    // Steps past the match; without this, an item listed twice in `wanted` would be satisfied by a
    // single occurrence.
    ++at;
  }
  return ::testing::AssertionSuccess();
}

// Puts one item on a line, so a failure message shows the full command in its order.
std::string joined(const strings& items) {
  std::string out;
  for (const std::string& s : items) out += s + "\n";
  return out;
}

TEST(ClassicBackEnd, DefaultLinuxCCommand) {
  classic_compile();
  const strings items = be_command();
  // Fatal on purpose: the checks below index the first three items and call back(), which would be
  // undefined on a shorter list.
  ASSERT_GE(items.size(), 3u);
  EXPECT_EQ(items[0], "-mGLOB_varn64=TRUE");
  EXPECT_EQ(items[1], "-mP1OPT_version=2024.1.0-korva64");
  // The header contributes two items here, so the main list's first switch lands at index 2. A
  // diagnostic or data-model switch would be written by the header and push it further back.
  EXPECT_EQ(items[2], "-mP1OPT_print_version=FALSE") << "no diagnostic or data-model switch by default";
  EXPECT_TRUE(in_order(
      items, {"-mCG_use_gas_got_workaround=F", "-mGLOB_gcc_version=1220", "-mGLOB_options_string=kvc -c x.c",
              "-mGLOB_cxx_limited_range=FALSE", "-mCG_extend_parms=FALSE", "-mCG_wsr_movbe=T",
              "-mP3OPT_asm_target=P3OPT_ASM_TARGET_GAS", "-mGLOB_obj_output_file=x.o",
              "-mGLOB_source_dialect=GLOB_SOURCE_DIALECT_C", "-mP1OPT_source_file_name=x.c"}))
      << joined(items);
  // The expected path comes from the same helper the driver code can use, so the test holds in
  // whatever directory it is run. This is the final item as long as g_classic_be_options is empty.
  EXPECT_EQ(items.back(), "-mP1OPT_full_source_file_name=" + take(hu_absolute_path("x.c")));
  // These are prefixes, so a switch fails the test whatever its value; "-mGLOB_eh_" rules out both
  // the C++ form -mGLOB_eh_linux and the C form -mGLOB_eh_c_linux.
  for (const char* absent : {"-mGLOB_os_target=", "-mP3OPT_obj_target=", "-mP1OPT_call_name_convention=",
                             "-mGLOB_source_preproc", "-mGLOB_long_double_size", "-mGLOB_eh_",
                             "-mGLOB_as_output_file="})
    EXPECT_FALSE(has_prefix(items, absent)) << absent;
  // Counts instead of looking the item up, since a lookup would also pass if the version were
  // written twice.
  EXPECT_EQ(std::count_if(items.begin(), items.end(),
                          [](const std::string& s) { return s.starts_with("-mP1OPT_version="); }),
            1);
  EXPECT_FALSE(has(items, "")) << "no empty item";
}

// Calls the header function by itself, so the comparison can be exact in content and order.
// Repeated options of one kind are joined with commas in the order they were pushed: "E:177" then
// "D:9" becomes E:177,D:9.
TEST(ClassicBackEnd, HeaderOf32BitTargetWithDiagnosticsAndDataModel) {
  classic_compile();
  // Changes two things in the header: -mGLOB_varn64 becomes FALSE, and the version text ends in
  // kv32 instead of korva64.
  g_target_word_size = WORD_SIZE_KIND_32;
  // Set apart from the word size: it brings the last two items, the 64-bit long and routine
  // pointer sizes, although the target is a 32-bit one.
  g_data_model = DATA_MODEL_KIND_LP64;
  av_push(&opt_diag_enable_disable, "E:177", INPUT_KIND_ARG);
  av_push(&opt_diag_enable_disable, "D:9", INPUT_KIND_ARG);
  av_push(&opt_diag_error, "1", INPUT_KIND_ARG);
  av_push(&opt_diag_error, "2", INPUT_KIND_ARG);
  av_push(&opt_diag_warning, "3", INPUT_KIND_ARG);
  av_push(&opt_diag_remark, "4", INPUT_KIND_ARG);
  opt_diag_verbose = 1;
  // An explicit 0 is different from leaving the option alone. Here it writes the switch with
  // FALSE, while the default command, which does not touch it, has no such switch. The message
  // catalogue setting below works the same way.
  opt_diag_id_numbers = 0;
  opt_diag_file = du_strdup("d.txt");
  opt_diag_message_catalog = 0;
  argvec cmd{};
  drv_push_classic_be_header(&cmd);
  EXPECT_EQ(items_of(cmd),
            (strings{"-mGLOB_varn64=FALSE", "-mP1OPT_version=2024.1.0-kv32",
                     "-mGLOB_diag_enable_disable=E:177,D:9", "-mGLOB_diag_error=1,2", "-mGLOB_diag_warning=3",
                     "-mGLOB_diag_remark=4", "-mGLOB_diag_verbose", "-mGLOB_diag_use_numbers=FALSE",
                     "-mGLOB_diag_file=d.txt", "-mGLOB_diag_use_message_catalog=FALSE", "-mGLOB_long_size_64",
                     "-mGLOB_routine_pointer_size_64"}));
  av_free(&cmd);
}

// Switches that belong together in one command, as the main list orders them, and switches the
// case must not produce.
struct list_case {
  // Shown through SCOPED_TRACE when a check fails, so the failing row can be found in the table.
  const char* what;
  // Runs after classic_compile, so a row states just its differences from the default compile.
  std::function<void()> set;
  // Checked with in_order: the order counts, but other switches may stand between these.
  strings present;
  // Prefixes, or whole items when they end in '$'; see has_absent.
  strings absent;
  // This and the two members below have defaults so that a row can stop after `absent`. Rows are
  // positional, so a new member belongs at the end, with a default of its own.
  const char* source = "x.c";
  input_kind kind = INPUT_KIND_C;
  const char* object = "x.o";
};

// Builds one full command per row from a fresh set-up, then checks order, absences and that no
// empty item got in. The checks are non-fatal, so a failing row does not hide the rows after it.
void check_list_cases(const std::vector<list_case>& cases) {
  for (const list_case& c : cases) {
    SCOPED_TRACE(c.what);
    classic_compile();
    c.set();
    const strings items = be_command(c.source, c.kind, c.object);
    EXPECT_TRUE(in_order(items, c.present)) << joined(items);
    for (const std::string& a : c.absent) EXPECT_FALSE(has_absent(items, a)) << a << "\n" << joined(items);
    EXPECT_FALSE(has(items, ""));
  }
}

TEST(ClassicBackEnd, MainListCases) {
  check_list_cases({
      {"record switches, msasm, align, PIC, PIE, traceback, extended args, endian, bin dir",
       [] {
         opt_sox = opt_sox_profile = opt_sox_inline = opt_fasm_blocks = 1;
         // Even the value 0 gives -mP2OPT_align_option_used=TRUE: the switch reports that the
         // option was used, not what it was set to.
         opt_align = 0;
         // A request for position-independent code writes the bare switch, followed by a
         // preemption model. The next row sets 0 and expects the =FALSE form with no preemption
         // model; this row's absent entry keeps the two forms apart.
         opt_pic_requested = 1;
         opt_pie_requested = 1;
         opt_traceback = 1;
         opt_fextend_arguments = 2;
         opt_endian = 1;
         g_frontend_dir = du_strdup("/opt/bin");
       },
       {"-mP1OPT_print_version=FALSE", "-mGLOB_save_options_in_exe", "-mGLOB_save_prof_info_in_exe",
        "-mIPOPT_ninl_save_info_in_exe", "-mGLOB_use_msasm", "-mCG_use_gas_got_workaround=F",
        "-mP2OPT_align_option_used=TRUE", "-mGLOB_gcc_version=1220", "-mGLOB_position_independent_code",
        "-mGLOB_preemption_model=3", "-mGLOB_position_independent_executable",
        "-mGLOB_cxx_limited_range=FALSE", "-mGLOB_traceback", "-mCG_extend_parms=TRUE",
        "-mGLOB_biendian_mode=TRUE", "-mGLOB_compiler_bin_directory=/opt/bin"},
       {"-mGLOB_position_independent_code=FALSE"}},
      {"PIC off and an old GCC version",
       [] {
         opt_pic_requested = 0;
         opt_gcc_version = 310;
       },
       {"-mGLOB_position_independent_code=FALSE"},
       {"-mGLOB_gcc_version=", "-mGLOB_preemption_model"}},
      {"ftrapuv", [] { opt_ftrapuv = 1; }, {"-mP3OPT_debug_gz=2"}, {}},
      {"ftrapuv with check stack and uninitialized",
       [] {
         // Alone, ftrapuv gives -mP3OPT_debug_gz=2 (the row above). With the stack and
         // uninitialised checks the same switch carries 10, that is 2 with 8 added, so the
         // settings share one value instead of writing a switch each.
         opt_ftrapuv = 1;
         opt_check_stack = 1;
         opt_check_uninit = 1;
       },
       {"-mGLOB_runtime_check_undefined", "-mP3OPT_debug_gz=10"},
       {}},
      {"64-bit Windows target",
       [] { g_target_kind = TARGET_KIND_WINDOWS; },
       {"-mP3OPT_inline_alloca", "-mGLOB_routine_pointer_size_64", "-mGLOB_split_functions=0",
        "-mGLOB_uarch_tuning=0x0"},
       {}},
      {"64-bit VxWorks without mrtp or mcmodel",
       [] { g_target_os_kind = TARGET_OS_KIND_VXWORKS; },
       {"-mSYMTAB_address_model=3", "-mGLOB_os_target=GLOB_OS_TARGET_VXWORKS"},
       {"-mGLOB_rtp_mode"}},
      {"VxWorks real-time process",
       [] {
         g_target_os_kind = TARGET_OS_KIND_VXWORKS;
         // The real-time process setting replaces the default code model. In the row above,
         // without it, the command carries -mSYMTAB_address_model=3; here that switch must be gone
         // and -mGLOB_rtp_mode=TRUE takes its place.
         opt_mrtp = 1;
       },
       {"-mGLOB_rtp_mode=TRUE"},
       {"-mSYMTAB_address_model="}},
      {"large code model on Linux", [] { opt_mcmodel = 4; }, {"-mSYMTAB_address_model=5"}, {}},
      {"code model on a 32-bit target",
       [] {
         // On 64 bits the written address model is this value plus one: 4 gives 5 in the row
         // above, and NameTables covers 1 to 3. A 32-bit target writes no address model even
         // though one was requested.
         opt_mcmodel = 4;
         g_target_word_size = WORD_SIZE_KIND_32;
       },
       {"-mGLOB_varn64=FALSE"},
       {"-mSYMTAB_address_model="}},
      {"OpenMP stubs without and with a thread tool",
       [] { opt_fopenmp = OPENMP_KIND_STUBS; },
       {"-mPAROPT_openmp_stubs=TRUE", "-mGLOB_openmp_stub_lib"},
       {}},
      {"OpenMP stubs under the thread tool",
       [] {
         opt_fopenmp = OPENMP_KIND_STUBS;
         // The thread tool drops the stub library switch; the stubs themselves stay on.
         g_thread_tool_mode = THREAD_TOOL_MODE_KIND_ASSURE;
       },
       {"-mPAROPT_openmp_stubs=TRUE"},
       {"-mGLOB_openmp_stub_lib"}},
      {"masm korva, visibility, disabled builtins, static consts, EH and unwind settings, unsigned char",
       [] {
         // Must replace the default assembler name, not add a second one. The absent entry ends in
         // '$' because the expected GAS_KORVA begins with the forbidden GAS.
         opt_asm_target = 4;
         opt_fvisibility = 2;
         // Two names pushed separately have to come out as one switch, memcpy,abs, in push order.
         av_push(&opt_fno_builtin, "memcpy", INPUT_KIND_ARG);
         av_push(&opt_fno_builtin, "abs", INPUT_KIND_ARG);
         opt_fkeep_static_consts = 1;
         opt_fnon_call_exceptions = 1;
         opt_fasynchronous_unwind_tables = 0;
         opt_funsigned_char = 1;
         opt_Winline = 1;
       },
       {"-mP3OPT_asm_target=P3OPT_ASM_TARGET_GAS_KORVA", "-mSYMTAB_visibility=2",
        "-mP2OPT_intrin_disable_name=memcpy,abs", "-mP2OPT_suppress_unreferenced_locals=FALSE",
        "-mGLOB_ceh_asyncron_model", "-mGLOB_async_unwind_tables=FALSE", "-mGLOB_unsigned_char=true",
        "-mIPOPT_ninl_winline_report", "-mGLOB_obj_output_file=x.o"},
       {"-mP3OPT_asm_target=P3OPT_ASM_TARGET_GAS$"}},
      {"asynchronous unwind tables on",
       [] { opt_fasynchronous_unwind_tables = 1; },
       {"-mGLOB_async_unwind_tables=TRUE"},
       {}},
      {"preprocessed C input",
       [] {},
       {"-mGLOB_source_preproc=T", "-mGLOB_source_dialect=GLOB_SOURCE_DIALECT_C",
        "-mP1OPT_source_file_name=x.i"},
       {},
       "x.i",
       INPUT_KIND_C_PREPROCESSED},
      {"C++ source",
       [] {},
       {"-mGLOB_source_dialect=GLOB_SOURCE_DIALECT_C_PLUS_PLUS"},
       {"-mGLOB_source_preproc"},
       "y.cpp",
       INPUT_KIND_CXX},
      {"standard input without a language",
       [] {},
       {"-mGLOB_source_dialect=GLOB_SOURCE_DIALECT_NONE"},
       {},
       "-",
       INPUT_KIND_STDIN},
      {"bitcode", [] {}, {"-mGLOB_source_dialect=GLOB_SOURCE_DIALECT_C"}, {}, "x.bc", INPUT_KIND_BITCODE},
      {"64-bit long double", [] { opt_long_double = 1; }, {"-mGLOB_long_double_size_64=true"}, {}},
      {"128-bit long double", [] { opt_long_double = 3; }, {"-mGLOB_long_double_size_128=true"}, {}},
      {"C++ with exceptions by default",
       [] {
         // The C++ mode and the language code are set together, as later C++ rows also do.
         // opt_fexceptions is left alone: C++ gets its exception switch by default, whereas C
         // needs opt_fexceptions = 1 and gets a differently named one.
         g_cxx_mode = 1;
         g_source_language = 2;
       },
       {"-mGLOB_eh_linux"},
       {"-mGLOB_use_base_pointer=1", "-mGLOB_eh_c_linux"},
       "y.cpp",
       INPUT_KIND_CXX},
      {"C++ on 32 bits with the old library and an old GCC",
       [] {
         g_cxx_mode = 1;
         g_source_language = 2;
         // The 32-bit target, the GNU library kind and GCC version 329 together bring
         // -mGLOB_use_base_pointer=1. The C++ row above has none of the three and must not show
         // it. The rows do not separate the conditions, so changing one of them alone is not
         // covered.
         g_target_word_size = WORD_SIZE_KIND_32;
         opt_cxxlib = CXXLIB_KIND_GNU;
         opt_gcc_version = 329;
       },
       {"-mGLOB_eh_linux", "-mGLOB_use_base_pointer=1"},
       {},
       "y.cpp",
       INPUT_KIND_CXX},
      {"C++ without exceptions",
       [] {
         g_cxx_mode = 1;
         g_source_language = 2;
         opt_fexceptions = 0;
       },
       {},
       {"-mGLOB_eh_"},
       "y.cpp",
       INPUT_KIND_CXX},
      {"C with exceptions", [] { opt_fexceptions = 1; }, {"-mGLOB_eh_c_linux"}, {"-mGLOB_eh_linux"}},
      {"assembly output named, no object", [] { g_last_phase = PHASE_KIND_ASSEMBLY; },
       {"-mGLOB_as_output_file=x.s", "-mGLOB_source_dialect=GLOB_SOURCE_DIALECT_C"},
       {"-mGLOB_obj_output_file="}},
      {"assembly listing named beside the object",
       [] {
         // A named listing is written in addition to the object, so both output switches are
         // expected. In the assembly-phase row above, the object switch has to be missing.
         opt_Fa = du_strdup("list.s");
         opt_Fa_kind = OUTPUT_NAME_KIND_FILE;
       },
       {"-mGLOB_as_output_file=list.s", "-mGLOB_obj_output_file=x.o"},
       {}},
      {"no object written with use-asm",
       [] { opt_use_asm = 1; },
       {"-mGLOB_dashboard_use_source_name"},
       {"-mGLOB_obj_output_file="}},
      {"temporary object in an output directory",
       [] {
         g_temp_object_names = 1;
         g_output_dir = du_strdup("out");
       },
       {"-mGLOB_dashboard_use_source_name", "-mGLOB_dashboard_per_object_dir=out"},
       {}},
      {"IPO link of sources",
       [] {
         av_push(&g_source_list, "x.c", INPUT_KIND_C);
         // classic_compile stops at the object phase, so the row has to move on to linking. It
         // also needs an entry in g_source_list, since the set-up has just emptied that list.
         g_last_phase = PHASE_KIND_LINK;
         opt_ipo_wp = 1;
       },
       {"-mGLOB_gastrel_ipo_link_only"},
       {}},
  });
}

// The assembly that the driver assembles itself ("use-asm") is a temporary, named to the back end
// as the name the driver then assembles.
TEST(ClassicBackEnd, AssemblyTheDriverAssemblesIsNamed) {
  classic_compile();
  opt_use_asm = 1;
  const strings items = be_command();
  // Fatal because the next line appends the name to a std::string, which is undefined for a null
  // pointer.
  ASSERT_NE(g_asm_output_name, nullptr);
  EXPECT_TRUE(has(items, std::string("-mGLOB_as_output_file=") + g_asm_output_name)) << joined(items);
}

TEST(ClassicBackEnd, ExtraCompilerArgumentsComeLast) {
  classic_compile();
  av_push(&g_classic_be_options, "-mX_one", INPUT_KIND_ARG);
  av_push(&g_classic_be_options, "-mX_two", INPUT_KIND_ARG);
  const strings items = be_command();
  // Guards the iterator arithmetic below, which would step before the beginning of a shorter list.
  ASSERT_GE(items.size(), 3u);
  EXPECT_EQ(
      strings(items.end() - 3, items.end()),
      (strings{"-mP1OPT_full_source_file_name=" + take(hu_absolute_path("x.c")), "-mX_one", "-mX_two"}));
  // Emptied by hand: this list is not one of those classic_compile names, and leftovers could turn
  // up at the end of later tests' commands.
  av_free(&g_classic_be_options);
}

// Walks the numeric option codes through the tables that turn them into back-end names. Codes
// without a name, such as calling convention 1 or 8, must produce no switch at all, not one with
// an empty value.
TEST(ClassicBackEnd, NameTables) {
  struct name_case {
    std::function<void()> set;
    const char* expected;  // null: no switch with the prefix
    // Serves two purposes: counting the matching switches, and, with `expected` appended, giving
    // the full item.
    const char* prefix;
  };
  // The prefixes include the fixed start of the value, so a row gives just its tail. "SCO_UNIX"
  // with this one stands for -mP1OPT_call_name_convention=P1OPT_CALL_NAME_SCO_UNIX.
  constexpr const char* cc = "-mP1OPT_call_name_convention=P1OPT_CALL_NAME_";
  constexpr const char* os = "-mGLOB_os_target=GLOB_OS_TARGET_";
  constexpr const char* as = "-mP3OPT_asm_target=P3OPT_ASM_TARGET_";
  constexpr const char* obj = "-mP3OPT_obj_target=P3OPT_OBJ_TARGET_";
  constexpr const char* dbg = "-mGLOB_debug_format=GLOB_DEBUG_FORMAT_";
  constexpr const char* tgt = "-mGLOB_debug_target=GLOB_DEBUG_TARGET_";
  constexpr const char* rt = "-mP3OPT_defaultlibs=P3OPT_DEFAULTLIBS_";
  const std::vector<name_case> cases = {
      {[] { opt_regcall = 1; }, nullptr, cc},
      {[] { opt_regcall = 2; }, "SCO_UNIX", cc},
      {[] { opt_regcall = 3; }, "MS_CDECL", cc},
      {[] { opt_regcall = 4; }, "MS_STDCALL", cc},
      {[] { opt_regcall = 5; }, "MS_FASTCALL", cc},
      {[] { opt_regcall = 6; }, "EFI", cc},
      {[] { opt_regcall = 7; }, "UNIX_ABI", cc},
      {[] { opt_regcall = 8; }, nullptr, cc},
      {[] { opt_regcall = 9; }, "REGCALL", cc},
      {[] { opt_regcall = 10; }, "MS_VECTCALL", cc},
      {[] { g_target_os_kind = TARGET_OS_KIND_WINNT; }, "WINNT", os},
      {[] { g_target_os_kind = TARGET_OS_KIND_SVR4; }, nullptr, os},
      {[] { g_target_os_kind = TARGET_OS_KIND_SCO; }, "SCO", os},
      {[] { g_target_os_kind = TARGET_OS_KIND_MACH; }, "MACH", os},
      {[] { g_target_os_kind = TARGET_OS_KIND_QNX; }, "QNX", os},
      {[] { g_target_os_kind = TARGET_OS_KIND_NETBSD; }, "NETBSD", os},
      {[] { g_target_os_kind = TARGET_OS_KIND_FREEBSD; }, "FREEBSD", os},
      {[] { g_asm_target = 1; }, "MASM5", as},
      {[] { g_asm_target = 2; }, nullptr, as},
      {[] { g_asm_target = 3; }, "GAS", as},
      {[] { g_asm_target = 5; }, "MACH", as},
      {[] { g_obj_target = 1; }, "NTCOFF", obj},
      {[] { g_obj_target = 2; }, nullptr, obj},
      {[] { g_obj_target = 3; }, "SCOCOFF", obj},
      {[] {
         // Debugging is switched on so that the missing format is due to code 0 having no name.
         // Without opt_g no debug format would be written in any case, and the row would prove
         // nothing.
         opt_g = 1;
         g_debug_format = 0;
       },
       nullptr, dbg},
      {[] {
         opt_g = 1;
         g_debug_format = 1;
       },
       "STI", dbg},
      {[] {
         opt_g = 1;
         g_debug_format = 5;
       },
       "DWARF50", dbg},
      {[] {
         opt_g = 1;
         g_debug_format = 9;
       },
       "COFF", dbg},
      {[] {
         opt_g = 1;
         g_debug_format = 16;
       },
       "CV12", dbg},
      {[] {
         opt_g = 1;
         g_debug_format = 17;
       },
       "CV14", dbg},
      {[] {
         opt_g = 1;
         opt_ggdb = 0;
       },
       nullptr, tgt},
      {[] {
         opt_g = 1;
         opt_ggdb = 1;
       },
       "ALL", tgt},
      {[] {
         opt_g = 1;
         opt_ggdb = 2;
       },
       "GDB", tgt},
      {[] {
         opt_g = 1;
         opt_ggdb = 4;
       },
       "LLDB", tgt},
      {[] {
         // The runtime library rows all turn this on along with the code. Here code 0 does have a
         // name, NONE, unlike code 0 of the debug format and debug target tables, which writes
         // nothing.
         g_embed_default_libs = 1;
         opt_runtime_library = 0;
       },
       "NONE", rt},
      {[] {
         g_embed_default_libs = 1;
         opt_runtime_library = 1;
       },
       "DYNAMIC_MULTITHREAD", rt},
      {[] {
         g_embed_default_libs = 1;
         opt_runtime_library = 4;
       },
       "DYNAMIC_MULTITHREAD_DEBUG", rt},
      {[] {
         g_embed_default_libs = 1;
         opt_runtime_library = 6;
       },
       "STATIC_MULTITHREAD_DEBUG", rt},
      {[] {
         g_embed_default_libs = 1;
         opt_runtime_library = 8;
       },
       "DYNAMIC_DEBUG", rt},
      {[] { opt_mcmodel = 1; }, "2", "-mSYMTAB_address_model="},
      {[] { opt_mcmodel = 2; }, "3", "-mSYMTAB_address_model="},
      {[] { opt_mcmodel = 3; }, "4", "-mSYMTAB_address_model="},
      {[] { opt_fvisibility = 1; }, "1", "-mSYMTAB_visibility="},
      {[] { opt_fvisibility = 5; }, "5", "-mSYMTAB_visibility="},
  };
  for (const name_case& c : cases) {
    classic_compile();
    c.set();
    const strings items = be_command();
    // Counting by prefix catches a second switch of the same family, even when the expected one is
    // there too.
    const auto with_prefix = std::count_if(items.begin(), items.end(),
                                           [&](const std::string& s) { return s.starts_with(c.prefix); });
    if (c.expected == nullptr) {
      EXPECT_EQ(with_prefix, 0) << c.prefix << "\n" << joined(items);
    } else {
      EXPECT_EQ(with_prefix, 1) << c.prefix << c.expected;
      EXPECT_TRUE(has(items, std::string(c.prefix) + c.expected)) << c.prefix << c.expected;
    }
  }
}

TEST(ClassicBackEnd, DefaultLibrarySwitchesOfAWindowsTarget) {
  classic_compile();
  // Sets the individual flags instead of the target kind, so the rest of the command is still that
  // of a Linux compile. The test is about which library switches the flags bring and in which
  // order.
  g_embed_default_libs = g_stack_check_switches = 1;
  g_pgo_lib_required = g_decimal_lib_required = 1;
  opt_runtime_library = 2;
  opt_strict_ansi = 3;
  opt_fopenmp = OPENMP_KIND_ON;
  opt_assure_pname_given = 1;
  opt_debug_parallel = 1;
  const strings items = be_command();
  EXPECT_TRUE(
      in_order(items, {"-mP3OPT_defaultlibs_omit=FALSE", "-mP3OPT_defaultlibs=P3OPT_DEFAULTLIBS_STATIC",
                       "-mP3OPT_defaultlibs_oldnames=FALSE",
                       "-mP3OPT_defaultlibs_threads=P3OPT_DEFAULTLIBS_THREADS_DEFAULT_5",
                       "-mP3OPT_defaultlibs_assure", "-mGLOB_libkvpgo_required", "-mGLOB_libdecimal_required",
                       "-mP3OPT_defaultlibs_debug_parallel", "-mP1OPT_check_stack"}))
      << joined(items);
}

TEST(ClassicBackEnd, DebugSwitches) {
  check_list_cases({
      {"-g with a GCC of 4.3 or later",
       [] {
         opt_g = 1;
         // A code, not the level that gets written: 1 gives -mDEBUG_info_level=2, 5 gives 3 in the
         // g3 row, and 2 gives 0 in the debug details row.
         opt_g_level = 1;
         g_opt_implied = 0;
         opt_ggdb = 1;
         // From 430 on, indirect strings are written as TRUE. With 420 the switch is left out,
         // unless merging of constants is off, in which case it is written as FALSE. The next two
         // rows check those outcomes.
         opt_gcc_version = 430;
       },
       {"-mP3OPT_emit_line_numbers", "-mP2OPT_suppress_unreferenced_locals=FALSE",
        "-mGLOB_debug_target=GLOB_DEBUG_TARGET_ALL", "-mDEBUG_info_level=2",
        "-mDEBUG_use_indirect_strings=TRUE", "-mGLOB_debug_format=GLOB_DEBUG_FORMAT_DWARF30"},
       {"-mP3OPT_debug_linenum_only", "-mIPOPT_ninl_debug_info"}},
      {"-g at O0 with an older GCC",
       [] {
         opt_g = 1;
         opt_gcc_version = 420;
         opt_fmerge_constants = 0;
       },
       {"-mDEBUG_use_indirect_strings=FALSE"},
       {}},
      {"-g with an older GCC, constants merged",
       [] {
         opt_g = 1;
         opt_gcc_version = 420;
       },
       {},
       {"-mDEBUG_use_indirect_strings="}},
      {"merged debug strings asked off",
       [] {
         opt_g = 1;
         // Even with the recent default GCC version, an explicit 0 turns the switch to FALSE.
         opt_fmerge_debug_strings = 0;
       },
       {"-mDEBUG_use_indirect_strings=FALSE"},
       {}},
      {"g3 at O0 without an inline-information setting",
       [] {
         opt_g = 1;
         // This level brings the inline information by itself, with g_debug_inline_info left
         // alone. Debug ranges are not part of that; the next row, which asks for inline
         // information explicitly, is the one that expects them.
         opt_g_level = 5;
         g_opt_implied = 0;
       },
       {"-mDEBUG_info_level=3", "-mIPOPT_ninl_debug_info=TRUE", "-mDEBUG_emit_dwarf_inline_info=TRUE"},
       {"-mDEBUG_debug_ranges"}},
      {"inline information asked for",
       [] {
         opt_g = 1;
         g_debug_inline_info = 1;
       },
       {"-mIPOPT_ninl_debug_info=TRUE", "-mDEBUG_emit_dwarf_inline_info=TRUE", "-mDEBUG_debug_ranges=TRUE"},
       {}},
      {"line tables only",
       [] { g_line_tables_only = 1; },
       {"-mP3OPT_debug_linenum_only", "-mP3OPT_emit_line_numbers"},
       {"-mP3OPT_debug_suppress_emission"}},
      {"a report that needs debug information",
       [] { g_report_needs_debug = 1; },
       {"-mP3OPT_debug_linenum_only", "-mP3OPT_debug_suppress_emission"},
       {"-mP3OPT_emit_line_numbers"}},
      {"debug details",
       [] {
         opt_g = 1;
         opt_grecord_gcc_switches = 1;
         opt_gcolumn_info = 1;
         // The sense is turned round: 0 here writes -mDEBUG_emit_all_type_info=TRUE. The same goes
         // for opt_femit_class_debug_always below, where 1 writes
         // -mP1OPT_vft_trigger_debug_types=FALSE.
         opt_feliminate_unused_debug_types = 0;
         opt_g_level = 2;
         opt_debug_pubnames = 1;
         opt_femit_class_debug_always = 1;
         opt_debug_biendian = 1;
       },
       {"-mDEBUG_record_switches", "-mP3OPT_emit_column_numbers", "-mDEBUG_emit_all_type_info=TRUE",
        "-mDEBUG_info_level=0", "-mDEBUG_emit_pubname", "-mP1OPT_vft_trigger_debug_types=FALSE",
        "-mDEBUG_biendian=TRUE"},
       {}},
      {"-g, gsplit-dwarf and -c with an object name",
       [] {
         opt_g = 1;
         opt_gsplit_dwarf = 1;
         // The split debug file takes its name from this option, not from the x.o that be_command
         // passes: the directory stays and the extension is replaced, so d/x.obj gives d/x.dwo.
         opt_Fo = du_strdup("d/x.obj");
       },
       {"-mDEBUG_split_dwarf", "-mDEBUG_dwo_output_file=d/x.dwo"},
       {}},
      {"gsplit-dwarf when no object is written",
       [] {
         opt_g = 1;
         opt_gsplit_dwarf = 1;
         // Stopping at assembly means no object is written, and split debug information goes with
         // the object, so the request is dropped.
         g_last_phase = PHASE_KIND_ASSEMBLY;
       },
       {},
       {"-mDEBUG_split_dwarf"}},
      {"no debug information at all",
       [] {},
       {},
       {"-mP3OPT_emit_line_numbers", "-mDEBUG_", "-mGLOB_debug_format"}},
  });
}

TEST(ClassicBackEnd, DiagDumpOnlyOnTheFirstCommand) {
  classic_compile();
  opt_diag_dump = 1;
  // Both commands are built without classic_compile in between, so they belong to one run. A reset
  // between them would make the second count as a first command too.
  EXPECT_TRUE(has(be_command("x.c"), "-mGLOB_diag_dump"));
  EXPECT_FALSE(has(be_command("y.c"), "-mGLOB_diag_dump"));
}

TEST(ClassicBackEnd, AssemblerKorvaStaysForLaterInputs) {
  classic_compile();
  opt_asm_target = 4;
  // The result is ignored; the call is made for what it leaves in g_asm_target.
  be_command("x.c");
  EXPECT_EQ(g_asm_target, 4u);
  // Clears the option so that the second command can get the Korva assembler solely from the state
  // the first one stored.
  opt_asm_target = 0;
  EXPECT_TRUE(has(be_command("y.c"), "-mP3OPT_asm_target=P3OPT_ASM_TARGET_GAS_KORVA"));
}

TEST(ClassicBackEnd, VxWorksKernelModelStaysForThePass) {
  classic_compile();
  g_target_os_kind = TARGET_OS_KIND_VXWORKS;
  be_command();
  // The command wrote its default into the option itself. Code 2 is what gives
  // -mSYMTAB_address_model=3, so later commands of the pass see the model as if it had been
  // requested.
  EXPECT_EQ(opt_mcmodel, 2);
}

TEST(ClassicBackEnd, DashboardEnvironment) {
  struct env_case {
    // The accepted spellings are narrower than they look: "yes", "1" and "TR" switch a message on,
    // while "truex", "0" and "no" do not. A shortened upper-case form passes, but extra letters
    // after the word do not.
    const char* messages;
    const char* options;
    strings expected;
  } cases[] = {
      {"yes", nullptr, {"-mGLOB_dashboard_emit_messages"}},
      {"truex", "1", {"-mGLOB_dashboard_emit_options"}},
      {"", "TR", {"-mGLOB_dashboard_emit_options"}},
      {"0", "no", {}},
  };
  for (const env_case& c : cases) {
    SCOPED_TRACE(c.messages);
    classic_compile();
    setenv("KORVA_EMIT_MESSAGES", c.messages, 1);
    // A null entry leaves the variable unset, so the first row also covers an absent variable,
    // which adds no switch.
    if (c.options != nullptr) setenv("KORVA_EMIT_BUILD_OPTIONS", c.options, 1);
    argvec cmd{};
    drv_push_dashboard_switches(&cmd);
    EXPECT_EQ(items_of(cmd), c.expected);
    av_free(&cmd);
    // The environment belongs to the whole process; without this, the values would carry over into
    // later rows and into other tests.
    unsetenv("KORVA_EMIT_MESSAGES");
    unsetenv("KORVA_EMIT_BUILD_OPTIONS");
  }
}

TEST(ClassicBackEnd, MultiFileCompileNamesItsLists) {
  classic_compile();
  opt_i_multisrc = 1;
  opt_Fo = du_strdup("objs");
  opt_Fo_kind = OUTPUT_NAME_KIND_DIRECTORY;
  // The list of temporary files may already hold entries, so the checks below are made relative to
  // this count.
  const uint32_t temps_before = g_temp_files.count;
  argvec cmd{};
  drv_push_multisrc_switches(&cmd);
  const strings items = items_of(cmd);
  av_free(&cmd);
  // Fatal because the three items are indexed next. No other switch may be written here, so the
  // order of directory, source list and clean-up list is fixed by position.
  ASSERT_EQ(items.size(), 3u);
  EXPECT_EQ(items[0], "-mGLOB_obj_directory_name=objs");
  EXPECT_EQ(items[1], "-mGLOB_multisrc_source_file_file_name=" + str(g_multisrc_src_file));
  EXPECT_EQ(items[2], "-mGLOB_multisrc_cleanup_files_file_name=" + str(g_multisrc_clean_file));
  // The path in front of the name is chosen at run time, so just the ending can be checked.
  EXPECT_TRUE(str(g_multisrc_src_file).ends_with("srcs.txt"));
  EXPECT_TRUE(str(g_multisrc_clean_file).ends_with("cleanup.txt"));
  // Both list files must be registered as temporaries, the source list first, so that they do not
  // stay behind after the run.
  ASSERT_EQ(g_temp_files.count, temps_before + 2);
  EXPECT_EQ(str(g_temp_files.items[temps_before]), str(g_multisrc_src_file));
  EXPECT_EQ(str(g_temp_files.items[temps_before + 1]), str(g_multisrc_clean_file));
}

TEST(ClassicBackEnd, AssemblyBackupName) {
  classic_compile();
  // A precondition, not a result: the target set-up has to have switched the backup on, or the
  // rest of the test would be meaningless.
  ASSERT_EQ(g_asm_backup_file, 1);
  const uint32_t temps_before = g_temp_files.count;
  strings items = be_command();
  ASSERT_NE(g_backend_alt_asm, nullptr);
  EXPECT_TRUE(str(g_backend_alt_asm).ends_with("as_.s"));
  EXPECT_TRUE(has(items, "-mGLOB_as_output_backup_file_name=" + str(g_backend_alt_asm)));
  // The search covers the entries added since the count was taken, so an earlier temporary of the
  // same name cannot make the check pass.
  const strings temps = items_of(g_temp_files);
  EXPECT_TRUE(has(strings(temps.begin() + temps_before, temps.end()), str(g_backend_alt_asm)))
      << "a temporary, removed at exit";

  // Kept with save-temps-korva: named after the link's first object, not a temporary.
  classic_compile();
  opt_save_temps_korva = 1;
  // The library comes first on purpose: the name must be taken from the first object, not from the
  // first input. sub/first.o keeps its directory and loses its extension, giving sub/first_as_.s.
  av_push(&g_link_inputs, "-lm", INPUT_KIND_LIBRARY);
  av_push(&g_link_inputs, "sub/first.o", INPUT_KIND_OBJECT);
  items = be_command();
  EXPECT_EQ(str(g_backend_alt_asm), "sub/first_as_.s");
  EXPECT_TRUE(has(items, "-mGLOB_as_output_backup_file_name=sub/first_as_.s"));
  // Looks through the whole list, because a file the user asked to keep must not be registered for
  // removal.
  EXPECT_FALSE(has(items_of(g_temp_files), "sub/first_as_.s"));

  // An assembly listing was asked for: the name is chosen, but not given to the back end.
  classic_compile();
  opt_Fa_kind = OUTPUT_NAME_KIND_UNNAMED;
  EXPECT_FALSE(has_prefix(be_command(), "-mGLOB_as_output_backup_file_name="));
}

// The rows pin down an order of preference. A definition file wins over offload, offload wins over
// objects and gives -loffload, the first object wins over libraries in front of it, and with
// libraries alone the first one is used.
TEST(ClassicBackEnd, FirstLinkInputName) {
  struct link_case {
    strings objects;  // "L:" marks a library
    const char* def_file;
    uint8_t offload;
    const char* expected;
  } cases[] = {
      {{"L:-lm", "a.o", "b.o"}, nullptr, 0, "a.o"},
      {{"L:-lm", "a.o"}, nullptr, 1, "-loffload"},
      {{"L:-lm", "L:-lc"}, nullptr, 0, "-lm"},
      {{}, "x.def", 1, "x.def"},
      {{}, nullptr, 1, "-loffload"},
  };
  for (const link_case& c : cases) {
    classic_compile();
    for (const std::string& o : c.objects) {
      if (o.starts_with("L:")) {
        // A heap copy is needed because substr returns a temporary string whose characters are
        // gone at the end of this statement. Dropping the two-character mark turns "L:-lm" into
        // "-lm".
        av_push(&g_link_inputs, du_strdup(o.substr(2).c_str()), INPUT_KIND_LIBRARY);
      } else {
        av_push(&g_link_inputs, du_strdup(o.c_str()), INPUT_KIND_OBJECT);
      }
    }
    g_def_file = c.def_file != nullptr ? du_strdup(c.def_file) : nullptr;
    g_offload_option_given = c.offload;
    EXPECT_EQ(str(drv_first_link_input_name()), c.expected);
  }
  g_offload_option_given = 0;
  g_def_file = nullptr;
}

// ---- The optimisation section ---------------------------------------------------------------

TEST(ClassicBackEndOpt, DefaultSection) {
  classic_compile();
  // An exact comparison: a switch added to the defaults, removed or moved within the section fails
  // here, so this list has to change along with it.
  EXPECT_EQ(opt_section(),
            (strings{"-mGLOB_uarch_tuning=0x0", "-mGLOB_maintain_errno", "-mCG_wsr_movbe=T",
                     "-mP3OPT_use_mspp_call_convention", "-mP2OPT_subs_out_of_bound=FALSE",
                     "-mP2OPT_disam_type_based_disam=2", "-mP2OPT_disam_assume_ansi_c",
                     "-mP2OPT_checked_disam_ansi_alias=TRUE", "-mGLOB_ansi_alias",
                     "-mPGOPTI_value_profile_use=T", "-mP2OPT_hpo_omp_simd_only=FALSE",
                     "-mP2OPT_il0_array_sections=TRUE", "-mGLOB_offload_mode=1", "-mP2OPT_hpo_rtt_control=0",
                     "-mIPOPT_args_in_regs=0", "-mP2OPT_disam_assume_nonstd_intent_in=FALSE"}));
}

// The three words differ just in bits 8 and 9, the x87 precision-control field: 00 in 0x107f, 10
// in 0x127f and 11 in 0x137f. Code 0 writes no word. The float-to-int switch follows opt_rcd = 7
// independently, with or without a word.
TEST(ClassicBackEndOpt, X87ControlWord) {
  struct mask_case {
    int32_t pc;
    int32_t rcd;
    strings expected;
  } cases[] = {
      {1, 0, {"-mP1OPT_fpsetmask_arg=0xffff107f"}},
      {2, 0, {"-mP1OPT_fpsetmask_arg=0xffff127f"}},
      {3, 0, {"-mP1OPT_fpsetmask_arg=0xffff137f"}},
      {2, 7, {"-mP1OPT_fpsetmask_arg=0xffff127f", "-mP3OPT_fast_float_to_int"}},
      {0, 7, {"-mP3OPT_fast_float_to_int"}},
      {0, 0, {}},
  };
  for (const mask_case& c : cases) {
    classic_compile();
    opt_pc = c.pc;
    opt_rcd = c.rcd;
    argvec cmd{};
    drv_push_fpsetmask_switches(&cmd);
    EXPECT_EQ(items_of(cmd), c.expected) << "pc " << c.pc << " rcd " << c.rcd;
    av_free(&cmd);
  }
}

TEST(ClassicBackEndOpt, PrecisionSixtyFourWithTruncationOverTwoCommands) {
  classic_compile();
  opt_pc = 2;
  opt_rcd = 7;
  const strings first = be_command("x.c");
  // No reset before this second command. The control word has to be repeated for each source, but
  // the truncation setting takes effect once: by now the first command has used it up, and the
  // switch must not come back.
  const strings second = be_command("y.c");
  EXPECT_TRUE(in_order(first, {"-mP1OPT_fpsetmask_arg=0xffff127f", "-mP3OPT_fast_float_to_int"}));
  EXPECT_TRUE(has(second, "-mP1OPT_fpsetmask_arg=0xffff127f"));
  EXPECT_FALSE(has(second, "-mP3OPT_fast_float_to_int"));
}

// Protector and stack check are combined into one hexadecimal word. Protector 4 with kind 1 gives
// 0x5, and the stack check alone gives 0x9; in the last row 0x1d contains the bits of both, plus
// 0x10. Protector code 1 writes no word.
TEST(ClassicBackEndOpt, StackSecurityCheckWord) {
  struct stack_case {
    int32_t protector;
    int32_t kind;
    uint8_t check_stack;
    const char* expected;  // null: no switch
  } cases[] = {
      {5, 2, 0, "0x75"}, {6, 3, 0, "0x1d"}, {0, 0, 1, "0x9"},  {1, 0, 0, nullptr},
      {4, 1, 0, "0x5"},  {2, 0, 0, "0x5"},  {4, 4, 1, "0x1d"},
  };
  for (const stack_case& c : cases) {
    classic_compile();
    opt_fstack_protector = c.protector;
    // Set after classic_compile, which puts the kind back to 0.
    g_stack_protector_kind = c.kind;
    opt_check_stack = c.check_stack;
    const strings items = opt_section();
    SCOPED_TRACE(joined(items));
    if (c.expected == nullptr) {
      EXPECT_FALSE(has_prefix(items, "-mCG_stack_security_check=")) << c.protector;
    } else {
      EXPECT_TRUE(has(items, std::string("-mCG_stack_security_check=") + c.expected)) << c.protector;
    }
  }
}

// The codes fall into pairs with the same result: 3 and 5 give 0xd, 2 and 4 give 0x2, 6 and 7 give
// 0xf, which is those two words combined. Codes 0 and 1 write nothing.
TEST(ClassicBackEndOpt, ControlFlowProtection) {
  const struct {
    int32_t code;
    const char* expected;
  } cases[] = {{6, "0xf"}, {7, "0xf"}, {5, "0xd"},   {3, "0xd"},
               {2, "0x2"}, {4, "0x2"}, {1, nullptr}, {0, nullptr}};
  for (const auto& c : cases) {
    classic_compile();
    opt_fcf_protection = c.code;
    const strings items = opt_section();
    if (c.expected == nullptr) {
      EXPECT_FALSE(has_prefix(items, "-mP3OPT_cet_control=")) << c.code;
    } else {
      EXPECT_TRUE(has(items, std::string("-mP3OPT_cet_control=") + c.expected)) << c.code;
    }
  }
}

// Cases of the optimisation section: switches in order, switches absent.
struct opt_case {
  // Shown in the trace of a failing row. The struct is list_case without the source, kind and
  // object, because the section function takes none of them.
  const char* what;
  std::function<void()> set;
  strings present;
  strings absent;
};

// Like check_list_cases, but on the optimisation section alone, so an absent entry says nothing
// about what the header or the main list may write.
void check_opt_cases(const std::vector<opt_case>& cases) {
  for (const opt_case& c : cases) {
    SCOPED_TRACE(c.what);
    classic_compile();
    c.set();
    const strings items = opt_section();
    EXPECT_TRUE(in_order(items, c.present)) << joined(items);
    for (const std::string& a : c.absent) EXPECT_FALSE(has_absent(items, a)) << a << "\n" << joined(items);
    EXPECT_FALSE(has(items, ""));
  }
}

TEST(ClassicBackEndOpt, SectionCases) {
  check_opt_cases({
      {"O0 without any fbuiltin option, level given",
       [] {
         // At O0 the loop, prefetch, unroll and vectoriser settings below must leave no trace. The
         // rows further down show that settings of this kind do write switches at the default O2.
         opt_O = OPT_LEVEL_KIND_O0;
         g_opt_implied = 0;
         // The level is written just when it was given: the size row further down leaves this flag
         // clear and expects no -mGLOB_opt_level.
         g_opt_level_given = 1;
         opt_hlo = 2;
         opt_opt_prefetch = 3;
         opt_funroll_loops = 4;
         opt_vec = 0;
       },
       {"-mGLOB_maintain_errno", "-mGLOB_noinline_intrinsics", "-mGLOB_opt_level=0"},
       {"-mP2OPT_hlo", "-mPAROPT_pf", "-mP2OPT_lur_", "-mP2OPT_hpo_autovec", "-mP2OPT_vec_"}},
      {"O3 level given",
       [] {
         opt_O = OPT_LEVEL_KIND_O3;
         g_opt_level_given = 1;
       },
       {"-mGLOB_opt_level=3"},
       {}},
      {"Ox level given",
       [] {
         // Ox has no number of its own in the back end; it is written as level 2, not 3.
         opt_O = OPT_LEVEL_KIND_OX;
         g_opt_level_given = 1;
       },
       {"-mGLOB_opt_level=2"},
       {}},
      {"math errno off, optimising for size",
       [] {
         opt_fmath_errno = 0;
         opt_Os = 1;
       },
       {"-mGLOB_opt_for_size=TRUE"},
       {"-mGLOB_maintain_errno", "-mGLOB_opt_level="}},
      {"fno-builtin given",
       [] {
         // The value and the "given" flag go together. The flag tells an explicit option from a
         // default, and the O0 row above shows the result without it.
         opt_fbuiltin = 0;
         g_fbuiltin_given = 1;
       },
       {"-mGLOB_nonstandard_lib", "-mGLOB_no_builtin"},
       {}},
      {"fbuiltin given",
       [] {
         opt_fbuiltin = 1;
         g_fbuiltin_given = 1;
         // O0 by itself brings -mGLOB_noinline_intrinsics; an explicit fbuiltin must prevent that,
         // so the level is lowered here to make the absence mean something.
         opt_O = OPT_LEVEL_KIND_O0;
       },
       {"-mGLOB_nonstandard_lib=FALSE"},
       {"-mGLOB_noinline_intrinsics"}},
      {"IP on, switched off explicitly",
       [] {
         opt_ip = 1;
         // With the off flag set, activation stays but is followed by the minimal form; the next
         // row, without the flag, gets -mIPOPT_lite instead.
         g_ip_off = 1;
       },
       {"-mIPOPT_activate", "-mIPOPT_minimal_ip"},
       {"-mIPOPT_lite"}},
      {"IP on without whole-program IP", [] { opt_ip = 1; }, {"-mIPOPT_activate", "-mIPOPT_lite"}, {}},
      {"profile use without IP", [] { g_pgo_kind = PGO_KIND_PROF_USE; }, {"-mPGOPTI_conv_icall=FALSE"},
       {"-mIPOPT_activate"}},
      {"tuning, product id, freestanding, switch threshold",
       [] {
         opt_mcpu = 0x2a;
         g_product_identity = 0x20100004;
         opt_ffreestanding = 1;
         opt_switch_case_threshold = du_strdup("7");
       },
       {"-mGLOB_uarch_tuning=0x2a", "-mGLOB_product_id_code=0x20100004", "-mGLOB_freestanding=TRUE",
        "-mP2OPT_il0_switch_case_values_threshold=7"},
       {}},
      {"frame pointer kept except in leaves, no red zone, no sibling calls",
       [] {
         opt_fomit_frame_pointer = 0;
         // Keeping the frame pointer but releasing it in leaf functions is written as base pointer
         // mode 2, as opposed to the mode 1 seen in the 32-bit C++ row.
         opt_momit_leaf_frame_pointer = 1;
         opt_mred_zone = 0;
         // One option, two switches: it turns off both tail recursion and tail calls.
         opt_foptimize_sibling_calls = 0;
       },
       {"-mGLOB_use_base_pointer=2", "-mCG_red_zone=FALSE", "-mCG_wsr_movbe=T",
        "-mP2OPT_tail_recursion=FALSE", "-mCG_tail_call=FALSE"},
       {}},
      {"processor 13 on 32 bits",
       [] {
         g_target_word_size = WORD_SIZE_KIND_32;
         g_cpu_x_name = du_strdup("ozrel");
         // Checks that the name still maps to code 13, so a change in the processor table is
         // reported here and not just as missing switches. The fatal check leaves this lambda
         // alone; the row's remaining checks still run.
         ASSERT_EQ(opt_selected_cpu_code(), 13);
       },
       {"-mCG_wsr_movbe=F", "-mCG_use_thunk_for_picb=TRUE"},
       {"-mPGOPTI_value_profile_use"}},
      {"floating point: IEEE, speculation, precision mask, finite math, no precise division",
       [] {
         opt_mieee_fp = 1;
         opt_ffp_exception_behavior = 3;
         // Written as a 32-bit pattern with eight hexadecimal digits: 0x18 becomes 0x00000018, and
         // the -1 of the next row becomes 0xffffffff.
         opt_mp1 = 0x18;
         opt_ffinite_math_only = 1;
         g_prec_div = 0;
       },
       {"-mGLOB_maintain_precision", "-mGLOB_fp_speculation=GLOB_FP_SPECULATION_STRICT",
        "-mGLOB_precision_mask=0x00000018", "-mGLOB_finite_math_only", "-mP2OPT_fdiv_opt=1"},
       {}},
      {"every precision", [] { opt_mp1 = -1; }, {"-mGLOB_precision_mask=0xffffffff"}, {}},
      {"processor switches",
       [] {
         av_push(&g_cpu_ax_list, "common-avx512", INPUT_KIND_ARG);
         av_push(&g_cpu_feature_options, "avx2", INPUT_KIND_ARG);
         av_push(&g_cpu_feature_options, "fma", INPUT_KIND_ARG);
         opt_advanced_optim = 1;
         g_cpu_x_name = du_strdup("ozrel");
         g_cpu_x_given = 1;
         g_cpu_march_name = du_strdup("ozrel");
         // Each of the two options writes a pair of switches, one saying that the registers are
         // not allowed and one that none may be used at all.
         opt_mno_sse = opt_mno_80387 = 1;
         opt_mfpmath = 1;
         opt_i_fusa = 1;
         opt_i_use_libkvrc = 0;
       },
       {"-mIPOPT_auto_cpu_activate", "-mGLOB_advanced_optim=TRUE", "-mCG_allow_xmm=FALSE",
        "-mCG_no_any_sse=TRUE", "-mCG_allow_x87=FALSE", "-mCG_no_any_x87=TRUE", "-mCG_fp_to_sse=FALSE",
        "-mCG_fp_to_sse2=FALSE", "-mCG_sse_string_routines=0", "-mGLOB_fusa_math=TRUE",
        "-mCG_no_libkvrc=TRUE", "-mGLOB_cpu_features_csv_list=avx2,fma", "-mGLOB_cpu_march=ozrel",
        "-mGLOB_cpu_x=ozrel", "-mGLOB_cpu_ax_csv_list=common-avx512", "-mIPOPT_align_frames=FALSE"},
       {}},
      {"ax list as mauto-arch",
       [] {
         av_push(&g_cpu_ax_list, "common-avx512", INPUT_KIND_ARG);
         // The same processor list goes out under another switch name; the -ax name must then be
         // missing, so the list is not given twice.
         g_ax_as_mauto_arch = 1;
       },
       {"-mGLOB_cpu_aarch_csv_list=common-avx512"},
       {"-mGLOB_cpu_ax_csv_list="}},
      {"sections, read-only strings, null checks, strict ANSI 5, endian, instrumentation",
       [] {
         opt_ffunction_sections = 1;
         opt_fdata_sections = 1;
         opt_fdelete_null_pointer_checks = 0;
         // The expected list holds -mP2OPT_gen_read_only_data and, further on, its =FALSE form.
         // The in-order check requires the FALSE form to follow the plain one.
         opt_strict_ansi = 5;
         opt_endian = 2;
         opt_finstrument_functions = 1;
         opt_alias_args = 0;
       },
       {"-mP2OPT_package_functions", "-mP2OPT_package_data", "-mP2OPT_bool_prop_null_checks=FALSE",
        "-mP2OPT_gen_read_only_data", "-mP3OPT_use_mspp_call_convention", "-mP2OPT_gen_read_only_data=FALSE",
        "-mP2OPT_instr_funcs=TRUE", "-mP2OPT_arguments_conflict=FALSE"},
       {}},
      {"ansi-alias without its check",
       [] {
         opt_ansi_alias = 1;
         // Turning the check off removes just -mP2OPT_checked_disam_ansi_alias; the other aliasing
         // switches of the default section stay.
         opt_ansi_alias_check = 0;
       },
       {"-mP2OPT_subs_out_of_bound=FALSE", "-mP2OPT_disam_type_based_disam=2", "-mP2OPT_disam_assume_ansi_c",
        "-mGLOB_ansi_alias"},
       {"-mP2OPT_checked_disam_ansi_alias", "-mGLOB_ansi_alias=FALSE"}},
      {"no-ansi-alias",
       [] { opt_ansi_alias = 0; },
       {"-mGLOB_ansi_alias=FALSE"},
       {"-mP2OPT_subs_out_of_bound", "-mP2OPT_disam_type_based_disam", "-mP2OPT_disam_assume_ansi_c",
        "-mP2OPT_checked_disam_ansi_alias", "-mGLOB_ansi_alias$"}},
      {"bss, profiling calls, inlining off, memory layout, codegen attributes",
       [] {
         opt_fno_zero_initialized_in_bss = 1;
         opt_pg = 1;
         opt_mfentry = 1;
         opt_Ob = 0;
         g_inline_level_given = 1;
         opt_opt_mem_layout_trans = 3;
         // Function attributes are joined with a semicolon, a=1;b=2, unlike the comma-separated
         // lists elsewhere in the command.
         av_push(&g_codegen_options, "a=1", INPUT_KIND_ARG);
         av_push(&g_codegen_options, "b=2", INPUT_KIND_ARG);
       },
       {"-mGLOB_no_zero_initialized_in_bss", "-mP3OPT_call_mcount", "-mP3OPT_call_fentry",
        "-mIPOPT_ninl_limit=0", "-mIPOPT_mem_layout_trans=3", "-mIPOPT_ninl_user_level=0",
        "-mGLOB_default_function_attrs=a=1;b=2"},
       {}},
      {"inlining level with a stack check",
       [] {
         opt_Ob = 2;
         g_inline_level_given = 1;
         // The stack check overrides the inlining level that was asked for: level 2 was given, but
         // 0 is written.
         opt_check_stack = 1;
       },
       {"-mIPOPT_ninl_user_level=0"},
       {"-mIPOPT_ninl_user_level=2"}},
      {"stack alignment 4",
       [] { opt_falign_stack = 1; },
       {"-mCG_default_stack_alignment=4"},
       {"-mCG_maintain_16B"}},
      {"stack alignment maintained",
       [] { opt_falign_stack = 2; },
       {"-mCG_maintain_16B_alignment=TRUE", "-mCG_default_stack_alignment=4"},
       {}},
      {"stack alignment 16", [] { opt_falign_stack = 3; }, {"-mCG_default_stack_alignment=16"}, {}},
      {"OpenMP with reports, GNU threadprivate, limits, assure project, parallel debug",
       [] {
         opt_fopenmp = OPENMP_KIND_ON;
         opt_openmp_report_level = 2;
         opt_qopenmp_threadprivate = 2;
         opt_qoverride_limits = 1;
         opt_assure_pname_given = 1;
         opt_assure_pname = du_strdup("proj");
         opt_debug_parallel = 1;
         opt_parallel_source_info = 1;
         // The setting is not copied through: 2 gives mode 1 plus the OpenMP-only switch, while 1
         // gives mode 0 in the host-only row further down.
         g_offload_mode = 2;
       },
       {"-mPAROPT_openmp=TRUE", "-mP2OPT_hpo_omp_simd_only=FALSE", "-mPAROPT_openmp_report=2",
        "-mP2OPT_hpo_openmp_gnu=TRUE", "-mGLOB_override_limits=TRUE", "-mPAROPT_assure",
        "-mPAROPT_assure_prj=proj", "-mP2OPT_hpo_par_instrument", "-mP2OPT_hpo_emit_source_loc=1",
        "-mGLOB_offload_mode=1", "-mGLOB_offload_openmp_only=TRUE"},
       {"-mPAROPT_assure_use_rva"}},
      {"OpenMP SIMD only",
       [] { opt_fopenmp_simd = 1; },
       {},
       {"-mP2OPT_hpo_omp_simd_only", "-mPAROPT_openmp="}},
      {"thread tool",
       [] { g_thread_tool_mode = THREAD_TOOL_MODE_KIND_ASSURE; },
       {"-mPAROPT_assure", "-mPAROPT_assure_use_rva", "-mPAROPT_assure_after_paropt=0",
        "-mPAROPT_assure_kddc_calls=1", "-mPAROPT_assure_gen_tcdata=1"},
       {}},
      {"global hoisting off, TLS model, constant pools, matmul, no jump tables, host-only offload, stem",
       [] {
         opt_global_hoist = 0;
         opt_ftls_model = 3;
         opt_fmerge_constants = 0;
         opt_qopt_matmul = 1;
         // Takes precedence over the table size on the next line: switches are lowered to
         // comparisons, so a maximum of 10 entries is not written. The following row sets the size
         // alone and gets it.
         opt_fjump_tables = 3;
         opt_opt_jump_tables = 10;
         g_offload_mode = 1;
         g_temp_stem = du_strdup("stem1");
       },
       {"-mP2OPT_disam_mark_extern_globals_not_load_safe", "-mP2OPT_linux_tls_model=initial-exec",
        "-mP2OPT_gen_linux_const_pooling=FALSE", "-mP2OPT_hlo_matmul", "-mP2OPT_il0_lower_switch_to_if=TRUE",
        "-mGLOB_offload_mode=0", "-mP2OPT_offload_unique_var_string=stem1"},
       {"-mP2OPT_il0_switch_max_jump_table_entries", "-mGLOB_offload_mode=1"}},
      {"jump table size and array notation",
       [] {
         opt_opt_jump_tables = 10;
         opt_farray_notation = 1;
       },
       {"-mP2OPT_il0_switch_max_jump_table_entries=10", "-mP2OPT_il0_array_sections=TRUE"},
       {}},
      {"loop optimiser",
       [] {
         opt_hlo = 3;
         // Level 0 is written as a level and also as prefetch=FALSE. Higher levels, tested below,
         // must not carry the FALSE form.
         opt_opt_prefetch = 0;
         opt_prefetch = 0;
         opt_falias = 1;
         opt_par_report_level = 1;
         opt_par_runtime_control = 0;
         // Zero switches unrolling off and sets the ceiling to 0. A positive count takes another
         // route: 8 in the next row becomes -mP2OPT_lur_max_unroll_factor=8.
         opt_funroll_loops = 0;
         g_unroll_at_o2 = 1;
         opt_vec = 0;
         opt_vec_report_level = 2;
         // Mapped, not copied: 3 gives vector alignment 4, and 2 in the next row gives 0.
         opt_qopt_streaming_stores = 3;
         opt_vec_threshold = 50;
       },
       {"-mP2OPT_hlo_level=3", "-mP2OPT_hlo", "-mP2OPT_hlo_prefetch_level=0", "-mP2OPT_hlo_prefetch=FALSE",
        "-mPAROPT_pf=FALSE", "-mP2OPT_no_alias_in_function", "-mP2OPT_no_call_ref_alias",
        "-mPAROPT_par_report=1", "-mP2OPT_hpo_rtt_control=0", "-mP2OPT_hlo_loop_unroll=FALSE",
        "-mP2OPT_unroll_amount_ceiling=0", "-mP2OPT_hlo_loop_general_unroll_at_o2=TRUE",
        "-mP2OPT_vec_verbose=2", "-mP2OPT_hpo_autovec=FALSE", "-mP2OPT_vec_alignment=4",
        "-mP2OPT_hpo_vec_threshold=50"},
       {"-mP2OPT_hlo_pref_hint"}},
      {"unroll count, vectoriser on",
       [] {
         opt_funroll_loops = 8;
         opt_vec = 1;
         opt_vec_report_level = 1;
         opt_qopt_streaming_stores = 2;
       },
       {"-mP2OPT_lur_max_unroll_factor=8", "-mP2OPT_vec_verbose=1", "-mP2OPT_vec_alignment=0"},
       {"-mP2OPT_hpo_autovec", "-mP2OPT_hlo_loop_unroll"}},
      {"prefetch level 3 with distance 0",
       [] {
         opt_opt_prefetch = 3;
         // A distance of 0 counts as given: it writes a constant distance of 0 and turns
         // first-level prefetching off. The hint switches depend on a distance being given; the
         // row with level 2 and no distances expects none.
         opt_opt_prefetch_distance = 0;
       },
       {"-mP2OPT_hlo_prefetch_level=3", "-mP2OPT_hlo_pref_hint=0", "-mP2OPT_hlo_pref_int_hint=0",
        "-mP2OPT_hlo_pref_issue_first_level_prefetch=FALSE", "-mP2OPT_hlo_use_const_pref_dist=0"},
       {"-mP2OPT_hlo_prefetch=FALSE", "-mP2OPT_hlo_use_const_second_pref_dist"}},
      {"prefetch level 2 with the second distance only",
       [] {
         opt_opt_prefetch = 2;
         // The second distance works on its own, affecting second-level prefetching without
         // bringing in the first distance's switch. The hints are 1 here at level 2, against 0 at
         // level 3.
         opt_prefetch_distance_const = 0;
       },
       {"-mP2OPT_hlo_pref_hint=1", "-mP2OPT_hlo_pref_int_hint=1",
        "-mP2OPT_hlo_pref_issue_second_level_prefetch=FALSE", "-mP2OPT_hlo_use_const_second_pref_dist=0"},
       {"-mP2OPT_hlo_use_const_pref_dist"}},
      {"prefetch level 2 without distances",
       [] { opt_opt_prefetch = 2; },
       {"-mP2OPT_hlo_prefetch_level=2"},
       {"-mP2OPT_hlo_pref_hint"}},
      {"vector ABI, advice, arguments in registers on 32 bits, no MMX, wrapping overflow",
       [] {
         opt_vecabi = 3;
         opt_guide = 4;
         opt_guide_vec = 1;
         opt_guide_par = 2;
         opt_guide_data_trans = 3;
         opt_opt_args_in_regs = 1;
         g_target_word_size = WORD_SIZE_KIND_32;
         opt_i_no_mmx = 1;
         opt_fstrict_overflow = 0;
       },
       {"-mP2OPT_hpo_vec_abi=2", "-mGLOB_tuning_advice=4", "-mP2OPT_gap_vectorizer=1",
        "-mP2OPT_gap_threadizer=2", "-mIPOPT_gap_data_trans=3", "-mIPOPT_args_in_regs=0", "-mP3OPT_bair=0",
        "-mCG_allow_x87=F", "-mP2OPT_disam_assume_nonstd_intent_in=FALSE", "-mP2OPT_strict_overflow=FALSE"},
       {}},
      {"math library settings",
       [] {
         opt_fkvmf_attr = du_strdup("max-error=1");
         opt_fkvmf_use_tesvar = 1;
         opt_fkvmf_use_tesvar_list = du_strdup("sin,cos");
         g_math_attr_lib = du_strdup("/lib/attr.a");
       },
       {"-mGLOB_kvmf_attr=max-error=1", "-mGLOB_kvmf_use_tesvar", "-mGLOB_kvmf_use_tesvar_list=sin,cos",
        "-mGLOB_kvmf_mapping_library=/lib/attr.a"},
       {}},
      {"gather-scatter, dynamic alignment, report embedding, SIMD reductions",
       [] {
         opt_qopt_multiple_gather_scatter_by_shuffles = 0;
         opt_qopt_dynamic_align = 0;
         opt_qopt_report_embed = 1;
         opt_qsimd_honor_fp_model = 1;
         opt_qsimd_serialize_fp_reduction = 1;
       },
       {"-mGLOB_opt_g2s=0", "-mP2OPT_hpo_vec_dyn_align=FALSE", "-mP2OPT_hlo_embed_loopinfo",
        "-mP2OPT_hpo_vec_honor_fp_model=TRUE", "-mP2OPT_hpo_vec_serialize_fp_reduction=TRUE"},
       {}},
      {"ZMM usage with processor 31 on the code-path list",
       [] {
         av_push(&g_cpu_ax_list, "common-avx512", INPUT_KIND_ARG);
         // The switch depends on processor 31 being in the code-path list, so this confirms that
         // "common-avx512" includes it. Usage 1 is written as 4; the next row has no such
         // processor and must write nothing.
         ASSERT_TRUE(opt_ax_list_has_cpu(31));
         opt_qopt_zmm_usage = 1;
       },
       {"-mGLOB_zmm_usage=4"},
       {}},
      {"ZMM usage without such a processor", [] { opt_qopt_zmm_usage = 2; }, {}, {"-mGLOB_zmm_usage="}},
      {"single source linked",
       [] {
         g_last_phase = PHASE_KIND_LINK;
         // The switch needs one source and a link phase. The rows that follow change the count to
         // two, link a shared library, or stop before linking, and in those the switch must be
         // missing.
         g_added_source_count = 1;
         opt_ipo_wp = 0;
       },
       {"-mIPOPT_single_file_compile_and_link=TRUE"},
       {}},
      {"two sources linked",
       [] {
         g_last_phase = PHASE_KIND_LINK;
         g_added_source_count = 2;
       },
       {},
       {"-mIPOPT_single_file_compile_and_link"}},
      {"single source linked into a shared library",
       [] {
         g_last_phase = PHASE_KIND_LINK;
         g_added_source_count = 1;
         opt_shared = 1;
       },
       {},
       {"-mIPOPT_single_file_compile_and_link"}},
      {"single source compiled only",
       [] { g_added_source_count = 1; },
       {},
       {"-mIPOPT_single_file_compile_and_link"}},
  });
}

// The section updates opt_m386 as a side effect. With no processor or "ozrel" it goes from 3 to 6,
// with "velmoric-m" to 5, and an old-style processor option leaves the 3 in place.
TEST(ClassicBackEndOpt, OldProcessorGenerationForLaterMacros) {
  const struct {
    const char* cpu;
    uint8_t old_option;
    int32_t before;
    int32_t after;
  } cases[] = {{nullptr, 0, 3, 6}, {"ozrel", 0, 3, 6}, {"velmoric-m", 0, 3, 5}, {nullptr, 1, 3, 3}};
  for (const auto& c : cases) {
    classic_compile();
    g_cpu_x_name = c.cpu != nullptr ? du_strdup(c.cpu) : nullptr;
    g_old_cpu_option = c.old_option;
    opt_m386 = c.before;
    // The switches are ignored; the call is made for its effect on the option.
    opt_section();
    EXPECT_EQ(opt_m386, c.after) << str(c.cpu);
  }
}

TEST(ClassicBackEndOpt, MathLibraryAttributesDisabledByNoBuiltin) {
  classic_compile();
  opt_fkvmf_attr = du_strdup("precision=high");
  opt_fbuiltin = 0;
  g_fbuiltin_given = 1;
  strings items;
  // The section runs inside the capture, so the warning and the switch list come from the same
  // call; a second call would not prove that they belong together.
  const std::string messages = messages_of([&] { items = opt_section(); });
  EXPECT_NE(messages.find("warning #10337: option '-fno-builtin' disables '-kvmf*' option"),
            std::string::npos)
      << messages;
  EXPECT_FALSE(has_prefix(items, "-mGLOB_kvmf_attr="));
}

// ---- Internal assertions --------------------------------------------------------------------

TEST(ClassicBackEndDeathTest, InternalAssertionsEndTheRun) {
  const struct {
    const char* what;
    // Kept apart from `run` because it executes in the test process, while `run` executes in the
    // child process that is expected to exit.
    std::function<void()> set;
    std::function<void()> run;
  } cases[] = {
      {"long double size 0", [] { opt_long_double = 0; }, [] { be_command(); }},
      {"inlining level 3", [] { opt_Ob = 3; }, [] { opt_section(); }},
      {"protector kind 0 with fstack-protector", [] { opt_fstack_protector = 4; }, [] { opt_section(); }},
      {"no link input to name", [] {}, [] { drv_first_link_input_name(); }},
      {"no link input to name a kept assembly file",
       [] { opt_save_temps_korva = 1; },
       [] { be_command(); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    classic_compile();
    c.set();
    // The child process ends with code 1, so the tests after this one still run. The pattern
    // accepts any line number, which keeps it valid when the asserting code moves.
    EXPECT_EXIT(c.run(), ::testing::ExitedWithCode(1), "Assertion failed \\(driver, line [0-9]+\\)");
  }
}

}  // namespace
