#include "cross/util/files/replacement_file.h"

#include "cross/util/system/win32.h"

#include "cross/util/files/path.h"
#include "cross/util/text/multibyte.h"

namespace {

constexpr char kCurrentFolder[] = ".\\";

// GetTempFileNameA adds a name of up to 14 characters to the folder.
constexpr std::size_t kMaxPrivateFolder = MAX_PATH - 14;

// The writer may have left the file read-only.
void DeleteKeepingLastError(const QxStr& path) {
  const DWORD last_error = GetLastError();
  SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
  DeleteFileA(path.c_str());
  SetLastError(last_error);
}

}  // namespace

ReplacementFile::ReplacementFile(const QxStr& target, const char* prefix) : target_(target) {
  const std::string_view target_folder = QwSplitFileName(target).folder;
  const QxStr folder = target_folder.empty() ? QxStr(kCurrentFolder) : QxStr(target_folder);
  if (target.IsEmpty() || target.GetLength() >= MAX_PATH ||
      folder.GetLength() >= kMaxPrivateFolder) {
    SetLastError(target.IsEmpty() ? ERROR_INVALID_NAME : ERROR_FILENAME_EXCED_RANGE);
    return;
  }
  char path[MAX_PATH];
  if (GetTempFileNameA(folder.c_str(), prefix ? prefix : kReplacementFilePrefix, 0, path)) {
    path_ = path;
  }
}

ReplacementFile::~ReplacementFile() {
  if (!path_.IsEmpty()) DeleteKeepingLastError(path_);
}

bool ReplacementFile::Commit(ReadOnlyTarget read_only) {
  if (path_.IsEmpty()) return false;
  const auto rename = [&] {
    return MoveFileExA(path_.c_str(), target_.c_str(),
                       MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != FALSE;
  };
  // A read-only target refuses to be replaced until it is made writable.
  const bool renamed =
      rename() || (read_only == ReadOnlyTarget::kReplace && GetLastError() == ERROR_ACCESS_DENIED &&
                   SetFileAttributesA(target_.c_str(), FILE_ATTRIBUTE_NORMAL) && rename());
  if (!renamed) DeleteKeepingLastError(path_);
  path_.Empty();
  return renamed;
}

bool QwReplaceFileWith(const QxStr& target, const std::function<bool(const QxStr&)>& write) {
  ReplacementFile file(target);
  return file && write(file.GetPath()) && file.Commit(ReadOnlyTarget::kReplace);
}
