// The offload steps of the pass loop: the unbundling of sources, the bundles of a compile-only run,
// the device objects of a linking device pass, the device links per target and the pairs that
// rewrite the final pass, with recording programs in place of the bundler and the converter.
#include <gtest/gtest.h>

#include <string>

#include "cmdline/matcher.h"
#include "commands/cc1.h"
#include "driver/recorded_tools.h"
#include "driver/settings_fixture.h"
#include "driver/test_helpers.h"
#include "options/inputs.h"
#include "options/offload.h"
#include "pipeline/offload.h"
#include "pipeline/pass.h"
#include "support/run.h"
#include "support/state.h"
#include "support/text.h"
#include "toolchain/setup.h"

namespace {

const auto* g_env = ::testing::AddGlobalTestEnvironment(new driver_env);

constexpr const char* k_spir = "openmp-spir64";
constexpr const char* k_cpu = "openmp-x86_64-pc-linux-gnu";

// The runs' items that start with prefix, without it.
strings values_of(const recorded_run& run, const std::string& prefix) {
  strings out;
  for (const std::string& item : run.items)
    if (item.rfind(prefix, 0) == 0) out.push_back(item.substr(prefix.size()));
  return out;
}

class OffloadPass : public ::testing::Test {
 protected:
  void SetUp() override {
    fresh_pass();
    g_bin_dir = du_strdup((rec_.dir.path + "/bin").c_str());
    g_echo_mode = ECHO_MODE_KIND_RUN;
    bundler_ = rec_.tool("bin/compiler/clang-offload-bundler");
    rec_.tool("bin/compiler/spirv-to-ir-wrapper");
    g_host_triple = du_strdup("x86_64-unknown-linux-gnu");
    for (argvec* v : {&g_source_list, &g_link_inputs, &g_offload_targets, &g_unbundled_asm_host,
                      &g_unbundled_asm_device, &g_unbundled_bc_host, &g_unbundled_bc_device,
                      &g_unbundle_outputs, &g_device_objects, &g_host_bundle_pairs, &g_device_object_table,
                      &g_device_wrapper_objects, &g_final_pass_pairs})
      av_free(v);
    g_offload_target_index = 0;
    g_device_object_count = 0;
    g_final_pass = 0;
  }
  void targets(std::initializer_list<const char*> entries) {
    for (const char* e : entries) av_push(&g_offload_targets, e, INPUT_KIND_ARG);
  }

  tool_recorder rec_;
  std::string bundler_;
};

// Every source keeps its place in the four unbundled lists: one host item and one item per
// target, "EmPtY" where the source has no such part, so that the compile of source i finds its
// parts at i (host) and i * targets + target (device).
TEST_F(OffloadPass, UnbundlingKeepsSourcesAligned) {
  targets({k_spir, k_cpu});
  av_push(&g_source_list, "a.cpp", INPUT_KIND_CXX);
  av_push(&g_source_list, "b.s", INPUT_KIND_ASM);
  av_push(&g_source_list, "c.bc", INPUT_KIND_DEVICE_BITCODE);
  g_pass_state = PASS_STATE_KIND_UNBUNDLE;
  bool stop = false;
  EXPECT_EQ(drv_offload_pass_step(&stop), 0);
  EXPECT_TRUE(stop);
  EXPECT_EQ(g_pass_state, PASS_STATE_KIND_HOST);
  EXPECT_EQ(g_offload_mode, OFFLOAD_MODE_KIND_DEVICE_OBJECTS);

  const std::vector<recorded_run> runs = rec_.runs();
  ASSERT_EQ(runs.size(), 2u);
  EXPECT_EQ(values_of(runs[0], "-input="), strings{"b.s"});
  EXPECT_EQ(values_of(runs[0], "-type="), strings{"s"});
  EXPECT_EQ(values_of(runs[1], "-input="), strings{"c.bc"});
  EXPECT_EQ(values_of(runs[1], "-type="), strings{"bc"});

  const auto part = [](const argvec& v, uint32_t i) { return std::string(i < v.count ? v.items[i] : "(none)"); };
  ASSERT_EQ(g_unbundled_asm_host.count, 3u);
  ASSERT_EQ(g_unbundled_bc_host.count, 3u);
  ASSERT_EQ(g_unbundled_asm_device.count, 6u);
  ASSERT_EQ(g_unbundled_bc_device.count, 6u);
  // The assembler source: its host part and its two device parts are the bundler's outputs.
  const strings asm_outputs = values_of(runs[0], "-output=");
  ASSERT_EQ(asm_outputs.size(), 3u);
  EXPECT_EQ(part(g_unbundled_asm_host, 1), asm_outputs[0]);
  EXPECT_EQ(part(g_unbundled_asm_device, 2), asm_outputs[1]);
  EXPECT_EQ(part(g_unbundled_asm_device, 3), asm_outputs[2]);
  const strings bc_outputs = values_of(runs[1], "-output=");
  ASSERT_EQ(bc_outputs.size(), 3u);
  EXPECT_EQ(part(g_unbundled_bc_host, 2), bc_outputs[0]);
  EXPECT_EQ(part(g_unbundled_bc_device, 5), bc_outputs[2]);
  for (uint32_t i : {0u, 2u}) EXPECT_EQ(part(g_unbundled_asm_host, i), "EmPtY");
  for (uint32_t i : {0u, 1u}) EXPECT_EQ(part(g_unbundled_bc_host, i), "EmPtY");
}

// A compile-only run bundles after its last device pass: per output entry the targets' results
// and the host result; a target whose result is "EmPtY" is left out of inputs and targets.
TEST_F(OffloadPass, CompileOnlyBundlesAfterTheLastDevicePass) {
  targets({k_spir, k_cpu});
  g_last_phase = PHASE_KIND_OBJECT;
  g_pass_state = PASS_STATE_KIND_DEVICE;
  g_unbundle_entry_kind = UNBUNDLE_ENTRY_KIND_OBJECT;
  for (const char* out : {"a.o", "b.o"}) av_push(&g_unbundle_outputs, out, INPUT_KIND_OTHER_FILE);
  for (const char* item : {"a.cpp", "ha.o", "b.cpp", "hb.o"}) av_push(&g_host_bundle_pairs, item, INPUT_KIND_OTHER_FILE);
  // Target 0 made a.spir and b.spir; target 1 made only b.cpu.
  for (const char* dev : {"a.spir", "b.spir", "EmPtY", "b.cpu"}) av_push(&g_device_objects, dev, INPUT_KIND_OTHER_FILE);

  bool stop = false;
  EXPECT_EQ(drv_offload_pass_step(&stop), 0);  // the first device pass: nothing yet
  EXPECT_TRUE(stop);
  EXPECT_TRUE(rec_.runs().empty());
  EXPECT_EQ(g_offload_target_index, 1u);

  EXPECT_EQ(drv_offload_pass_step(&stop), 0);
  EXPECT_FALSE(stop);
  EXPECT_EQ(g_final_pass, 1);
  const std::vector<recorded_run> runs = rec_.runs();
  ASSERT_EQ(runs.size(), 2u);
  EXPECT_EQ(values_of(runs[0], "-targets="), strings{"openmp-spir64,host-x86_64-unknown-linux-gnu"});
  EXPECT_EQ(values_of(runs[0], "-input="), (strings{"a.spir", "ha.o"}));
  EXPECT_EQ(values_of(runs[0], "-output="), strings{"a.o"});
  EXPECT_EQ(values_of(runs[1], "-targets="),
            strings{"openmp-spir64,openmp-x86_64-pc-linux-gnu,host-x86_64-unknown-linux-gnu"});
  EXPECT_EQ(values_of(runs[1], "-input="), (strings{"b.spir", "b.cpu", "hb.o"}));
}

// A failing bundler fails the pass instead of leaving a run that claims an output it lacks.
TEST_F(OffloadPass, FailingBundlerFailsTheCompileOnlyRun) {
  targets({k_spir});
  tool_recorder::set_status(bundler_, 1);
  g_last_phase = PHASE_KIND_OBJECT;
  g_pass_state = PASS_STATE_KIND_DEVICE;
  g_unbundle_entry_kind = UNBUNDLE_ENTRY_KIND_OBJECT;
  av_push(&g_unbundle_outputs, "a.o", INPUT_KIND_OTHER_FILE);
  for (const char* item : {"a.cpp", "ha.o"}) av_push(&g_host_bundle_pairs, item, INPUT_KIND_OTHER_FILE);
  av_push(&g_device_objects, "a.spir", INPUT_KIND_OTHER_FILE);
  bool stop = false;
  EXPECT_EQ(drv_offload_pass_step(&stop), 1);
}

TEST_F(OffloadPass, HostPassStartsTheDevicePasses) {
  targets({k_spir});
  g_pass_state = PASS_STATE_KIND_HOST;
  g_host_ir_index = 3;
  bool stop = false;
  EXPECT_EQ(drv_offload_pass_step(&stop), 0);
  EXPECT_TRUE(stop);
  EXPECT_EQ(g_pass_state, PASS_STATE_KIND_DEVICE);
  EXPECT_EQ(g_host_ir_index, 0u);
}

TEST_F(OffloadPass, HostPassWithATargetIndexIsAnInternalError) {
  targets({k_spir, k_cpu});
  g_pass_state = PASS_STATE_KIND_HOST;
  g_offload_target_index = 1;
  bool stop = false;
  EXPECT_EXIT(drv_offload_pass_step(&stop), ::testing::ExitedWithCode(1), "Assertion failed \\(driver, line [0-9]+\\)");
}

// The first linking device pass unbundles every named object: the host part replaces the object
// in the final pass, the device parts become bitcode, and the first target's part is linked now.
TEST_F(OffloadPass, DeviceObjectsOfTheFirstAndLaterTargets) {
  targets({k_spir, k_cpu});
  g_last_phase = PHASE_KIND_LINK;
  g_echo_mode = ECHO_MODE_KIND_ECHO;  // nothing runs, so every converted file counts
  av_push(&g_link_inputs, "dir/u.o", INPUT_KIND_OBJECT);
  av_push(&g_link_inputs, "-lm", INPUT_KIND_DRIVER_OPTION);
  g_offload_target_index = 1;
  EXPECT_EQ(drv_device_objects(), 0);
  ASSERT_EQ(g_host_bundle_pairs.count, 2u);
  EXPECT_STREQ(g_host_bundle_pairs.items[0], "dir/u.o");
  EXPECT_NE(std::string(g_host_bundle_pairs.items[1]).find("-u.o"), std::string::npos);
  EXPECT_EQ(av_item_flag(&g_host_bundle_pairs, 1), ITEM_FLAG_KIND_DRIVER_MADE);
  // Pairs per target; the named object left the link, the first target's bitcode joined it.
  ASSERT_EQ(g_device_object_table.count, 4u);
  EXPECT_STREQ(g_device_object_table.items[0], "spir64");
  EXPECT_STREQ(g_device_object_table.items[2], "x86_64-pc-linux-gnu");
  ASSERT_EQ(g_link_inputs.count, 2u);
  EXPECT_STREQ(g_link_inputs.items[0], "-lm");
  EXPECT_STREQ(g_link_inputs.items[1], g_device_object_table.items[1]);
  EXPECT_EQ(av_item_flag(&g_link_inputs, 1), ITEM_FLAG_KIND_DRIVER_MADE);
  EXPECT_EQ(g_device_object_count, 1);

  // The second target's pass takes its own pair.
  av_free(&g_link_inputs);
  av_push(&g_link_inputs, "dir/u.o", INPUT_KIND_OBJECT);
  g_device_object_count = 0;
  g_offload_target_index = 2;
  EXPECT_EQ(drv_device_objects(), 0);
  EXPECT_EQ(items_of(g_link_inputs), strings{g_device_object_table.items[3]});
  EXPECT_EQ(g_device_object_count, 1);
}

// The link step in place of the target's: it records the inputs each device link got.
std::vector<strings> g_linked;
int recording_link_step() {
  g_linked.push_back(items_of(g_link_inputs));
  return 0;
}

// An object the bundler cannot split fails the pass, whatever the later objects give: it would
// otherwise leave the link unnoticed.
TEST_F(OffloadPass, FailedUnbundlingFailsTheDevicePass) {
  targets({k_spir});
  g_last_phase = PHASE_KIND_LINK;
  rec_.dir.script("bin/compiler/clang-offload-bundler", "case \"$*\" in *-input=bad.o*) exit 1;; esac");
  for (const char* object : {"bad.o", "good.o"}) av_push(&g_link_inputs, object, INPUT_KIND_OBJECT);
  g_offload_target_index = 1;
  ::testing::internal::CaptureStderr();
  const int status = drv_device_objects();
  ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(status, 1);
  // The good object was split and its parts recorded all the same.
  EXPECT_EQ(items_of(g_host_bundle_pairs).at(0), "good.o");
}

// Every target keeps its place in g_device_objects: a target without device files gets "EmPtY",
// the others the object of their own link, which sees the pass's inputs without the device files
// of other targets.
TEST_F(OffloadPass, DeviceLinksPerTargetKeepTheirPlaces) {
  targets({"openmp-x86_64-pc-linux-gnu", "openmp-aarch64-unknown-linux-gnu", "openmp-x86_64-unknown-linux-gnu"});
  g_pass_state = PASS_STATE_KIND_DEVICE;
  g_offload_target_index = 3;
  g_echo_mode = ECHO_MODE_KIND_ECHO;
  g_link_step = recording_link_step;
  g_linked.clear();
  av_push(&g_link_inputs, "-lm", INPUT_KIND_DRIVER_OPTION);
  av_push(&g_link_inputs, "earlier.bc", INPUT_KIND_DEVICE_BITCODE);
  av_set_last_flag(&g_link_inputs, ITEM_FLAG_KIND_DRIVER_MADE);
  const char* table[] = {"x86_64-pc-linux-gnu", "a.bc", "x86_64-unknown-linux-gnu", "c.bc", "x86_64-pc-linux-gnu", "b.bc"};
  for (const char* item : table) av_push(&g_device_object_table, item, INPUT_KIND_DEVICE_BITCODE);

  device_link_context ctx;
  for (uint32_t k = 0; k < 3; ++k) drv_device_link_target(&ctx, k);
  EXPECT_EQ(g_offload_target_index, 6u);
  ASSERT_EQ(g_device_objects.count, 3u);
  EXPECT_STREQ(g_device_objects.items[1], "EmPtY");
  EXPECT_EQ(items_of(ctx.outputs), (strings{g_device_objects.items[0], g_device_objects.items[2]}));
  ASSERT_EQ(g_linked.size(), 2u);
  EXPECT_EQ(g_linked[0], (strings{"-lm", "a.bc", "b.bc"}));
  EXPECT_EQ(g_linked[1], (strings{"-lm", "c.bc"}));
  // The pass's own inputs are back as they were.
  EXPECT_EQ(items_of(g_link_inputs), (strings{"-lm", "earlier.bc"}));
  EXPECT_EQ(ctx.status, 0);
}

TEST_F(OffloadPass, FinalPassPairs) {
  for (const char* obj : {"w1.o", "w2.o"}) av_push(&g_device_wrapper_objects, obj, INPUT_KIND_OBJECT);
  for (const char* item : {"u.o", "u-host.o", "EmPtY", "a-host.o"}) av_push(&g_host_bundle_pairs, item, INPUT_KIND_OBJECT);
  drv_queue_final_pass_pairs();
  EXPECT_EQ(items_of(g_final_pass_pairs),
            (strings{"EmPtY", "w1.o", "EmPtY", "w2.o", "u.o", "u-host.o", "EmPtY", "a-host.o"}));
}

}  // namespace
