#include "cross/util/paths/path_lookup.h"

#include "cross/util/base/win32.h"

#include <array>
#include <new>
#include <vector>

#include "cross/util/base/handle.h"
#include "cross/util/paths/path.h"

namespace {

constexpr std::array<std::string_view, 3> kBadStarts = {"//", "/\\", "\\/"};
// After a drive letter or a protocol: a second machine's name in disguise.
constexpr std::array<std::string_view, 4> kBadAfterFirst = {"://", ":\\\\", ":/\\", ":\\/"};

bool IsDirectory(const QxStr& path) {
  const DWORD attributes = GetFileAttributesA(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// The name that the file system reports for the last element of `path`; none when it is missing.
std::optional<QxStr> FindName(const QxStr& path) {
  WIN32_FIND_DATAA found;
  const UniqueFind find(FindFirstFileA(path.c_str(), &found));
  if (!find) return std::nullopt;
  return QxStr(found.cFileName);
}

}  // namespace

std::optional<QxStr> QwGetLongPathName(std::string_view path, std::size_t size) {
  const QxStr canonical = QwCanonicalizePath(path);
  QxStr result;
  if (FindChar(path, '~') == kNotFound) {
    result = canonical;
  } else {
    bool looking_up = false;
    QxStr prefix;
    for (std::size_t position = 0; position < canonical.GetLength();) {
      const std::size_t start = position;
      const bool more = QwPathNextPrefix(prefix, canonical, position);
      const std::string_view element = prefix.View().substr(start);
      looking_up = looking_up || FindChar(element, '~') != kNotFound;
      if (!looking_up) {
        result = prefix;
      } else {
        // An element that can't be found stays as written: leaving it out would name another file.
        result += FindName(prefix).value_or(element);
      }
      if (more) result += '\\';
    }
  }
  if (result.GetLength() + 1 > size) return std::nullopt;
  return result;
}

std::optional<QxStr> QwExpandPath(std::string_view path, std::size_t size) try {
  std::vector<char> work(std::max(kPathCapacity, size));
  QxStr expanded;
  if (FindChar(path, '%') != kNotFound) {
    const DWORD length = ExpandEnvironmentStringsA(QxStr(path).c_str(), work.data(), work.size());
    if (length == 0 || length > work.size()) return std::nullopt;
    expanded = work.data();
  } else {
    expanded = CutToLength(path, work.size() - 1);
  }
  std::optional<QxStr> result = QwGetLongPathName(expanded.Replace('/', '\\'), size);
  if (!result) return std::nullopt;
  if (!QwEndsWithNoCase(*result, kBackslash) && QwDirectoryExists(*result)) {
    if (result->GetLength() + 2 > size) return std::nullopt;
    *result += '\\';
  }
  return result;
} catch (const std::bad_alloc&) {
  return std::nullopt;
}

std::size_t QwUncShareNameLength(std::string_view path, Platform platform) {
  if (platform != Platform::kWin9x || !QwIsUncPath(path)) return 0;
  const std::size_t server_end = FindChar(path, '\\', 2);
  if (server_end == kNotFound) return 0;
  return QwFindSeparatorOrEnd(path, server_end + 1) - (server_end + 1);
}

bool QwIsUncShareNameTooLong(std::string_view path, Platform platform) {
  return QwUncShareNameLength(path, platform) > kMaxWin9xShareName;
}

bool QwIsBadPath(std::string_view path, Platform platform) {
  if (QwIsUncShareNameTooLong(path, platform)) return true;
  for (const std::string_view start : kBadStarts) {
    if (path.starts_with(start)) return true;
  }
  if (path.size() < 3) return false;
  for (const std::string_view part : kBadAfterFirst) {
    if (path.substr(1).starts_with(part)) return true;
  }
  return false;
}

bool QwIsDirWithBackslash(std::string_view path) {
  if (!QwEndsWithNoCase(path, kBackslash)) return false;
  path.remove_suffix(1);
  return IsDirectory(CutToLength(path, kPathCapacity));
}

bool QxFileExists(const QxStr& path) {
  return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

bool QwIsExistingFile(const QxStr& path) {
  const DWORD attributes = GetFileAttributesA(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool QwDirectoryExists(std::string_view path) {
  if (QwIsBadPath(path)) return false;
  if (QwEndsWithNoCase(path, kBackslash)) return QwIsDirWithBackslash(path);
  return IsDirectory(path);
}

std::optional<QxStr> QwGetFullPath(const QxStr& path) {
  const DWORD size = GetFullPathNameA(path.c_str(), 0, nullptr, nullptr);
  if (size == 0) return std::nullopt;
  QxStr full;
  const DWORD length = GetFullPathNameA(path.c_str(), size, full.GetBuffer(size), nullptr);
  const bool whole = length > 0 && length < size;
  full.ReleaseBuffer(whole ? length : 0);
  return whole ? std::optional<QxStr>(full) : std::nullopt;
}

std::optional<FileIdentity> QwGetFileIdentity(const QxStr& path) {
  // Only its attributes are asked for, with every kind of sharing, so that a file that another
  // process has open still answers.
  const UniqueHandle handle(CreateFileA(
      path.c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
      nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  BY_HANDLE_FILE_INFORMATION information;
  if (!handle || !GetFileInformationByHandle(handle.Get(), &information)) return std::nullopt;
  return FileIdentity{information.dwVolumeSerialNumber, information.nFileIndexHigh,
                      information.nFileIndexLow};
}

bool QwIsSameFile(const QxStr& a, const QxStr& b) {
  const std::optional<QxStr> full_a = QwGetFullPath(a);
  const std::optional<QxStr> full_b = QwGetFullPath(b);
  if (full_a && full_b && full_a->CompareNoCase(*full_b) == 0) return true;
  const std::optional<FileIdentity> identity_a = QwGetFileIdentity(a);
  return identity_a && identity_a == QwGetFileIdentity(b);
}
