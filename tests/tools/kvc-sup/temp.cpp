// kvc-sup temp [options] action...: temporary names, the private directory, removal at exit
// and the signal handlers. Actions, in order: name:STEM (print a new name and whether a file
// has it), dir (print the temporary directory), file:STEM (create a temporary and register
// it), list:N (N temporaries named by a list file, with an empty line among them), raise:SIG
// (signal the driver itself), and run followed by a command that runs through the runner.
#include <sys/stat.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "kvc_sup.h"
#include "support/argvects.h"
#include "support/run.h"
#include "support/signals.h"
#include "support/temp.h"
#include "support/text.h"

namespace {

bool exists(const char* path) {
  struct stat st;
  return lstat(path, &st) == 0;
}

char* make_temp(const char* stem) {
  char* name = hu_temp_name(stem);
  std::FILE* f = hu_fopen_private(name, "w");
  if (f) {
    std::fputs("temporary\n", f);
    std::fclose(f);
  }
  return name;
}

}  // namespace

int sup_temp(int argc, char** argv) {
  sup_start();
  int i = 1;
  for (; i < argc && sup_common_option(argv[i]); ++i) {
  }
  for (; i < argc; ++i) {
    const std::string a = argv[i];
    if (a.rfind("name:", 0) == 0) {
      char* name = hu_temp_name(a.c_str() + 5);
      std::printf("name %s %s\n", name, exists(name) ? "exists" : "absent");
      du_free(name);
    } else if (a == "dir") {
      std::printf("dir %s\n", hu_temp_dir());
    } else if (a.rfind("file:", 0) == 0) {
      char* name = make_temp(a.c_str() + 5);
      av_push(&g_temp_files, name, INPUT_KIND_OTHER_FILE);
      std::printf("file %s\n", name);
    } else if (a.rfind("list:", 0) == 0) {
      char* list = make_temp("list");
      std::FILE* f = hu_fopen_private(list, "w");
      const int n = std::atoi(a.c_str() + 5);
      for (int k = 0; k < n; ++k) {
        char* name = make_temp("listed");
        std::fprintf(f, "%s\n%s", name, k == 0 ? "\n" : "");
        std::printf("listed %s\n", name);
        du_free(name);
      }
      std::fclose(f);
      av_push(&g_temp_files, list, INPUT_KIND_FILE_LIST);
      std::printf("list %s\n", list);
    } else if (a.rfind("raise:", 0) == 0) {
      std::fflush(stdout);
      std::raise(std::atoi(a.c_str() + 6));
    } else if (a == "run") {
      argvec cmd{};
      for (++i; i < argc; ++i) av_push(&cmd, argv[i], INPUT_KIND_ARG);
      std::fflush(stdout);
      const int result = hu_run_tool_wait(cmd.items[0], &cmd, nullptr, nullptr, 0);
      std::printf("result=%d\n", result);
      av_free(&cmd);
    } else {
      std::fprintf(stderr, "kvc-sup temp: unknown action %s\n", a.c_str());
      return 2;
    }
  }
  std::fflush(stdout);
  hu_exit(0);
}
