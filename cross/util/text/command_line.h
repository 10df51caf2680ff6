// Cuts a command line into its arguments by the quoting rules of Windows programs, and joins
// arguments into a line that those rules read back as they were.
#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "cross/util/text/qx_str.h"

inline constexpr std::size_t kMaxCommandLineArguments = 100;
inline constexpr std::size_t kMaxCommandLineCharacters = 4096;

struct CommandLineArguments {
  // The program name first.
  std::vector<QxStr> arguments;
  // As one buffer would hold them, each with its terminator.
  std::size_t characters = 0;
  // False when the limits left some of the line unread.
  bool complete = true;
};

// The program name runs to the first blank, or is quoted and then holds no escapes. In an argument,
// blanks inside double quotes are kept; 2n backslashes and a quote give n backslashes and toggle
// the quoting, 2n + 1 give n and a literal quote; two quotes inside quotes give one. At most
// `max_arguments`, the last of which stays empty when the line holds more, and `max_characters`;
// 0 means the defaults above.
CommandLineArguments QwSplitCommandLine(std::string_view line, std::size_t max_arguments = 0,
                                        std::size_t max_characters = 0);

// The line whose split gives back these arguments, the program name first: an argument is quoted
// when it is empty or holds a blank, a tab or a quote, a quote in it is escaped, and so are the
// backslashes before a quote and at the end of a quoted argument. None when the program name
// can't be written so (it holds a quote and needs quotes, or starts with one).
std::optional<QxStr> QwJoinCommandLine(const std::vector<QxStr>& arguments);
