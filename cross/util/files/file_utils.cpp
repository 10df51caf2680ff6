#include "cross/util/files/file_utils.h"

#include <atomic>

#include "cross/util/diagnostics/errors.h"
#include "cross/util/diagnostics/trace.h"
#include "cross/util/files/boot_operations.h"
#include "cross/util/files/file_calls.h"
#include "cross/util/files/tree_removal.h"
#include "cross/util/paths/path.h"
#include "cross/util/paths/path_lookup.h"
#include "cross/util/system/system_path_map.h"

namespace {

constexpr char kReplacementPrefix[] = "_qw";

std::atomic<bool> replace_in_use{true};
// Deleting at the next start is never allowed in place of a deletion that failed now.
constexpr bool kDeleteAtRebootAllowed = false;
constexpr bool kMasterSwitch = true;

bool IsInUse(DWORD error) {
  return error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION ||
         error == ERROR_USER_MAPPED_FILE;
}

// A directory that something still holds can go at the next start.
bool IsHeld(DWORD error) {
  return error == ERROR_ACCESS_DENIED || error == ERROR_CURRENT_DIRECTORY ||
         error == ERROR_SHARING_VIOLATION;
}

bool IsMissing(DWORD error) {
  return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
}

QxStr MapSysnative(const QxStr& path) {
  return QwSysnativeToSystem32(path, PathText::kSinglePath).value_or(path);
}

void MakeNormal(const QxStr& path) { SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL); }

std::optional<QxStr> ShortPath(const QxStr& path) {
  char short_path[MAX_PATH];
  const DWORD length = GetShortPathNameA(path.c_str(), short_path, MAX_PATH);
  if (length == 0 || length >= MAX_PATH) return std::nullopt;
  return QxStr(short_path, length);
}

// Fails for a copy that its fallback could not rescue either. The copy's own error is reported:
// the fallbacks leave codes of their own behind.
bool ReportCopyFailure(DWORD error, const QxStr& source, const QxStr& destination) {
  QxRaiseSystemError(error);
  QxRaiseError(kErrCopyFile, source, destination);
  QxTrace::TraceError(kTraceLibrary, "Error [%lu] copying [%s] to [%s]", error, source.c_str(),
                      destination.c_str());
  return false;
}

bool CopyAfterRefusal(DWORD error, const QxStr& source, const QxStr& destination, unsigned flags) {
  const FileCalls& calls = QwFileCalls();
  if (error == ERROR_ACCESS_DENIED) {
    MakeNormal(destination);
    if (calls.copy_file(source.c_str(), destination.c_str(), flags & kCopyFailIfExists)) {
      return true;
    }
    return calls.repair_copy_file && calls.repair_copy_file(source, destination);
  }
  return IsInUse(error) && QwCanReplaceInUse() &&
         QwReplaceFileInUse(source, destination, Replacement::kCopy);
}

// A copy of the source beside the destination, made with a name of its own.
std::optional<QxStr> CopyBeside(const QxStr& source, const QxStr& destination, Platform platform) {
  const std::optional<QxStr> short_destination = ShortPath(destination);
  if (!short_destination) {
    QxRaiseLastError();
    return std::nullopt;
  }
  const std::size_t separator = short_destination->ReverseFind('\\');
  if (separator == kNotFound) return std::nullopt;
  const QxStr directory = short_destination->Slice(0, separator);
  char temporary[MAX_PATH];
  if (!GetTempFileNameA(directory.c_str(), kReplacementPrefix, 0, temporary)) {
    QxRaiseLastError();
    return std::nullopt;
  }
  if (!CopyFileA(source.c_str(), temporary, FALSE)) {
    if (platform == Platform::kWin9x) QxRaiseLastError();
    DeleteFileA(temporary);
    return std::nullopt;
  }
  return QxStr(temporary);
}

bool ReplaceAtNextStart(const QxStr& temporary, const QxStr& destination, Platform platform) {
  if (platform == Platform::kNt) {
    return MoveFileExA(temporary.c_str(), destination.c_str(),
                       MOVEFILE_REPLACE_EXISTING | MOVEFILE_DELAY_UNTIL_REBOOT);
  }
  const std::optional<QxStr> short_destination = ShortPath(destination);
  const std::optional<QxStr> short_temporary = ShortPath(temporary);
  return short_destination && short_temporary &&
         QwWininitRename(*short_destination, *short_temporary);
}

}  // namespace

bool QwCopyFile(const QxStr& source, const QxStr& destination, unsigned flags) {
  if (EqualsNoCase(source, destination)) return true;
  if (QwFileCalls().copy_file(source.c_str(), destination.c_str(), flags & kCopyFailIfExists)) {
    return true;
  }
  const DWORD error = GetLastError();
  if (IsMissing(error) && (flags & kCopyMissingIsNoError)) return false;
  if (CopyAfterRefusal(error, source, destination, flags)) return true;
  return ReportCopyFailure(error, source, destination);
}

bool QwMoveFile(const QxStr& source, const QxStr& destination) {
  if (MoveFileA(source.c_str(), destination.c_str())) return true;
  const DWORD error = GetLastError();
  bool moved = false;
  if (IsInUse(error)) {
    moved = QwReplaceFileInUse(source, destination, Replacement::kMove);
  } else if (error == ERROR_BAD_NETPATH || error == ERROR_FILE_EXISTS ||
             error == ERROR_ALREADY_EXISTS) {
    moved = QwCopyFile(source, destination, 0);
  }
  if (moved) {
    // The replacement may have taken the source already.
    DeleteFileA(source.c_str());
    return true;
  }
  QxRaiseSystemError(error);
  QxRaiseError(kErrMoveFile, source, destination);
  return false;
}

bool QwDeleteFile(const QxStr& path) {
  const QxStr mapped = MapSysnative(path);
  MakeNormal(mapped);
  if (QwFileCalls().delete_file(mapped.c_str())) return true;
  if (QwCanDeleteAtReboot() && QwDeleteAtReboot(mapped)) return true;
  if (GetLastError() == ERROR_ACCESS_DENIED) {
    const FileCalls& calls = QwFileCalls();
    return calls.repair_delete_file && calls.repair_delete_file(mapped);
  }
  QxRaiseLastError();
  return false;
}

bool QwReplaceFileInUse(const QxStr& source, const QxStr& destination, Replacement replacement,
                        const OsVersion& os) {
  if (os.platform == Platform::kOther) return false;
  // Only a move may hand the source itself over; a copy must leave it where it is.
  if (os.platform == Platform::kNt && replacement == Replacement::kMove &&
      MoveFileExA(source.c_str(), destination.c_str(),
                  MOVEFILE_REPLACE_EXISTING | MOVEFILE_COPY_ALLOWED)) {
    return true;
  }
  const std::optional<QxStr> temporary = CopyBeside(source, destination, os.platform);
  if (!temporary) return false;
  if (ReplaceAtNextStart(*temporary, destination, os.platform)) return true;
  QxRaiseLastError();
  DeleteFileA(temporary->c_str());
  return false;
}

bool QwDeleteAtReboot(const QxStr& path, const OsVersion& os) {
  if (os.platform == Platform::kNt) {
    if (MoveFileExA(path.c_str(), nullptr, MOVEFILE_DELAY_UNTIL_REBOOT)) return true;
    // XP reports a missing path though it has scheduled the deletion.
    if (GetLastError() == ERROR_PATH_NOT_FOUND && OsVersionCode(os, true) == kOsWinXp) return true;
    QxRaiseLastError();
    return false;
  }
  if (os.platform != Platform::kWin9x) return false;
  const std::optional<QxStr> short_path = ShortPath(path);
  if (!short_path) {
    QxRaiseLastError();
    return false;
  }
  if (QwDirectoryExists(*short_path)) return QwRemoveDirAtBoot(QwPathRemoveBackslash(*short_path));
  return QwWininitRename(kWininitDelete, *short_path);
}

void QwRemoveDirectory(const QxStr& path) {
  const std::size_t limit = path.GetLength() - QwUncRootLength(path);
  QxStr directory;
  bool deepest = true;
  for (std::size_t dropped = 0; dropped < limit && QwPathNextParent(directory, path, dropped);
       deepest = false) {
    // "X:" alone names the drive's current directory, which is not the path's to remove.
    if (directory.IsEmpty() || QwEndsWithNoCase(directory, kColon)) break;
    const DWORD attributes = GetFileAttributesA(directory.c_str());
    MakeNormal(directory);
    if (RemoveDirectoryA(directory.c_str())) continue;
    const DWORD error = GetLastError();
    // Further up, failing is the rule: the directory holds more, or it is a drive or a share.
    if (deepest) {
      QxTrace::TraceDetail(kTraceLibrary, "RemoveDir: %s %lu\n", path.c_str(), error);
      if (IsHeld(error) && QwDeleteAtReboot(directory)) continue;
    }
    if (attributes != INVALID_FILE_ATTRIBUTES) SetFileAttributesA(directory.c_str(), attributes);
  }
}

bool QwDeleteTree(const QxStr& directory, bool delete_files, bool clear_attributes) {
  const TreeRemovalResult result = QwRemoveTree(directory, {delete_files, clear_attributes});
  if (result.error != ERROR_SUCCESS) QxRaiseSystemError(result.error);
  return result.removed;
}

bool QwCreateDirectoryPath(const QxStr& path, SECURITY_ATTRIBUTES* security) {
  const QxStr target = QwPathToBackslashes(MapSysnative(path));
  if (QwDirectoryExists(target)) return true;
  const FileCalls& calls = QwFileCalls();
  const std::size_t root = QwUncRootLength(target);
  std::size_t position = root > 0 ? root + 1 : 0;
  bool handled = false;
  QxStr prefix;
  while (QwPathNextPrefix(prefix, target, position)) {
    if (prefix.IsEmpty() || QwEndsWithNoCase(prefix, kColon)) continue;
    handled = true;
    const DWORD attributes = GetFileAttributesA(prefix.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES) {
      if (attributes & FILE_ATTRIBUTE_DIRECTORY) continue;
      return false;
    }
    if (calls.create_directory(prefix.c_str(), security)) continue;
    const DWORD error = GetLastError();
    // Another thread or process may have made it meanwhile.
    if (error == ERROR_ALREADY_EXISTS && QwDirectoryExists(prefix)) continue;
    if (error == ERROR_ACCESS_DENIED && calls.repair_create_directory &&
        calls.repair_create_directory(prefix)) {
      continue;
    }
    return false;
  }
  return handled;
}

bool QwCanReplaceInUse() { return replace_in_use && kMasterSwitch; }
bool QwSetReplaceInUse(bool on) { return replace_in_use.exchange(on); }
bool QwCanDeleteAtReboot() { return kDeleteAtRebootAllowed && kMasterSwitch; }
