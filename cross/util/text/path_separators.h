// The separators of paths and of lists of paths.
#pragma once

#include "cross/util/text/qx_str.h"

enum class Separator { kPath, kAlternative };
enum class Slashes { kBackward, kForward };

// A backslash, or for the alternative a blank.
constexpr char QwGetPathSeparator(Separator separator = Separator::kPath) {
  return separator == Separator::kAlternative ? ' ' : '\\';
}

// Makes every separator of `path` a backslash, or a slash. The trail byte of a double-byte
// character stays, even where it equals a backslash. False for an empty path.
inline bool QwConvertPathSeparators(QxStr& path, Slashes to) {
  if (path.IsEmpty()) return false;
  if (to == Slashes::kForward) {
    path.Replace('\\', '/');
  } else {
    path.Replace('/', '\\');
  }
  return true;
}
