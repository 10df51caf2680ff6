#include "cross/util/location/replace_file.h"

#include "cross/util/system/win32.h"

namespace {

constexpr char kBesidePrefix[] = "_qw";

// Keeps the last error of whatever failed before.
void Discard(const QxStr& path) {
  const DWORD last_error = GetLastError();
  SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
  DeleteFileA(path.c_str());
  SetLastError(last_error);
}

}  // namespace

bool QxReplaceFileWith(const QxStr& destination, const std::function<bool(const QxStr&)>& write) {
  const std::size_t separator = destination.ReverseFind('\\');
  const QxStr directory = separator == kNotFound ? QxStr(".") : destination.Slice(0, separator + 1);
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
  // A read-only destination refuses to be replaced until it is made writable.
  if (GetLastError() == ERROR_ACCESS_DENIED &&
      SetFileAttributesA(destination.c_str(), FILE_ATTRIBUTE_NORMAL) && rename()) {
    return true;
  }
  Discard(beside);
  return false;
}
