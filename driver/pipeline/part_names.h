// The stems of the temporaries that receive the parts of bundled files, which the offload passes
// and the device link make with hu_temp_file.
#pragma once

#include "support/argvects.h"

// The stem of the temporary that receives a part of a bundled file: "-", the file's base name
// without its suffix, then the suffix of the part (new string).
char* drv_part_stem(const char* bundled, const char* suffix);
