// The temporary files of the pipeline's own steps (unbundled parts, device images, wrapped
// objects, file tables): named in the driver's private temporary folder and removed at exit.
#pragma once

#include "support/argvects.h"

// A new temporary name with the stem, put on g_temp_files with the kind so that it goes at exit.
char* drv_temp_file(const char* stem, input_kind kind = INPUT_KIND_OTHER_FILE);
// The stem of the temporary that receives a part of a bundled file: "-", the file's base name
// without its suffix, then the suffix of the part (new string).
char* drv_part_stem(const char* bundled, const char* suffix);
