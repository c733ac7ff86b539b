// The adapter's classic mode: the classic compiler's single command (front-end and back-end
// switches, then the sources) compiled by the host's GNU compilers.
#pragma once

#include <string_view>
#include <vector>

// True for a command of the classic compiler: not a "-cc1"/"-cc1as" one, and it holds the back
// end's "-mP1OPT_version=" switch, which every classic command carries.
bool is_classic_command(const std::vector<const char*>& received);

// Runs the classic command received (after response-file expansion); the result is the status.
int run_classic(std::string_view tool, const std::vector<const char*>& received);
