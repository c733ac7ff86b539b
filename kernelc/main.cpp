// Entry of kvkc64: prepares the option registry, parses the command line and runs the command.
#include "kvkc64.h"

#include <exception>

int main(int argc, char **argv) {
  try {
    help_printer printer;
    okc_take_help_snapshot(printer);
    help_option okc_opt_help(printer);
    llvm::cl::alias okc_opt_h("h", llvm::cl::desc("Alias for --help"), llvm::cl::aliasopt(okc_opt_help));
    okc_setup_options();
    llvm::cl::ParseCommandLineOptions(argc, argv, "This is the emulator compiler/linker", nullptr, nullptr);
    return okc_finish_output(okc_run_command());
  } catch (const std::exception &e) {
    llvm::outs().flush();
    llvm::errs() << e.what() << '\n';
    return okc_finish_output(-1);
  }
}
