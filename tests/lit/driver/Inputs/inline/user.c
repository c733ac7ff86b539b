/*
 * Applies the header's inline twice two times, so 3 gives 12.
 */
#include "twice.h"

int four_times(int x) { return twice(twice(x)); }
