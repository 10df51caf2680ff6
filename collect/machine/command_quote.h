// Putting a value in double quotes on a command line so that it stays one argument, whichever
// program reads the line: the fix helper takes a backslash before a quotation mark for the mark
// alone, programs of the C runtime take it likewise, and the command interpreter expands "%"
// even between quotes.
#pragma once

#include <optional>
#include <string_view>

#include "cross/util/text/qx_str.h"

enum class CommandReader { kProgram, kShell };

// Whether the value can stand between quotes unchanged: no quotation mark, no control character
// such as a line break, no trailing backslash, and for the interpreter no "%".
bool QxCanQuote(std::string_view value, CommandReader reader);

// "\"value\"", or none, with ERROR_BAD_ARGUMENTS on the thread's list, when it can't be quoted.
std::optional<QxStr> QxQuote(std::string_view value, CommandReader reader);
