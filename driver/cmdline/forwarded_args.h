// The argument list that the Clang-based driver reads in a forwarded run: its argument files read
// the way it reads them, and in cl mode the options of the CL and _CL_ variables.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "support/argvects.h"

// Splits the text of an argument file into items with GNU quoting: blanks (space, tab, carriage
// return, newline) separate items; a backslash takes the next character as it is, also inside
// quotes; single and double quotes group; an empty item ("") is none; a quote left open ends
// the text with what it held. A NUL is a character like any other.
std::vector<std::string> cmdl_split_gnu_quoted(std::string_view text);
// Splits with Windows quoting: blanks and NUL separate items; a double quote groups and "" inside
// quotes is one quote; backslashes are literal unless a quote follows them (2n give n and the quote
// groups, 2n+1 give n and a literal quote); an empty quoted item is an item; an item whose quote
// is left open is dropped.
std::vector<std::string> cmdl_split_windows_quoted(std::string_view text);

// The text of an argument file as the items are read from it: a UTF-8 byte-order mark is left
// out, a file that starts with a UTF-16 one is converted to UTF-8 (false when it does not
// convert: an odd length, a lone surrogate); anything else is the text as it is, NUL bytes and
// all.
bool cmdl_argument_file_text(std::string bytes, std::string* text);

// The list that the Clang-based driver makes of the list typed: every item "@name" whose file
// reads is replaced by the file's items, which are read again for "@" items of their own (a name
// is relative to the working folder); an item naming a file that does not read, or one that is
// already being read, stays as it is. Each item ends at its first NUL, as the program's argument
// vector does. Items are split with Windows quoting in cl mode, with GNU quoting otherwise, as
// the last "--rsp-quoting=" item typed asks. In cl mode the items of CL come first and those of
// _CL_ last (Windows quoting, the first '#' of each item read as '='; no "@" item of theirs is
// read). A name that exists but is no regular file (a FIFO, a device) could not be read for the
// check without taking its text from the program: the run ends with a command-line error, and
// one nested deeper than the driver's own argument files may be.
argvec cmdl_forwarded_arg_list(const argvec* typed);
