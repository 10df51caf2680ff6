#include "cross/util/location/pending_files.h"

#include "cross/util/diagnostics/errors.h"
#include "cross/util/diagnostics/trace.h"
#include "cross/util/system/handle.h"

namespace location_pending {

namespace {

constexpr std::size_t kMaxPath = MAX_PATH - 1;
constexpr std::size_t kMaxDirectory = 255;
constexpr const char* kDefaultTempPrefix = "_qx";
constexpr const char* kBesidePrefix = "_qw";

// The "\\server\share" that starts a UNC path; 0 without the "\" that ends the share.
std::size_t UncRootLength(std::string_view path) {
  if (!path.starts_with("\\\\")) return 0;
  const std::size_t server_end = FindChar(path, '\\', 2);
  if (server_end == kNotFound) return 0;
  const std::size_t share_end = FindChar(path, '\\', server_end + 1);
  return share_end == kNotFound ? 0 : share_end;
}

// The "\\host" that starts the rest of a URL.
std::size_t UrlHostLength(std::string_view rest) {
  if (!rest.starts_with("\\\\")) return 0;
  const std::size_t end = FindChar(rest, '\\', 2);
  return end == kNotFound ? rest.size() : end;
}

bool IsMissing(DWORD error) {
  return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
}

// Deletes quietly, keeping the last error of whatever failed before.
void Discard(const QxStr& path) {
  const DWORD last_error = GetLastError();
  SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
  DeleteFileA(path.c_str());
  SetLastError(last_error);
}

}  // namespace

LocationParts SplitLocation(std::string_view location) {
  QxStr text(CutToLength(location, kMaxPath));
  text.Replace('/', '\\');
  std::string_view rest = text;
  LocationParts parts;
  const std::size_t colon = FindChar(rest, ':');
  const std::size_t prefix = colon == kNotFound ? 0 : colon + 1;
  (prefix == 2 ? parts.source : parts.protocol) = rest.substr(0, prefix);
  rest.remove_prefix(prefix);
  const std::size_t root = parts.protocol.IsEmpty() ? UncRootLength(rest) : UrlHostLength(rest);
  if (root > 0) parts.source = rest.substr(0, root);
  rest.remove_prefix(root);
  const std::size_t slash = FindLastChar(rest, '\\');
  const std::size_t name_start = slash == kNotFound ? 0 : slash + 1;
  parts.directory = CutToLength(rest.substr(0, name_start), kMaxDirectory);
  const std::string_view name = rest.substr(name_start);
  const std::size_t dot = FindLastChar(name, '.');
  parts.file = name.substr(0, dot);
  if (dot != kNotFound) parts.extension = name.substr(dot);
  return parts;
}

std::optional<QxStr> MakeTempFile(const char* prefix) {
  char directory[MAX_PATH];
  char path[MAX_PATH];
  const DWORD length = GetTempPathA(MAX_PATH, directory);
  if (length == 0 || length >= MAX_PATH ||
      !GetTempFileNameA(directory, prefix ? prefix : kDefaultTempPrefix, 0, path)) {
    QxRaiseLastError();
    return std::nullopt;
  }
  return QxStr(path);
}

TempFile::~TempFile() {
  if (!path_.IsEmpty() && GetFileAttributesA(path_.c_str()) != INVALID_FILE_ATTRIBUTES) {
    DeleteFile(path_);
  }
}

bool CopyFile(const QxStr& source, const QxStr& destination, MissingSource missing) {
  if (EqualsNoCase(source, destination)) return true;
  if (CopyFileA(source.c_str(), destination.c_str(), FALSE)) return true;
  DWORD error = GetLastError();
  if (error == ERROR_ACCESS_DENIED) {
    SetFileAttributesA(destination.c_str(), FILE_ATTRIBUTE_NORMAL);
    if (CopyFileA(source.c_str(), destination.c_str(), FALSE)) return true;
    error = GetLastError();
  }
  if (IsMissing(error) && missing == MissingSource::kQuiet) return false;
  QxRaiseLastError();
  QxRaiseError(kErrCopyFile, source, destination);
  QxTrace::TraceError(kTraceLibrary, "Error [%lu] copying [%s] to [%s]", error, source.c_str(),
                      destination.c_str());
  return false;
}

bool DeleteFile(const QxStr& path) {
  SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
  if (DeleteFileA(path.c_str())) return true;
  QxRaiseLastError();
  return false;
}

bool CreateDirectoryPath(const QxStr& path) {
  QxStr text(CutToLength(path, kMaxPath));
  text.Replace('/', '\\');
  const std::string_view view = text;
  const DWORD attributes = GetFileAttributesA(text.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
    return true;
  }
  bool handled = false;
  const std::size_t unc_root = UncRootLength(view);
  for (std::size_t end = FindChar(view, '\\', unc_root ? unc_root + 1 : 0); end != kNotFound;
       end = FindChar(view, '\\', end + 1)) {
    const QxStr prefix = view.substr(0, end);
    if (prefix.IsEmpty() || prefix.View().ends_with(':')) continue;
    const DWORD found = GetFileAttributesA(prefix.c_str());
    if (found == INVALID_FILE_ATTRIBUTES) {
      if (!CreateDirectoryA(prefix.c_str(), nullptr)) return false;
    } else if (!(found & FILE_ATTRIBUTE_DIRECTORY)) {
      return false;
    }
    handled = true;
  }
  return handled;
}

bool RemoveDirectory(const QxStr& path) {
  std::string_view rest = path;
  const std::size_t floor = UncRootLength(rest);
  for (std::size_t slash; (slash = FindLastChar(rest, '\\')) != kNotFound && slash > floor;) {
    rest = rest.substr(0, slash);
    const QxStr directory = rest;
    const DWORD attributes = GetFileAttributesA(directory.c_str());
    SetFileAttributesA(directory.c_str(), FILE_ATTRIBUTE_NORMAL);
    if (!RemoveDirectoryA(directory.c_str())) SetFileAttributesA(directory.c_str(), attributes);
  }
  return true;
}

bool DeleteTree(const QxStr& directory, bool delete_files) {
  WIN32_FIND_DATAA found;
  const UniqueFind search(FindFirstFileA((directory + "\\*.*").c_str(), &found));
  if (!search) {
    QxRaiseLastError();
    return false;
  }
  do {
    const std::string_view name = found.cFileName;
    if (name == "." || name == "..") continue;
    const QxStr path = directory + '\\' + QxStr(name);
    if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
      if (!DeleteTree(path, delete_files)) return false;
    } else if (!delete_files) {
      return false;
    } else if (!DeleteFileA(path.c_str())) {
      QxRaiseLastError();
      return false;
    }
  } while (FindNextFileA(search.Get(), &found));
  if (RemoveDirectoryA(directory.c_str())) return true;
  QxRaiseLastError();
  return false;
}

bool ReplaceFileWith(const QxStr& destination, const std::function<bool(const QxStr&)>& write) {
  const std::size_t slash = FindLastChar(destination, '\\');
  const QxStr directory = slash == kNotFound ? QxStr(".") : destination.Slice(0, slash + 1);
  char beside[MAX_PATH];
  if (!GetTempFileNameA(directory.c_str(), kBesidePrefix, 0, beside)) return false;
  if (!write(beside)) {
    Discard(beside);
    return false;
  }
  const auto rename = [&] {
    return MoveFileExA(beside, destination.c_str(), MOVEFILE_REPLACE_EXISTING) != FALSE;
  };
  if (rename()) return true;
  if (GetLastError() == ERROR_ACCESS_DENIED &&
      SetFileAttributesA(destination.c_str(), FILE_ATTRIBUTE_NORMAL) && rename()) {
    return true;
  }
  Discard(beside);
  return false;
}

}  // namespace location_pending
