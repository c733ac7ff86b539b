/*
 * Prints the greeting; who must be a valid string, since it goes straight to "%s".
 */
#include <stdio.h>

#include "greet.h"

void greet(const char* who) { printf("greetings, %s\n", who); }
