// Argument fragments that several command builders share.
#pragma once

// New string: the 8-digit build date of the compiler.
char* drv_build_date();
