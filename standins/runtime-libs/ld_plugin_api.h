// The part of the GNU linkers' plug-in interface that the LTO shim reads: the transfer vector
// handed to "onload", its end and option tags, and the linker's message callback. No header of
// the interface is installed here; the values are the ones ld.bfd and gold pass.
#pragma once

enum ld_plugin_status { LDPS_OK = 0, LDPS_NO_SYMS, LDPS_BAD_HANDLE, LDPS_ERR };

enum ld_plugin_level { LDPL_INFO = 0, LDPL_WARNING, LDPL_ERROR, LDPL_FATAL };

// Only the tags the shim looks at; the others pass through it untouched.
enum ld_plugin_tag { LDPT_NULL = 0, LDPT_OPTION = 4, LDPT_MESSAGE = 11 };

using ld_plugin_message = ld_plugin_status (*)(int level, const char* format, ...);

// One entry: its tag and a value whose kind the tag gives (a number, a string or a callback, all
// in one pointer-sized slot).
struct ld_plugin_tv {
  ld_plugin_tag tv_tag;
  union {
    int tv_val;
    const char* tv_string;
    ld_plugin_message tv_message;
    void* tv_pointer;
  } tv_u;
};

using ld_plugin_onload = ld_plugin_status (*)(ld_plugin_tv* tv);
