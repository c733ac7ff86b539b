// The exit hook and the call through it.
#include "support/exit.h"

#include <cstdlib>

exit_hook_fn g_exit_hook = nullptr;

void du_exit(int status) {
  if (g_exit_hook != nullptr) g_exit_hook(status);
  std::exit(status);
}
