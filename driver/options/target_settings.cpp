// The target settings that the option layer reads and replaces, empty until the target set-up,
// and the handler that switches the whole description to Windows.
#include "options/target_settings.h"

#include "options/options.h"
#include "support/text.h"
#include "support/report.h"

uint8_t g_logo_default = 0;
int32_t g_default_processor = 0;
int32_t g_default_call_convention = 0;
int32_t g_default_conformance = 0;
int32_t g_default_struct_pack = 0;
int32_t g_default_parallel_jobs = 0;
const char* g_default_assembler = nullptr;
const char* g_default_assembler64 = nullptr;
const char* g_default_linker = nullptr;
const char* g_default_nm = nullptr;
const char* g_default_ldd = nullptr;
const char* g_default_objcopy = nullptr;
const char* g_default_trace_lib = nullptr;

const char* g_assembler_tool = nullptr;
const char* g_linker_tool = nullptr;
char* g_linker_dir = nullptr;
char* g_assembler_dir = nullptr;
uint8_t g_linker_dir_given = 0;
char* g_frontend_dir = nullptr;
uint8_t g_frontend_dir_given = 0;
uint8_t g_assembler_dir_given = 0;
uint8_t g_backend_dir_given = 0;
uint8_t g_crt_dir_given = 0;
uint8_t g_tool_lib_dir_given = 0;
char* g_backend_dir = nullptr;
char* g_drelmask_dir = nullptr;
char* g_kap_dir = nullptr;
char* g_basicblk_dir = nullptr;
char* g_crt_dir = nullptr;
char* g_tool_lib_dir = nullptr;
const char* g_default_cpp = nullptr;
char* g_default_cpp_path = nullptr;
char* g_cxx_header_root = nullptr;
char* g_system_include_dir = nullptr;
char* g_default_lib_dir_option = nullptr;
const char* g_mathlib_marker = nullptr;
const char* g_rnglib_marker = nullptr;

const char* g_obj_suffix = nullptr;

int32_t g_data_model = 0;
int32_t g_default_data_model = 0;
uint32_t g_debug_format = 0;
uint8_t g_qcfg_given = 0;

uint8_t g_support_lib_allowed = 0;
uint8_t g_pgo_lib_required = 0;

target_setup_fn g_target_setup = nullptr;
target_macros_fn g_target_type_macros = nullptr;

option_handler_status opt_h_os_win32(const char*, int row) {
  const uint32_t kind = g_option_table[row].param;
  if (kind != 1 && kind != 2) du_fatal_internal(msg_id::assert_msg_format, "options", __LINE__);
  du_check(g_target_setup != nullptr && g_target_type_macros != nullptr);
  // The option variables take the new target's defaults: what came before is dropped.
  g_target_setup(static_cast<int32_t>(kind));
  opt_reset_defaults();
  // The defaults that the option loop applies before the first option, for the new target too:
  // without them a 64-bit Windows target would keep the 32-bit macro assembler.
  opt_word_size_defaults();
  opt_family_defaults();
  g_target_type_macros();
  return OPTION_HANDLER_STATUS_OK;
}
