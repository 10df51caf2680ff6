// Keeps the 64-bit system directory reachable from this 32-bit process: "system32" paths become
// "sysnative" ones where that alias exists, and back where it doesn't.
#pragma once

#include <optional>
#include <string_view>

#include "cross/util/text/qx_str.h"

enum class PathText { kSinglePath, kCommandLine };

// Results longer than this are not made.
inline constexpr std::size_t kMaxMappedText = 8192 - 1;

struct SystemPaths {
  QxStr system32;   // "%windir%\system32", without a trailing backslash
  QxStr sysnative;  // "%windir%\sysnative"
};

// From the environment's "windir", once per process.
const SystemPaths& QwGetSystemPaths();

// Each gives the rewritten text, or none when nothing was replaced.
std::optional<QxStr> QwSysnativeToSystem32(std::string_view text, PathText kind);
std::optional<QxStr> QwSystem32ToSysnative(std::string_view text, PathText kind);

// Replaces the first occurrence of `find`, ignoring case, when it is a whole path or a path's
// first directories: at the start or after a double quote or blank, and followed by the end, a
// double quote or a backslash. A command line is split first, and each of its arguments is
// treated so; the line is written again so that Windows reads each argument back as it now is.
// A line that the splitter can't hold whole is left alone.
std::optional<QxStr> QwRewritePathInCommandLine(std::string_view text, std::string_view find,
                                                std::string_view replacement, PathText kind);
