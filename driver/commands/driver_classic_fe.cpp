// The classic front end's command of one source or multi-file group.
#include "commands/driver_classic_fe.h"

argvec g_system_preincludes;
