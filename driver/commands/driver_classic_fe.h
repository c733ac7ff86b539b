// The classic front end's command of one source or multi-file group.
#pragma once

#include "support/argvects.h"

// Headers every compile of the classic front end includes first ("--system_preinclude").
extern argvec g_system_preincludes;
