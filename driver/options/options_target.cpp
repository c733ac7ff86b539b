// The target settings that the option layer reads and replaces, empty until the target set-up.
#include "options/options_target.h"

// Plain storage without logic: every setting starts as zero or null, and option handlers and
// checks overwrite some of them later.
uint8_t g_logo_default = 0;
int32_t g_default_processor = 0;
int32_t g_default_call_convention = 0;
int32_t g_default_conformance = 0;
int32_t g_default_struct_pack = 0;
const char* g_default_assembler = nullptr;
const char* g_default_assembler64 = nullptr;
const char* g_default_linker = nullptr;
const char* g_default_nm = nullptr;
const char* g_default_ldd = nullptr;
const char* g_default_objcopy = nullptr;
const char* g_default_trace_lib = nullptr;

const char* g_assembler_tool = nullptr;
const char* g_linker_tool = nullptr;
// opt_h_tool_location stores its own copy of the directory here and sets g_linker_dir_given with
// it.
char* g_linker_dir = nullptr;
uint8_t g_linker_dir_given = 0;
char* g_frontend_dir = nullptr;

const char* g_obj_suffix = nullptr;

// Both become 1 in opt_check_pgo_options when profile generation is requested.
uint8_t g_support_lib_allowed = 0;
uint8_t g_pgo_lib_required = 0;
