// Stand-in for the suite's LLVM linker plug-in kvc-lto.so: a shim in front of LLVM 14's
// LLVMgold.so, which does the link-time optimisation. LLVMgold refuses the whole link on an
// option it does not know, so the shim hands it the linker's transfer vector without the
// "-plugin-opt=" words of the suite that it lacks: it keeps "mcpu=", "O0" to "O3", "thinlto" and
// the LLVM options that clang 14 takes after "-mllvm" (lto_words.h).
//
// KVC_STANDIN_LOG: one JSON line per load (tool, the "-plugin-opt=" words as "argv", the words
// not handed on as "dropped", cwd). KVC_STANDIN_FAIL naming kvc-lto: the load fails.
#include <dlfcn.h>

#include <string>
#include <string_view>
#include <vector>

#include "ld_plugin_api.h"
#include "lto_words.h"
#include "standin_log.h"

namespace {

constexpr std::string_view k_tool = "kvc-lto";

// Reports through the linker's message callback, as a fatal error: gold goes on with the link
// after an onload that only returns an error, and crashes later.
ld_plugin_status fail(ld_plugin_message message, const std::string& text) {
  if (message) message(LDPL_FATAL, "%s: %s", std::string(k_tool).c_str(), text.c_str());
  return LDPS_ERR;
}

// The vector handed to LLVMgold; kept for the life of the link, like the linker's own.
std::vector<ld_plugin_tv> g_forwarded_tv;

}  // namespace

extern "C" __attribute__((visibility("default"))) ld_plugin_status onload(ld_plugin_tv* tv) {
  std::vector<const char*> words;
  std::vector<const char*> dropped;
  ld_plugin_message message = nullptr;
  g_forwarded_tv.clear();
  for (ld_plugin_tv* p = tv;; ++p) {
    if (p->tv_tag == LDPT_MESSAGE) message = p->tv_u.tv_message;
    if (p->tv_tag == LDPT_OPTION) {
      words.push_back(p->tv_u.tv_string);
      if (!lto_word_handed_on(p->tv_u.tv_string)) {
        dropped.push_back(p->tv_u.tv_string);
        continue;
      }
    }
    g_forwarded_tv.push_back(*p);
    if (p->tv_tag == LDPT_NULL) break;
  }

  standin_log_line log(k_tool);
  log.add_list("argv", words);
  log.add_list("dropped", dropped);
  log.write();
  if (standin_fail_requested(k_tool)) return fail(message, "failing on request (KVC_STANDIN_FAIL)");

  void* gold = dlopen(KVC_LLVM_GOLD_PLUGIN, RTLD_NOW | RTLD_LOCAL);
  if (!gold) return fail(message, dlerror());
  auto real_onload = reinterpret_cast<ld_plugin_onload>(dlsym(gold, "onload"));
  if (!real_onload) return fail(message, KVC_LLVM_GOLD_PLUGIN " has no onload");
  return real_onload(g_forwarded_tv.data());
}
