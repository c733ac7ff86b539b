// Driver-wide state read by the support library, with the values a run starts with.
#include "support/state.h"

target_os_kind g_target_os_kind = TARGET_OS_KIND_SVR4;
uint8_t g_exact_suffix_case = 1;
target_triple g_target;

int32_t g_pass_state = PASS_STATE_KIND_INITIAL;
int32_t g_naming_pass_state = PASS_STATE_KIND_INITIAL;
int32_t g_naming_offload_mode = OFFLOAD_MODE_KIND_NOT_GIVEN;
uint32_t g_offload_target_index = 0;
uint32_t g_added_source_count = 0;

int32_t g_warning_level = 5;
echo_mode_kind g_echo_mode = ECHO_MODE_KIND_RUN;
const char* g_frontend_tool = nullptr;
char* g_program_name = nullptr;
message_name_fn g_message_name_source = nullptr;
