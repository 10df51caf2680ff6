// The path questions that ask the file system: long names, expansion, existence, and the forms
// that are refused before any look-up.
#pragma once

#include "cross/util/base/win32.h"

#include <cstddef>
#include <optional>
#include <string_view>

#include "cross/util/system/os_version.h"
#include "cross/util/text/qx_str.h"

// The canonical form with every element from the first "~" one on replaced by its long name. None
// when the result and its terminator need more than `size` bytes.
std::optional<QxStr> QwGetLongPathName(std::string_view path, std::size_t size);

// Environment variables expanded, "/" made "\", long names, and "\" added to a directory. None when
// any of that fails or the result doesn't fit `size`.
std::optional<QxStr> QwExpandPath(std::string_view path, std::size_t size);

// Windows 9x can't open a share whose name is longer than this.
inline constexpr std::size_t kMaxWin9xShareName = 40;

// Windows 9x only: the length of the share name in "\\server\share...", else 0.
std::size_t QwUncShareNameLength(std::string_view path,
                                 Platform platform = CachedOsVersion().platform);
bool QwIsUncShareNameTooLong(std::string_view path, Platform platform = CachedOsVersion().platform);

// Forms that would reach another machine or no file at all; refused without a look-up.
bool QwIsBadPath(std::string_view path, Platform platform = CachedOsVersion().platform);

bool QwIsDirWithBackslash(std::string_view path);
// Asks the file system every time.
bool QwDirectoryExists(std::string_view path);
// A file or a directory whose attributes can be read.
bool QxFileExists(const QxStr& path);
// A file, not a directory.
bool QwIsExistingFile(const QxStr& path);

// The path as Windows resolves it: against the current directory, with "/" as "\\" and the "."
// and ".." elements gone. None when it can't be resolved.
std::optional<QxStr> QwGetFullPath(const QxStr& path);

// A file or a directory by what it is rather than by the path that reached it.
struct FileIdentity {
  DWORD volume = 0;
  DWORD index_high = 0;
  DWORD index_low = 0;
  bool operator==(const FileIdentity&) const = default;
};
// None when it can't be opened.
std::optional<FileIdentity> QwGetFileIdentity(const QxStr& path);

// Whether two spellings name one file as Windows would decide it: their full paths are equal,
// case ignored, or both files are there and are one, which sees through short names too.
bool QwIsSameFile(const QxStr& a, const QxStr& b);
