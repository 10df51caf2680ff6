#include "cross/util/location/file_object.h"

#include "cross/util/diagnostics/errors.h"
#include "cross/util/files/file_utils.h"
#include "cross/util/files/replacement_file.h"
#include "cross/util/text/hex.h"

namespace {

constexpr std::string_view kFileProtocol = "file:";
constexpr std::string_view kUrlAuthority = "\\\\";
constexpr std::string_view kLocalHost = "localhost";
// Putting a file that is not there is an error worth recording.
constexpr unsigned kCopyReportMissing = 0;

bool IsMissing(DWORD error) {
  return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
}

bool StartsWithDrive(std::string_view path) {
  const char letter = static_cast<char>(path.empty() ? 0 : path[0] | 0x20);
  return path.size() >= 2 && path[1] == ':' && letter >= 'a' && letter <= 'z';
}

// URLs write a byte as "%" and two hexadecimal digits; anything else stays as it is, and so does
// "%00", which would cut the path short.
QxStr DecodeUrlPath(std::string_view path) {
  QxStr decoded;
  for (std::size_t i = 0; i < path.size(); ++i) {
    if (path[i] == '%' && i + 2 < path.size() && IsHexText(path.substr(i + 1, 2)) &&
        path.substr(i + 1, 2) != "00") {
      decoded +=
          static_cast<char>(QwHexDigitValue(path[i + 1]) * 16 + QwHexDigitValue(path[i + 2]));
      i += 2;
    } else {
      decoded += path[i];
    }
  }
  return decoded;
}

std::optional<WIN32_FIND_DATAA> FindData(const QxStr& path) {
  WIN32_FIND_DATAA data;
  const UniqueFind search(FindFirstFileA(path.c_str(), &data));
  if (!search) return std::nullopt;
  return data;
}

// Copies beside the destination and renames the copy into place, so that a copy that breaks off
// leaves the destination as it was. Whatever keeps the copy from starting or the renamed file
// from landing (a folder that refuses new files, a destination in use, a missing source) goes to
// the plain copy, whose fallbacks know those cases and which reports them.
bool CopyIntoPlace(const QxStr& source, const QxStr& destination, unsigned flags) {
  std::optional<DWORD> copy_error;
  const bool placed = QwReplaceFileWith(destination, [&](const QxStr& beside) {
    if (CopyFileA(source.c_str(), beside.c_str(), FALSE)) return true;
    copy_error = GetLastError();
    return false;
  });
  if (placed) return true;
  if (!copy_error || IsMissing(*copy_error)) {
    return QwCopyFile(source, destination, flags);
  }
  QxRaiseSystemError(*copy_error);
  QxRaiseError(kErrCopyFile, source, destination);
  return false;
}

}  // namespace

QxFileObject::QxFileObject(const QxStr& location)
    : QxLocalObject(location), path_(PathOfLocation(GetLocation())) {}

QxStr QxFileObject::PathOfLocation(std::string_view location) {
  QxStr text(location);
  text.Replace('/', '\\');
  std::string_view path = text;
  if (!QwStrStartsWith(path, kFileProtocol, Case::kIgnore)) return text;
  path.remove_prefix(kFileProtocol.size());
  if (!path.starts_with(kUrlAuthority)) return QxStr(path);
  // A URL: "file://host/path", where an empty host or "localhost" is this machine.
  path.remove_prefix(kUrlAuthority.size());
  const std::size_t host_end = FindChar(path, '\\');
  const std::string_view host = path.substr(0, host_end);
  // No host is named like a drive: "file://C:/a" is C:\a, written with a slash too few.
  if (host.size() == 2 && StartsWithDrive(host)) return DecodeUrlPath(path);
  if (!host.empty() && !EqualsNoCase(host, kLocalHost)) {
    return QxStr(kUrlAuthority) + DecodeUrlPath(path);
  }
  const std::string_view rest = host_end == kNotFound ? "" : path.substr(host_end + 1);
  return (StartsWithDrive(rest) ? QxStr() : QxStr("\\")) + DecodeUrlPath(rest);
}

bool QxFileObject::Delete() {
  if (!SetFileAttributesA(path_.c_str(), FILE_ATTRIBUTE_NORMAL) &&
      GetLastError() == ERROR_FILE_NOT_FOUND) {
    return true;
  }
  return QwDeleteFile(path_) || GetFileAttributesA(path_.c_str()) == INVALID_FILE_ATTRIBUTES;
}

bool QxFileObject::Exists() { return GetFileAttributesA(path_.c_str()) != INVALID_FILE_ATTRIBUTES; }

std::optional<WIN32_FIND_DATAA> QxFileObject::FindFirst() {
  WIN32_FIND_DATAA data;
  search_ = UniqueFind(FindFirstFileA(path_.c_str(), &data));
  if (!search_) return std::nullopt;
  return data;
}

std::optional<WIN32_FIND_DATAA> QxFileObject::FindNext() {
  WIN32_FIND_DATAA data;
  if (!search_ || !FindNextFileA(search_.Get(), &data)) return std::nullopt;
  return data;
}

bool QxFileObject::FindClose() {
  search_.Reset();
  return true;
}

bool QxFileObject::CreateDirectory() { return QwCreateDirectoryPath(path_); }

bool QxFileObject::RemoveDirectory(DirectoryRemoval removal) {
  switch (removal) {
    case DirectoryRemoval::kEmptyLevels: QwRemoveDirectory(path_); return true;
    case DirectoryRemoval::kTree: return QwDeleteTree(path_, false, false);
    case DirectoryRemoval::kTreeAndFiles: return QwDeleteTree(path_, true, false);
  }
  return false;
}

bool QxFileObject::PutLocalFile(const QxStr& source) {
  if (EqualsNoCase(source, path_)) return true;
  CreateDirectory();
  return CopyIntoPlace(source, path_, kCopyReportMissing);
}

bool QxFileObject::GetLocalFile(const QxStr& destination) {
  if (EqualsNoCase(destination, path_)) return false;
  return CopyIntoPlace(path_, destination, kCopyMissingIsNoError);
}

Fetch QxFileObject::GetFileIfNewer(const QxStr& destination) {
  if (EqualsNoCase(destination, path_)) return Fetch::kFailed;
  const std::optional<WIN32_FIND_DATAA> ours = FindData(path_);
  const std::optional<WIN32_FIND_DATAA> theirs = FindData(destination);
  if (ours && theirs && ours->nFileSizeLow == theirs->nFileSizeLow &&
      CompareFileTime(&ours->ftLastWriteTime, &theirs->ftLastWriteTime) <= 0) {
    return Fetch::kUpToDate;
  }
  return CopyIntoPlace(path_, destination, kCopyMissingIsNoError) ? Fetch::kCopied : Fetch::kFailed;
}

std::optional<QxStr> QxFileObject::GetLocalPath() {
  if (!Exists()) return std::nullopt;
  return path_;
}

bool QxFileObject::CopyToLocation(const QxStr& target) {
  if (!Exists()) return false;
  const QxUncObjectPtr destination(target);
  return destination && destination->PutLocalFile(path_);
}
