// Commands of the offload bundler and the offload dependency tool. The tools are found and run by
// the device-tool runners of the target description; here only their arguments are put together.
#include "commands/bundle.h"

#include <deque>
#include <string>

#include "cmdline/cmdline.h"
#include "support/temp.h"
#include "support/text.h"
#include "toolchain/host_tools.h"

namespace {

constexpr input_kind k_opt = INPUT_KIND_DRIVER_OPTION;

// Bundle type names by type code; code 0 has none.
constexpr const char* k_bundle_types[] = {nullptr, "i",  "ii", "ll", "bc", "s",  "o",
                                          "gch",   "ast", "ao", "aoo", "oo", "a"};
constexpr int32_t k_bundle_type_count = sizeof k_bundle_types / sizeof k_bundle_types[0];

// The items of a command being built: the vector does not own its texts, these do.
class item_texts {
 public:
  const char* keep(std::string text) { return texts_.emplace_back(std::move(text)).c_str(); }

 private:
  std::deque<std::string> texts_;  // a deque never moves what it holds
};

// A null vector has no items.
uint32_t count_of(const argvec* v) { return v != nullptr ? av_count(v) : 0; }

}  // namespace

int td_bundle_offload_files(const char* host_triple, const argvec* targets, const argvec* files,
                            const char* bundle_file, int32_t type_code, bool bundle) {
  du_check(type_code >= 0 && type_code < k_bundle_type_count && bundle_file != nullptr);
  item_texts texts;
  argvec cmd{};
  av_push(&cmd, "-allow-missing-bundles", k_opt);
  if (type_code > 0) av_push(&cmd, texts.keep(std::string("-type=") + k_bundle_types[type_code]), k_opt);
  const bool has_host = host_triple != nullptr;
  if (count_of(targets) > 0 || has_host) {
    std::string list;
    const auto add = [&list](const std::string& entry) {
      if (!list.empty()) list += ',';
      list += entry;
    };
    if (has_host && !bundle) add(std::string("host-") + host_triple);
    for (uint32_t i = 0; i < count_of(targets); i++) add(targets->items[i]);
    if (has_host && bundle) add(std::string("host-") + host_triple);
    av_push(&cmd, texts.keep("-targets=" + list), k_opt);
  }
  const char* const one = bundle ? "-output=" : "-input=";
  const char* const each = bundle ? "-input=" : "-output=";
  av_push(&cmd, texts.keep(one + std::string(bundle_file)), k_opt);
  for (uint32_t i = 0; i < count_of(files); i++) {
    av_push(&cmd, texts.keep(each + std::string(files->items[i])), k_opt);
  }
  if (!bundle) av_push(&cmd, "-unbundle", k_opt);
  av_push(&cmd, texts.keep(std::string("-base-temp-dir=") + hu_temp_dir()), k_opt);
  const int status = hd_run_offload_bundler(&cmd);
  av_free(&cmd);
  return status;
}

void td_push_prefixed_items(argvec* dest, const argvec* source, const char* prefix) {
  for (uint32_t i = 0; i < count_of(source); i++) av_push(dest, du_concat(prefix, source->items[i]), k_opt);
}

int td_collect_offload_deps(const char* triple, const char* output, const char* input, int32_t offload_kind) {
  item_texts texts;
  argvec cmd{};
  if (triple != nullptr) {
    target_triple parsed{};
    cmdl_parse_triple(triple, &parsed);
    du_free(parsed.text);
    du_free(parsed.arch_name);
    av_push(&cmd, texts.keep(std::string(offload_kind == OFFLOAD_KIND_SYCL ? "-targets=sycl-" : "-targets=openmp-") + triple), k_opt);
  }
  if (output != nullptr) av_push(&cmd, texts.keep(std::string("-outputs=") + output), k_opt);
  if (input != nullptr) av_push(&cmd, input, INPUT_KIND_OTHER_FILE);
  const int status = hd_run_offload_deps(&cmd);
  av_free(&cmd);
  return status;
}
