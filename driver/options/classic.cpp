// Data-model switches of the classic back end and the fixed answers of the classic steps.
#include "options/classic.h"

#include "options/options.h"
#include "options/target_settings.h"
#include "support/text.h"

// Appends the back-end switches for the data model to a command and gives the constant answers
// that other steps ask for. One list is chosen by g_data_model and pushed in order, so the model
// has to be settled before the call. LP64, for example, adds the long and routine-pointer switches
// but none for int, while P64 and LLP64 share one list.
void opt_push_data_model_switches(argvec* cmd) {
  static constexpr const char* ilp32[] = {"-mGLOB_routine_pointer_size_64=FALSE",
                                          "-mGLOB_int_size_64=FALSE", "-mGLOB_long_size_64=FALSE"};
  static constexpr const char* ilp64[] = {"-mGLOB_int_byte_size=8", "-mGLOB_int_size_64",
                                          "-mGLOB_long_size_64", "-mGLOB_routine_pointer_size_64"};
  static constexpr const char* lp64[] = {"-mGLOB_long_size_64", "-mGLOB_routine_pointer_size_64"};
  static constexpr const char* llp64[] = {"-mGLOB_routine_pointer_size_64"};
  auto push_all = [cmd](const auto& items) {
    for (const char* item : items) av_push(cmd, item, INPUT_KIND_DRIVER_OPTION);
  };
  switch (g_data_model) {
    case DATA_MODEL_KIND_X32: push_all(ilp32); break;
    case DATA_MODEL_KIND_ILP64: push_all(ilp64); break;
    case DATA_MODEL_KIND_LP64: push_all(lp64); break;
    case DATA_MODEL_KIND_P64:
    case DATA_MODEL_KIND_LLP64: push_all(llp64); break;
    default: break;
  }
}

void opt_push_dtrans_ilp32_switch(argvec*) {}

bool opt_ilp32_file_exists() { return false; }

// Both names are ignored, so a failing status reaches the caller as it came.
int opt_identity_status(int status, const char*, const char*) { return status; }

int opt_return_zero() { return 0; }

char* opt_strdup(const char* text) { return du_strdup(text); }
