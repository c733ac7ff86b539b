// The system include list of a front-end command.
#include "target/targdep_include.h"

// Placeholder until the system include list lands: only the collected directories.
void td_build_include_list(const argvec* collected, argvec* out) { av_append_all(out, collected); }
