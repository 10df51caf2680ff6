// Paths as text: separators, trailing backslashes, roots, splitting a location, the canonical form
// and walking a path level by level. Every step is a whole character, so under a double-byte code
// page a trail byte is never taken for a separator.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

#include "cross/util/text/qx_str.h"

// The longest path, in bytes without the terminator. Longer input is cut unless a function says
// that it fails instead.
inline constexpr std::size_t kPathCapacity = 260;

inline constexpr char kDot[] = ".";
inline constexpr char kDotDot[] = "..";
inline constexpr char kBackslash[] = "\\";
inline constexpr char kUncPrefix[] = "\\\\";
inline constexpr char kSlash[] = "/";
inline constexpr char kColon[] = ":";
inline constexpr char kBlank[] = " ";
inline constexpr char kQuote[] = "\"";

// Both cut the path to the capacity.
QxStr QwPathToBackslashes(std::string_view path);
QxStr QwPathToSlashes(std::string_view path);

enum class Separator { kPath, kAlternative };
enum class Slashes { kBackward, kForward };

// A backslash, or for the alternative a blank.
constexpr char QwGetPathSeparator(Separator separator = Separator::kPath) {
  return separator == Separator::kAlternative ? ' ' : '\\';
}

// Makes every separator of `path` a backslash, or a slash, in place and at any length. False for
// an empty path.
bool QwConvertPathSeparators(QxStr& path, Slashes to);

// Adds one unless the path ends with "\" or "/", or the result would not fit; "" gives "\".
QxStr QwPathAddBackslash(std::string_view path);
QxStr QwPathRemoveBackslash(std::string_view path);

bool QwIsUncPath(std::string_view path);

// The index of the next "\" at or after `from`, or the text's length.
std::size_t QwFindSeparatorOrEnd(std::string_view text, std::size_t from = 0);
// The index of the last `ch` before `end` (the whole text for kNotFound), or kNotFound.
std::size_t QwFindLastCharBefore(std::string_view text, std::size_t end, char ch);
// The same for "\", but 0 when there is none.
std::size_t QwFindLastBackslashBefore(std::string_view text, std::size_t end);

// "X:\", "\" or "\\server\share\".
bool QwIsRootPath(std::string_view path);
// The length of "\\server\share" when a "\" follows the share name; otherwise 0.
std::size_t QwUncRootLength(std::string_view path);
// The length of "\\host" up to the next "\" or the end; 0 when the text doesn't start with "\\".
std::size_t QwUrlHostLength(std::string_view rest);

// The leading characters that both share, case ignored, cut to `size - 1` bytes.
QxStr QwCommonPrefix(std::string_view a, std::string_view b, std::size_t size);

// "http:", "https:", "ftp:" or, unless `no_file`, "file:", as the table writes it.
std::optional<std::string_view> QwUrlProtocol(std::string_view text, bool no_file);
inline bool QwIsUrl(std::string_view text, bool no_file) {
  return QwUrlProtocol(text, no_file).has_value();
}

// For creating directories from the root down. `out` gets the path up to the first "\" at or
// after `position`, which moves past it: true. Without one, `out` gets the whole path: false. At
// the end already, `out` is left alone: false.
bool QwPathNextPrefix(QxStr& out, std::string_view path, std::size_t& position);
// For removing directories from the deepest up. `dropped` counts the bytes dropped so far (start
// with 0); each call drops the last element and its separator into `out`. False when no "\" is
// left.
bool QwPathNextParent(QxStr& out, std::string_view path, std::size_t& dropped);

// A path cut where Windows cuts a file's name from it: `folder` runs to the last "\" or "/", or
// holds just a leading drive "X:" when there is neither; `base` is the name up to its last dot and
// `extension` the rest, with the dot. The parts are views of the text, spelled as it was, so that
// folder, base and extension put together give the path again.
struct FileNameParts {
  std::string_view folder;
  std::string_view base;
  std::string_view extension;
};
FileNameParts QwSplitFileName(std::string_view path);
// The folder and base name: the path without the extension of its file name.
std::string_view QwPathWithoutExtension(std::string_view path);

struct LocationParts {
  QxStr protocol;  // "http:"
  QxStr source;    // A drive "X:", "\\server\share", or "\\host" after a protocol.
  QxStr directory;
  QxStr file;
  QxStr extension;  // With its dot.
};

// "/" counts as "\". A first ":" after more than one character makes a protocol, URL or not.
LocationParts QwSplitLocation(std::string_view location);

// Collapses repeated separators and resolves "." and ".." elements; a UNC path keeps its "\\".
QxStr QwCanonicalizePath(std::string_view path);
